# Every style of graphic drawn on a card through the card's drawing: fills,
# outlines of several line sizes, an arc and a sector, regular polygons,
# markers, arrowheads, dashes, a curve, separated runs and labels; first
# anti-aliased, then the same shapes with antialiased off (dashes show as
# the pen's stripes there). Each picture is compared with its reviewed one.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'EOF'
on startUp
  create stack "shapes"
  set the rect of stack "shapes" to 100,100,580,460
  go stack "shapes"
  set the backgroundColor of this card to "#f4f4f4"
  make "rect", "rectangle", "10,10,110,90"
  set the lineSize of graphic "rect" to 2
  set the filled of graphic "rect" to true
  set the backgroundColor of graphic "rect" to "#a0c8f0"
  make "round", "roundrect", "130,10,230,90"
  set the lineSize of graphic "round" to 3
  set the roundRadius of graphic "round" to 30
  set the filled of graphic "round" to true
  set the backgroundColor of graphic "round" to "#f0d0a0"
  set the foregroundColor of graphic "round" to "#804000"
  make "sector", "arc", "250,10,350,90"
  set the filled of graphic "sector" to true
  set the backgroundColor of graphic "sector" to "#c0f0c0"
  set the startAngle of graphic "sector" to 30
  set the arcAngle of graphic "sector" to 120
  make "ring", "oval", "370,10,470,90"
  set the lineSize of graphic "ring" to 4
  set the dashes of graphic "ring" to "10,6"
  set the foregroundColor of graphic "ring" to "#2040a0"
  make "poly", "polygon", "0,0,10,10"
  set the points of graphic "poly" to "20,120" & return & "90,110" & return & "100,180" & return & "40,190"
  set the filled of graphic "poly" to true
  set the backgroundColor of graphic "poly" to "#ffe080"
  set the markerPoints of graphic "poly" to "-3,-3" & return & "3,-3" & return & "3,3" & return & "-3,3"
  set the markerFilled of graphic "poly" to true
  set the markerColor of graphic "poly" to "#a00000"
  set the markerFillColor of graphic "poly" to "#ff8080"
  make "arrows", "line", "0,0,10,10"
  set the points of graphic "arrows" to "130,190" & return & "220,120"
  set the lineSize of graphic "arrows" to 3
  set the startArrow of graphic "arrows" to true
  set the endArrow of graphic "arrows" to true
  set the foregroundColor of graphic "arrows" to "#006060"
  make "curve", "curve", "0,0,10,10"
  put empty into pts
  repeat with i = 0 to 40
    put 250 + i * 2 & "," & round(150 + 30 * sin(i / 40 * 2 * pi)) & return after pts
  end repeat
  set the points of graphic "curve" to pts
  set the lineSize of graphic "curve" to 2
  set the foregroundColor of graphic "curve" to "#800080"
  make "pent", "regular", "370,110,470,200"
  set the polySides of graphic "pent" to 5
  set the angle of graphic "pent" to 270
  set the filled of graphic "pent" to true
  set the backgroundColor of graphic "pent" to "#d0b0f0"
  set the lineSize of graphic "pent" to 2
  make "diamond", "regular", "10,220,110,300"
  make "square", "regular", "130,220,230,300"
  set the angle of graphic "square" to 45
  set the lineSize of graphic "square" to 3
  set the dashes of graphic "square" to "6,4"
  make "runs", "polygon", "0,0,10,10"
  set the points of graphic "runs" to "250,220" & return & "340,220" & return & return & "250,250" & return & "340,290"
  set the lineSize of graphic "runs" to 5
  set the roundEnds of graphic "runs" to false
  make "words", "text", "370,220,470,300"
  set the label of graphic "words" to "Graphic" & return & "label"
  set the showBorder of graphic "words" to true
  set the borderColor of graphic "words" to "#606060"
  make "thin", "oval", "10,310,230,350"
  set the lineSize of graphic "thin" to 1
  set the showName of graphic "thin" to true
  set the textStyle of graphic "thin" to "underline"
  make "half", "oval", "250,310,470,350"
  set the style of graphic "half" to "arc"
  set the arcAngle of graphic "half" to 180
  set the lineSize of graphic "half" to 2
  wait 0 ticks
  repeat with i = 1 to the number of graphics
    set the antialiased of graphic i to false
  end repeat
  wait 0 ticks
  close stack "shapes"
end startUp

on make nm, st, r
  create graphic nm
  set the style of graphic nm to st
  set the rect of graphic nm to r
end make
EOF
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
for n in 1 2; do
  compare -metric AE "$here/styles_$n.png" shots/window1-$n.png null: 2>&1
  echo
  [ -n "$DZ_KEEP_PICTURES" ] && cp shots/window1-$n.png "$DZ_KEEP_PICTURES/styles_$n.png"
done
exit 0
