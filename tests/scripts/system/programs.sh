# launch runs a real program (detached; a document is its argument) and
# reports what it cannot start; a program opened as a process is not
# launched again. request and reply answer as a system without Apple
# events and other programs does; both are refused in secure mode where
# the language says so.
cd "$DZ_TEST_WORK" || exit 2
cat > prog <<'SH'
#!/bin/sh
echo "ran with [$*]" > "$(dirname "$0")/ran.txt"
SH
chmod +x prog
printf 'doc' > doc.txt
cat > s.dz <<'DZ'
on startUp
  launch "./prog"
  put "launch [" & the result & "]"
  put waitfor("ran.txt")
  launch "doc.txt" with "./prog"
  put "document [" & the result & "]"
  put waitfor("ran.txt")
  launch "./nothing-here"
  put "[" & the result & "]"
  launch "missing.txt" with "./prog"
  put "[" & the result & "]"
  open process "./prog" for neither
  launch "./prog"
  put "[" & the result & "]"
  put "process:" && waitfor("ran.txt")
  close process "./prog"
  request appleEvent data
  put "[" & it & "]"
  request ae class with keyword "----"
  put "[" & it & "]"
  request "1+1" from program "Finder"
  put "[" & it & "] [" & the result & "]"
  reply "answer" with keyword "errn"
  reply error "went wrong"
  send "hello" to program "Finder"
  put "[" & the result & "]"
  do "return 1" as "AppleScript"
  put "[" & the result & "] [" & the alternateLanguages & "]"
end startUp
-- waits (bounded) for the launched program's file and takes it
function waitfor f
  repeat 500 times
    if there is a file f then
      put url ("file:" & f) into t
      if t is not empty then
        delete file f
        replace the defaultFolder & "/" with empty in t
        return line 1 of t
      end if
    end if
    wait 10 milliseconds
  end repeat
  return "no" && f
end waitfor
DZ
dz s.dz
try() {
  printf 'on startUp\n  try\n    %s\n    put "allowed"\n  catch e\n    put item 1 of line 1 of e\n  end try\nend startUp\n' "$1" > f.dz
  echo "$1: $(dz -f f.dz 2>&1)"
}
try 'launch "./prog"'
try 'request "1" from program "x"'
try 'request ae data'
try 'reply "x"'
[ -e ran.txt ] && echo "launched in secure mode"
exit 0
