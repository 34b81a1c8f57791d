# md5Digest agrees with md5sum on empty, short and megabyte inputs.
set -e
w="$DZ_TEST_WORK"
: >"$w/empty.bin"
printf 'abc' >"$w/abc.bin"
printf 'x\000y' >"$w/nul.bin"
head -c 1048577 /dev/urandom >"$w/big.bin"
cat >"$w/m.dz" <<EOS
on startUp
  repeat for each word f in "empty abc nul big"
    get binaryDecode("H*", md5Digest(url ("binfile:$w/" & f & ".bin")), h)
    put h && f
  end repeat
end startUp
EOS
dz "$w/m.dz" >"$w/dz.txt"
for f in empty abc nul big; do
  echo "$(md5sum <"$w/$f.bin" | cut -d' ' -f1) $f"
done >"$w/md5sum.txt"
cmp "$w/dz.txt" "$w/md5sum.txt" && echo "md5Digest equals md5sum"
head -2 "$w/dz.txt"
