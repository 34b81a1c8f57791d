# base64Encode equals coreutils base64 wrapped at 72 characters, at every
# length of a short tail; decoding gives the bytes back, skips what is not
# base64 and stops at "=" or a NUL.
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
i=0
while [ $i -le 80 ]; do
  head -c $i "$w/r.bin" >"$w/t$i.bin"
  i=$((i + 1))
done
cat >"$w/t.dz" <<EOS
on startUp
  repeat with i = 0 to 80
    put base64Encode(url ("binfile:$w/t" & i & ".bin")) into e
    put e into url ("binfile:$w/t" & i & ".b64")
    if base64Decode(e) is not url ("binfile:$w/t" & i & ".bin") then put "differs at" && i
  end repeat
  repeat for each item s in "QUJD,QUI=,QQ==,QUJ,QU,Q,Q U J D,QU=JD,QUJD=QUJD,@@QUJD,QUJDQUJD" & numToChar(0) & "QUJD,  ,=,QUJD" & return & "QUJD"
    put base64Encode(base64Decode(s)) & "|" after out
  end repeat
  put out
end startUp
EOS
dz "$w/t.dz"
i=0
while [ $i -le 80 ]; do
  base64 -w72 "$w/t$i.bin" | tr -d '\n' >"$w/want"
  tr -d '\n' <"$w/t$i.b64" | cmp -s - "$w/want" || echo "length $i differs from base64"
  i=$((i + 1))
done
