# Undo of typing (command-Z): what was typed goes and comes back at the
# next undo; a Backspace that joined two lines is undone by the line break
# coming back; typing over a selection is one record that brings the
# selected text back. Moving the caret between typing and undo does not
# change what is taken out.
cd "$DZ_TEST_WORK" || exit 2
cat > u.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,500,350
  start using stack "script"
  go stack "w"
  create field "f"
  set the rect of field "f" to 20,20,220,120
  put "one" & return & "two" into field "f"
end startUp
on keyUp k
  if the commandKey is up then pass keyUp
  put k & ":" && replaceText(field "f", return, "|")
end keyUp
on undoChanged
  put "undoChanged" && the short name of the target
end undoChanged
DZ
cat > ev.txt <<'EOF'
click 130 80
key 0xff50 command
type ab
key right
key z command
key z command
key down
key 0xff50
key backspace
key z command
key right shift
key right shift
type XY
key z command
key z command
close
EOF
# The limit only stops an engine that hangs: under load the sanitised engine
# may take many times its usual second or two.
DZEVENTS=ev.txt timeout 120 dz u.dz
echo "status $?"
