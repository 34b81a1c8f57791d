# Text an input method is still composing shows in the focused field where
# it will go, underlined, each new state of it in place of the last; the
# text the method fixes replaces it and is typed as usual, and a
# composition the method drops leaves the field as it was; plain keys typed
# after composed characters are plain characters again. The field
# reports itself at each function key; the composing state is compared
# with the reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
cat > s.dz <<'EOF2'
on startUp
  create stack "compose"
  set the rect of stack "compose" to 100,100,340,170
  go stack "compose"
  set the typingRate to 0
  create field "f"
  set the rect of field "f" to 10,10,230,50
  set the textSize of field "f" to 18
  set the script of field "f" to url "file:field.txt"
end startUp
EOF2
cat > field.txt <<'EOF2'
on functionKey n
  put "F" & n & ":" && me && "(" & the length of the unicodeText of me & ")"
end functionKey
EOF2
cat > ev.txt <<'EOF2'
click 200 130
type ab
preedit 1 k
key 0xffbe
preedit 2 ka
key 0xffbe
preedit 1 か
preedit 1 かな
key 0xffbe
compose 仮名
key 0xffbe
type c
key 0xffbe
preedit 1 x
key 0xffbe
preedit 0
key 0xffbe
key backspace
key 0xffbe
close
EOF2
DZEVENTS=ev.txt timeout 120 dz s.dz
echo "status $?"
# The window while composing: its last picture before it closes.
mkdir shots
printf 'click 200 130\ntype ab\npreedit 2 ŝaŭ\nclose\n' > shot.txt
DZEVENTS=shot.txt DZSNAPSHOTS=shots timeout 120 dz s.dz
echo "status $?"
last=$(ls shots | sort -t- -k2 -n | tail -1)
compare -metric AE "$here/preedit.png" "shots/$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "shots/$last" "$DZ_KEEP_PICTURES/preedit.png"
exit 0
