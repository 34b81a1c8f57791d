# TLS against openssl s_server and s_client with certificates made here:
# a verified connection works; a wrong host name or an untrusted
# certificate fails with a socketError text unless the script asks for no
# verification; a secure listener in the engine serves s_client.
cd "$DZ_TEST_WORK" || exit 2
free() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $key -keyout ca.key -out ca.pem -subj /CN=TestCA -days 2 2>/dev/null
sign() {  # name, common name, alternative names
  openssl req $key -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  printf 'subjectAltName=%s\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out "$1.pem" -days 2 -extfile "$1.ext" 2>/dev/null
}
sign good localhost DNS:localhost
sign other other.test DNS:other.test
openssl req -x509 $key -keyout self.key -out self.pem -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost -days 2 2>/dev/null
cat good.pem good.key > listener.pem
echo "not a certificate" > junk.pem
pids=""
serve() {  # port, certificate name
  openssl s_server -quiet -www -accept "$1" -cert "$2.pem" -key "$2.key" >/dev/null 2>&1 &
  pids="$pids $!"
}
good=$(free); serve "$good" good
other=$(free); serve "$other" other
self=$(free); serve "$self" self
listener=$(free)
for p in $good $other $self; do
  for i in $(seq 400); do
    python3 -c "import socket;socket.create_connection(('127.0.0.1',$p)).close()" 2>/dev/null && break
    sleep 0.05
  done
done
cat > tls.dz <<DZ
on startUp
  set the sslCertificates to "missing.pem" & return & "ca.pem"
  fetch "localhost:$good", true
  fetch "localhost:$other", true
  fetch "localhost:$self", true
  fetch "localhost:$other|off", false
  fetch "localhost:$self|off", false
  set the sslCertificates to "junk.pem"
  fetch "localhost:$good|junk", true
  set the sslCertificates to "ca.pem"
  open secure socket to "localhost:$self|async"
  read from socket "localhost:$self|async" until return with message "gotLine"
  accept secure connections on port $listener with message "secureClient" with certificate "listener.pem"
  put "listening" into url "file:status"
end startUp
on fetch s, verified
  if verified then
    open secure socket to s
  else
    open secure socket to s without verification
  end if
  write "GET / HTTP/1.0" & return & return to socket s
  if the result is not empty then
    put s & ":" && the result
    exit fetch
  end if
  read from socket s until return
  put s & ":" && word 1 to 3 of it & the result
  close socket s
end fetch
on socketError s, why
  put "socketError" && s && "/" && why
end socketError
on secureClient s
  read from socket s until return
  write "echo:" & it to socket s
  close socket s
  close socket "$listener"
end secureClient
DZ
: > status
# The bounds are generous: a loaded machine running the sanitizer build
# may take many seconds to reach the listener, and a client started
# before it listens would leave the engine waiting for it to the end.
timeout 120 dz tls.dz > tls.out &
dzpid=$!
for i in $(seq 1200); do [ -s status ] && break; sleep 0.05; done
echo hello | timeout 60 openssl s_client -quiet -connect 127.0.0.1:$listener \
  -CAfile ca.pem -verify_return_error -verify_hostname localhost 2>/dev/null
wait $dzpid
sed "s/$good/GOOD/; s/$other/OTHER/; s/$self/SELF/; s|$PWD/||" tls.out
kill $pids 2>/dev/null
