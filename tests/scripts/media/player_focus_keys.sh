# A press on a player whose traversalOn is set gives it the keyboard focus
# (the field that had it gets exitField, the player focusIn) so that the
# keys then go to it, until a press in the field takes it back; a player
# that takes no focus leaves it where it was.
cd "$DZ_TEST_WORK" || exit 2
cat > p.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "f"
  set the rect of field "f" to 20,20,200,50
  create player "on"
  set the rect of player "on" to 20,80,148,208
  create player "off"
  set the rect of player "off" to 200,80,328,208
  set the traversalOn of player "off" to false
end startUp
on focusIn
  put "focusIn" && the short name of the target
end focusIn
on focusOut
  put "focusOut" && the short name of the target
end focusOut
on openField
  put "openField" && the short name of the target
end openField
on exitField
  put "exitField" && the short name of the target
end exitField
on mouseUp
  put "mouseUp" && the short name of the target && "focused:" && the short name of the focusedObject
end mouseUp
on keyDown k
  put "keyDown" && k && "to" && the short name of the target
end keyDown
DZ
cat > ev.txt <<'EOF'
wait 300
click 350 200
wait 300
key x
click 180 200
wait 300
key y
click 150 85
wait 300
close
EOF
DZEVENTS=ev.txt timeout 60 dz p.dz
echo "status $?"
