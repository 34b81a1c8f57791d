# A termination request (TERM) is answered at the next wait or between two
# statements, even while a handler runs for ever: with no handler taking
# "shutDownRequest" the engine prints its exiting line and ends with 255; a
# handler that passes it gets "shutDown" and the run ends with 0; one that
# keeps it keeps the engine running. A blocked read ends too.
cd "$DZ_TEST_WORK" || exit 2

# Runs the script in the background (its input from the file given second,
# else nothing), sends TERM once it is ready (it makes the file "ready") and
# prints what it wrote and its exit status.
term() {
  rm -f ready
  dz "$1" < "${2:-/dev/null}" > out 2> err &
  pid=$!
  n=0
  while [ ! -e ready ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
  kill -TERM $pid
  wait $pid
  status=$?
  echo "[$1] $(tr '\n' ' ' < out)$(sed 's/^.*dz/dz/' err) status $status"
}

# A message due much later keeps the run waiting.
cat > idle.dz <<'DZ'
on startUp
  send "later" to me in 600 seconds
  put "x" into url "file:ready"
end startUp
on later
end later
DZ
term idle.dz

cat > waiting.dz <<'DZ'
on startUp
  put "x" into url "file:ready"
  repeat forever
    wait 10 milliseconds with messages
  end repeat
end startUp
on shutDownRequest
  put "request"
  pass shutDownRequest
end shutDownRequest
on shutDown
  put "shut down"
end shutDown
DZ
term waiting.dz

cat > busy.dz <<'DZ'
on startUp
  put "x" into url "file:ready"
  repeat forever
    add 1 to n
  end repeat
end startUp
DZ
term busy.dz

cat > kept.dz <<'DZ'
global gStop
on startUp
  put "x" into url "file:ready"
  repeat until gStop
    wait 10 milliseconds
  end repeat
  put "still running"
  quit 3
end startUp
on shutDownRequest
  if gStop then pass shutDownRequest
  put "kept"
  put true into gStop
end shutDownRequest
DZ
term kept.dz

# A read of the standard input from a pipe whose writer (this shell) sends
# nothing.
mkfifo pipe
exec 3<>pipe
cat > reading.dz <<'DZ'
on startUp
  put "x" into url "file:ready"
  read from stdin until eof
  put "read ended"
end startUp
DZ
term reading.dz pipe
exec 3<&-
exit 0
