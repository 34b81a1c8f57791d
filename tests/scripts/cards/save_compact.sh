# save stack, save stack as and compact: a stack of cards and backgrounds
# written through saveStackRequest, read back with its cards and
# backgrounds; a handler that keeps saveStackRequest writes nothing.
cd "$DZ_TEST_WORK" || exit 1
cat > build.dz <<'DZ'
on startUp
  global gKeep
  start using this stack
  create stack "sv"
  go stack "sv"
  create card "plain"
  go to card 1
  create background "A"
  create card "two"
  save stack "sv"
  put "no file: [" & the result & "]"
  save stack "sv" as "sv.stk"
  put "saved: [" & the result & "]"
  put "keep" into gKeep
  save stack "sv" as "kept.stk"
  put "after a handler kept it: [" & the result & "]"
  try
    save this card as "x.stk"
  catch e
    put "save of a card:" && item 1 of line 1 of e
  end try
  try
    compact this card
  catch e
    put "compact of a card:" && item 1 of line 1 of e
  end try
  compact stack "sv"
  put "compacted:" && the number of cards of stack "sv"
  quit
end startUp
on saveStackRequest
  global gKeep
  put "saveStackRequest" && the short name of the target
  if gKeep is not "keep" then pass saveStackRequest
end saveStackRequest
DZ
dz build.dz
test -f kept.stk || echo "kept.stk not written"
head -c 8 sv.stk; echo
cat > load.dz <<'DZ'
on startUp
  start using this stack
  go to card "two" of stack "sv.stk"
  put the number of cards of stack "sv" && the short name of this card
  go to card 3
  go to card 1
  quit
end startUp
on openBackground b
  put "openBackground" && the short name of background id b
end openBackground
on closeBackground b
  put "closeBackground" && the short name of background id b
end closeBackground
DZ
dz load.dz
