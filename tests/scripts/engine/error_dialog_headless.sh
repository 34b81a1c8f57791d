# A stack file run without -u and without a display is a run with a user
# interface: an uncaught error (of a handler, or of a message a timer
# delivers) is sent as "errorDialog", which the stack's script may handle;
# with no handler for it the report goes to standard error, as it does
# for every error of a run with -u.
cd "$DZ_TEST_WORK" || exit 2
unset DISPLAY
cat > make.dz <<'DZ'
on startUp
  put "on openCard/  send 'boom' to me in 10 milliseconds/  put 1 + foo() into x/end openCard/" & \
      "on boom/  put 2 + bar() into x/end boom/" into body
  put "on errorDialog e/  put 'errorDialog:' && line 1 of e/end errorDialog/" into dialog
  replace "'" with quote in body
  replace "'" with quote in dialog
  replace "/" with cr in body
  replace "/" with cr in dialog
  create stack "handled"
  set the script of stack "handled" to body & dialog
  save stack "handled" as "handled.stack"
  create stack "unhandled"
  set the script of stack "unhandled" to body
  save stack "unhandled" as "unhandled.stack"
end startUp
DZ
dz make.dz
for run in "handled.stack" "unhandled.stack" "-u handled.stack"; do
  echo "== dz $run"
  # shellcheck disable=SC2086
  timeout 60 dz $run >out 2>err
  echo "status $?"
  cat out
  echo "standard error:"
  grep -E "^dz: |  error 219" err
done
