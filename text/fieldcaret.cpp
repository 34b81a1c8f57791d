// The field's text caret and the relayout of the paragraph being edited:
// where the caret shows, scrolling it into view, drawing and removing it,
// the focus border, caret placement at a point, and the selection as the
// editing keys see it (offsets, dropping and deleting it).
#include <algorithm>

#include "interpreter/globalprops.h"
#include "interpreter/util_geometry.h"
#include "objects/colors.h"
#include "objects/drawcontext.h"
#include "objects/undo.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

DZ_GLOBALS_DEFINE(fieldedit, DZ_FIELDEDIT_GLOBALS, nullptr)

namespace {
uint16_t alignment(const DzField &f) {
  return (uint16_t)(f.getflags() & F_ALIGNMENT);
}
}  // namespace

// ---- Relayout -----------------------------------------------------------------

void DzFieldEdit::updateparagraph(DzField &f, bool relayout, bool all) {
  DzParagraph *p = f.focusedpara;
  if (p == nullptr || f.opened == 0)
    return;
  if (relayout) {
    f.textchanged();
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
  DzParagraph *p = f.focusedpara;
  if (f.opened == 0 || p == nullptr)
    return;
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
  int32_t fx = r.x + f.alignx() - f.scrollx + f.borderwidth - 2 + focus;
  if (goal)
    Dzgoalx = fx - focus;
  int32_t fy = f.focusedy + r.y + f.borderwidth - 6 + focus;
  DzRect tr = f.gettextrect();
  if (scroll) {
    bool scrolled = false;
    int32_t t = tr.y - f.rect.y;
    int32_t a = t + tr.height - r.height;
    int32_t before = f.scrolly;
    if (fy < t + 1 && a - fy > 0) {
      f.vscroll(fy - t - 1, true);
      scrolled = true;
    } else if (a - fy < 0) {
      f.vscroll(fy - a, true);
      scrolled = true;
    }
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
  if (Dzcaretfield != nullptr && Dzcaretfield != &f)
    removecursor(*Dzcaretfield);
  else if (Dzcaretshown)
    removecursor(f);
  Dzcaretx = c.x;
  Dzcarety = c.y;
  Dzcaretheight = c.height;
  Dzcaretshown = true;
  Dzcaretfield = &f;
  c.width = list ? c.width : 1;
  f.redrawrect(c);
}

void DzFieldEdit::drawcursor(DzField &f, DzDrawContext *dc) {
  if (!Dzcaretshown || Dzcaretfield != &f || Dzcaretheight == 0)
    return;
  f.setforeground(dc, 0, false);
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
  f.state &= ~(FS_KILLING | FS_KILLED_EOL);
  DzParagraph *p = f.focusedpara;
  if (p == nullptr)
    return;
  uint16_t fb = f.focusborder();
  int32_t tx = x + f.scrollx - f.borderwidth - f.alignx() - fb + 2;
  bool extend = (f.state & FS_EXTENDING) != 0;
  int16_t r = 0;
  for (;;) {
    r = p->setfocus(tx, y - f.borderwidth - fb + 6 - f.focusedy, alignment(f),
                    f.fixedheight, extend, false, false, r, p == f.paragraphs,
                    p->next() == f.paragraphs, true, f.getfont());
    if (r < 0 && p != f.paragraphs) {
      p = p->prev();
      f.focusedy -= p->getheight(f.fixedheight);
    } else if (r > 0 && p->next() != f.paragraphs) {
      f.focusedy += p->getheight(f.fixedheight);
      p = p->next();
    } else {
      break;
    }
    f.focusedpara = p;
  }
  f.focusedpara = p;
  if (Dzcomposing && !(f.flags & F_LOCK_TEXT)) {
    uint32_t s, e;
    selectedrange(f, s, e);
    if (s < Dzcompstart || e > Dzcompstart + Dzcomplength)
      stopcomposition(f, false, true);
  }
  if (f.opened != 0)
    f.redrawrect(f.rect);
}

// ---- Offsets and the selection ------------------------------------------------

uint32_t DzFieldEdit::paragraphoffset(DzField &f, DzParagraph *p) {
  uint32_t offset = 0;
  DzParagraph *q = f.paragraphs;
  if (q == nullptr)
    return 0;
  while (q != p) {
    offset += q->gettextsize() + 1u;
    q = q->next();
    if (q == f.paragraphs)
      break;
  }
  return offset;
}

DzParagraph *DzFieldEdit::offsetparagraph(DzField &f, uint32_t &offset) {
  DzParagraph *p = f.paragraphs;
  if (p == nullptr)
    return nullptr;
  for (;;) {
    uint32_t n = p->gettextsize() + 1u;
    if (offset < n)
      return p;
    if (p->next() == f.paragraphs) {
      offset = p->gettextsize();
      return p;
    }
    offset -= n;
    p = p->next();
  }
}

bool DzFieldEdit::hasselection(DzField &f) {
  return f.focusedpara != nullptr && f.focusedpara->isselection();
}

bool DzFieldEdit::selectedrange(DzField &f, uint32_t &start, uint32_t &end) {
  start = end = 0;
  DzParagraph *p = f.focusedpara;
  if (p == nullptr)
    return false;
  uint16_t s, e;
  p->getselectionindex(s, e);
  uint32_t o = paragraphoffset(f, p);
  start = o + s;
  end = o + e;
  return true;
}

void DzFieldEdit::unselect(DzField &f) {
  DzParagraph *p = f.focusedpara;
  if (p == nullptr || !p->isselection())
    return;
  uint16_t caret = p->focusedindex;
  p->setselectionindex(0xffff, 0xffff, false, false);
  p->focusedindex = caret;
  if (f.opened != 0)
    f.redrawrect(f.rect);
}

bool DzFieldEdit::deleteselection(DzField &f, bool record) {
  if (!hasselection(f))
    return false;
  uint32_t start, end;
  selectedrange(f, start, end);
  DzParagraph *copy = record ? copyselectedparagraphs(f) : nullptr;
  DzParagraph *p = f.focusedpara;
  uint16_t s, e;
  p->getselectionindex(s, e);
  p->deletestring(s, e);
  p->setselectionindex(0xffff, 0xffff, false, false);
  p->focusedindex = s;
  f.state |= FS_CHANGED;
  updateparagraph(f, true, false);
  if (record) {
    Dzundolist.freestate();
    DzUndostate *u = new DzUndostate;
    u->kind = UK_TEXT_DELETED;
    u->start = start;
    u->paragraphs = copy;
    Dzundolist.savestate(&f, u);
  }
  return true;
}

void DzFieldEdit::selectrange(DzField &f, uint32_t start, uint32_t end) {
  DzParagraph *p = offsetparagraph(f, start);
  if (p == nullptr)
    return;
  unselect(f);
  end -= std::min(end, paragraphoffset(f, p));
  end = std::min<uint32_t>(std::max(end, start), p->gettextsize());
  f.focusedpara = p;
  f.focusedy = f.paragraphy(p);
  if (end > start)
    p->setselectionindex((uint16_t)start, (uint16_t)end, false, false);
  p->focusedindex = (uint16_t)end;
}
