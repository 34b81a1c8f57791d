# cipherNames lists "name,bits" lines of the ciphers the library offers;
# openssl enc -P agrees on each key size, and each name works in encrypt.
set -e
w="$DZ_TEST_WORK"
cat >"$w/n.dz" <<EOS
on startUp
  put the cipherNames into url "binfile:$w/names.txt"
  put line 1 of the cipherNames
  repeat for each line l in the cipherNames
    encrypt "abc" using item 1 of l with password "pw"
    if the result is not empty then put "fails:" && l
  end repeat
end startUp
EOS
dz "$w/n.dz"
bad=0
while IFS=, read -r name bits; do
  echo "$name,$bits" | grep -Eq '^[a-z0-9-]+,[0-9]+$' || { echo "bad line $name,$bits"; bad=1; }
  key=$(openssl enc "-$name" -provider legacy -provider default -P -md md5 -pass pass:x 2>/dev/null </dev/null | sed -n 's/^key=//p')
  [ $(( ${#key} * 4 )) = "$bits" ] || { echo "$name: openssl says $(( ${#key} * 4 )) bits"; bad=1; }
done <"$w/names.txt"
[ $bad = 0 ] && echo "every line agrees with openssl enc"
grep -q '^des-ede3-cbc,192$' "$w/names.txt" && grep -q '^aes-256-cbc,256$' "$w/names.txt" && echo "des-ede3-cbc and aes-256-cbc listed"
