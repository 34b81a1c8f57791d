# Control is the command key under X, and inside an editable field
# Ctrl+Home and Ctrl+End go to the start and the end of the text and
# Ctrl+Left and Ctrl+Right move by word, without moving the focus to
# another field. While Control is held the commandKey is down and the
# controlKey up (the Super key is the control key).
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Keys"
  set the rect of stack "Keys" to 200,150,600,450
  set the defaultStack to "Keys"
  create field "First"
  set the rect of field "First" to 20,20,300,80
  create field "Second"
  set the rect of field "Second" to 20,100,300,180
  put "alpha beta" & return & "gamma delta" into field "Second"
  set the script of stack "Keys" to url "file:stack.txt"
  save stack "Keys" as "keys.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  select after char 8 of field "Second"
  send "ready" to me in 20 milliseconds
end openStack
on rawKeyDown k
  put "raw" && k && the commandKey && the controlKey
  pass rawKeyDown
end rawKeyDown
on ready
  put "ready"
end ready
on closeStack
  put "First:" && field "First"
  put "Second:" && field "Second"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz keys.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Keys") || exit 1
timeout 60 xdotool mousemove --window "$wid" 290 110 click 1
timeout 60 xdotool key ctrl+Home; timeout 60 xdotool type "1"
timeout 60 xdotool key ctrl+End; timeout 60 xdotool type "2"
timeout 60 xdotool key ctrl+Left; timeout 60 xdotool type "3"
timeout 60 xdotool key ctrl+Home ctrl+Right; timeout 60 xdotool type "4"
sleep 0.5
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt err.txt
