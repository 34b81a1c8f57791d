# A snapshot of a card holding a group, a field, graphics and an image is
# the picture that the window shows there: export snapshot writes it (PPM,
# the form without "as") and ImageMagick compares it with the same
# rectangle of the window's pixels (the display's DZSNAPSHOTS hook).
# import snapshot makes an image of it on the card.
cd "$DZ_TEST_WORK" || exit 2
mkdir shots
cat > s.dz <<'DZ'
on startUp
  create stack "pic"
  set the rect of stack "pic" to 100,100,340,260
  go stack "pic"
  set the backgroundColor of this card to "#e8e8f0"
  create group "g"
  set the lockLocation of group "g" to true
  set the rect of group "g" to 10,10,120,90
  set the opaque of group "g" to true
  set the backgroundColor of group "g" to "#a0c0e0"
  set the showBorder of group "g" to true
  set the threeD of group "g" to true
  create field "f"
  set the rect of field "f" to 130,10,230,60
  put "A snapshot" & return & "of a card" into field "f"
  create graphic "oval"
  set the style of graphic "oval" to "oval"
  set the rect of graphic "oval" to 60,60,180,140
  set the lineSize of graphic "oval" to 3
  set the filled of graphic "oval" to true
  set the backgroundColor of graphic "oval" to "#f0c080"
  set the foregroundColor of graphic "oval" to "#804000"
  create graphic "line"
  set the style of graphic "line" to "line"
  set the rect of graphic "line" to 0,0,10,10
  set the points of graphic "line" to "140,150" & return & "230,70"
  set the lineSize of graphic "line" to 2
  set the foregroundColor of graphic "line" to "#2040a0"
  create image "i"
  set the rect of image "i" to 30,100,46,116
  put empty into d
  repeat with k = 0 to 255
    put numToChar(0) & numToChar(k) & numToChar(255 - k) & numToChar(80) after d
  end repeat
  set the imageData of image "i" to d
  set the ink of image "i" to "srcXor"
  wait 0 ticks
  export snapshot from rect "0,0,240,160" of this card to file "card.ppm"
  put "card" && the result
  export snapshot from rect "20,5,200,120" of this card to file "part.ppm"
  put "part" && the result
  import snapshot from rect "20,5,200,120" of this card
  put "imported" && the width of last image && the height of last image
  export last image to file "again.ppm"
  close stack "pic"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
ls shots
compare -metric AE shots/window1-1.png card.ppm null: 2>&1; echo " pixels differ (whole card)"
convert shots/window1-1.png -crop 180x115+20+5 +repage window-part.png
compare -metric AE window-part.png part.ppm null: 2>&1; echo " pixels differ (part)"
compare -metric AE part.ppm again.ppm null: 2>&1; echo " pixels differ (imported image)"
