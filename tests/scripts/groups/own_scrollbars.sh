# A group's own scrollbars: they are no children of the group, they lie
# along its bottom and right edges, a click in an arrow or a drag of the
# thumb scrolls the children (and the group hears "scrollbarDrag"), a
# script's vScroll moves the thumb, and the stack file keeps them in the
# group's record (a second save writes the same bytes).
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
on startUp
  create stack "g"
  set the rect of stack "g" to 100,100,340,260
  go stack "g"
  start using stack "script"
  set the backgroundColor of this card to "#e8e8e8"
  create group "list"
  repeat with i = 1 to 8
    create button ("b" & i) in group "list"
    set the rect of button ("b" & i) to 10, i * 30 - 20, 240, i * 30
  end repeat
  set the lockLocation of group "list" to true
  set the rect of group "list" to 10,10,150,130
  set the vScrollbar of group "list" to true
  set the vScrollbar of group "list" to true
  set the hScrollbar of group "list" to true
  put "scrollbars on the card:" && the number of scrollbars of this card
  put "controls in the group:" && the number of controls of group "list"
  try
    set the hScrollbar of group "list" to "maybe"
  catch e
    put "not a boolean:" && item 1 of line 1 of e
  end try
  wait 0 ticks
  -- down arrow, then the trough below the thumb, then a drag of the thumb
  click at 141,100
  put "after the arrow:" && the vScroll of group "list" && the top of button "b1"
  click at 141,90
  put "after the trough:" && the vScroll of group "list" && the top of button "b1"
  set the vScroll of group "list" to 0
  put "script's vScroll:" && the vScroll of group "list" && the top of button "b1"
  click at 125,120
  put "right arrow:" && the hScroll of group "list" && the left of button "b1"
  set the vScroll of group "list" to 60
  wait 0 ticks
  save stack "g" as "g1.dz"
  delete stack "g"
  go stack "g1.dz"
  put "reloaded:" && the vScrollbar of group "list" && the hScrollbar of group "list" \
      && the number of scrollbars of this card && the number of controls of group "list"
  save stack "g" as "g2.dz"
  set the vScrollbar of group "list" to false
  put "removed:" && the vScrollbar of group "list" && the number of controls of group "list"
end startUp
on scrollbarDrag v
  put "scrollbarDrag" && v && "to" && the short name of the target
end scrollbarDrag
DZ
DZSNAPSHOTS=shots dz s.dz
cmp g1.dz g2.dz && echo "saved twice: same bytes"
compare -metric AE shots/window1-1.png "$here/own_scrollbars.png" null: 2>&1; echo " pixels differ"
