# A serial port stood in for by a pair of pseudo-terminals from socat: the
# engine opens both ends as drivers with the serial control string, writes
# and reads both ways and closes them. The settings show through stty
# (a pseudo-terminal keeps speed, odd parity and stop bits; it always
# reports eight data bits without parity).
cd "$DZ_TEST_WORK" || exit 2
command -v socat >/dev/null || { echo "socat missing"; exit 1; }
socat pty,raw,echo=0,link="$PWD/a" pty,raw,echo=0,link="$PWD/b" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
for i in $(seq 100); do [ -e a ] && [ -e b ] && break; sleep 0.1; done
cat > s.dz <<'DZ'
on startUp
  put the serialControlString
  set the serialControlString to "baud=19200 PARITY=odd data=7 stop=2"
  open driver "a" for update
  put "open [" & the result & "]"
  put settings("a")
  set the serialControlString to "b=3600 par=n"
  open driver "b" for update
  put settings("b")
  read from driver "b" for 5 chars
  put "nothing yet [" & it & "] [" & the result & "]"
  write "hello" to driver "a"
  put "write [" & the result & "]"
  put readall("b", 5)
  write "back" & numToChar(255) to driver "b"
  put readall("a", 5)
  close driver "a"
  put "close [" & the result & "]"
  close driver "b"
  close driver "b"
  put "again [" & the result & "]" && the openFiles
end startUp
-- the speed and the flags a port was given
function settings d
  put shell("stty -F" && d && "-a") into s
  replace return with space in s
  put word 2 of s into r
  repeat for each word w in "parodd cstopb cread clocal echo icanon"
    if ("-" & w) is among the words of s then put " -" & w after r
    else if w is among the words of s then put " " & w after r
  end repeat
  return r
end settings
-- reads until n bytes came (bounded)
function readall d, n
  put empty into got
  repeat 500 times
    read from driver d for n - length(got) chars
    put it after got
    if length(got) >= n then exit repeat
    wait 10 milliseconds
  end repeat
  replace numToChar(255) with "<255>" in got
  return d & " read [" & got & "]"
end readall
DZ
dz s.dz
