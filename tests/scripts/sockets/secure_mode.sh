# Secure mode (-f) refuses listeners as it refuses "open socket": accept in
# each of its forms fails with the error open gives, and no port is taken.
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
try() {
  printf 'on startUp\n  try\n    %s\n    put "not refused"\n  catch e\n    put item 1 of line 1 of e\n  end try\n  put "[" & the openSockets & "]"\nend startUp\n' "$1" > f.dz
  echo "[$1] $(dz -f f.dz 2>&1 | tr "\n" " ")" | sed "s/$port/PORT/g"
}
try "open socket to \"127.0.0.1:$port\""
try "accept connections on port $port with message \"came\""
try "accept datagram connections on port $port with message \"came\""
try "accept secure connections on port $port with message \"came\""
# without -f the listener is made
printf 'on startUp\n  accept connections on port %s with message "came"\n  put the openSockets\n  close socket %s\nend startUp\n' "$port" "$port" > g.dz
dz g.dz | sed "s/^$port\$/the port/"
