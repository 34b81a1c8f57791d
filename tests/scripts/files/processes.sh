# Child processes against real programs: cat for update, reading with a
# time-out, closing, killing (also a child that ignores the signal), the
# process lists, the shell function and secure mode.
cd "$DZ_TEST_WORK" || exit 2
printf "trap '' TERM\n: > ready\nsleep 3\n" > ignore.sh
cat > s.dz <<'DZ'
on startUp
  open process "cat" for binary update
  put "[" & the result & "]"
  write "hi" & lf to process "cat"
  read from process "cat" for 1 line
  put it
  write "a,b,c" to process "cat"
  read from process "cat" for 2 items
  put it
  read from process "cat" for 1 char in 15 ticks
  put it && the result
  read from process "cat" for 1 char in 0 ticks
  put "[" & it & "]" && the result
  read from process "cat" until "z" in 15 ticks
  put "[" & it & "]" && the result
  -- a delimiter byte above 127 ends the read like any other, also when
  -- it comes after the read began to wait
  write "ab" & numToChar(200) & "cd" to process "cat"
  read from process "cat" until numToChar(200) in 60 ticks
  put charToNum(char -1 of it) && the number of chars of it && "[" & the result & "]"
  read from process "cat" for 2 chars in 15 ticks
  put it
  put the openProcesses
  put "there is a process:" && (there is a process "cat") && (there is not a process "cat") && (there is a process "dog")
  open process "cat" for read
  put the result
  close process "cat"
  put "[" & the openProcesses & "]" && (there is a process "cat")
  -- text mode: the end-of-file character ends the child's input
  open process "tr a-z A-Z" for text update
  write "abc" & lf & "def" & eof & "ignored" to process "tr a-z A-Z"
  read from process "tr a-z A-Z" until eof
  put it
  put the result
  write "x" to process "tr a-z A-Z"
  put the result
  -- tr has closed its output but may not have ended yet: let it go first
  repeat 500 times
    if there is not a process "tr a-z A-Z" then exit repeat
    wait 10 milliseconds
  end repeat
  -- kill
  open process "sleep 30" for neither
  put the openProcessIDs is a number
  kill process "sleep 30"
  put "[" & the result & "]"
  put "[" & the openProcesses & "]"
  open process "sh ignore.sh" for read
  put the openProcessIDs into url "file:ignore.pid"
  -- the child ignores TERM only once its trap is set: wait for its sign
  repeat 1000 times
    if there is a file "ready" then exit repeat
    wait 10 milliseconds
  end repeat
  put the milliseconds into t0
  kill process "sh ignore.sh"
  put the result
  put (the milliseconds - t0) > 800
  kill process "4294967295"
  put the result
  kill process the processID
  put the result
  -- a process that ends with output left still counts until it is read
  open process "printf abc" for read
  get shell("sleep 0.3")
  put the openProcesses
  put the openProcessIDs
  read from process "printf abc" until eof
  put it && the result
  put "[" & the openProcesses & "]"
  read from process "nothing" for 1 line
  put the result
  write "x" to process "nothing"
  put the result
end startUp
DZ
dz s.dz
kill -9 "$(cat ignore.pid)" 2>/dev/null
exit 0
