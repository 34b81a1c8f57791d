# record sound for a second from GStreamer's test tone writes a WAVE file
# that GStreamer plays back and an AIFF file that imports as an audio
# clip; a recording in progress shows in the recording property, and
# setting that property to false ends the recording and writes its file.
for element in audiotestsrc audioconvert audioresample wavenc wavparse; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
mkdir -p "$DZ_TEST_WORK/record" && cd "$DZ_TEST_WORK/record" || exit 2
cat > record.dz <<'DZ'
on startUp
  set the recordInput to "test"
  set the recordRate to 22.05
  set the recordSampleSize to 16
  set the recordFormat to "wave"
  record sound file "tone.wav"
  put "recording: [" & the result & "]" && the recording
  wait 1 second
  stop recording
  put "stopped: [" & the result & "]" && the recording
  set the recordFormat to "aiff"
  record sound file "tone.aiff"
  wait 500 milliseconds
  stop recording
  create stack "S"
  set the defaultStack to "S"
  import audioClip from file "tone.aiff"
  put "aiff:" && (the size of audioClip 1 > 15000)
  set the recordFormat to "wave"
  record sound file "ended.wav"
  wait 500 milliseconds
  set the recording to false
  put "recording set to false: [" & the result & "]" && the recording && \
      there is a file "ended.wav"
end startUp
DZ
dz record.dz
python3 - <<'PY'
import wave
w = wave.open("tone.wav")
seconds = w.getnframes() / w.getframerate()
print("wave:", w.getnchannels(), w.getsampwidth(), w.getframerate(), 0.8 < seconds < 1.5)
import warnings
warnings.simplefilter("ignore")
import aifc
a = aifc.open("tone.aiff")
print("aiff:", a.getnchannels(), a.getsampwidth(), a.getframerate(), 0.3 < a.getnframes() / a.getframerate() < 1.0)
PY
for f in tone.wav ended.wav; do
  gst-launch-1.0 -q filesrc location=$f ! wavparse ! audioconvert ! fakesink \
    && echo "GStreamer reads $f back"
done
ls tone.wav.* ended.wav.* 2>/dev/null
exit 0
