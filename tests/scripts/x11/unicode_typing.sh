# Characters typed or pasted into a field under X that Mac OS Roman lacks
# go into the field as Unicode text, not "?": "café 日本" typed with xdotool
# reads back through the unicodeText (UTF-16, written out as UTF-8 with
# uniDecode), and the field's 8-bit text keeps "?" only for the two
# characters Roman lacks; with the input method and without it. Then
# "naïve ✓" copied by xclip and pasted with Ctrl+V.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Unicode Test"
  set the rect of stack "Unicode Test" to 200,150,600,350
  set the defaultStack to "Unicode Test"
  create field "Entry"
  set the rect of field "Entry" to 20,20,380,60
  set the script of stack "Unicode Test" to url "file:stack.txt"
  save stack "Unicode Test" as "unicode.stk"
end startUp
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
  put "text:" && field "Entry" && the length of field "Entry"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
# Keys of their own for the characters, so that xdotool does not remap a
# key while the engine looks it up.
mapkeys eacute U65E5 U672C
for way in typed typed-noxim pasted; do
  rm -f typed.txt out.txt
  xim=0
  [ "$way" = typed-noxim ] && xim=1
  DZNOXIM=$xim dz unicode.stk >out.txt 2>err.txt &
  dz_pid=$!
  waitline "^ready"
  wid=$(findwindow "^Unicode Test") || exit 1
  timeout 60 xdotool mousemove --window "$wid" 300 40 click 1
  if [ "$way" = pasted ]; then
    printf ' naïve ✓' | copyin clipboard
    timeout 60 xdotool key ctrl+v
  else
    timeout 60 xdotool type --delay 30 "café 日本"
  fi
  sleep 0.3
  closewindow "$wid"
  waitexit $dz_pid
  echo "$way: status $?"
  cat out.txt err.txt
  echo "unicodeText as UTF-8: $(cat typed.txt)"
done
