# A selection dragged below a field's text goes on by itself while the
# button is held: the field scrolls and the selection grows to the last
# line.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "f"
  set the rect of field "f" to 20,20,300,120
  repeat with i = 1 to 30
    put "line" && i & return after field "f"
  end repeat
  delete last char of field "f"
end startUp
on selectionChanged
  put "selectionChanged" && the selectedLine && "scroll" && the vScroll of field "f"
end selectionChanged
DZ
cat > ev.txt <<'EOF'
move 140 80
press
move 140 150
move 140 190
wait 2000
release
wait 100
close
EOF
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
