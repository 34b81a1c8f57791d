// The pointer in a field: presses, drags and releases in the text (a click
// places the caret, a drag selects, a double click selects words and a
// triple click lines, a click in a list hilites its lines), presses on the
// links of a locked field ("linkClicked"), the middle button's paste of the
// primary selection, the field's own scrollbars, and the text under the
// last click or the pointer for the click and mouse functions.
#include <algorithm>
#include <cstring>
#include <string>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/textattrs.h"
#include "objects/undo.h"
#include "platform/sysservices.h"
#include "text/block.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/fieldpointer.h"
#include "text/paragraph.h"

namespace {

// Milliseconds between the steps of a selection or drop that follows the
// pointer out of the text.
const int32_t FIELD_SYNC_RATE = 9;

uint16_t alignment(const DzField &f) {
  return (uint16_t)(f.getflags() & F_ALIGNMENT);
}

bool islinkrun(const DzBlock *b) {
  return b != nullptr && (b->flags & BF_FONT) && b->atts != nullptr &&
         (b->atts->fontstyle & FS_LINK);
}

bool inrect(const DzRect &r, int32_t x, int32_t y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

}  // namespace

// laststep: when the last step of a selection following the pointer out
// of the text was taken: the steps due since then are all taken at once,
// so that the selection moves as far in the same time however late the
// timer comes. Set again at each press.
#define FIELDPOINTER_PRIVATE(V, O, K) V(double, laststep, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(fieldpointer, DZ_GLOBALS_NONE,
                               FIELDPOINTER_PRIVATE, nullptr)

// ---- Where the text lies under a point --------------------------------------

// The paragraph under a point of the card and the point in its own
// coordinates; start gets the paragraph's text offset. None when the field
// shows no text.
DzParagraph *DzFieldEdit::paragraphat(DzField &f, int32_t x, int32_t y,
                                      int32_t &px, int32_t &py,
                                      uint32_t &start) {
  f.ensurelayout();
  DzParagraph *ring = f.paragraphs;
  start = 0;
  if (ring == nullptr || f.opened == 0)
    return nullptr;
  uint16_t fb = f.focusborder();
  px = x - f.rect.x + f.scrollx - f.borderwidth - f.alignx() - fb + 2;
  DzParagraph *p = ring;
  py = y - f.rect.y - f.borderwidth - fb + 6 - f.paragraphy(p);
  uint16_t fixed = f.fixedheight;
  while (py >= p->getheight(fixed) && p->next() != ring) {
    py -= p->getheight(fixed);
    start += p->gettextsize() + 1u;
    p = p->next();
  }
  return p;
}

bool DzFieldEdit::locrange(DzField &f, bool wholeline, bool word, bool click,
                           uint32_t &start, uint32_t &end) {
  start = end = 0;
  f.ensurelayout();
  if (f.opened == 0 || f.paragraphs == nullptr)
    return false;
  int32_t x = click ? Dzfieldclickx : Dzmousex;
  int32_t y = click ? Dzfieldclicky : Dzmousey;
  if (!inrect(f.gettextrect(), x, y))
    return false;
  int32_t px, py;
  DzParagraph *p = paragraphat(f, x, y, px, py, start);
  if (p == nullptr || py < 0 || py >= p->getheight(f.fixedheight))
    return false;  // not over the text
  bool list = (f.flags & F_LIST_BEHAVIOR) != 0;
  if (wholeline || (word && list)) {
    end = start + p->gettextsize() + 1u;
    if (list || p->next() == f.paragraphs)
      end--;
    return true;
  }
  uint16_t s = 0, e = 0;
  p->locate(px, py, alignment(f), f.fixedheight, s, e, f.getfont(), word, true);
  end = start + e;
  start += s;
  return start < end;
}

uint32_t DzFieldEdit::offsetat(DzField &f, int32_t x, int32_t y) {
  uint32_t start = 0;
  int32_t px, py;
  DzParagraph *p = paragraphat(f, x, y, px, py, start);
  if (p == nullptr)
    return 0;
  if (py < 0)
    return start;
  if (py >= p->getheight(f.fixedheight))
    return start + p->gettextsize();
  uint16_t s = 0, e = 0;
  p->locate(px, py, alignment(f), f.fixedheight, s, e, f.getfont(), false,
            false);
  return start + std::min<uint32_t>(s, p->gettextsize());
}

bool DzFieldEdit::linkatrange(DzField &f, uint32_t start, uint32_t end,
                              DzRect &rect) {
  if (f.opened == 0 || f.paragraphs == nullptr || end <= start)
    return false;
  uint32_t s = start, e = end;
  DzParagraph *p = f.indextoparagraph(f.paragraphs, s, e);
  if (p == nullptr || s >= p->gettextsize())
    return false;
  e = std::min<uint32_t>(e, p->gettextsize());
  if (!islinkrun(p->indextoblock((uint16_t)s)))
    return false;
  uint16_t a = alignment(f);
  DzFont *font = f.getfont();
  int32_t x0, y0, x1, y1;
  p->indextoloc((uint16_t)s, a, f.fixedheight, x0, y0, font);
  p->indextoloc((uint16_t)e, a, f.fixedheight, x1, y1, font);
  int32_t bottom = p->getlinebottom((uint16_t)(e > s ? e - 1 : e),
                                    f.fixedheight);
  uint16_t fb = f.focusborder();
  int32_t ox = f.rect.x + f.alignx() - f.scrollx + f.borderwidth - 2 + fb;
  int32_t oy = f.rect.y + f.paragraphy(p) + f.borderwidth - 6 + fb;
  DzRect tr = f.gettextrect();
  if (y0 == y1 && x1 > x0) {
    rect.x = (int16_t)(ox + x0);
    rect.width = (uint16_t)(x1 - x0);
  } else {
    rect.x = tr.x;
    rect.width = tr.width;
  }
  rect.y = (int16_t)(oy + y0);
  rect.height = (uint16_t)std::max<int32_t>(1, bottom - y0);
  return true;
}

// ---- Links --------------------------------------------------------------------

void DzFieldEdit::showlinkpress(DzField &f, bool on) {
  uint32_t s = Dzlinkstart, e = Dzlinkend;
  DzParagraph *p = f.paragraphs != nullptr
                       ? f.indextoparagraph(f.paragraphs, s, e)
                       : nullptr;
  Dzlinkshown = on;
  if (p == nullptr)
    return;
  e = std::min<uint32_t>(e, p->gettextsize());
  DzBlock *b = p->indextoblock((uint16_t)s);
  while (b != nullptr) {
    b->sethilite(on);
    if (b->end() >= e || b->next() == p->blocks())
      break;
    b = b->next();
  }
  p->marklines((uint16_t)s, (uint16_t)e);
  DzRect r;
  if (linkatrange(f, Dzlinkstart, Dzlinkend, r))
    f.redrawrect(r);
  else
    f.redrawrect(f.rect);
}

bool DzFieldEdit::presslink(DzField &f) {
  uint32_t s, e;
  DzRect r;
  if (!locrange(f, false, true, true, s, e) || !linkatrange(f, s, e, r))
    return false;
  Dzlinkfield = &f;
  Dzlinkstart = s;
  Dzlinkend = e;
  showlinkpress(f, true);
  f.messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
  return true;
}

bool DzFieldEdit::releaselink(DzField &f) {
  if (Dzlinkfield != &f)
    return false;
  Dzlinkfield = nullptr;
  if (!Dzlinkshown)
    return false;
  uint32_t s = Dzlinkstart, e = Dzlinkend;
  DzParagraph *p = f.paragraphs != nullptr
                       ? f.indextoparagraph(f.paragraphs, s, e)
                       : nullptr;
  std::string text;
  if (p != nullptr && s < p->gettextsize()) {
    e = std::min<uint32_t>(e, p->gettextsize());
    DzBlock *first = p->indextoblock((uint16_t)s);
    for (DzBlock *b = first;; b = b->next()) {
      b->flags |= BF_VISITED;
      if (b->end() >= e || b->next() == p->blocks())
        break;
    }
    if (const char *link = first->getlinktext())
      text = link;
  }
  showlinkpress(f, false);
  if (text.empty()) {
    DzValueHolder vh;
    f.rangetext(vh, Dzlinkstart, Dzlinkend);
    if (vh.text.ptr != nullptr)
      text.assign(vh.text.ptr, vh.text.len);
  }
  return f.messagewithstring(nt_message(MN_LINK_CLICKED),
                             DzSlice(text.data(), (uint32_t)text.size())) ==
         ES_NORMAL;
}

// ---- Mouse selections ---------------------------------------------------------

void DzFieldEdit::resetmodes() {
  Dzselwords = false;
  Dzsellines = false;
  Dzselhilite = true;
}

bool DzFieldEdit::startselection(DzField &f, int32_t x, int32_t y, bool words) {
  if (f.flags & F_NO_AUTO_HILITE)
    return false;
  removecursor(f);
  f.state &= ~(FS_EXTENDING | FS_DRAG_SOURCE);
  Dzselwords = words;
  Dzsellines = Dzscreen->tripleclick != 0;
  if (Dzactivefield != nullptr && Dzactivefield != &f)
    Dzactivefield->unselect(true);
  bool list = (f.flags & F_LIST_BEHAVIOR) != 0;
  bool multiple = (f.flags & F_MULTIPLE_HILITES) != 0;
  bool locked = (f.flags & F_LOCK_TEXT) != 0;
  if ((Dzmodifierstate & MS_SHIFT) && (!list || multiple) &&
      f.focusedpara != nullptr) {
    // A shift-click extends the selection from its anchor, where it was
    // started: above a selection made downward the selection then ends
    // where it started, as a drag up past the anchor would make it. The
    // walk from the caret's paragraph drops the paragraphs past the anchor.
    f.state |= FS_EXTENDING;
    if (f.firstselpara == nullptr) {
      f.firstselpara = f.lastselpara = f.focusedpara;
      f.firstsely = f.focusedy;
    }
    if (!list && !hasselection(f))
      f.focusedpara->setselectionindex(f.focusedpara->focusedindex,
                                       f.focusedpara->focusedindex, false,
                                       false);
    setcaretat(f, x, y);
  } else {
    if (list) {
      if (((Dzmodifierstate & MS_COMMAND) &&
           (f.flags & F_NONCONTIGUOUS_HILITES)) ||
          (f.flags & F_TOGGLE_HILITES)) {
        Dzselhilite = false;
      } else if (f.clearhilites() > 1) {
        f.redrawrect(f.gettextrect());
      }
    } else if (!Dzsellines && Dzactivefield == &f && !locked &&
               hasselection(f)) {
      // a press in the selected text drags it
      uint32_t s, e, cs, ce;
      if (f.selectedrange(true, s, e) && s < e &&
          locrange(f, false, false, true, cs, ce) && cs >= s && cs < e) {
        f.state |= FS_DRAG_SOURCE;
        if (f.message(nt_message(MN_DRAG_START)) != ES_NORMAL) {
          f.state &= ~CS_MFOCUSED;
          Dzdragsource = &f;
          Dzdragdata.clear();
          Dzdragdata.addparagraphs(copyselectedparagraphs(f));
          f.enter();
          return true;
        }
      }
    }
    if (!list)
      f.unselect(false);
    bool hilitebefore = Dzselhilite;
    setcaretat(f, x, y);
    if (list && !hilitebefore && f.firstselpara == nullptr) {
      // a toggle click took the line's hilite away
      Dzactivefield = &f;
      return false;
    }
    f.state |= FS_EXTENDING;
    if (f.firstselpara == nullptr) {
      f.firstselpara = f.lastselpara = f.focusedpara;
      f.firstsely = f.focusedy;
    }
  }
  Dzactivefield = &f;
  if (!locked)
    showcursor(f, true, true);
  else if (list)
    showcursor(f, true, false);
  // the selection follows the pointer out of the text while it is down
  laststep = sys_time();
  Dzscreen->delaymessage(&f, nt_message(MN_INTERNAL2), FIELD_SYNC_RATE);
  return false;
}

void DzFieldEdit::extendselection(DzField &f, int32_t x, int32_t y) {
  if (f.flags & F_NO_AUTO_HILITE)
    return;
  removecursor(f);
  bool list = (f.flags & F_LIST_BEHAVIOR) != 0;
  if (list && !(f.flags & F_MULTIPLE_HILITES)) {
    // a list of single hilites follows the pointer line by line
    f.state &= ~FS_EXTENDING;
    setcaretat(f, x, y);
    f.state |= FS_EXTENDING;
  } else {
    setcaretat(f, x, y);
  }
  showcursor(f, true, true);
}

void DzFieldEdit::endselection(DzField &f) {
  if ((f.flags & F_NO_AUTO_HILITE) || f.opened == 0)
    return;
  f.state &= ~FS_EXTENDING;
  resetmodes();
  DzStack *stack = f.getstack();
  DzDrawable *window = stack != nullptr ? stack->getwindow() : nullptr;
  if (hasselection(f) ||
      ((f.flags & F_LIST_BEHAVIOR) && f.focusedpara != nullptr &&
       f.focusedpara->isselected())) {
    // the selection is offered as the primary selection
    if (Dzscreen->takeselection(&f, 0, false, nullptr))
      Dzactivefield = &f;
    // The pointer in the field: the arrow over the selected text (its
    // end included), else the I-beam.
    uint32_t s, e, cs, ce;
    if (!(f.flags & F_LOCK_TEXT) && stack != nullptr &&
        inrect(f.rect, f.mx, f.my) && f.selectedrange(true, s, e)) {
      bool over = locrange(f, false, false, false, cs, ce) && cs >= s &&
                  cs <= e;
      stack->setcursor(over ? 1 : 9);
    }
  } else {
    f.firstselpara = f.lastselpara = nullptr;
    f.firstsely = 0;
    Dzscreen->releaseselection(window, 0);
  }
}

void DzFieldEdit::setpointershape(DzField &f) {
  DzStack *stack = f.getstack();
  if (stack == nullptr)
    return;
  uint32_t s, e, cs, ce;
  bool over = locrange(f, false, false, false, cs, ce) &&
              f.selectedrange(false, s, e) && cs >= s && cs < e;
  stack->setcursor(over ? 1 : 9);
}

void DzFieldEdit::leavetext(DzField &f) {
  if (!(f.state & FS_IN_TEXT))
    return;
  f.state &= ~FS_IN_TEXT;
  if (DzStack *stack = f.getstack())
    stack->leavetextarea();
}

// ---- The middle button ----------------------------------------------------------

// Types text the way keys would: a short text sends "keyDown" and "keyUp"
// for each character (a character whose "keyDown" a handler took is left
// out); no undo record.
void DzFieldEdit::typetextstring(DzField &f, std::string text) {
  if (Dzactivefield == &f)
    f.unselect(false);
  if (text.size() <= 31) {
    std::string kept;
    for (char c : text) {
      DzSlice one(&c, 1);
      if (f.messagewithstring(nt_message(MN_KEY_DOWN), one) != ES_NORMAL)
        kept += c;
      f.messagewithstring(nt_message(MN_KEY_UP), one);
    }
    text = kept;
  }
  f.state |= FS_CHANGED;
  if (text.empty() || f.focusedpara == nullptr)
    return;
  DzFieldEdit::removecursor(f);
  uint32_t s, e;
  f.selectedrange(true, s, e);
  DzParagraph *p = f.focusedpara;
  uint32_t breaks = 0;
  if (p->insertstring(DzSlice(text.data(), (uint32_t)text.size()), &breaks)) {
    DzFieldEdit::recompute(f);
    uint32_t at = s + (uint32_t)text.size() + breaks;
    DzParagraph *q = DzFieldEdit::offsetparagraph(f, at);
    f.focusedpara = q;
    f.focusedy = f.paragraphy(q);
    q->focusedindex = (uint16_t)at;
  } else {
    DzFieldEdit::updateparagraph(f, true, false);
  }
  DzFieldEdit::showcursor(f, true, true);
}

void DzFieldEdit::pasteprimary(DzField &f) {
  std::string text;
  char *data = nullptr;
  uint32_t length = 0;
  DzStack *stack = f.getstack();
  DzDrawable *window = stack != nullptr ? stack->getwindow() : nullptr;
  if (Dzscreen->getclipboarddata(data, length, window, 0, CB_TEXT) &&
      data != nullptr)
    text.assign(data, length);
  delete[] data;
  // without another program's selection the engine's own is pasted
  if (text.empty())
    Dzclipboardtextservice->selectiontext(text);
  resetmodes();
  f.state &= ~FS_EXTENDING;
  f.unselect(false);
  setcaretat(f, f.mx - f.rect.x, f.my - f.rect.y);
  typetextstring(f, text);
}

// ---- The field's pointer events --------------------------------------------------

bool DzField::mousedown(uint16_t which) {
  ensurelayout();
  if (state & CS_MENU_OPEN)
    return DzObject::mousedown(which);
  if (state & CS_MFOCUSED)
    return false;
  uint16_t tool = gettool();
  bool locked = (flags & F_LOCK_TEXT) != 0;
  if (tool == T_BROWSE && sbmousedown(which, hscrollbar, vscrollbar)) {
    state |= CS_MFOCUSED;
    return true;
  }
  if (tool != T_BROWSE || which != 1) {
    if (tool == T_BROWSE && which == 2 && !locked) {
      state |= CS_MFOCUSED;  // the release pastes
      return true;
    }
    if (tool == T_BROWSE) {
      Dzclickfield = this;
      Dzfieldclickx = mx;
      Dzfieldclicky = my;
    } else if (which == 1 &&
               (tool == T_POINTER || control_isobjecttool(tool))) {
      if (Dzactivefield == this)
        unselect(true);
      else if (flags & F_LIST_BEHAVIOR)
        clearhilites();
    }
    return DzControl::mousedown(which);
  }
  state |= CS_MFOCUSED;
  Dzclickfield = this;
  Dzfieldclickx = mx;
  Dzfieldclicky = my;
  bool command = (Dzmodifierstate & MS_COMMAND) != 0;
  bool list = (flags & F_LIST_BEHAVIOR) != 0;
  if ((locked || command) && DzFieldEdit::presslink(*this))
    return true;
  if (!(flags & F_TRAVERSAL_ON) && !(list && (locked || command))) {
    messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
    return true;
  }
  if ((flags & F_TRAVERSAL_ON) && !(state & CS_KFOCUSED) &&
      !(flags & F_NO_AUTO_HILITE)) {
    if (DzStack *stack = getstack())
      stack->setfocus(this);
    if (!(state & CS_KFOCUSED)) {
      state &= ~CS_MFOCUSED;
      return false;
    }
  }
  bool empty = paragraphs == nullptr || (paragraphs->next() == paragraphs &&
                                         paragraphs->gettextsize() == 0);
  bool below = list && my - rect.y > contentheight + margins[2] - scrolly;
  if (empty || below) {
    if (locked || command)
      messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
    return true;
  }
  if (DzFieldEdit::startselection(*this, mx - rect.x, my - rect.y, false))
    return true;  // its selected text is dragged
  if (list || locked)
    messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
  return true;
}

bool DzField::mousemove(int16_t x, int16_t y) {
  ensurelayout();
  if (state & CS_MENU_OPEN)
    return DzControl::mousemove(x, y);
  uint16_t tool = gettool();
  if ((!(flags & F_VISIBLE) && !Dzshowinvisibles) ||
      ((flags & F_DISABLED) && tool == T_BROWSE))
    return false;
  if (tool == T_BROWSE && sbmousemove(x, y, hscrollbar, vscrollbar)) {
    DzFieldEdit::leavetext(*this);
    return true;
  }
  bool locked = (flags & F_LOCK_TEXT) != 0;
  if ((state & CS_MFOCUSED) && (state & FS_EXTENDING) && tool == T_BROWSE) {
    if (x != mx || y != my) {
      mx = x;
      my = y;
      DzFieldEdit::extendselection(*this, x - rect.x, y - rect.y);
    }
    return locked ? DzControl::mousemove(x, y) : true;
  }
  int16_t ox = mx, oy = my;
  bool taken = DzControl::mousemove(x, y);
  if (Dzlinkfield == this) {
    DzRect r;
    if (DzFieldEdit::linkatrange(*this, Dzlinkstart, Dzlinkend, r)) {
      bool was = inrect(r, ox, oy), now = inrect(r, x, y);
      if (was != now)
        DzFieldEdit::showlinkpress(*this, now);
    }
  } else if (!locked) {
    // The editable text under the browse tool shows the I-beam.
    if (taken && tool == T_BROWSE && !(state & FS_IN_TEXT)) {
      state |= FS_IN_TEXT;
      if (DzStack *stack = getstack())
        stack->entertextarea();
    } else if (!taken) {
      DzFieldEdit::leavetext(*this);
    }
    if ((state & FS_DRAG_OVER) && Dzscreen->dragging) {
      // the field took the drag when it came in: it still takes it here
      Dzscreen->dropaccepted = 1;
      DzFieldEdit::setdropcaret(*this);
    } else if (taken && tool == T_BROWSE && Dzactivefield == this &&
               DzFieldEdit::hasselection(*this)) {
      DzFieldEdit::setpointershape(*this);
    }
  }
  return taken;
}

bool DzField::mouseup(uint16_t which) {
  ensurelayout();
  if (state & CS_MENU_OPEN)
    return DzObject::mouseup(which);
  if (!(state & (CS_MFOCUSED | FS_DRAG_OVER)))
    return false;
  uint16_t tool = gettool();
  bool locked = (flags & F_LOCK_TEXT) != 0;
  if (tool == T_BROWSE && (state & (CS_HSB_TRACK | CS_VSB_TRACK))) {
    state &= ~CS_MFOCUSED;
    return sbmouseup(which, hscrollbar, vscrollbar);
  }
  if (tool != T_BROWSE || which != 1) {
    if (tool == T_BROWSE && which == 2 && !locked) {
      state &= ~CS_MFOCUSED;
      DzFieldEdit::pasteprimary(*this);
      return true;
    }
    return DzControl::mouseup(which);
  }
  state &= ~CS_MFOCUSED;
  if (state & CS_GRAB) {
    ungrab(which);
    return true;
  }
  if (state & FS_EXTENDING) {
    DzFieldEdit::endselection(*this);
    Dzundolist.freestate();
    message(nt_message(MN_SELECTION_CHANGED));
  }
  if (state & FS_DRAG_OVER) {
    DzFieldEdit::dropinside(*this);
    return true;
  }
  if (!locked && !(Dzmodifierstate & MS_COMMAND))
    return true;
  DzRect at;
  at.x = mx;
  at.y = my;
  at.width = at.height = 1;
  if (!within(at)) {
    Dzlinkfield = nullptr;
    messagewithstring(nt_message(MN_MOUSE_RELEASE), Dzfirstbutton);
    return true;
  }
  bool empty = paragraphs == nullptr || (paragraphs->next() == paragraphs &&
                                         paragraphs->gettextsize() == 0);
  if ((flags & F_LIST_BEHAVIOR) &&
      (empty || my - rect.y > contentheight + margins[2] - scrolly)) {
    messagewithstring(nt_message(MN_MOUSE_RELEASE), Dzfirstbutton);
    return true;
  }
  if (DzFieldEdit::releaselink(*this))
    return true;
  messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
  return true;
}

bool DzField::doubledown(uint16_t which) {
  ensurelayout();
  if (which != 1 || gettool() != T_BROWSE)
    return DzControl::doubledown(which);
  if (sbdoubledown(which, hscrollbar, vscrollbar))
    return true;
  Dzclickfield = this;
  Dzfieldclickx = mx;
  Dzfieldclicky = my;
  bool list = (flags & F_LIST_BEHAVIOR) != 0;
  if (list && (flags & F_TOGGLE_HILITES)) {
    mousedown(1);
    return DzControl::doubledown(which);
  }
  if ((flags & F_LOCK_TEXT) || (Dzmodifierstate & MS_COMMAND))
    return DzControl::doubledown(which);
  state |= CS_MFOCUSED;
  DzFieldEdit::startselection(*this, mx - rect.x, my - rect.y, true);
  return true;
}

bool DzField::doubleup(uint16_t which) {
  ensurelayout();
  if (which != 1 || gettool() != T_BROWSE)
    return DzControl::doubleup(which);
  if (state & FS_EXTENDING) {
    state &= ~CS_MFOCUSED;
    DzFieldEdit::endselection(*this);
    Dzundolist.freestate();
    message(nt_message(MN_SELECTION_CHANGED));
    return true;
  }
  if (state & FS_DRAG_OVER) {
    DzFieldEdit::removedropcaret(*this);
    state &= ~(FS_DRAG_OVER | CS_MFOCUSED);
  }
  if (sbdoubleup(which, hscrollbar, vscrollbar))
    return true;
  if ((flags & F_LIST_BEHAVIOR) && (flags & F_TOGGLE_HILITES))
    mouseup(1);
  return DzControl::doubleup(which);
}

void DzField::timer(const char *message, DzParameter *params) {
  ensurelayout();
  if (message != nt_message(MN_INTERNAL2)) {
    DzControl::timer(message, params);
    return;
  }
  if (opened == 0)
    return;
  DzRect tr = gettextrect();
  bool outside = !inrect(tr, mx, my);
  bool selecting = (state & FS_EXTENDING) && (state & CS_MFOCUSED);
  bool dropping = (state & FS_DRAG_OVER) && Dzscreen->dragging;
  double now = sys_time();
  int32_t steps = (int32_t)((now - laststep) * 1000.0 / FIELD_SYNC_RATE);
  laststep = now;
  if (selecting && outside) {
    steps = steps < 1 ? 1 : steps > 10 ? 10 : steps;
    while (steps-- > 0)
      DzFieldEdit::extendselection(*this, mx - rect.x, my - rect.y);
  } else if (dropping && outside)
    DzFieldEdit::setdropcaret(*this);
  // The steps go on while the button is down, the pointer in the text or
  // not: it may leave the text after a step found it inside.
  if (selecting || dropping)
    Dzscreen->delaymessage(this, nt_message(MN_INTERNAL2), FIELD_SYNC_RATE);
}

void DzField::mouseleave() {
  ensurelayout();
  DzFieldEdit::leavetext(*this);
  state &= ~FS_EXTENDING;
  DzFieldEdit::resetmodes();
  if (Dzlinkfield == this) {
    if (Dzlinkshown)
      DzFieldEdit::showlinkpress(*this, false);
    Dzlinkfield = nullptr;
  }
  DzControl::mouseleave();
}

// ---- The click and mouse functions -------------------------------------------------

namespace {

// What a click or mouse function reads from: the last click, the pointer
// or the last drop; none for another function.
enum PointerSource { FROM_NONE, FROM_CLICK, FROM_MOUSE, FROM_DROP };

PointerSource pointersource(uint16_t code) {
  switch (code) {
  case F_CLICKCHAR:
  case F_CLICKCHARCHUNK:
  case F_CLICKCHUNK:
  case F_CLICKFIELD:
  case F_CLICKLINE:
  case F_CLICKTEXT:
    return FROM_CLICK;
  case F_MOUSECHAR:
  case F_MOUSECHARCHUNK:
  case F_MOUSECHUNK:
  case F_MOUSELINE:
  case F_MOUSETEXT:
    return FROM_MOUSE;
  case F_DROPCHUNK:
    return FROM_DROP;
  default:
    return FROM_NONE;
  }
}

}  // namespace

// The field a click or mouse function reads: the field of the last click,
// or the field under the pointer.
DzField *fieldpointer_object(uint16_t code) {
  switch (pointersource(code)) {
  case FROM_CLICK:
    return Dzclickfield;
  case FROM_MOUSE: {
    DzCard *card = Dzmousestack != nullptr ? Dzmousestack->getcurcard()
                                           : nullptr;
    DzControl *c = card != nullptr ? card->getpointercontrol() : nullptr;
    return c != nullptr && c->gettype() == CT_FIELD ? static_cast<DzField *>(c)
                                                    : nullptr;
  }
  case FROM_DROP:
    return Dzdropfield != nullptr && Dzdropfield->gettype() == CT_FIELD
               ? static_cast<DzField *>(Dzdropfield)
               : nullptr;
  default:
    return nullptr;
  }
}

bool fieldpointer_range(uint16_t code, uint32_t &start, uint32_t &end) {
  DzField *f = fieldpointer_object(code);
  if (f == nullptr)
    return false;
  bool click = code < F_MOUSE;
  switch (code) {
  case F_CLICKFIELD:
    start = 0;
    end = UINT32_MAX;
    return true;
  case F_DROPCHUNK:
    // the empty range at the drop point
    start = end = Dzdropindex;
    return true;
  case F_CLICKCHAR:
  case F_CLICKCHARCHUNK:
  case F_MOUSECHAR:
  case F_MOUSECHARCHUNK:
    return DzFieldEdit::locrange(*f, false, false, click, start, end);
  case F_CLICKLINE:
  case F_MOUSELINE:
    return DzFieldEdit::locrange(*f, true, false, click, start, end);
  default:
    return DzFieldEdit::locrange(*f, false, true, click, start, end);
  }
}

bool fieldpointer_describe(uint16_t code, DzValueHolder &ep) {
  if (pointersource(code) == FROM_NONE)
    return false;
  ep.setempty();
  DzField *f = fieldpointer_object(code);
  if (f == nullptr)
    return true;
  if (code == F_CLICKFIELD) {
    // "field n", or "card field n" as the chunk descriptions say it
    f->charchunk(ep, 0, 0);
    std::string s(ep.text.ptr, ep.text.len);
    size_t of = s.find(" of ");
    s = of == std::string::npos ? s : s.substr(of + 4);
    ep.copystring(s.data(), (uint32_t)s.size());
    return true;
  }
  uint32_t s, e;
  if (!fieldpointer_range(code, s, e))
    return true;
  switch (code) {
  case F_CLICKCHAR:
  case F_CLICKTEXT:
  case F_MOUSECHAR:
  case F_MOUSETEXT:
    f->rangetext(ep, s, e);
    break;
  case F_CLICKLINE:
  case F_MOUSELINE:
    f->linechunk(ep, s, e);
    break;
  default:
    f->charchunk(ep, s, e);
    break;
  }
  return true;
}
