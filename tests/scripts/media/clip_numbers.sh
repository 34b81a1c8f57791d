# Imported audio clips are counted by "the number of audioClips" of the
# stack (or of one of its cards) and found by number as by name: "play
# audioClip 2" plays the second; a number past the last is no clip.
for element in wavparse audioconvert; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
python3 - <<'PY'
import wave
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(32000)); w.close()
PY
cat > clips.dz <<'DZ'
on startUp
  create stack "Sounds"
  set the defaultStack to "Sounds"
  put "none:" && the number of audioClips
  import audioClip from file "tone.wav"
  import audioClip from file "tone.wav"
  set the name of audioClip 2 to "two"
  put "two:" && the number of audioClips && the number of audioClips of stack "Sounds" && the number of audioClips of card 1 of stack "Sounds"
  put "elsewhere:" && the number of audioClips of stack "script" && the number of videoClips
  play audioClip 2
  put "by number: [" & the result & "]" && the sound
  play stop
  play audioClip "tone.wav"
  put "by name: [" & the result & "]" && the sound
  play stop
  play audioClip 3
  put "past the last: [" & the result & "]" && the sound
end startUp
DZ
# GStreamer's libraries keep what they allocate while loading
printf 'leak:_dl_init\n' > lsan.supp
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/lsan.supp" \
  timeout 60 dz clips.dz
echo "status $?"
