# A huge file put in a font's place (a sparse file of 256 MB) is refused by
# its size before a byte of it is read: only that font's glyphs are lost,
# the text in it still measures and prints, and the file is never read
# (its access time stays where the test set it). The fonts are private
# copies in a folder of the test's.
. ./privatefonts.inc
command -v fc-match >/dev/null || { echo "fc-match is missing" >&2; exit 77; }
sans=$(fc-match -f '%{file}' "DejaVu Sans")
serif=$(fc-match -f '%{file}' "DejaVu Serif")
[ -f "$sans" ] && [ -f "$serif" ] || { echo "no DejaVu fonts to copy" >&2; exit 77; }
cd "$DZ_TEST_WORK" || exit 2
# Whether a read shows in the access time here (not on a noatime mount).
echo probe > probe
touch -a -d 2000-01-01 probe
cat probe >/dev/null
[ "$(stat -c %X probe)" != "$(date -d 2000-01-01 +%s)" ] ||
  { echo "reads leave no access time here" >&2; exit 77; }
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
  -- the folder keeps its time, so the font cache still lists the font
  get shell("touch -r fonts fonts.time && rm fonts/Private.ttf && truncate -s 256M fonts/Private.ttf && touch -a -d 2000-01-01 fonts/Private.ttf && touch -r fonts.time fonts")
  create field "f"
  set the rect of field "f" to 10,10,290,60
  set the textFont of field "f" to "DejaVu Sans"
  put "Sans" into field "f"
  put "sans measured:" && (the formattedWidth of field "f" > 0)
  set the printCommand to "cat > card.pdf"
  print this card
  put "printed: [" & the result & "]"
end startUp
DZ
FONTCONFIG_FILE="$DZ_TEST_WORK/fonts.conf" timeout 120 dz p.dz
echo "status $?"
if [ "$(stat -c %X fonts/Private.ttf)" = "$(date -d 2000-01-01 +%s)" ]; then
  echo "the huge file was not read"
else
  echo "the huge file was read"
fi
exit 0
