# base64Encode equals coreutils base64 wrapped at 72 characters; decoding
# gives the bytes back.
set -e
w="$DZ_TEST_WORK"
head -c 10000 /dev/urandom >"$w/r.bin"
head -c 54 /dev/urandom >"$w/line.bin"
cat >"$w/b.dz" <<EOS
on startUp
  put base64Encode(url "binfile:$w/r.bin") into url "binfile:$w/r.b64"
  put base64Encode(url "binfile:$w/line.bin") into url "binfile:$w/line.b64"
  put base64Decode(url "binfile:$w/r.b64") into url "binfile:$w/r.back"
  put base64Encode(empty) is empty
end startUp
EOS
dz "$w/b.dz"
# base64 ends every line; a short last line has no line feed here.
base64 -w72 "$w/r.bin" | head -c -1 | cmp - "$w/r.b64" && echo "equals base64 -w72"
awk 'length($0) != 72 { n++ } END { print n + 0, "short line" }' "$w/r.b64"
base64 -w72 "$w/line.bin" | cmp - "$w/line.b64" && wc -c <"$w/line.b64"
cmp "$w/r.bin" "$w/r.back" && echo "decoding round-trips"
base64 -d "$w/r.b64" | cmp - "$w/r.bin" && echo "base64 -d reads it"
