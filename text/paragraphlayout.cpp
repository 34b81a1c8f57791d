// Laying a paragraph's runs out into lines, and the sizes of the result.
#include <algorithm>

#include "text/block.h"
#include "text/line.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"

// The width a line may fill: the text area less the margins, and on the first line less the indent
// too. An area of 200, margins of 8 and an indent of 20 give 172 for the first line and 192 for
// the rest. Each step is held to at least 1, so the result is never zero or negative.
int32_t DzParagraph::linewidth(bool first) {
  DzParagraphOwner *o = owner();
  int32_t w = (int32_t)o->textareawidth() - o->getmarginwidth();
  if (w < 1)
    w = 1;
  if (first) {
    w -= o->getfirstindent();
    if (w < 1)
      w = 1;
  }
  return w;
}

int32_t DzParagraph::linex(DzLine *line, uint16_t alignment) {
  int32_t w = owner()->textareawidth();
  switch (alignment) {
  case DZ_ALIGN_CENTER: {
    int32_t d = w - line->width;
    // A line wider than the area gets a negative x, rounded down where plain division rounds
    // toward zero: a d of -3 gives -2, not -1.
    return d >= 0 ? d / 2 : -((1 - d) / 2);
  }
  case DZ_ALIGN_RIGHT:
    return w - line->width;
  default:
    return line == lines ? owner()->getfirstindent() : 0;
  }
}

// Turns the sizes held in one into a real line over the whole ring of runs and ends the single
// state. When the paragraph is not single, lines is answered as it stands, which may be null.
DzLine *DzParagraph::getlines() {
  if (single) {
    DzLine *l = new DzLine;
    l->firstblock = blocks();
    l->lastblock = blocks() ? blocks()->prev() : nullptr;
    l->width = one.width;
    l->ascent = one.ascent;
    l->descent = one.descent;
    l->dirtywidth = one.dirtywidth;
    single = false;
    lines = l;
  }
  return lines;
}

// The reverse of getlines: a lone line that spans every run goes back to the sizes in one. With
// several lines, or a line that covers only part of the ring, nothing changes.
void DzParagraph::fold() {
  DzLine *l = lines;
  if (!l || l->next() != l || !ring() || l->firstblock != runring ||
      l->lastblock != runring->prev())
    return;
  // Copied out first, since the line is deleted before one is filled.
  uint16_t width = l->width, ascent = l->ascent, descent = l->descent,
           dirtywidth = l->dirtywidth;
  delete l;
  single = true;
  one.width = width;
  one.ascent = ascent;
  one.descent = descent;
  one.dirtywidth = dirtywidth;
  keeprun();
}

bool DzParagraph::flowkept(DzFont *fieldfont) {
  // The kept run measured as a run on the stack, its record lent to it;
  // not one with a tab, whose width walks the paragraph's runs.
  if (keptrun & PR_HASTAB)
    return false;
  DzBlock b(this);
  b.flags = (keptrun & PR_UNICODE ? (uint32_t)BF_UNICODE : 0u) |
            (keptrun & PR_HASTAB ? (uint32_t)BF_HASTAB : 0u);
  b.size = textsize;
  b.opened = opened ? 1 : 0;
  bool font = (keptrun & PR_FONT) != 0;
  if (font) {
    b.flags |= BF_FONT;
    b.atts.adopt(keptatts);
    b.resolvefont();
    // Whatever resolvefont does to BF_UNICODE, the flag is set again from the kept record, so the
    // run is measured as the kind it was kept as.
    b.flags = (b.flags & ~BF_UNICODE) |
              (keptrun & PR_UNICODE ? (uint32_t)BF_UNICODE : 0u);
  }
  bool fits = flowsingle(&b, fieldfont);
  keptrun = (uint8_t)(PR_KEPT | (b.flags & BF_UNICODE ? PR_UNICODE : 0) |
                      (b.flags & BF_HASTAB ? PR_HASTAB : 0) |
                      (font ? PR_FONT : 0));
  // The attributes go back to the record whether or not the run fitted; b only borrowed them and
  // must not still hold them when it goes out of scope.
  if (font)
    keptatts = b.atts.release();
  b.opened = 0;  // nothing to close: it was never opened
  return fits;
}

bool DzParagraph::flowsingle(DzBlock *b, DzFont *fieldfont) {
  b->clearwidth();
  int32_t w = b->getwidth(nullptr, 0, fieldfont);
  // An empty run fits any width. A refusal comes before one is touched, so getlines can still make
  // a line from the old sizes.
  if (b->size != 0 && w > linewidth(true))
    return false;
  // which runs the line held is not known: it is drawn again
  uint16_t width = (uint16_t)std::min<int32_t>(w, 65535);
  // The wider of old and new, so that text which shrank is also wiped: 120 before and 80 now marks
  // 120. Zero would mean nothing to draw, hence at least 1.
  one.dirtywidth = std::max(one.width, width);
  if (one.dirtywidth == 0)
    one.dirtywidth = 1;
  one.width = width;
  one.ascent = b->getascent(fieldfont);
  one.descent = b->getdescent(fieldfont);
  return true;
}

// Tries the cheapest way first: the kept run, then a single run measured into one, then real lines
// through flowlines. Whether to fold afterwards is settled before getlines, which clears single.
void DzParagraph::flow(DzFont *fieldfont) {
  stale = false;
  if (!hasruns())
    makedefault();
  // Only a paragraph that keeps no line record goes back to its sizes: a
  // drawn one keeps its lines, which say what to draw again.
  bool keep = single || lines == nullptr;
  if (single && keptrun && flowkept(fieldfont))
    return;
  if (single) {
    if (blocks()->next() == blocks() && flowsingle(blocks(), fieldfont)) {
      keeprun();
      return;
    }
    // The old sizes become a line that flowlines can reuse, marked so that what it showed is drawn
    // again.
    getlines()->makedirty();
  }
  flowlines(fieldfont);
  if (keep)
    fold();
}

// Fills scratch with one line at a time and hands each finished one to the next old line, or
// appends it once the old ones are used up. The last line is still in scratch when the loop ends.
void DzParagraph::flowlines(DzFont *fieldfont) {
  if (lines != nullptr && blocks()->next() == blocks() && flowone(fieldfont))
    return;
  DzLine *reuse = lines;
  DzLine *scratch = new DzLine;
  int32_t available = linewidth(true);
  DzBlock *b = blocks();
  for (;;) {
    b->clearwidth();
    bool split = false;
    // A run placed whole lets the line go on. With nothing placed the same run is tried again on
    // the next line, so the loop relies on fitblock placing something on an empty line. After a
    // split the next line starts at the following block.
    uint16_t placed = scratch->fitblock(b, available, fieldfont, split);
    if (placed && !split) {
      b = b->next();
      if (b == blocks())
        break;
      continue;
    }
    // The line is complete.
    if (reuse) {
      reuse->takefrom(scratch);
      reuse = reuse->next() == lines ? nullptr : reuse->next();
    } else {
      scratch->appendto(lines);
      // The appended scratch now belongs to lines, so the next line needs a new one.
      scratch = new DzLine;
    }
    available = linewidth(false);
    if (split)
      b = b->next();
  }
  if (reuse) {
    reuse->takefrom(scratch);
    delete scratch;
    // Old lines beyond the new last one go. The walk starts after reuse and stops at the head, so
    // neither is deleted.
    for (DzLine *l = reuse->next(); l != lines;) {
      DzLine *n = l->next();
      l->remove(lines);
      delete l;
      l = n;
    }
  } else {
    scratch->appendto(lines);
    scratch->makedirty();
  }
}

bool DzParagraph::flowone(DzFont *fieldfont) {
  // what the general flow does for one run that fits its first line, less
  // the scratch line: the run is measured and the first line takes it
  DzBlock *b = blocks();
  b->clearwidth();
  int32_t w = b->getwidth(nullptr, 0, fieldfont);
  // Refused before any line is changed, so flowlines can carry on with the old lines.
  if (b->size != 0 && w > linewidth(true))
    return false;
  uint16_t width = (uint16_t)std::min<int32_t>(w, 65535);
  DzLine *l = lines;
  // A line with the same run and width keeps the dirtywidth it had, including a mark set earlier.
  if (l->firstblock != b || l->lastblock != b || l->width != width) {
    l->dirtywidth = std::max(l->width, width);
    if (l->dirtywidth == 0)
      l->dirtywidth = 1;
  }
  l->firstblock = l->lastblock = b;
  l->width = width;
  l->ascent = b->getascent(fieldfont);
  l->descent = b->getdescent(fieldfont);
  while (l->next() != l) {
    DzLine *n = l->next();
    n->remove(lines);
    delete n;
  }
  return true;
}

// Puts all runs on one line whatever its width and answers that width. Empty runs are removed and
// the rest merged first, and each width is cleared so that it is measured anew.
uint16_t DzParagraph::noflow(DzFont *fieldfont) {
  stale = false;
  if (!hasruns())
    makedefault();
  bool keep = single || lines == nullptr;
  getlines();
  removeemptyblocks();
  mergeblocks();
  if (!lines)
    (new DzLine)->appendto(lines);
  // The head goes each time, so remove has to move lines on before the delete.
  while (lines->next() != lines) {
    DzLine *l = lines;
    l->remove(lines);
    delete l;
  }
  DzBlock *b = blocks();
  do {
    b->clearwidth();
    b = b->next();
  } while (b != blocks());
  uint16_t width = lines->appendall(blocks(), fieldfont);
  if (keep)
    fold();
  return width;
}

// The first line whose range holds i, its end excluded: with lines at 0 and 10, index 10 is on the
// second. An index in no line, such as the end of the text, gives the last line.
DzLine *DzParagraph::indextoline(uint16_t i) {
  if (!getlines())
    return nullptr;
  DzLine *l = lines;
  do {
    uint16_t li, ls;
    l->getindex(li, ls);
    if (li <= i && i < li + ls)
      return l;
    l = l->next();
  } while (l != lines);
  return lines->prev();
}

void DzParagraph::marklines(uint16_t start, uint16_t end) {
  if (!haslines() || start == 0xffff || end == 0xffff)
    return;
  // Handled before indextoline, whose getlines would turn the record into a real line.
  if (single) {
    markone();
    return;
  }
  if (start > end)
    std::swap(start, end);
  DzLine *l = indextoline(start), *last = indextoline(end);
  for (;;) {
    l->makedirty();
    if (l == last || l->next() == lines)
      break;
    l = l->next();
  }
}

void DzParagraph::cleardirty() {
  if (single) {
    one.dirtywidth = 0;
    return;
  }
  if (!lines)
    return;
  DzLine *l = lines;
  do {
    l->cleardirty();
    l = l->next();
  } while (l != lines);
}

// One rectangle from the top of the first dirty line to the bottom of the last, clean lines
// between included. With a fixedheight of 12 and the second and fourth lines dirty, it runs from
// 12 to 48. A top still at -1 means nothing is dirty, and the rectangle stays as constructed.
DzRect DzParagraph::getdirtyrect(uint16_t alignment, uint16_t fixedheight) {
  DzRect r;
  if (!haslines())
    return r;
  int32_t y = 0, top = -1, bottom = 0, w = 0;
  if (single) {
    if (one.dirtywidth) {
      w = one.dirtywidth + owner()->getfirstindent();
      top = 0;
      bottom = fixedheight ? fixedheight : one.ascent + one.descent;
    }
  } else {
    DzLine *l = lines;
    do {
      int32_t h = fixedheight ? fixedheight : l->getheight();
      if (l->dirtywidth) {
        int32_t lw = l->dirtywidth +
                     (l == lines ? owner()->getfirstindent() : 0);
        w = std::max(w, lw);
        if (top < 0)
          top = y;
        bottom = y + h;
      }
      y += h;
      l = l->next();
    } while (l != lines);
  }
  if (top < 0)
    return r;
  int32_t x = 0, layout = owner()->textareawidth();
  if (alignment == DZ_ALIGN_CENTER)
    x = (layout - w) / 2;
  else if (alignment == DZ_ALIGN_RIGHT)
    x = layout - w;
  r.x = (int16_t)x;
  r.y = (int16_t)top;
  r.width = (uint16_t)w;
  r.height = (uint16_t)(bottom - top);
  return r;
}

uint16_t DzParagraph::getheight(uint16_t fixedheight) {
  if (single)
    return fixedheight ? fixedheight : (uint16_t)(one.ascent + one.descent);
  if (!lines)
    return 0;
  int32_t h = 0;
  DzLine *l = lines;
  do {
    h += fixedheight ? fixedheight : l->getheight();
    l = l->next();
  } while (l != lines);
  // Held to 65535, as a larger sum would wrap in the 16-bit result.
  return (uint16_t)std::min<int32_t>(h, 65535);
}

uint16_t DzParagraph::getwidth() {
  uint16_t w, a, d;
  getmaxsizes(w, a, d);
  return w;
}

// Each maximum is taken on its own, so ascent and descent may come from different lines: 10 over 2
// and 8 over 5 give 10 and 5, more than either line's height.
void DzParagraph::getmaxsizes(uint16_t &width, uint16_t &ascent,
                              uint16_t &descent) {
  width = ascent = descent = 0;
  if (single) {
    width = one.width;
    ascent = one.ascent;
    descent = one.descent;
    return;
  }
  if (!lines)
    return;
  DzLine *l = lines;
  do {
    width = std::max(width, l->width);
    ascent = std::max(ascent, l->ascent);
    descent = std::max(descent, l->descent);
    l = l->next();
  } while (l != lines);
}

uint16_t DzParagraph::countlines() {
  if (single)
    return 1;
  if (!lines)
    return 0;
  uint16_t n = 0;
  DzLine *l = lines;
  do {
    n++;
    l = l->next();
  } while (l != lines);
  return n;
}

uint16_t DzParagraph::findline(uint16_t fixedheight, int32_t &offset,
                               DzLine *&line) {
  if (!getlines()) {
    line = nullptr;
    return 1;
  }
  if (!line)
    line = lines;
  for (;;) {
    int32_t h = fixedheight ? fixedheight : line->getheight();
    if (offset < h)
      return 0;
    offset -= h;
    line = line->next();
    if (line == lines) {
      line = nullptr;
      return 1;
    }
  }
}
