# A printed card looks like the card on the screen: the page that pdftoppm
# renders at 72 dpi, cut to the card, matches the card's snapshot (shapes,
# fills, colours and an image; no text, whose rasterising differs between
# the two renderers).
cd "$DZ_TEST_WORK" || exit 2
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,340,260
  go stack "p"
  set the backgroundColor of this card to "#e0e8f0"
  create graphic "box"
  set the rect of graphic "box" to 10,10,110,70
  set the filled of graphic "box" to true
  set the backgroundColor of graphic "box" to "#f0c080"
  set the lineSize of graphic "box" to 2
  create graphic "oval"
  set the style of graphic "oval" to "oval"
  set the rect of graphic "oval" to 120,20,230,140
  set the lineSize of graphic "oval" to 3
  set the filled of graphic "oval" to true
  set the backgroundColor of graphic "oval" to "#80c0a0"
  set the foregroundColor of graphic "oval" to "#804000"
  create graphic "line"
  set the style of graphic "line" to "line"
  set the points of graphic "line" to "20,150" & return & "110,90"
  set the lineSize of graphic "line" to 2
  set the foregroundColor of graphic "line" to "#2040a0"
  create image "i"
  set the rect of image "i" to 30,100,46,116
  put empty into d
  repeat with k = 0 to 255
    put numToChar(0) & numToChar(k) & numToChar(255 - k) & numToChar(80) after d
  end repeat
  set the imageData of image "i" to d
  export snapshot from rect "0,0,240,160" of this card to file "card.ppm"
  set the printCommand to "cat > card.pdf"
  print this card
  put "print:" && the result
end startUp
DZ
dz p.dz
pdftoppm -r 72 -singlefile card.pdf page
# The card is the one thing on the white page: cut the page to what is not white.
convert page.ppm -trim +repage printed.ppm
echo "printed size: $(identify -format '%wx%h' printed.ppm), snapshot size: $(identify -format '%wx%h' card.ppm)"
# Pixels that differ by more than a tenth of the range: the edges of lines
# and ovals, which the two renderers anti-alias apart (the screen centres a
# line on its pen, the page keeps it crisp), at most 3 in 100; anything
# misplaced, missing or coloured apart would take many more.
diff=$(compare -metric AE -fuzz 10% printed.ppm card.ppm null: 2>&1)
if [ "$diff" -le $((240 * 160 * 3 / 100)) ]; then echo "pixels apart: only edges"; else echo "pixels apart: $diff"; fi
