# A user types into fields: the keys insert, delete and move the caret, and
# the field sends its messages in order (a click focuses the field with
# "openField"; Return, Enter and Tab send "rawKeyDown" first; leaving a
# field sends "closeField" after typing, "exitField" without; Tab moves on
# when the field has no tab stops; a handler that takes a key stops it).
cd "$DZ_TEST_WORK" || exit 2
cat > k.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,220,120
  create field "b"
  set the rect of field "b" to 20,150,220,250
  put "one two three" into field "b"
  create field "c"
  set the rect of field "c" to 240,20,380,120
  put "locked" into field "c"
  set the lockText of field "c" to true
end startUp
on openField
  put "openField" && the short name of the target
end openField
on closeField
  put "closeField" && the short name of the target && "[" & the target & "]"
end closeField
on exitField
  put "exitField" && the short name of the target
end exitField
on focusIn
  put "focusIn" && the short name of the target
end focusIn
on focusOut
  put "focusOut" && the short name of the target
end focusOut
on rawKeyDown k
  if k > 65000 then put "rawKeyDown" && k
  pass rawKeyDown
end rawKeyDown
on keyDown k
  if k is "!" then
    put "keyDown ! taken"
    exit keyDown
  end if
  pass keyDown
end keyDown
on returnInField
  put "returnInField" && the short name of the target
  pass returnInField
end returnInField
on enterInField
  put "enterInField" && the short name of the target
end enterInField
on tabKey
  put "tabKey" && the short name of the target
  pass tabKey
end tabKey
on closeStackRequest
  put "a:" && field "a"
  put "b:" && field "b"
  put "c:" && field "c"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 130 80
type helpo!x
key left
key backspace
key left
key delete
type lo
key 0xff57
key backspace
key 0xff50
key right
key 0xff57
key return
type wor
key enter
key right shift
key left shift
key up
key 0xff57
type s
key tab
key right command
key right
key backspace command
key delete
key tab
type nothing
key tab shift
click 400 100
type zz
key backspace
close
EOF
# The limit only stops an engine that hangs: under load the sanitised engine
# may take many times its usual second or two.
DZEVENTS=ev.txt timeout 120 dz k.dz
echo "status $?"
