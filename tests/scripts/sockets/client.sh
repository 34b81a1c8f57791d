# The engine as a client of a python3 server: reads for a count, until a
# delimiter and until the end, writes that wait and writes with a message,
# a connect message, socketClosed after the last read, two sockets to one
# address told apart by an id, and the socket lists.
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
cat > server.py <<PY
import socket
l = socket.socket(); l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
l.bind(("127.0.0.1", $port)); l.listen(5)
open("ready", "w").close()
# first: the waiting client
c, _ = l.accept(); f = c.makefile("rb")
c.sendall(b"hello\nabcdef")
assert f.readline() == b"x\n"
c.sendall(b"tail, then the end"); f.close(); c.close()
# second: the client that works through messages
c, _ = l.accept(); f = c.makefile("rb")
line = f.readline()
c.sendall(b"got " + line + b"bye\n"); f.close(); c.close()
PY
python3 server.py &
for i in $(seq 100); do [ -f ready ] && break; sleep 0.05; done
cat > client.dz <<DZ
on startUp
  put "127.0.0.1:$port" into s
  open socket to s
  put "open [" & the result & "]"
  open socket to s
  put the result
  read from socket s until return
  put it
  read from socket s for 3 chars
  put it
  read from socket s for 0 chars
  put it
  write "x" & lf to socket s
  put "written [" & the result & "]"
  read from socket s until eof
  put it && "/" && the result
  put "[" & the openSockets & "]"
  open socket to s & "|two" with message "connected"
  put the openSockets
end startUp
on connected s
  put "connected" && s
  write "ping" & lf to socket s with message "sent"
end connected
on sent s
  put "sent" && s
  read from socket s until lf with message "gotLine"
  read from socket s until lf with message "gotLine"
end sent
on gotLine s, data
  put "line" && s && data
end gotLine
on socketClosed s
  put "closed" && s && "[" & the openSockets & "]"
end socketClosed
DZ
timeout 120 dz client.dz | sed "s/$port/PORT/g"
wait
