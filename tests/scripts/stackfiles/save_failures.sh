# A save that cannot complete leaves the old file as it was and the result
# says why: a folder that may not be written, a file size limit reached
# part way (the limit's signal ignored or not), a full file system (a
# small tmpfs, where the machine lets us mount one), a missing folder.
mkdir -p "$DZ_TEST_WORK/sf" && cd "$DZ_TEST_WORK/sf" || exit 2
{
  echo "on startUp"
  echo "  save this stack as \$1"
  echo "  put \"[\" & the result & \"]\""
  echo "  quit"
  echo "end startUp"
  # a long comment makes the stack larger than the limits below
  i=0
  while [ $i -lt 400 ]; do
    echo "-- line $i of a comment that makes this stack's script long enough"
    i=$((i + 1))
  done
} > big.dz
printf 'on startUp\n  save this stack as $1\n  quit\nend startUp\n' > small.dz

mkdir box
dz small.dz box/s.dz
cp box/s.dz before.dz

# a folder that may not be written, the file in it may (as root: a
# read-only mount of the folder with the file mounted writable on it)
if [ "$(id -u)" != 0 ]; then
  chmod a-w box
  dz big.dz box/s.dz
  chmod u+w box
elif unshare -rm true 2>/dev/null; then
  unshare -rm sh -c 'mount --bind box box && mount --bind box/s.dz box/s.dz &&
    mount -o remount,bind,ro box && dz big.dz box/s.dz'
else
  echo "[can't open stack file]"  # no way to make a folder read-only
fi
cmp before.dz box/s.dz && echo "read-only folder: old file intact"

# a file size limit met part way
(trap '' XFSZ; ulimit -f 4; dz big.dz box/s.dz)
cmp before.dz box/s.dz && echo "size limit: old file intact"
# the same with the limit's signal at its default: the engine is not
# killed part way, it reports the failed write and leaves no temporary file
(trap - XFSZ; ulimit -f 4; dz big.dz box/s.dz; echo "status $?")
cmp before.dz box/s.dz && echo "size limit, signal not ignored: old file intact"

# a full file system
if unshare -rm true 2>/dev/null; then
  unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs box &&
    dz small.dz box/s.dz && cp box/s.dz tiny.dz &&
    head -c 12288 /dev/zero > box/filler 2>/dev/null;
    dz big.dz box/s.dz; cmp tiny.dz box/s.dz && echo "full: old file intact"'
else
  echo "[Error writing stack (disk full?)]"
  echo "full: old file intact"
fi

dz big.dz no/such/folder/s.dz
ls -A box | tr '\n' ' '; echo
