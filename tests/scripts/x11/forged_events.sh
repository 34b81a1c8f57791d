# Window events another client sends (send_event set) change nothing of a
# window's state: after a sent UnmapNotify, FocusOut and a ConfigureNotify
# of a false size, the stack is neither collapsed nor resized, and a real
# click still reaches its mouseUp handler.
. ./xserver.inc
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
cat > forge.py <<'PY'
import sys
from Xlib import X, display
from Xlib.protocol import event
d = display.Display()
w = d.create_resource_object("window", int(sys.argv[1]))
for e in (event.UnmapNotify(event=w, window=w, from_configure=False),
          event.FocusOut(window=w, detail=X.NotifyNonlinear, mode=X.NotifyNormal),
          event.ConfigureNotify(event=w, window=w, above_sibling=X.NONE,
                                x=5, y=5, width=10, height=10,
                                border_width=0, override=False)):
    w.send_event(e, event_mask=X.StructureNotifyMask | X.FocusChangeMask)
d.sync()
print("forged")
PY
cat > build.dz <<'DZ'
on startUp
  create stack "Forged"
  set the rect of stack "Forged" to 100,100,300,200
  set the script of stack "Forged" to url "file:stack.txt"
  save stack "Forged" as "forged.stk"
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
  put "clicked" && the rect of this stack && the iconic of this stack
end mouseUp
on resizeStack
  put "resized" && the rect of this stack
end resizeStack
DZ
timeout 60 dz build.dz >/dev/null
rm -f out.txt
dz forged.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Forged") || exit 1
timeout 60 "$py" forge.py "$wid"
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^clicked"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
