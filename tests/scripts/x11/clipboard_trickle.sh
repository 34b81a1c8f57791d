# A clipboard owner that sends its text in pieces (INCR) of one byte each,
# never ending, is given up on when the whole transfer's time is up: the
# clipboard reads as empty instead of freezing the engine. While such a
# transfer is waited for, a termination request ends the wait (the text
# reads as empty) and is answered.
. ./xserver.inc
# Debian's python, where its python3-xlib is.
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
cat > owner.py <<'PY'
# Owns the CLIPBOARD and answers every request for text with INCR, then
# one byte a second after each piece is taken, with no end.
import select, time
from Xlib import X, display
from Xlib.protocol import event
d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clip, incr, utf8, targets = (d.intern_atom(n) for n in
                             ("CLIPBOARD", "INCR", "UTF8_STRING", "TARGETS"))
w.set_selection_owner(clip, X.CurrentTime)
d.flush()
print("owner", flush=True)
due = {}  # (requestor, property) -> when its next piece goes
while True:
    select.select([d], [], [], 0.1)
    now = time.time()
    for (req, prop), when in list(due.items()):
        if when is not None and now >= when:
            req.change_property(prop, utf8, 8, b"x")
            due[(req, prop)] = None
    while d.pending_events():
        e = d.next_event()
        if e.type == X.SelectionRequest:
            prop = e.property or e.target
            if e.target == targets:
                e.requestor.change_property(prop, 4, 32, [utf8])
            else:
                e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
                e.requestor.change_property(prop, incr, 32, [100000])
                due[(e.requestor, prop)] = None
            e.requestor.send_event(event.SelectionNotify(
                time=e.time, requestor=e.requestor, selection=e.selection,
                target=e.target, property=prop), event_mask=0)
        elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
            for (req, prop) in due:
                if req.id == e.window.id and prop == e.atom:
                    due[(req, prop)] = time.time() + 1.0
    d.flush()
PY
cat > build.dz <<'DZ'
on startUp
  create stack "Trickle"
  set the rect of stack "Trickle" to 100,100,300,200
  set the script of stack "Trickle" to url "file:stack.txt"
  save stack "Trickle" as "trickle.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on mouseUp
  put "reading"
  put "pasted" && the length of the clipboardData["text"]
end mouseUp
on shutDownRequest
  put "request"
  pass shutDownRequest
end shutDownRequest
on shutDown
  put "shut down"
end shutDown
DZ
timeout 60 dz build.dz >/dev/null
"$py" owner.py > owner.txt 2>&1 &
owner_pid=$!
trap 'kill $owner_pid 2>/dev/null; kill $xvfb_pid 2>/dev/null' EXIT
within 60 grep -qs owner owner.txt || { echo "the owner did not start"; cat owner.txt; exit 1; }
dz trickle.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Trickle") || exit 1
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
# Given up on within a minute (the transfer's deadline), not never.
i=0
while ! grep -q "^pasted" out.txt && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
grep -q "^pasted" out.txt || echo "still reading after a minute"
timeout 60 xdotool mousemove --window "$wid" 60 50 click 1
sleep 2
kill -TERM $dz_pid
i=0
while kill -0 $dz_pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 $dz_pid 2>/dev/null && { echo "still running"; kill -KILL $dz_pid; }
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
