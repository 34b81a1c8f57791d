# A user selects with the pointer: a double click selects a word, a triple
# click the whole line (copied with its line break); a click in a list
# field hilites its line and the arrow and page keys move the hilite (Home
# and End do nothing there); a shift-click extends a list with multipleHilites, a
# click on a hilited line of a toggleHilites list unhilites it, and a
# command-click adds a line to a noncontiguousHilites list. The click
# functions name the word and line under the last click.
cd "$DZ_TEST_WORK" || exit 2
cat > m.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "a"
  set the rect of field "a" to 20,20,380,110
  put "alpha beta gamma" & return & "second line here" & return & "third" into field "a"
  repeat for each word w in "l m t n"
    create field w
    put "red" & return & "green" & return & "blue" & return & "cyan" into field w
    set the listBehavior of field w to true
    set the lockText of field w to true
  end repeat
  set the rect of field "l" to 10,130,100,230
  set the rect of field "m" to 105,130,195,230
  set the multipleHilites of field "m" to true
  set the rect of field "t" to 200,130,290,230
  set the toggleHilites of field "t" to true
  set the rect of field "n" to 295,130,385,230
  set the multipleHilites of field "n" to true
  set the noncontiguousHilites of field "n" to true
end startUp
on selectionChanged
  if the short name of the target is "a" then
    put "selectionChanged a [" & the selectedText & "]" && the selectedChunk
  else
    put "selectionChanged" && the short name of the target && the hilitedLines of the target
  end if
end selectionChanged
on mouseUp
  put "mouseUp" && the short name of the target && the clickText && "|" && the clickLine && "|" && the clickChunk
end mouseUp
on closeStackRequest
  put "clipboard [" & replaceText(the clipboardData["text"], return, "\n") & "]"
  pass closeStackRequest
end closeStackRequest
DZ
cat > ev.txt <<'EOF'
click 175 80
wait 400
click 175 80
click 175 80
wait 400
click 175 97
click 175 97
click 175 97
key c command
wait 400
click 150 212
wait 400
key down
key down
key up
key 0xff56
key 0xff55
key 0xff50
key 0xff57
wait 400
click 250 197
wait 400
keydown shift
click 250 227
keyup shift
wait 400
click 345 212
wait 400
click 345 227
wait 400
click 345 227
wait 400
click 440 197
wait 400
keydown command
click 440 227
keyup command
wait 400
close
EOF
DZEVENTS=ev.txt timeout 120 dz m.dz
echo "status $?"
