# Lines and items taken straight from what the stream has read ahead, and
# the byte-by-byte way they fall back to: each file is read by "for 1 line"
# (or item) and by "until" the same delimiter, in text and binary mode, and
# the two must agree. The files hold plain lines, CR and CR LF ends, NUL,
# UTF-8, lines that straddle the stream's buffer and one longer than it.
# Then the open file a read remembers: other files opened and closed
# around it, its name changed, a name held as a number.
cd "$DZ_TEST_WORK" || exit 2
printf 'alpha\nbeta\n\ngamma' > plain.txt
printf 'a\r\nb\rc\n\rd' > crs.txt
printf 'one\0two\nthree\n' > nul.txt
printf 'caf\303\251\nplain\nna\303\257ve' > utf8.txt
printf 'x,y\r\nz,,w\n' > items.txt
seq -f 'line number %.0f' 1 3000 > many.txt
{ head -c 9000 /dev/zero | tr '\0' q; printf '\nafter\n'; } > long.txt
printf 'twelve\n' > 12
cat > s.dz <<'DZ'
on readall f, pMode, pUnit
  if pMode is "text" then open file f for text read
  else open file f for binary read
  put empty into fast
  put 0 into n
  repeat
    if pUnit is "line" then read from file f for 1 line
    else read from file f for 1 item
    if it is empty then exit repeat
    put it after fast
    add 1 to n
  end repeat
  put the result into r1
  close file f
  if pMode is "text" then open file f for text read
  else open file f for binary read
  put empty into slow
  repeat
    if pUnit is "line" then read from file f until numToChar(10)
    else read from file f until comma
    if it is empty then exit repeat
    put it after slow
  end repeat
  put the result into r2
  close file f
  put f && pMode && pUnit && n && length(fast) && r1 && (fast is slow) && r2
end readall

on startUp
  repeat for each item f in "plain.txt,crs.txt,nul.txt,utf8.txt,many.txt,long.txt,items.txt"
    readall f, "text", "line"
    readall f, "binary", "line"
  end repeat
  readall "items.txt", "text", "item"
  readall "items.txt", "binary", "item"
  readall "crs.txt", "binary", "item"
  -- the remembered file moves in the table as files before it close
  open file "plain.txt" for read
  open file "many.txt" for read
  open file "utf8.txt" for read
  put "many.txt" into f
  read from file f for 1 line
  put it
  close file "plain.txt"
  read from file f for 1 line
  put it
  close file "many.txt"
  read from file f for 1 line
  put the result && (it is empty)
  open file "many.txt" for read
  read from file f for 1 line
  put it
  -- one statement, two files
  repeat for each item f in "many.txt,utf8.txt,many.txt"
    read from file f for 1 line
    put it
  end repeat
  close file "many.txt"
  close file "utf8.txt"
  -- a name held as a number, and the result after a failed open
  put 12 into f
  open file f for read
  open file "missing/x.txt" for read
  put the result
  read from file f for 1 line
  put line 1 of it && "[" & the result & "]"
  read from file f for 1 line
  put the result
  close file f
  -- writes remember their file too
  open file "w1.txt" for write
  open file "w2.txt" for write
  repeat for each item f in "w2.txt,w1.txt,w2.txt"
    write f & lf to file f
  end repeat
  close file "w1.txt"
  repeat for each item f in "w2.txt,w1.txt"
    write "last" & lf to file f
    put f && the result
  end repeat
  close file "w2.txt"
  put url "file:w1.txt" & url "file:w2.txt"
end startUp
DZ
dz s.dz
