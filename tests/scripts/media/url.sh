# Movies and sounds given as http URLs, served by a loopback HTTP server
# started here: a player's fileName opens the movie over the network and
# plays it to its end, play audioClip fetches a sound and plays it, play
# videoClip fetches a movie into a temporary player; what the server does
# not have gives the result of a movie or clip that has no data.
for element in videotestsrc avimux avidemux videoconvert appsink souphttpsrc; do
  gst-inspect-1.0 "$element" >/dev/null 2>&1 ||
    { echo "GStreamer's $element is missing" >&2; exit 77; }
done
cd "$DZ_TEST_WORK" || exit 2
gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=30 ! \
  video/x-raw,format=BGRx,width=96,height=72,framerate=30/1 ! avimux ! \
  filesink location=ball.avi >/dev/null 2>&1 || { echo "no movie made"; exit 1; }
python3 - <<'PY'
import math, struct, wave
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 8.0))) for i in range(4000)))
w.close()
PY
python3 - >/dev/null 2>&1 <<'PY' &
import http.server, os
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
with open("port.part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename("port.part", "port")
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
tries=0
while [ ! -s port ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -s port ] || { echo "the HTTP server did not start"; exit 1; }
port=$(cat port)
sed "s/PORT/$port/g" > u.dz <<'EOF2'
on startUp
  global gStops
  create stack "U"
  set the script of stack "U" to the script of me
  set the defaultStack to "U"
  go stack "U"
  create player "p"
  set the fileName of player "p" to "http://127.0.0.1:PORT/ball.avi"
  put "over http: [" & the result & "]" && the duration of player "p" && \
      the formattedWidth of player "p" & "x" & the formattedHeight of player "p"
  start player "p"
  put the milliseconds into started
  -- the end of the movie and its playStopped come in either order
  repeat until (the paused of player "p" and gStops >= 1) or the milliseconds - started > 8000
    wait 20 milliseconds with messages
  end repeat
  put "played to its end:" && the paused of player "p" && (the currentTime of player "p" >= 590)
  set the fileName of player "p" to "http://127.0.0.1:PORT/nothing.avi"
  put "not on the server: [" & the result & "]" && the duration of player "p"
  play audioClip "http://127.0.0.1:PORT/tone.wav"
  put "a sound over http:" && the sound && "[" & the result & "]"
  put the milliseconds into started
  repeat until (the sound is "done" and gStops >= 2) or the milliseconds - started > 8000
    wait 20 milliseconds with messages
  end repeat
  put "after it:" && the sound
  play audioClip "http://127.0.0.1:PORT/nothing.wav"
  put "no sound there: [" & the result & "]" && the sound
  play videoClip "http://127.0.0.1:PORT/ball.avi"
  put "a movie over http: [" & the result & "]"
  play stop videoClip
  put the milliseconds into started
  repeat until gStops >= 3 or the milliseconds - started > 8000
    wait 20 milliseconds with messages
  end repeat
  play videoClip "http://127.0.0.1:PORT/nothing.avi"
  put "no movie there: [" & the result & "]"
end startUp

on playStopped which
  global gStops
  put "playStopped [" & which & "]"
  add 1 to gStops
end playStopped
EOF2
# GLib keeps its first table of quarks (the names it interns) when the
# network plugins' types make the table grow, by design (it was made while
# the library loaded); the HTTP source's session, freed with the pipeline's
# messages, leaves what it queued for its own thread.
printf 'leak:_dl_init\nleak:gst_structure_free\n' > lsan.supp
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/lsan.supp" dz u.dz
