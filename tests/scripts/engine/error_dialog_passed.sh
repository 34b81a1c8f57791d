# An errorDialog handler that passes the message has not handled the error:
# its report goes to standard error and the run ends with status 1, as with
# no handler. A handler that fails itself has both reports: the error it
# was given, then its own.
cd "$DZ_TEST_WORK" || exit 2
unset DISPLAY
cat > make.dz <<'DZ'
on startUp
  put "on openCard/  send 'boom' to me in 10 milliseconds/end openCard/" & \
      "on boom/  put 2 + bar() into x/end boom/" into body
  put "on errorDialog e/  put 'passing:' && line 1 of e/  pass errorDialog/end errorDialog/" into passes
  put "on errorDialog e/  put 'failing:' && line 1 of e/  put 3 + baz() into y/end errorDialog/" into fails
  put "on errorDialog e/  put 'keeping:' && line 1 of e/end errorDialog/" into keeps
  repeat for each item s in "passes,fails,keeps"
    do "put body & cr & " & s & " into script"
    replace "'" with quote in script
    replace "/" with cr in script
    create stack s
    set the script of stack s to script
    save stack s as s & ".stack"
  end repeat
end startUp
DZ
dz make.dz
for run in passes fails keeps; do
  echo "== $run"
  timeout 60 dz $run.stack >out 2>err
  echo "status $?"
  cat out
  echo "standard error:"
  grep -E "^dz: |  error 219|  handler: " err || true
done
