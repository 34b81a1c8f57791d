# A HyperCard stack of three cards in one background, built by
# hcwriter.py with its page blocks out of the card list's order: the cards
# come in the list's order, with their names, marks, scripts, fields (text
# per card, shared text, styled runs), buttons and hilites per card.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . cards || exit 2
mv cards.stack Cards.stack
cat > s.dz <<'EOF2'
on startUp
  import stack from file "Cards.stack"
  put "result:" && the result
  put the hcImportStat
  set the defaultStack to "Cards.stack"
  put "stack:" && the short name of this stack && the hcAddressing of this stack && the hcStack of this stack && the width of this stack && the height of this stack
  put "script:" && the script of this stack
  put "cards:" && the cardIDs of this stack
  put "names:" && the cardNames of this stack
  put "marked:" && the mark of card id 101 && the mark of card id 102 && the mark of card id 103
  put "backgrounds:" && the backgroundIDs of this stack && the backgroundNames of this stack
  put "background script:" && the script of background "Main"
  put "first card script:" && the script of card "First"
  put "dontSearch, cantDelete:" && the dontSearch of card "Second" && the cantDelete of card "Second" && the cantDelete of card "First"
  repeat for each line c in the cardIDs of this stack
    go card id c
    put "card" && c & ":" && field "Title" & "|" & field "Shared" & "|" & the hilite of background button "Check"
  end repeat
  go card "First"
  put "field ids:" && the altId of card field "Notes" && the altId of field "Title"
  put "notes:" && card field "Notes"
  put "notes html:" && the htmlText of card field "Notes"
  put "notes font:" && the textFont of card field "Notes" && the textSize of card field "Notes" && the vScrollbar of card field "Notes" && the showBorder of card field "Notes"
  put "sharedText:" && the sharedText of field "Shared" && the lockText of field "Shared"
  put "Go:" && the style of card button "Go" && the hilite of card button "Go" && the sharedHilite of card button "Go" && the showName of card button "Go" && the rect of card button "Go"
  put "Check:" && the style of background button "Check" && the sharedHilite of background button "Check"
  put "counts:" && the number of card buttons && the number of card fields
end startUp
EOF2
dz s.dz
echo "status $?"
