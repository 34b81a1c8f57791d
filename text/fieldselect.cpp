// The field's selection as scripts make and read it: text offsets and the
// paragraphs that hold them, a range selected (the hilited lines of a list
// field), the range read back, dropped, and described as a chunk ("char 3
// to 5 of field 2"), a line or a location.
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/stack.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

DZ_GLOBALS_DEFINE(fieldselect, DZ_FIELDSELECT_GLOBALS, nullptr)

DzParagraph *DzField::indextoparagraph(DzParagraph *first, uint32_t &start,
                                       uint32_t &end) {
  // Offsets count each paragraph's bytes plus one for the line feed after it. With texts "ab" and
  // "cde", start 2 is the end of "ab" and start 3 becomes 0 in "cde". An empty ring gives nullptr
  // and leaves both offsets alone.
  if (first == nullptr)
    return nullptr;
  if (DzParagraphIndex *x = ringindex(first)) {
    uint32_t total = x->startof(x->count());
    if (start >= total) {
      DzParagraph *last = x->at(x->count() - 1);
      start = end = last->gettextsize();
      return last;
    }
    uint32_t k = x->find(start);
    uint32_t offset = x->startof(k);
    start -= offset;
    // end is made relative to the paragraph that holds start, not to the one that holds end, so it
    // may exceed this paragraph's size; selectrange counts on that to walk on.
    end = end >= offset ? end - offset : 0;
    return x->at(k);
  }
  DzParagraph *p = first;
  for (;;) {
    uint32_t n = p->gettextsize() + 1u;
    if (start < n)
      return p;
    if (p->next() == first) {
      start = end = p->gettextsize();
      return p;
    }
    start -= n;
    end = end >= n ? end - n : 0;
    p = p->next();
  }
}

uint32_t DzField::paragraphoffset(DzParagraph *first, DzParagraph *p) {
  uint32_t k;
  DzParagraphIndex *x = ringindex(first);
  // The index answers when it knows p; otherwise the texts before p are added up. A p that is null
  // or not in the ring gives the size of the whole ring, one line feed counted for each paragraph.
  if (x != nullptr && x->numberof(p, k))
    return x->startof(k);
  uint32_t offset = 0;
  for (DzParagraph *q = first; q != nullptr && q != p;) {
    offset += q->gettextsize() + 1u;
    q = q->next();
    if (q == first)
      break;
  }
  return offset;
}

void DzField::selectrange(uint32_t start, uint32_t end, bool takefocus) {
  // a field that takes no focus holds no selection; a list still hilites
  bool list = (flags & F_LIST_BEHAVIOR) != 0;
  if (opened == 0 || paragraphs == nullptr ||
      (!list && !(flags & F_TRAVERSAL_ON)))
    return;
  if (takefocus && !(state & CS_KFOCUSED)) {
    // the field the selection leaves gives up the focus first
    if (Dzactivefield != nullptr && Dzactivefield != this)
      Dzactivefield->focusout();
    if (DzStack *stack = getstack())
      stack->setfocus(this);
    // the field refused the focus, or its handlers closed it meanwhile
    if (!(state & CS_KFOCUSED) || opened == 0 || paragraphs == nullptr)
      return;
  }
  ensurelayout();
  if (end < start)
    end = start;
  // Dzactivefield names one field at a time: the former one drops its selection and its claim
  // before this field takes over.
  if (Dzactivefield != nullptr && Dzactivefield != this)
    Dzactivefield->unselect(true);
  unselect(false);
  Dzactivefield = this;
  if (list)
    clearhilites();
  DzParagraph *p = indextoparagraph(paragraphs, start, end);
  firstselpara = p;
  firstsely = paragraphy(p);
  // Signed 64-bit copies, because e goes below zero once the range is used up. For "abc" and "de"
  // with range 1 to 5, the first pass has n = 4 and selects 1 to 3, e becomes 1, the second
  // selects 0 to 1, and e = -2 ends the loop.
  int64_t s = start, e = end;
  DzParagraph *last = p;
  for (;;) {
    int64_t n = p->gettextsize() + 1;
    uint16_t pe = (uint16_t)(e < n - 1 ? e : n - 1);
    p->setselectionindex((uint16_t)s, pe, p != firstselpara, e > n - 1);
    if (list)
      p->setselected(true);
    last = p;
    s = 0;
    e -= n;
    // e == 0 still goes on: an end just past a line feed lies at the start of the next paragraph,
    // which then joins the selection with an empty part.
    if (e < 0 || p->next() == paragraphs)
      break;
    p = p->next();
  }
  lastselpara = focusedpara = last;
  focusedy = paragraphy(last);
  redraw();
  if (takefocus) {
    // offered as the primary selection, its active end scrolled into view
    DzFieldEdit::endselection(*this);
    DzFieldEdit::showcursor(*this, true, true);
  }
}

void DzField::selecttextrange(uint32_t start, uint32_t end, bool takefocus) {
  if (opened != 0)
    scripttobytes(0, start, end);
  selectrange(start, end, takefocus);
}

void DzField::copytextrange(uint32_t cardid, uint32_t start, uint32_t end,
                            bool cut) {
  if (!isshown(cardid))
    return;
  scripttobytes(cardid, start, end);
  // cuttext and copytext are given no range and work on the field's selection, so the range has to
  // become the selection first.
  selectrange(start, end);
  if (cut)
    DzFieldEdit::cuttext(*this);
  else
    DzFieldEdit::copytext(*this);
}

bool DzField::selectedrange(bool force, uint32_t &start, uint32_t &end) {
  start = end = 0;
  if (paragraphs == nullptr)
    return false;
  if (flags & F_LIST_BEHAVIOR) {
    uint32_t offset = 0;
    DzParagraph *p = paragraphs;
    do {
      uint32_t n = p->gettextsize() + 1u;
      if (p->isselected()) {
        start = end = offset;
        do {
          end += p->gettextsize() + 1u;
          p = p->next();
        } while (p != paragraphs && p->isselected());
        end--;
        return true;
      }
      offset += n;
      p = p->next();
    } while (p != paragraphs);
    return false;
  }
  if (!force && Dzactivefield != this)
    return false;
  if (focusedpara == nullptr)
    return false;
  // With no selected range both ends move to the caret's paragraph, so this read also sets members
  // that later calls see.
  if (firstselpara == nullptr) {
    firstselpara = lastselpara = focusedpara;
    firstsely = focusedy;
  }
  uint16_t s, e;
  if (focusedpara->isselection() || firstselpara != lastselpara) {
    firstselpara->getselectionindex(s, e);
    start = paragraphoffset(paragraphs, firstselpara) + s;
    lastselpara->getselectionindex(s, e);
    end = paragraphoffset(paragraphs, lastselpara) + e;
  } else {
    start = end = paragraphoffset(paragraphs, focusedpara) +
                  focusedpara->focusedindex;
  }
  return true;
}

void DzField::unselect(bool releasefocus) {
  // Done before the early return, so that a closed or empty field gives up its claim too.
  if (releasefocus && Dzactivefield == this)
    Dzactivefield = nullptr;
  if (opened == 0 || paragraphs == nullptr || focusedpara == nullptr) {
    firstselpara = lastselpara = nullptr;
    return;
  }
  bool list = (flags & F_LIST_BEHAVIOR) != 0;
  // A list field passes both branches with its hilites untouched; clearhilites drops those. The
  // index 0xffff stands for no selection, and focusedindex is saved and put back so that clearing
  // the range can't move the caret.
  if (!list && firstselpara != nullptr) {
    // the caret stays where the selection was active
    uint16_t caret = focusedpara->focusedindex;
    bool any = false;
    DzParagraph *p = firstselpara;
    for (;;) {
      if (p->isselection()) {
        p->setselectionindex(0xffff, 0xffff, false, false);
        any = true;
      }
      if (p == lastselpara || p->next() == paragraphs)
        break;
      p = p->next();
    }
    focusedpara->focusedindex = caret;
    if (any)
      redraw();
  } else if (!list && focusedpara->isselection()) {
    uint16_t caret = focusedpara->focusedindex;
    focusedpara->setselectionindex(0xffff, 0xffff, false, false);
    focusedpara->focusedindex = caret;
    redraw();
  }
  firstselpara = lastselpara = nullptr;
}

uint32_t DzField::scriptnumber() {
  DzValueHolder vh;
  double n = 0;
  if (getprop(0, P_NUMBER, vh, DzSlice(), false) == ES_NORMAL) {
    if (vh.state == VS_NUMBER)
      n = vh.number;
    else if (!util_text_to_real(vh.text, n, false))
      n = 0;
  }
  if (!(n > 0))
    return 0;
  return util_real_to_uint32(n + 0.5);
}

// "card field" where the field lies on the card and its stack addresses
// as HyperCard does, else "field".
static const char *fieldword(DzField *f) {
  DzObject *parent = f->getparent();
  DzStack *stack = f->getstack();
  if (parent != nullptr && parent->gettype() == CT_CARD && stack != nullptr &&
      stack->getflag(F_STACK_HC_ADDRESSING))
    return "card field";
  return "field";
}

static void putstring(DzValueHolder &vh, const char *s) {
  vh.copystring(s, (uint32_t)strlen(s));
}

void DzField::charchunk(DzValueHolder &vh, uint32_t start, uint32_t end) {
  bytestoscript(0, start, end);
  char buf[96];
  // Offsets start at 0 and end is exclusive, chunks start at 1 and include both ends: 2 to 5 reads
  // "char 3 to 5", and an empty range at 2 reads "char 3 to 2".
  snprintf(buf, sizeof buf, "char %u to %u of %s %u", start + 1, end,
           fieldword(this), scriptnumber());
  putstring(vh, buf);
}

void DzField::linechunk(DzValueHolder &vh, uint32_t start, uint32_t end) {
  DzParagraph *ring = paragraphs;
  if (ring == nullptr) {
    DzCardData *node = findcarddata(carddata, currentcardid(), false);
    ring = node != nullptr ? node->getparagraphs() : nullptr;
  }
  uint32_t first = 1, sum = 0;
  DzParagraph *p = ring;
  if (p != nullptr) {
    for (;;) {
      uint32_t n = p->gettextsize() + 1u;
      if (sum + n > start || p->next() == ring)
        break;
      sum += n;
      first++;
      p = p->next();
    }
  }
  uint32_t last = first;
  sum += p != nullptr ? p->gettextsize() + 1u : 1u;
  if (sum < end && p != nullptr) {
    while (sum < end && p->next() != ring) {
      p = p->next();
      sum += p->gettextsize() + 1u;
      last++;
    }
  }
  char buf[96];
  if (last > first)
    snprintf(buf, sizeof buf, "line %u to %u of %s %u", first, last,
             fieldword(this), scriptnumber());
  else
    snprintf(buf, sizeof buf, "line %u of %s %u", first, fieldword(this),
             scriptnumber());
  putstring(vh, buf);
}

void DzField::charloc(DzValueHolder &vh, uint32_t offset) {
  if (opened == 0 || paragraphs == nullptr) {
    vh.setempty();
    return;
  }
  ensurelayout();
  uint32_t end = offset;
  DzParagraph *p = indextoparagraph(paragraphs, offset, end);
  int32_t x = 0, y = 0;
  p->indextoloc((uint16_t)offset, (uint16_t)(flags & F_ALIGNMENT), fixedheight,
                x, y, getfont());
  char buf[48];
  snprintf(buf, sizeof buf, "%d,%d", x + alignx() + rect.x - scrollx,
           rect.y + paragraphy(p) + y - 4);
  putstring(vh, buf);
}

void DzField::rangetext(DzValueHolder &vh, uint32_t start, uint32_t end) {
  if (start >= end) {
    vh.setempty();
    return;
  }
  // gettext returns the text as scripts see it, so byte offsets must be converted before they can
  // cut it; both are then clamped to its length.
  bytestoscript(0, start, end);
  gettext(0, vh);
  if (end > vh.text.len)
    end = vh.text.len;
  if (start > end)
    start = end;
  vh.setsubrange(start, end);
  vh.ownstring();
}
