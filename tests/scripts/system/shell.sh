# The shell function: output and exit status (a shell ended by a signal
# says so); long outputs are read completely; a long output of an open
# process too.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'DZ'
on startUp
  put shell("printf 'x y'")
  get shell("exit 3")
  put "[" & it & "]" && the result
  get shell("echo before; kill -9 $$")
  put "[" & it & "]" && the result
  get shell("echo out; echo err >&2")
  put it
  put the result is empty
  put shell("head -c 52428800 /dev/zero | tr '\0' 'a'") into big
  put length(big)
  put big into url "binfile:big.txt"
  open process "seq 1 300000" for read
  read from process "seq 1 300000" until eof
  put the number of lines of it && the result
  put "[" & the openProcesses & "]"
end startUp
DZ
dz s.dz
head -c 52428800 /dev/zero | tr '\0' 'a' | cmp - big.txt && echo "50 MB complete"
