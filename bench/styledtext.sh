#!/bin/sh
# Lays out and draws 1 MB of styled text (10,000 paragraphs of about 100
# bytes, a new style run every three words) and then edits the middle
# paragraph 2,000 times, each edit laid out again and its changed lines
# drawn; the same at a tenth of the size, to show that the time of an edit
# does not grow with the text. Beside it the twin: Tk's text widget in
# wish, under a private Xvfb display (Debian's xvfb and tk packages; the
# twin is skipped with a note when either is missing). Both use DejaVu Sans
# 12 through the tests' fontconfig file. Each line: paragraphs, bytes, the
# time to lay out and to draw everything (ms), the time per edit (us).
#   sh bench/styledtext.sh
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target dz_textbench >/dev/null
export FONTCONFIG_FILE="$PWD/tests/data/fonts/fonts.conf"
ours="$PWD/build/release/bench/dz_textbench"
echo "dz (the engine's paragraphs, drawn into a 1024 x 768 surface)"
"$ours" 1000 2000
"$ours" 10000 2000
if command -v Xvfb >/dev/null && command -v wish >/dev/null; then
  display=:97
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null' EXIT
  sleep 1
  echo "tk (the text widget of wish, on Xvfb)"
  DISPLAY="$display" wish bench/styledtext_tk.tcl 1000 2000
  DISPLAY="$display" wish bench/styledtext_tk.tcl 10000 2000
else
  echo "tk: skipped (needs Xvfb and wish: apt-get install xvfb tk)"
fi
