# Socket names and the failures open, accept, read, write and close report
# in the result; two sockets to one address told apart by an id; the
# socket lists and addresses.
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
cat > names.dz <<DZ
on startUp
  repeat for each item n in "127.0.0.1:nosuch,127.0.0.1:70000,127.0.0.1:0,:80"
    open socket to n
    put n && "->" && the result
  end repeat
  accept connections on port $port with message "newConnection"
  accept connections on port $port with message "newConnection"
  put "again ->" && the result
  accept datagram connections on port 70000 with message "x"
  put "70000 ->" && the result
  put "127.0.0.1:$port" into s
  open socket to s
  open socket to s & "|b"
  open socket to s
  put "same name ->" && the result
  write "hi" & lf to socket s
  put "hostAddress ->" && hostAddress(s) && "peerAddress ->" && peerAddress(s & "|b")
  put "listener peer ->" && peerAddress("$port")
  read from socket "$port" for 1 with message "x"
  put "read listener ->" && the result
  read from socket "nope" for 1
  put "read nope ->" && the result
  write "x" to socket "nope"
  put "write nope ->" && the result
  close socket "nope"
  put "close nope ->" && the result
  wait 100 milliseconds with messages
  put the number of lines of the openSockets && "sockets, 2 accepted"
  put line 1 to 3 of the openSockets
  close socket s
  put "close ->" && "[" & the result & "]" && (s is among the lines of the openSockets)
  close socket s & "|b"
  close socket "$port"
  -- the connections accepted hold "hi" unread: they stay until read
  put the number of lines of the openSockets && "left"
  quit
end startUp
on newConnection s
  put "connection from" && hostAddressToName(s)
end newConnection
DZ
timeout 120 dz names.dz | sed "s/$port/PORT/g"
