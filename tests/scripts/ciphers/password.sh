# encrypt and decrypt with a password read and write the salted layout of
# openssl enc (key and IV from EVP_BytesToKey with MD5), both ways.
set -e
w="$DZ_TEST_WORK"
printf 'The quick brown fox\njumps over the lazy dog.' >"$w/plain.txt"
for c in des-ede3-cbc bf-cbc aes-128-cbc aes-256-cbc; do
  case $c in bf-*) prov="-provider legacy -provider default" ;; *) prov="" ;; esac
  # shellcheck disable=SC2086
  openssl enc -$c $prov -md md5 -pass pass:secret -in "$w/plain.txt" -out "$w/$c.ossl"
  cat >"$w/p.dz" <<EOS
on startUp
  encrypt url "binfile:$w/plain.txt" using "$c" with password "secret"
  put the result into r
  put it into url "binfile:$w/$c.dz"
  put char 1 to 8 of it into h
  decrypt url "binfile:$w/$c.ossl" using "$c" with password "secret"
  put r & h & the result
  put it into url "binfile:$w/$c.back"
end startUp
EOS
  dz "$w/p.dz"
  # shellcheck disable=SC2086
  openssl enc -d -$c $prov -md md5 -pass pass:secret -in "$w/$c.dz" | cmp - "$w/plain.txt"
  cmp "$w/$c.back" "$w/plain.txt"
  echo "$c both ways"
done
# A wrong password is a result text, and "it" keeps its value (a fixed
# salt keeps the outcome the same from run to run).
cat >"$w/q.dz" <<EOS
on startUp
  encrypt "abc" using "aes-128-cbc" with password "secret" and salt "12345678"
  put it into c
  put "kept" into it
  decrypt c using "aes-128-cbc" with password "wrong"
  put the result into r
  put it
  put char 1 to 6 of r is "error:"
end startUp
EOS
dz "$w/q.dz"
