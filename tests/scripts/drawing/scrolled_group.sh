# A scrolled group moves its children and clips them to its content area:
# the picture before and after a scroll, and the offset kept within what
# the children need beyond the view.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF2'
on startUp
  create stack "scroll"
  set the rect of stack "scroll" to 100,100,260,220
  go stack "scroll"
  create group "view"
  set the lockLocation of group "view" to true
  set the rect of group "view" to 20,20,140,100
  set the showBorder of group "view" to true
  set the threeD of group "view" to false
  set the borderWidth of group "view" to 1
  set the margins of group "view" to 0
  put 0 into n
  repeat for each item c in "#d04040,#40a040,#4040d0,#c0a000"
    add 1 to n
    create group ("band" & n) in group "view"
    set the lockLocation of group ("band" & n) to true
    set the rect of group ("band" & n) to 10, 30 * n - 9, 200, 30 * n + 19
    set the opaque of group ("band" & n) to true
    set the backgroundColor of group ("band" & n) to c
  end repeat
  wait 0 ticks
  set the vScroll of group "view" to 35
  set the hScroll of group "view" to 20
  put "scrolled" && the vScroll of group "view" && the hScroll of group "view" && the top of group "band1"
  wait 0 ticks
  set the vScroll of group "view" to 1000
  put "clamped" && the vScroll of group "view" && the rect of group "view"
  close stack "scroll"
end startUp
EOF2
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
for n in 1 2; do
  compare -metric AE "$here/scrolled_group_$n.png" shots/window1-$n.png null: 2>&1
  echo
  [ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-$n.png "$DZ_KEEP_PICTURES/scrolled_group_$n.png"
done
exit 0
