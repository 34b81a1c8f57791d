# A player's fileName opens local media: secure mode refuses a path or a
# "file:" URL with the error open gives there (a movie on the network
# stays), plays no local file by name, and a saved stack's player opened
# in secure mode opens no file.
for element in videotestsrc jpegenc jpegdec avimux avidemux; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
gst-launch-1.0 -q videotestsrc num-buffers=30 ! \
  video/x-raw,width=160,height=120,framerate=30/1 ! jpegenc ! avimux ! \
  filesink location=movie.avi >/dev/null 2>&1 || { echo "no movie made"; exit 1; }
cat > refuse.dz <<'DZ'
on startUp
  create stack "Movies"
  go stack "Movies"
  create player "p"
  repeat for each item f in "movie.avi,file:movie.avi,http://127.0.0.1:9/movie.avi"
    try
      set the fileName of player "p" to f
      put f & ": [" & the fileName of player "p" & "]"
    catch e
      put f & ": error" && item 1 of line 1 of e
    end try
  end repeat
  play videoClip "movie.avi"
  put "play videoClip: [" & the result & "]" && the movie
end startUp
DZ
DZNOFILES=1 dz refuse.dz
cat > build.dz <<'DZ'
on startUp
  create stack "Movies"
  set the defaultStack to "Movies"
  create player "p"
  set the alwaysBuffer of player "p" to true
  set the fileName of player "p" to the defaultFolder & "/movie.avi"
  set the script of stack "Movies" to "on openCard" & return & "put" && quote & \
      "opened:" & quote && "&& the duration of player 1" & return & "end openCard"
  save stack "Movies" as "movies.stk"
end startUp
DZ
dz build.dz
echo close > ev.txt
DZEVENTS=ev.txt dz movies.stk
DZEVENTS=ev.txt dz -f movies.stk
exit 0
