/*
 * Gathers runs onto a line, measures and draws them, and converts between a text index and a
 * horizontal position. A line only points at the first and last run of a stretch of the
 * paragraph's ring, so forward walks stop at lastblock: the ring may go on with runs of other
 * lines. Each run is measured at its offset from the line's start, which is why the walks carry a
 * running sum.
 */
#include "text/line.h"

#include <algorithm>

#include "text/block.h"
#include "text/paragraph.h"

// One laid-out line for each line of a shown field: a member more takes a
// larger cell of the node pool.
static_assert(sizeof(void *) != 8 || sizeof(DzLine) <= 40,
              "a laid-out line outgrows its 40-byte cell");

void DzLine::takefrom(DzLine *s) {
  // Compared before the fields are overwritten. The wider of both widths is marked, so a line
  // shrinking from 120 to 80 redraws 120; an empty one marks 1, as 0 means unchanged.
  if (firstblock != s->firstblock || lastblock != s->lastblock ||
      width != s->width) {
    dirtywidth = std::max(width, s->width);
    if (dirtywidth == 0)
      dirtywidth = 1;
  }
  firstblock = s->firstblock;
  lastblock = s->lastblock;
  width = s->width;
  ascent = s->ascent;
  descent = s->descent;
  s->firstblock = s->lastblock = nullptr;
  s->width = s->ascent = s->descent = s->dirtywidth = 0;
}

void DzLine::growheight(DzBlock *block, DzFont *fieldfont) {
  ascent = std::max(ascent, block->getascent(fieldfont));
  descent = std::max(descent, block->getdescent(fieldfont));
}

void DzLine::addblock(DzBlock *block, DzFont *fieldfont) {
  lastblock = block;
  // Summed in 32 bits, then capped, so a very wide line cannot wrap round to a small width.
  int32_t w = width + block->getwidth(nullptr, width, fieldfont);
  width = (uint16_t)std::min<int32_t>(w, 65535);
  growheight(block, fieldfont);
  dirtywidth = width;
}

uint16_t DzLine::fitblock(DzBlock *&block, int32_t maxwidth, DzFont *fieldfont,
                          bool &split) {
  bool first = false;
  if (!firstblock) {
    firstblock = block;
    first = true;
  }
  if (block->size == 0) {
    addblock(block, fieldfont);
    return 1;
  }
  if (width < maxwidth) {
    int32_t bw = block->getwidth(nullptr, width, fieldfont);
    if (width + bw <= maxwidth ||
        block->fit(width, maxwidth - width, first, fieldfont, split)) {
      addblock(block, fieldfont);
      return 1;
    }
  }
  // The line is full: look for a break in the runs already on it.
  if (block != firstblock) {
    int32_t x = width;
    // Walks back from the newest run, x becoming each run's start. With width 100 and a last run
    // of 30, x is 70 and the fit gets 29, one less than the run needs, to look for a break inside
    // it.
    for (DzBlock *b = block->prev();; b = b->prev()) {
      int32_t w = b->width;
      x -= w;
      int32_t at = b->getwidth(nullptr, x, fieldfont);
      if (b->fit(x, at - 1, false, fieldfont, split)) {
        lastblock = b;
        width = (uint16_t)(x + b->getwidth(nullptr, x, fieldfont));
        dirtywidth = width;
        // After a split, block names the run this line now ends with, not the one after it.
        block = split ? b : b->next();
        return 0;
      }
      if (b == firstblock)
        break;
    }
  }
  // No break point at all: the line is wider than the maximum.
  addblock(block, fieldfont);
  return 1;
}

uint16_t DzLine::appendall(DzBlock *first, DzFont *fieldfont) {
  uint16_t old = width;
  firstblock = first;
  // The run before the ring's first is its last; a run without a parent stands alone.
  lastblock = first->parent ? first->parent->blocks()->prev() : first;
  ascent = descent = width = 0;
  int32_t w = 0;
  DzBlock *b = first;
  do {
    growheight(b, fieldfont);
    w += b->getwidth(nullptr, w, fieldfont);
    if (b == lastblock)
      break;
    b = b->next();
  } while (b != first);
  width = (uint16_t)std::min<int32_t>(w, 65535);
  // The old width counts too, so what a longer line left behind is redrawn.
  dirtywidth = std::max(old, width);
  return width;
}

int32_t DzLine::draw(DzDrawContext *context, int32_t x, int32_t y,
                     uint16_t selstart, uint16_t selend, const char *text,
                     const char *fieldname, uint16_t fieldsize,
                     uint16_t fieldstyle, DzFont *fieldfont) {
  if (!firstblock)
    return x;
  int32_t linex = 0;
  for (DzBlock *b = firstblock;; b = b->next()) {
    int32_t w = b->getwidth(context, linex, fieldfont);
    b->draw(context, x, linex, y, selstart, selend, text, fieldname, fieldsize,
            fieldstyle, fieldfont);
    x += w;
    linex += w;
    if (b == lastblock)
      break;
  }
  return x;
}

void DzLine::getindex(uint16_t &i, uint16_t &s) const {
  if (!firstblock || !lastblock) {
    i = s = 0;
    return;
  }
  i = firstblock->index;
  // In bytes: a first index of 10 and a last end of 25 give 15.
  s = (uint16_t)(lastblock->end() - i);
}

int32_t DzLine::getcursorx(uint16_t i, DzFont *fieldfont) {
  if (!firstblock)
    return 0;
  int32_t x = 0;
  for (DzBlock *b = firstblock;; b = b->next()) {
    // An index on the boundary of two runs belongs to the earlier one, and one past the line to
    // the last run.
    if (b->end() >= i || b == lastblock)
      return x + b->getcursorx(x, i, fieldfont);
    x += b->getwidth(nullptr, x, fieldfont);
  }
}

uint16_t DzLine::getcursorindex(int32_t x, bool wholechar, DzFont *fieldfont) {
  if (!firstblock)
    return 0;
  int32_t cx = 0;
  for (DzBlock *b = firstblock;; b = b->next()) {
    int32_t w = b->getwidth(nullptr, cx, fieldfont);
    // x is made relative to the run: for widths 30 and 40, x 50 becomes 20 in the second run, with
    // cx 30.
    if (w >= x || b == lastblock)
      return b->getcursorindex(cx, x, wholechar, b == lastblock, fieldfont);
    x -= w;
    cx += w;
  }
}
