# delete file, folder and url "file:"/"binfile:"/"resfile:": a failure is
# the result "can't delete that file", never an error; an open file is
# closed first; secure mode (-f) refuses every local form with error 143.
cd "$DZ_TEST_WORK" || exit 2
mkdir -p full/sub empty
printf 'a' > a.txt
printf 'b' > b.txt
printf 'c' > c.txt
printf 'o' > open.txt
printf 'r' > r.txt
printf 'old fork' > ._r.txt
cat > s.dz <<'DZ'
on startUp
  delete file "a.txt"
  put "file [" & the result & "]"
  delete file "a.txt"
  put "missing [" & the result & "]"
  delete file "empty"
  put "folder as file [" & the result & "]"
  open file "open.txt" for read
  delete file "open.txt"
  put "open [" & the result & "]"
  delete folder "empty"
  put "folder [" & the result & "]"
  delete directory "full"
  put "full folder [" & the result & "]"
  delete folder "nofolder"
  put "missing folder [" & the result & "]"
  delete url "FILE:b.txt"
  put "url file [" & the result & "]"
  delete url "binfile:c.txt"
  put "url binfile [" & the result & "]"
  delete url "binfile:c.txt"
  put "url missing [" & the result & "]"
  -- the result of the last delete stays
  delete url "resfile:r.txt"
  put "resfile [" & the result & "]"
  put "set" into $DZDELETEENV
  delete global $DZDELETEENV
  put "env [" & line 1 of shell("echo $DZDELETEENV") & "]"
end startUp
DZ
dz s.dz
for f in a.txt b.txt c.txt open.txt empty full/sub r.txt; do
  [ -e "$f" ] && echo "$f is there"
done
[ -s ._r.txt ] && ! grep -q 'old fork' ._r.txt && echo "fork emptied"
printf 'x' > x.txt
mkdir -p xdir
try() {
  printf 'on startUp\n  try\n    %s\n    put "not refused"\n  catch e\n    put item 1 of line 1 of e\n  end try\nend startUp\n' "$1" > f.dz
  echo "[$1] $(dz -f f.dz 2>&1)"
}
try 'delete file "x.txt"'
try 'delete folder "xdir"'
try 'delete url "file:x.txt"'
try 'delete url "binfile:x.txt"'
try 'delete url "resfile:x.txt"'
[ -e x.txt ] && [ -d xdir ] && echo "kept in secure mode"
exit 0
