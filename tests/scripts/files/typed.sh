# Typed units, big-endian: read from bytes made by printf, written bytes
# checked with xxd; a piece that is no number stops the write with an error.
cd "$DZ_TEST_WORK" || exit 2
printf '\377\376\000\001' > u.bin
cat > s.dz <<'DZ'
on startUp
  open file "u.bin" for binary read
  read from file "u.bin" for 2 int2
  put it
  read from file "u.bin" at 1 for 2 uint1
  put it
  read from file "u.bin" at 1 for 4 int1
  put it
  read from file "u.bin" at 1 for 1 uint4
  put it
  read from file "u.bin" at 1 for 1 int4
  put it
  read from file "u.bin" at 1 for 3 uint2
  put it && the result
  close file "u.bin"
  open file "w.bin" for binary write
  write "1,-1" to file "w.bin" as int2
  write "1.5" to file "w.bin" as real8
  write "-2,3" to file "w.bin" as int8
  write "4294967295" to file "w.bin" as uint4
  write "0.25" to file "w.bin" as real4
  write "18446744073709551615" to file "w.bin" as uint8
  close file "w.bin"
  open file "w.bin" for binary read
  read from file "w.bin" for 2 int2
  put it
  read from file "w.bin" for 1 real8
  put it
  read from file "w.bin" for 2 int8
  put it
  read from file "w.bin" for 1 uint4
  put it
  read from file "w.bin" for 1 real4
  put it
  read from file "w.bin" for 1 uint8
  put it
  close file "w.bin"
  open file "w.bin" for binary update
  write "1,x" to file "w.bin" as int1
  put "not reached"
end startUp
DZ
dz s.dz 2>err
cat err | sed 's/^.*dz: /dz: /'
xxd -p w.bin | tr -d '\n'; echo
