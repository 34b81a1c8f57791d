# Files written and read back by scripts, checked with cat, cmp and xxd:
# reading to the end, n characters, lines, at an offset; text mode turns
# CR and CR LF into LF and writes LF as it is.
cd "$DZ_TEST_WORK" || exit 2
printf 'a\r\nb\rc' > crlf.txt
printf 'line1\nline2\nline3\n' > lines.txt
cat > s.dz <<'DZ'
on startUp
  open file "t.bin" for binary write
  write "hello" & numToChar(0) & "world" to file "t.bin"
  close file "t.bin"
  open file "t.bin" for binary read
  read from file "t.bin" until eof
  put length(it) && the result
  close file "t.bin"
  -- text mode: three lines with three kinds of line end
  open file "crlf.txt" for text read
  read from file "crlf.txt" for 3 lines
  put it
  put the result
  close file "crlf.txt"
  -- binary mode keeps the CR
  open file "crlf.txt" for binary read
  read from file "crlf.txt" for 1 line
  put charToNum(char -1 of it)
  close file "crlf.txt"
  -- counted reads, lines one by one, at a position
  open file "lines.txt" for read
  read from file "lines.txt" for 3 chars
  put it
  read from file "lines.txt" for 1 line
  put it
  read from file "lines.txt" at 7 for 5 chars
  put it
  read from file "lines.txt" at -6 until empty
  put it
  put the result
  read from file "lines.txt" at 1 for 0 lines
  put the number of lines of it && the result
  close file "lines.txt"
  -- text written with line feeds stays so
  open file "out.txt" for text write
  write "one" & lf & "two" & lf to file "out.txt"
  close file "out.txt"
  -- open without for: update, a missing file is made
  open file "new.txt"
  put the result
  put the openFiles
  close file "new.txt"
  close file "new.txt"
  put the result
  read from file "nothere.txt" for 1 char
  put the result
  open file "missing/x.txt" for read
  put the result
end startUp
DZ
dz s.dz
cat t.bin | xxd -p
cat out.txt
printf 'one\ntwo\n' | cmp - out.txt && echo "out.txt ok"
[ -f new.txt ] && echo "new.txt made"
