# An error nobody catches in a windowed stack is reported in words, the
# same report as the same stack gives without a display: the file, the
# object, the handler and each error with its words and position. A stack
# script that does not parse is reported as well, in both runs.
. ./xserver.inc
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Faulty"
  set the rect of stack "Faulty" to 100,100,300,200
  set the script of stack "Faulty" to url "file:faulty.txt"
  save stack "Faulty" as "faulty.stk"
  create stack "Broken"
  set the rect of stack "Broken" to 100,100,300,200
  set the script of stack "Broken" to url "file:broken.txt"
  put the result into r
  put "set the script:" && line 1 of r
  filter r with "parse error*"
  put "in words:" && line 1 of r
  save stack "Broken" as "broken.stk"
end startUp
DZ
cat > faulty.txt <<'DZ'
on openStack
  send "closeStack" to me in 100 milliseconds
  put 0 into tZero
  put 1 div tZero into tRatio
end openStack
on closeStack
  close this stack
end closeStack
DZ
cat > broken.txt <<'DZ'
on openStack
  send "done" to me in 100 milliseconds
end openStack
on done
  put 1 +
end done
DZ
timeout 60 dz build.dz
echo "-- faulty.stk with a display"
timeout 60 dz faulty.stk >/dev/null 2>windowed.txt
echo "status $?"
sed "s|$DZ_TEST_WORK/||g" windowed.txt
DISPLAY= timeout 60 dz faulty.stk >/dev/null 2>headless.txt
echo "status $? without a display: $(cmp -s windowed.txt headless.txt && echo "the same report" || echo "another report")"
# The broken stack's handlers never run, so nothing of its own closes it:
# its window is closed as a window manager's close box does.
echo "-- broken.stk with a display"
# (-d names the server instead of DISPLAY)
DISPLAY= dz -d "$DISPLAY" broken.stk >/dev/null 2>windowed.txt &
dz_pid=$!
wid=$(findwindow "^Broken") || exit 1
within 60 grep -qs "^  line" windowed.txt
closewindow "$wid"
waitexit $dz_pid
echo "status $?"
sed "s|$DZ_TEST_WORK/||g" windowed.txt
DISPLAY= timeout 60 dz broken.stk >/dev/null 2>headless.txt
echo "status $? without a display: $(cmp -s windowed.txt headless.txt && echo "the same report" || echo "another report")"
