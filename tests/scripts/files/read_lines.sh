# Reading line by line in text and binary mode: CR LF and CR line ends, a
# last line without an end, empty lines, NUL, UTF-8 text, a line longer than
# the read buffer, for 2 lines, until a delimiter, and a read after a write.
cd "$DZ_TEST_WORK" || exit 2
printf 'a\r\nb\rc' > crlf.txt
printf '\n\nx\n\n' > empty.txt
printf 'one\0two\nz\n' > nul.txt
printf 'caf\303\251\nna\303\257ve\n' > utf8.txt
printf 'last' > noend.txt
printf 'x,y\r\nz,w' > items.txt
{ head -c 3000 /dev/zero | tr '\0' q; printf '\nshort\n'; } > long.txt
cat > s.dz <<'DZ'
function shown x
  replace numToChar(13) with "<CR>" in x
  replace numToChar(10) with "<LF>" in x
  replace numToChar(0) with "<0>" in x
  return x
end shown

on readall f, pMode
  if pMode is "text" then open file f for text read
  else open file f for binary read
  put pMode & ":" into out
  repeat 8
    read from file f for 1 line
    if it is empty then exit repeat
    put " [" & shown(it) & "]" after out
  end repeat
  put out && the result
  close file f
end readall

on startUp
  repeat for each item f in "crlf.txt,empty.txt,nul.txt,utf8.txt,noend.txt"
    put f
    readall f, "text"
    readall f, "binary"
  end repeat
  -- a long line then a short one
  open file "long.txt" for text read
  read from file "long.txt" for 1 line
  put length(it) && char 1 of it && charToNum(char -1 of it)
  read from file "long.txt" for 1 line
  put the result into r
  put shown(it) && r
  close file "long.txt"
  -- two lines at once, until a delimiter, until CR LF
  open file "crlf.txt" for text read
  read from file "crlf.txt" for 2 lines
  put shown(it)
  close file "crlf.txt"
  open file "crlf.txt" for binary read
  read from file "crlf.txt" until "b"
  put shown(it)
  read from file "crlf.txt" until numToChar(13)
  put shown(it)
  close file "crlf.txt"
  open file "utf8.txt" for text read
  read from file "utf8.txt" until numToChar(142)
  put length(it) && charToNum(char -1 of it)
  close file "utf8.txt"
  -- items: one, then two (a CR is data here)
  open file "items.txt" for binary read
  read from file "items.txt" for 1 item
  put shown(it)
  read from file "items.txt" for 2 items
  put shown(it)
  read from file "items.txt" for 1 item
  put the result into r
  put shown(it) && r
  close file "items.txt"
  -- read right after a write on the same file
  open file "rw.txt"
  write "first" & lf & "second" & lf to file "rw.txt"
  read from file "rw.txt" at 1 for 1 line
  put shown(it)
  read from file "rw.txt" for 1 line
  put shown(it)
  close file "rw.txt"
end startUp
DZ
dz s.dz
