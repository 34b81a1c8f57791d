#!/bin/sh
# A picture of 2000 x 2000 on the engine's clipboard, read as image/png by
# another client (xclip) 20 times in a row: prints the CPU time the engine
# spends answering (user + system, from /proc) and the wall time of the
# reads, in all and per read. On a private Xvfb display.
#   sh bench/x11clipboard.sh [reads]
# The engine is built optimised first (build/release/dz); DZ overrides it.
set -e
cd "$(dirname "$0")/.."
for tool in Xvfb xclip; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: needs $tool (apt-get install xvfb xclip)"; exit 0
  fi
done
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
READS="${1:-20}"
w=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$w/displayno" 2>/dev/null &
xvfb=$!
trap 'kill "$dz" "$xvfb" 2>/dev/null; rm -rf "$w"' EXIT
while ! grep -q '[0-9]' "$w/displayno" 2>/dev/null; do sleep 0.05; done
export DISPLAY=":$(head -1 "$w/displayno")"

# A photograph-like picture: smooth colours with some noise, which deflate
# packs about as it does a real one.
python3 - "$w/pic.png" <<'PY'
import random, struct, sys, zlib
n = 2000
rnd = random.Random(7)
rows = bytearray()
for y in range(n):
    rows.append(0)
    for x in range(n):
        rows += bytes(((x + rnd.randrange(8)) & 255, (y + rnd.randrange(8)) & 255,
                       ((x + y) // 2 + rnd.randrange(8)) & 255))
def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data)))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY
cat >"$w/stack.txt" <<'DZ'
on openStack
  send "ready" to me in 10 milliseconds
end openStack
on ready
  set the clipboardData["image"] to url ("binfile:" & $1)
  put "ready"
end ready
DZ
cat >"$w/build.dz" <<'DZ'
on startUp
  create stack "Picture"
  set the rect of stack "Picture" to 0,0,200,200
  set the script of stack "Picture" to url ("file:" & $2)
  save stack "Picture" as $1
end startUp
DZ
DISPLAY= "$DZ" "$w/build.dz" "$w/pic.stk" "$w/stack.txt"
"$DZ" "$w/pic.stk" "$w/pic.png" >"$w/out.txt" 2>"$w/err.txt" &
dz=$!
i=0
until grep -q ready "$w/out.txt"; do
  i=$((i + 1)); [ $i -lt 1200 ] || { echo "the engine did not start"; exit 1; }
  sleep 0.05
done
cpu() { awk '{print $14 + $15}' "/proc/$dz/stat"; }
ticks=$(getconf CLK_TCK)
c0=$(cpu); s=$(date +%s.%N)
for r in $(seq "$READS"); do
  timeout 120 xclip -selection clipboard -t image/png -o >"$w/got.png"
done
e=$(date +%s.%N); c1=$(cpu)
awk -v c="$((c1 - c0))" -v t="$ticks" -v s="$s" -v e="$e" -v n="$READS" \
  -v size="$(wc -c <"$w/got.png")" 'BEGIN {
  printf "%d reads of a %d-byte PNG: engine CPU %.2f s (%.0f ms a read), wall %.2f s (%.0f ms a read)\n",
    n, size, c / t, 1000 * c / t / n, e - s, 1000 * (e - s) / n }'
