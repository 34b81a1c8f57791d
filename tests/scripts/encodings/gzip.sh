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

# Many calls in one run, a refused member among them: every member reads
# as its bytes with gunzip and equals what a run of its own writes, and a
# decompress after the refused one still reads.
cat >"$w/many.dz" <<EOS
on startUp
  put url "binfile:$w/random.bin" into r
  repeat with i = 1 to 4
    put compress(char 1 to i * 1000 of r) into url ("binfile:$w/many" & i & ".gz")
    try
      get decompress(url "binfile:$w/cut.gz")
    catch e
    end try
  end repeat
  put decompress(url "binfile:$w/named.gz") is r
  put decompress(url "binfile:$w/many3.gz") is char 1 to 3000 of r
end startUp
EOS
dz "$w/many.dz"
cat >"$w/one.dz" <<EOS
on startUp
  put compress(char 1 to 2000 of url "binfile:$w/random.bin") into url "binfile:$w/one.gz"
end startUp
EOS
dz "$w/one.dz"
for i in 1 2 3 4; do
  head -c $((i * 1000)) "$w/random.bin" >"$w/part.bin"
  gzip -dc "$w/many$i.gz" | cmp - "$w/part.bin" && echo "many$i: gunzip reads compress"
done
cmp "$w/one.gz" "$w/many2.gz" && echo "one run or many: the same member"
