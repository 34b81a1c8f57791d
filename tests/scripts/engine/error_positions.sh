# An error report gives one position: the column in its first line and
# in its entries is the one the mark under the script's line points at,
# for parse errors (the word that did not parse) and run-time errors (the
# start of what failed) alike. Each case is one statement in startUp; the
# run prints the report's first line, the marked line, and whether the
# first line's column is the mark's.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf 'on startUp\n  %s\nend startUp\n' "$1" > case.dz
  dz case.dz 2>err >/dev/null
  echo "[$1] status $?"
  sed -n '1p' err
  grep -A1 '^  line [0-9]*:' err
  python3 - err <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
head = re.search(r"at line (\d+), column (\d+)", lines[0])
marked = [i for i, l in enumerate(lines) if re.match(r"  line \d+: ", l)]
if head and marked:
    i = marked[0]
    prefix = re.match(r"  line \d+: ", lines[i]).group(0)
    column = len(lines[i + 1]) - len(prefix)
    line = re.match(r"  line (\d+):", lines[i]).group(1)
    same = (line, str(column)) == head.groups()
    print("  the first line gives the mark's position" if same else
          f"  MISMATCH: first line {head.groups()}, mark {line},{column}")
PY
}
try 'put 1 + into x'
try 'repeat for each key k in t'
try 'get 1 +'
try 'put x into line of y'
try 'if x then'
try 'pur 3'
try 'put 7 div 0 into x'
try 'set the width of button "none" to 4'
try 'do "put 1 +" & return'
