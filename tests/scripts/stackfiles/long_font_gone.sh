# A font name too long for the stack file fails the save and names the
# object using it; once no object uses it (its font set back, or the
# object deleted), the next save succeeds, and the file reads back with
# the fonts the objects have: a field's own textFont, a run's, a deleted
# field's, the stack's own.
cd "$DZ_TEST_WORK" || exit 2
cat > save.dz <<'DZ'
on startUp
  put "x" into t
  repeat 16
    put t after t
  end repeat
  create stack "fonts"
  set the defaultStack to "fonts"
  create field "f"
  put "hello" into field "f"
  set the textFont of field "f" to t
  tell "field"
  set the textFont of field "f" to "Courier"
  tell "field set back"
  set the textFont of char 1 to 3 of field "f" to "y" & t
  tell "run"
  set the textFont of char 1 to 3 of field "f" to "Times"
  tell "run set back"
  create field "g"
  set the textFont of field "g" to "z" & t
  tell "field g"
  delete field "g"
  tell "field g deleted"
  set the textFont of this stack to "w" & t
  tell "stack"
  set the textFont of this stack to empty
  tell "stack set back"
end startUp
on tell what
  save stack "fonts" as "fonts.stk"
  put the result into r
  -- the stack saved is named by its file
  replace the defaultFolder & "/" with empty in r
  put what & ": [" & r & "]"
end tell
DZ
cat > read.dz <<'DZ'
on startUp
  set the defaultStack to "fonts.stk"
  put "read:" && the number of fields && the textFont of field "f" && \
      "[" & the textFont of this stack & "]" && the htmlText of field "f"
end startUp
DZ
timeout 120 dz save.dz
echo "status $?"
timeout 60 dz read.dz
echo "status $?"
