# Printed text goes out as one string a line, a byte a character, placed
# where the engine's pen puts each character (no adjustment between them):
# characters the string syntax reserves are escaped, a line whose characters
# outnumber one font's 255 codes moves on to the next font in the middle, and
# every character extracts as itself. Lines one after another share their
# drawing state, yet each keeps its own colour.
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
  set the textColor of line 2 of field "f" to "red"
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
# The colour of each of the first four lines: the ink in the box of its
# first word on a 72 dpi page (one pixel a point, as the boxes).
pdftoppm -r 72 -singlefile card.pdf card
pdftotext -bbox card.pdf words.html
python3 - card.ppm words.html <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
head = data.split(b"\n", 3)
w, h = map(int, head[1].split())
px = head[3]
boxes = re.findall(r'xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)<',
                   open(sys.argv[2], encoding="utf-8").read())
firsts = [b for b in boxes if b[4] in ("Plain", "Say", "ĀāĂ")][:2]
lines = sorted(set(float(b[1]) for b in boxes))[:4]
names = []
for top in lines:
    x0, y0, x1, y1 = [float(v) for v in next(b for b in boxes if float(b[1]) == top)[:4]]
    red = black = 0
    for y in range(int(y0), int(y1)):
        for x in range(int(x0), int(x1)):
            r, g, b = px[3 * (y * w + x):3 * (y * w + x) + 3]
            red += r > 160 and g < 100 and b < 100
            black += r < 100 and g < 100 and b < 100
    names.append("red" if red > 3 * black else "black" if black > 3 * red else "mixed")
print("line colours:", " ".join(names))
PY
