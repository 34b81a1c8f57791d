# A printCommand that copies the job into a name under /dev or /proc (the
# standard streams, /dev/fd/N, /proc/self/fd/N) names the shell's
# descriptors: the engine leaves it to the shell rather than open its own.
# So the file the engine's standard input comes from keeps its text, and
# the engine's standard output gets no document.
cd "$DZ_TEST_WORK" || exit 2
echo "the input" > input.txt
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,300,250
  go stack "p"
  create field "f"
  put "Printed" into field "f"
  repeat for each line tCommand in "cat > /dev/stdin" & return & \
      "cat > /dev/stdout" & return & "cat > /dev/fd/0" & return & \
      "cat > /dev/fd/1" & return & "cat > /proc/self/fd/0" & return & \
      "cat > /proc/self/fd/1" & return & "cat > /dev/../dev/stdin"
    set the printCommand to tCommand
    try
      print this card
      put "[" & tCommand & "] done"
    catch tError
      put "[" & tCommand & "] failed:" && item 1 of tError
    end try
  end repeat
  put "read:" && line 1 of url "file:input.txt"
end startUp
DZ
dz p.dz < input.txt > out.txt
grep -a -v '^%PDF' out.txt | grep -a '^\[\|^read'
echo "input.txt: $(head -c 40 input.txt | head -1)"
grep -a -q '%PDF' out.txt && echo "a document reached standard output"
ln -s /dev/stdin link.pdf
printf 'on startUp\n  create stack "p"\n  go stack "p"\n  set the printCommand to "cat > link.pdf"\n  print this card\nend startUp\n' > l.dz
dz l.dz < input.txt > /dev/null 2>&1
echo "through a link: $(head -c 40 input.txt | head -1)"
exit 0
