# Where a parse error is reported when continuations (a backslash or "¬"
# ending a line) join lines: always at one of the file's lines, the one
# the error is on. Each case is a script file (given with printf escapes);
# the run prints the line of the report's first line, the line the report
# shows, and the file's number of lines.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf "$1" > case.dz
  lines=$(awk 'END { print NR }' case.dz)
  dz case.dz 2>err >/dev/null
  status=$?
  at=$(sed -n '1s/.*at line \([0-9]*\),.*/\1/p' err)
  shown=$(sed -n 's/^  line \([0-9]*\):.*/\1/p' err | head -1)
  echo "$2: status $status at line $at, shown line $shown, of $lines"
}
try 'on startUp\n  put 1 + \\\nend startUp\n' "backslash joins the last line"
try 'on startUp\n  put 1 + \\\nend startUp' "the same, no line end at the end"
try 'on startUp\n  put 1 + \302\254\nend startUp\n' "not sign joins the last line"
try 'on startUp\r\n  put 1 + \\\r\nend startUp\r\n' "the same with CR LF line ends"
try 'on startUp\n  put 1 + 2\n' "no end, no continuation"
try 'on startUp\n  put 1 + \\\n' "the last line ends in a continuation"
try 'on startUp\n  put 1 + \\' "the text ends in a continuation"
try 'on startUp\n  put 1 \\\n  + \\\n  2 into x\n  put (\nend startUp\n' \
  "an error after two joined lines"
try 'on startUp\n  put 1 \302\254\n  into x\n  get max(1, \\\n  2 +)\nend startUp\n' \
  "an error in a joined line"
