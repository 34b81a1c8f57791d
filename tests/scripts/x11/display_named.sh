# A display named with -d must open: where no server answers, the run ends
# with status 255 before anything runs and says which display; with -u no
# display is asked for; a server that answers is used. DISPLAY alone that
# cannot be opened still leaves a stack run headless, with a warning.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
free=900
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
  free=$((free + 1))
done
printf 'on startUp\n  put "ran"\nend startUp\n' > ok.dz
cat > build.dz <<'DZ'
on startUp
  create stack "Plain"
  set the script of stack "Plain" to "on openStack" & return & "put" && quote & "opened" & quote & return & "end openStack"
  save stack "Plain" as "plain.stk"
end startUp
DZ
DISPLAY= timeout 60 dz build.dz
run() {
  timeout 60 dz "$@" >out 2>err
  echo "[$*] status $? out: $(tr '\n' ' ' <out)" |
    sed "s/:$free/:FREE/; s/$DISPLAY /:XVFB /"
  sed "s/:$free/:FREE/; s/^/  err: /" err
}
run -d ":$free" ok.dz
run -display ":$free" plain.stk
run -d ":$free" -u ok.dz
run -u -d ":$free" plain.stk
run -d "$DISPLAY" ok.dz
DISPLAY=":$free" run plain.stk
