# compress against gunzip and decompress against gzip, byte for byte, and
# damaged members refused with the decompress error, never partial bytes.
set -e
w="$DZ_TEST_WORK"
head -c 1048576 /dev/urandom >"$w/random.bin"
: >"$w/empty.bin"
printf 'a\000b\000\000c' >"$w/nul.bin"
for f in random empty nul; do
  cat >"$w/c.dz" <<EOS
on startUp
  put compress(url "binfile:$w/$f.bin") into url "binfile:$w/$f.gz"
end startUp
EOS
  dz "$w/c.dz"
  gzip -dc "$w/$f.gz" | cmp - "$w/$f.bin" && echo "$f: gunzip reads compress"
done

gzip -c "$w/random.bin" >"$w/named.gz"     # with the file name in the header
gzip -nc -9 "$w/nul.bin" >"$w/plain.gz"
: | gzip -nc >"$w/none.gz"
for f in named plain none; do
  cat >"$w/d.dz" <<EOS
on startUp
  put decompress(url "binfile:$w/$f.gz") into url "binfile:$w/$f.out"
end startUp
EOS
  dz "$w/d.dz"
  gzip -dc "$w/$f.gz" | cmp - "$w/$f.out" && echo "$f: decompress reads gzip"
done

# Damaged copies: a CRC bit, the size, the data, a cut stream, a short text.
size=$(wc -c <"$w/named.gz")
cp "$w/named.gz" "$w/crc.gz"
printf '\377' | dd of="$w/crc.gz" bs=1 seek=$((size - 8)) conv=notrunc 2>/dev/null
cp "$w/named.gz" "$w/size.gz"
printf '\377\377\377\177' | dd of="$w/size.gz" bs=1 seek=$((size - 4)) conv=notrunc 2>/dev/null
cp "$w/named.gz" "$w/data.gz"
printf 'garbage!' | dd of="$w/data.gz" bs=1 seek=100 conv=notrunc 2>/dev/null
{ head -c $((size / 2)) "$w/named.gz"; tail -c 8 "$w/named.gz"; } >"$w/cut.gz"
printf '0123456789' >"$w/short.gz"
cat >"$w/bad.dz" <<EOS
on startUp
  repeat for each word f in "crc size data cut short"
    try
      get decompress(url ("binfile:$w/" & f & ".gz"))
      put f && "accepted" && length(it)
    catch e
      put f && "refused" && item 1 of line -2 of e
    end try
  end repeat
end startUp
EOS
dz "$w/bad.dz"
