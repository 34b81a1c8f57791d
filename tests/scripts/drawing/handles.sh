# The selection handles of every kind of control: eight squares at the
# corners and the middles of the sides, smaller on a small control, grey
# on one whose location is locked, drawn over the control (a group's over
# its children), compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,400,300
  go stack "pic"
  set the backgroundColor of this card to "#f0f0f0"
  create button "b"
  set the rect of button "b" to 16,16,96,46
  create field "f"
  set the rect of field "f" to 112,16,192,76
  put "text" into field "f"
  create graphic "g"
  set the style of graphic "g" to "oval"
  set the rect of graphic "g" to 208,16,288,76
  create scrollbar "s"
  set the rect of scrollbar "s" to 16,92,32,192
  set the lockLocation of scrollbar "s" to true
  create group "grp"
  create button "inner" in group "grp"
  set the rect of button "inner" to 60,100,140,130
  set the rect of group "grp" to 52,92,148,192
  set the showBorder of group "grp" to true
  create image "i"
  set the rect of image "i" to 168,100,198,112
  create button "small"
  set the rect of button "small" to 220,100,226,106
  choose pointer tool
  select button "b" and field "f" and graphic "g" and scrollbar "s" and group "grp" and image "i" and button "small"
  get the selectedObjects
  put the number of lines of it
  wait 0 ticks
  close stack "pic"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/handles.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/handles.png"
exit 0
