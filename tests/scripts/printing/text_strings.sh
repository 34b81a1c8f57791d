# Printed text goes out as one string a line, a byte a character, placed
# where the engine's pen puts each character (no adjustment between them):
# characters the string syntax reserves are escaped, a line whose characters
# outnumber one font's 255 codes moves on to the next font in the middle, and
# every character extracts as itself.
cd "$DZ_TEST_WORK" || exit 2
python3 - > in.txt <<'PY'
import sys
chars = [chr(c) for c in list(range(0x100, 0x180)) + list(range(0x391, 0x3AA)) +
         list(range(0x3B1, 0x3CA)) + list(range(0x410, 0x450))]
lines = ["Plain (round) \\back\\ text", "Say (aaa) and (bbb) then stop"]
lines += ["".join(chars[i:i + 40]) for i in range(0, len(chars), 40)]
sys.stdout.write("\n".join(lines))
PY
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,700,400
  go stack "p"
  create field "f"
  set the rect of field "f" to 10,10,590,290
  set the dontWrap of field "f" to true
  set the unicodeText of field "f" to uniEncode(url "binfile:in.txt", "UTF8")
  set the printCommand to "cat > card.pdf"
  print this card
  put "result:" && the result
end startUp
DZ
dz p.dz
qpdf --qdf --object-streams=disable card.pdf plain.pdf
echo "lines with adjustments: $(grep -a -c '^BT.*TJ' plain.pdf)"
grep -a -o '(Plain .*)Tj' plain.pdf
echo "fonts: $(grep -a -o '/F[0-9]* 14 Tf' plain.pdf | sort -u | wc -l)"
pdftotext -nopgbrk card.pdf out.txt
printf '\n\n' >> in.txt
cmp in.txt out.txt && echo "the text extracts as it was put"
