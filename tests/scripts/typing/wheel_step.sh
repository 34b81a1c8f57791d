# A step of the mouse wheel over a field scrolls it by 15% of its text area
# and sends "scrollbarDrag" once with the new offset; a step that cannot
# scroll further (the top reached) sends none. Shift turns the wheel
# sideways.
cd "$DZ_TEST_WORK" || exit 2
cat > w.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "f"
  set the rect of field "f" to 20,20,300,120
  set the dontWrap of field "f" to true
  repeat with i = 1 to 30
    put "line" && i && "and a tail long enough to scroll it sideways" & return after field "f"
  end repeat
end startUp
on scrollbarDrag v
  put "scrollbarDrag" && v && "vScroll" && the vScroll of field "f" && "hScroll" && the hScroll of field "f"
end scrollbarDrag
DZ
cat > ev.txt <<'EOF'
move 200 100
wheel down
wheel down
wheel up
wheel up
wheel up
wheel right
wheel left
wheel left
close
EOF
DZEVENTS=ev.txt timeout 120 dz w.dz
echo "status $?"
