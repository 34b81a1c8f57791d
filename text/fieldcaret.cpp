// The field's text caret and the relayout of the paragraph being edited:
// where the caret shows, scrolling it into view, drawing and removing it,
// the focus border, caret placement at a point, and the selection as the
// editing keys see it (offsets, dropping and deleting it).
#include <algorithm>
#include <vector>

#include "interpreter/globalprops.h"
#include "interpreter/util_rect.h"
#include "objects/colors.h"
#include "objects/drawcontext.h"
#include "objects/nametable.h"
#include "objects/undo.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

// State shared by the caret code below. A single caret is tracked at a time by its field,
// position, height and shown flag: showcursor records it and asks for a redraw, drawcursor paints
// it from that record, and removecursor clears the record and redraws the spot. The blink only
// flips an off flag and redraws. The drop caret has its own field and offset, so it can show
// beside the ordinary one.
DZ_GLOBALS_DEFINE(fieldedit, DZ_FIELDEDIT_GLOBALS, nullptr)

namespace {
uint16_t alignment(const DzField &f) {
  return (uint16_t)(f.getflags() & F_ALIGNMENT);
}
}  // namespace

// ---- Relayout -----------------------------------------------------------------

void DzFieldEdit::updateparagraph(DzField &f, bool relayout, bool all,
                                  bool inplace) {
  f.ensurelayout();
  DzParagraph *p = f.focusedpara;
  if (p == nullptr || f.opened == 0)
    return;
  if (relayout) {
    if (inplace)
      f.paragraphresized(p);
    else
      f.textchanged();
    // The old height has to be read before the flow replaces the lines. If it goes from 20 to 40,
    // contentheight grows by 20 and the whole field is redrawn, because what lies below has moved.
    int32_t h0 = p->getheight(f.fixedheight);
    if (f.flags & F_DONT_WRAP)
      p->noflow(f.getfont());
    else
      p->flow(f.getfont());
    int32_t h1 = p->getheight(f.fixedheight);
    if (h1 != h0) {
      f.contentheight += h1 - h0;
      all = true;
    }
    uint16_t w = p->getwidth();
    // contentwidth only grows here; a paragraph that became narrower leaves it as it was.
    if (w > f.contentwidth) {
      f.contentwidth = w;
      if (w > f.textareawidth())
        all = true;
    }
  }
  DzRect area;
  if (all) {
    f.resetscrollbars(false);
    area = f.rect;
  } else {
    DzRect tr = f.gettextrect();
    // The dirty rectangle is relative to the paragraph, so focusedy and the borders bring it into
    // the coordinates of f.rect. It must be taken before cleardirty below empties it.
    area = p->getdirtyrect(alignment(f), f.fixedheight);
    area.y = (int16_t)(area.y + f.rect.y + f.focusedy + f.borderwidth +
                       f.focusborder() - 6);
    area.x = tr.x;
    area.width = tr.width;
  }
  p->cleardirty();
  if (area.height != 0)
    f.redrawrect(area);
}

// Lays out the whole field again but keeps the focused paragraph, which must still be in the ring.
// Its y position is looked up afresh, since heights above it may have changed.
void DzFieldEdit::recompute(DzField &f) {
  DzParagraph *keep = f.focusedpara;
  f.textchanged();
  f.recompute();
  if (keep != nullptr) {
    f.focusedpara = keep;
    f.focusedy = f.paragraphy(keep);
  }
  f.redrawrect(f.rect);
}

// ---- The caret ----------------------------------------------------------------

void DzFieldEdit::removecursor(DzField &f) {
  if (f.opened == 0 || Dzcaretfield != &f || !Dzcaretshown)
    return;
  // The record is cleared before the redraw, so drawcursor finds no caret to paint there.
  Dzcaretshown = false;
  Dzcaretfield = nullptr;
  DzRect r;
  r.x = Dzcaretx;
  r.y = Dzcarety;
  r.width = 1;
  r.height = Dzcaretheight;
  f.redrawrect(r);
}

void DzFieldEdit::showcursor(DzField &f, bool scroll, bool goal) {
  f.ensurelayout();
  DzParagraph *p = f.focusedpara;
  if (f.opened == 0 || p == nullptr)
    return;
  // An index of -1 leaves the position to the paragraph's own caret. During a composition the
  // caret follows the composition cursor instead, provided that falls in the focused paragraph.
  // offsetparagraph turns the offset in the whole text into an index within the paragraph it
  // returns.
  int32_t index = -1;
  if (Dzcomposing && Dzcomplength != 0) {
    uint32_t at = Dzcompstart + Dzcompcursor;
    DzParagraph *q = offsetparagraph(f, at);
    if (q == p)
      index = (int32_t)at;
  }
  DzRect r = p->getcursorrect(index, alignment(f), f.fixedheight, f.getfont());
  bool list = (f.flags & F_LIST_BEHAVIOR) != 0;
  r.y = (int16_t)(r.y - 1);
  r.height = (uint16_t)(r.height + 2);
  uint16_t focus = f.focusborder();
  // fx and fy are relative to the field's corner, with scrolling already taken off; f.rect is
  // added only once scrolling is settled. setcaretat applies the reverse of this sum to a clicked
  // x.
  int32_t fx = r.x + f.alignx() - f.scrollx + f.borderwidth - 2 + focus;
  if (goal)
    Dzgoalx = fx - focus;
  int32_t fy = f.focusedy + r.y + f.borderwidth - 6 + focus;
  DzRect tr = f.gettextrect();
  if (scroll) {
    bool scrolled = false;
    int32_t t = tr.y - f.rect.y;
    // The lowest fy at which the caret still fits. With t 4, a text height of 100 and a caret
    // height of 18 this is 86, so an fy of 96 scrolls down by 10.
    int32_t a = t + tr.height - r.height;
    int32_t before = f.scrolly;
    if (fy < t + 1 && a - fy > 0) {
      f.vscroll(fy - t - 1, true);
      scrolled = true;
    } else if (a - fy < 0) {
      f.vscroll(fy - a, true);
      scrolled = true;
    }
    // Uses the distance scrolly really moved, not the one asked for, so the caret stays right if
    // the scroll was cut short.
    fy -= f.scrolly - before;
    if (!list) {
      int32_t l = tr.x - f.rect.x;
      int32_t bx = f.scrollx;
      if (fx < l + 2) {
        f.hscroll(fx - l - 2, true);
        scrolled = true;
      } else if (l + tr.width - r.width - fx < 0) {
        f.hscroll(fx - (l + tr.width - r.width), true);
        scrolled = true;
      }
      fx -= f.scrollx - bx;
    }
    if (scrolled)
      f.resetscrollbars(true);
  }
  // Tested after the scrolling, so a field without keyboard focus still scrolls to the position
  // but gets no caret. Locked text shows none either, except in a list, where the caret marks a
  // line.
  if (!(f.state & CS_KFOCUSED) ||
      ((f.flags & F_LOCK_TEXT) && !(f.flags & F_LIST_BEHAVIOR)))
    return;
  if (p->isselection() && Dzlookandfeel == 4)
    return;  // no caret beside a selection under the Macintosh look
  DzRect c;
  c.x = (int16_t)(f.rect.x + fx);
  c.y = (int16_t)(f.rect.y + fy);
  c.width = 1;
  c.height = r.height;
  c = util_intersect_rects(c, tr);
  if (c.width == 0 || c.height == 0)
    return;
  if (list) {
    c.x = (int16_t)(tr.x + 1);
    c.width = (uint16_t)(tr.width > 2 ? tr.width - 2 : tr.width);
  }
  // The old caret must go before the record is overwritten, because removecursor reads its place
  // from the same globals.
  if (Dzcaretfield != nullptr && Dzcaretfield != &f)
    removecursor(*Dzcaretfield);
  else if (Dzcaretshown)
    removecursor(f);
  Dzcaretx = c.x;
  Dzcarety = c.y;
  Dzcaretheight = c.height;
  Dzcaretshown = true;
  Dzcaretfield = &f;
  restartblink();
  c.width = list ? c.width : 1;
  f.redrawrect(c);
}

void DzFieldEdit::drawcursor(DzField &f, DzDrawContext *dc) {
  f.ensurelayout();
  if (Dzdropcaretfield == &f && f.paragraphs != nullptr) {
    // where dragged text would drop
    uint32_t at = Dzdropcaretoffset;
    DzParagraph *p = offsetparagraph(f, at);
    DzRect r = p->getcursorrect((int32_t)at, alignment(f), f.fixedheight,
                                f.getfont());
    uint16_t fb = f.focusborder();
    int32_t x = f.rect.x + r.x + f.alignx() - f.scrollx + f.borderwidth - 2 +
                fb;
    int32_t y = f.rect.y + f.paragraphy(p) + r.y - 1 + f.borderwidth - 6 + fb;
    DzRect tr = f.gettextrect();
    // The drop caret is left out when its x is outside the text area, while its y range is merely
    // clipped. The line's end is inclusive: a height of 16 runs from y to y + 17, the same 18 rows
    // showcursor uses.
    if (x >= tr.x && x < tr.x + tr.width) {
      f.setforeground(dc, 0, false);
      dc->drawline(
          (int16_t)x, (int16_t)std::max<int32_t>(y, tr.y), (int16_t)x,
          (int16_t)std::min<int32_t>(y + r.height + 1, tr.y + tr.height - 1));
    }
  }
  if (!Dzcaretshown || Dzcaretfield != &f || Dzcaretheight == 0)
    return;
  if (Dzcaretoff && !(f.flags & F_LIST_BEHAVIOR))
    return;  // blinked off
  f.setforeground(dc, 0, false);
  // In a list the caret is an outline across the line instead of a thin bar. An empty line gets
  // none, nor does the Macintosh look.
  if (f.flags & F_LIST_BEHAVIOR) {
    if (f.focusedpara == nullptr || f.focusedpara->gettextsize() == 0 ||
        Dzlookandfeel == 4)
      return;
    DzRect tr = f.gettextrect();
    DzRect r;
    r.x = (int16_t)(tr.x + 1);
    r.y = Dzcarety;
    r.width = (uint16_t)(tr.width > 2 ? tr.width - 2 : tr.width);
    r.height = Dzcaretheight;
    dc->drawrect(r);
    return;
  }
  dc->drawline(Dzcaretx, Dzcarety, Dzcaretx,
               (int16_t)(Dzcarety + Dzcaretheight - 1));
}

// ---- Caret placement ----------------------------------------------------------

void DzFieldEdit::setcaretat(DzField &f, int32_t x, int32_t y) {
  f.ensurelayout();
  f.state &= ~(FS_KILLING | FS_KILLED_EOL);
  DzParagraph *p = f.focusedpara;
  if (p == nullptr)
    return;
  uint16_t fb = f.focusborder();
  int32_t tx = x + f.scrollx - f.borderwidth - f.alignx() - fb + 2;
  bool extend = (f.state & FS_EXTENDING) != 0;
  bool list = (f.flags & F_LIST_BEHAVIOR) != 0;
  bool multiple = (f.flags & F_MULTIPLE_HILITES) != 0;
  // the hilited lines of a list: the line reached keeps its own until the
  // click decides
  std::vector<DzParagraph *> lit;
  if (list) {
    DzParagraph *q = f.paragraphs;
    do {
      if (q->isselected())
        lit.push_back(q);
      q = q->next();
    } while (q != f.paragraphs);
  }
  int16_t r = 0;
  for (;;) {
    r = p->setfocus(tx, y - f.borderwidth - fb + 6 - f.focusedy, alignment(f),
                    f.fixedheight, extend, Dzselwords, Dzsellines, r,
                    p == f.paragraphs, p->next() == f.paragraphs, Dzselhilite,
                    f.getfont());
    if (r < 0 && p != f.paragraphs) {
      // Must come before the range is changed below. The line being left stays hilited only if it
      // was the range's edge, meaning the range is growing past it; otherwise the range is
      // shrinking.
      if (list && Dzselhilite)
        p->setselected(p == f.firstselpara && multiple && extend);
      if (extend) {
        // Moving up from the first paragraph grows the range, and firstsely drops by the height of
        // the one added: 40 becomes 20 for a height of 20. From elsewhere it pulls the last
        // paragraph back. The downward case mirrors this.
        if (p == f.firstselpara) {
          f.firstselpara = p->prev();
          f.firstsely -= f.firstselpara->getheight(f.fixedheight);
        } else {
          f.lastselpara = p->prev();
        }
      }
      p = p->prev();
      f.focusedy -= p->getheight(f.fixedheight);
    } else if (r > 0 && p->next() != f.paragraphs) {
      if (list && Dzselhilite)
        p->setselected(p == f.lastselpara && multiple && extend);
      if (extend) {
        if (p == f.lastselpara) {
          f.lastselpara = p->next();
        } else {
          f.firstsely += p->getheight(f.fixedheight);
          f.firstselpara = p->next();
        }
      }
      f.focusedy += p->getheight(f.fixedheight);
      p = p->next();
    } else {
      break;
    }
    f.focusedpara = p;
  }
  f.focusedpara = p;
  if (list) {
    bool was = std::find(lit.begin(), lit.end(), p) != lit.end();
    p->setselected(was);
    if (Dzselhilite || extend || !was) {
      if (multiple && extend && f.firstselpara != nullptr &&
          f.lastselpara != nullptr) {
        for (DzParagraph *q = f.firstselpara;; q = q->next()) {
          q->setselected(true);
          // The second test stops at the end of the ring, so the loop can't wrap round to the top.
          if (q == f.lastselpara || q->next() == f.paragraphs)
            break;
        }
      } else {
        if (!multiple)
          f.clearhilites();
        f.firstselpara = f.lastselpara = p;
        f.firstsely = f.focusedy;
        p->setselected(true);
      }
    } else {
      // a toggle click on a hilited line takes its hilite away
      p->setselected(false);
      f.firstselpara = f.lastselpara = nullptr;
      f.state &= ~FS_EXTENDING;
      if (f.state & CS_MFOCUSED)
        f.message(nt_message(MN_SELECTION_CHANGED));
      resetmodes();
    }
  } else if (!extend) {
    // A null pair means the selection, if there is one, lies within the focused paragraph;
    // deleteselection falls back on that.
    f.firstselpara = f.lastselpara = nullptr;
  }
  if (Dzcomposing && !(f.flags & F_LOCK_TEXT)) {
    uint32_t s, e;
    f.selectedrange(true, s, e);
    // A composition survives only while the selection stays inside it. With start 10 and length 4,
    // a caret at 14 keeps it and one at 15 ends it.
    if (s < Dzcompstart || e > Dzcompstart + Dzcomplength)
      stopcomposition(f, false, true);
  }
  if (f.opened != 0)
    f.redrawrect(f.rect);
}

// Drops the global pointers to a field so that later caret, blink or click code can't follow them.
// Unlike removecursor it asks for no redraw.
void fieldedit_forget(DzField *f) {
  if (Dzcaretfield == f) {
    Dzcaretfield = nullptr;
    Dzcaretshown = false;
  }
  if (Dzclickfield == f)
    Dzclickfield = nullptr;
  if (Dzlinkfield == f)
    Dzlinkfield = nullptr;
  if (Dzdropcaretfield == f)
    Dzdropcaretfield = nullptr;
}

// ---- The blink ----------------------------------------------------------------

void DzFieldEdit::restartblink() {
  Dzcaretoff = false;
  // Zero means no deadline yet; the next call to blink sets one a full period ahead, so a caret
  // just moved stays visible for that long.
  Dzcaretblinkat = 0.0;
}

// Returns -1 when nothing blinks, otherwise the time to call again. A rate of 500 gives a period
// of 0.5: first called at 10.0 it returns 10.5, and a call at 10.6 flips the caret and sets the
// next flip to 11.1.
double DzFieldEdit::blink(double now) {
  DzField *f = Dzcaretfield;
  // only a caret shown in a real window blinks
  if (Dznoui || f == nullptr || !Dzcaretshown || Dzblinkrate == 0 ||
      f->opened == 0 || !(f->state & CS_KFOCUSED) ||
      (f->state & FS_DRAG_OVER) || (f->flags & F_LIST_BEHAVIOR))
    return -1.0;
  double period = Dzblinkrate / 1000.0;
  if (Dzcaretblinkat <= 0.0)
    Dzcaretblinkat = now + period;
  if (now < Dzcaretblinkat)
    return Dzcaretblinkat;
  Dzcaretoff = !Dzcaretoff;
  Dzcaretblinkat = now + period;
  DzRect r;
  r.x = Dzcaretx;
  r.y = Dzcarety;
  r.width = 1;
  r.height = Dzcaretheight;
  f->redrawrect(r);
  return now;  // the wait comes round to draw it at once
}

// ---- The selection as editing sees it ----------------------------------------

DzParagraph *DzFieldEdit::offsetparagraph(DzField &f, uint32_t &offset) {
  uint32_t end = offset;
  return f.indextoparagraph(f.paragraphs, offset, end);
}

bool DzFieldEdit::hasselection(DzField &f) {
  if (f.focusedpara == nullptr)
    return false;
  // The second test catches a selection over several paragraphs even when the focused one has
  // nothing selected itself.
  return f.focusedpara->isselection() ||
         (f.firstselpara != nullptr && f.firstselpara != f.lastselpara);
}

bool DzFieldEdit::deleteselection(DzField &f, bool record) {
  if (!hasselection(f))
    return false;
  uint32_t start, end;
  // The range and the undo copy have to be taken while the text is still there.
  f.selectedrange(true, start, end);
  DzParagraph *copy = record ? copyselectedparagraphs(f) : nullptr;
  DzParagraph *first = f.firstselpara != nullptr ? f.firstselpara
                                                 : f.focusedpara;
  DzParagraph *last = f.lastselpara != nullptr ? f.lastselpara : f.focusedpara;
  uint16_t s, e;
  first->getselectionindex(s, e);
  uint16_t fs = s;
  last->getselectionindex(s, e);
  uint16_t le = e;
  if (first == last) {
    first->deletestring(fs, le);
  } else {
    // the head of the first paragraph joins the tail of the last; those
    // between leave the ring first, and the field (its top paragraph, its
    // index and sizes) is laid out again below without them
    first->deletestring(fs, first->gettextsize());
    last->deletestring(0, le);
    // toppara might be one of the paragraphs about to be deleted, so it is moved to one that
    // stays.
    f.toppara = first;
    while (first->next() != last)
      delete first->next()->remove(f.paragraphs);
    first->join();
    first->deletelines();
  }
  first->setselectionindex(0xffff, 0xffff, false, false);
  first->focusedindex = fs;
  f.firstselpara = f.lastselpara = nullptr;
  f.focusedpara = first;
  f.state |= FS_CHANGED;
  if (first != last) {
    // A merge changes the ring, so the whole field is laid out again. Within one paragraph it's
    // enough to flow that one, but focusedy must be set first.
    recompute(f);
  } else {
    f.focusedy = f.paragraphy(first);
    updateparagraph(f, true, true);
  }
  if (record) {
    Dzundolist.freestate();
    DzUndostate *u = new DzUndostate;
    u->kind = UK_TEXT_DELETED;
    u->start = start;
    // The copied paragraphs are handed to the undo record, with the offset in the whole text where
    // they began.
    u->paragraphs = copy;
    Dzundolist.savestate(&f, u);
  }
  return true;
}
