# The text selected in a field is the PRIMARY selection that other clients
# paste with the middle button (xclip reads it in UTF-8); a client that
# takes it over keeps it, and a middle click in a field pastes that
# client's text; a new selection in the engine claims it again.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Primary Test"
  set the rect of stack "Primary Test" to 100,100,400,300
  set the defaultStack to "Primary Test"
  create field "Source"
  set the rect of field "Source" to 20,20,280,50
  put "The quick caf" & numToChar(142) & " fox" into field "Source"
  create field "Target"
  set the rect of field "Target" to 20,60,280,90
  set the script of stack "Primary Test" to url "file:stack.txt"
  save stack "Primary Test" as "primary.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  select char 5 to 14 of field "Source"
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready" && the selectedText
end ready
on mouseUp b
  if b is not 1 then exit mouseUp
  put "target" && field "Target"
  select char 15 to 18 of field "Source"
  put "selected" && the selectedText
end mouseUp
on closeStack
  put "closeStack"
end closeStack
DZ
# Waits until xclip reads the text of PRIMARY given.
primaryis() {
  i=0
  while [ "$(timeout 60 xclip -selection primary -o 2>/dev/null)" != "$1" ]; do
    i=$((i + 1))
    if [ $i -gt 150 ]; then
      echo "PRIMARY is not \"$1\" but \"$(timeout 60 xclip -selection primary -o 2>&1)\""
      cat out.txt; exit 1
    fi
    sleep 0.1
  done
  echo "primary: $(timeout 60 xclip -selection primary -o)"
}
timeout 60 dz build.dz >/dev/null
dz primary.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Primary Test") || exit 1
primaryis "quick café"
printf 'from xcl\303\256p' | timeout 60 xclip -selection primary -i 2>/dev/null
primaryis "from xclîp"
timeout 60 xdotool mousemove --window "$wid" 100 75 click 2
timeout 60 xdotool mousemove --window "$wid" 150 150 click 1
waitline "^selected"
primaryis " fox"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
