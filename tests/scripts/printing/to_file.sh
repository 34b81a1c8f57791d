# A printCommand that only copies the job into a file ("cat > file", the
# file bare or single-quoted) gets the file written by the engine, with no
# shell: the shellCommand names none here. Anything more is the shell's
# work, and so is the report of a file that cannot be made.
cd "$DZ_TEST_WORK" || exit 2
mkdir -p "with space"
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,300,250
  go stack "p"
  create field "f"
  put "Printed without a shell" into field "f"
  set the shellCommand to "/nonexistent/shell"
  repeat for each line tCommand in "cat > 'with space/quoted.pdf'" & return & \
      "  cat>bare.pdf  " & return & "cat > with space/split.pdf" & return & \
      "cat > 'quoted.pdf'; touch ran"
    set the printCommand to tCommand
    try
      print this card
      put "[" & tCommand & "]" && "result:" && quote & the result & quote
    catch tError
      put "[" & tCommand & "]" && "failed:" && item 1 of tError && the result
    end try
  end repeat
  set the shellCommand to "/bin/sh"
  set the printCommand to "cat > 'no such folder/x.pdf'"
  try
    print this card
  catch tError
    put "no folder:" && (the result contains "no such folder/x.pdf")
  end try
end startUp
DZ
dz p.dz
for f in "with space/quoted.pdf" bare.pdf; do
  echo "$f: $(qpdf --show-npages "$f") page, $(pdftotext "$f" - | head -1)"
done
for f in "with space/split.pdf" ran; do
  [ -e "$f" ] && echo "$f was made"
done
exit 0
