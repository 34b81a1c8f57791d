# System queries against the real system: uname, date, ls, the
# environment; temporary names; the folder listings.
cd "$DZ_TEST_WORK" || exit 2
mkdir sub .hidden
touch a.txt b.txt .dot out err s.dz expected.txt
ls -Ap | grep -v / | sort | tr '\n' ' ' > expected.txt
cat > s.dz <<'DZ'
on startUp
  put the platform
  put the processor
  put the systemVersion
  put the machine is not empty
  put the version
  put the buildNumber
  put matchText(the qtVersion, "^[0-9]+\.[0-9]+\.[0-9]+$")
  put the stackSpace
  put the environment
  put word 1 of shell("echo $PPID") = the processID
  put the seconds
  put the files into url "file:files.txt"
  put the folders into url "file:folders.txt"
  put the number of lines of the long files = the number of lines of the files
  put item 1 of line 1 of the long files is among the lines of the files
  put the tempName into t
  put t
  put there is a file t
  put the diskSpace > 0 && the heapSpace > 0 && hasMemory(-5) && hasMemory(1e18)
  put the drives into url "file:drives.txt"
  put the movie && the sound && "[" & the qtEffects & "]"
  put the recordCompressionTypes & "|" && the recordLoudness
  put mciSendString("open cd") & "|" & the mciSendString & "|"
  put peerAddress("localhost:1") && "[" & the openSockets & "]"
  put the interrupt && "[" & the alternateLanguages & "]"
  put the clipboard
  get flushEvents("mousedown,keydown") & "|"
  put "[" & it & "]"
  put the sysError is a number
end startUp
DZ
dz s.dz > out 2>err
cat err
check() { if [ "$2" = "$3" ]; then echo "$1 ok"; else echo "$1: got [$2] want [$3]"; fi; }
check platform "$(sed -n 1p out)" Linux
check processor "$(sed -n 2p out)" "$(uname -m)"
check systemVersion "$(sed -n 3p out)" "$(uname -r | grep -o '^[0-9][0-9.]*[0-9]')"
sed -n 4,9p out
check processID "$(sed -n 10p out)" true
now=$(date +%s); secs=$(sed -n 11p out)
[ $((now - secs)) -ge 0 ] && [ $((now - secs)) -le 60 ] && echo "seconds ok"
check files "$(sort files.txt | tr '\n' ' ')" "$(cat expected.txt)"
sort folders.txt | tr '\n' ' '; echo
sed -n 12,13p out
t=$(sed -n 14p out)
case "$t" in "${TMPDIR:-/tmp}"/*) echo "tempName in the temporary folder";; *) echo "tempName: $t";; esac
[ -f "$t" ] && [ "$(stat -c %a "$t")" = 600 ] && echo "tempName made, mode 600"
rm -f "$t"
sed -n 15,26p out
check drives "$(cat drives.txt)" "$(awk '{print $2}' /proc/self/mounts | sed 's/\\040/ /g')"
