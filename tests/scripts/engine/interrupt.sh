# An interrupt ends a run without a user interface with status 1; a message
# due much later keeps the run loop alive until then. The interrupt is sent
# once startUp has run: until the engine has its handler, a background job
# ignores it.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\n  send "later" to me in 600 seconds\n  put "ready" into url "file:ready"\nend startUp\non later\nend later\n' > wait.dz
dz wait.dz &
pid=$!
tries=0
while [ ! -s ready ] && [ $tries -lt 300 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
kill -INT $pid
wait $pid
echo "status $?"
