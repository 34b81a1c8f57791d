# Characters that no font of the run has (the tests' fonts are DejaVu,
# which lacks Japanese) print as the missing glyph, yet each extracts from
# the PDF as its own character, not as the first one that glyph stood for.
cd "$DZ_TEST_WORK" || exit 2
printf '\346\227\245\346\234\254 caf\303\251\n' > in.txt
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,400,300
  go stack "p"
  create field "f"
  set the rect of field "f" to 10,10,250,80
  set the unicodeText of field "f" to uniEncode(url "binfile:in.txt", "UTF8")
  set the printCommand to "cat > card.pdf"
  print this card
  put "result:" && the result
end startUp
DZ
dz p.dz
pdftotext card.pdf - | grep -v "^.$" | grep .
