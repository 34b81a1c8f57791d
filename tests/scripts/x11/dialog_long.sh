# An answer dialog whose message is taller than the screen shows what fits
# with a scroll bar beside it, the buttons in the window below: End shows
# the last lines, a click on a button chooses it. A message of thousands
# of lines still gets its window.
. ./xserver.inc
here=$PWD
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Long Prompts"
  set the rect of stack "Long Prompts" to 50,50,250,150
  set the script of stack "Long Prompts" to url "file:stack.txt"
  save stack "Long Prompts" as "long.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "run" to me in 20 milliseconds
end openStack
on run
  repeat with i = 1 to 2100
    put "line" && i & return after m
    if i is 1500 then put m into m1500
  end repeat
  answer m1500 with "Cancel" or "OK" titled "Long"
  put "long:" && it
  answer m titled "Longer"
  put "longer:" && it && "[" & the result & "]"
  close this stack
end run
DZ
timeout 60 dz build.dz >/dev/null
dz long.stk >out.txt 2>err.txt &
dz_pid=$!
wid=$(findwindow "^Long$") || exit 1
height=$(timeout 60 xwininfo -id "$wid" | sed -n 's/^ *Height: //p')
[ "$height" -le 768 ] && echo "within the screen" || echo "$height pixels tall"
timeout 60 xwd -id "$wid" -silent | convert xwd:- top.png
timeout 60 xdotool key End
sleep 0.5
timeout 60 xwd -id "$wid" -silent | convert xwd:- end.png
compare -metric AE top.png "$here/dialog_long_top.png" null: 2>&1
echo " pixels differ from dialog_long_top.png"
compare -metric AE end.png "$here/dialog_long_end.png" null: 2>&1
echo " pixels differ from dialog_long_end.png"
# OK is the last button, at the bottom right.
timeout 60 xdotool mousemove --window "$wid" 330 $((height - 28)) click 1
waitline "^long:"
findwindow "^Longer$" >/dev/null || exit 1
timeout 60 xdotool key Return
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
if [ -n "$DZ_KEEP_PICTURES" ]; then cp top.png end.png "$DZ_KEEP_PICTURES"; fi
