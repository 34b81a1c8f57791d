#!/bin/sh
# Times compress and md5Digest of 100 MB against gzip -6 and md5sum on the
# same data and prints the ratios (the aim: at most 1.3). Each time is the
# best of DZ_BENCH_REPS runs (3 by default) and includes the engine's
# start-up and reading the file, which is also timed alone.
#   sh bench/codec.sh [megabytes]
# The engine is built optimised first (build/release/dz); DZ overrides it.
set -e
cd "$(dirname "$0")/.."
if [ -z "$DZ" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release >/dev/null
  DZ="$PWD/build/release/dz"
fi
MB="${1:-100}"
REPS="${DZ_BENCH_REPS:-3}"
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT

# Text-like data that compresses about 4:3, as base64 of random bytes does.
head -c $((MB * 786432)) /dev/urandom | base64 -w 76 | head -c $((MB * 1048576)) >"$w/data"

# Prints the best wall time in seconds of REPS runs of a command.
best() {
  for r in $(seq "$REPS"); do
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    awk "BEGIN {print $e - $s}"
  done | sort -n | head -1
}

cat >"$w/compress.dz" <<EOS
on startUp
  put compress(url "binfile:$w/data") into url "binfile:$w/dz.gz"
end startUp
EOS
cat >"$w/md5.dz" <<EOS
on startUp
  get md5Digest(url "binfile:$w/data")
end startUp
EOS
cat >"$w/read.dz" <<EOS
on startUp
  get length(url "binfile:$w/data")
end startUp
EOS

tread=$(best "$DZ" "$w/read.dz")
tdz=$(best "$DZ" "$w/compress.dz")
tgz=$(best sh -c "gzip -6 -c '$w/data' >'$w/gz.gz'")
gzip -dc "$w/dz.gz" | cmp - "$w/data"
tmd=$(best "$DZ" "$w/md5.dz")
tms=$(best md5sum "$w/data")
printf "%d MB; reading the file in dz: %.3fs\n" "$MB" "$tread"
printf "compress   dz %.3fs  gzip -6 %.3fs  ratio %.2f  (sizes %d / %d)\n" "$tdz" "$tgz" \
  "$(awk "BEGIN {print $tdz / $tgz}")" "$(wc -c <"$w/dz.gz")" "$(wc -c <"$w/gz.gz")"
printf "md5Digest  dz %.3fs  md5sum  %.3fs  ratio %.2f  (less the read: %.2f)\n" "$tmd" "$tms" \
  "$(awk "BEGIN {print $tmd / $tms}")" "$(awk "BEGIN {print ($tmd - $tread) / $tms}")"
