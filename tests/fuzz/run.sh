#!/usr/bin/env bash
# Builds every tests/fuzz/*_fuzz.cpp as a libFuzzer target (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a short
# time over its corpus in tests/fuzz/corpus/<name>/. Exits non-zero when a
# target fails to build or finds a fault.
#
# A target names the engine sources it needs on lines "// fuzz-sources: ...";
# a target without such lines is linked against a clang build of the whole
# engine library. A target may have a dictionary tests/fuzz/<name>.dict and
# further libFuzzer flags on one line of tests/fuzz/<name>.options.
# DZ_FUZZ_TIME sets the seconds per target (default 20). The mutations
# follow a fixed seed (DZ_FUZZ_SEED, default 1), so a run on a clean
# checkout tries the same inputs in the same order on every machine: what a
# longer local run with that seed passed, CI passes; a different seed
# explores further. DZ_FUZZ_TIMEOUT sets the seconds one input may take
# (default 10).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build/fuzz"
seconds="${DZ_FUZZ_TIME:-20}"
seed="${DZ_FUZZ_SEED:-1}"
timeout="${DZ_FUZZ_TIMEOUT:-10}"
CXX="${FUZZ_CXX:-clang++}"
# FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION lowers the picture size limit.
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer
       -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I "$root")
mkdir -p "$out"

engine_lib=""
build_engine() {
  if [[ -n "$engine_lib" ]]; then return; fi
  cmake -S "$root" -B "$out/engine" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -g -O1 -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION" \
    -DDZ_BUILD_TESTS=OFF >/dev/null
  cmake --build "$out/engine" --target dzengine
  engine_lib="$out/engine/libdzengine.a"
}

status=0
shopt -s nullglob
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" _fuzz.cpp)"
  bin="$out/${name}_fuzz"
  sources=()
  for f in $(sed -n 's#^// fuzz-sources:##p' "$src"); do
    sources+=("$root/$f")
  done
  echo "== fuzz target $name"
  if ((${#sources[@]} > 0)); then
    "$CXX" "${flags[@]}" "$src" "${sources[@]}" -o "$bin"
  else
    build_engine
    "$CXX" "${flags[@]}" "$src" "$engine_lib" -lpcre -lfreetype -lfontconfig -lz -ldl -lm -o "$bin"
  fi
  # New inputs go to a scratch folder; the committed corpus is only read.
  work="$out/corpus-$name"
  artifacts="$out/artifacts-$name/"
  mkdir -p "$work" "$artifacts"
  corpus=("$work")
  if [[ -d "$root/tests/fuzz/corpus/$name" ]]; then
    corpus+=("$root/tests/fuzz/corpus/$name")
  fi
  # A dictionary of the language's words, where the target has one.
  dict=()
  if [[ -f "$root/tests/fuzz/$name.dict" ]]; then
    dict=(-dict="$root/tests/fuzz/$name.dict")
  fi
  options=()
  if [[ -f "$root/tests/fuzz/$name.options" ]]; then
    read -r -a options < "$root/tests/fuzz/$name.options"
  fi
  if ! "$bin" -max_total_time="$seconds" -seed="$seed" -timeout="$timeout" \
      -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" \
      "${options[@]}" \
      "${corpus[@]}" \
      >"$out/$name.log" 2>&1; then
    echo "fuzz target $name FAILED; see $out/$name.log and $artifacts"
    tail -n 40 "$out/$name.log"
    status=1
  else
    grep -E "^stat::number_of_executed_units|^Done" "$out/$name.log" || true
  fi
done
exit $status
