# The socket messages: socketTimeout while a read with a message waits too
# long (again each period), "timeout" for a read that waits itself,
# socketError for a refused connection and for a reset one, and the
# message named by open when the connection is made.
cd "$DZ_TEST_WORK" || exit 2
free() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
port=$(free)
closed=$(free)
cat > server.py <<PY
import socket, time
l = socket.socket(); l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
l.bind(("127.0.0.1", $port)); l.listen(5)
open("ready", "w").close()
quiet, _ = l.accept()          # says nothing until told to go
c, _ = l.accept()              # resets at once
c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
c.close()
quiet.makefile("rb").readline()
quiet.close()
PY
python3 server.py &
for i in $(seq 100); do [ -f ready ] && break; sleep 0.05; done
cat > messages.dz <<DZ
local timeouts
on startUp
  set the socketTimeoutInterval to 200
  put the socketTimeoutInterval
  put "127.0.0.1:$port" into s
  open socket to s with message "connected"
  read from socket s until lf
  put "waited:" && the result
  read from socket s until lf with message "gotLine"
  open socket to "127.0.0.1:$closed"
end startUp
on connected s
  put "connected" && s
end connected
on socketTimeout s
  add 1 to timeouts
  put "timeout" && s
  if timeouts is 2 then
    open socket to "127.0.0.1:$port|reset"
    read from socket "127.0.0.1:$port|reset" for 10 with message "gotLine"
  end if
end socketTimeout
on socketError s, why
  put "error" && s && why
  if s contains "reset" then
    write "go" & lf to socket "127.0.0.1:$port"
  end if
end socketError
on socketClosed s
  put "closed" && s
end socketClosed
on gotLine s, data
  put "line" && s && data
end gotLine
DZ
timeout 120 dz messages.dz | sed "s/$port/PORT/g; s/$closed/CLOSED/g"
wait
