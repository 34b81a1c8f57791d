# Another client asking for a large clipboard text many times, never
# reading it, costs the engine a bounded amount of memory: the transfers
# share one copy of the text and only so many are in flight (the rest are
# declined). When the asking client's window goes, its transfers go with
# it: xclip then reads the whole text at once.
. ./xserver.inc
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
# Freed memory the sanitizer holds back would hide what the engine keeps.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8"
cd "$DZ_TEST_WORK" || exit 2
cat > asker.py <<'PY'
# Asks for the CLIPBOARD as UTF8_STRING into 60 properties of its window
# and waits for every answer, reading none of the texts.
from Xlib import X, display
d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clip, utf8 = d.intern_atom("CLIPBOARD"), d.intern_atom("UTF8_STRING")
n = 60
for i in range(n):
    w.convert_selection(clip, utf8, d.intern_atom("DZ_ASK_%d" % i), X.CurrentTime)
d.flush()
answered = 0
while answered < n:
    e = d.next_event()
    if e.type == X.SelectionNotify:
        answered += 1
print("answered", answered)
PY
cat > build.dz <<'DZ'
on startUp
  create stack "Flood"
  set the rect of stack "Flood" to 100,100,300,200
  set the script of stack "Flood" to url "file:stack.txt"
  save stack "Flood" as "flood.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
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
DZ
rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$1/status"; }
timeout 60 dz build.dz >/dev/null
rm -f out.txt
dz flood.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Flood") || exit 1
# One read first, so that what a transfer costs once is in the baseline.
timeout 60 xclip -selection clipboard -o | wc -c
before=$(rss $dz_pid)
timeout 60 "$py" asker.py
after=$(rss $dz_pid)
grown=$((after - before))
if [ $grown -lt 150 ]; then
  echo "memory bounded"
else
  echo "memory grew by $grown MB ($before MB to $after MB)"
fi
timeout 60 xclip -selection clipboard -o | wc -c
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
