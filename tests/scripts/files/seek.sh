# seek and positions: read at 1 is the first byte, write at 1 the second,
# seek to 1 the second; relative moves; "eof" is the end. A file written
# for update keeps its tail; one written for write is cut at the position.
cd "$DZ_TEST_WORK" || exit 2
printf '0123456789' > d.txt
printf '0123456789' > w.txt
cat > s.dz <<'DZ'
on startUp
  open file "d.txt" for update
  seek to 1 in file "d.txt"
  read from file "d.txt" for 2 chars
  put it
  seek relative 3 in file "d.txt"
  read from file "d.txt" for 1 char
  put it
  seek to -2 in file "d.txt"
  read from file "d.txt" for 5 chars
  put it && the result
  seek to eof in file "d.txt"
  write "AB" to file "d.txt"
  write "x" to file "d.txt" at 1
  write "E" to file "d.txt" at eof
  read from file "d.txt" at 1 until eof
  put it
  close file "d.txt"
  open file "w.txt" for write
  write "ab" to file "w.txt"
  close file "w.txt"
  try
    seek to 1 in file "nope.txt"
  catch e
    put item 1 of e
  end try
end startUp
DZ
dz s.dz
cat d.txt; echo
cat w.txt; echo
