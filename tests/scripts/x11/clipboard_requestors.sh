# Other clients asking for a large clipboard text (sent in pieces) leave
# the engine's windows and the other clients as they were:
# - a client that asks for 16 pieced transfers and reads none holds a few
#   of them; xclip still reads the whole text meanwhile;
# - a request naming the stack's window as the requestor leaves its clicks
#   and keys to it;
# - one naming the engine's hidden window leaves it its events, the ones a
#   large paste from another client needs, also once the engine has given
#   up on a quiet transfer (30 seconds).
. ./xserver.inc
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
cat > asker.py <<'PY'
# greedy N: asks for the CLIPBOARD as UTF8_STRING into N properties of its
# own window, reads none, says how many were granted, and keeps its window
# until killed.
# as WINDOW: asks for it into a property of that window (another client's),
# then waits until the owner has answered a request of its own after it.
import select, sys, time
from Xlib import X, display
d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clip, utf8, targets = (d.intern_atom(n) for n in
                       ("CLIPBOARD", "UTF8_STRING", "TARGETS"))

def notices(n):
    got, until = [], time.time() + 30
    while len(got) < n and time.time() < until:
        while d.pending_events() and len(got) < n:
            e = d.next_event()
            if e.type == X.SelectionNotify:
                got.append(e)
        if len(got) < n:
            select.select([d], [], [], 0.1)
    return got

if sys.argv[1] == "greedy":
    n = int(sys.argv[2])
    for i in range(n):
        w.convert_selection(clip, utf8, d.intern_atom("DZ_GREEDY_%d" % i),
                            X.CurrentTime)
    d.flush()
    got = notices(n)
    granted = sum(1 for e in got if e.property != X.NONE)
    print("greedy: granted", granted, "declined", len(got) - granted,
          flush=True)
    time.sleep(60)
else:
    other = d.create_resource_object("window", int(sys.argv[2]))
    other.convert_selection(clip, utf8, d.intern_atom("DZ_BORROWED"),
                            X.CurrentTime)
    w.convert_selection(clip, targets, targets, X.CurrentTime)
    d.flush()
    print("answered" if notices(1) else "no answer")
PY
cat > build.dz <<'DZ'
on startUp
  create stack "Requestors"
  set the rect of stack "Requestors" to 100,100,400,300
  set the script of stack "Requestors" to url "file:stack.txt"
  save stack "Requestors" as "requestors.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
global clicks
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" & return into t
  repeat 16 times
    put t after t
  end repeat
  set the clipboardData["text"] to t
  put "ready" && the length of t
end ready
on mouseUp
  add 1 to clicks
  put "mouseUp" && clicks && the length of the clipboardData["text"]
end mouseUp
on keyDown k
  put "keyDown" && k
end keyDown
DZ
timeout 60 dz build.dz >/dev/null
rm -f out.txt
dz requestors.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Requestors") || exit 1
hidden=$(selectionowner clipboard)

echo "-- one client asks for 16 transfers and reads none"
"$py" asker.py greedy 16 >greedy.txt 2>&1 &
greedy=$!
within 60 grep -q "^greedy" greedy.txt || echo "the greedy client got no answers"
cat greedy.txt
echo "xclip read $(timeout 60 xclip -selection clipboard -o | wc -c) bytes"
kill $greedy
wait $greedy 2>/dev/null

echo "-- a request names the stack's window"
timeout 60 "$py" asker.py as "$wid"
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^mouseUp 1"
timeout 60 xdotool type "k"
waitline "^keyDown"

echo "-- a request names the hidden window"
timeout 60 "$py" asker.py as "$hidden"
sleep 32
echo "xclip read $(timeout 60 xclip -selection clipboard -o | wc -c) bytes"
i=0
while [ $i -lt 100000 ]; do
  echo "line $i of the text xclip copies"
  i=$((i + 1))
done >todz.txt
copyin clipboard <todz.txt
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^mouseUp 2"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
