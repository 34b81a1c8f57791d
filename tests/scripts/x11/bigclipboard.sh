# Clipboard texts larger than one X request go in pieces (INCR) both ways:
# xclip reads the whole of a 4 MB text the engine copied, and the engine
# reads the whole of a 3 MB text xclip copied.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Big Clip"
  set the rect of stack "Big Clip" to 100,100,400,300
  set the script of stack "Big Clip" to url "file:stack.txt"
  save stack "Big Clip" as "big.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" & return into t
  repeat 16 times
    put t after t
  end repeat
  set the clipboardData["text"] to t
  put "ready" && the length of t && md5hex(t)
end ready
on mouseUp
  put the clipboardData["text"] into t
  put "pasted" && the length of t && the number of lines of t && md5hex(t)
end mouseUp
function md5hex t
  get binaryDecode("H*", md5Digest(t), h)
  return h
end md5hex
DZ
timeout 60 dz build.dz >/dev/null
dz big.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Big Clip") || exit 1
timeout 60 xclip -selection clipboard -o > fromdz.txt
echo "xclip read $(wc -c < fromdz.txt) bytes $(md5sum < fromdz.txt | cut -c1-32)"
i=0
while [ $i -lt 100000 ]; do
  echo "line $i of the text xclip copies"
  i=$((i + 1))
done > todz.txt
echo "xclip copies $(wc -c < todz.txt) bytes $(md5sum < todz.txt | cut -c1-32)"
copyin clipboard <todz.txt
timeout 60 xdotool mousemove --window "$wid" 50 50 click 1
waitline "^pasted"
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
