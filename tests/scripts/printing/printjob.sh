# The jobs' files are PDF documents that qpdf accepts, with the pages the
# layout asks for, the cards' borders where the layout puts them.
dz printjob.dz "$DZ_TEST_WORK"
for f in one three marked job; do
  if qpdf --check "$DZ_TEST_WORK/$f.pdf" >/dev/null 2>&1; then
    echo "$f: $(qpdf --show-npages "$DZ_TEST_WORK/$f.pdf") pages"
  else
    echo "$f: not a valid PDF"
  fi
done
# A page at 18 pixels an inch: the border of the first card's frame.
pdftoppm -r 18 -gray -singlefile "$DZ_TEST_WORK/one.pdf" "$DZ_TEST_WORK/one"
python3 - "$DZ_TEST_WORK/one.pgm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
head = data.split(b"\n", 3)
w, h = map(int, head[1].split())
pixels = head[3]
dark = [(x, y) for y in range(h) for x in range(w) if pixels[y * w + x] < 128]
xs = [x for x, _ in dark]; ys = [y for _, y in dark]
print("page", w, "x", h, "border from", (min(xs), min(ys)), "to", (max(xs), max(ys)))
PY
