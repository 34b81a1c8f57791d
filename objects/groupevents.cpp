// How a group passes the keyboard focus, keys and the pointer on to its
// children. For the card a group is one control: one stop of the focus
// walk and one control under the pointer. Inside, it keeps the child with
// the focus (kfocused), the one to give it back to (oldkfocused) and the
// child under the pointer (mfocused), and ends the clicks and keys its
// children take with the radio behaviour.
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "objects/card.h"
#include "objects/focuswalk.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/stack.h"

namespace {

// Passes focus, keys and pointer events to the children, which sit in a ring starting at controls.
// focusstep does the work of focusnext and focusprev, and the arrow keys in keydown use the same
// two methods. A call into a child can come back and change the group, so pointers such as
// kfocused and mfocused are often cleared before the call and read again after it. newkfocused is
// set only while a key or a mouse release is being delivered, and mousedownchild marks a child
// that holds the pointer during a press.
enum : uint32_t {
  XK_TAB_KEY = 0xff09,
  XK_LEFT_KEY = 0xff51,
  XK_UP_KEY = 0xff52,
  XK_RIGHT_KEY = 0xff53,
  XK_DOWN_KEY = 0xff54,
};

uint32_t cardidof(const DzCard *card) {
  return card != nullptr ? card->getid() : 0;
}

bool shows(const DzObject *o) {
  return (o->getflags() & F_VISIBLE) || Dzshowinvisibles;
}

}  // namespace

// ---- Keyboard focus ------------------------------------------------------------

bool DzGroup::findfocus(DzObject *obj) {
  DzControl *c = controls;
  if (c != nullptr)
    do {
      if (c->findfocus(obj)) {
        // Asking is not free of effects: each group on the way down to obj remembers the child
        // that leads to it, so a later focusin lands there.
        oldkfocused = c;
        return true;
      }
      c = c->nextcontrol();
    } while (c != controls);
  // The base version is called on purpose; the group's own focusout would also drop kfocused.
  DzControl::focusout();
  return false;
}

void DzGroup::setfocus(DzControl *control) {
  DzControl *c = controls;
  if (c == nullptr)
    return;
  do {
    // findfocus also matches when control lies deeper, inside a nested group; c is then that
    // nested group.
    if (c->findfocus(control)) {
      if (kfocused != nullptr && kfocused != c) {
        DzControl *old = kfocused;
        // Cleared before the call, so that code run by focusout does not find the old child still
        // holding the focus.
        kfocused = nullptr;
        old->focusout();
      }
      kfocused = oldkfocused = c;
      state |= CS_KFOCUSED;
      // A nested group is entered level by level until c is the control itself.
      if (c != control && c->gettype() == CT_GROUP)
        static_cast<DzGroup *>(c)->setfocus(control);
      else
        c->focusin();
      return;
    }
    c = c->nextcontrol();
  } while (c != controls);
}

void DzGroup::droppress() {
  if (mousedownchild && mfocused != nullptr)
    mfocused->droppress();
  mousedownchild = false;
  DzControl::droppress();
}

// Drops each pointer the group may hold to this child; one left behind would dangle once the child
// is gone.
void DzGroup::clearfocus(DzControl *control) {
  if (mfocused == control) {
    mfocused = nullptr;
    mousedownchild = false;
  }
  if (hearing == control)
    hearing = nullptr;
  if (kfocused == control)
    kfocused = nullptr;
  if (oldkfocused == control)
    oldkfocused = nullptr;
  if (newkfocused == control)
    newkfocused = nullptr;
}

void DzGroup::focusin() {
  if (state & CS_KFOCUSED)
    return;
  // The child that had the focus last gets it back; without one, a walk from the first child looks
  // for a taker, and if that fails too the card moves on to its next control.
  if (oldkfocused != nullptr) {
    kfocused = oldkfocused;
    state |= CS_KFOCUSED;
    kfocused->focusin();
    return;
  }
  if (!focusnext(true)) {
    DzCard *card = getownercard();
    if (card != nullptr)
      card->focusnext(false);
  }
}

bool DzGroup::focusnext(bool start) {
  return focusstep(DzFocusDir::NEXT, start);
}

bool DzGroup::focusprev(bool start) {
  return focusstep(DzFocusDir::PREV, start);
}

bool DzGroup::focusstep(DzFocusDir dir, bool start) {
  // With tab behaviour a group that has the focus refuses to step, which makes the card's walk go
  // past it. The arrow keys in keydown lift CS_KFOCUSED to get by this test.
  if (((state & CS_KFOCUSED) && (flags & F_GROUP_TAB_BEHAVIOR)) ||
      !(flags & F_TRAVERSAL_ON) || !shows(this))
    return false;
  // While a key or release is being delivered, a step stays on the child that is receiving it.
  if (newkfocused != nullptr) {
    kfocused = newkfocused;
    return true;
  }
  if (controls == nullptr)
    return false;
  DzControl *head = controls;
  // The children form a ring, so the one before the first is the last.
  DzControl *tail = static_cast<DzControl *>(controls->getprev());
  bool forward = dir == DzFocusDir::NEXT;
  // With children A, B, C and the focus on B, a forward step runs from B to C and a backward one
  // from B to A; with start set they run from A to C and from C to A.
  DzControl *from = start || kfocused == nullptr ? (forward ? head : tail)
                                                 : kfocused;
  // The walk ends at the last child that way: the card goes on from there.
  DzControl *c = focus_walk(from, forward ? tail : head, dir, start, start,
                            [](DzControl *n) { return n; });
  if (c != nullptr) {
    if (kfocused == nullptr)
      oldkfocused = c;
    if (c != kfocused) {
      DzControl *old = kfocused;
      kfocused = nullptr;
      if (old != nullptr)
        old->focusout();
      // Not null here means that the old child's focusout already placed the focus elsewhere in
      // the group; that choice stands and c is not focused.
      if (kfocused == nullptr) {
        kfocused = c;
        state |= CS_KFOCUSED;
        c->focusin();
      }
    }
    return true;
  }
  // No child is left that way, so the focused one is told it loses the focus. If that call puts
  // the focus on a child again, the step counts as done; otherwise the pointer is restored and
  // false lets the card go on.
  if ((state & CS_KFOCUSED) && kfocused != nullptr) {
    DzControl *old = kfocused;
    kfocused = nullptr;
    old->focusout();
    if (kfocused != nullptr)
      return true;
    kfocused = old;
  }
  return false;
}

void DzGroup::focusout() {
  DzControl *old = kfocused;
  kfocused = nullptr;
  if (old != nullptr)
    old->focusout();
  // The child's focusout may have focused another child; the group then keeps the focus and its
  // state bit.
  if (kfocused != nullptr)
    return;
  oldkfocused = old;
  state &= ~CS_KFOCUSED;
}

// ---- Keys -------------------------------------------------------------------------

bool DzGroup::keydown(const char *string, uint32_t key) {
  // Falls back on the remembered child, so keys still find a target after kfocused was cleared.
  if (kfocused == nullptr)
    kfocused = oldkfocused;
  if (kfocused == nullptr)
    return false;
  if (!(flags & F_GROUP_TAB_BEHAVIOR))
    return kfocused->keydown(string, key);
  switch (key) {
  case XK_LEFT_KEY:
  case XK_UP_KEY:
    // focusstep would refuse while this bit is set. If no child follows in that direction, the
    // second call starts from the other end, so the arrows wrap round; the bit is then set again.
    state &= ~CS_KFOCUSED;
    if (!focusprev(false))
      focusprev(true);
    state |= CS_KFOCUSED;
    return true;
  case XK_RIGHT_KEY:
  case XK_DOWN_KEY:
    state &= ~CS_KFOCUSED;
    if (!focusnext(false))
      focusnext(true);
    state |= CS_KFOCUSED;
    return true;
  case XK_TAB_KEY:
    // The group still has CS_KFOCUSED here, so the card's step leaves it instead of moving among
    // its children.
    if (DzCard *card = getownercard()) {
      if (Dzmodifierstate & MS_SHIFT)
        card->focusprev(false);
      else
        card->focusnext(false);
    }
    return true;
  default:
    break;
  }
  // Kept in a local, because the key may move kfocused while the radio behaviour must apply to the
  // child that took it.
  DzControl *child = kfocused;
  newkfocused = child;
  bool taken = child->keydown(string, key);
  if (taken)
    radiohilite(cardidof(getownercard()), child);
  newkfocused = nullptr;
  return taken;
}

bool DzGroup::keyup(const char *string, uint32_t key) {
  return kfocused != nullptr && kfocused->keyup(string, key);
}

// ---- The pointer ----------------------------------------------------------------

bool DzGroup::mousemove(int16_t x, int16_t y) {
  uint16_t tool = gettool();
  if (!shows(this) || ((flags & F_DISABLED) && tool == T_BROWSE))
    return false;
  if (state & CS_MENU_OPEN)
    return DzObject::mousemove(x, y);
  if ((state & (CS_MOVE | CS_GRAB | CS_SELECTED)) || controls == nullptr)
    return DzControl::mousemove(x, y);
  // Kept for mouseup, which replays the last position after a grab.
  mx = x;
  my = y;
  if (tool != T_BROWSE && tool != T_HELP && tool != T_POINTER)
    return false;
  // A pressed child gets the moves first, wherever the pointer is. Once it declines one, the press
  // is over and the normal search follows.
  if (mousedownchild && mfocused != nullptr && mfocused->mousemove(x, y))
    return true;
  mousedownchild = false;
  if (sbmousemove(x, y, hscrollbar, vscrollbar)) {
    if (DzControl *old = mfocused) {
      mfocused = nullptr;
      old->mouseleave();
    }
    return true;
  }
  // Over the group (its own "mouseMove" would come twice: the child's
  // message passes through the group anyway).
  DzRect point;
  point.x = x;
  point.y = y;
  point.width = 1;
  point.height = 1;
  if (!within(point)) {
    DzControl *old = mfocused;
    mfocused = nullptr;
    if (old != nullptr)
      old->mouseleave();
    return false;
  }
  // Goes from the last child back to the first, so where children overlap the later one wins.
  DzControl *c = static_cast<DzControl *>(controls->getprev());
  for (;;) {
    // The child hears the move as the one under the pointer, so that the
    // mouse functions answer for it on the move that enters it too.
    hearing = c;
    bool taken = c->mousemove(x, y);
    hearing = nullptr;
    if (taken) {
      if (mfocused != nullptr && mfocused != c)
        mfocused->mouseleave();
      if (mfocused != c) {
        mfocused = c;
        // A nested group gets no enter, since its own mousemove enters the child it finds.
        if (c->gettype() != CT_GROUP)
          c->enter();
      }
      return true;
    }
    if (c == mfocused) {
      mfocused = nullptr;
      c->mouseleave();
    }
    // controls is read again because the calls above may have emptied the group.
    if (controls == nullptr || c == controls)
      break;
    c = static_cast<DzControl *>(c->getprev());
  }
  return (state & CS_SELECTED) != 0;
}

void DzGroup::mouseleave() {
  mousedownchild = false;
  // The group sends its own leave message only if no child was under the pointer.
  if (mfocused != nullptr) {
    DzControl *old = mfocused;
    mfocused = nullptr;
    old->mouseleave();
  } else {
    message(nt_message(MN_MOUSE_LEAVE));
  }
  state &= ~(CS_MFOCUSED | CS_HSB_TRACK | CS_VSB_TRACK);
}

bool DzGroup::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousedown(which);
  if (sbmousedown(which, hscrollbar, vscrollbar))
    return true;
  if (gettool() != T_POINTER ||
      (mfocused != nullptr && Dzselectgroupedcontrols)) {
    if (mfocused == nullptr)
      return false;
    // Set before the call so that the press is already in force while the child handles it, and
    // undone if the child refuses. Returning the field also reports a press dropped in the
    // meantime.
    mousedownchild = true;
    state |= CS_MFOCUSED;
    if (!mfocused->mousedown(which)) {
      mousedownchild = false;
      state &= ~CS_MFOCUSED;
    }
    return mousedownchild;
  }
  if (which == 1) {
    if (!(state & CS_MFOCUSED)) {
      state |= CS_MFOCUSED;
      editmousedown(true);
    }
  } else {
    messagewithint(nt_message(MN_MOUSE_DOWN), which);
  }
  return true;
}

bool DzGroup::mouseup(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mouseup(which);
  if (state & CS_GRAB) {
    state &= ~(CS_GRAB | CS_MFOCUSED);
    mousedownchild = false;
    if (mfocused == nullptr)
      return false;
    // The move may clear mfocused, hence the second test before the release is passed on.
    mfocused->mousemove(mx, my);
    return mfocused != nullptr && mfocused->mouseup(which);
  }
  if (sbmouseup(which, hscrollbar, vscrollbar))
    return true;
  if (gettool() != T_POINTER ||
      (mfocused != nullptr && Dzselectgroupedcontrols)) {
    state &= ~CS_MFOCUSED;
    DzControl *child = mfocused;
    newkfocused = child;
    uint32_t card = cardidof(getownercard());
    // Applied before the release, so the child's handling sees the hilites settled, and once more
    // after a release it took, which may have changed them.
    radiohilite(card, child);
    mousedownchild = false;
    if (child == nullptr || !child->mouseup(which)) {
      newkfocused = nullptr;
      return false;
    }
    newkfocused = nullptr;
    radiohilite(card, child);
    return true;
  }
  if (which == 1) {
    if (state & CS_MFOCUSED) {
      state &= ~CS_MFOCUSED;
      editmouseup();
    }
  } else {
    messagewithint(nt_message(MN_MOUSE_UP), which);
  }
  return true;
}

bool DzGroup::doubledown(uint16_t which) {
  if (gettool() == T_POINTER)
    return DzControl::doubledown(which);
  if (sbdoubledown(which, hscrollbar, vscrollbar))
    return true;
  if (mfocused != nullptr) {
    mousedownchild = true;
    state |= CS_MFOCUSED;
    if (!mfocused->doubledown(which)) {
      mousedownchild = false;
      state &= ~CS_MFOCUSED;
    }
  }
  return mousedownchild;
}

bool DzGroup::doubleup(uint16_t which) {
  if (gettool() == T_POINTER)
    return DzControl::doubleup(which);
  if (sbdoubleup(which, hscrollbar, vscrollbar))
    return true;
  mousedownchild = false;
  state &= ~CS_MFOCUSED;
  return mfocused != nullptr && mfocused->doubleup(which);
}
