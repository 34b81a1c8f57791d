# The outside pairs of small HTML files and the RTF that LibreOffice writes
# for each (tests/data/text/styled): both are read into a field and
# the texts and the text styles (bold, italic, underline, strikeout, sub
# and sup, in order) are compared. LibreOffice ends its RTF with "\par", so
# a last empty line of the RTF's text is not counted. Where they differ it
# is by what the HTML reader leaves out: "s", "del", "ins" and "span" with
# its CSS are not among its tags (01, 03); HTML size numbers and RTF half
# points map to different point sizes and LibreOffice sets a font on every
# run (styles compared without fonts, sizes and colours); headings add
# blank lines and LibreOffice writes list bullets and a tab (04); the HTML
# reader takes its bytes as Latin-1 (no UTF-8) and knows only the Latin-1
# entities, while the RTF holds the Unicode characters (05); RTF link
# fields give their shown text only, and the image is not in the RTF (06).
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
data="$here/../../data/text/styled"
[ -d "$data" ] || { echo "styled_pairs: no test data at $data"; exit 1; }
for f in "$data"/*.html; do basename "$f" .html; done > names
cat > s.dz <<EOF2
on startUp
  create field "a"
  repeat for each line n in url "binfile:names"
    set the htmlText of field "a" to url ("binfile:$data/" & n & ".html")
    put the text of field "a" into url ("binfile:" & n & ".html.txt")
    put the htmlText of field "a" into url ("binfile:" & n & ".html.htm")
    set the rtfText of field "a" to url ("binfile:$data/" & n & ".rtf")
    put the text of field "a" into url ("binfile:" & n & ".rtf.txt")
    put the htmlText of field "a" into url ("binfile:" & n & ".rtf.htm")
  end repeat
end startUp
EOF2
dz s.dz || { echo "styled_pairs: dz failed"; exit 1; }
styles() {
  grep -o '</\?\(b\|i\|u\|strike\|sub\|sup\)>' "$1" | tr -d '\n'
}
while read -r n; do
  # the text of the RTF without its last empty line
  printf '%s' "$(cat "$n.rtf.txt")" > rtf
  printf '%s' "$(cat "$n.html.txt")" > html
  if cmp -s html rtf; then text=same; else text=differs; fi
  if [ "$(styles "$n.html.htm")" = "$(styles "$n.rtf.htm")" ]; then
    st=same
  else
    st=differ
  fi
  echo "$n: text $text, styles $st ($(styles "$n.html.htm" | wc -c) and $(styles "$n.rtf.htm" | wc -c) bytes of tags)"
done < names
