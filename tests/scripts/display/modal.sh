# A modal stack holds the handler that opened it until the user closes it:
# the events file clicks in the first dialog and closes the second by its
# close box. Without any input left, a modal stack does not hold the run.
cd "$DZ_TEST_WORK" || exit 2
cat > m.dz <<'EOF'
on startUp
  create stack "main"
  create stack "dlg"
  set the rect of stack "dlg" to 200,200,400,300
  start using stack "script"
  go stack "main"
  put "before modal"
  go stack "dlg" as modal
  put "after modal" && the mode of stack "dlg" && the dialogData
  go stack "dlg" as modal
  put "after second modal" && the mode of stack "dlg"
end startUp
on openStack
  put "openStack" && the short name of this stack && the mode of this stack
end openStack
on mouseUp
  put "mouseUp in" && the short name of this stack
  if the short name of this stack is "dlg" then
    set the dialogData to "ok"
    close this stack
  end if
end mouseUp
on closeStackRequest
  put "closeStackRequest" && the short name of this stack
  pass closeStackRequest
end closeStackRequest
on closeStack
  put "closeStack" && the short name of this stack
end closeStack
on shutDown
  put "shutDown"
end shutDown
EOF
cat > ev.txt <<'EOF'
# the first dialog is closed by its own script, the second by its close box
wait 50
click 250 250
wait 50
close
EOF
DZEVENTS=ev.txt timeout 120 dz m.dz
echo "status $?"
printf 'on startUp\n  create stack "d"\n  go stack "d" as modal\n  put "back"\nend startUp\n' > n.dz
timeout 120 dz n.dz
echo "status $?"
