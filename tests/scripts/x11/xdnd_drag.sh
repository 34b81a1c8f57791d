# A drag that starts in a stack and leaves its window goes on to another
# client's window that takes XDND drops: selected text of a field goes as
# UTF-8 text, the files a script put in the drag data as a URI list, and
# Escape cancels a drag over it (the client hears it leave), as does a
# release over a client that never answers, after a while. The source
# hears dragEnd each time.
. ./xserver.inc
peer="$PWD/xdndpeer.py"
# Debian's python, where its python3-xlib is.
py=/usr/bin/python3
"$py" -c "import Xlib" 2>/dev/null || {
  echo "skipped: python3-xlib is not installed (tools/setup.sh installs it)" >&2
  exit 77
}
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Drag Test"
  set the rect of stack "Drag Test" to 100,100,400,300
  set the defaultStack to "Drag Test"
  create field "Source"
  set the rect of field "Source" to 20,20,280,50
  put "Caf" & numToChar(142) & " text" into field "Source"
  create button "Files"
  set the rect of button "Files" to 20,100,200,140
  set the script of button "Files" to url "file:files.txt"
  set the script of stack "Drag Test" to url "file:stack.txt"
  save stack "Drag Test" as "drag.stk"
end startUp
DZ
cat > files.txt <<'DZ'
on mouseDown
  set the dragData["files"] to "/tmp/x y.txt" & return & "/tmp/z.txt"
end mouseDown
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  select char 1 to -1 of field "Source"
  put "ready" && the selectedText
end ready
on dragStart
  put "dragStart" && the short name of the target
  pass dragStart
end dragStart
on dragEnd
  put "dragEnd" && the short name of the target && "text:" && field "Source"
  send "ready" to me in 10 milliseconds
  pass dragEnd
end dragEnd
on closeStack
  put "closeStack"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz drag.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Drag Test") || exit 1
# Waits until the file has the number of lines matching the pattern.
hascount() { [ "$(grep -c "$2" "$1" 2>/dev/null)" -ge "$3" ]; }
waitcount() {
  if ! within 60 hascount "$1" "$2" "$3"; then
    echo "timed out waiting for $3 of $2 in $1"; cat "$1"; cat out.txt
    exit 1
  fi
}
accepting() {
  "$py" "$peer" accept 600 100 200 200 "$@" >peer.txt 2>&1 &
  peer_pid=$!
  waitcount peer.txt "^ready" 1
}
# Presses at the point of the window and drags out over the client, then
# nudges the pointer there until the client hears the drag: on a busy
# machine the first moves may come before the drag has begun.
dragout() {
  timeout 60 xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 \
    mousemove --window "$wid" 200 100 mousemove 650 200 mousemove 700 200
  i=0
  while ! grep -q "^position" peer.txt; do
    i=$((i + 1))
    if [ $i -gt 150 ]; then
      echo "timed out waiting for the client to hear the drag"; cat peer.txt
      cat out.txt
      exit 1
    fi
    timeout 60 xdotool mousemove $((700 + i % 2)) 200
    sleep 0.1
  done
}
# The selected text, dragged out of the window and dropped on the client.
accepting
dragout 40 35
timeout 60 xdotool mouseup 1
waitexit $peer_pid
cat peer.txt
waitcount out.txt "^dragEnd" 1
# Escape over the client: it hears the drag leave, nothing is dropped.
waitcount out.txt "^ready" 2
accepting
dragout 40 35
timeout 60 xdotool key Escape mouseup 1
waitexit $peer_pid
cat peer.txt
waitcount out.txt "^dragEnd" 2
# A client that never answers: the release waits a while for its status,
# then the drag leaves it.
waitcount out.txt "^ready" 3
accepting --mute
dragout 40 35
timeout 60 xdotool mouseup 1
waitexit $peer_pid
cat peer.txt
waitcount out.txt "^dragEnd" 3
# Files a script put in the drag data.
accepting
dragout 50 120
timeout 60 xdotool mouseup 1
waitexit $peer_pid
cat peer.txt
waitcount out.txt "^dragEnd" 4
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat out.txt
cat err.txt
