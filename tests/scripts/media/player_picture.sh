# A player shows its movie's frame in its rect: two players of a movie made
# here (GStreamer's moving ball, stored without loss), one at half a second
# with the controller bar under its picture (the play button, the thumb at
# the middle of the slider), one at its start with a border and no bar. The
# window is compared with the reviewed picture.
for element in videotestsrc avimux avidemux videoconvert appsink; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=30 ! \
  video/x-raw,format=BGRx,width=96,height=72,framerate=30/1 ! avimux ! \
  filesink location=ball.avi >/dev/null 2>&1 || { echo "no movie made"; exit 1; }
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,360,220
  go stack "pic"
  set the backgroundColor of this card to "#f0f0e0"
  create player "a"
  set the rect of player "a" to 22,16,118,104
  set the showController of player "a" to true
  set the fileName of player "a" to "ball.avi"
  set the currentTime of player "a" to 300
  create player "b"
  set the rect of player "b" to 150,22,250,98
  set the showBorder of player "b" to true
  set the borderWidth of player "b" to 2
  set the threeD of player "b" to false
  set the borderColor of player "b" to "#3060c0"
  set the fileName of player "b" to "ball.avi"
  put the rect of player "a" && the rect of player "b" && the currentTime of player "a"
  wait 0 ticks
  close stack "pic"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
last=$(ls shots | sort -t- -k2 -n | tail -1)
compare -metric AE "$here/player_picture.png" "shots/$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "shots/$last" "$DZ_KEEP_PICTURES/player_picture.png"
exit 0
