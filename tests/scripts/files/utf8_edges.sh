# Text meets the system as UTF-8 at every edge opened for text, and as bytes
# where binary is asked for: file URLs, open file, standard input, output
# and error, the shell, processes, file names and the environment. Text
# that is not valid UTF-8 comes in byte for byte; what Mac OS Roman lacks
# becomes "?".
cd "$DZ_TEST_WORK" || exit 2
printf 'caf\303\251 na\303\257ve \342\202\254\nline two\n' > utf8.txt
printf 'caf\216\n' > roman.txt
printf 'arrow \342\206\222 here\n' > arrow.txt
: > "$(printf '\303\251t\303\251.txt')"
cat > edges.dz <<'DZ'
on startUp
  -- file: URLs read and write UTF-8; binfile: is bytes
  put url "file:utf8.txt" into t
  put line 1 of t && the length of line 1 of t
  put t into url "file:copy.txt"
  put charToNum(char 4 of url "file:roman.txt")
  put url "file:arrow.txt" into a
  put a into url "file:arrow2.txt"
  put the length of url "binfile:utf8.txt"
  put "é" into url "binfile:roman2.txt"
  -- open file: text converts, binary does not
  open file "utf8.txt" for text read
  read from file "utf8.txt" for 4 chars
  put it && the length of it
  read from file "utf8.txt" until "€"
  put it
  close file "utf8.txt"
  open file "utf8.txt" for binary read
  read from file "utf8.txt" for 5 chars
  put the length of it && charToNum(char 4 of it) && charToNum(char 5 of it)
  close file "utf8.txt"
  open file "out.txt" for text write
  write "à" & lf to file "out.txt"
  close file "out.txt"
  open file "out.bin" for binary write
  write "à" to file "out.bin"
  close file "out.bin"
  -- standard input, output and error
  read from stdin for 1 line
  put it
  read from stdin for 2 chars
  put it && the length of it
  read from stdin for 1 uint1
  put it
  read from stdin until empty
  put charToNum(char 1 of it) && charToNum(char 2 of it) && the length of it
  write "ü" & lf to stdout
  write "ß" & lf to stderr
  write "195,188" to stdout as uint1
  write lf to stdout
  -- the shell and processes
  put shell("printf 'caf\303\251'") into s
  put s && the length of s
  put shell("printf '%s' 'ñ' | od -An -tx1")
  open process "cat utf8.txt" for text read
  read from process "cat utf8.txt" for 1 line
  put it
  close process "cat utf8.txt"
  open process "cat roman.txt" for binary read
  read from process "cat roman.txt" for 5 chars
  put charToNum(char 4 of it)
  close process "cat roman.txt"
  -- names of files and the environment
  set the itemDelimiter to "."
  repeat for each line f in the files
    if item 2 of f is "txt" and char 1 of f is "é" then put f && the length of f
  end repeat
  put $WORD && the length of $WORD
end startUp
DZ
printf 'gr\303\274n\n\303\251\303\251x\344\300z' |
  WORD="$(printf '\303\274ber')" dz edges.dz 2>err
echo "stderr: $(cat err)"
cmp utf8.txt copy.txt && echo "round trip: same bytes"
od -An -tx1 arrow2.txt
od -An -tx1 out.txt
od -An -tx1 out.bin
od -An -tx1 roman2.txt
