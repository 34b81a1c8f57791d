# A script that runs a long loop still serves its sockets: a connection to
# its own listener is made and accepted while the loop runs, and a message
# the peer sends meanwhile is there to read.
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
cat > busy.dz <<DZ
on startUp
  accept connections on port $port with message "arrived"
  open socket to "127.0.0.1:$port"
  put the seconds + 20 into tEnd
  repeat until the number of lines of the openSockets > 2 or the seconds > tEnd
  end repeat
  put "sockets while busy:" && the number of lines of the openSockets
  write "hello" & lf to socket "127.0.0.1:$port"
  put line 3 of the openSockets into tAccepted
  read from socket tAccepted until lf
  put "read:" && it
  repeat for each line s in the openSockets
    close socket s
  end repeat
end startUp
DZ
dz busy.dz
