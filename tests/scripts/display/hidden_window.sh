# A hidden stack's window takes no pointer or key events until it is shown
# again.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'EOF2'
on startUp
  start using this stack
  create stack "w"
  go stack "w"
end startUp
on mouseDown
  put "mouseDown"
end mouseDown
on mouseUp
  put "mouseUp"
  hide stack "w"
  put "hidden" && the visible of stack "w"
  send "reshow" to me in 20 ticks
end mouseUp
on keyDown k
  put "keyDown" && k
end keyDown
on reshow
  show stack "w"
  put "shown" && the visible of stack "w"
  close stack "w"
end reshow
on shutDown
  put "shutDown"
end shutDown
EOF2
cat > ev.txt <<'EOF2'
click 50 60
click 50 60
key a
EOF2
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
