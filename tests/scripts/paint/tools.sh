# Each paint tool driven as a user would, by choosing it and dragging (or
# clicking) across an image: brush, pencil, eraser, spray, bucket,
# rectangle, oval, line, curve, polygon, regular polygon, rounded
# rectangle, with colours, line sizes, filled shapes, a brush pattern and
# the third button's erasing. The window's pixels are compared with the
# reviewed picture.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
mkdir shots
cat > s.dz <<'DZ'
on cell n
  create image ("cell" & n)
  put (n - 1) mod 4 into c
  put (n - 1) div 4 into r
  set the rect of it to 8 + c * 104, 8 + r * 104, 104 + c * 104, 104 + r * 104
end cell

on startUp
  create stack "paint"
  set the rect of stack "paint" to 100,100,524,424
  go stack "paint"
  set the backgroundColor of this card to "#d8d8d8"
  repeat with n = 1 to 12
    cell n
  end repeat
  -- 1: brush strokes in two colours
  choose brush tool
  set the brushColor to "#c02020"
  drag from 16,16 to 96,96
  set the brushColor to "#2040c0"
  drag from 16,96 to 96,16
  -- 2: pencil zigzag
  choose pencil tool
  set the penColor to "#000080"
  drag from 116,20 to 140,90
  drag from 140,90 to 168,20
  drag from 168,20 to 196,90
  -- 3: a green picture the eraser cuts through (the card shows)
  choose bucket tool
  set the brushColor to "#30a030"
  click at 250,50
  choose eraser tool
  drag from 230,40 to 290,70
  -- 4: spray
  choose spray tool
  set the brushColor to "#a000a0"
  drag from 330,30 to 360,60
  drag from 360,60 to 380,90
  drag from 380,90 to 340,90
  -- 5: an outline the bucket fills inside and out
  choose rectangle tool
  set the lineSize to 2
  set the penColor to "black"
  drag from 28,132 to 84,188
  choose bucket tool
  set the brushColor to "#f0d020"
  click at 56,160
  set the brushColor to "#60c0e0"
  click at 14,116
  -- 6: a filled rectangle with a thick outline
  choose rectangle tool
  set the filled to true
  set the lineSize to 3
  set the brushColor to "#f08000"
  drag from 124,124 to 196,176
  -- 7: ovals, filled and not
  choose oval tool
  set the filled to false
  set the lineSize to 2
  set the penColor to "#800080"
  drag from 228,120 to 300,196
  set the filled to true
  set the brushColor to "#80e080"
  set the lineSize to 1
  drag from 244,148 to 284,172
  -- 8: thick lines, one held to 22.5 degrees with shift
  choose line tool
  set the lineSize to 5
  set the penColor to "#006000"
  drag from 332,124 to 400,140
  set the lineSize to 1
  set the penColor to "black"
  drag from 332,196 to 400,160 with shiftKey
  -- 9: curve strokes
  choose curve tool
  set the filled to false
  set the lineSize to 3
  set the penColor to "#8b4513"
  drag from 20,228 to 60,300
  drag from 60,228 to 96,300
  -- 10: a filled polygon closed on its first vertex
  choose polygon tool
  set the filled to true
  set the lineSize to 2
  set the brushColor to "#ff8080"
  set the penColor to "#800000"
  click at 124,228
  click at 196,236
  click at 168,296
  click at 124,228
  -- 11: a filled hexagon and a rounded rectangle
  choose regular polygon tool
  set the polySides to 6
  set the brushColor to "#8080ff"
  drag from 248,244 to 272,244
  choose round rect tool
  set the filled to false
  set the lineSize to 1
  set the penColor to "black"
  drag from 228,276 to 300,304
  -- 12: a brush pattern: a checker picture as the fill of a rectangle and
  -- of brush strokes, and the third button drawing white and clear
  create image "checker"
  set the rect of image "checker" to 0,0,8,8
  put empty into d
  repeat with y = 0 to 7
    repeat with x = 0 to 7
      if (x div 2 + y div 2) mod 2 is 0 then put numToChar(0) & numToChar(200) & numToChar(0) & numToChar(0) after d
      else put numToChar(0) & numToChar(255) & numToChar(255) & numToChar(255) after d
    end repeat
  end repeat
  set the imageData of image "checker" to d
  hide image "checker"
  set the brushPattern to the id of image "checker"
  choose rectangle tool
  set the filled to true
  drag from 332,220 to 400,264
  choose brush tool
  drag from 336,290 to 396,290
  choose line tool
  set the lineSize to 4
  drag with button 3 from 332,242 to 400,242
  choose browse tool
  wait 0 ticks
  close stack "paint"
end startUp
DZ
DZSNAPSHOTS=shots dz s.dz
echo "status $?"
# Each click shows the window; the last picture is the finished one.
last=shots/$(ls shots | sort -V | tail -1)
compare -metric AE "$here/tools.png" "$last" null: 2>&1
echo
[ -n "$DZ_KEEP_PICTURES" ] && cp "$last" "$DZ_KEEP_PICTURES/tools.png"
exit 0
