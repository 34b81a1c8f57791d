# A player plays a one-second movie made here by GStreamer's test source:
# its duration and time scale, the current time moving while it plays,
# callbacks at their times, "playStopped" at the end, looping, playing only
# the selection, the result of a file that is not there, and a video clip
# played in a temporary player.
for element in videotestsrc jpegenc jpegdec avimux avidemux; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
mkdir -p "$DZ_TEST_WORK/player" && cd "$DZ_TEST_WORK/player" || exit 2
gst-launch-1.0 -q videotestsrc num-buffers=30 ! \
  video/x-raw,width=160,height=120,framerate=30/1 ! jpegenc ! avimux ! \
  filesink location=movie.avi >/dev/null 2>&1 || { echo "no movie made"; exit 1; }
cat > player.dz <<'DZ'
on startUp
  create stack "Movies"
  set the script of stack "Movies" to the script of me
  go stack "Movies"
  create player "p"
  set the fileName of player "p" to "nowhere.avi"
  put "missing: [" & the result & "]" && the duration of player "p"
  set the fileName of player "p" to "movie.avi"
  put "opened: [" & the result & "]" && the duration of player "p" && \
      the timeScale of player "p" && the mediaTypes of player "p" && \
      the formattedWidth of player "p" & "x" & the formattedHeight of player "p" && \
      the paused of player "p"
  set the callbacks of player "p" to "150,hello world" & return & "300,tick"
  start player "p"
  wait 400 milliseconds with messages
  put "moving:" && (the currentTime of player "p" > 60) && the paused of player "p"
  waitpaused
  put "at the end:" && the paused of player "p" && (the currentTime of player "p" >= 590)
  -- looping: still playing after its duration
  set the looping of player "p" to true
  set the callbacks of player "p" to empty
  set the currentTime of player "p" to 0
  start player "p"
  wait 1500 milliseconds with messages
  put "looping:" && the paused of player "p"
  stop player "p"
  put "stopped:" && the paused of player "p"
  set the looping of player "p" to false
  -- the selection alone
  set the startTime of player "p" to 300
  set the endTime of player "p" to 420
  set the playSelection of player "p" to true
  put the milliseconds into started
  start player "p"
  waitpaused
  put the currentTime of player "p" into t
  put "selection:" && (t >= 400 and t <= 440) && (the milliseconds - started < 1500)
  -- a video clip plays in a temporary player that goes at its end
  import videoClip from file "movie.avi"
  play videoClip "movie.avi"
  put "temporary:" && the movie
  put the milliseconds into started
  repeat until the movie is "done" or the milliseconds - started > 4000
    wait 20 milliseconds with messages
  end repeat
  put "after it:" && the movie
  play pause videoClip "movie.avi"
  put "pause: [" & the result & "]"
end startUp

on waitpaused
  put the milliseconds into started
  repeat until the paused of player "p" or the milliseconds - started > 4000
    wait 20 milliseconds with messages
  end repeat
  wait 50 milliseconds with messages
end waitpaused

on playStopped
  put "playStopped"
end playStopped

on hello what
  put "hello" && what && (the currentTime of the target >= 140)
end hello

on tick what
  put "tick" && what
end tick
DZ
dz player.dz
