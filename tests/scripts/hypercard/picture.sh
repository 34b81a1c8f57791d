# A converted HyperCard card drawn headless: its picture (a real card
# picture), three buttons in HyperCard's styles and a field of styled text,
# compared with the reviewed picture beside this test.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<EOF2
on startUp
  go stack "$here/../../data/hypercard/picture.stack"
  put the result && the short name of this stack && the rect of this stack
  put "image:" && the rect of image 1 && the visible of image 1
  put "field:" && the htmlText of card field "Note"
  wait 0 ticks
  close this stack
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?" $(ls shots)
compare -metric AE "$here/picture.png" shots/window*-1.png null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp shots/window*-1.png "$DZ_KEEP_PICTURES/picture.png"
exit 0
