# The same HyperCard stack as a plain file, in MacBinary and in BinHex 4.0
# (lines of 64 characters): the wrapped ones are named by their headers
# and convert to the same cards, text and marks.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . cards macbinary binhex || exit 2
cat > s.dz <<'EOF2'
on startUp
  repeat for each word c in "cards macbinary binhex"
    import stack from file c & ".stack"
    put c & ":" && the result && the short name of the topStack
    put the cardIDs of the topStack
    put the htmlText of card field "Notes" of card "First" of the topStack
    put the mark of card id 102 of the topStack && field "Title" of card id 103 of the topStack
  end repeat
end startUp
EOF2
dz s.dz
echo "status $?"
