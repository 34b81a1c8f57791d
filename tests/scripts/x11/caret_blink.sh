# The caret of a focused field blinks in a real window (the window's
# picture changes by itself, at the blinkRate), and the blink keeps
# nothing running: closing the window ends the run.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Blink Test"
  set the rect of stack "Blink Test" to 200,150,500,300
  set the defaultStack to "Blink Test"
  create field "f"
  set the rect of field "f" to 20,20,280,60
  put "blinking" into field "f"
  set the script of stack "Blink Test" to url "file:stack.txt"
  save stack "Blink Test" as "blink.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  set the blinkRate to 400
  send "ready" to me in 20 milliseconds
end openStack
on ready
  focus on field "f"
  put "ready" && the selectedField
end ready
on shutDown
  put "shutDown"
end shutDown
DZ
timeout 60 dz build.dz >/dev/null
dz blink.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Blink Test") || exit 1
# pictures of the window: once two in a row are the same (the window is
# drawn), until one differs (the caret went on or off)
shot() { timeout 60 import -window "$wid" rgb:- 2>/dev/null | md5sum; }
last=$(shot)
i=0
while [ $i -lt 100 ]; do
  sleep 0.05
  now=$(shot)
  [ "$now" = "$last" ] && break
  last=$now
  i=$((i + 1))
done
changed=no
i=0
while [ $i -lt 100 ]; do
  sleep 0.05
  if [ "$(shot)" != "$last" ]; then
    changed=yes
    break
  fi
  i=$((i + 1))
done
echo "the picture changed: $changed"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
