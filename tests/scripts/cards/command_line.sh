# A stack file given on the command line gets "startUp", then opens:
# "preOpenStack", "preOpenCard", "openStack", "openCard"; with -u it gets
# only "startUp" and the run ends.
cd "$DZ_TEST_WORK" || exit 1
cat > handlers.txt <<'DZ'
on startUp
  put "startUp"
end startUp
on preOpenStack
  put "preOpenStack"
end preOpenStack
on preOpenCard
  put "preOpenCard" && the short name of the target
end preOpenCard
on openStack
  put "openStack"
end openStack
on openCard
  global gBuilding
  put "openCard" && the short name of the target
  if gBuilding is empty then quit
end openCard
DZ
cat > build.dz <<'DZ'
on startUp
  global gBuilding
  put true into gBuilding
  create stack "cl"
  set the script of stack "cl" to url "file:handlers.txt"
  go stack "cl"
  create card "two"
  go to card "two"
  save stack "cl" as "cl.stk"
  put "saved [" & the result & "]"
  quit
end startUp
DZ
dz build.dz | tail -1
echo "-- dz cl.stk"
dz cl.stk
echo "status $?"
echo "-- dz -u cl.stk"
dz -u cl.stk
echo "status $?"
