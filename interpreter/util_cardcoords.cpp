#include "interpreter/util_cardcoords.h"

#include "interpreter/globalprops.h"
#include "objects/stack.h"

int32_t util_snap_to_grid(int32_t c) {
  if (!Dzgrid || Dzgridsize == 0)
    return c;
  int32_t g = Dzgridsize;
  int32_t n = c + g / 2;
  // Integer division as C rounds it (toward zero).
  return g * (n / g);
}

DzRect util_card_rect_to_global(DzStack *stack, const DzRect &rect) {
  DzRect r = rect;
  if (stack == nullptr)
    return r;
  const DzRect &window = stack->getrect();
  r.x = (int16_t)(r.x + window.x);
  r.y = (int16_t)(r.y + window.y);  // no menu-bar scroll without menus
  return r;
}
