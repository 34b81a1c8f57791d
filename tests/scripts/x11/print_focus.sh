# A printed card shows a field's text, not the keyboard's focus: the
# field focused in a window, its caret after "He", prints with neither the
# focus ring nor the caret, the same page as the card printed with the
# field locked and nothing focused.
. ./xserver.inc
command -v pdftoppm >/dev/null || { echo "pdftoppm is missing" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
cat > build.dz <<'DZ'
on startUp
  create stack "Print Focus"
  set the rect of stack "Print Focus" to 200,150,440,250
  set the defaultStack to "Print Focus"
  create field "f"
  set the rect of field "f" to 20,20,200,60
  put "Hello" into field "f"
  set the script of stack "Print Focus" to url "file:stack.txt"
  save stack "Print Focus" as "focused.stk"
  set the lockText of field "f" to true
  set the traversalOn of field "f" to false
  save stack "Print Focus" as "plain.stk"
end startUp
DZ
cat > stack.txt <<'DZ'
on openStack
  send "ready" to me in 20 milliseconds
end openStack
on ready
  if the lockText of field "f" then
    set the printCommand to "cat > plain.pdf"
  else
    focus on field "f"
    select after char 2 of field "f"
    set the printCommand to "cat > focused.pdf"
  end if
  put "focused:" && the short name of the focusedObject
  print this card
  close this stack
end ready
DZ
timeout 60 dz build.dz >/dev/null
timeout 60 dz focused.stk
timeout 60 dz plain.stk
pdftoppm -r 144 -singlefile focused.pdf focused
pdftoppm -r 144 -singlefile plain.pdf plain
timeout 60 python3 - <<'PY'
def pixels(name):
    data = open(name, "rb").read()
    magic, size, top, px = data.split(b"\n", 3)
    return px
focused, plain = pixels("focused.ppm"), pixels("plain.ppm")
differ = sum(1 for a, b in zip(focused, plain) if a != b)
# the ring is the focus colour (a blue), the only colour on the page
blue = sum(1 for i in range(0, len(focused), 3)
           if focused[i + 2] > 100 and focused[i] < 60 and focused[i + 1] < 60)
print("bytes that differ:", differ)
print("focus-coloured pixels:", blue)
PY
