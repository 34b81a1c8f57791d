# Nesting deeper than the machine stack allows ends in an error that a
# script can catch, never in a crash: nested calls, parentheses and
# blocks, and a flat chain of operators, through value, do and a script
# file; nesting within the limits still runs.
cd "$DZ_TEST_WORK" || exit 2
# repeat N TEXT: TEXT N times, without a line end.
repeat() { awk -v n="$1" -v t="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s", t }'; }
nested() { repeat "$1" "$2("; printf 1; repeat "$1" ")"; }

nested 13000 abs > calls.txt
{ repeat 13000 "("; printf 1; repeat 13000 ")"; } > parens.txt
{ repeat 100000 "not "; printf true; } > nots.txt
{ printf 0; repeat 50000 " + 1"; } > flat.txt
for kind in if repeat switch try; do
  case $kind in
    if) open='if true then'; close='end if' ;;
    repeat) open='repeat 1'; close='end repeat' ;;
    switch) open='switch 1
case 1'; close='end switch' ;;
    try) open='try'; close='end try' ;;
  esac
  { repeat 20000 "$open
"; printf 'put 1\n'; repeat 20000 "$close
"; } > "$kind.txt"
done
{ nested 100 abs; printf " + "; repeat 300 "("; printf 1; repeat 300 ")"; repeat 300 " + 1"; } > fits.txt

cat > deep.dz <<'SCRIPT'
on startUp
  repeat for each item f in "calls,parens,nots,flat,fits"
    put url ("file:" & f & ".txt") into t
    try
      put value(t) into x
      put f & ": value" && x
    catch e
      put f & ": value error" && item 1 of line 1 of e
    end try
    try
      do "put" && t && "into x"
      put f & ": do" && x
    catch e
      put f & ": do error" && item 1 of line 1 of e
    end try
  end repeat
  repeat for each item f in "if,repeat,switch,try"
    try
      do url ("file:" & f & ".txt")
      put f & ": ran"
    catch e
      put f & ": do error" && item 1 of line 1 of e
    end try
  end repeat
  -- A text that runs itself through value without end.
  put "value(t)" into t
  try
    get value(t)
  catch e
    put "self: value error" && item 1 of line 1 of e
  end try
  put "the run goes on"
end startUp
SCRIPT
dz deep.dz 2>&1
echo "status $?"

# A script file nested that deep does not load, with the usual message.
{ printf 'on startUp\n  put '; nested 13000 abs; printf ' into x\nend startUp\n'; } > calls.dz
# Where the parse stops depends on the build's frame sizes: the column is
# left out, and so are the report's indented lines.
dz calls.dz >calls.out 2>&1; status=$?
grep -v '^ ' calls.out | sed 's/column [0-9]*/column N/'
grep -c '^  line 2: ' calls.out
echo "status $status"
