# Restyles lay their paragraphs out when the layout is next read (a loop
# of restyles lays each out once); every reader of the layout sees what
# text styled in one go gives. Field a is restyled run by run (runs set
# twice, split and merged again), field b gets the same styles through its
# htmlText in one edit; both report their formatted sizes, text and page
# heights after restyles mixed with lines replaced, deleted and sorted.
# The scroll of a field made shorter follows at once. The sizes and the
# location of the selection read after a restyle, and the two fields
# drawn side by side, pixel for pixel alike (ImageMagick's compare).
cd "$DZ_TEST_WORK" || exit 2
cat > r.dz <<'DZ'
on startUp
  create stack "later"
  set the rect of stack "later" to 100,100,560,400
  go stack "later"
  create field "a"
  set the rect of field "a" to 10,10,220,290
  create field "b"
  set the rect of field "b" to 230,10,440,290
  repeat with i = 1 to 12
    put "line" && i && "of some words that wrap" & return after t
  end repeat
  put t into field "a"
  put t into field "b"
  get the formattedHeight of field "a"
  repeat with i = 1 to 12 step 2
    set the textStyle of line i of field "a" to "bold"
    set the textSize of word 2 of line i of field "a" to 18
    set the textStyle of word 3 to 4 of line i of field "a" to "italic"
    set the textStyle of word 3 to 4 of line i of field "a" to "bold"
  end repeat
  set the textColor of line 4 of field "a" to "red"
  set the textSize of char 3 to 8 of line 6 of field "a" to 24
  set the textSize of char 3 to 8 of line 6 of field "a" to empty
  set the htmlText of field "b" to the htmlText of field "a"
  report "restyled"
  repeat for each word w in "a b"
    set the textSize of line 3 of field w to 24
    put "short" into line 2 of field w
    set the textStyle of line 8 of field w to "plain"
    delete line 7 to 9 of field w
  end repeat
  report "a line replaced and lines deleted after restyles"
  repeat for each word w in "a b"
    set the textSize of line 5 of field w to 9
    sort lines of field w
    set the textStyle of line 1 of field w to "underline"
  end repeat
  report "sorted between restyles"
  set the vScroll of field "a" to 1000
  put "scrolled" && the vScroll of field "a"
  set the textSize of line 1 to 6 of field "a" to 9
  put "made shorter" && the vScroll of field "a"
  set the vScroll of field "a" to 0
  set the textSize of line 1 to 6 of field "b" to 9
  report "shorter"
  -- the readers one by one, each after a restyle of its own
  set the textSize of line 2 of field "a" to 20
  put "formattedWidth" && the formattedWidth of field "a"
  set the textSize of line 2 of field "a" to 22
  put "formattedHeight" && the formattedHeight of field "a"
  set the textSize of line 2 of field "a" to 24
  put "pageHeights" && replaceText(the pageHeights of field "a", return, ",")
  set the textSize of line 2 of field "a" to 26
  set the textColor of word 1 of line 1 of field "a" to "blue"
  set the htmlText of field "b" to the htmlText of field "a"
  set the textStyle of word 1 of line 3 of field "a" to "bold"
  set the textStyle of word 1 of line 3 of field "b" to "bold"
  wait 0 ticks
  export snapshot from rect "0,0,460,300" of this card to file "card.ppm"
  put "snapshot" && the result
  set the textSize of line 2 of field "a" to 28
  select word 2 of line 3 of field "a"
  put "selectedLoc" && the selectedLoc
  set the textSize of line 2 of field "a" to 12
  put "selected after a restyle" && the selectedLoc && the selectedChunk
  close stack "later"
end startUp

on report what
  put "--" && what
  repeat for each word w in "a b"
    put w & ":" && the formattedHeight of field w && the formattedWidth of field w && replaceText(the pageHeights of field w, return, ",")
    put "[" & replaceText(the formattedText of field w, return, "|") & "]"
  end repeat
end report
DZ
dz r.dz
echo "status $?"
convert card.ppm -crop 220x290+5+5 +repage a.png
convert card.ppm -crop 220x290+225+5 +repage b.png
compare -metric AE a.png b.png null: 2>&1; echo " pixels differ between the fields"
