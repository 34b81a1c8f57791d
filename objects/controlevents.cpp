// What every control does with the keyboard focus, keys and the pointer:
// the protocol of "mouseEnter", "mouseMove", "mouseLeave", "mouseRelease",
// the double clicks, "mouseWithin" and "mouseStillDown" while the pointer
// rests, "focusIn" and "focusOut". The card hands a control the events
// that concern it (objects/cardevents.cpp); control kinds override what
// they do differently.
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/textowner.h"
#include "objects/tooltip.h"

namespace {

// Turns focus, key and pointer events into script messages. A press sets CS_MFOCUSED and a release
// or mouseleave clears it, which pairs the two and lets moves off the control still reach it.
// mousemove stores the pointer in mx and my, and mouseup and timer later judge from these whether
// it is over the control. enter and leave pass Dzmousecontrol from one control to the next, while
// timer keeps the idle chain alive by queueing its message again.
enum : uint32_t {
  XK_RETURN_KEY = 0xff0d,
  XK_KP_ENTER_KEY = 0xff8d,
  FOCUS_WIDTH = 2,  // the Motif focus border
  LOOK_MOTIF = 2,
};

bool hasfocusborder(const DzObject *o) {
  return Dzlookandfeel == LOOK_MOTIF &&
         !(o->getextraflags() & EF_NO_FOCUS_BORDER);
}

// One pixel as a rect, so that a point test goes through within and whatever a control kind puts
// in its place.
DzRect pointrect(int16_t x, int16_t y) {
  DzRect r;
  r.x = x;
  r.y = y;
  r.width = 1;
  r.height = 1;
  return r;
}

}  // namespace

bool control_isobjecttool(uint16_t tool) {
  return Dzcontrolkinds.bytool(tool) != nullptr;
}

uint16_t DzControl::gettool() {
  DzStack *stack = getstack();
  return stack != nullptr ? stack->gettool(this) : Dztool;
}

void DzControl::close() {
  if (Dzmousecontrol == this)
    Dzmousecontrol = nullptr;
  // Taken off its card with the keyboard focus (grouped, say), the control
  // gives back the focus border its rect grew by: it opens again unfocused.
  if (opened == 1 && (state & CS_KFOCUSED)) {
    // focusborder answers 0 once CS_KFOCUSED is clear, so the rect is restored before the bit
    // goes.
    rect = util_inset_rect(rect, (int16_t)focusborder());
    state &= ~CS_KFOCUSED;
  }
  DzObject::close();
}

bool DzControl::findfocus(DzObject *obj) { return obj == this; }

bool DzControl::within(const DzRect &r) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  DzRect both = util_intersect_rects(rect, r);
  return both.width > 0 && both.height > 0;
}

void DzControl::addaccelerators(DzStack *stack) { (void)stack; }
void DzControl::deleteaccelerators(DzStack *stack) { (void)stack; }
void DzControl::fliphorizontal() {}
void DzControl::flipvertical() {}

// ---- Keyboard focus ----------------------------------------------------------

void DzControl::focusin() {
  if (!(flags & F_TRAVERSAL_ON))
    return;
  state |= CS_KFOCUSED;
  if (hasfocusborder(this)) {
    // The rect is set directly, not through setrect, so the group that holds the control does not
    // fit itself to the border.
    rect = util_inset_rect(rect, (int16_t)-FOCUS_WIDTH);
    redrawrect(rect, false);
  }
  message(nt_message(MN_FOCUS_IN));
}

void DzControl::focusout() {
  if (!(state & CS_KFOCUSED))
    return;
  state &= ~CS_KFOCUSED;
  if (hasfocusborder(this)) {
    // The larger rect is kept for the redraw, or the border would stay on the screen.
    DzRect old = rect;
    rect = util_inset_rect(rect, FOCUS_WIDTH);
    redrawrect(old, true);
  }
  message(nt_message(MN_FOCUS_OUT));
}

uint16_t DzControl::focusborder() {
  return (state & CS_KFOCUSED) && hasfocusborder(this) ? (uint16_t)FOCUS_WIDTH
                                                       : (uint16_t)0;
}

bool DzControl::keydown(const char *string, uint32_t key) {
  if (DzObject::keydown(string, key))
    return true;
  if (key == XK_RETURN_KEY || key == XK_KP_ENTER_KEY || key == ' ') {
    messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
    return true;
  }
  return false;
}

// ---- The pointer ----------------------------------------------------------------

bool DzControl::mousemove(int16_t x, int16_t y) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousemove(x, y);
  uint16_t tool = gettool();
  if ((!(flags & F_VISIBLE) && !Dzshowinvisibles) ||
      ((flags & F_DISABLED) && tool == T_BROWSE))
    return false;
  // A drag is served before the hit test below, which may call sizehandle and so overwrite
  // Dzgraboffset in the middle of a resize or grab.
  if (state & (CS_GRAB | CS_MOVE | CS_SIZE)) {
    if (state & CS_GRAB) {
      DzRect r = rect;
      r.x = (int16_t)(x - Dzgraboffset.x);
      r.y = (int16_t)(y - Dzgraboffset.y);
      mx = x;
      my = y;
      if (r.x != rect.x || r.y != rect.y) {
        DzRect old = rect;
        setrect(r);
        redrawrect(util_union_rects(old, rect), true);
      }
    } else if (state & CS_MOVE) {
      mx = x;
      my = y;
      Dzselected.continuemove(x, y);
    } else {
      dragresize(x, y);
    }
    messagewithints(nt_message(MN_MOUSE_MOVE), x, y);
    return true;
  }
  mx = x;
  my = y;
  // A kind's own within may cover less than its rect; a selected control still counts as under the
  // pointer on its handles.
  bool under = within(pointrect(x, y)) ||
               ((state & CS_SELECTED) && util_point_in_rect(rect, x, y) &&
                sizehandle() != 0);
  bool pressed = (state & CS_MFOCUSED) != 0;
  if (under || pressed)
    messagewithints(
        nt_message(Dzscreen->dragging ? MN_DRAG_MOVE : MN_MOUSE_MOVE), x, y);
  if (tool == T_BROWSE || tool == T_HELP || tool == T_POINTER)
    return pressed || under;
  // With an object tool, an unselected control that is not pressed does not claim the mouse, even
  // when the message above was sent.
  if (control_isobjecttool(tool))
    return pressed || (under && (state & CS_SELECTED));
  return false;
}

void DzControl::mouseleave() {
  if (Dzmousecontrol == this) {
    if (state & CS_MFOCUSED) {
      mousemove(mx, my);
      // The press ends here: with the bit cleared, a later mouseup returns false and sends no
      // second release.
      state &= ~CS_MFOCUSED;
      messagewithstring(nt_message(MN_MOUSE_RELEASE), Dzfirstbutton);
    } else {
      leave();
    }
  }
  // A point just outside the rect, 99,49 for a control at 100,50, keeps timer from sending
  // "mouseWithin" for the old position.
  mx = (int16_t)(rect.x - 1);
  my = (int16_t)(rect.y - 1);
}

void DzControl::enter() {
  if (Dzmousecontrol != nullptr && Dzmousecontrol != this)
    Dzmousecontrol->leave();
  if (Dzscreen->dragging) {
    Dzscreen->dropaccepted = 0;
    // The text owner is asked when the script did not handle the message normally, and the drop is
    // accepted here if it agrees.
    if (message(nt_message(MN_DRAG_ENTER)) != ES_NORMAL &&
        textowner() != nullptr && textowner()->dragenter())
      Dzscreen->dropaccepted = 1;
  } else {
    message(nt_message(MN_MOUSE_ENTER));
  }
  uint8_t handlers = gethandlerflags();
  // timer sends "mouseWithin" and "idle" from the same queued message, so it is queued here just
  // for a control that has no idle handler.
  if ((handlers & HH_MOUSE_WITHIN) && !(handlers & HH_IDLE))
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
  if (gettool() == T_BROWSE && Dztooltip != nullptr)
    Dztooltip->settip(gettooltip());
  Dzmousecontrol = this;
}

void DzControl::leave() {
  if (Dzscreen->dragging && textowner() != nullptr)
    textowner()->dragleave();
  message(nt_message(Dzscreen->dragging ? MN_DRAG_LEAVE : MN_MOUSE_LEAVE));
  // The handler may have put another control under the pointer; that one must not be forgotten.
  if (Dzmousecontrol == this)
    Dzmousecontrol = nullptr;
}

bool DzControl::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousedown(which);
  if (state & CS_MFOCUSED)
    return false;
  if (which != 1) {
    state |= CS_MFOCUSED;
    messagewithint(nt_message(MN_MOUSE_DOWN), which);
    return true;
  }
  uint16_t tool = gettool();
  if (tool == T_BROWSE) {
    // Set before the message, because grab does nothing without this bit and a "mouseDown" handler
    // may call it.
    state |= CS_MFOCUSED;
    messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
  } else if (tool == T_POINTER || control_isobjecttool(tool)) {
    state |= CS_MFOCUSED;
    editmousedown(true);
  } else if (tool == T_HELP) {
    state |= CS_MFOCUSED;
  } else {
    return false;
  }
  return true;
}

bool DzControl::mouseup(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mouseup(which);
  if (!(state & CS_MFOCUSED))
    return false;
  state &= ~CS_MFOCUSED;
  // A grab ends with whichever button comes up, and "mouseUp" is sent without asking where the
  // pointer is.
  if (state & CS_GRAB) {
    ungrab(which);
    return true;
  }
  bool over = within(pointrect(mx, my));
  if (which != 1) {
    messagewithint(nt_message(over ? MN_MOUSE_UP : MN_MOUSE_RELEASE), which);
    return true;
  }
  // The tool is read anew, so a tool changed since the press decides what the release does.
  uint16_t tool = gettool();
  if (tool == T_BROWSE)
    messagewithstring(nt_message(over ? MN_MOUSE_UP : MN_MOUSE_RELEASE),
                      Dzfirstbutton);
  else if (tool == T_POINTER || control_isobjecttool(tool))
    editmouseup();
  else if (tool == T_HELP)
    help();
  return true;
}

void DzControl::droppress() { state &= ~CS_MFOCUSED; }

bool DzControl::doubledown(uint16_t which) {
  if (which == 1) {
    uint16_t tool = gettool();
    if (tool != T_BROWSE && tool != T_POINTER && !control_isobjecttool(tool))
      return false;
    messagewithstring(nt_message(MN_MOUSE_DOUBLE_DOWN), Dzfirstbutton);
  } else if (which <= 3) {
    messagewithint(nt_message(MN_MOUSE_DOUBLE_DOWN), which);
  }
  return true;
}

bool DzControl::doubleup(uint16_t which) {
  if (which == 1) {
    uint16_t tool = gettool();
    bool editing = tool == T_POINTER || control_isobjecttool(tool);
    // The edit is ended first, so "mouseUp" goes out before "mouseDoubleUp".
    if (editing)
      editmouseup();
    if (tool != T_BROWSE && !editing)
      return false;
    messagewithstring(nt_message(MN_MOUSE_DOUBLE_UP), Dzfirstbutton);
  } else if (which <= 3) {
    messagewithint(nt_message(MN_MOUSE_DOUBLE_UP), which);
  }
  return true;
}

void DzControl::timer(const char *msg, DzParameter *params) {
  if (msg != nt_message(MN_IDLE)) {
    DzObject::timer(msg, params);
    return;
  }
  if (opened == 0 || gettool() != T_BROWSE)
    return;
  uint8_t handlers = gethandlerflags();
  bool sent = false, succeeded = false;
  auto send = [&](DzMessageName name) {
    sent = true;
    if (message(nt_message(name)) == ES_ERROR)
      senderrors();
    else
      succeeded = true;
  };
  if ((handlers & HH_MOUSE_WITHIN) && within(pointrect(mx, my)))
    send(MN_MOUSE_WITHIN);
  // The flags are read again because the handler just run may have changed the script.
  if ((state & CS_MFOCUSED) && (gethandlerflags() & HH_MOUSE_STILL_DOWN))
    send(MN_MOUSE_STILL_DOWN);
  if (gethandlerflags() & HH_IDLE)
    send(MN_IDLE);
  // One send without an error is enough to go on, even if another failed. With nothing sent the
  // chain stops, as when the pointer has left a control that has just a "mouseWithin" handler;
  // enter starts it again.
  if (sent && succeeded && opened != 0)
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
}
