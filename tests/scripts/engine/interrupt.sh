# An interrupt ends a run without a user interface with status 1; -w keeps
# the run loop alive until then.
cd "$DZ_TEST_WORK" || exit 2
printf 'on startUp\nend startUp\n' > wait.dz
dz -w 1 wait.dz &
pid=$!
sleep 1
kill -INT $pid
wait $pid
echo "status $?"
