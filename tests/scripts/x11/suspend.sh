# The application is suspended while another client has the keyboard: the
# card hears "suspend" when another client's window takes the focus (its
# palettes hide with hidePalettes) and "resume" when one of its windows
# takes it back (the palettes show again). The focus going between its own
# windows, the palette included, suspends nothing.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Suspend Main"
  set the rect of stack "Suspend Main" to 100,100,400,300
  set the script of stack "Suspend Main" to url "file:stack.txt"
  save stack "Suspend Main" as "main.stk"
  create stack "Suspend Tools"
  set the rect of stack "Suspend Tools" to 450,100,550,200
  save stack "Suspend Tools" as "tools.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  if the short name of this stack is not "Suspend Main" then exit openStack
  set the hidePalettes to true
  palette stack "tools.stk"
  set the defaultStack to "Suspend Main"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on suspend
  put "suspend" && the visible of stack "Suspend Tools"
end suspend
on resume
  put "resume" && the visible of stack "Suspend Tools"
end resume
on mouseUp
  put "click"
end mouseUp
DZ
# Waits until the window's map state is the one given.
mapstate() {
  i=0
  while ! timeout 60 xwininfo -id "$1" | grep -q "Map State: $2"; do
    i=$((i + 1))
    if [ $i -gt 150 ]; then
      echo "window $1 is not $2"; cat out.txt; exit 1
    fi
    sleep 0.1
  done
  echo "palette $2"
}
timeout 60 dz build.dz >/dev/null
dz main.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Suspend Main") || exit 1
pal=$(findwindow "^Suspend Tools") || exit 1
mapstate "$pal" IsViewable
xmessage -geometry +600+400 "another client" 2>/dev/null &
other_pid=$!
other=$(timeout 60 xdotool search --sync --class Xmessage | head -1)
timeout 60 xdotool windowfocus --sync "$other"
waitline "^suspend"
mapstate "$pal" IsUnMapped
timeout 60 xdotool windowfocus --sync "$wid"
waitline "^resume"
mapstate "$pal" IsViewable
# Between the engine's own windows: nothing is suspended before the click.
timeout 60 xdotool windowfocus --sync "$pal"
timeout 60 xdotool windowfocus --sync "$wid"
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^click"
kill "$other_pid"
wait "$other_pid" 2>/dev/null
closewindow "$pal"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
