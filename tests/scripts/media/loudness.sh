# playLoudness and playDestination: the engine-wide settings are the
# template audio clip's (the output volume every clip and movie plays at,
# full at the start); every loudness set reads back the same, values out
# of range are brought into it, text that is not a number is refused and
# the old value stays. A clip keeps its own loudness, and changing the
# engine's while a clip plays does not stop it.
gst-inspect-1.0 playbin >/dev/null 2>&1 ||
  { echo "GStreamer's playbin is missing" >&2; exit 77; }
gst-inspect-1.0 wavparse >/dev/null 2>&1 ||
  { echo "GStreamer's wavparse is missing" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
python3 - <<'PY'
import math, struct, wave
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 8.0))) for i in range(4000)))
w.close()
PY
cat > l.dz <<'EOF2'
on startUp
  put "at the start:" && the playLoudness && the playLoudness of the templateAudioClip && \
      the playDestination
  put empty into seen
  repeat with v = 0 to 100
    set the playLoudness to v
    if the playLoudness is not v then put v & "->" & the playLoudness & " " after seen
  end repeat
  put "values that read back otherwise: [" & seen & "]"
  set the playLoudness to 37
  put "37:" && the playLoudness && the playLoudness of the templateAudioClip
  set the playLoudness to 250
  put "250:" && the playLoudness
  set the playLoudness to -5
  put "-5:" && the playLoudness
  set the playLoudness to 60
  try
    set the playLoudness to "loud"
  catch e
    put "loud:" && item 1 of line 1 of e && the playLoudness
  end try
  set the playDestination to "EXTERNAL"
  put "destination:" && the playDestination && the playDestination of the templateAudioClip
  set the playDestination to "internal"
  create stack "S"
  set the defaultStack to "S"
  import audioClip from file "tone.wav"
  set the playLoudness of audioClip 1 to 30
  put "the clip's own:" && the playLoudness of audioClip 1 && the playLoudness
  play audioClip "tone.wav"
  set the playLoudness to 20
  set the playLoudness of audioClip 1 to 80
  put "while it plays:" && the sound && the playLoudness && the playLoudness of audioClip 1
  put the milliseconds into started
  repeat until the sound is "done" or the milliseconds - started > 8000
    wait 20 milliseconds with messages
  end repeat
  put "after it:" && the sound
end startUp
EOF2
dz l.dz
