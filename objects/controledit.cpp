// Editing a control with the pointer tool: the eight selection handles,
// resizing by them (grid, minimum size, shift for a square, the centered
// option, mirroring when an edge crosses the opposite one), the press and
// release that select, move and resize, drawing out a new control with an
// object tool, and the grab command's following of the mouse.
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/drawcontext.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/undo.h"

namespace {

// Changes a control's rect from pointer presses and drags, keeping the drag as bits in state.
// editmousedown offers the press to the script, then selects and sets the resize or move bits;
// mousemove passes each step of a resize to dragresize, and editmouseup clears the bits and sends
// the closing messages. sizehandle leaves the pointer's distance from the edge in Dzgraboffset,
// which dragresize reads back. startcreate takes the same path with a minimum-size control.
enum : int16_t { LOOK_MACINTOSH = 4 };

// The side of the handles of a control of that size.
int16_t handleside(const DzRect &r) {
  int32_t smaller = r.width < r.height ? r.width : r.height;
  // A third of the smaller side leaves room for three handles in a row: 32 gives 10, cut to 8; 15
  // gives 5; 6 gives 2, raised to 3.
  int32_t third = smaller / 3;
  if (third >= HANDLE_SIZE)
    return HANDLE_SIZE;
  return (int16_t)(third < 3 ? 3 : third);
}

}  // namespace

void DzControl::sizerects(DzRect rects[8]) {
  int16_t s = handleside(rect);
  int16_t cols[3] = {rect.x, (int16_t)(rect.x + ((rect.width - s) >> 1)),
                     (int16_t)(rect.x + rect.width - s)};
  int16_t rows[3] = {rect.y, (int16_t)(rect.y + ((rect.height - s) >> 1)),
                     (int16_t)(rect.y + rect.height - s)};
  // Skipping the centre numbers the handles 0 to 2 along the top, 3 and 4 at the sides and 5 to 7
  // along the bottom; sizehandle relies on these numbers.
  int n = 0;
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++) {
      if (row == 1 && col == 1)
        continue;
      rects[n].x = cols[col];
      rects[n].y = rows[row];
      rects[n].width = (uint16_t)s;
      rects[n].height = (uint16_t)s;
      n++;
    }
}

void DzControl::drawselected(DzDrawContext *dc) {
  if (Dzredrawselection)
    return;
  dc->setopacity(255);
  dc->setfunction(3);
  bool locked = (flags & F_LOCK_LOCATION) != 0;
  if (locked)
    dc->setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
  dc->setforeground(Dzselectionhandlecolor.color);
  DzRect rects[8];
  sizerects(rects);
  dc->fillrects(rects, 8);
  if (locked)
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

uint16_t DzControl::sizehandle() {
  if (flags & F_LOCK_LOCATION)
    return 0;
  DzRect rects[8];
  sizerects(rects);
  // Searching down from 7 lets the bottom right handle win where handles overlap: in a 6 by 6
  // control at 0,0 the point 3,3 lies in handles 4 and 7, and 7 is taken.
  int handle = 7;
  while (handle >= 0 && !util_point_in_rect(rects[handle], mx, my))
    handle--;
  if (handle < 0)
    return 0;
  uint16_t bits = 0;
  if (handle <= 2) {
    bits |= CS_SIZE_TOP;
    Dzgraboffset.y = (int16_t)(my - rect.y);
  } else if (handle >= 5) {
    bits |= CS_SIZE_BOTTOM;
    Dzgraboffset.y = (int16_t)(rect.y + rect.height - my);
  }
  if (handle == 0 || handle == 3 || handle == 5) {
    bits |= CS_SIZE_LEFT;
    Dzgraboffset.x = (int16_t)(mx - rect.x);
  } else if (handle == 2 || handle == 4 || handle == 7) {
    bits |= CS_SIZE_RIGHT;
    Dzgraboffset.x = (int16_t)(rect.x + rect.width - mx);
  }
  return bits;
}

// One axis of a resize drag: the low edge (left, top) follows the pointer
// and the high edge stays, or the high edge follows it; the size stays at
// least MIN_CONTROL_SIZE.
static void resizeaxis(int32_t &pos, int32_t &size, int32_t pointer,
                       int32_t offset, bool low, bool high) {
  const int32_t m = MIN_CONTROL_SIZE;
  if (low) {
    // The far edge is worked out before pos changes. With pos 10, size 50 and a snapped pointer of
    // 70, far is 60, pos is held at 52 and size becomes 8.
    int32_t far = pos + size;
    pos = util_snap_to_grid(pointer - offset);
    if (pos > far - m)
      pos = far - m;
    size = far - pos;
  } else if (high) {
    int32_t to = util_snap_to_grid(pointer + offset);
    size = to - pos < m ? m : to - pos;
  }
}

void DzControl::dragresize(int16_t x, int16_t y) {
  const int32_t m = MIN_CONTROL_SIZE;
  DzRect old = rect;
  int32_t rx = rect.x, ry = rect.y, rw = rect.width, rh = rect.height;
  resizeaxis(rx, rw, x, Dzgraboffset.x, state & CS_SIZE_LEFT,
             state & CS_SIZE_RIGHT);
  resizeaxis(ry, rh, y, Dzgraboffset.y, state & CS_SIZE_TOP,
             state & CS_SIZE_BOTTOM);
  // Shift cuts the longer side to the shorter. With the top edge dragged, height 100 and width 40
  // move ry down by 60, so the bottom edge stays.
  if (Dzmodifierstate & MS_SHIFT) {
    if (rh > rw) {
      if (state & CS_SIZE_TOP)
        ry += rh - rw;
      rh = rw;
    } else {
      if (state & CS_SIZE_LEFT)
        rx += rw - rh;
      rw = rh;
    }
  }
  mx = x;
  my = y;
  // Past the opposite edge the drag changes sides. With rx 100 and the right edge dragged to 90,
  // the width is already held at 8; rx becomes 92, so the old left edge at 100 is now the right
  // one and the next move drags the left.
  if (mx < rx && (state & CS_SIZE_RIGHT)) {
    state = (state & ~CS_SIZE_RIGHT) | CS_SIZE_LEFT;
    rx -= m;
    fliphorizontal();
  } else if (mx > rx + rw && (state & CS_SIZE_LEFT)) {
    state = (state & ~CS_SIZE_LEFT) | CS_SIZE_RIGHT;
    rx += m;
    fliphorizontal();
  }
  if (my < ry && (state & CS_SIZE_BOTTOM)) {
    state = (state & ~CS_SIZE_BOTTOM) | CS_SIZE_TOP;
    ry -= m;
    flipvertical();
  } else if (my > ry + rh && (state & CS_SIZE_TOP)) {
    state = (state & ~CS_SIZE_TOP) | CS_SIZE_BOTTOM;
    ry += m;
    flipvertical();
  }
  // The edge that is not dragged moves as far the other way. From x 100 and width 50, a right edge
  // dragged to width 60 gives rx 90 and rw 70, keeping the centre at 125.
  if (Dzcentered) {
    if (rx == old.x)
      rx = old.x + old.width - rw;
    rw += old.x - rx;
    if (ry == old.y)
      ry = old.y + old.height - rh;
    rh += old.y - ry;
  }
  // Centring can take the size below zero: width 50 dragged down to 8 gives rw -34, which would
  // wrap in the unsigned width.
  if (rw < 1)
    rw = 1;
  if (rh < 1)
    rh = 1;
  DzRect r;
  r.x = (int16_t)rx;
  r.y = (int16_t)ry;
  r.width = (uint16_t)rw;
  r.height = (uint16_t)rh;
  setrect(r);
  redrawrect(util_union_rects(old, rect), true);
}

void DzControl::editmousedown(bool realpress) {
  if (messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton) ==
          ES_NORMAL &&
      !Dzexitall)
    return;
  Dzexitall = false;
  if (DzStack *stack = getstack())
    stack->setfocus(nullptr);
  // The focus border must come off the rect before sizehandle places the handles by it.
  focusout();
  state |= sizehandle();
  bool shift = (Dzmodifierstate & MS_SHIFT) != 0;
  if (state & CS_SELECTED) {
    if (shift && !(state & CS_SIZE)) {
      Dzselected.remove(this);
      return;
    }
    Dzselected.top(this);
  } else if (shift) {
    Dzselected.add(this);
  } else {
    Dzselected.replace(this);
  }
  // The button may have come up while the handler ran; bits left set here would make mousemove go
  // on dragging.
  if (Dzbuttonstate == 0) {
    state &= ~(CS_NO_MESSAGES | CS_CREATE | CS_MOVE | CS_SIZE);
    return;
  }
  if (!realpress)
    return;
  if (state & CS_SIZE) {
    Dzundolist.freestate();
    DzUndostate *undo = new DzUndostate;
    undo->kind = UK_SIZE;
    undo->rect = rect;
    Dzundolist.savestate(this, undo);
    return;
  }
  state |= CS_MOVE;
  uint16_t mods = Dzmodifierstate;
  bool duplicate;
  if (Dzlookandfeel == LOOK_MACINTOSH)
    duplicate = (mods & MS_OPTION) && !(mods & (MS_SHIFT | MS_COMMAND));
  else
    duplicate = (mods & MS_COMMAND) && !(mods & (MS_SHIFT | MS_OPTION));
  Dzselected.startmove(mx, my, duplicate);
}

DzExecStatus DzControl::editmouseup() {
  // The old bits are kept aside and cleared first, so handlers run with the drag over. A control
  // being drawn out can have CS_SIZE as well as CS_CREATE, hence CS_CREATE is tested before it.
  uint32_t was = state;
  state &= ~(CS_NO_MESSAGES | CS_CREATE | CS_MOVE | CS_SIZE);
  if (was & CS_MOVE) {
    if (Dzselected.endmove())
      message(nt_message(MN_MOVE_CONTROL));
  } else if (was & CS_CREATE) {
    newmessage();
  } else if (was & CS_SIZE) {
    message(nt_message(MN_RESIZE_CONTROL));
  }
  redrawrect(rect, true);  // forced, as on Mac OS X
  return messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
}

void DzControl::startcreate(int16_t x, int16_t y) {
  x = (int16_t)util_snap_to_grid(x);
  y = (int16_t)util_snap_to_grid(y);
  DzRect r;
  r.x = x;
  r.y = y;
  r.width = MIN_CONTROL_SIZE;
  r.height = MIN_CONTROL_SIZE;
  setrect(r);
  // At size 8 the handles are 3 wide, so offset 7 falls in the bottom right one, which spans 5 to
  // 7; sizehandle then answers bottom and right, with a grab offset of 1.
  mx = (int16_t)(x + MIN_CONTROL_SIZE - 1);
  my = (int16_t)(y + MIN_CONTROL_SIZE - 1);
  state |= CS_CREATE | CS_MFOCUSED;
  editmousedown(false);
  mousemove(x, y);
}

void DzControl::grab() {
  if (!(state & CS_MFOCUSED))
    return;
  state |= CS_GRAB;
  Dzgraboffset.x = (int16_t)(mx - rect.x);
  Dzgraboffset.y = (int16_t)(my - rect.y);
}

void DzControl::ungrab(uint16_t which) {
  state &= ~CS_GRAB;
  redrawrect(rect, true);
  messagewithint(nt_message(MN_MOUSE_UP), which);
}
