# The clipboard of a stack in an X window is the CLIPBOARD selection: what
# the engine copies, xclip reads (in UTF-8), and what xclip copies, the
# engine reads (in its own text). The screen is the server's.
XVFB_SCREEN=1280x1024x24
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Clip Test"
  set the rect of stack "Clip Test" to 100,100,400,300
  set the script of stack "Clip Test" to url "file:stack.txt"
  save stack "Clip Test" as "clip.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "screen" && the screenRect
  set the clipboardData["text"] to "copied by dz: caf" & numToChar(142)
  put "ready" && the clipboard
end ready
on mouseUp
  put "pasted" && the clipboard && the clipboardData["text"] && charToNum(char -3 of the clipboardData["text"])
end mouseUp
on closeStack
  put "closeStack"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz clip.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Clip Test") || exit 1
echo "xclip: $(timeout 60 xclip -selection clipboard -o)"
printf 'from xclip: na\303\257ve' | copyin clipboard
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^pasted"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
