# A termination request that arrives while the engine is busy in a long
# operation of its own (waiting for a shell command, turning a large
# picture) does not wait for it: when the engine cannot answer it within
# a moment, it ends as on an unanswered request (its exiting line and
# status 255). The run is bounded by timeout, whose 124 would show the
# wait.
cd "$DZ_TEST_WORK" || exit 2
term() {
  rm -f ready
  timeout 20 dz "$1" > out 2> err &
  pid=$!
  n=0
  while [ ! -e ready ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
  sleep 0.5
  kill -TERM $pid
  wait $pid
  status=$?
  echo "[$1] $(tr '\n' ' ' < out)$(sed 's/^.*dz/dz/' err) status $status"
}

cat > shell.dz <<'DZ'
on startUp
  put "x" into url "file:ready"
  get shell("exec sleep 60")
  put "after the shell"
end startUp
DZ
term shell.dz

cat > rotate.dz <<'DZ'
on startUp
  create image "i"
  set the rect of image "i" to 0,0,5000,5000
  put "x" into url "file:ready"
  rotate image "i" by 33
  put "after the rotation"
end startUp
DZ
term rotate.dz
