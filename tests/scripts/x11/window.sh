# A stack file run with DISPLAY set opens its stack in an X window with the
# stack's title, place and size (as xwininfo reads them), and the window
# shows the card's pixels exactly as the soft display of a run without a
# server draws the same stack (its DZSNAPSHOTS picture). Closing the window
# as a window manager does closes the stack, and the run ends with it.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Window Test"
  set the rect of stack "Window Test" to 120,90,440,330
  set the defaultStack to "Window Test"
  set the backgroundColor of this card to "#dde8f4"
  create button "Hello"
  set the rect of button "Hello" to 20,20,140,50
  create field "Entry"
  set the rect of field "Entry" to 20,70,300,100
  put "Some text" into field "Entry"
  set the lockText of field "Entry" to true
  -- the window manager focuses the window, the headless run has no focus
  set the traversalOn of field "Entry" to false
  create graphic "oval"
  set the style of graphic "oval" to "oval"
  set the rect of graphic "oval" to 160,120,300,220
  set the filled of graphic "oval" to true
  set the backgroundColor of graphic "oval" to "#f0a040"
  set the script of stack "Window Test" to url "file:stack.txt"
  save stack "Window Test" as "win.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on closeStack
  put "closeStack"
end closeStack
on shutDown
  put "shutDown"
end shutDown
DZ
timeout 60 dz build.dz >/dev/null
cat > headless.dz <<'DZ'
on startUp
  go stack "win.stk"
  wait 100 milliseconds
  close stack "Window Test"
end startUp
DZ
mkdir shots
DISPLAY= DZSNAPSHOTS=shots timeout 60 dz headless.dz >/dev/null
dz win.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
cat out.txt
wid=$(findwindow "^Window Test") || exit 1
timeout 60 xwininfo -id "$wid" | grep -E "Window id|Absolute|Width|Height" | sed 's/0x[0-9a-f]* //'
# The rect is the content's: a window manager places it by StaticGravity,
# so that the frame it adds does not move the stack on every open.
timeout 60 xprop -id "$wid" -f WM_NORMAL_HINTS 32c " flags \$0, gravity \$17\n" WM_NORMAL_HINTS
timeout 60 xwd -id "$wid" -silent > win.xwd
compare -metric AE xwd:win.xwd "shots/$(ls shots | sort -t- -k2 -n | tail -1)" null: 2>&1
echo " pixels differ"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt | tail -n +2
cat err.txt
