// Rectangles: containment, corners, clipping, intersection, union and the
// other arithmetic of the 16-bit rectangles of objects and windows.
#ifndef DZ_INTERPRETER_UTIL_RECT_H
#define DZ_INTERPRETER_UTIL_RECT_H

#include <cstdint>

#include "interpreter/types.h"

// A rectangle with width or height 0 is empty. Results are clamped to the
// 16-bit fields rather than wrapped.

void util_set_rect(DzRect &r, int16_t x, int16_t y, uint16_t width,
                   uint16_t height);
// The rectangle at x, y of width w and height h, each cut to its 16-bit
// field (a negative size gives 0). The drawing code's rectangles.
inline DzRect util_make_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)(w < 0 ? 0 : w);
  r.height = (uint16_t)(h < 0 ? 0 : h);
  return r;
}
// The same with each value held to its field's range instead (a place
// beyond it stays at the edge, a size beyond 65535 is 65535).
DzRect util_clamped_rect(int32_t x, int32_t y, int32_t w, int32_t h);
// x in [r.x, r.x + width) and y in [r.y, r.y + height).
bool util_point_in_rect(const DzRect &r, int16_t x, int16_t y);
// Every edge of inner lies within outer (edges may coincide).
bool util_rect_in_rect(const DzRect &inner, const DzRect &outer);
// The rectangle with both corners included.
DzRect util_rect_from_corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// rect's size centred in outer (half the size differences, rounded down).
DzRect util_center_rect(const DzRect &outer, const DzRect &rect);
// rect moved inside the bounds; where it cannot fit, its left and top edges
// win.
DzRect util_keep_rect_inside(const DzRect &rect, int16_t x, int16_t y,
                             uint16_t width, uint16_t height);
// rect clipped to the bounds; outside them its width or height is 0.
DzRect util_clip_rect(const DzRect &rect, int16_t x, int16_t y, uint16_t width,
                      uint16_t height);
// The overlap of a and b (an empty a gives a, else an empty b gives b);
// width or height 0 where they do not overlap.
DzRect util_intersect_rects(const DzRect &a, const DzRect &b);
// The smallest rectangle holding both; an empty one gives the other.
DzRect util_union_rects(const DzRect &a, const DzRect &b);
// rect less a band cut off at its top or bottom (when cut has rect's x and
// width) or at its left or right (when cut has rect's y and height);
// otherwise rect unchanged. A cut never makes the rectangle larger.
DzRect util_subtract_rect(const DzRect &rect, const DzRect &cut);
// Moved in by n on every side (a negative n grows it); sizes not below 0.
DzRect util_inset_rect(const DzRect &rect, int16_t n);
// Every field times factor, or divided by -factor when factor is negative.
DzRect util_scale_rect(const DzRect &rect, int16_t factor);

#endif
