// The shapes of the plain pen (drawing that is not antialiased) that every
// drawing context makes the same way from its own pen line and pen rect.
#ifndef DZ_GRAPHICS_PENSHAPES_H
#define DZ_GRAPHICS_PENSHAPES_H

#include <cstdint>

#include "interpreter/types.h"

// Lines between the points in turn; one point is a dot. penline(x1, y1,
// x2, y2) draws one line.
template <class PenLine>
void gfx_penlines(const DzPoint *points, uint16_t count, PenLine penline) {
  if (count == 1)
    penline(points[0].x, points[0].y, points[0].x, points[0].y);
  for (uint16_t i = 1; i < count; i++)
    penline(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

// The frame of a rect by a square pen of width w: it runs inside the rect
// grown by half the width, one rect where the sides meet, else four.
// penrect(x, y, width, height) fills one rect.
template <class PenRect>
void gfx_penframe(const DzRect &rect, int32_t w, PenRect penrect) {
  int32_t h = w / 2;
  int32_t x = rect.x - h, y = rect.y - h;
  int32_t rw = rect.width + 2 * h, rh = rect.height + 2 * h;
  if (2 * w >= rw || 2 * w >= rh) {
    penrect(x, y, rw, rh);
    return;
  }
  penrect(x, y, rw, w);
  penrect(x, y + rh - w, rw, w);
  penrect(x, y + w, w, rh - 2 * w);
  penrect(x + rw - w, y + w, w, rh - 2 * w);
}

#endif
