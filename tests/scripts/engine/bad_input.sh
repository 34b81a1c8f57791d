# Files that cannot run give a clear message and a non-zero status, never
# a crash.
cd "$DZ_TEST_WORK" || exit 2
run() {
  dz "$@" >out 2>err
  echo "[$*] status $? last: $(tail -n 1 err)"
}
: > empty.dz
run empty.dz
mkdir folder.dz
run folder.dz
head -c 4096 /dev/urandom > random.bin
run random.bin
printf 'CORV2400\0\1\2' > oldmagic.dz
run oldmagic.dz
printf 'CORV2700\1\2\0\0\3garbage' > binary.dz
run binary.dz
printf 'put 1\n' > unreadable.dz
chmod 000 unreadable.dz
run unreadable.dz
run nosuch.dz
printf 'on startUp\n  put "\0"\nend startUp\n' > nul.dz
dz nul.dz >/dev/null 2>&1
echo "[nul.dz] status $?"
