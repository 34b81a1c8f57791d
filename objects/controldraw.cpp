// The drawing side of the control base: each control class draws itself
// over a drawing context; the card and the group draw their children
// through drawinto, clipped to the area being redrawn; a control that
// changes marks its area for the redraw when the engine next waits.
#include <cstdio>

#include "interpreter/util_geometry.h"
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
}

void DzControl::redrawrect(const DzRect &r, bool force) {
  if (!force && (opened == 0 || (!isvisible() && !Dzshowinvisibles)))
    return;
  if (DzStack *stack = getstack())
    stack->dirtyrect(r);
}
