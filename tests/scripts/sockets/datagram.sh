# Datagram sockets both ways: a receiver in the engine answers each python3
# sender through the peer socket named after it; an engine client sends to
# a python3 echo and gets each answer as a message with the sender, the
# bytes and its socket's name.
cd "$DZ_TEST_WORK" || exit 2
free() { python3 -c 'import socket;s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
port=$(free)
echoport=$(free)
cat > udp.py <<PY
import socket, time
e = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); e.bind(("127.0.0.1", $echoport))
open("ready", "w").close()
e.settimeout(10)
for _ in range(3):
    data, peer = e.recvfrom(100)
    e.sendto(b"echo " + data, peer)
# the engine's receiver: wait for it, then two senders
for _ in range(200):
    if open("status").read().strip() == "listening": break
    time.sleep(0.05)
for name in (b"one", b"two"):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(10)
    s.sendto(name + b"\x00bin", ("127.0.0.1", $port))
    print(s.recvfrom(100)[0])
s.sendto(b"stop", ("127.0.0.1", $port))
PY
: > status
python3 udp.py > udp.out &
for i in $(seq 100); do [ -f ready ] && break; sleep 0.05; done
cat > udp.dz <<DZ
local answers
on startUp
  open datagram socket to "127.0.0.1:$echoport" with message "gotAnswer"
  write "a" to socket "127.0.0.1:$echoport"
  write "b" to socket "127.0.0.1:$echoport" with message "sent"
  read from socket "127.0.0.1:$echoport" with message "gotAnswer"
  write "c" to socket "127.0.0.1:$echoport"
  accept datagram connections on port $port with message "gotDatagram"
  put "listening" into url "file:status"
end startUp
on sent s
  put "sent" && s
end sent
on gotAnswer sender, data, s
  put "answer" && data && "from" && sender && "on" && s
  add 1 to answers
  if answers is 3 then close socket s
end gotAnswer
on gotDatagram sender, data, s
  if data is "stop" then
    put the number of lines of the openSockets
    close socket "$port"
    exit gotDatagram
  end if
  put "got" && length(data) && "bytes on" && s && "from a peer:" && (sender is among the lines of the openSockets)
  write "re:" & data to socket sender
end gotDatagram
DZ
timeout 120 dz udp.dz | sed "s/$echoport/ECHO/g; s/$port/PORT/g"
wait
cat udp.out
