# A focused field draws its focus border round the frame and the text
# caret after the characters typed; the field beside it, not focused,
# draws neither. Compared with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "caret"
  set the rect of stack "caret" to 100,100,340,220
  go stack "caret"
  set the typingRate to 0
  create field "plain"
  set the rect of field "plain" to 10,10,230,50
  put "not focused" into field "plain"
  create field "focused"
  set the rect of field "focused" to 10,70,230,110
  put "ab" into field "focused"
  focus on field "focused"
  type "Xyz"
  wait 0 ticks
  close stack "caret"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE "$here/field_caret.png" shots/window1-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-1.png "$DZ_KEEP_PICTURES/field_caret.png"
exit 0
