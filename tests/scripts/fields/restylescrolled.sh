# Restyles of a scrolled field with a fixed line height: while its lines
# reach past the view whatever their style, the restyled paragraphs are laid
# out when the layout is next read, and every reader sees what a layout
# made at once gives. Field a is restyled with nothing read in between,
# field b the same way with its height read after each edit (a layout each
# time); both report their scroll, sizes and top lines, no scrollbarDrag
# comes, and the two are drawn pixel for pixel alike (ImageMagick's
# compare). Scrolled near its end, a field whose text a restyle makes
# shorter moves its scroll at once and says so.
command -v convert >/dev/null && command -v compare >/dev/null || exit 77
cd "$DZ_TEST_WORK" || exit 2
cat > r.dz <<'DZ'
on startUp
  create stack "scrolled"
  set the rect of stack "scrolled" to 100,100,560,400
  go stack "scrolled"
  set the script of this card to "on scrollbarDrag v" & return & "put " & quote & "scrollbarDrag " & quote & " & the short name of the target && v" & return & "end scrollbarDrag"
  repeat for each word w in "a b"
    create field w
    set the style of field w to "scrolling"
    set the fixedLineHeight of field w to true
  end repeat
  set the rect of field "a" to 10,10,220,290
  set the rect of field "b" to 230,10,440,290
  repeat with i = 1 to 300
    put "line" && i && "of words that wrap in the field now" & return after t
  end repeat
  put t into field "a"
  put t into field "b"
  set the vScroll of field "a" to 1500
  set the vScroll of field "b" to 1500
  report "scrolled"
  repeat for each word w in "a b"
    set the textStyle of line 5 to 296 of field w to "bold"
    if w is "b" then get the formattedHeight of field w
    set the textSize of line 100 to 140 of field w to 9
    if w is "b" then get the formattedHeight of field w
    set the textSize of word 2 of line 120 of field w to 24
    if w is "b" then get the formattedHeight of field w
    repeat with i = 110 to 130 step 4
      set the textStyle of word 1 of line i of field w to "italic"
      if w is "b" then get the formattedHeight of field w
    end repeat
    set the textStyle of line 2 of field w to "underline"
  end repeat
  report "restyled"
  wait 0 ticks
  export snapshot from rect "0,0,460,300" of this card to file "card.ppm"
  put "snapshot" && the result
  -- near the end the text may become too short for the scroll
  set the vScroll of field "a" to 100000
  put "at the end" && the vScroll of field "a"
  set the textSize of line 1 to 300 of field "a" to 6
  put "made shorter" && the vScroll of field "a" && the formattedHeight of field "a"
  close stack "scrolled"
end startUp

on report what
  put "--" && what
  repeat for each word w in "a b"
    put w & ":" && the vScroll of field w && the formattedHeight of field w && the formattedWidth of field w && the textStyle of line 120 of field w
    put "[" & line 1 to 3 of the formattedText of field w & "]"
  end repeat
end report
DZ
dz r.dz
echo "status $?"
convert card.ppm -crop 220x290+5+5 +repage a.png
convert card.ppm -crop 220x290+225+5 +repage b.png
compare -metric AE a.png b.png null: 2>&1; echo " pixels differ between the fields"
