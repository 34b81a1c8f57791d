// The events a card gets from its stack's window. The card hands each to
// the control it concerns: keys to the focused control, the pointer to the
// control under it, a release to the control the press went to. When no
// control takes the event the card sends the message to itself, so that
// it travels from the card along the message path. Under the pointer tool
// a press on the card itself starts a selection rectangle; under an object
// tool it draws out a new control.
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/focuswalk.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/tooltip.h"

// Rectangles of the table are the same when their four fields are.
static bool dz_global_equal(const DzRect &a, const DzRect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// selrect: the pointer-tool selection rectangle, one for all cards;
// selstartx and selstarty: the point where it started.
#define CARDEVENTS_PRIVATE(V, O, K)                                            \
  V(DzRect, selrect, {})                                                       \
  V(int16_t, selstartx, 0)                                                     \
  V(int16_t, selstarty, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(cardevents, DZ_GLOBALS_NONE, CARDEVENTS_PRIVATE,
                               nullptr)

namespace {

// The tool that picks a colour off the window.
constexpr uint16_t T_DROPPER = 6;

// The control type an object tool draws out; 0 for other tools.
uint16_t tooltype(uint16_t tool) {
  const DzControlKind *kind = Dzcontrolkinds.bytool(tool);
  return kind != nullptr ? kind->type : 0;
}

}  // namespace

// The tool that applies to the card.
static uint16_t cardtool(DzCard *card) {
  DzStack *stack = card->getstack();
  return stack != nullptr ? stack->gettool(card) : Dztool;
}

DzControl *DzCard::controlof(DzControlRef *ref) {
  return ref != nullptr ? DzControl::ascontrol(ref->getcontrol()) : nullptr;
}

DzControl *DzCard::getfocused() {
  return focus != nullptr ? controlof(focus->focusref) : nullptr;
}

DzControl *DzCard::getmousecontrol() {
  return focus != nullptr ? controlof(focus->mouseref) : nullptr;
}

DzControl *DzCard::getpointercontrol() {
  DzControl *c = getmousecontrol();
  while (c != nullptr && c->gettype() == CT_GROUP) {
    DzControl *child = static_cast<DzGroup *>(c)->getmousechild();
    if (child == nullptr)
      break;  // over the group itself
    c = child;
  }
  return c;
}

// ---- Keyboard focus -----------------------------------------------------------

void DzCard::focusin() {
  DzCardFocus &f = needfocus();
  if (f.focusref == nullptr && f.prevfocusref != nullptr) {
    f.focusref = f.prevfocusref;
    if (DzControl *c = controlof(f.focusref))
      c->focusin();
  }
  if (f.focusref == nullptr)
    focusnext(true);
}

void DzCard::updatedefault() {
  // The standing default button shows as the default when no other
  // button took the role; buttons draw that themselves.
}

bool DzCard::focusnext(bool start) {
  return focusstep(DzFocusDir::NEXT, start);
}

bool DzCard::focusprev(bool start) {
  return focusstep(DzFocusDir::PREV, start);
}

bool DzCard::focusstep(DzFocusDir dir, bool start) {
  if (opened == 0)
    return false;
  DzCardFocus &f = needfocus();
  if (controls == nullptr) {
    f.focusref = f.prevfocusref = nullptr;
    return false;
  }
  f.defaultbutton = nullptr;
  DzControlRef *origin = dir == DzFocusDir::NEXT
                             ? controls
                             : static_cast<DzControlRef *>(controls->getprev());
  DzControlRef *first = start || f.focusref == nullptr ? origin : f.focusref;
  // A group that holds the focus hands it to its next child first; the
  // controls after it are asked from their start.
  DzControlRef *ref = focus_walk(first, static_cast<DzControlRef *>(nullptr),
                                 dir, start, true, controlof);
  if (ref == nullptr) {
    DzControl *fc = controlof(f.focusref);
    if (dir == DzFocusDir::PREV) {
      if (fc != nullptr)
        fc->focusprev(true);
    } else if (fc == nullptr || !fc->focusnext(true)) {
      message(nt_message(MN_FOCUS_IN));
    }
    return true;
  }
  if (ref != f.focusref) {
    DzControlRef *old = f.focusref;
    if (old != nullptr) {
      f.prevfocusref = old;
      f.focusref = nullptr;
      if (DzControl *oc = controlof(old))
        oc->focusout();
      if (f.prevfocusref == nullptr)
        return false;
    }
    if (f.focusref == nullptr)
      f.focusref = ref;
  }
  if (DzControl *fc = controlof(f.focusref))
    fc->focusin();
  updatedefault();
  return true;
}

void DzCard::focusout() {
  DzCardFocus &f = needfocus();
  if (f.focusref != nullptr) {
    f.prevfocusref = f.focusref;
    f.focusref = nullptr;
    if (DzControl *c = controlof(f.prevfocusref))
      c->focusout();
  } else {
    message(nt_message(MN_FOCUS_OUT));
    f.prevfocusref = nullptr;
  }
}

void DzCard::setfocus(DzControl *control) {
  if (controls == nullptr)
    return;
  DzCardFocus &f = needfocus();
  DzControl *current = controlof(f.focusref);
  if (current != nullptr) {
    if (current == control)
      return;
    f.focusref = nullptr;
    current->focusout();
  }
  if (control == nullptr)
    return;
  f.defaultbutton = nullptr;
  DzControlRef *ref = controls;
  do {
    DzControl *c = controlof(ref);
    if (c != nullptr && c->findfocus(control)) {
      f.focusref = ref;
      if (c != control && c->gettype() == CT_GROUP)
        static_cast<DzGroup *>(c)->setfocus(control);
      else
        c->focusin();
      break;
    }
    ref = ref->nextref();
  } while (ref != controls);
  updatedefault();
}

// ---- Keys ---------------------------------------------------------------------

// Keys go to the control with the focus under the browse tool, and to an
// image taking paint text under the text tool.
static bool takeskeys(DzCard *card, DzControl *c) {
  constexpr uint16_t T_TEXT = 26;
  uint16_t tool = cardtool(card);
  return c != nullptr &&
         (tool == T_BROWSE ||
          (tool == T_TEXT && controlkinds_can(c, KC_PAINT_TEXT)));
}

bool DzCard::keydown(const char *string, uint32_t key) {
  if (Dztooltip != nullptr)
    Dztooltip->closetip();
  DzControl *c = getfocused();
  if (takeskeys(this, c))
    return c->keydown(string, key);
  return DzObject::keydown(string, key);
}

bool DzCard::keyup(const char *string, uint32_t key) {
  DzControl *c = getfocused();
  if (takeskeys(this, c))
    return c->keyup(string, key);
  return DzObject::keyup(string, key);
}

// ---- The pointer ----------------------------------------------------------------

void DzCard::selectinrect(DzControl *control, const DzRect &oldrect,
                          const DzRect &newrect, DzRect &dirty, bool &changed) {
  bool isgroup = control->gettype() == CT_GROUP;
  if ((control->getextraflags() & EF_CANT_SELECT) &&
      !(Dzselectgroupedcontrols && isgroup))
    return;
  if (Dzselectgroupedcontrols && isgroup && (control->getflags() & F_VISIBLE)) {
    DzGroup *g = static_cast<DzGroup *>(control);
    if (DzControl *child = g->getcontrols()) {
      DzControl *c = child;
      do {
        selectinrect(c, oldrect, newrect, dirty, changed);
        c = c->nextcontrol();
      } while (c != child);
      return;
    }
  }
  auto included = [control](const DzRect &r) {
    return Dzselectionmode ? control->within(r)
                           : util_rect_in_rect(control->getrect(), r);
  };
  bool was = included(oldrect), is = included(newrect);
  if (was == is)
    return;
  if (is)
    Dzselected.add(control);
  else
    Dzselected.remove(control);
  dirty = changed ? util_union_rects(dirty, control->getrect())
                  : control->getrect();
  changed = true;
}

void DzCard::trackselection(int16_t x, int16_t y) {
  if ((state & CS_CARD_SELRECT) != CS_CARD_SELRECT)
    return;
  DzRect oldrect = selrect;
  selrect = util_rect_from_corners(selstartx, selstarty, x, y);
  DzRect dirty = util_union_rects(oldrect, selrect);
  bool changed = true;
  DzControlRef *ref = controls;
  if (ref != nullptr)
    do {
      if (DzControl *c = controlof(ref))
        selectinrect(c, oldrect, selrect, dirty, changed);
      ref = ref->nextref();
    } while (ref != controls);
  redrawrect(dirty, false);
}

bool DzCard::mousemove(int16_t x, int16_t y) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousemove(x, y);
  DzCardFocus &f = needfocus();
  if (!f.grabbed && Dztooltip != nullptr)
    Dztooltip->settarget(x, y, this);
  setstate(f.grabbed || util_point_in_rect(rect, x, y), CS_CARD_INSIDE);
  if (controls == nullptr) {
    f.mouseref = nullptr;
    messagewithints(nt_message(MN_MOUSE_MOVE), x, y);
    return false;
  }
  if (f.grabbed) {
    DzControl *held = controlof(f.mouseref);
    if (held == nullptr) {
      trackselection(x, y);
      messagewithints(nt_message(MN_MOUSE_MOVE), x, y);
      return true;
    }
    if (held->mousemove(x, y))
      return true;
    // The held control let the pointer go: the press counts as released.
    f.grabbed = false;
  }
  DzControlRef *old = f.mouseref;
  DzControlRef *top = static_cast<DzControlRef *>(controls->getprev());
  DzControlRef *ref = top;
  for (;;) {
    DzControl *c = controlof(ref);
    bool taken = false;
    if (c != nullptr) {
      // The control hears the move as the one under the pointer, so that
      // the mouse functions answer for it on the move that enters it too.
      focus->mouseref = ref;
      taken = c->mousemove(x, y);
      if (focus == nullptr)  // a handler closed the card meanwhile
        return taken;
      if (!taken && focus->mouseref == ref)
        focus->mouseref = old;
    }
    if (taken) {
      if (ref == old)
        return true;
      focus->mouseref = ref;
      if (DzControl *oc = controlof(old))
        oc->mouseleave();
      if (c->gettype() != CT_GROUP)
        c->enter();
      else if (static_cast<DzGroup *>(c)->getmfocused() == nullptr &&
               cardtool(this) == T_BROWSE && Dztooltip != nullptr)
        Dztooltip->settip(c->gettooltip());  // over the group itself
      return true;
    }
    if (focus == nullptr || controls == nullptr)
      return false;
    if (ref == old && old != nullptr) {
      // The control under the pointer before lost it to none above it.
      focus->mouseref = nullptr;
      old = nullptr;
      if (c != nullptr && c->gettype() != CT_GROUP)
        c->mouseleave();
      if (focus == nullptr || controls == nullptr)
        return false;
      ref = static_cast<DzControlRef *>(controls->getprev());
      continue;
    }
    if (ref == controls)
      break;
    ref = static_cast<DzControlRef *>(ref->getprev());
  }
  if (Dztooltip != nullptr)
    Dztooltip->settip(nullptr);
  messagewithints(nt_message(MN_MOUSE_MOVE), x, y);
  if (Dzscreen->dragging)
    Dzscreen->dropaccepted = 0;
  return false;
}

void DzCard::setmousefocus(DzControl *control) {
  DzControlRef *found = nullptr;
  DzControlRef *ref = controls;
  if (ref != nullptr)
    do {
      if (ref->getcontrol() == control) {
        found = ref;
        break;
      }
      ref = ref->nextref();
    } while (ref != controls);
  if (found == nullptr) {
    mouseleave();
    return;
  }
  if (needfocus().mouseref != found) {
    mouseleave();
    needfocus().mouseref = found;
  }
  control->mousemove(Dzmousex, Dzmousey);
}

void DzCard::mouseleave() {
  if (Dztooltip != nullptr)
    Dztooltip->settip(nullptr);
  state &= ~CS_CARD_INSIDE;
  DzControl *c = getmousecontrol();
  if (c != nullptr && !isgrabbed()) {
    focus->mouseref = nullptr;
    c->mouseleave();
  } else {
    message(nt_message(MN_MOUSE_LEAVE));
  }
}

// Delivers a release that came before its press was handled (a busy
// script), with messages locked: through the card, else to the control.
static void latemouseup(DzCard *card, DzControl *control, uint16_t which,
                        bool doubled) {
  if (which == 0 || which > 16 || (Dzbuttonstate & (1u << (which - 1))))
    return;
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  bool taken = doubled ? card->doubleup(which) : card->mouseup(which);
  if (!taken && control != nullptr) {
    if (doubled)
      control->doubleup(which);
    else
      control->mouseup(which);
  }
  Dzlockmessages = oldlock;
}

bool DzCard::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousedown(which);
  if (Dztooltip != nullptr)
    Dztooltip->closetip();
  DzCardFocus &f = needfocus();
  f.grabbed = true;
  uint16_t tool = cardtool(this);
  f.cardpress = false;
  if (DzControl *c = controlof(f.mouseref)) {
    if (!c->mousedown(which) && tool == T_BROWSE) {
      // The card takes the press, and so its release too.
      if (focus != nullptr)
        focus->cardpress = true;
      messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
    }
    latemouseup(this, getmousecontrol(), which, false);
    return true;
  }
  if (which != 1) {
    if (which <= 3) {
      messagewithint(nt_message(MN_MOUSE_DOWN), which);
      return false;
    }
    return true;
  }
  switch (tool) {
  case T_BROWSE:
    focusout();
    messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
    latemouseup(this, nullptr, which, false);
    return true;
  case T_HELP:
    return true;
  case T_DROPPER: {
    // The colour under the pointer becomes the pen colour (the brush
    // colour with the command key).
    DzStack *stack = getstack();
    if (stack != nullptr && stack->getwindow() != nullptr)
      Dzscreen->dropper(stack->getwindow(), Dzmousex, Dzmousey, nullptr);
    message(nt_message(MN_COLOR_CHANGED));
    return true;
  }
  case T_POINTER:
    if (!(Dzmodifierstate & MS_SHIFT))
      Dzselected.clear(true);
    state |= CS_CARD_SELRECT;
    selstartx = Dzmousex;
    selstarty = Dzmousey;
    selrect.x = Dzmousex;
    selrect.y = Dzmousey;
    selrect.width = 1;
    selrect.height = 1;
    return true;
  default:
    break;
  }
  uint16_t type = tooltype(tool);
  if (type == 0)
    return false;
  DzObject *tmpl = controlkinds_template(type);
  DzControl *proto = DzControl::ascontrol(tmpl);
  DzStack *stack = getstack();
  if (proto == nullptr || stack == nullptr)
    return false;
  DzControl *made = proto->clone(false, PLACE_AS_IS);
  if (made == nullptr)
    return false;
  made->setparent(this);
  made->giveids(stack);
  stack->appendcontrol(made);
  f.mouseref = newcontrol(made, false);
  made->startcreate(Dzmousex, Dzmousey);
  return true;
}

bool DzCard::mouseup(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mouseup(which);
  if (DzControl *c = getmousecontrol()) {
    focus->grabbed = false;
    bool cardpress = focus->cardpress;
    focus->cardpress = false;
    if (c->mouseup(which))
      return true;
    if (cardpress && cardtool(this) == T_BROWSE)
      messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
    return cardpress;
  }
  bool selecting = (state & CS_CARD_SELRECT) == CS_CARD_SELRECT;
  if (!(state & CS_CARD_INSIDE) && !selecting) {
    if (focus != nullptr)
      focus->grabbed = false;
    return false;
  }
  if (which == 1) {
    if (selecting) {
      state &= ~CS_CARD_SELRECT;
      redrawrect(selrect, false);
    }
    uint16_t tool = cardtool(this);
    if (tool == T_BROWSE)
      messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
    else if (tool == T_HELP)
      help();
  } else if (which <= 3) {
    messagewithint(nt_message(MN_MOUSE_UP), which);
  }
  if (focus != nullptr)
    focus->grabbed = false;
  return true;
}

void DzCard::droppress() {
  if (focus == nullptr)
    return;
  focus->grabbed = false;
  focus->cardpress = false;
  if (DzControl *c = getmousecontrol())
    c->droppress();
}

bool DzCard::doubledown(uint16_t which) {
  DzCardFocus &f = needfocus();
  if (DzControl *c = controlof(f.mouseref)) {
    f.grabbed = true;
    if (!c->doubledown(which) && cardtool(this) == T_BROWSE)
      messagewithstring(nt_message(MN_MOUSE_DOUBLE_DOWN), Dzfirstbutton);
    latemouseup(this, getmousecontrol(), which, true);
    return false;
  }
  f.grabbed = true;
  uint16_t tool = cardtool(this);
  if (which == 1) {
    if (tool == T_BROWSE || tool == T_POINTER)
      messagewithstring(nt_message(MN_MOUSE_DOUBLE_DOWN), Dzfirstbutton);
  } else if (which <= 3) {
    messagewithint(nt_message(MN_MOUSE_DOUBLE_DOWN), which);
  }
  return false;
}

bool DzCard::doubleup(uint16_t which) {
  if (DzControl *c = getmousecontrol()) {
    focus->grabbed = false;
    return c->doubleup(which);
  }
  if (focus != nullptr)
    focus->grabbed = false;
  if (which == 1) {
    uint16_t tool = cardtool(this);
    if (tool == T_BROWSE) {
      messagewithstring(nt_message(MN_MOUSE_DOUBLE_UP), Dzfirstbutton);
    } else if (tool == T_POINTER) {
      if (DzStack *stack = getstack())
        stack->setfocus(nullptr);
      if (Dzmodifierstate & MS_OPTION) {
        editscript();
      } else {
        Dzselected.replace(this);
        messagewithstring(nt_message(MN_MOUSE_DOUBLE_UP), Dzfirstbutton);
      }
    }
  } else if (which <= 3) {
    messagewithint(nt_message(MN_MOUSE_DOUBLE_UP), which);
  }
  return false;
}
