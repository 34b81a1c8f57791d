# A termination request stops a script busy in a loop: the request is
# answered between the statements of the loop's body, shutdownRequest
# passes, shutDown comes and the loop ends with every handler. A loop
# with an empty body answers it at the end of a turn.
cd "$DZ_TEST_WORK" || exit 2
nested="repeat with i = 1 to 1000
      if i mod 2 is 0 then add 1 to n
    end repeat"
for body in "$nested" ""; do
rm -f ready
cat > busy.dz <<SCRIPT
on startUp
  put "ready" into url "file:ready"
  repeat forever
    $body
  end repeat
  put "not reached"
end startUp
on shutdownRequest
  put "shutdownRequest"
  pass shutdownRequest
end shutdownRequest
on shutDown
  put "shutDown"
end shutDown
SCRIPT
dz busy.dz &
pid=$!
tries=0
while [ ! -s ready ] && [ $tries -lt 300 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
kill -TERM $pid
wait $pid
echo "status $?"
done
