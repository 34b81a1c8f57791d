# A password-protected stack (tag 22) keeps its texts scrambled in the
# file, reads back locked, never hands out its stored password while
# locked, opens with the right passkey only, and saves again to the same
# bytes.
mkdir -p "$DZ_TEST_WORK/pw" && cd "$DZ_TEST_WORK/pw" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Safe"
  set the defaultStack to "Safe"
  set the script of stack "Safe" to "on mouseUp" & return & "  beep" & return & "end mouseUp"
  create card "secret card"
  set the cNote of this card to "hidden words"
  create stack "Inner"
  set the mainStack of stack "Inner" to "Safe"
  set the password of stack "Safe" to "open sesame"
  save stack "Safe" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  set the defaultStack to "Safe"
  try
    get the password of stack "Safe"
    put "password: " & it
  catch e
    put "password refused:" && item 1 of e
  end try
  put "passkey while locked: " & the passkey of stack "Safe"
  try
    set the passkey of stack "Safe" to "wrong"
  catch e
    put "wrong passkey refused:" && item 1 of e
  end try
  set the passkey of stack "Safe" to "open sesame"
  put the cNote of card 2 && "|" && the script of stack "Safe"
  put the substacks of stack "Safe"
  save stack "Safe" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "second save is equal to the first"
xxd -s 12 -l 1 first.dz
# neither scripts, names nor property values are readable in the file
grep -c -e 'hidden' -e 'mouseUp' -e 'secret card' -e 'Inner' -e 'open sesame' first.dz || true
