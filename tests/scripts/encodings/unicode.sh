# uniEncode and uniDecode agree with iconv (UTF-8, Shift-JIS and UTF-16BE).
set -e
w="$DZ_TEST_WORK"
printf 'caf\303\251 \344\270\255 \360\237\230\200 ok' >"$w/utf8.txt"
printf '\202\240\202\242' >"$w/sjis.txt"
cat >"$w/u.dz" <<EOS
on startUp
  put uniEncode(url "binfile:$w/utf8.txt", "UTF8") into url "binfile:$w/dz16.bin"
  put uniDecode(url "binfile:$w/dz16.bin", "UTF8") into url "binfile:$w/back.txt"
  put uniEncode(url "binfile:$w/sjis.txt", "Japanese") into url "binfile:$w/sjis16.bin"
  put uniDecode(url "binfile:$w/sjis16.bin", "Japanese") into url "binfile:$w/sjisback.txt"
end startUp
EOS
dz "$w/u.dz"
iconv -f UTF-8 -t UTF-16BE "$w/utf8.txt" | cmp - "$w/dz16.bin" && echo "UTF-8 to UTF-16BE equals iconv"
cmp "$w/utf8.txt" "$w/back.txt" && echo "UTF-16BE to UTF-8 round-trips"
iconv -f SHIFT_JIS -t UTF-16BE "$w/sjis.txt" | cmp - "$w/sjis16.bin" && echo "Shift-JIS to UTF-16BE equals iconv"
cmp "$w/sjis.txt" "$w/sjisback.txt" && echo "UTF-16BE to Shift-JIS round-trips"
