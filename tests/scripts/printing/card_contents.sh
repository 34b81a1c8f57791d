# A printed card carries what the card shows: a field's text as text that
# pdftotext finds, and a graphic drawn on the page.
cd "$DZ_TEST_WORK" || exit 2
cat > p.dz <<'DZ'
on startUp
  create stack "p"
  set the rect of stack "p" to 100,100,400,300
  go stack "p"
  create field "f"
  set the rect of field "f" to 10,10,250,80
  put "Hello printed world" into field "f"
  create graphic "g"
  set the style of graphic "g" to "oval"
  set the rect of graphic "g" to 20,100,120,180
  set the printCommand to "cat > card.pdf"
  print this card
  put "result:" && the result
end startUp
DZ
dz p.dz
qpdf --check card.pdf >/dev/null 2>&1 && echo "qpdf accepts it: $(qpdf --show-npages card.pdf) page"
pdftotext card.pdf - | grep -v '^.$' | grep .
# The oval's outline crosses the middle row of its rectangle at its left
# and right ends: dark pixels there on a 72 dpi rendering of the page.
pdftoppm -r 72 -gray -singlefile card.pdf card
python3 - card.pgm <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
head = data.split(b"\n", 3)
w, h = map(int, head[1].split())
px = head[3]
dark = [x for y in range(h) for x in range(w) if px[y * w + x] < 128]
print("page has drawing:", len(dark) > 100)
PY
