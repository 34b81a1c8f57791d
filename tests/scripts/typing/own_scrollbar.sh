# A click on the arrow of a field's own scrollbar scrolls the text by a
# line ("scrollbarDrag" with the new offset each time).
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
  set the vScrollbar of field "f" to true
end startUp
on scrollbarDrag v
  put "scrollbarDrag" && v
end scrollbarDrag
on closeStackRequest
  put "vScroll" && the vScroll of field "f"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 390 160
wait 300
click 390 160
wait 300
close
EOF
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
