# Keys typed in an X window go into the focused field as the injected keys
# do (Latin-1 letters as the engine's characters, BackSpace deleting), and
# the wheel (X buttons 4 and 5) turns the control under the pointer,
# focused or not: it hears rawKeyDown 65308 (down) or 65309 (up) and a
# field scrolls. Dead keys and the compose key compose through the input
# method.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Typing Test"
  set the rect of stack "Typing Test" to 200,150,600,450
  set the defaultStack to "Typing Test"
  create field "Entry"
  set the rect of field "Entry" to 20,20,300,50
  create field "List"
  set the rect of field "List" to 20,80,300,180
  set the lockText of field "List" to true
  set the traversalOn of field "List" to false
  repeat with i = 1 to 40
    put "line" && i & return after t
  end repeat
  put t into field "List"
  set the script of field "List" to url "file:list.txt"
  set the script of stack "Typing Test" to url "file:stack.txt"
  save stack "Typing Test" as "typing.stk"
end startUp
DZ
cat > list.txt <<'DZ'
on rawKeyDown k
  put "rawKeyDown" && k && the short name of me
  pass rawKeyDown
end rawKeyDown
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
  put "Entry:" && field "Entry" && the length of field "Entry"
  put "vScroll" && the vScroll of field "List"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
mapkeys eacute dead_acute Multi_key
dz typing.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Typing Test") || exit 1
timeout 60 xdotool type --delay 20 "Hello caf"
timeout 60 xdotool key eacute BackSpace eacute exclam
# composed by the input method: a dead key, the compose key
timeout 60 xdotool key dead_acute e Multi_key o slash
timeout 60 xdotool mousemove --window "$wid" 100 120 click 5 click 5 click 5 click 4
# Each step is handled whole before the next event: the fourth
# rawKeyDown line means all four are.
scrolled() { [ "$(grep -c "^rawKeyDown" out.txt)" -ge 4 ]; }
within 60 scrolled || { echo "no scrolls"; cat out.txt; exit 1; }
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
