// A stack's window: made by the display when the stack opens, kept in
// step with the stack's rectangle, and the stack's reactions when the user
// or the system moves, sizes, collapses or expands it. Displays without
// windows make none, and then only the rectangle and the messages remain.
#include <string>

#include "interpreter/handlerlist.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/tooltip.h"

void DzStack::createwindow() {
  if (window != nullptr)
    return;
  if (windowtoolarge())
    return;
  window = Dzscreen->createwindow(rect, (uint16_t)mode,
                                  getname() != nullptr ? getname() : "");
}

bool DzStack::windowtoolarge() const {
  return (uint64_t)rect.width * rect.height > DzDisplay::MAXWINDOWPIXELS;
}

void DzStack::setwindowrect() {
  if (window != nullptr)
    Dzscreen->setwindowrect(window, rect);
}

void DzStack::settitle() {
  if (opened == 0 || window == nullptr)
    return;
  state |= CS_STACK_TITLE_STALE;
  Dzstaletitles = true;
}

void DzStack::refreshtitle() {
  state &= ~CS_STACK_TITLE_STALE;
  if (opened == 0 || window == nullptr || getname() == nullptr)
    return;
  std::string title;
  if (label != nullptr && *label != '\0') {
    title = label;
  } else if (mode == STACK_MODE_TOPLEVEL ||
             mode == STACK_MODE_TOPLEVEL_LOCKED) {
    title = getname();
    if (cards != nullptr && cards->nextcard() != cards)
      title += " (" + std::to_string(countcards(getcurcard())) + ")";
    if (mode == STACK_MODE_TOPLEVEL)
      title += " *";
  } else {
    title = getname();
  }
  Dzscreen->setwindowtitle(window, title.c_str());
}

void DzStack::showwindow(bool shown) {
  if (window == nullptr)
    return;
  if (shown)
    Dzscreen->openwindow(window, mode > STACK_MODE_SHEET);
  else
    Dzscreen->closewindow(window);
}

// Whether rectangle a holds all of b.
static bool holdsrect(const DzRect &a, const DzRect &b) {
  return a.x <= b.x && a.y <= b.y &&
         (long)a.x + a.width >= (long)b.x + b.width &&
         (long)a.y + a.height >= (long)b.y + b.height;
}

void DzStack::dirtyrect(const DzRect &area) {
  if (opened == 0 || window == nullptr || (state & CS_STACK_ICONIC))
    return;
  DzRect card;
  card.width = rect.width;
  card.height = rect.height;
  // A window marked whole already takes any part of the card as it is:
  // most marks come after a card change marked it all.
  if (dirtymarked && Dzdirtywindows && holdsrect(dirty, card))
    return;
  // Every card change marks the whole card: no clipping or union for it.
  DzRect part = holdsrect(area, card) ? card : util_intersect_rects(area, card);
  if (part.width == 0 || part.height == 0)
    return;
  if (!dirtymarked)
    dirty = part;
  else if (!holdsrect(dirty, part))
    dirty = util_union_rects(dirty, part);
  dirtymarked = true;
  Dzdirtywindows = true;
}

void DzStack::redrawdirty() {
  if (Dzlockscreen != 0)
    return;
  // A rect set while the screen was locked reaches the window now.
  if (state & CS_STACK_RECT_PENDING) {
    state &= ~CS_STACK_RECT_PENDING;
    const DzRect &card = getcurcard()->getrect();
    uint16_t oldwidth = card.width, oldheight = card.height;
    setwindowrect();
    resize(oldwidth, oldheight);
  }
  if (!dirtymarked)
    return;
  dirtymarked = false;
  if (opened != 0 && window != nullptr && !(state & CS_STACK_ICONIC))
    updatewindow(dirty);
}

void DzStack::updatewindow(const DzRect &area) {
  DzDrawContext *dc = Dzscreen->createcontext(window, false);
  if (dc == nullptr)
    return;
  dc->setclip(area);
  dc->setfunction(3);
  dc->setopacity(255);
  getcurcard()->draw(dc, area, false);
  Dzscreen->freecontext(dc);
  Dzscreen->flushwindow(window);
}

void DzStack::destroywindow() {
  if (window == nullptr)
    return;
  if (Dzmousestack == this)
    Dzmousestack = nullptr;
  if (Dzclickstack == this)
    Dzclickstack = nullptr;
  Dzscreen->destroywindow(window);
  window = nullptr;
}

void DzStack::setrect(const DzRect &r) {
  uint16_t oldwidth = rect.width, oldheight = rect.height;
  rect = r;
  if (opened == 0 || window == nullptr)
    return;
  if (Dzlockscreen) {
    state |= CS_STACK_RECT_PENDING;
    Dzdirtywindows = true;
  } else {
    state &= ~CS_STACK_RECT_PENDING;
    setwindowrect();
    // The window reports no change of a size the stack already holds, so
    // the card follows a size set by a script here, as it follows one set
    // by the user.
    resize(oldwidth, oldheight);
  }
  // The window keeps its size when the rectangle is beyond its bound.
  if (windowtoolarge())
    handlerlist_setresult("window too large");
}

void DzStack::updaterect(bool sendmove) {
  if (opened == 0 || Dzlockscreen || window == nullptr)
    return;
  DzRect frame;
  if (!Dzscreen->getwindowframe(window, frame))
    return;
  if ((frame.x != -1 || frame.y != -1) &&
      (frame.x != rect.x || frame.y != rect.y)) {
    rect.x = frame.x;
    rect.y = frame.y;
    if (sendmove)
      getcurcard()->messagewithints(nt_message(MN_MOVE_STACK), rect.x, rect.y);
  }
  if (frame.width != 0 && frame.height != 0 &&
      (frame.width != rect.width || frame.height != rect.height)) {
    uint16_t oldwidth = rect.width, oldheight = rect.height;
    rect.width = frame.width;
    rect.height = frame.height;
    if (opened != 0)
      resize(oldwidth, oldheight);
  }
}

void DzStack::resize(uint16_t oldwidth, uint16_t oldheight) {
  DzCard *card = getcurcard();
  const DzRect &cr = card->getrect();
  if (cr.width == rect.width && cr.height == rect.height)
    return;
  card->setsize(rect.width, rect.height);
  card->messagewithfourints(nt_message(MN_RESIZE_STACK), rect.width,
                            rect.height, oldwidth, oldheight);
}

void DzStack::iconify() {
  if (state & CS_STACK_ICONIC)
    return;
  if (Dztooltip != nullptr)
    Dztooltip->settip(nullptr);
  Dzniconicstacks++;
  state |= CS_STACK_ICONIC;
  if (Dzstacks != nullptr)
    Dzstacks->top(nullptr);
  getcurcard()->message(nt_message(MN_ICONIFY_STACK));
}

void DzStack::uniconify() {
  if (!(state & CS_STACK_ICONIC))
    return;
  if (Dzniconicstacks != 0)
    Dzniconicstacks--;
  state &= ~CS_STACK_ICONIC;
  if (Dzstacks != nullptr)
    Dzstacks->top(this);
  getcurcard()->message(nt_message(MN_UNICONIFY_STACK));
}

// ---- Events of the window --------------------------------------------------

void DzStack::focusin() {
  if (opened == 0 || (state & CS_STACK_CLOSING))
    return;
  if (Dzstacks != nullptr)
    Dzstacks->top(this);
  Dzfocusedstack = this;
  if (state & CS_STACK_SUSPENDED) {
    state &= ~CS_STACK_SUSPENDED;
    getcurcard()->message(nt_message(MN_RESUME_STACK));
  }
  if (state & CS_STACK_FOCUSED)
    return;
  state |= CS_STACK_FOCUSED;
  if (opened != 0 && gettool(this) == T_BROWSE)
    getcurcard()->focusin();
}

void DzStack::focusout() {
  if (!(state & CS_STACK_FOCUSED))
    return;
  if (Dzfocusedstack == this)
    Dzfocusedstack = nullptr;
  state &= ~CS_STACK_FOCUSED;
  if (opened == 0)
    return;
  getcurcard()->message(nt_message(MN_SUSPEND_STACK));
  state |= CS_STACK_SUSPENDED;
  getcurcard()->focusout();
}

bool DzStack::keydown(const char *string, uint32_t key) {
  if (Dztooltip != nullptr)
    Dztooltip->closetip();
  if (opened == 0 || (state & CS_STACK_CLOSING))
    return false;
  return getcurcard()->keydown(string, key) || keyaction(key);
}

bool DzStack::keyup(const char *string, uint32_t key) {
  return opened != 0 && getcurcard()->keyup(string, key);
}

DzControl *DzStack::controlunder(int16_t x, int16_t y) {
  if (opened == 0)
    return nullptr;
  DzControlRef *refs = getcurcard()->getrefs();
  if (refs == nullptr)
    return nullptr;
  DzControlRef *ref = static_cast<DzControlRef *>(refs->getprev());
  for (;;) {
    DzObject *c = ref->getcontrol();
    if (c != nullptr && (c->getflags() & F_VISIBLE)) {
      const DzRect &r = c->getrect();
      if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
        return static_cast<DzControl *>(c);
    }
    if (ref == refs)
      return nullptr;
    ref = static_cast<DzControlRef *>(ref->getprev());
  }
}

void DzStack::setfocus(DzControl *control) {
  if (opened == 0)
    return;
  if (window != nullptr && (flags & F_VISIBLE) &&
      !(state & (CS_STACK_CLOSING | CS_STACK_ICONIC | CS_STACK_OPENING |
                 CS_STACK_FOCUSED))) {
    Dzscreen->setinputfocus(window);
    Dzscreen->focuschanged(window);
  }
  if (control != nullptr)
    getcurcard()->setfocus(control);
}

bool DzStack::mousemove(int16_t x, int16_t y) {
  if (opened == 0 || (state & CS_STACK_CLOSING))
    return false;
  return getcurcard()->mousemove(x, y);
}

void DzStack::mouseleave() {
  if (Dzmousestack == this)
    Dzmousestack = nullptr;
  if (opened != 0)
    getcurcard()->mouseleave();
  // The pointer left the window: no text of it is under the pointer, unless
  // a press that goes on outside holds on to one.
  if (Dzbuttonstate == 0)
    Dztextareas = 0;
}

bool DzStack::mousedown(uint16_t which) {
  if (Dztooltip != nullptr)
    Dztooltip->closetip();
  return opened != 0 && getcurcard()->mousedown(which);
}

bool DzStack::mouseup(uint16_t which) {
  if (opened == 0)
    return false;
  bool taken = getcurcard()->mouseup(which);
  // The pointer is where it is: the card finds what lies under it now.
  if (opened != 0 && mode <= 6)
    getcurcard()->mousemove(Dzmousex, Dzmousey);
  return taken;
}

bool DzStack::doubledown(uint16_t which) {
  if (Dztooltip != nullptr)
    Dztooltip->closetip();
  return opened != 0 && getcurcard()->doubledown(which);
}

bool DzStack::doubleup(uint16_t which) {
  return opened != 0 && getcurcard()->doubleup(which);
}
