# A stack in HyperCard 1's layout (shorter block headers, plain contents
# ended by a 0 byte): its cards in the list's order, their text and parts.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . hc1 || exit 2
cat > s.dz <<'EOF2'
on startUp
  go stack "hc1.stack"
  put the result && the cardIDs of this stack && the width of this stack && the height of this stack
  put the script of this stack
  put the backgroundNames of this stack && the mark of card id 11 && the mark of card id 12
  repeat for each line c in the cardIDs of this stack
    put c & ":" && field "Name" of card id c
  end repeat
  put the short name of card button 1 of card "Eleven" && the style of card button 1 of card "Eleven" && the rect of card button 1 of card "Eleven"
end startUp
EOF2
dz s.dz
echo "status $?"
