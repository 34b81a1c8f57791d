# Windows nobody sees cost nothing until something reads them: eight stacks
# of 8190 x 8190 opened in a run without a screen take next to no memory
# (the peak stays far below one window's 256 MB of pixels each), while a
# snapshot of a window still pictures its card as it is now, drawn when
# the snapshot asks for it.
cd "$DZ_TEST_WORK" || exit 2
cat > open.dz <<'DZ'
on startUp
  repeat with i = 1 to 8
    create stack "big" & i
    set the rect of stack ("big" & i) to 0,0,8190,8190
    set the backgroundColor of card 1 of stack ("big" & i) to "#3060c0"
    go stack ("big" & i)
  end repeat
  put "opened:" && the number of lines of the openStacks
  create stack "small"
  set the rect of stack "small" to 100,100,300,200
  set the backgroundColor of card 1 of stack "small" to "#c03060"
  go stack "small"
  wait 0
  import snapshot from rect "10,10,12,12" of window (the windowID of stack "small")
  get the imageData of last image
  put "small window:" && charToNum(char 2 of it) && charToNum(char 3 of it) && charToNum(char 4 of it)
  set the backgroundColor of card 1 of stack "small" to "#20a040"
  import snapshot from rect "10,10,12,12" of window (the windowID of stack "small")
  get the imageData of last image
  put "small window redrawn:" && charToNum(char 2 of it) && charToNum(char 3 of it) && charToNum(char 4 of it)
  repeat for each line tLine in url "file:/proc/self/status"
    if word 1 of tLine is "VmHWM:" then put word 2 of tLine into tPeak
  end repeat
  put "peak" && tPeak div 1024 into url "file:peak.txt"
end startUp
DZ
timeout 300 dz open.dz
echo "status $?"
read -r _ peak < peak.txt 2>/dev/null
if [ -n "$peak" ] && [ "$peak" -lt 700 ]; then
  echo "peak memory bounded"
else
  echo "peak memory ${peak:-unknown} MB"
fi
