# A user's pointer, keys and window actions, read from the file DZEVENTS
# names, reach a stack opened without a screen as its messages, in order.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'EOF'
on startUp
  create stack "w"
  start using stack "script"
  go stack "w"
end startUp
on mouseEnter
  put "mouseEnter"
end mouseEnter
on mouseDown b
  put "mouseDown" && b
end mouseDown
on mouseUp b
  put "mouseUp" && b
end mouseUp
on keyDown k
  put "keyDown" && k
end keyDown
on returnKey
  put "returnKey"
end returnKey
on controlKeyDown k
  put "controlKeyDown" && k
end controlKeyDown
on moveStack x, y
  put "moveStack" && x & "," & y
end moveStack
on resizeStack w, h, ow, oh
  put "resizeStack" && w & "," & h & "," & ow & "," & oh
end resizeStack
on iconifyStack
  put "iconifyStack"
end iconifyStack
on uniconifyStack
  put "uniconifyStack"
end uniconifyStack
on closeStackRequest
  put "closeStackRequest"
  pass closeStackRequest
end closeStackRequest
on closeStack
  put "closeStack" && the short name of this stack
end closeStack
on shutDown
  put "shutDown"
end shutDown
EOF
cat > ev.txt <<'EOF'
# pointer into the window, a click, keys
move 50 60
click 50 60
key a
key return
key x control
# the window manager's part
reshape 120 110 300 200
iconify
uniconify
close
EOF
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
# A file that is no list of events is reported, and the run goes on.
printf 'on startUp\n  put "ran"\nend startUp\n' > t.dz
printf 'move 1 1\nwiggle 3\n' > bad.txt
DZEVENTS=bad.txt timeout 120 dz t.dz 2>&1
DZEVENTS=missing.txt timeout 120 dz t.dz 2>&1
