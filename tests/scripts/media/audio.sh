# Audio clips: sound files made here (WAVE, Sun mu-law, AIFF, raw data and
# malformed ones) import with their sizes or fail; a clip plays for its
# duration (to the sound device or GStreamer's fake sink), "the sound" is
# its name while it plays and "done" after, and the card hears
# "playStopped"; "play stop" ends it at once; a looping clip goes on.
for element in wavparse audioconvert; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
mkdir -p "$DZ_TEST_WORK/audio" && cd "$DZ_TEST_WORK/audio" || exit 2
python3 - <<'PY'
import math, struct, wave
frames = [int(8000 * math.sin(i / 8.0)) for i in range(4000)]   # 0.5 s at 8 kHz
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"".join(struct.pack("<h", f) for f in frames)); w.close()
data = open("tone.wav", "rb").read()
# the data chunk claims more bytes than the file holds
open("short.wav", "wb").write(data[:40] + struct.pack("<I", 0xFFFFFFF0) + data[44:1044])
# a WAVE file of compressed (ADPCM) samples
open("adpcm.wav", "wb").write(data[:20] + struct.pack("<H", 2) + data[22:])
# Sun/NeXT mu-law, 8000 Hz mono
open("tone.au", "wb").write(b".snd" + struct.pack(">IIIII", 24, 2000, 1, 8000, 1) + bytes(2000))
def extended(v):
    e = math.frexp(v)
    return struct.pack(">HQ", e[1] - 1 + 16383, int(math.ldexp(e[0], 64)))
ssnd = b"".join(struct.pack(">h", f) for f in frames[:1000])
comm = struct.pack(">hIh", 1, 1000, 16) + extended(44100)
open("tone.aiff", "wb").write(b"FORM" + struct.pack(">I", 4 + 26 + 16 + len(ssnd)) + b"AIFF"
    + b"COMM" + struct.pack(">I", 18) + comm + b"SSND" + struct.pack(">III", 8 + len(ssnd), 0, 0) + ssnd)
open("nossnd.aiff", "wb").write(b"FORM" + struct.pack(">I", 30) + b"AIFFCOMM" + struct.pack(">I", 18) + comm)
open("riff.bin", "wb").write(b"RIFF" + struct.pack("<I", 12) + b"AVI LIST" + bytes(8))
open("raw.bin", "wb").write(bytes(1100))
PY
cat > audio.dz <<'DZ'
on startUp
  create stack "Sounds"
  set the defaultStack to "Sounds"
  repeat for each item f in "tone.wav,short.wav,adpcm.wav,tone.au,tone.aiff,nossnd.aiff,riff.bin,raw.bin"
    try
      import audioClip from file f
      put f & ":" && the size of audioClip f
    catch e
      put f & ": error" && item 1 of line 1 of e
    end try
  end repeat
  set the script of card 1 of stack "Sounds" to the script of me
  play audioClip "tone.wav"
  put "playing:" && the sound && "[" & the result & "]"
  put the milliseconds into started
  repeat until the sound is "done" or the milliseconds - started > 5000
    wait 10 milliseconds with messages
  end repeat
  put the milliseconds - started into elapsed
  put "after the clip:" && the sound && (elapsed > 400 and elapsed < 3000)
  wait 50 milliseconds with messages
  play audioClip "tone.wav"
  wait 100 milliseconds with messages
  play stop
  put "stopped:" && the sound
  play audioClip "tone.wav" looping
  wait 800 milliseconds with messages
  put "looping:" && the sound
  play stop
  play "tone.au"
  put "a file:" && the sound
  play stop
  play audioClip "nothing here"
  put "missing: [" & the result & "]" && the sound
end startUp

on playStopped which
  put "playStopped" && which
end playStopped
DZ
dz audio.dz
