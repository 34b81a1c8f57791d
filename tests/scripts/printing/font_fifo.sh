# A font file that fontconfig still lists, replaced by a FIFO while the
# engine runs, costs only that font's glyphs: the engine never waits on
# the FIFO, the text in that font measures and prints without them, and
# the run goes on. The fonts are private copies in a folder of the test's.
. ./privatefonts.inc
command -v fc-match >/dev/null || { echo "fc-match is missing" >&2; exit 77; }
sans=$(fc-match -f '%{file}' "DejaVu Sans")
serif=$(fc-match -f '%{file}' "DejaVu Serif")
[ -f "$sans" ] && [ -f "$serif" ] || { echo "no DejaVu fonts to copy" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
privatefonts
cp "$sans" fonts/Private.ttf
cp "$serif" fonts/Other.ttf
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,400,250
  go stack "p"
  create field "g"
  set the rect of field "g" to 10,70,290,120
  set the textFont of field "g" to "DejaVu Serif"
  put "Serif" into field "g"
  put "serif measured:" && (the formattedWidth of field "g" > 0)
  get shell("touch -r fonts fonts.time && rm fonts/Private.ttf && mkfifo fonts/Private.ttf && touch -r fonts.time fonts")
  create field "f"
  set the rect of field "f" to 10,10,290,60
  set the textFont of field "f" to "DejaVu Sans"
  put "Sans" into field "f"
  get the formattedWidth of field "f"
  set the printCommand to "cat > card.pdf"
  print this card
  put "printed: [" & the result & "]"
end startUp
DZ
FONTCONFIG_FILE="$DZ_TEST_WORK/fonts.conf" timeout 60 dz p.dz
echo "status $?"
exit 0
