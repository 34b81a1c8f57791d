# The windowed example: examples/notes.dz builds the stack file, a
# headless run exports a snapshot of its card that must equal the picture
# the README shows (examples/notes.png), and under an X server the stack
# opens as a window showing those pixels; typing goes into the field, Quit
# or closing the window saves the stack and ends the run, and the text is
# in the file after.
. ../x11/xserver.inc
examples=$(cd ../../../examples && pwd) || exit 2
cd "$DZ_TEST_WORK" || exit 2
env -u DISPLAY timeout 60 dz "$examples/notes.dz" notes.stack
echo "status $?"
cat > snap.dz <<'DZ'
on startUp
  go stack "notes.stack"
  export snapshot from rect "0,0,360,240" of this card to file "notes.png" as PNG
  put "snapshot" && the result
end startUp
DZ
env -u DISPLAY timeout 60 dz snap.dz
# The same pixels: the file's bytes follow the PNG writer's choices.
if [ "$(compare -metric AE notes.png "$examples/notes.png" null: 2>&1)" = 0 ]; then
  echo "snapshot: the README's picture"
else
  echo "snapshot differs from examples/notes.png (see $PWD/notes.png)"
fi

dz notes.stack >out.txt 2>err.txt &
dz_pid=$!
wid=$(findwindow "^Notes$") || { echo "no window"; cat err.txt; exit 1; }
# The window shows the same pixels once it has drawn.
i=0
until timeout 60 import -window "$wid" shown.png 2>/dev/null &&
  [ "$(compare -metric AE shown.png notes.png null: 2>&1)" = 0 ]; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then echo "the window shows another picture"; break; fi
  sleep 0.1
done
echo "window: $(identify -format '%wx%h' shown.png), $(compare -metric AE shown.png notes.png null: 2>&1) pixels differ"
# Click after the text, type a line, then Quit.
timeout 60 xdotool mousemove --window "$wid" 200 150 click 1
timeout 60 xdotool key Return
timeout 60 xdotool type --delay 20 "Typed in X."
timeout 60 xdotool mousemove --window "$wid" 310 208 click 1
waitexit $dz_pid
echo "status $?"
cat out.txt err.txt
# Opened again, a line more, and the window closed as a window manager
# closes it: the stack saves itself on the way.
dz notes.stack >out.txt 2>err.txt &
dz_pid=$!
wid=$(findwindow "^Notes$") || { echo "no window"; cat err.txt; exit 1; }
within 60 timeout 60 import -window "$wid" null: 2>/dev/null || { echo "the window is not drawn"; exit 1; }
timeout 60 xdotool mousemove --window "$wid" 200 150 click 1
timeout 60 xdotool key Return
timeout 60 xdotool type --delay 20 "And closed."
sleep 0.3
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt err.txt
cat > read.dz <<'DZ'
on startUp
  go stack "notes.stack"
  put field "Notes"
  put field "Count"
end startUp
DZ
env -u DISPLAY timeout 60 dz read.dz
