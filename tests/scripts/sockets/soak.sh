# Many clients at once against the echo server of the engine, with rude
# clients among them; nothing may be lost. A short run: the full-size one
# is the benchmark bench/sockets.sh.
here=$(pwd)
cd "$DZ_TEST_WORK" || exit 2
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
sed "s/PORT/$port/g" "$here/soak_server.dz.in" > server.dz
timeout 120 dz server.dz &
python3 "$here/soak_clients.py" "$port" 30 200 2>/dev/null
wait
