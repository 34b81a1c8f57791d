# A one-second MP4 (H.264 in an MPEG-4 file, as cameras and phones make
# them) made here by ffmpeg plays in a player: its duration, size and
# media types, and "playStopped" at its end. Without a decoder for it
# (GStreamer told to ignore the libav one) opening it fails with a result
# that names what is missing.
command -v ffmpeg >/dev/null 2>&1 ||
  { echo "ffmpeg is missing (tools/setup.sh installs it)" >&2; exit 77; }
gst-inspect-1.0 avdec_h264 >/dev/null 2>&1 ||
  { echo "GStreamer's libav plugin is missing (gstreamer1.0-libav)" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
ffmpeg -loglevel error -f lavfi -i testsrc=duration=1:size=160x120:rate=30 \
  -c:v libx264 -pix_fmt yuv420p movie.mp4 || { echo "no movie made"; exit 1; }
cat > mp4.dz <<'DZ'
on startUp
  create stack "Movies"
  set the script of stack "Movies" to the script of me
  go stack "Movies"
  create player "p"
  set the fileName of player "p" to "movie.mp4"
  put "opened: [" & the result & "]" && the duration of player "p" && \
      the timeScale of player "p" && the mediaTypes of player "p" && \
      the formattedWidth of player "p" & "x" & the formattedHeight of player "p"
  put the milliseconds into started
  start player "p"
  repeat until the paused of player "p" or the milliseconds - started > 5000
    wait 20 milliseconds with messages
  end repeat
  put "played to the end:" && the paused of player "p" && \
      (the currentTime of player "p" >= 590)
end startUp
on playStopped
  put "playStopped" && the short name of the target
end playStopped
DZ
dz mp4.dz
echo "status $?"
GST_PLUGIN_FEATURE_RANK=avdec_h264:0 dz mp4.dz 2>&1 | head -1
