# While an X11 answer dialog waits for the user, the stacks' windows show
# what the scripts changed just before (a field's new text), and a
# termination request is answered at once: "shutDownRequest" passed gives
# "shutDown" and the engine ends without the dialog being answered.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Waits"
  set the rect of stack "Waits" to 40,40,300,200
  set the defaultStack to "Waits"
  create field "f"
  set the rect of field "f" to 10,10,200,40
  put "old text" into field "f"
  set the script of stack "Waits" to url "file:stack.txt"
  save stack "Waits" as "waits.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "run" to me in 20 milliseconds
end openStack
on run
  put "new text" into field "f"
  answer "Look at the card" titled "Look"
  put "answered" && it
  wait 300 milliseconds with messages
  put "redrawn"
  answer "Now end the engine" titled "End"
  put "not reached"
end run
on shutDownRequest
  put "request"
  pass shutDownRequest
end shutDownRequest
on shutDown
  put "shut down"
end shutDown
DZ
timeout 60 dz build.dz >/dev/null
dz waits.stk >out.txt 2>err.txt &
dz_pid=$!
findwindow "^Look$" >/dev/null || exit 1
card=$(findwindow "^Waits") || exit 1
# The text of the field (within its borders and past its caret) while the
# dialog runs, then after it.
timeout 60 xwd -id "$card" -silent | convert xwd:- -crop 150x16+21+15 +repage during.png
timeout 60 xdotool key Return
waitline "^redrawn"
timeout 60 xwd -id "$card" -silent | convert xwd:- -crop 150x16+21+15 +repage after.png
compare -metric AE during.png after.png null: 2>&1
echo " pixels of the field differ while the dialog runs"
findwindow "^End$" >/dev/null || exit 1
kill -TERM $dz_pid
i=0
while kill -0 $dz_pid 2>/dev/null && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
if kill -0 $dz_pid 2>/dev/null; then
  echo "still running with the dialog open"
  timeout 60 xdotool key Return
fi
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
if [ -n "$DZ_KEEP_PICTURES" ]; then cp during.png after.png "$DZ_KEEP_PICTURES"; fi
