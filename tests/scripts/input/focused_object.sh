# The objects that chunk functions name: the focusedObject is the control
# with the keyboard focus or else the card (empty while no stack has the
# focus), and it, the clickStack and the mouseStack serve as objects in
# property references.
cd "$DZ_TEST_WORK" || exit 2
cat > f.dz <<'EOF2'
on startUp
  put "none:" && the focusedObject
  create stack "w"
  set the rect of stack "w" to 100,100,300,300
  go stack "w"
  create button "b"
  create field "f"
  set the traversalOn of field "f" to false
  wait 1 millisecond with messages
  put "card:" && the focusedObject && "/" && the short name of the focusedObject
  set the traversalOn of field "f" to true
  set the script of field "f" to "on openField" & cr & "put the short name of the focusedObject" & cr & "end openField"
  focus on field "f"
  put "field:" && the focusedObject && "/" && the short name of the focusedObject
  start using stack "script"
end startUp
on mouseUp
  put "clickStack:" && the short name of the clickStack && "mouseStack:" && the short name of the mouseStack
end mouseUp
EOF2
# The pause holds the click back until startUp is over: its one wait
# would otherwise dispatch the events of the file (a fast build does).
printf 'wait 100\nclick 150 150\nclose\n' > ev.txt
DZEVENTS=ev.txt timeout 120 dz f.dz
echo "status $?"
