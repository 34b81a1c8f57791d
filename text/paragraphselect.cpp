// A paragraph's share of the selection and caret: queries and setters,
// caret movement and deletion by key action, selection from a mouse
// point, hit testing, the geometry of the caret and of ranges, and the
// drawing of the paragraph with its selection, found box and composition.
#include <algorithm>

#include "objects/drawcontext.h"
#include "objects/object.h"
#include "objects/textattrs.h"
#include "text/block.h"
#include "text/line.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"

// ---- Characters -------------------------------------------------------------

bool DzParagraph::isspaceat(uint16_t i) {
  // The bound is tested first, so callers may pass the end of the text, a valid caret position,
  // and get false.
  return i < gettextsize() && indextoblock(i)->textisspace(i);
}

bool DzParagraph::ispunctat(uint16_t i) {
  return i < gettextsize() && indextoblock(i)->textispunct(i);
}

uint16_t DzParagraph::nextchar(uint16_t i) {
  uint16_t ts = gettextsize();
  if (i >= ts)
    return ts;
  // The sum is clamped in 32 bits before the cast, so a step near index 65535 cannot wrap round to
  // the start.
  return (uint16_t)std::min<uint32_t>(ts, i + indextoblock(i)->getcharsize());
}

uint16_t DzParagraph::prevchar(uint16_t i) {
  if (i == 0)
    return 0;
  DzBlock *b = indextoblock(i);
  uint16_t n = b->prevcharsize(i, 1, nullptr);
  // A size that reaches the start or beyond gives 0 instead of an index wrapped below zero.
  return i > n ? (uint16_t)(i - n) : 0;
}

uint16_t DzParagraph::wordstart(uint16_t i) {
  // Looks at the character before i, not at i itself, so a caret just after a word still finds
  // that word's start. With no word character before it, i comes back unchanged.
  while (i > 0 && iswordat(prevchar(i)))
    i = prevchar(i);
  return i;
}

uint16_t DzParagraph::wordend(uint16_t i) {
  uint16_t ts = gettextsize();
  // The result is exclusive: the index after the word's last character, or i itself when i is not
  // on a word character.
  while (i < ts && iswordat(i))
    i = nextchar(i);
  return i;
}

// ---- Selection state --------------------------------------------------------

bool DzParagraph::getselectionindex(uint16_t &start, uint16_t &end) {
  // With both flags set the whole text is selected whatever the indices hold; setselected leaves
  // them at 0xffff in that case.
  if ((state & (PS_FRONT | PS_BACK)) == (PS_FRONT | PS_BACK)) {
    start = 0;
    end = gettextsize();
    return true;
  }
  if (isselection()) {
    // 0xffff marks an open side: as a start it means 0, as an end the size of the text.
    start = startindex == 0xffff ? 0 : startindex;
    end = endindex == 0xffff ? gettextsize() : endindex;
    return true;
  }
  // Without a selection both ends are the caret, so callers may use the range without looking at
  // the result.
  start = end = focusedindex;
  return false;
}

void DzParagraph::setselectionindex(uint16_t start, uint16_t end, bool front,
                                    bool back) {
  // The old range has to be marked before the indices change, or its highlight would stay on the
  // screen; the new range is marked at the end.
  marklines(startindex, endindex);
  endindex = end;
  startindex = anchorindex = start;
  // 0xffff is no caret position, so an open end leaves the caret where it was.
  if (end != 0xffff)
    focusedindex = end;
  state = (uint16_t)((front ? PS_FRONT : 0) | (back ? PS_BACK : 0));
  marklines(startindex, endindex);
}

void DzParagraph::setselected(bool on) {
  uint16_t old = state;
  state = on ? (uint16_t)(state | PS_FRONT | PS_BACK)
             : (uint16_t)(state & ~(PS_FRONT | PS_BACK));
  // From here on the two flags alone carry the selection.
  startindex = endindex = 0xffff;
  if (old != state && single)
    markone();
  else if (old != state && lines)
    lines->makedirty();
}

// ---- Keys -------------------------------------------------------------------

namespace {
bool issentencemark(DzParagraph *p, uint16_t i) {
  if (i >= p->gettextsize())
    return false;
  DzBlock *b = p->indextoblock(i);
  return b->textcomparechar(i, '.') || b->textcomparechar(i, '!') ||
         b->textcomparechar(i, '?');
}

// Where a word-wise step left from c (above 0) lands: back over white
// space, then to the start of the word before it.
uint16_t wordbefore(DzParagraph *p, uint16_t c) {
  // The first step is unconditional, so a caret at a word's start moves on to the word before. In
  // "one two", 7 gives 4, and 4 gives 0. Only white space divides words here, so punctuation
  // counts as part of them, unlike in wordstart.
  c = p->prevchar(c);
  while (c > 0 && p->isspaceat(c))
    c = p->prevchar(c);
  while (c > 0 && !p->isspaceat(p->prevchar(c)))
    c = p->prevchar(c);
  return c;
}

// Where a word-wise step right from c (below the end) lands: over white
// space, then to the end of the word after it.
uint16_t wordafter(DzParagraph *p, uint16_t c) {
  uint16_t ts = p->gettextsize();
  // In "one two", a step from 3 crosses the space to 4 and ends at 7; from 0 it ends at 3.
  c = p->nextchar(c);
  while (c < ts && p->isspaceat(c))
    c = p->nextchar(c);
  while (c < ts && !p->isspaceat(c))
    c = p->nextchar(c);
  return c;
}
}  // namespace

// Returns 0 after moving the caret, and also for an action it does not handle. When the caret
// already stands at the edge, it stays there and a nonzero key action comes back, telling the
// caller that the move leads out of this paragraph.
uint16_t DzParagraph::movefocus(uint16_t action) {
  uint16_t ts = gettextsize();
  // A caret index past the end is treated as the end.
  uint16_t c = std::min(focusedindex, ts);
  switch (action) {
  case KA_LEFT_CHAR:
    if (c == 0)
      return KA_LEFT_CHAR;
    c = prevchar(c);
    break;
  case KA_LEFT_WORD:
    // At the edge a word step is reported as a character step, so crossing into another paragraph
    // is not also a move by a word.
    if (c == 0)
      return KA_LEFT_CHAR;
    c = wordbefore(this, c);
    break;
  case KA_RIGHT_CHAR:
    if (c >= ts)
      return KA_RIGHT_CHAR;
    c = nextchar(c);
    break;
  case KA_RIGHT_WORD:
    if (c >= ts)
      return KA_RIGHT_CHAR;
    c = wordafter(this, c);
    break;
  case KA_SENTENCE_BACK: {
    // Back to the start of the sentence: the text's start, or the first
    // character after a full stop and the white space that follows it.
    auto startshere = [&](uint16_t i) {
      if (i == 0)
        return true;
      // In "Hi. Yo", index 4 qualifies: the space at 3 is skipped and the full stop found at 2. In
      // "3.14", index 2 does not, since no white space follows the stop.
      uint16_t p = prevchar(i);
      if (!isspaceat(p))
        return false;
      while (p > 0 && isspaceat(p))
        p = prevchar(p);
      return issentencemark(this, p);
    };
    // Stepping back first, then over white space, lets a caret already at a sentence's start reach
    // the sentence before. In "Hi. Yo", 6 gives 4, and 4 gives 0.
    if (c > 0)
      c = prevchar(c);
    while (c > 0 && isspaceat(c))
      c = prevchar(c);
    while (c > 0 && !startshere(c))
      c = prevchar(c);
    if (c == focusedindex)
      return KA_SENTENCE_BACK;
    break;
  }
  case KA_SENTENCE_FORWARD:
    while (c < ts) {
      bool mark = issentencemark(this, c);
      c = nextchar(c);
      // A mark ends the sentence only before white space or the end of the text. The caret then
      // lands on the next sentence's first character: in "Hi. Yo", 0 gives 4. Without a mark it
      // runs to the end.
      if (mark && (c >= ts || isspaceat(c))) {
        while (c < ts && isspaceat(c))
          c = nextchar(c);
        break;
      }
    }
    if (c == focusedindex)
      return KA_SENTENCE_FORWARD;
    break;
  case KA_PARAGRAPH_START:
    if (c == 0)
      return KA_PARAGRAPH_START;
    c = 0;
    break;
  case KA_PARAGRAPH_END:
    if (c >= ts)
      return KA_PARAGRAPH_END;
    c = ts;
    break;
  default:
    return 0;
  }
  focusedindex = c;
  return 0;
}

// Returns 0 after deleting, with the removed text handed over as a paragraph in deleted. At the
// edge it returns -1 (nothing before the caret) or 1 (nothing after it), and deleted is left
// untouched.
int16_t DzParagraph::deletefocus(uint16_t action, DzParagraph *&deleted) {
  uint16_t ts = gettextsize();
  uint16_t c = std::min(focusedindex, ts);
  // Each case moves only one end of this empty range: backward deletions pull s left, forward ones
  // push e right.
  uint16_t s = c, e = c;
  switch (action) {
  case KA_DELETE_CHAR_BACK:
    if (c == 0)
      return -1;
    s = prevchar(c);
    break;
  case KA_DELETE_WORD_BACK:
    if (c == 0)
      return -1;
    s = wordbefore(this, c);
    break;
  case KA_DELETE_CHAR_FORWARD:
    if (c >= ts)
      return 1;
    e = nextchar(c);
    break;
  case KA_DELETE_WORD_FORWARD:
    if (c >= ts)
      return 1;
    e = wordafter(this, c);
    break;
  default:
    break;
  }
  // The copy must be taken before the text is removed.
  deleted = copystring(s, e);
  deletestring(s, e);
  // After a backward deletion this moves the caret to where the removed text began; after a
  // forward one it stays in place.
  focusedindex = s;
  if (single)
    markone();
  else if (lines)
    indextoline(s)->makedirty();
  return 0;
}

// ---- Mouse ------------------------------------------------------------------

int16_t DzParagraph::setfocus(int32_t x, int32_t y, uint16_t alignment,
                              uint16_t fixedheight, bool extend, bool words,
                              bool wholelines, int16_t direction, bool first,
                              bool last, bool clear, DzFont *fieldfont) {
  // The result tells the caller where the pointer is: -1 for before this paragraph, 1 for after
  // it, 0 when the caret or selection was settled here.
  if (y < 0)
    return focusabove(extend, words, wholelines, first, clear);
  if (y >= getheight(fixedheight))
    return focusbelow(extend, words, wholelines, last, clear);
  int32_t offset = y;
  DzLine *line = nullptr;
  // The lines form a ring, so the one before the first is the last; it serves when the search
  // finds none.
  if (findline(fixedheight, offset, line) || !line)
    line = lines->prev();
  // linex is taken off because the line counts x from its own left edge, which shifts with the
  // alignment.
  uint16_t caret = line->getcursorindex(x - linex(line, alignment), false,
                                        fieldfont);
  if (!extend) {
    focusat(caret, words, wholelines);
    return 0;
  }
  extendfocus(caret, words, wholelines, direction, first, last);
  return 0;
}

// Drops the paragraph's selection, marking its lines for redrawing.
void DzParagraph::dropselection() {
  if (startindex != endindex)
    marklines(startindex, endindex);
  // With a flag set the indices may be 0xffff and say nothing about what was highlighted, so the
  // whole text is marked.
  if (state & (PS_FRONT | PS_BACK) && haslines())
    marklines(0, gettextsize());
  state &= (uint16_t) ~(PS_FRONT | PS_BACK);
  // An anchor of 0xffff means the paragraph has none; extendfocus then treats a drag as newly
  // entering it.
  startindex = endindex = anchorindex = 0xffff;
}

// The pointer above the paragraph: the caret at its start (the first one),
// or a drag's selection running on to its start. -1: the pointer is in a
// paragraph before it.
int16_t DzParagraph::focusabove(bool extend, bool words, bool wholelines,
                                bool first, bool clear) {
  uint16_t ts = gettextsize();
  if (!extend) {
    if (clear)
      dropselection();
    if (!first)
      return -1;
    focusedindex = startindex = endindex = anchorindex = 0;
    return 0;
  }
  // The selection already runs on past the start, so a pointer above means the drag is leaving by
  // the side it came from. The paragraph gives up its share, unless it is the first and has
  // nothing before it.
  if (state & PS_FRONT) {
    if (first)
      return 0;
    dropselection();
    return -1;
  }
  // Without an anchor the drag is passing through from below, so all of the text is selected and
  // the selection runs on past the end.
  if (anchorindex == 0xffff) {
    state |= PS_BACK;
    anchorindex = ts;
  } else if (anchorindex < ts) {
    // The drag began in this paragraph and now runs upward, so it no longer continues below. The
    // anchor moves to the far side of the clicked word to keep that word selected: in "one two"
    // with "two" double-clicked, the anchor goes from 4 to 7 and the selection becomes 0 to 7.
    state &= (uint16_t)~PS_BACK;
    if (wholelines)
      anchorindex = ts;
    else if (words && focusedindex >= anchorindex)
      anchorindex = wordend(anchorindex);
  }
  endindex = anchorindex;
  focusedindex = startindex = 0;
  state |= PS_FRONT;
  marklines(0, endindex);
  return -1;
}

// The pointer below the paragraph: the caret at its end (the last one), or
// a drag's selection running on to its end. 1: the pointer is in a
// paragraph after it.
int16_t DzParagraph::focusbelow(bool extend, bool words, bool wholelines,
                                bool last, bool clear) {
  uint16_t ts = gettextsize();
  if (!extend) {
    if (clear)
      dropselection();
    if (!last)
      return 1;
    focusedindex = startindex = endindex = anchorindex = ts;
    return 0;
  }
  // The mirror of focusabove: a selection already running on past the end is given up when the
  // pointer moves below, except in the last paragraph.
  if (state & PS_BACK) {
    if (last)
      return 0;
    dropselection();
    return 1;
  }
  if (anchorindex == 0xffff) {
    state |= PS_FRONT;
    anchorindex = 0;
  } else if (anchorindex != 0) {
    // Here the anchor goes back to its word's start if the selection had run upward: in "one two",
    // an anchor of 7 with the caret at 0 becomes 4, and the selection 4 to 7.
    state &= (uint16_t)~PS_FRONT;
    if (wholelines)
      anchorindex = 0;
    else if (words && focusedindex < anchorindex)
      anchorindex = wordstart(anchorindex);
  }
  startindex = anchorindex;
  endindex = focusedindex = ts;
  state |= PS_BACK;
  marklines(startindex, ts);
  return 1;
}

// A click at the caret index: the caret there, or the word or the whole
// paragraph around it (a double or triple click).
void DzParagraph::focusat(uint16_t caret, bool words, bool wholelines) {
  uint16_t ts = gettextsize();
  // Must come before the new indices are set, as it marks the old range and then resets them.
  dropselection();
  focusedindex = startindex = endindex = anchorindex = caret;
  if (wholelines) {
    startindex = anchorindex = 0;
    endindex = ts;
  } else if (words) {
    uint16_t s = caret;
    // A click on white space or at the end of the text takes the word just before it.
    if (s != 0 && (s >= ts || isspaceat(s)))
      s = prevchar(s);
    while (s > 0 && iswordat(s))
      s = prevchar(s);
    // The walk stops on the character before the word, so one step forward reaches its start. At
    // index 0 there may be no such character, and the word starts right there.
    if (!(s == 0 && iswordat(s)))
      s = nextchar(s);
    startindex = anchorindex = s;
    uint16_t e = wordend(caret);
    focusedindex = e;
    // A click on punctuation finds no word, and s has stepped past it. For caret 1 in "a,b", s is
    // 2 and e is 1: the start is pulled back to 1 and the end pushed to 2, which selects the
    // comma.
    if (e < startindex)
      startindex = e;
    if (e < ts && e == startindex && ispunctat(e))
      e = nextchar(e);
    endindex = e;
  }
  if (startindex != endindex)
    marklines(startindex, endindex);
}

// A drag or shift-click reaching the caret index: the selection from its
// anchor to there (by words or whole paragraphs), or, in a paragraph the
// drag entered (no anchor), from the side it came in by.
void DzParagraph::extendfocus(uint16_t caret, bool words, bool wholelines,
                              int16_t direction, bool first, bool last) {
  uint16_t ts = gettextsize();
  if (anchorindex != 0xffff) {
    // Marks the range as it was, since the calls below may shrink it; the line after the branches
    // marks the new one.
    marklines(startindex, endindex);
    if (caret < anchorindex)
      extendback(caret, words, wholelines, direction, first);
    else
      extendforward(caret, words, wholelines, direction, last);
  } else if (direction < 0) {
    // Entered from below: the selection covers the caret to the end and runs on into the next
    // paragraph.
    state |= PS_BACK;
    focusedindex = startindex = caret;
    anchorindex = endindex = ts;
  } else if (direction > 0) {
    // Entered from above: the selection covers the start to the caret and runs on into the
    // paragraph before.
    state |= PS_FRONT;
    anchorindex = startindex = 0;
    focusedindex = endindex = caret;
  }
  marklines(startindex, endindex);
}

// extendfocus with the caret before the anchor.
void DzParagraph::extendback(uint16_t caret, bool words, bool wholelines,
                             int16_t direction, bool first) {
  uint16_t ts = gettextsize();
  bool shift = (Dzmodifierstate & 1) != 0;
  if (words) {
    // The anchor goes to the end of its word so that the word stays selected as a whole while the
    // caret moves before it.
    anchorindex = wordend(anchorindex);
    if (!(ispunctat(caret) && endindex - startindex >= 2))
      caret = wordstart(caret);
  }
  // The caret is now the selection's front end, so nothing before this paragraph belongs to it.
  if (direction > 0 || first)
    state &= (uint16_t)~PS_FRONT;
  if (wholelines) {
    startindex = caret = 0;
    endindex = anchorindex = ts;
  } else {
    startindex = caret;
    // With Shift an end beyond the anchor is kept, so the selection only grows. For a range of 2
    // to 8 with anchor 4, caret 1 gives 1 to 8 with Shift and 1 to 4 without.
    if (endindex < anchorindex || !shift)
      endindex = anchorindex;
  }
  // The selection can run on below only if it still reaches the end of the text and the drag is
  // not going upward.
  if (!(endindex == ts && direction >= 0))
    state &= (uint16_t)~PS_BACK;
  focusedindex = caret;
}

// extendfocus with the caret at or after the anchor.
void DzParagraph::extendforward(uint16_t caret, bool words, bool wholelines,
                                int16_t direction, bool last) {
  uint16_t ts = gettextsize();
  bool shift = (Dzmodifierstate & 1) != 0;
  if (words) {
    // Once two or more units are selected, punctuation under the caret is taken as a step of its
    // own; otherwise the caret goes to the end of its word.
    if (ispunctat(caret) && endindex - startindex >= 2)
      caret = nextchar(caret);
    else
      caret = wordend(caret);
    // An anchor away from the start was moved to its word's end by an upward drag. One character
    // back lies inside that word again: in "one two", 7 becomes 6 and then 4.
    anchorindex = wordstart(anchorindex != startindex ? prevchar(anchorindex)
                                                      : anchorindex);
  }
  if (direction < 0 || last)
    state &= (uint16_t)~PS_BACK;
  if (wholelines) {
    startindex = caret = 0;
    endindex = ts;
  } else {
    // With Shift a start before the anchor is kept. For start 2, anchor 4 and caret 6 the range is
    // 2 to 6 with Shift and 4 to 6 without.
    if (anchorindex < startindex || !shift) {
      uint16_t oldend = endindex;
      startindex = anchorindex;
      if (words && state & PS_BACK)
        anchorindex = oldend;
    }
    endindex = caret;
  }
  // Keeps the range ordered, which the drawing and marking code relies on.
  if (endindex < startindex)
    startindex = endindex;
  // The mirror of extendback: the selection can run on above only if it starts at 0 and the drag
  // is not going downward.
  if (!(startindex == 0 && direction <= 0))
    state &= (uint16_t)~PS_FRONT;
  focusedindex = caret;
}

namespace {
bool islink(const DzBlock *b) {
  // The font style counts only when BF_FONT is set, and atts is checked before it is read.
  return b->flags & BF_FONT && b->atts && b->atts->fontstyle & FS_LINK;
}
}  // namespace

bool DzParagraph::getlinkstart(DzBlock *block, uint16_t &i) {
  bool walked = false;
  DzBlock *b = block;
  // The blocks form a ring, so the walk must stop at the first one or it would go on into the
  // last. Only the link style is compared: adjoining link blocks count as one link. The block
  // passed in is not tested; locate does that first.
  while (b != blocks() && islink(b->prev())) {
    b = b->prev();
    walked = true;
  }
  i = b->index;
  return walked;
}

bool DzParagraph::getlinkend(DzBlock *block, uint16_t &i) {
  bool walked = false;
  DzBlock *b = block;
  // Reaching the first block again means b is the last one, which ends the walk.
  while (b->next() != blocks() && islink(b->next())) {
    b = b->next();
    walked = true;
  }
  i = b->end();
  return walked;
}

uint16_t DzParagraph::locate(int32_t x, int32_t y, uint16_t alignment,
                             uint16_t fixedheight, uint16_t &start,
                             uint16_t &end, DzFont *fieldfont, bool words,
                             bool wholechar) {
  // The hit test needs lines, so a paragraph not yet laid out gets them here.
  if (!haslines())
    noflow(fieldfont);
  int32_t offset = y;
  DzLine *line = nullptr;
  if (findline(fixedheight, offset, line) || !line)
    line = lines->prev();
  int32_t lx = x - linex(line, alignment);
  start = line->getcursorindex(lx, wholechar, fieldfont);
  // Outside the line's text there is nothing to pick. To the left, or when whole characters are
  // asked for, the range is 0 to 0; to the right, its end is the line's end.
  if (lx < 0 || lx >= line->width) {
    if (wholechar || lx < 0)
      start = end = 0;
    else {
      uint16_t li, ls;
      line->getindex(li, ls);
      end = (uint16_t)(li + ls);
    }
    return 0;
  }
  if (!words) {
    end = nextchar(start);
    return 0;
  }
  DzBlock *b = indextoblock(start);
  // A link is taken as a whole, even when it spans several words or blocks, and is the one case
  // that returns 1.
  if (islink(b)) {
    getlinkstart(b, start);
    getlinkend(b, end);
    return 1;
  }
  // White space gives an empty range, so no word is picked between words.
  if (isspaceat(start))
    end = start;
  else if (ispunctat(start))
    end = nextchar(start);
  else {
    start = wordstart(start);
    end = wordend(start);
  }
  return 0;
}

// ---- Geometry ---------------------------------------------------------------

namespace {
int32_t lineheight(DzLine *l, uint16_t fixedheight) {
  return fixedheight ? fixedheight : l->getheight();
}

// The line holding index i (the last line for an index past them), the
// paragraph laid out first where it is not; y becomes its top.
DzLine *lineholding(DzParagraph *p, int32_t i, uint16_t fixedheight,
                    DzFont *fieldfont, int32_t &y) {
  if (!p->haslines())
    p->noflow(fieldfont);
  y = 1;
  DzLine *first = p->getlines(), *l = first;
  for (;;) {
    uint16_t li, ls;
    l->getindex(li, ls);
    if (li + ls > i || l->next() == first)
      break;
    y += lineheight(l, fixedheight);
    l = l->next();
  }
  return l;
}
}  // namespace

DzRect DzParagraph::getcursorrect(int32_t i, uint16_t alignment,
                                  uint16_t fixedheight, DzFont *fieldfont) {
  // A negative index asks for the caret's own position.
  if (i < 0)
    i = focusedindex;
  int32_t y;
  DzLine *l = lineholding(this, i, fixedheight, fieldfont, y);
  DzRect r;
  r.x = (int16_t)(l->getcursorx((uint16_t)i, fieldfont) + linex(l, alignment));
  r.y = (int16_t)y;
  r.width = 1;
  // The caret is two pixels shorter than its line. The lower bound matters for a line one pixel
  // high, where -1 would become 65535 in the unsigned height.
  r.height = (uint16_t)std::max(0, lineheight(l, fixedheight) - 2);
  return r;
}

int32_t DzParagraph::indextoloc(uint16_t i, uint16_t alignment,
                                uint16_t fixedheight, int32_t &x, int32_t &y,
                                DzFont *fieldfont) {
  DzLine *l = lineholding(this, i, fixedheight, fieldfont, y);
  x = getx(i, l, alignment, fieldfont);
  return x;
}

int32_t DzParagraph::getx(uint16_t i, DzLine *line, uint16_t alignment,
                          DzFont *fieldfont) {
  return line->getcursorx(i, fieldfont) + linex(line, alignment);
}

int32_t DzParagraph::getlinebottom(uint16_t i, uint16_t fixedheight) {
  int32_t y = 1;
  // A paragraph held as a single line has its metrics in one, so the ring of lines is not needed.
  if (single)
    return y + (fixedheight ? fixedheight : one.ascent + one.descent);
  if (!lines)
    return y;
  DzLine *l = lines;
  do {
    y += lineheight(l, fixedheight);
    uint16_t li, ls;
    l->getindex(li, ls);
    if (li + ls >= i)
      break;
    l = l->next();
  } while (l != lines);
  return y;
}

void DzParagraph::getextents(int32_t &start, int32_t &end, int32_t &left,
                             int32_t &right, DzFont *fieldfont,
                             uint16_t alignment) {
  uint16_t ts = gettextsize();
  if (!getlines()) {
    left = right = 0;
  } else {
    DzLine *l = lines;
    do {
      uint16_t li, ls;
      l->getindex(li, ls);
      int32_t lend = li + ls;
      bool lastline = l->next() == lines;
      // Lines that end before the range are passed over, except the last, which must take a start
      // at the very end of the text.
      if (start >= lend && !lastline) {
        l = l->next();
        continue;
      }
      // A range that began earlier only widens the extents gathered so far; one that begins on
      // this line sets both sides afresh.
      if (start < li)
        left = std::min(left, linex(l, alignment));
      else {
        left = right = getx((uint16_t)std::min<int32_t>(start, ts), l,
                            alignment, fieldfont);
      }
      if (end > lend) {
        // When the range goes on past this line, the white space at the line's end is left out of
        // the width.
        uint16_t e = (uint16_t)lend;
        while (e > li && isspaceat(prevchar(e)))
          e = prevchar(e);
        right = std::max(right, getx(e, l, alignment, fieldfont));
      } else {
        right = std::max(right, getx((uint16_t)std::max<int32_t>(end, 0), l,
                                     alignment, fieldfont));
        break;
      }
      l = l->next();
    } while (l != lines);
  }
  // Moves the range on to the next paragraph's indices, with one extra for the break between them.
  // With a text size of 5, a range of 3 to 12 becomes -3 to 6, and the negative start means it
  // began earlier.
  start -= ts + 1;
  end -= ts + 1;
}

// ---- Drawing ----------------------------------------------------------------

void DzParagraph::draw(DzDrawContext *context, int32_t x, int32_t y,
                       uint16_t alignment, uint16_t fixedascent,
                       uint16_t fixeddescent, uint16_t foundstart,
                       uint16_t foundend, uint16_t compstart, uint16_t compend,
                       uint16_t clausestart, uint16_t clauseend,
                       int32_t selleft, int32_t selwidth, const char *fieldname,
                       uint16_t fieldsize, uint16_t fieldstyle,
                       DzFont *fieldfont) {
  if (!getlines())
    return;
  uint16_t ss, se;
  getselectionindex(ss, se);
  bool selection = isselection();
  DzLine *l = lines;
  do {
    int32_t lx = x + linex(l, alignment);
    int32_t h = fixedascent ? fixedascent + fixeddescent : l->getheight();
    // A nonzero fixedascent gives all lines the same height and baseline, whatever fonts they
    // hold.
    int32_t ascent = fixedascent ? fixedascent : l->ascent;
    // The highlight is filled before the text, which it would otherwise cover; the found box and
    // the composition lines go on top.
    if (selection)
      fillselect(context, l, lx, y, h, l == lines, l->next() == lines, selleft,
                 selwidth, fieldfont);
    l->draw(context, lx, y + ascent - 1, ss, se, text, fieldname, fieldsize,
            fieldstyle, fieldfont);
    if (foundstart != foundend)
      drawfound(context, l, lx, y, h, foundstart, foundend, fieldfont);
    if (compstart != compend)
      drawcomposition(context, l, lx, y + h, compstart, compend, clausestart,
                      clauseend, fieldfont);
    y += h;
    l = l->next();
  } while (l != lines);
}

void DzParagraph::fillselect(DzDrawContext *context, DzLine *line, int32_t lx,
                             int32_t top, int32_t height, bool firstline,
                             bool lastline, int32_t selleft, int32_t selwidth,
                             DzFont *fieldfont) {
  uint16_t li, ls, ss, se;
  line->getindex(li, ls);
  getselectionindex(ss, se);
  uint16_t ts = textsize;
  // The flags let the first or last line through even if the range does not touch it, so that a
  // selection running on past the paragraph is still shown there.
  if (!((state & PS_FRONT && firstline) || (state & PS_BACK && lastline)) &&
      (se < li || ss >= li + ls))
    return;
  int32_t left = state & PS_FRONT || ss < li ? selleft
                 : ss == li
                     ? lx
                     : lx + line->getcursorx(std::min(ss, ts), fieldfont);
  int32_t right = state & PS_BACK || se > li + ls
                      ? selleft + selwidth
                      : lx + line->getcursorx(std::min(se, ts), fieldfont);
  if (right <= left)
    return;
  DzParagraphOwner *o = owner();
  DzColor hilite, fore;
  o->getcolor(DZ_SLOT_HILITE, hilite);
  o->getcolor(DZ_SLOT_FORE, fore);
  DzRect r;
  r.x = (int16_t)left;
  r.y = (int16_t)top;
  r.width = (uint16_t)(right - left);
  r.height = (uint16_t)height;
  context->setforeground(hilite);
  context->fillrect(r);
  // Puts the text colour back, so that the hilite colour is not left set for the drawing that
  // follows.
  context->setforeground(fore);
  o->draw3dhilite(context, r);
}

void DzParagraph::drawfound(DzDrawContext *context, DzLine *line, int32_t lx,
                            int32_t top, int32_t height, uint16_t fs,
                            uint16_t fe, DzFont *fieldfont) {
  uint16_t li, ls;
  line->getindex(li, ls);
  // The box is drawn only on a line that holds the whole match.
  if (fs < li || fe > li + ls)
    return;
  int32_t x0 = fs == li ? lx : lx + line->getcursorx(fs, fieldfont);
  int32_t x1 = lx + line->getcursorx(fe, fieldfont);
  DzColor fore;
  owner()->getcolor(DZ_SLOT_FORE, fore);
  context->setforeground(fore);
  DzRect r;
  r.x = (int16_t)x0;
  r.y = (int16_t)top;
  r.width = (uint16_t)std::max(0, x1 - x0);
  r.height = (uint16_t)height;
  context->drawrect(r);
}

void DzParagraph::drawcomposition(DzDrawContext *context, DzLine *line,
                                  int32_t lx, int32_t bottom, uint16_t cs,
                                  uint16_t ce, uint16_t ks, uint16_t ke,
                                  DzFont *fieldfont) {
  uint16_t li, ls;
  line->getindex(li, ls);
  uint32_t lend = li + ls;
  if ((cs < li && ce < li) || cs > lend)
    return;
  auto xat = [&](uint32_t i) -> int32_t {
    if (i < li)
      return lx;
    if (i > lend)
      return lx + line->width;
    return lx + line->getcursorx((uint16_t)i, fieldfont);
  };
  int32_t y = bottom - 1;
  context->setforeground(context->getgray());
  context->drawline((int16_t)xat(cs), (int16_t)y, (int16_t)xat(ce), (int16_t)y);
  // The thicker black line for the clause is drawn after the grey one, over its part of it.
  context->setforeground(context->getblack());
  context->setlineatts(2, 0, 0, 0);
  if (ks != ke) {
    // The clause is counted from the composition's start: with cs 10, ks 2 and ke 5 it covers 12
    // to 15.
    uint32_t a = (uint32_t)cs + ks, b = (uint32_t)cs + ke;
    if (!(a > lend || b < li))
      context->drawline((int16_t)xat(a), (int16_t)y, (int16_t)xat(b),
                        (int16_t)y);
  }
  // Line width and colour are set back, as the context goes on to draw the next lines.
  context->setlineatts(0, 0, 0, 0);
  DzColor fore;
  owner()->getcolor(DZ_SLOT_FORE, fore);
  context->setforeground(fore);
}
