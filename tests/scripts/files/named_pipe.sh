# Named pipes never stop the engine: opening one nobody writes to reads as
# empty, one nobody reads fails to open for writing, and with files disabled
# a stack lookup opens nothing at all.
cd "$DZ_TEST_WORK" || exit 2
mkfifo pipe
cat > s.dz <<'DZ'
on startUp
  put there is a stack "pipe"
  put "[" & url "file:pipe" & "]" && the result
  open file "pipe" for read
  read from file "pipe" until eof
  put "[" & it & "]" && the result
  close file "pipe"
  open file "pipe" for write
  put the result
end startUp
DZ
timeout -s KILL 60 dz s.dz
# A writer waits for a reader; in secure mode the lookup must not be one.
(echo x > pipe; echo opened > flag) &
writer=$!
printf 'on startUp\n  put there is a stack "pipe"\nend startUp\n' > t.dz
timeout -s KILL 60 dz -f t.dz
sleep 1
[ -e flag ] && echo "the pipe was opened"
kill $writer 2>/dev/null
exec 3<>pipe
exec 3<&-
wait
exit 0
