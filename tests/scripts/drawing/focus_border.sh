# A field with the keyboard focus draws the focus border in its focus
# colour round its text; a field without the focus draws none.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,300,180
  go stack "pic"
  create field "f"
  set the rect of field "f" to 20,20,120,50
  put "focus" into field "f"
  set the focusColor of field "f" to "#3060d0"
  focus on field "f"
  create field "g"
  set the rect of field "g" to 140,20,190,50
  wait 0 ticks
  close stack "pic"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/focus_border.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/focus_border.png"
exit 0
