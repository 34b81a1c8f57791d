# Keys typed through a keyboard mapping that changes while typing (for
# "café² 日本" xdotool binds a spare key to each character the keyboard
# lacks, presses it, frees it) send the field the messages of any key:
# rawKeyDown and keyDown on the press, rawKeyUp and keyUp on the release,
# the release with what the press had; with the input method and without. A character the
# engine's set lacks comes as its Unicode keysym with the text "?", and a
# keyDown handler that does not pass it keeps it out of the field.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Keys Test"
  set the rect of stack "Keys Test" to 200,150,600,350
  set the defaultStack to "Keys Test"
  create field "Entry"
  set the rect of field "Entry" to 20,20,380,60
  set the script of field "Entry" to url "file:field.txt"
  set the script of stack "Keys Test" to url "file:stack.txt"
  save stack "Keys Test" as "keys.stk"
end startUp
DZ
cat > field.txt <<'DZ'
global gKey
on rawKeyDown k
  put "rawKeyDown" && k
  put k into gKey
  pass rawKeyDown
end rawKeyDown
on keyDown k
  put "keyDown" && k
  if gKey is not 16803628 then pass keyDown
end keyDown
on rawKeyUp k
  put "rawKeyUp" && k
  pass rawKeyUp
end rawKeyUp
on keyUp k
  put "keyUp" && k
  pass keyUp
end keyUp
DZ
cat > stack.txt <<'DZ'
on openStack
  select after text of field "Entry"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on closeStack
  put uniDecode(the unicodeText of field "Entry", "UTF8") into url "binfile:typed.txt"
end closeStack
DZ
# keyups N: the field heard N keys come up.
keyups() { [ "$(grep -c "^keyUp" out.txt)" -ge "$1" ]; }
timeout 60 dz build.dz >/dev/null
for way in typed typed-noxim; do
  rm -f typed.txt out.txt
  xim=0
  [ "$way" = typed-noxim ] && xim=1
  DZNOXIM=$xim dz keys.stk >out.txt 2>err.txt &
  dz_pid=$!
  waitline "^ready"
  wid=$(findwindow "^Keys Test") || exit 1
  timeout 60 xdotool mousemove --window "$wid" 300 40 click 1
  # One key at a time, each once the engine has read the one before: a key
  # looked up only after the spare key means the next character has no way
  # to know the one it had. Half the delay is the time xdotool leaves
  # between binding the spare key and freeing it again (for a character the
  # keyboard lacks): an engine that reads the binding only after that has
  # nothing to read, so it is a generous second for a loaded machine.
  n=0
  for ch in c a f é ² ' ' 日 本; do
    delay=12
    case "$ch" in *[!a-z\ ]*) delay=2000 ;; esac
    timeout 60 xdotool type --delay $delay "$ch"
    n=$((n + 1))
    within 60 keyups $n || { echo "no keyUp for \"$ch\""; cat out.txt; exit 1; }
  done
  closewindow "$wid"
  waitexit $dz_pid
  echo "$way: status $?"
  cat out.txt err.txt
  echo "unicodeText as UTF-8: $(cat typed.txt)"
done
