# The controller bar under a player's picture: showing and hiding it grows
# and shrinks the player by the bar; a click on its button plays and
# pauses the movie ("playStarted", "playPaused"), a click on its slider
# moves the movie there ("currentTimeChanged" at once), a drag along the
# slider follows the pointer; the player's own mouse messages still come;
# space typed into the focused player plays it; a click on the badge that
# shows while the bar is hidden brings the bar back.
for element in videotestsrc avimux avidemux videoconvert appsink; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=30 ! \
  video/x-raw,format=BGRx,width=96,height=72,framerate=30/1 ! avimux ! \
  filesink location=ball.avi >/dev/null 2>&1 || { echo "no movie made"; exit 1; }
cat > c.dz <<'EOF2'
on startUp
  create stack "C"
  set the rect of stack "C" to 100,100,300,260
  set the script of stack "C" to the script of me
  go stack "C"
  create player "p"
  set the rect of player "p" to 20,20,116,92
  set the fileName of player "p" to "ball.avi"
  put "without the bar:" && the rect of player "p"
  set the showController of player "p" to true
  put "with the bar:" && the rect of player "p"
  set the showController of player "p" to false
  put "hidden again:" && the rect of player "p"
  set the showController of player "p" to true
  -- looping, so that the movie never pauses by itself however slow the run
  set the looping of player "p" to true
  -- the button: bottom left; the slider from 22 pixels in to 8 from the right
  click at 28,100
  waitfor false
  put "after a click on the button:" && the paused of player "p"
  click at 28,100
  waitfor true
  put "after a second click:" && the paused of player "p"
  click at 75,100
  put "after a click on the slider:" && the currentTime of player "p"
  drag from 42,100 to 108,100
  put "after a drag:" && the currentTime of player "p"
  set the currentTime of player "p" to 0
  focus on player "p"
  type space
  waitfor false
  put "after space:" && the paused of player "p"
  stop player "p"
  wait 50 milliseconds with messages
  -- the badge in the picture's corner brings the bar back
  set the showController of player "p" to false
  set the showBadge of player "p" to true
  put "with the badge:" && the rect of player "p"
  click at 29,81
  put "after a click on the badge:" && the showController of player "p" && \
      the rect of player "p"
end startUp

on waitfor what
  put the milliseconds into started
  repeat until the paused of player "p" is what or the milliseconds - started > 5000
    wait 20 milliseconds with messages
  end repeat
  wait 50 milliseconds with messages
end waitfor

on currentTimeChanged t
  put "currentTimeChanged" && t
end currentTimeChanged
on playStarted
  put "playStarted"
end playStarted
on playPaused
  put "playPaused"
end playPaused
on mouseUp
  put "mouseUp" && the short name of the target
end mouseUp
EOF2
dz c.dz
