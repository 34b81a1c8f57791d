# Secure mode (-f or DZNOFILES) refuses files, processes, the shell, the
# folder listings and whether a file or folder exists with an execution
# error; the standard streams still work.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf 'on startUp\n  try\n    %s\n    put "not refused"\n  catch e\n    put item 1 of line 1 of e\n  end try\nend startUp\n' "$1" > s.dz
  echo "[$1] $(DZNOFILES=1 dz s.dz 2>&1)"
}
try 'open file "x.txt" for write'
try 'open process "cat" for read'
try 'kill process "cat"'
try 'put shell("echo x")'
try 'put the files'
try 'put the folders'
try 'put the long files'
try 'put the drives'
try 'put there is a file "/etc/passwd"'
try 'put there is not a folder "/"'
try 'get there is a folder "/nowhere"'
mkdir tmp
TMPDIR="$DZ_TEST_WORK/tmp" try 'put the tempName'
[ -z "$(ls tmp)" ] || echo "tempName made a file"
[ -e x.txt ] && echo "x.txt was made"
printf 'on startUp\n  put the environment\n  write "out" & lf to stdout\nend startUp\n' > ok.dz
DZNOFILES=1 dz ok.dz
DZNOFILES=0 dz ok.dz
dz -f ok.dz
printf 'on startUp\n  open file "y.txt" for write\nend startUp\n' > f.dz
dz -f f.dz 2>/dev/null; echo "status $?"
[ -e y.txt ] && echo "y.txt was made"
exit 0
