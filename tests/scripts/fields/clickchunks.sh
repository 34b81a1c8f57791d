# The click and pointer functions over a field: what a click at a word of
# a field with known text leaves in clickText, clickChunk, clickLine,
# clickCharChunk, clickChar and clickField, the same functions of the
# pointer (mouseText ...) where the pointer rests, a list field's line,
# the functions as chunks that are read and changed, and the pointer moved
# over the field by injected events (its mouseMove handler reads them).
cd "$DZ_TEST_WORK" || exit 2
cat > c.dz <<'DZ'
on startUp
  create stack "w"
  set the rect of stack "w" to 100,50,400,300
  go stack "w"
  put "before any click: [" & the clickText & "][" & the clickChunk & "][" & the clickLine & "][" & the clickField & "]"
  create field "f"
  set the rect of field "f" to 10,10,290,120
  set the lockText of field "f" to true
  put "alpha beta gamma" & return & "delta epsilon" & return & "zeta eta theta" into field "f"
  set the script of field "f" to url "file:h.dz"
  create field "list"
  set the rect of field "list" to 10,130,290,230
  set the listBehavior of field "list" to true
  put "red" & return & "green" & return & "blue" into field "list"
  repeat for each item c in "word 2 of line 1,word 1 of line 2,word 3 of line 3,char 3 of line 2"
    do "select" && c && "of field 1"
    put the selectedLoc into where
    put c && "at" && where
    clickat where, c
  end repeat
  -- the click functions as chunks: read, styled and replaced
  select word 2 of line 2 of field 1
  clickat the selectedLoc, "word 2 of line 2"
  set the textStyle of the clickChunk to "bold"
  put "styled:" && the textStyle of word 2 of line 2 of field 1 && "/" && the textStyle of word 1 of line 2 of field 1
  put "EPSILON" into the clickChunk
  put "replaced:" && line 2 of field 1
  put "line of the click:" && the clickLine
  -- a click below the text, and on a list field's line
  click at 150,115
  put "below the text: [" & the clickText & "][" & the clickChunk & "] field:" && the clickField
  click at 30,160
  put "list: [" & the clickText & "][" & the clickLine & "] hilited:" && the hilitedLines of field "list" && "selected:" && the selectedText && "/" && the selectedLine
  -- HyperCard addressing names a card field so
  set the hcAddressing of stack "w" to true
  put "hc:" && the clickField && "/" && the clickChunk
  set the hcAddressing of stack "w" to false
  click at 350,200
  put "off the field:" && the clickField
end startUp

-- Clicks a little inside the character at a location (the top left of a
-- character, as the selectedLoc gives it).
on clickat where, what
  click at (item 1 of where + 3), (item 2 of where + 8)
  put what & ": clickText" && the clickText && "/ clickChar" && the clickChar && "/ clickChunk" && the clickChunk && "/ clickCharChunk" && the clickCharChunk && "/ clickLine" && the clickLine && "/ clickField" && the clickField
end clickat
DZ
cat > h.dz <<'DZ'
on mouseMove
  -- a move over no text says nothing
  if the mouseLine is empty then exit mouseMove
  put "move over" && the short name of the target & ":" && the mouseText && "/" && the mouseChar && "/" && the mouseChunk && "/" && the mouseCharChunk && "/" && the mouseLine
end mouseMove
DZ
cat > ev.txt <<'EOF'
move 121 73
move 122 74
move 160 89
move 300 200
close
EOF
DZEVENTS=ev.txt timeout 60 dz c.dz
echo "status $?"
