# The RSA commands interoperate with openssl pkeyutl and rsautl both ways,
# with keys as PEM text, certificates and pass-phrase protected keys.
set -e
w="$DZ_TEST_WORK"
cd "$w"
openssl genrsa -out k.pem 2048 2>/dev/null
openssl rsa -in k.pem -pubout -out p.pem 2>/dev/null
openssl req -x509 -new -key k.pem -subj /CN=t -days 2 -out c.pem 2>/dev/null
openssl genrsa -aes128 -passout pass:pw -out e.pem 2048 2>/dev/null
printf hello >hello.txt
openssl rsautl -sign -inkey k.pem -in hello.txt -out ossl.sig 2>/dev/null
openssl pkeyutl -encrypt -pubin -inkey p.pem -in hello.txt -out ossl.enc
openssl rsa -in e.pem -passin pass:pw -pubout -out ep.pem 2>/dev/null
openssl pkeyutl -encrypt -pubin -inkey ep.pem -in hello.txt -out ossl_e.enc
cat >r.dz <<EOS
on startUp
  put url "file:$w/k.pem" into priv
  put url "file:$w/p.pem" into pub
  rsaencrypt "hello" with publickey pub
  put it into url "binfile:$w/dz.enc"
  rsaencrypt "hello" with cert url "file:$w/c.pem"
  put it into url "binfile:$w/dzcert.enc"
  rsasign "hello" with privatekey priv
  put it into url "binfile:$w/dz.sig"
  rsaverify url "binfile:$w/ossl.sig" with publickey pub
  put "verify:" && it
  rsaverify url "binfile:$w/ossl.sig" with cert url "file:$w/c.pem"
  put "verify with cert:" && it
  rsadecrypt url "binfile:$w/ossl.enc" with privatekey priv
  put "decrypt:" && it
  rsadecrypt url "binfile:$w/ossl_e.enc" with url "file:$w/e.pem" and password "pw"
  put "decrypt with pass phrase:" && it
  put empty into it
  rsadecrypt url "binfile:$w/ossl_e.enc" with url "file:$w/e.pem" and password "wrong"
  put "wrong pass phrase:" && char 1 to 26 of the result && "/" & it & "/"
  rsadecrypt url "binfile:$w/ossl_e.enc" with url "file:$w/e.pem"
  put "no pass phrase:" && char 1 to 26 of the result
  rsadecrypt url "binfile:$w/ossl.enc" with publickey pub
  put "public key:" && the result
  rsadecrypt url "binfile:$w/ossl.enc" with cert url "file:$w/c.pem"
  put "certificate:" && the result
  rsadecrypt url "binfile:$w/ossl_e.enc" with privatekey priv
  put "wrong key:" && char 1 to 19 of the result
  rsaverify "garbage" with publickey ("-----BEGIN PUBLIC KEY-----" & return & "AAAA" & return & "-----END PUBLIC KEY-----")
  put "garbage PEM:" && char 1 to 25 of the result
  rsasign "x" with privatekey "not a key at all"
  put "not a key:" && char 1 to 26 of the result
end startUp
EOS
dz r.dz
openssl pkeyutl -decrypt -inkey k.pem -in dz.enc && echo " (pkeyutl decrypt)"
openssl pkeyutl -decrypt -inkey k.pem -in dzcert.enc && echo " (pkeyutl decrypt of cert)"
openssl rsautl -verify -pubin -inkey p.pem -in dz.sig 2>/dev/null && echo " (rsautl verify)"
cmp -s dz.sig ossl.sig && echo "signatures equal"
