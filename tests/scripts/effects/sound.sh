# Visual effects with sound: the sound named is the stack's audio clip of
# that name, else a sound file of that path; it starts as the effect
# begins and plays on after it ("the sound" is its name). A name that is
# neither plays no sound and the effect still runs.
for element in wavparse audioconvert; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
python3 - <<'PY'
import math, struct, wave
for name, seconds in (("chime.wav", 3), ("tone.wav", 3)):
    w = wave.open(name, "wb")
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(4000 * math.sin(i / 6.0)))
                           for i in range(8000 * seconds)))
    w.close()
PY
cat > s.dz <<'DZ'
on startUp
  create stack "fx"
  set the rect of stack "fx" to 100,100,200,160
  go stack "fx"
  create card
  import audioClip from file "chime.wav"
  set the name of audioClip 1 to "chime"
  set the effectRate to 60
  put "before:" && the sound
  visual effect wipe left fast with sound "chime"
  go next card
  put "clip:" && the sound
  play stop
  visual effect dissolve with sound "tone.wav"
  go next card
  put "file:" && the sound
  play stop
  put the milliseconds into started
  visual effect wipe right with sound "no such sound"
  go next card
  put "none:" && the sound && (the milliseconds - started >= 20)
  close stack "fx"
end startUp
DZ
dz s.dz
echo "status $?"
