# Other clients drop onto a stack through XDND: text into an unlocked
# field (a locked one refuses it), a list of files onto a button that
# accepts the drag, a drag that leaves. A type list of thousands of types,
# a source that never sends its data, one that trickles it in pieces
# without end and messages out of order or malformed neither stop nor hang
# the engine: the drops after them work.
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
  create stack "Drop Test"
  set the rect of stack "Drop Test" to 100,100,500,400
  set the defaultStack to "Drop Test"
  create field "Target"
  set the rect of field "Target" to 20,20,280,60
  put "Start" into field "Target"
  create field "Locked"
  set the rect of field "Locked" to 20,80,280,110
  set the lockText of field "Locked" to true
  create button "Bin"
  set the rect of button "Bin" to 20,130,200,170
  set the script of button "Bin" to url "file:bin.txt"
  set the script of stack "Drop Test" to url "file:stack.txt"
  save stack "Drop Test" as "drop.stk"
end startUp
DZ
cat > bin.txt <<'DZ'
on dragEnter
  put "dragEnter Bin" && the dragData["text"] & "." && the dragSource & "."
  set the acceptDrop to true
end dragEnter
on dragDrop
  put "dragDrop Bin files:" & return & the dragData["files"]
end dragDrop
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  put "ready"
end ready
on dragEnter
  put "dragEnter" && the short name of the target
  pass dragEnter
end dragEnter
on dragLeave
  put "dragLeave" && the short name of the target
  pass dragLeave
end dragLeave
on dragDrop
  put "dragDrop" && the short name of the target && the dragData["text"]
  send "report" to me in 10 milliseconds
  pass dragDrop
end dragDrop
on report
  put "field:" && field "Target"
end report
on closeStack
  put "closeStack"
end closeStack
DZ
timeout 60 dz build.dz >/dev/null
dz drop.stk >out.txt 2>err.txt &
dz_pid=$!
waitline "^ready"
wid=$(findwindow "^Drop Test") || exit 1
step() {
  echo "$*" >>peer.txt
  timeout 150 "$py" "$peer" "$@" >>peer.txt 2>&1
}
# Waits until out.txt has the number of lines matching the pattern.
hascount() { [ "$(grep -c "$1" out.txt 2>/dev/null)" -ge "$2" ]; }
waitcount() {
  if ! within 60 hascount "$1" "$2"; then
    echo "timed out waiting for $2 of $1"; cat out.txt; cat peer.txt; exit 1
  fi
}
# Text over the locked field, then dropped at the end of the unlocked one.
step drop --in "$wid" 150,95 250,35 --text "Grüße from afar"
waitcount "^field:" 1
# Three files onto the button.
step drop --in "$wid" 100,150 --files "/tmp/a b.txt" "/tmp/100%.txt" /tmp/c.txt
waitline "^/tmp/c.txt"
# A drag that leaves the field again.
step drop --in "$wid" 250,35 --text "gone" --leave
# Thousands of types: the text still comes.
step drop --in "$wid" 10,35 250,35 --text " many" --types 2000
waitcount "^field:" 2
# A source that never sends the data: the drop brings nothing.
step drop --in "$wid" 250,35 --text "never" --silent
waitcount "^field:" 3
# Nor does one that trickles it without end: it is given up on in time.
step drop --in "$wid" 250,35 --text "slow" --trickle
waitcount "^field:" 4
step junk --in "$wid" 250,35
step drop --in "$wid" 250,35 --text "!"
waitcount "^field:" 5
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
cat peer.txt
cat out.txt
cat err.txt
