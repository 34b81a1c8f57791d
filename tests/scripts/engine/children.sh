# Every way out ends the children: an interrupt, a hang-up or a quit signal
# ends a run without a user interface with status 1 and kills the processes
# it started, as the normal shut-down does.
cd "$DZ_TEST_WORK" || exit 2
cat > child.dz <<'DZ'
on startUp
  open process "sleep 300" for read
  put the openProcessIds into url "file:ready"
  repeat forever
    wait 10 milliseconds
  end repeat
end startUp
DZ
for sig in INT HUP QUIT; do
  rm -f ready
  dz child.dz &
  pid=$!
  n=0
  while [ ! -e ready ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
  child=$(cat ready)
  kill -$sig $pid
  wait $pid
  status=$?
  # The child is gone (or only waits to be reaped) within a few seconds.
  n=0
  while [ $n -lt 50 ]; do
    case "$(ps -o stat= -p "$child" 2>/dev/null)" in
      ""|Z*) break ;;
    esac
    sleep 0.1
    n=$((n + 1))
  done
  if [ $n -lt 50 ]; then echo "$sig: status $status, child ended"
  else echo "$sig: status $status, child still runs"; kill -KILL "$child"; fi
done
