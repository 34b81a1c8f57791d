# A combo box worked by the user, with the events injected: its list of
# twelve lines shows five with a scrollbar of its own; a click on the
# arrow opens it with the chosen line hilited and the release leaves it
# open; a click on a line, a drag to a line, the arrow keys and Return
# choose (the label, the entry field and menuHistory follow, "menuPick"
# is sent); the list's scrollbar scrolls it; Escape and a click outside
# close it. Typing into the entry field edits the label, with the field's
# messages (a copy takes what was typed), and a label set by a script
# shows in the field.
cd "$DZ_TEST_WORK" || exit 2
cat > c.dz <<'EOS'
on startUp
  create stack "combo"
  set the rect of stack "combo" to 100,100,500,400
  start using stack "script"
  go stack "combo"
  create button "fruit"
  set the style of button "fruit" to "menu"
  set the menuMode of button "fruit" to "combobox"
  set the rect of button "fruit" to 20,20,160,42
  set the text of button "fruit" to "Apple" & cr & "Banana" & cr & "Cherry" & cr & "Date" & cr & "Elder" & cr & "Fig" & cr & "Grape" & cr & "Hazel" & cr & "Kiwi" & cr & "Lime" & cr & "Mango" & cr & "Nut"
  set the menuLines of button "fruit" to 5
  put "label" && the label of button "fruit" && "history" && the menuHistory of button "fruit"
  create button "check"
  set the rect of button "check" to 200,20,280,42
  create field "note"
  set the rect of field "note" to 20,60,160,82
end startUp

on menuPick p
  put "menuPick" && the short name of the target & ":" && p && "label" && the label of the target && "history" && the menuHistory of the target
end menuPick
on mouseRelease b
  put "mouseRelease" && the short name of the target && b
end mouseRelease
on mouseUp b
  if the short name of the target is not "check" then exit mouseUp
  put "label" && the label of button "fruit"
  copy button "fruit"
  paste
  put "a copy:" && the label of last button
  delete last button
  set the label of button "fruit" to "Quince"
  put "label set" && the label of button "fruit"
  set the menuHistory of button "fruit" to 4
  put "history 4:" && the label of button "fruit"
end mouseUp
on openField
  put "openField" && the name of the target
end openField
on closeField
  put "closeField" && the name of the target && "label" && the label of button "fruit"
end closeField
on exitField
  put "exitField" && the name of the target
end exitField
on keyDown k
  put "keyDown" && k && the short name of the target
  pass keyDown
end keyDown
EOS
cat > ev.txt <<'EOS'
# (The clicks on the arrow alternate between two places: two at one place
# would be a double click.)
# The arrow opens the list (its release keeps it open); line 3 chosen.
click 244 126
click 180 188
# Open again: the down arrow of the list's scrollbar scrolls two lines,
# and the fifth line shown is line 7.
click 255 136
click 250 228
click 250 226
click 180 224
# A drag from the arrow to the second line shown (line 4: the list opened
# scrolled to show line 7 at its bottom), released after a while.
move 244 126
press
move 180 170
wait 400
release
# Down twice and Return from the chosen line.
click 255 136
key down
key down
key return
# Up, then Escape: nothing chosen.
click 244 126
key up
key escape
# A click outside closes it without a choice.
click 255 136
click 450 350
# Typing into the entry field after the label, then Tab away.
click 225 131
key backspace
key backspace
type ry
key tab
click 340 131
EOS
DZEVENTS=ev.txt timeout 60 dz c.dz
echo "status $?"
