/*
 * Computes with rectangles stored as a 16-bit signed corner and 16-bit unsigned sizes. Edges are
 * worked out in long, since x + width can reach 98302, and results are then brought back to the
 * fields. Horizontal and vertical spans are handled separately, with overlap and cutspan doing the
 * work for one axis at a time.
 */
#include "interpreter/util_rect.h"

#include <algorithm>
#include <cstdlib>

#include "interpreter/util.h"

namespace {

// Holds the value at the nearest limit: 40000 becomes 32767, where a plain cast would give -25536.
int16_t clamp16(long v) { return (int16_t)std::clamp(v, -32768L, 32767L); }
uint16_t clampu16(long v) { return (uint16_t)std::clamp(v, 0L, 65535L); }

}  // namespace

void util_set_rect(DzRect &r, int16_t x, int16_t y, uint16_t width,
                   uint16_t height) {
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
}

bool util_point_in_rect(const DzRect &r, int16_t x, int16_t y) {
  return x >= r.x && x < r.x + (long)r.width && y >= r.y &&
         y < r.y + (long)r.height;
}

// An empty inner passes too when its corner is in range, even on outer's right or bottom edge.
bool util_rect_in_rect(const DzRect &inner, const DzRect &outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + (long)inner.width <= outer.x + (long)outer.width &&
         inner.y + (long)inner.height <= outer.y + (long)outer.height;
}

DzRect util_rect_from_corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DzRect r;
  r.x = std::min(x1, x2);
  r.y = std::min(y1, y2);
  // The 1 counts both end pixels: x 3 and 7 give width 5, and equal corners give a 1 by 1
  // rectangle. The full range would give 65536 and is held at 65535.
  r.width = clampu16(std::labs((long)x2 - x1) + 1);
  r.height = clampu16(std::labs((long)y2 - y1) + 1);
  return r;
}

DzRect util_center_rect(const DzRect &outer, const DzRect &rect) {
  DzRect r = rect;
  // The shift rounds down for negative differences too, where / 2 would round towards 0: widths 10
  // and 13 give -3 >> 1 = -2.
  r.x = clamp16(outer.x + (((long)outer.width - rect.width) >> 1));
  r.y = clamp16(outer.y + (((long)outer.height - rect.height) >> 1));
  return r;
}

DzRect util_keep_rect_inside(const DzRect &rect, int16_t x, int16_t y,
                             uint16_t width, uint16_t height) {
  long rx = rect.x, ry = rect.y;
  // The far edges must be corrected before the near ones, so that the near ones win. In bounds 0
  // to 100, width 150 first gives x = -50, then 0.
  if (rx + (long)rect.width > x + (long)width)
    rx = x + (long)width - rect.width;
  if (ry + (long)rect.height > y + (long)height)
    ry = y + (long)height - rect.height;
  if (rx < x)
    rx = x;
  if (ry < y)
    ry = y;
  DzRect r = rect;
  r.x = clamp16(rx);
  r.y = clamp16(ry);
  return r;
}

namespace {

// The overlap of [a, a + alen) and [b, b + blen): its start and length.
void overlap(long a, long alen, long b, long blen, int16_t &start,
             uint16_t &len) {
  long lo = std::max(a, b);
  long hi = std::min(a + alen, b + blen);
  start = clamp16(lo);
  // Without an overlap, start is still the later of the two starts; only the length tells that
  // nothing is left.
  len = hi > lo ? clampu16(hi - lo) : 0;
}

bool isempty(const DzRect &r) { return r.width == 0 || r.height == 0; }

}  // namespace

// Each axis is cut on its own, so a rectangle beside the bounds gets width 0 but may keep its
// height. Test both sizes for emptiness.
DzRect util_clip_rect(const DzRect &rect, int16_t x, int16_t y, uint16_t width,
                      uint16_t height) {
  DzRect r;
  overlap(rect.x, rect.width, x, width, r.x, r.width);
  overlap(rect.y, rect.height, y, height, r.y, r.height);
  return r;
}

// The limits must be applied before util_make_rect, whose casts would turn a width of 70000 into
// 4464. Negative sizes pass through, as it makes them 0.
DzRect util_clamped_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return util_make_rect(util_clamp_int16(x), util_clamp_int16(y),
                        std::min<int32_t>(65535, w),
                        std::min<int32_t>(65535, h));
}

DzRect util_intersect_rects(const DzRect &a, const DzRect &b) {
  if (isempty(a))
    return a;
  if (isempty(b))
    return b;
  return util_clip_rect(a, b.x, b.y, b.width, b.height);
}

DzRect util_union_rects(const DzRect &a, const DzRect &b) {
  // An empty rectangle's position must not count, or one at 0,0 would stretch the result to the
  // origin.
  if (isempty(a))
    return b;
  if (isempty(b))
    return a;
  long left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  long right = std::max(a.x + (long)a.width, b.x + (long)b.width);
  long bottom = std::max(a.y + (long)a.height, b.y + (long)b.height);
  DzRect r;
  r.x = (int16_t)left;
  r.y = (int16_t)top;
  r.width = clampu16(right - left);
  r.height = clampu16(bottom - top);
  return r;
}

namespace {

// Cuts [cut, cut + cutlen) off the span [start, start + len): off the start
// when the cut begins at or before it, else the span ends where the cut
// begins. The span never grows.
void cutspan(int16_t &start, uint16_t &len, long cut, long cutlen) {
  long s = start, e = start + (long)len;
  if (cut <= s) {
    // The new start is kept between s and e, so a cut ending before the span changes nothing. Span
    // 0 to 100 less 0 to 20 leaves 20 to 100.
    long ns = std::min(std::max(cut + cutlen, s), e);
    start = (int16_t)ns;
    len = (uint16_t)(e - ns);
  } else {
    // Whatever lies beyond the cut goes as well: span 0 to 100 with a cut from 40 to 50 keeps only
    // 0 to 40.
    len = (uint16_t)std::min(cut - s, (long)len);
  }
}

}  // namespace

DzRect util_subtract_rect(const DzRect &rect, const DzRect &cut) {
  DzRect r = rect;
  // When cut equals rect both tests would match; this one wins, leaving height 0 and the width
  // unchanged.
  if (cut.x == rect.x && cut.width == rect.width)
    cutspan(r.y, r.height, cut.y, cut.height);
  else if (cut.y == rect.y && cut.height == rect.height)
    cutspan(r.x, r.width, cut.x, cut.width);
  return r;
}

DzRect util_inset_rect(const DzRect &rect, int16_t n) {
  DzRect r;
  r.x = clamp16(rect.x + (long)n);
  r.y = clamp16(rect.y + (long)n);
  // Width 10 moved in by 7 gives -4, held at 0, while x still moves by 7.
  r.width = clampu16((long)rect.width - 2L * n);
  r.height = clampu16((long)rect.height - 2L * n);
  return r;
}

DzRect util_scale_rect(const DzRect &rect, int16_t factor) {
  auto scale = [factor](long v) {
    // Division drops the fraction towards 0: with factor -2, x -5 becomes -2 and width 5 becomes
    // 2. Factor 0 makes every field 0.
    return factor < 0 ? v / -(long)factor : v * factor;
  };
  DzRect r;
  r.x = clamp16(scale(rect.x));
  r.y = clamp16(scale(rect.y));
  r.width = clampu16(scale(rect.width));
  r.height = clampu16(scale(rect.height));
  return r;
}
