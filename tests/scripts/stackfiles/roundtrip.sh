# A stack saved by a script reads back and saves again to the same bytes;
# the file begins with the binary frame and ends with the end byte.
mkdir -p "$DZ_TEST_WORK/rt" && cd "$DZ_TEST_WORK/rt" || exit 2
cat > make.dz <<'DZ'
on startUp
  save this stack as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
# the stack read back runs the same handler and saves itself again
dz first.dz second.dz
cmp first.dz second.dz && echo "second save is equal to the first"
# magic, character set 1, reserved 2, an empty string, the stack's tag 3
xxd -l 13 first.dz
# the stack's name as a counted string, and the end byte
xxd -s 17 -l 9 -p first.dz
tail -c 1 first.dz | xxd -p
# no temporary file is left beside the saved ones
ls -A | tr '\n' ' '; echo
