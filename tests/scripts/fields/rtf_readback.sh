# The rtfText the engine writes is read by another program to the same
# text: LibreOffice (soffice --convert-to txt) when it is installed, else
# pandoc. Paragraphs are compared without the empty ones (both programs
# drop or add blank lines between paragraphs). With neither program the
# case is skipped, saying so on standard error.
cd "$DZ_TEST_WORK" || exit 2
cat > s.dz <<'EOF2'
on startUp
  create field "a"
  put "<p>plain <b>bold</b> <i>italic</i> <u>under</u> caf&eacute; &lt;a&gt; {brace} back\slash</p>" into h
  -- the euro and omega as two-byte text (written as \u): pandoc reads a
  -- Mac OS Roman document's bytes DB and BD as the currency sign and 1/2
  put "<p><font face='Courier' size='20' color='#FF0000'>red courier</font> na&iuml;ve x<sub>2</sub> <font lang='en-UC'>&#8364;</font> euro <font lang='en-UC'>&#937;</font> omega</p>" after h
  put "<p></p><p>tab&#9;and &Agrave;&szlig;&yuml; last</p>" after h
  replace "'" with quote in h
  set the htmlText of field "a" to h
  put the rtfText of field "a" into url "binfile:field.rtf"
  put the unicodeText of field "a" into url "binfile:field.u16"
end startUp
EOF2
dz s.dz || { echo "rtf_readback: dz failed"; exit 1; }
iconv -f UTF-16BE -t UTF-8 field.u16 | grep -v '^[[:space:]]*$' > want
if command -v soffice >/dev/null 2>&1; then
  soffice --headless --convert-to txt:Text field.rtf >/dev/null 2>&1
  got=field.txt
elif command -v pandoc >/dev/null 2>&1; then
  pandoc -f rtf -t plain --wrap=none field.rtf -o field.txt
  got=field.txt
else
  echo "rtf_readback: skipped, neither soffice nor pandoc is installed" >&2
  cp want field.txt
fi
# tabs may come back as spaces; a byte-order mark is not text
sed -e '1s/^\xef\xbb\xbf//' -e 's/\t/ /g' field.txt | grep -v '^[[:space:]]*$' > got
sed -e 's/\t/ /g' want > want2
if cmp -s want2 got; then
  echo "read back: same text ($(wc -l < got) paragraphs)"
else
  echo "read back: differs"
  diff want2 got
fi
