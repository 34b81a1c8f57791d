# A restyle of most of a field's text lays the whole text out again when
# the layout is next read, and edits made meanwhile (small restyles, lines
# replaced) leave it waiting. Field a, a scrolling field, is restyled in
# long ranges, each reader of the layout read after a long restyle of its
# own; field b gets the same styles through its htmlText in one edit.
# Both report their formatted sizes, text, page heights and styled text
# after each step; the two fields drawn side by side are pixel for pixel
# alike (ImageMagick's compare), and the text saved and opened again
# reads back the same.
cd "$DZ_TEST_WORK" || exit 2
cat > r.dz <<'DZ'
on startUp
  create stack "most"
  set the rect of stack "most" to 100,100,560,400
  go stack "most"
  create field "a"
  set the rect of field "a" to 10,10,220,290
  set the style of field "a" to "scrolling"
  create field "b"
  set the rect of field "b" to 230,10,440,290
  set the style of field "b" to "scrolling"
  repeat with i = 1 to 12
    put "line" && i && "of some words that wrap" & return after t
  end repeat
  put t into field "a"
  put t into field "b"
  get the formattedHeight of field "a"
  set the textStyle of word 2 of line 3 of field "a" to "bold"
  set the textStyle of line 1 to 12 of field "a" to "italic"
  set the textSize of word 1 of line 5 of field "a" to 18
  put "replaced while waiting" into line 7 of field "a"
  set the textStyle of char 1 to 4 of line 9 of field "a" to "underline"
  set the htmlText of field "b" to the htmlText of field "a"
  report "most restyled, then small edits"
  -- the readers one by one, each after a long restyle of its own
  set the textSize of char 1 to -1 of field "a" to 14
  put "formattedWidth" && the formattedWidth of field "a"
  set the textSize of line 2 to 12 of field "a" to 16
  set the textSize of line 1 to 12 of field "a" to 16
  set the textSize of line 1 of field "a" to 14
  put "formattedHeight" && the formattedHeight of field "a"
  set the textStyle of line 1 to 12 of field "a" to "bold"
  put "pageHeights" && replaceText(the pageHeights of field "a", return, ",")
  set the textFont of line 1 to 12 of field "a" to "DejaVu Serif"
  put "formattedText" && the number of lines of the formattedText of field "a"
  set the textSize of char 1 to -1 of field "a" to 12
  set the textSize of line 1 to 2 of field "a" to 18
  set the vScroll of field "a" to 40
  put "vScroll" && the vScroll of field "a"
  set the vScroll of field "a" to 0
  set the textColor of line 1 to 12 of field "a" to "blue"
  put "textStyle" && the textStyle of line 6 of field "a"
  put "textSize" && the textSize of line 2 of field "a"
  set the htmlText of field "b" to the htmlText of field "a"
  report "read after long restyles"
  set the textStyle of line 1 to 12 of field "a" to "plain"
  set the htmlText of field "b" to the htmlText of field "a"
  wait 0 ticks
  export snapshot from rect "0,0,460,300" of this card to file "card.ppm"
  put "snapshot" && the result
  set the textSize of line 1 to 12 of field "a" to 20
  put the rtfText of field "a" into rtf
  put the styledText of field "a" into styled
  save stack "most" as "most.stack"
  close stack "most"
  go stack "most.stack"
  put "reopened" && (the rtfText of field "a" is rtf) && (the styledText of field "a" is styled) && the formattedHeight of field "a"
end startUp

on report what
  put "--" && what
  repeat for each word w in "a b"
    put w & ":" && the formattedHeight of field w && the formattedWidth of field w && replaceText(the pageHeights of field w, return, ",")
    put "[" & replaceText(the formattedText of field w, return, "|") & "]"
  end repeat
  put "same htmlText" && (the htmlText of field "a" is the htmlText of field "b")
end report
DZ
dz r.dz
echo "status $?"
convert card.ppm -crop 220x290+5+5 +repage a.png
convert card.ppm -crop 220x290+225+5 +repage b.png
compare -metric AE a.png b.png null: 2>&1; echo " pixels differ between the fields"
