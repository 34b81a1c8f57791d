# Graphics of every style with every field their records hold (round
# radius, markers, arrows, points with a separator, oval angles, sides,
# dashes, a label, custom properties, one inside a group) save, read back
# with their values and save again to the same bytes. Saved in the 2.4
# format they lose antialiased.
mkdir -p "$DZ_TEST_WORK/graphics" && cd "$DZ_TEST_WORK/graphics" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Shapes"
  set the defaultStack to "Shapes"
  repeat for each item s in "rectangle,roundrect,polygon,curve,oval,regular,line"
    create graphic s
    set the style of graphic s to s
    set the rect of graphic s to 10,10,90,70
  end repeat
  set the roundRadius of graphic "roundrect" to 21
  set the points of graphic "polygon" to "10,10" & return & "80,12" & return & return & "40,60"
  set the markerPoints of graphic "polygon" to "-2,-2" & return & "2,2"
  set the markerLineSize of graphic "polygon" to 2
  set the markerFilled of graphic "polygon" to true
  set the points of graphic "curve" to "1,1" & return & "5,9" & return & "12,4"
  set the arrowSize of graphic "curve" to 7
  set the startArrow of graphic "curve" to true
  set the startAngle of graphic "oval" to 45
  set the arcAngle of graphic "oval" to 200
  set the polySides of graphic "regular" to 7
  set the angle of graphic "regular" to 15
  set the points of graphic "line" to "0,0" & return & "30,40"
  set the dashes of graphic "line" to "5,2,1,2"
  set the label of graphic "rectangle" to "Named box"
  set the showName of graphic "rectangle" to true
  set the antialiased of graphic "oval" to false
  set the cColour of graphic "regular" to "blue"
  create group "holder"
  create graphic "inside" in group "holder"
  set the style of graphic "inside" to "line"
  set the points of graphic "inside" to "100,100" & return & "140,120"
  save stack "Shapes" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  repeat with i = 1 to the number of graphics
    put the short name of graphic i & ":" && the style of graphic i && the rect of graphic i && \
        the antialiased of graphic i
  end repeat
  put the roundRadius of graphic "roundrect"
  put replaceText(the points of graphic "polygon", return, "|") && \
      replaceText(the markerPoints of graphic "polygon", return, "|") && \
      the markerLineSize of graphic "polygon" && the markerFilled of graphic "polygon"
  put replaceText(the points of graphic "curve", return, "|") && the arrowSize of graphic "curve" && \
      the startArrow of graphic "curve"
  put the startAngle of graphic "oval" && the arcAngle of graphic "oval"
  put the polySides of graphic "regular" && the angle of graphic "regular" && the cColour of graphic "regular"
  put the dashes of graphic "line" && the label of graphic "rectangle" && the showName of graphic "rectangle"
  put the owner of graphic "inside" && replaceText(the points of graphic "inside", return, "|")
  save stack "Shapes" as $2
  put "saved again [" & the result & "]"
  if $3 is not empty then
    set the stackFileVersion to $3
    save stack "Shapes" as $4
    put "saved as" && $3 && "[" & the result & "]"
  end if
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz 2.4 old.dz
cmp first.dz second.dz && echo "the second save is equal to the first"
echo "-- the 2.4 file"
dz reload.dz old.dz third.dz
