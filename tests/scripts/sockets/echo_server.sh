# An echo server in the engine, served through messages, driven by python3
# clients at once; clients that send garbage, half-close or reset the
# connection mid-line must not stop it or disturb the others.
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
cat > server.dz <<DZ
on startUp
  accept connections on port $port with message "newConnection"
  put "[" & the result & "]"
end startUp
on newConnection s, listener
  read from socket s until return with message "gotLine"
end newConnection
on gotLine s, data
  if data is "stop" & return then
    close socket "$port"
    close socket s
    exit gotLine
  end if
  write data to socket s
  read from socket s until return with message "gotLine"
end gotLine
DZ
timeout 60 dz server.dz > server.out 2>&1 &
cat > clients.py <<PY
import socket, threading, time, random
port = $port
for _ in range(200):
    try:
        socket.create_connection(("127.0.0.1", port)).close()
        break
    except OSError:
        time.sleep(0.05)
def echo(n, lines):
    s = socket.create_connection(("127.0.0.1", port))
    f = s.makefile("rb")
    data = b"".join(b"client %d line %d %s\n" % (n, i, b"x" * (i % 17)) for i in range(lines))
    # sent in pieces that cut lines anywhere
    pos = 0
    while pos < len(data):
        k = random.randint(1, 300)
        s.sendall(data[pos:pos + k]); pos += k
    got = b"".join(f.readline() for _ in range(lines))
    s.close()
    return got == data
results = {}
def run(n):
    results[n] = echo(n, 100)
threads = [threading.Thread(target=run, args=(n,)) for n in range(8)]
for t in threads: t.start()
# rude clients meanwhile
g = socket.create_connection(("127.0.0.1", port)); g.sendall(bytes(range(256)) * 8); g.close()
h = socket.create_connection(("127.0.0.1", port)); h.sendall(b"half a li"); h.shutdown(socket.SHUT_WR)
r = socket.create_connection(("127.0.0.1", port)); r.sendall(b"cut mid-")
r.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00"); r.close()
for t in threads: t.join()
print("clients echoed:", all(results.values()), len(results))
print("half-closed client gets:", h.makefile("rb").read())
print("after the rude ones:", echo(99, 3))
s = socket.create_connection(("127.0.0.1", port)); s.sendall(b"stop\n")
print("stop answered with close:", s.recv(10))
PY
python3 clients.py
wait
cat server.out
