# Damaged and hostile HyperCard stacks: each import either fails with
# error 263 and says why in hcImportStat, or converts what it can and
# reports the damage there; none crashes, hangs or takes unbounded memory.
# A card list naming a missing page takes the pages in file order; a stack
# without a list takes its cards in the order read. No card is lost: the
# cards a damaged order leaves out (entries too large to read, entries
# that all name one card, cards not listed) follow the listed ones in file
# order, and a picture too large is left out of a stack that imports.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . damagedlist nolist blocklength pageentry0 \
  counts bigpicture runpast contentslength badopcode entrysizeffff samecard \
  someunlisted || exit 2
printf 'plain text, no stack\n' > text.stack
cat > s.dz <<'EOF2'
on startUp
  repeat for each word c in "damagedlist nolist blocklength pageentry0 counts bigpicture runpast contentslength badopcode text"
    put "==" && c
    try
      import stack from file c & ".stack"
      put "imported:" && the cardIDs of stack (c & ".stack")
    catch e
      put "error:" && item 1 of e && item 4 of e
    end try
    put the hcImportStat
  end repeat
  repeat for each word c in "entrysizeffff samecard someunlisted"
    put "==" && c
    import stack from file c & ".stack"
    get the cardIDs of stack (c & ".stack")
    replace return with "," in it
    put the number of cards of stack (c & ".stack") && "cards:" && it
    put "card 2 marked:" && the mark of card 2 of stack (c & ".stack")
    put the hcImportStat
  end repeat
  put "bigpicture:" && the number of images of stack "bigpicture.stack"
  go stack "counts.stack"
  put "go:" && the result
  put "runpast field:" && the htmlText of card field 1 of card 1 of stack "runpast.stack"
  put "badopcode picture:" && the width of image 1 of stack "badopcode.stack" && the height of image 1 of stack "badopcode.stack"
end startUp
EOF2
dz s.dz
echo "status $?"
