# Field records: fields of several kinds (a background field with text on
# each card, a shared one, tab stops, margins, indent, list, scrolling) are
# saved, read back with every property and text intact, and saved again
# to the same bytes; a password-protected stack the same, with the text of
# its paragraphs scrambled in the file.
mkdir -p "$DZ_TEST_WORK/fr" && cd "$DZ_TEST_WORK/fr" || exit 2
cat > make.dz <<'DZ'
on startUp
  create stack "Fields"
  go stack "Fields"
  create field "plain"
  put "first line" & return & "second line" & return & return & "after a blank" into field "plain"
  set the tabStops of field "plain" to "30,70"
  set the margins of field "plain" to "3,4,5,6"
  set the firstIndent of field "plain" to 9
  set the label of field "plain" to "Plain"
  create field "list"
  set the listBehavior of field "list" to true
  set the style of field "list" to "scrolling"
  put "alpha,beta,gamma" into field "list"
  create field "per card"
  group field "per card"
  set the backgroundBehavior of group 1 to true
  put "card one text secret" into field "per card"
  create field "shared"
  set the sharedText of field "shared" to true
  put "shared words" into field "shared"
  create card "two"
  put "card two text" into field "per card"
  go card 1
  if $2 is "protected" then set the password of stack "Fields" to "open sesame"
  save stack "Fields" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  set the defaultStack to "Fields"
  if $3 is "protected" then set the passkey of stack "Fields" to "open sesame"
  put "plain:" && the number of lines of field "plain" of card 1 && the tabStops of field "plain" of card 1 && \
      the margins of field "plain" of card 1 && the firstIndent of field "plain" of card 1
  put "lines:" && line 3 of field "plain" of card 1 & "|" & line 4 of field "plain" of card 1
  put "list:" && the listBehavior of field "list" of card 1 && the lockText of field "list" of card 1 && \
      the style of field "list" of card 1 && item 2 of field "list" of card 1
  put "per card:" && field "per card" of card 1 & "|" & field "per card" of card 2
  put "shared:" && the sharedText of field "shared" && field "shared" of card 1
  save stack "Fields" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
for kind in plain protected; do
  echo "-- $kind"
  dz make.dz first.dz $kind
  dz reload.dz first.dz second.dz $kind
  cmp first.dz second.dz && echo "second save is equal to the first"
  # the text of the paragraphs is scrambled in a protected file
  grep -c -e 'secret' -e 'shared words' -e 'after a blank' first.dz || true
done
# Old per-card records hold plain text: lines split at line feeds (a run
# of them is one break) when the field first shows it; a 255-byte text
# without terminator reads whole. Read and saved without being shown, a
# plain-text record is written back byte for byte.
dz make.dz first.dz plain >/dev/null
python3 - <<'PY'
d = open('first.dz', 'rb').read()
old = b'\x0b\x00\x00\x00\x00\x0c\x00\x0dshared words\x00'
assert d.count(old) == 1
texts = {'lines.dz': b'\x0eshared\n\nwords\x00',
         'full.dz': b'\xff' + (b'abcdefghij' * 26)[:255]}
for name, body in texts.items():
    open(name, 'wb').write(d.replace(old, b'\x0b\x80\x00\x00\x00' + body))
PY
cat > plain.dz <<'DZ'
on startUp
  put the number of cards of stack $1 into n
  save stack "Fields" as $2
  go stack $1
  put the number of lines of field "shared" && the length of field "shared" && \
      line 1 of field "shared" & "|" & line 2 of field "shared"
  quit
end startUp
DZ
for f in lines full; do
  dz plain.dz $f.dz $f-again.dz | cut -c1-40
  cmp $f.dz $f-again.dz && echo "$f: saved again to the same bytes"
done
