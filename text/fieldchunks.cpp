// A field's text by range: a range replaced in place (the runs of the text
// around kept), lines read without joining the whole text, and the text
// attributes of a range read ("mixed" where the range holds more than one
// value) and set.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/textattrs.h"
#include "platform/macroman.h"
#include "text/block.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"
#include "text/styledtext.h"

namespace {

enum : uint16_t {
  EE_FIELD_PROPERTY = 200,
  EE_FIELD_SHIFT = 203,
  EE_FIELD_NOT_BOOLEAN = 352,
};

}  // namespace

DzParagraph *DzField::cardparagraphs(uint32_t cardid) {
  if (isshown(cardid))
    return paragraphs;
  DzCardData *node = findcarddata(carddata,
                                  cardid != 0 ? cardid : currentcardid(), true);
  DzParagraph *ring = node->getparagraphs();
  // the ring indexed got its parent when indexed, and every paragraph an
  // edit has added since when it came
  if (opened == 0 && index.holds(ring))
    return ring;
  DzParagraph *p = ring;
  do {
    p->setparent(this);
    p = p->next();
  } while (p != ring);
  // A closed field's text on the current card (a stack never shown: a
  // script run without a window) is read and edited line by line as the
  // shown text is, through the index; each access would otherwise walk its
  // lines from the first. Another card's text is walked, as while open.
  if (opened == 0 &&
      (cardid == 0 || (flags & F_SHARED_TEXT) || cardid == currentcardid())) {
    joinedchanged();  // the joined text was the ring's indexed before
    index.build(ring);
  }
  return ring;
}

void DzField::settextindex(uint32_t cardid, uint32_t start, uint32_t end,
                           DzSlice text) {
  scripttobytes(cardid, start, end);
  replacerange(cardid, start, end, text, nullptr);
}

namespace {

// The characters of a paragraph as scripts read it.
uint32_t charsof(DzParagraph *p, bool mixed) {
  return mixed ? p->gettextlength() : p->gettextsize();
}

}  // namespace

void DzField::scripttobytes(uint32_t cardid, uint32_t &start, uint32_t &end) {
  mapoffsets(cardid, start, end, true);
}

void DzField::bytestoscript(uint32_t cardid, uint32_t &start, uint32_t &end) {
  mapoffsets(cardid, start, end, false);
}

void DzField::mapoffsets(uint32_t cardid, uint32_t &start, uint32_t &end,
                         bool tobytes) {
  DzParagraph *ring = cardparagraphs(cardid);
  DzParagraphIndex *x = ringindex(ring);
  if (ring == nullptr || (x != nullptr && x->plain()))
    return;  // the offsets are the bytes'
  if (end < start)
    end = start;
  // chars and bytes before p, from the indexed block that holds start
  uint32_t chars = 0, bytes = 0, k = 0;
  if (x != nullptr)
    x->walkstart(start, tobytes, k, chars, bytes);
  DzParagraph *p = x != nullptr ? x->at(k) : ring;
  bool found = false;
  do {
    bool mixed = p->mixedruns();
    uint32_t nchars = charsof(p, mixed), nbytes = p->gettextsize();
    uint32_t from = tobytes ? chars : bytes, to = tobytes ? bytes : chars;
    uint32_t n = tobytes ? nchars : nbytes;
    // an offset within p: the end of the characters is the end of the
    // bytes, a stray byte of a two-byte run included
    auto map = [&](uint32_t o) -> uint32_t {
      if (!mixed)
        return to + o;
      if (!tobytes)
        return to + p->indextochar((uint16_t)o);
      return to + (o >= n ? nbytes : p->chartoindex((uint16_t)o));
    };
    if (!found && start <= from + n) {
      start = map(start - from);
      found = true;
    }
    if (end <= from + n) {
      end = map(end - from);
      return;
    }
    chars += nchars + 1u;
    bytes += nbytes + 1u;
    p = p->next();
  } while (p != ring);
  // an offset past the end stays as far past it
  uint32_t from = tobytes ? chars : bytes, to = tobytes ? bytes : chars;
  if (!found)
    start = start - from + to;
  end = end - from + to;
}

// Deletes [start, end) from p on: the rest of p, its line break, whole
// paragraphs, then the head of the next one, which joins p. Counts in
// `gone` the paragraphs after p the index loses; `kept` is the next one
// when it could not join p.
void DzField::deleterange(DzParagraph *first, DzParagraph *p, uint32_t start,
                          uint32_t end, bool partial, uint32_t &gone,
                          DzParagraph *&kept) {
  uint32_t n = p->gettextsize();
  if (end <= n) {
    p->deletestring((uint16_t)start, (uint16_t)end);
    return;
  }
  uint32_t left = end - n - 1;
  p->deletestring((uint16_t)start, (uint16_t)n);
  while (p->next() != first && left >= p->next()->gettextsize() + 1u) {
    DzParagraph *q = p->next();
    left -= q->gettextsize() + 1u;
    if (partial)
      untally(q);
    gone++;
    DzParagraph *head = first;
    q->remove(head);
    if (toppara == q || focusedpara == q)
      toppara = focusedpara = p;
    delete q;
  }
  if (p->next() != first) {
    DzParagraph *q = p->next();
    if (partial)
      untally(q);
    if (left != 0)
      q->deletestring(0, (uint16_t)std::min<uint32_t>(left, q->textsize));
    if (toppara == q || focusedpara == q)
      toppara = focusedpara = p;
    // it goes, or stays shorter: to the index it is replaced either way
    gone++;
    // alike runs meeting at the seam become one: edits that join line
    // after line would otherwise leave a paragraph of ever more runs
    uint16_t seam = p->gettextsize();
    if (!p->join())
      kept = q;
    else
      p->mergeblocksover(seam, seam);
  }
}

// Puts the text, or else the ring (taken over), into p at start; answers
// the length of what came in.
uint32_t DzField::insertrange(DzParagraph *first, DzParagraph *p,
                              uint32_t start, DzSlice text, DzParagraph *ring) {
  std::string wide;
  if (text.len != 0 && p->mixedruns() && p->twobyteat((uint16_t)start)) {
    // the text joins a run of two-byte characters: as two-byte characters
    wide.resize((size_t)text.len * 2u);
    for (uint32_t i = 0; i < text.len; i++) {
      uint16_t u = (uint16_t)sys_macromantounicode((uint8_t)text.ptr[i]);
      memcpy(&wide[(size_t)i * 2u], &u, 2);
    }
    text = DzSlice(wide.data(), (uint32_t)wide.size());
  }
  if (text.len != 0) {
    p->focusedindex = (uint16_t)start;
    p->startindex = p->endindex = p->anchorindex = 0xffff;
    p->state = 0;
    uint32_t breaks = 0;
    p->insertstring(text, &breaks);
    for (DzParagraph *q = p->next(); q != first && q->parent != this;
         q = q->next())
      q->setparent(this);
    return text.len + breaks;
  }
  if (ring != nullptr)
    return insertring(p, start, ring);
  return 0;
}

// Lays the shown text out again after an edit of paragraph p (number k,
// `added` paragraphs after it new) and puts the caret of a focused or
// active field at `caret`, the end of the new text.
void DzField::showedit(DzParagraph *p, uint32_t k, uint32_t added, bool partial,
                       uint32_t caret) {
  uint32_t c = caret, ce = c;
  DzParagraph *fp = indextoparagraph(paragraphs, c, ce);
  bool focused = (state & CS_KFOCUSED) != 0;
  if (focused)
    DzFieldEdit::removecursor(*this);
  int32_t oy = scrolly;
  if (partial) {
    DzParagraph *q = p;
    DzFont *font = getfont();
    for (uint32_t j = 0; j <= added; j++, q = q->next())
      tally(q, font);
    finishtally(k);
  } else {
    recompute();
  }
  vscroll(oy - scrolly, false);
  resetscrollbars(true);
  if (focused || Dzactivefield == this) {
    focusedpara = fp;
    fp->focusedindex = (uint16_t)c;
    focusedy = paragraphy(fp);
  }
  redraw();
  if (focused)
    DzFieldEdit::showcursor(*this, false, true);
}

void DzField::replacerange(uint32_t cardid, uint32_t start, uint32_t end,
                           DzSlice text, DzParagraph *ring) {
  state &= ~FS_CHANGED;
  bool shown = isshown(cardid);
  if (shown) {
    clearfound();
    unselect(false);
  }
  DzParagraph *first = cardparagraphs(cardid);
  if (end < start)
    end = start;
  const uint32_t oldend = end;
  DzParagraph *p = indextoparagraph(first, start, end);
  // The text indexed tells its index what changed, and the shown text
  // lays out only the paragraphs it changed when its layout is whole: k is
  // p's number, gone the paragraphs after it that the edit removes.
  uint32_t k = 0, gone = 0;
  DzParagraph *kept = nullptr;
  bool indexed = ringindex(first) != nullptr && index.numberof(p, k);
  bool partial = indexed && canrelayout();
  // the units found before the edit, kept past it where it leaves them
  UnitMemo found;
  if (indexed && units != nullptr)
    found = *units;
  if (partial)
    ensurelayout();  // restyled paragraphs are tallied before any goes
  joinedchanged();
  if (!indexed)
    textchanged();
  if (partial)
    untally(p);
  uint32_t at = shown || indexed ? paragraphoffset(first, p) + start
                                 : 0;  // the new text's
  if (start != end)
    deleterange(first, p, start, end, partial, gone, kept);
  p->setparent(this);
  // the first paragraph after the edit that it left alone
  DzParagraph *after = kept != nullptr ? kept->next() : p->next();
  uint32_t inserted = insertrange(first, p, start, text, ring);
  p->focusedindex = 0;
  joinedchanged();
  if (!indexed)
    textchanged();
  uint32_t added = 0;
  if (indexed) {
    for (DzParagraph *q = p->next(); q != after && q != first; q = q->next())
      added++;
    index.replaced(k, gone, added);
    if (units != nullptr) {
      bool noquote = ring == nullptr &&
                     (text.len == 0 ||
                      memchr(text.ptr, '"', text.len) == nullptr);
      keepunits(found, first, at, gone == 0 && added == 0 && noquote, noquote,
                oldend, ring == nullptr ? text : DzSlice());
    }
  }
  if (shown && layoutpending && scrolly == 0 && !(state & CS_KFOCUSED) &&
      Dzactivefield != this) {
    // no caret, no scroll: the layout put off stays put off
    redraw();
    return;
  }
  if (shown)
    showedit(p, k, added, partial, at + inserted);
}

uint32_t DzField::insertring(DzParagraph *p, uint32_t start,
                             DzParagraph *ring) {
  // p is cut at start: the ring goes between its head and its tail, its
  // first paragraph joining the head and its last the tail
  uint32_t inserted = 0;
  DzParagraph *q = ring;
  do {
    q->setparent(this);
    if (p->opened != 0)
      q->open();
    inserted += q->gettextsize() + 1u;
    q = q->next();
  } while (q != ring);
  inserted--;
  p->focusedindex = (uint16_t)start;
  p->split();
  DzParagraph *last = ring->prev();
  bool single = last == ring;
  p->insertafter(ring);
  if (!p->join() && single)
    single = false;
  if (single)
    last = p;
  last->join();
  p->mergeblocks();
  last->mergeblocks();
  return inserted;
}

void DzField::getlines(uint32_t cardid, uint32_t first, uint32_t last,
                       DzValueHolder &vh) {
  DzParagraph *ring = cardparagraphs(cardid);
  DzParagraphIndex *x = ringindex(ring);
  if (first == 0)
    first = 1;
  DzParagraph *p = ring;
  uint32_t n = 1;
  if (x != nullptr) {
    if (first <= x->count()) {
      p = x->at(first - 1);
      n = first;
    } else {
      p = x->at(x->count() - 1);
      n = x->count();
    }
  }
  while (n < first && p->next() != ring) {
    p = p->next();
    n++;
  }
  // without two-byte runs a paragraph's text is its bytes: its runs need
  // not be looked at (nor brought from memory)
  bool plain = x != nullptr && x->plain();
  if (plain && n == first && (n >= last || p->next() == ring)) {
    // one line: its bytes go straight to the holder
    vh.copystring(p->gettext(), p->gettextsize());
    return;
  }
  std::string out;
  if (n == first) {
    for (;;) {
      if (plain)
        out.append(p->gettext(), p->gettextsize());
      else
        field_appendparagraph(p, out);
      if (n >= last || p->next() == ring)
        break;
      out += '\n';
      p = p->next();
      n++;
    }
  }
  vh.copystring(out.data(), (uint32_t)out.size());
}

uint32_t DzField::countlines(uint32_t cardid) {
  // a paragraph a line; an empty last one is the end's line break
  DzParagraph *ring = cardparagraphs(cardid);
  uint32_t n = 0;
  if (DzParagraphIndex *x = ringindex(ring)) {
    n = x->count();
  } else {
    DzParagraph *p = ring;
    do {
      n++;
      p = p->next();
    } while (p != ring);
  }
  return n - (ring->prev()->gettextsize() == 0 ? 1u : 0u);
}

bool DzField::linerange(uint32_t cardid, uint32_t first, uint32_t last,
                        uint32_t &start, uint32_t &end) {
  DzParagraph *ring = cardparagraphs(cardid);
  if (DzParagraphIndex *x = ringindex(ring)) {
    if (!x->plain())
      return false;  // offsets count two-byte characters as one
    if (first == 0) {
      start = 0;
      end = x->length();
      return true;
    }
    if (first > x->count())
      return false;
    last = std::min(std::max(last, first), x->count());
    start = x->startof(first - 1);
    end = x->startof(last) - 1;
    return true;
  }
  // another card's text while the field shows one: a walk
  uint32_t offset = 0, n = 1;
  DzParagraph *p = ring;
  do {
    if (p->mixedruns()) {
      DzBlock *b = p->blocks();
      do {
        if (b->flags & BF_UNICODE)
          return false;
        b = b->next();
      } while (b != p->blocks());
    }
    p = p->next();
  } while (p != ring);
  if (first == 0) {
    last = UINT32_MAX;
    first = 1;
  }
  for (;;) {
    if (n == first)
      start = offset;
    offset += p->gettextsize() + 1u;
    if (n >= first && (n >= last || p->next() == ring)) {
      end = offset - 1;
      return true;
    }
    if (p->next() == ring)
      return false;
    p = p->next();
    n++;
  }
}

// ---- Text attributes of a range ---------------------------------------------

namespace {

// One run's value of an attribute, and whether it is its own (not the
// field's).
struct DzRunValue {
  std::string font;
  uint16_t size = 0;
  uint16_t style = 0;
  int16_t shift = 0;
  bool hascolor = false;
  DzColor color;
  std::string text;  // link text, image source
  bool own = false;
};

bool samevalue(uint16_t which, const DzRunValue &a, const DzRunValue &b) {
  switch (which) {
  case P_TEXTFONT:
    return a.font == b.font;
  case P_TEXTSIZE:
    return a.size == b.size;
  case P_TEXTSTYLE:
    return a.style == b.style;
  case P_TEXTSHIFT:
    return a.shift == b.shift;
  case P_FORECOLOR:
  case P_BACKCOLOR:
    return a.hascolor == b.hascolor &&
           (!a.hascolor || (a.color.red >> 8 == b.color.red >> 8 &&
                            a.color.green >> 8 == b.color.green >> 8 &&
                            a.color.blue >> 8 == b.color.blue >> 8));
  default:
    return a.text == b.text;
  }
}

void runvalue(DzParagraphOwner *owner, DzBlock *b, uint16_t which,
              DzRunValue &v) {
  const char *name = nullptr;
  uint16_t size = 0, style = 0;
  owner->getfontattrs(name, size, style);
  v.own = false;
  switch (which) {
  case P_TEXTFONT:
  case P_TEXTSIZE:
  case P_TEXTSTYLE: {
    const char *bn;
    uint16_t bs, by;
    if (b->getfontattrs(bn, bs, by)) {
      v.own = (which == P_TEXTFONT && bn != nullptr &&
               (name == nullptr || strcasecmp(bn, name) != 0)) ||
              (which == P_TEXTSIZE && bs != size) ||
              (which == P_TEXTSTYLE && by != style);
      name = bn;
      size = bs;
      style = by;
    }
    v.font = name != nullptr ? name : "";
    v.size = size;
    v.style = style;
    break;
  }
  case P_TEXTSHIFT:
    v.own = b->getshift(v.shift) && v.shift != 0;
    if (!v.own)
      v.shift = 0;
    break;
  case P_FORECOLOR:
    v.own = v.hascolor = b->getforecolor(v.color);
    break;
  case P_BACKCOLOR:
    v.own = v.hascolor = b->getbackcolor(v.color);
    break;
  case P_LINKTEXT:
    v.text = b->getlinktext() != nullptr ? b->getlinktext() : "";
    v.own = !v.text.empty();
    break;
  default:
    v.text = b->getimagesource() != nullptr ? b->getimagesource() : "";
    v.own = !v.text.empty();
    break;
  }
}

void putcstring(DzValueHolder &vh, const char *s) {
  vh.copystring(s, (uint32_t)strlen(s));
}

// The value of a run attribute as the property gives it.
void putrunvalue(uint16_t which, const DzRunValue &v, DzValueHolder &vh) {
  char buf[64];
  switch (which) {
  case P_FORECOLOR:
  case P_BACKCOLOR:
    snprintf(buf, sizeof buf, "%d,%d,%d", v.color.red >> 8, v.color.green >> 8,
             v.color.blue >> 8);
    putcstring(vh, buf);
    break;
  case P_TEXTSHIFT:
    snprintf(buf, sizeof buf, "%d", v.shift);
    putcstring(vh, buf);
    break;
  case P_TEXTFONT:
  case P_TEXTSIZE:
  case P_TEXTSTYLE:
    text_formatattribute(which, vh, 0, v.font.c_str(), 0, v.size, v.style);
    break;
  default:
    vh.copystring(v.text.data(), (uint32_t)v.text.size());
    break;
  }
}

}  // namespace

namespace {

// What a text property of a chunk of a field is: a run's own attribute,
// or the chunk's text with its styles in a form; none for any other.
enum TextAtt { TA_NONE, TA_RUN, TA_STYLED };

TextAtt textatt(uint16_t which) {
  switch (which) {
  case P_FORECOLOR:
  case P_BACKCOLOR:
  case P_TEXTFONT:
  case P_TEXTSIZE:
  case P_TEXTSTYLE:
  case P_TEXTSHIFT:
  case P_LINKTEXT:
  case P_IMAGESOURCE:
    return TA_RUN;
  case P_HTMLTEXT:
  case P_RTFTEXT:
  case P_UNICODETEXT:
    return TA_STYLED;
  default:
    return TA_NONE;
  }
}

}  // namespace

bool DzField::gettextatt(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                         bool effective, uint32_t start, uint32_t end) {
  switch (textatt(which)) {
  case TA_RUN:
    return getrunatt(cardid, which, vh, effective, start, end);
  case TA_STYLED:
    getstyledrange(cardid, which, vh, start, end);
    return true;
  default:
    Dzexecerrors.addexecerror(EE_FIELD_PROPERTY, 0, 0);
    return false;
  }
}

bool DzField::getrunatt(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                        bool effective, uint32_t start, uint32_t end) {
  vh.setempty();
  if (start >= end)
    return true;
  scripttobytes(cardid, start, end);
  DzParagraph *ring = cardparagraphs(cardid);
  DzParagraph *p = indextoparagraph(ring, start, end);
  // link text and image source: of the run at the start
  bool single = which == P_LINKTEXT || which == P_IMAGESOURCE;
  // Each paragraph's part gives a value (its first run's), whether its
  // runs differ, and whether any has its own; the first paragraph with its
  // own value is the reference for the later ones, and a later one without
  // mixes it only when the reference is not the field's own. Plain
  // paragraphs before the reference do not count.
  DzRunValue first, v, pfirst, plain;
  bool any = false, mixed = false, have = false;
  DzBlock plainrun(p);
  runvalue(this, &plainrun, which, plain);
  for (;;) {
    if (!p->hasruns())
      p->makedefault();
    uint32_t n = p->gettextsize();
    uint32_t e = std::min<uint32_t>(end, n);
    bool phave = false, pown = false, pmixed = false;
    DzBlock *b = p->blocks();
    do {
      uint32_t bs = b->index, be = b->index + b->size;
      // an empty line counts only when the range is its line break
      bool touches = (be > start && bs < e) ||
                     (n == 0 && !have && !phave && end <= 1);
      if (touches) {
        runvalue(this, b, which, v);
        if (!phave) {
          pfirst = v;
          phave = true;
        } else if (!samevalue(which, pfirst, v)) {
          pmixed = true;
        }
        pown = pown || v.own;
        if (single)
          break;
      }
      b = b->next();
    } while (b != p->blocks());
    if (phave) {
      if (!any) {
        // the first part with its own value is the reference; until then
        // the first part read stands
        if (pown || !have) {
          first = pfirst;
          mixed = pmixed;
        }
        have = true;
      } else if (pown) {
        mixed = mixed || pmixed || !samevalue(which, first, pfirst);
      } else {
        mixed = mixed || !samevalue(which, first, plain);
      }
      any = any || pown;
    }
    if (single || end <= n + 1 || p->next() == ring)
      break;
    end -= n + 1;
    start = 0;
    p = p->next();
  }
  if (!any) {
    // nothing of its own: the field's own value, when asked
    if (effective && !single)
      return getprop(0, which, vh, DzSlice(), true) == ES_NORMAL;
    return true;
  }
  if (mixed)
    putcstring(vh, "mixed");
  else
    putrunvalue(which, first, vh);
  return true;
}

namespace {

// A run attribute's value to set, read from its text.
struct DzRunSetting {
  DzColor colour;
  std::string colourname;
  std::string text;  // the font name, link text or image source
  const DzColor *cp = nullptr;
  uint16_t size = 0;
  uint16_t style = 0;
  int16_t shift = 0;
};

// Reads the value of run attribute which; false after an error.
bool parserunsetting(uint16_t which, DzSlice value, DzRunSetting &r) {
  switch (which) {
  case P_FORECOLOR:
  case P_BACKCOLOR:
    if (value.len != 0) {
      if (!DzDisplay::parsecolor(value, r.colour, &r.colourname))
        return false;
      r.cp = &r.colour;
    }
    return true;
  case P_TEXTFONT:
  case P_TEXTSIZE:
  case P_TEXTSTYLE: {
    uint32_t fl = 0;
    int16_t height = 0;
    return text_parseattribute(which, value, fl, r.text, height, r.size,
                               r.style);
  }
  case P_TEXTSHIFT: {
    double d;
    if (!util_text_to_real(value, d, false) || d < -32768 || d > 32767) {
      Dzexecerrors.addexecerror(EE_FIELD_SHIFT, 0, 0);
      return false;
    }
    r.shift = (int16_t)(d < 0 ? d - 0.5 : d + 0.5);
    return true;
  }
  default:  // the link text, the image source
    r.text.assign(value.ptr != nullptr ? value.ptr : "", value.len);
    return true;
  }
}

}  // namespace

bool DzField::settextatt(uint32_t cardid, uint16_t which, DzSlice value,
                         uint32_t start, uint32_t end) {
  settlefound();
  if (which == P_IMAGESOURCE) {
    // an image stands for one character: the one at the start
    if (start == end)
      return true;
    end = start + 1;
  }
  switch (textatt(which)) {
  case TA_RUN:
    break;
  case TA_STYLED:
    scripttobytes(cardid, start, end);
    setstyledrange(cardid, which, value, start, end);
    return true;
  default:
    Dzexecerrors.addexecerror(EE_FIELD_PROPERTY, 0, 0);
    return false;
  }
  scripttobytes(cardid, start, end);
  DzRunSetting r;
  if (!parserunsetting(which, value, r))
    return false;
  bool shown = isshown(cardid);
  uint32_t ss = 0, se = 0;
  bool selected = shown && Dzactivefield == this &&
                  selectedrange(false, ss, se);
  DzParagraph *ring = cardparagraphs(cardid);
  const uint32_t textstart = start, textend = std::max(start, end);
  DzParagraph *p = indextoparagraph(ring, start, end);
  // the shown text's index stands (no text changes), and only the
  // paragraphs styled are laid out again when the layout is whole
  uint32_t k = 0;
  bool indexed = ringindex(ring) != nullptr && index.numberof(p, k);
  bool partial = indexed && canrelayout();
  // and where nothing shows the layout before it is next read, they are
  // laid out then (a loop of restyles lays each paragraph out once)
  bool later = partial && canrestylelater();
  const bool manylines = end > (uint32_t)p->gettextsize() + 1;
  if (later && manylines &&
      (uint64_t)(textend - textstart) * 16 >= (uint64_t)index.length() * 15) {
    // nearly all the text: laying all of it out when the layout is next
    // read costs less than taking each paragraph out of the sizes and back
    // (and than listing it); with less the paragraphs left alone would
    // cost more to lay out than that saves
    layoutpending = true;
    partial = later = false;
  }
  if (later && manylines) {
    // the list of stale paragraphs grows once for a range of many lines
    uint32_t last = std::max(index.find(textend), k);
    size_t want = stale.size() + (last - k + 1);
    if (want > stale.capacity())
      stale.reserve(std::max(want, 2 * stale.capacity()));
  }
  // a layout put off stays put off while nothing but a later draw shows it
  bool waiting = shown && !partial && layoutpending && quietlayout();
  // the index stands: the text does not change (a closed field's has no
  // layout to wait for)
  bool keepindex = indexed && (partial || waiting || opened == 0);
  if (partial && !later)
    ensurelayout();  // the tally is whole before finishtally
  const char *text = r.text.c_str();
  DzFont *font = partial && !later ? getfont() : nullptr;
  {
    FontMemoScope memo(*this);
    DzRunShare share;
    uint32_t styled = 0;  // the paragraphs before p in the range
    for (;;) {
      if (p->parent != this)
        p->setparent(this);
      uint32_t n = p->gettextsize();
      if (start <= n) {
        if (partial && !p->stale)
          untally(p);
        share.widthchanged = false;
        p->setatts((uint16_t)start, (uint16_t)std::min<uint32_t>(end, n), which,
                   text, r.size, r.style, r.cp,
                   r.colourname.empty() ? nullptr : r.colourname.c_str(),
                   r.shift, &share);
        if (partial) {
          if (later)
            restylelater(p, k + styled);
          else
            tally(p, font);
        }
        // whether it holds two-byte runs changes only with a run's font
        if (keepindex && share.widthchanged)
          index.restyled(k + styled);
      }
      styled++;
      if (end <= n + 1 || p->next() == ring)
        break;
      end -= n + 1;
      start = 0;
      p = p->next();
    }
  }  // the font answers are not kept past the runs set
  if (keepindex)
    joinedchanged();
  else
    textchanged();
  if (later || waiting) {
    redraw();
    return true;
  }
  if (shown) {
    int32_t ox = scrollx, oy = scrolly;
    if (partial)
      finishtally(k);
    else
      recompute();
    hscroll(ox - scrollx, false);
    vscroll(oy - scrolly, false);
    resetscrollbars(true);
    if (selected)
      selectrange(ss, se);
    redraw();
  }
  return true;
}

// ---- Styled text of a range -------------------------------------------------

void DzField::getstyledrange(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                             uint32_t start, uint32_t end) {
  // a copy of the range, a paragraph for each line it touches
  DzParagraph *ring = nullptr;
  DzParagraph *first = cardparagraphs(cardid);
  if (end < start)
    end = start;
  scripttobytes(cardid, start, end);
  DzParagraph *p = indextoparagraph(first, start, end);
  for (;;) {
    uint32_t n = p->gettextsize();
    DzParagraph *c = p->copystring((uint16_t)std::min(start, n),
                                   (uint16_t)std::min(end, n));
    c->setparent(this);
    while (c->removeemptyblocks()) {
    }  // the cut leaves empty runs at the ends
    c->appendto(ring);
    if (end <= n || p->next() == first)
      break;
    end -= n + 1;
    start = 0;
    p = p->next();
  }
  std::string out;
  if (which == P_HTMLTEXT)
    html_export(this, ring, ring->prev(), out);
  else if (which == P_RTFTEXT)
    rtf_export(this, ring, ring->prev(), out);
  else
    unicode_export(ring, ring->prev(), out);
  while (ring != nullptr)
    delete ring->remove(ring);
  vh.copystring(out.data(), (uint32_t)out.size());
}

void DzField::setstyledrange(uint32_t cardid, uint16_t which, DzSlice value,
                             uint32_t start, uint32_t end) {
  DzParagraph *ring;
  if (which == P_HTMLTEXT) {
    std::string title;
    bool hastitle = false;
    ring = html_import(this, value, &title, &hastitle);
    if (hastitle)
      label.reset(new std::string(title));
  } else if (which == P_RTFTEXT) {
    ring = rtf_import(this, value);
  } else {
    ring = unicode_import(this, value);
  }
  replacerange(cardid, start, end, DzSlice(), ring);
}
