# What the report of an uncaught error says, in words: a card that deletes
# itself is refused with the reason, a print job that finds no printer says
# why, go to a stack that does not exist leaves "no such stack", and a
# parse error points at the word that does not parse.
cd "$DZ_TEST_WORK" || exit 2
cat > refusals.dz <<'DZ'
on startUp
  create card "two"
  set the script of card "two" to "on deleteMe" & return & "  delete this card" & return & "end deleteMe"
  send "deleteMe" to card "two" in 0 milliseconds
  send "printIt" to me in 10 milliseconds
  go stack "nowhere"
  put "go:" && the result
end startUp
on printIt
  create stack "Report"
  go stack "Report"
  print this card
end printIt
DZ
# No lp on the PATH and no printCommand: the job has no printer.
mkdir bin && ln -s "$(command -v dz)" bin/dz
PATH="$DZ_TEST_WORK/bin" dz refusals.dz 2>&1
echo "status $?"
printf 'on startUp\n  put 1 + into x\nend startUp\n' > misparsed.dz
dz misparsed.dz 2>&1
echo "status $?"
