// The drawing side of the control base: each control class draws itself
// over a drawing context; the card and the group draw their children
// through drawinto, clipped to the area being redrawn; a control that
// changes marks its area for the redraw when the engine next waits. A
// selected control of any kind gets its handles over its drawing.
#include <cstdio>

#include "interpreter/globalprops.h"
#include "interpreter/util_rect.h"
#include "objects/colors.h"
#include "objects/control.h"
#include "objects/drawcontext.h"
#include "objects/stack.h"

void DzControl::draw(DzDrawContext *dc, const DzRect &dirty) {
  fprintf(stderr, "Control: ERROR tried to draw control id %u\n", id);
}

void DzControl::drawinto(DzDrawContext *dc, const DzRect &dirty) {
  if (opened == 0 || (!isvisible() && !Dzshowinvisibles))
    return;
  DzRect area = util_intersect_rects(rect, dirty);
  if (area.width == 0 || area.height == 0)
    return;
  dc->setopacity(255);
  dc->setfunction(3);
  dc->setclip(area);
  draw(dc, area);
  if (state & CS_SELECTED) {
    dc->setclip(area);
    drawselected(dc);
  }
}

void DzControl::drawfocus(DzDrawContext *dc, const DzRect &r, uint16_t width) {
  enum : uint16_t { LOOK_MACINTOSH = 4, LOOK_WINDOWS_95 = 5 };
  if (Dzlookandfeel == LOOK_WINDOWS_95 || (extraflags & EF_NO_FOCUS_BORDER))
    return;
  setforeground(dc, DZ_SLOT_FOCUS, false, true);
  DzRect frame = Dzlookandfeel == LOOK_MACINTOSH ? util_inset_rect(r, 1) : r;
  for (uint16_t i = 0; i < width && frame.width > 0 && frame.height > 0; i++) {
    dc->drawrect(frame);
    frame = util_inset_rect(frame, 1);
  }
}

void DzControl::redrawrect(const DzRect &r, bool force) {
  if (!force && (opened == 0 || (!isvisible() && !Dzshowinvisibles)))
    return;
  if (DzStack *stack = getstack())
    stack->dirtyrect(r);
}
