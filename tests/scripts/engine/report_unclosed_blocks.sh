# A repeat, switch or try without its end: the report names the line of
# the block that is not closed, as it does for an if. Each case is a
# script file (given with printf escapes); the run prints the report's
# first error and the remark under it.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf "$1" > case.dz
  dz case.dz 2>err >/dev/null
  echo "$2: status $?"
  sed -n 's/^  \(parse error [0-9]*\) .*/  \1/p' err | head -1
  sed -n 's/^    \(the .*\)/  \1/p' err
}
try 'on startUp\n  repeat 3\n    put 1\nend startUp\n' "repeat"
try 'on startUp\n  repeat with i = 1 to 2\n    repeat for each word w in "a b"\n      put w\n  end repeat\nend startUp\n' "nested repeats, the outer one open"
try 'on startUp\n  switch 1\n    case 1\n      put 1\nend startUp\n' "switch"
try 'on startUp\n  try\n    put 1\n  catch e\nend startUp\n' "try"
try 'on startUp\n  if 1 then\n    put 1\n  repeat 2\n  end repeat\nend startUp\n' "if"
try 'on startUp\n  repeat 2\n    put 1\n  end repeat\nend startUp\n' "closed"
