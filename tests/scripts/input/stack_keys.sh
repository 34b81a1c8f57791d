# The stack's own keys, for what the card lets pass: the arrow keys go to
# other cards (the recent cards with up and down) until navigationArrows
# is false, Return and Enter press the card's default button, and under the
# pointer tool the arrow keys move the selection while the edit keys
# delete, undo, cut and paste the selected controls.
cd "$DZ_TEST_WORK" || exit 2
cat > k.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  start using stack "script"
  go stack "w"
  set the name of this card to "one"
  create button "ok"
  set the rect of button "ok" to 150,10,220,40
  set the traversalOn of button "ok" to false
  set the default of button "ok" to true
  create button "b"
  set the rect of button "b" to 20,100,100,130
  create card
  set the name of this card to "two"
  create card
  set the name of this card to "three"
  go card "one"
end startUp
on arrowKey k
  put "arrowKey" && k && "on" && the short name of this card
  pass arrowKey
end arrowKey
on mouseUp b
  put "mouseUp" && b && the short name of the target
end mouseUp
on openCard
  put "openCard" && the short name of this card
end openCard
on moveControl
  put "moveControl" && the short name of the target && the rect of the target
end moveControl
on keyDown k
  switch k
  case "n"
    set the navigationArrows to false
    put "navigationArrows false"
    break
  case "p"
    set the navigationArrows to true
    set the grid to false
    choose pointer tool
    select button "b"
    put "pointer tool:" && the rect of button "b"
    break
  case "g"
    set the grid to true
    set the gridSize to 10
    put "grid 10"
    break
  case "?"
    put "card" && the short name of this card && "buttons" && the number of buttons
    break
  end switch
end keyDown
DZ
cat > ev.txt <<'EOF2'
key return
key enter
key return command
key right
key right
key right
key right command
key left
key left command
key up
key down
key n
key right
key ?
key p
key right
key down
key left
key g
key right
key up
key delete
key ?
key z command
key ?
key backspace
key backspace option
key ?
key x command
key ?
key v command
key ?
close
EOF2
DZEVENTS=ev.txt timeout 120 dz k.dz
echo "status $?"
