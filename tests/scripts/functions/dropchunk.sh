# The dropChunk names the empty range at the drop point while "dragDrop"
# is being handled, and is empty before and after a drop: text dragged
# into the middle of a field, then to its start.
cd "$DZ_TEST_WORK" || exit 2
cat > d.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,380,60
  put "one two three" into field "a"
  create field "b"
  set the rect of field "b" to 20,100,380,140
  put "four five" into field "b"
  put "before:" && "[" & the dropChunk & "]"
end startUp
on dragDrop
  put "dragDrop" && the short name of the target && the dropChunk
  pass dragDrop
end dragDrop
on closeStackRequest
  put "after:" && "[" & the dropChunk & "]"
  put "b:" && field "b"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EV'
click 160 80
click 160 80
wait 400
move 160 80
press
move 170 90
move 158 170
move 159 170
release
wait 400
click 134 80
click 134 80
wait 400
move 134 80
press
move 170 90
move 122 165
move 121 165
release
wait 400
close
EV
DZEVENTS=ev.txt timeout 120 dz d.dz
echo "status $?"
