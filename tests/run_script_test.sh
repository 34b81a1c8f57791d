#!/bin/sh
# Runs one script case as a user would and compares what it prints.
#   <case>.dz      the script, run as "dz <case>.dz" from its own folder
#   <case>.sh      or a shell driver, run with dz on PATH (for cases that need real tools)
#   <case>.out     expected standard output (required)
#   <case>.err     expected standard error (optional; otherwise not compared)
#   <case>.status  expected exit status (optional; 0 otherwise)
# A shell driver exits 77 (saying why on standard error) to be skipped.
#   <case>.args    arguments after the script name (optional, one line)
dz="$1"
case_file="$2"
dir=$(dirname "$case_file")
base=$(basename "$case_file")
stem="${base%.*}"
bindir=$(cd "$(dirname "$dz")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$dir" || exit 2
export PATH="$bindir:$PATH" LC_ALL=C.UTF-8 TZ="${TZ:-UTC}" DZ_TEST_WORK="$work"
# Runs are headless unless a case starts its own X server.
unset DISPLAY
args=""
[ -f "$stem.args" ] && args=$(cat "$stem.args")
case "$base" in
  *.sh) sh "$base" >"$work/stdout" 2>"$work/stderr" </dev/null; status=$? ;;
  *)    # shellcheck disable=SC2086
        dz "$base" $args >"$work/stdout" 2>"$work/stderr" </dev/null; status=$? ;;
esac

# A driver that cannot run here (a tool missing) says why and exits 77.
if [ "$status" = 77 ] && [ ! -f "$stem.status" ]; then
  cat "$work/stderr"; exit 77
fi

fail=0
if ! cmp -s "$stem.out" "$work/stdout"; then
  echo "--- standard output differs:"; diff "$stem.out" "$work/stdout" | head -40; fail=1
fi
if [ -f "$stem.err" ] && ! cmp -s "$stem.err" "$work/stderr"; then
  echo "--- standard error differs:"; diff "$stem.err" "$work/stderr" | head -40; fail=1
fi
want=0
[ -f "$stem.status" ] && want=$(cat "$stem.status")
if [ "$status" != "$want" ]; then
  echo "--- exit status $status, expected $want"; fail=1
fi
if [ $fail != 0 ] && [ ! -f "$stem.err" ] && [ -s "$work/stderr" ]; then
  echo "--- standard error was:"; head -20 "$work/stderr"
fi
exit $fail
