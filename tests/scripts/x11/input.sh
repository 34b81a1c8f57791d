# What a user does in an X window reaches the stack as it would from the
# injected events: a click on a button sends it mouseUp, typed keys send
# keyDown (Shift shifts, Alt is the option key) and Return returnKey,
# Control with a letter is a command key, the window manager's moves and sizes
# send moveStack and resizeStack, and its close box closes the stack and
# ends the run (the last window). Keys go through the plain lookup here,
# as on a server without an input method (typing.sh goes through one): a
# dead key types its accent.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Input Test"
  set the rect of stack "Input Test" to 200,150,600,450
  set the defaultStack to "Input Test"
  create button "Press"
  set the rect of button "Press" to 20,20,140,50
  set the script of button "Press" to "on mouseUp b" & return & "report b" & return & "end mouseUp"
  set the script of stack "Input Test" to url "file:stack.txt"
  save stack "Input Test" as "input.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on keyDown k
  put "keyDown" && k
end keyDown
on optionKeyDown k
  put "optionKeyDown" && k && the optionKey
end optionKeyDown
on returnKey
  put "returnKey"
end returnKey
on commandKeyDown k
  put "commandKeyDown" && k && the commandKey
end commandKeyDown
on report b
  put "mouseUp" && b && the short name of the target && the clickLoc
end report
on moveStack
  put "moveStack" && the rect of this stack
end moveStack
on resizeStack w, h
  put "resizeStack" && w && h && the rect of this stack
end resizeStack
on closeStack
  put "closeStack"
end closeStack
on shutDown
  put "shutDown"
end shutDown
DZ
timeout 60 dz build.dz >/dev/null
mapkeys dead_acute
DZNOXIM=1 dz input.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Input Test") || exit 1
timeout 60 xdotool mousemove --window "$wid" 80 35 click 1
waitline "^mouseUp"
timeout 60 xdotool type --delay 20 "Hi there"
timeout 60 xdotool key dead_acute alt+x Return ctrl+c
waitline "^commandKeyDown"
timeout 60 xdotool windowmove "$wid" 300 200
waitline "^moveStack"
timeout 60 xdotool windowsize "$wid" 500 350
waitline "^resizeStack"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
