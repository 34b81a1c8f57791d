#!/bin/sh
# The echo server of the engine under load: CLIENTS clients at once (200 by
# default), each sending LINES lines (1,000) in pieces while it reads the
# echoes, with rude clients among them (garbage, a half-close, a reset
# mid-line, one that goes quiet). Prints the lines lost (must be 0), the
# lines echoed per second, and the server's resident size a third of the
# way in and at its peak (they should be close: memory stays flat).
#   sh bench/sockets.sh [clients] [lines]
# The engine is built optimised first (build/release/dz); DZ overrides it.
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
CLIENTS="${1:-200}"
LINES="${2:-1000}"
here="$PWD/tests/scripts/sockets"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
sed "s/PORT/$port/g" "$here/soak_server.dz.in" >"$w/server.dz"
"$DZ" "$w/server.dz" >"$w/server.out" &
pid=$!
python3 "$here/soak_clients.py" "$port" "$CLIENTS" "$LINES" 2>"$w/rate" &
clients=$!
rss() { awk -v k="$1" '$1 == k":" {print $2}' "/proc/$pid/status" 2>/dev/null || true; }
# the resident size once the clients are well under way
sleep 1
early=$(rss VmRSS)
peak=0
while kill -0 "$clients" 2>/dev/null; do
  p=$(rss VmHWM)
  [ -n "$p" ] && peak=$p
  sleep 0.5
done
wait "$clients" || true
# the clients stop the server; one that does not stop goes after 10 seconds
for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" || true
cat "$w/rate"
echo "server resident: ${early:-?} kB early, ${peak} kB at the peak"
