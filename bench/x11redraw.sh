#!/bin/sh
# 1,000 redraws of a full 1024 x 768 card shown in an X window: each pass
# changes the card's colour, so the whole card is drawn again and copied
# to the window (shared memory where the server offers it, else over the
# connection; DZNOSHM=1 forces the second). Beside it the twin: Tk putting
# a 1024 x 768 photo of a new colour 1,000 times into a label, each shown
# before the next. Both on a private Xvfb display; each line prints the
# redraws per second (the target is above 60).
#   sh bench/x11redraw.sh
set -e
cd "$(dirname "$0")/.."
if ! command -v Xvfb >/dev/null; then
  echo "skipped: needs Xvfb (apt-get install xvfb)"; exit 0
fi
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
w=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$w/displayno" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$w"' EXIT
while ! grep -q '[0-9]' "$w/displayno" 2>/dev/null; do sleep 0.05; done
export DISPLAY=":$(head -1 "$w/displayno")"
cat > "$w/stack.txt" <<'DZ'
-- Once open in its window, the card changes its colour 1,000 times, each
-- change drawn and shown before the next (wait 0 ticks); then prints the
-- redraws per second and closes.
on openStack
  send "run" to me in 10 milliseconds
end openStack

on run
  put the milliseconds into t
  repeat with i = 1 to 1000
    set the backgroundColor of this card to (i mod 256) & "," & (255 - i mod 256) & ",128"
    wait 0 ticks
  end repeat
  put the milliseconds - t into elapsed
  put round(1000 * 1000 / elapsed) && "redraws per second"
  close this stack
end run
DZ
cat > "$w/build.dz" <<'DZ'
-- Writes the stack of the benchmark, one card of 1024 x 768, to the file $1.
on startUp
  create stack "redraw"
  set the rect of stack "redraw" to 0,0,1024,768
  set the script of stack "redraw" to url ("file:" & $2)
  save stack "redraw" as $1
end startUp
DZ
DISPLAY= "$DZ" "$w/build.dz" "$w/redraw.stk" "$w/stack.txt"
echo "dz, shared memory: $("$DZ" "$w/redraw.stk")"
echo "dz, over the connection: $(DZNOSHM=1 "$DZ" "$w/redraw.stk")"
if command -v wish >/dev/null; then
  echo "tk: $(wish bench/x11redraw_tk.tcl)"
else
  echo "tk: skipped (needs wish: apt-get install tk)"
fi
