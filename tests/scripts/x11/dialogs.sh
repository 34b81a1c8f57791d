# With an X display and no terminal, answer and ask show a modal window
# drawn by the engine: Return chooses the default (last) button, a click
# chooses the button under it, Escape cancels; ask's field takes the keys
# typed (BackSpace rubs out), its default text selected so that typing
# replaces it (an arrow key ends the selection). A dialog given no title
# is named after the stack.
. ./xserver.inc
here=$PWD
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Dialog Test"
  set the rect of stack "Dialog Test" to 50,50,350,250
  set the label of stack "Dialog Test" to "Dialog Window"
  set the script of stack "Dialog Test" to url "file:stack.txt"
  save stack "Dialog Test" as "dialog.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "run" to me in 20 milliseconds
end openStack
on run
  answer "Save the changes to this stack before closing?" with "Don't Save" or "Cancel" or "Save" titled "Closing"
  put "answer" && it && "[" & the result & "]"
  answer "Pick one" with "Left" or "Right" titled "Pick"
  put "answer" && it
  ask "Your name?" with "Bob" titled "Name"
  put "ask" && it && "[" & the result & "]"
  ask "Again?" with "Bob" titled "Again"
  put "ask" && it && "[" & the result & "]"
  ask "Untitled?" with "x"
  put "ask" && it && "[" & the result & "]"
  close this stack
end run
DZ
timeout 60 dz build.dz >/dev/null
dz dialog.stk >out.txt 2>err.txt &
dz_pid=$!
wid=$(findwindow "^Closing$") || exit 1
timeout 60 xwininfo -id "$wid" | grep -E "Width|Height"
timeout 60 xwd -id "$wid" -silent | convert xwd:- answer.png
compare -metric AE answer.png "$here/dialog_answer.png" null: 2>&1
echo " pixels differ from dialog_answer.png"
timeout 60 xdotool key Return
waitline "^answer"
wid=$(findwindow "^Pick$") || exit 1
# The buttons sit at the right of the bottom row: "Left" is the first.
timeout 60 xdotool mousemove --window "$wid" 230 55 click 1
waitline "^answer Left"
wid=$(findwindow "^Name$") || exit 1
timeout 60 xwd -id "$wid" -silent | convert xwd:- ask.png
compare -metric AE ask.png "$here/dialog_ask.png" null: 2>&1
echo " pixels differ from dialog_ask.png"
timeout 60 xdotool type --delay 20 "Jx"
timeout 60 xdotool key BackSpace
timeout 60 xdotool type --delay 20 "o"
timeout 60 xdotool key Return
waitline "^ask"
findwindow "^Again$" >/dev/null || exit 1
timeout 60 xdotool key Right
timeout 60 xdotool type --delay 20 " Smith"
timeout 60 xdotool key Return
waitline "^ask Bob"
# No title: the stack's name, not the engine's path.
findwindow "^Dialog Test$" >/dev/null || exit 1
timeout 60 xdotool key Escape
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
# DZ_KEEP_PICTURES=folder keeps the pictures for a look.
if [ -n "$DZ_KEEP_PICTURES" ]; then cp answer.png ask.png "$DZ_KEEP_PICTURES"; fi
