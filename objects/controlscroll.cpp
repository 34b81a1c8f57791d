// The mouse over a control's own scrollbars: fields and groups keep their
// scrollbars out of their children, so the control hands the pointer to
// them itself, marks the one tracking a press, and reads the thumbs back
// after every step so that its content follows.
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/control.h"
#include "objects/nametable.h"

// Whether the bar is present and holds the point.
static bool over(DzControl *bar, int16_t x, int16_t y) {
  return bar != nullptr && util_point_in_rect(bar->getrect(), x, y);
}

bool DzControl::sbmousemove(int16_t x, int16_t y, DzControl *hbar,
                            DzControl *vbar) {
  if (state & (CS_HSB_TRACK | CS_VSB_TRACK)) {
    DzControl *bar = (state & CS_HSB_TRACK) ? hbar : vbar;
    if (bar != nullptr)
      bar->mousemove(x, y);
    readscrollbars();
  } else {
    if (state & CS_SELECTED)
      return false;
    if (!over(hbar, x, y) && !over(vbar, x, y))
      return false;
    // A group's scrollbars work with any tool, a field's with browse only.
    if (gettype() != CT_GROUP && gettool() != T_BROWSE)
      return false;
  }
  mx = x;
  my = y;
  messagewithints(nt_message(MN_MOUSE_MOVE), x, y);
  return true;
}

void DzControl::adoptscrollbar(DzControl *bar, uint32_t looks) {
  if (bar == nullptr)
    return;
  bar->setparent(this);
  bar->allowmessages(false);
  bar->setflag(false, looks);
  bar->setflag(true, flags & looks);
  bar->setflag(false, F_TRAVERSAL_ON);
}

// The press or double press: the scrollbar under (mx, my) starts tracking.
bool DzControl::sbpress(uint16_t which, DzControl *hbar, DzControl *vbar,
                        bool twice) {
  int16_t x = mx, y = my;
  DzControl *bar;
  uint32_t bit;
  if (over(hbar, x, y)) {
    bar = hbar;
    bit = CS_HSB_TRACK;
  } else if (over(vbar, x, y)) {
    bar = vbar;
    bit = CS_VSB_TRACK;
  } else {
    return false;
  }
  state |= bit;
  bar->mousemove(x, y);
  if (twice)
    bar->doubledown(which);
  else
    bar->mousedown(which);
  readscrollbars();
  return true;
}

// The release: the tracking scrollbar lets go.
bool DzControl::sbrelease(uint16_t which, DzControl *hbar, DzControl *vbar,
                          bool twice) {
  DzControl *bar;
  if (state & CS_HSB_TRACK) {
    state &= ~CS_HSB_TRACK;
    bar = hbar;
  } else if (state & CS_VSB_TRACK) {
    state &= ~CS_VSB_TRACK;
    bar = vbar;
  } else {
    return false;
  }
  if (bar != nullptr) {
    if (twice)
      bar->doubleup(which);
    else
      bar->mouseup(which);
  }
  readscrollbars();
  return true;
}

bool DzControl::sbmousedown(uint16_t which, DzControl *hbar, DzControl *vbar) {
  return sbpress(which, hbar, vbar, false);
}

bool DzControl::sbdoubledown(uint16_t which, DzControl *hbar, DzControl *vbar) {
  return sbpress(which, hbar, vbar, true);
}

bool DzControl::sbmouseup(uint16_t which, DzControl *hbar, DzControl *vbar) {
  return sbrelease(which, hbar, vbar, false);
}

bool DzControl::sbdoubleup(uint16_t which, DzControl *hbar, DzControl *vbar) {
  return sbrelease(which, hbar, vbar, true);
}
