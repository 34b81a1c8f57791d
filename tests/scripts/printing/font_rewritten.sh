# A font file rewritten in place while the engine runs (cp of another file
# over it truncates it first) costs the engine nothing: the faces it read
# keep drawing, new sizes of the family still open, and the card prints
# with its text. The font is a private copy that fontconfig finds in a
# folder of the test's own.
. ./privatefonts.inc
command -v fc-match >/dev/null || { echo "fc-match is missing" >&2; exit 77; }
command -v pdftotext >/dev/null || { echo "pdftotext is missing" >&2; exit 77; }
font=$(fc-match -f '%{file}' "DejaVu Sans")
[ -f "$font" ] || { echo "no DejaVu Sans to copy" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
privatefonts
cp "$font" fonts/Private.ttf
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,400,250
  go stack "p"
  create field "f"
  set the rect of field "f" to 10,10,290,60
  set the textFont of field "f" to "DejaVu Sans"
  set the textSize of field "f" to 12
  put "Before" into field "f"
  put "measured:" && (the formattedWidth of field "f" > 0)
  get shell("head -c 1000 fonts/Private.ttf > small.ttf && cp small.ttf fonts/Private.ttf")
  put "font now" && the number of chars of url "binfile:fonts/Private.ttf" && "bytes"
  put "Quartz jumbles wavy vex" into field "f"
  set the textSize of field "f" to 18
  create field "g"
  set the rect of field "g" to 10,70,290,120
  set the textFont of field "g" to "DejaVu Sans"
  set the textSize of field "g" to 15
  put "Zephyr" into field "g"
  set the printCommand to "cat > card.pdf"
  print this card
  put "printed: [" & the result & "]"
end startUp
DZ
FONTCONFIG_FILE="$DZ_TEST_WORK/fonts.conf" dz p.dz
echo "status $?"
pdftotext card.pdf - | grep .
exit 0
