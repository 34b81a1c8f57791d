# What a peer can make a socket hold or cost is bounded: a line read from
# a peer that never sends a line end fails with socketError past 16 MB, a
# listener out of file descriptors waits instead of spinning, and a TLS
# handshake that never finishes ends when the socket timeout runs out.
cd "$DZ_TEST_WORK" || exit 2
free() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }

# 1. 20 MB without a line end, to a read until return with a message and
# to one that waits
port=$(free)
cat > long.py <<PY
import socket, sys, time
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", $port)); srv.listen(4)
open("ready", "w").close()
srv.settimeout(60)
for _ in range(2):
    c, _ = srv.accept()
    c.settimeout(60)
    try:
        chunk = b"x" * 65536
        for _ in range(320):
            c.sendall(chunk)
        c.recv(1)
    except OSError:
        pass
    c.close()
PY
python3 long.py & server=$!
for i in $(seq 200); do [ -f ready ] && break; sleep 0.05; done
cat > long.dz <<DZ
on startUp
  open socket to "127.0.0.1:$port"
  read from socket "127.0.0.1:$port" until return
  put "waiting read: [" & length(it) & "]" && the result
  open socket to "127.0.0.1:$port|two"
  read from socket "127.0.0.1:$port|two" until return with message "gotLine"
end startUp
on gotLine s, data
  put "gotLine" && length(data)
end gotLine
on socketError s, why
  put "socketError" && (s contains "|two") && why
end socketError
DZ
timeout 120 dz long.dz
wait $server

# 2. a listener whose process has no descriptor left for a connection:
# its processor time over two seconds while connections wait (the engine
# is stopped afterwards; with no descriptor left, the sanitizers' own
# checks could not run)
port=$(free)
cat > full.dz <<DZ
on startUp
  accept connections on port $port with message "came"
  put "listening" into url "file:listening"
end startUp
on came s
end came
DZ
python3 - "$port" <<'PY'
import os, resource, socket, subprocess, sys, time
port = int(sys.argv[1])
def limit():
    resource.setrlimit(resource.RLIMIT_NOFILE, (32, 32))
p = subprocess.Popen(["dz", "full.dz"], preexec_fn=limit, stdout=subprocess.DEVNULL)
for _ in range(200):
    if os.path.exists("listening"):
        break
    time.sleep(0.05)
def cpu():
    f = open("/proc/%d/stat" % p.pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")
peers = []
for _ in range(60):
    try:
        peers.append(socket.create_connection(("127.0.0.1", port), timeout=5))
    except OSError:
        break
time.sleep(0.5)
before = cpu()
time.sleep(2)
alive = p.poll() is None
used = cpu() - before if alive else 0
p.kill()
p.wait()
print("connections made:", len(peers) >= 40, "engine alive:", alive)
print("spinning:", "yes, %.1f s of processor time in 2 s" % used if used > 0.5 else "no")
PY

# 3. a peer that connects to a secure listener and never says anything
port=$(free)
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout l.key -out l.pem -subj /CN=localhost -days 2 2>/dev/null
cat l.pem l.key > listener.pem
cat > tls.dz <<DZ
on startUp
  set the socketTimeoutInterval to 500
  accept secure connections on port $port with message "came" with certificate "listener.pem"
  put "listening" into url "file:tlsready"
  send "finish" to me in 5 seconds
end startUp
on came s
  put "came"
end came
on socketError s, why
  put "socketError" && why
end socketError
on finish
  put "sockets left:" && the number of lines of the openSockets
  quit
end finish
DZ
dz tls.dz > engine.txt & engine=$!
python3 - "$port" > peer.txt <<'PY'
import os, socket, sys, time
for _ in range(200):
    if os.path.exists("tlsready"):
        break
    time.sleep(0.05)
c = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
start = time.time()
try:
    data = c.recv(1)
except OSError:
    data = b"?"
print("peer closed:", data == b"", "in time:", time.time() - start < 4)
PY
wait $engine
cat engine.txt peer.txt
