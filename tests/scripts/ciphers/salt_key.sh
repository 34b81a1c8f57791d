# An explicit salt, and a raw key with an IV, give the bytes of
# openssl enc -S and of openssl enc -K -iv -nosalt.
set -e
w="$DZ_TEST_WORK"
hex() { od -An -v -tx1 | tr -d ' \n'; }
printf 'sixteen bytes!!!and more' >"$w/plain.txt"
salt=ABCDEFGH
k24=0123456789abcdefghijklmn
k32=0123456789abcdefghijklmnopqrstuv
iv8=ivivivIV
iv16=0123456789ABCDEF
cat >"$w/s.dz" <<EOS
on startUp
  put url "binfile:$w/plain.txt" into p
  encrypt p using "des-ede3-cbc" with password "secret" and salt "$salt"
  put it into url "binfile:$w/salt.dz"
  -- a salt longer than 8 bytes is cut, a shorter one padded with zeros
  encrypt p using "des-ede3-cbc" with password "secret" and salt "${salt}XYZ"
  put it into url "binfile:$w/saltlong.dz"
  encrypt p using "aes-256-cbc" with password "secret" and salt "ABC"
  put it into url "binfile:$w/saltshort.dz"
  -- decrypting with a given salt uses it, not the stored one
  decrypt url "binfile:$w/salt.dz" using "des-ede3-cbc" with password "secret" and salt "$salt"
  put it is p
  encrypt p using "des-ede3-cbc" with key "$k24" and iv "$iv8"
  put it into url "binfile:$w/key3.dz"
  encrypt p using "aes-256-cbc" with key "$k32" and iv "$iv16"
  put it into url "binfile:$w/key256.dz"
  -- an IV longer than the cipher's is cut
  encrypt p using "aes-256-cbc" with key "$k32" and iv "${iv16}tail"
  put it into url "binfile:$w/ivlong.dz"
  -- 40 bits make rc4 take a 5-byte key
  encrypt p using "rc4" with key "12345" at 40 bit
  put the result & "|" & (it is empty)
  put it into url "binfile:$w/rc4.dz"
  decrypt it using "rc4" with key "12345" at 40.4 bit
  put it is p
  decrypt url "binfile:$w/key3.dz" using "des-ede3-cbc" with key "$k24" and iv "$iv8"
  put it is p
end startUp
EOS
dz "$w/s.dz"
S=$(printf %s "$salt" | hex)
ossl() { openssl enc "$@" -in "$w/plain.txt" 2>/dev/null | hex; }
tailhex() { tail -c +17 "$1" | hex; }
[ "$(head -c 16 "$w/salt.dz" | tail -c 8 | hex)" = "$S" ] && echo "salt in the header"
[ "$(tailhex "$w/salt.dz")" = "$(ossl -des-ede3-cbc -md md5 -pass pass:secret -S "$S")" ] && echo "salt equals openssl -S"
[ "$(tailhex "$w/saltlong.dz")" = "$(ossl -des-ede3-cbc -md md5 -pass pass:secret -S "$S")" ] && echo "long salt cut to 8 bytes"
[ "$(tailhex "$w/saltshort.dz")" = "$(ossl -aes-256-cbc -md md5 -pass pass:secret -S 4142430000000000)" ] && echo "short salt padded with zeros"
K=$(printf %s "$k24" | hex); I=$(printf %s "$iv8" | hex)
[ "$(hex <"$w/key3.dz")" = "$(ossl -des-ede3-cbc -K "$K" -iv "$I" -nosalt)" ] && echo "des-ede3-cbc key equals openssl -K -iv"
K=$(printf %s "$k32" | hex); I=$(printf %s "$iv16" | hex)
[ "$(hex <"$w/key256.dz")" = "$(ossl -aes-256-cbc -K "$K" -iv "$I" -nosalt)" ] && echo "aes-256-cbc key equals openssl -K -iv"
cmp -s "$w/ivlong.dz" "$w/key256.dz" && echo "long IV cut to the cipher's"
[ "$(hex <"$w/rc4.dz")" = "$(ossl -rc4-40 -provider legacy -provider default -K 3132333435 -nosalt)" ] && echo "rc4 at 40 bit equals rc4-40"
