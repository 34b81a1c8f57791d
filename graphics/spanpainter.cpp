/*
 * Blends runs of pixels into 32-bit surfaces through function pointers that each init function
 * stores in its painter. begin turns a drawing row into a pixel offset, row moves that offset on,
 * and the span functions add x to it and write straight to the pixels. The row state lives in the
 * painter, so begin has to come before the first row or span. The pattern and stipple painters
 * also keep their place in their own tile. Each callback downcasts its argument, so it must stay
 * paired with the struct its init function fills.
 */
#include "graphics/spanpainter.h"

#include "graphics/pixellanes.h"

namespace {

// div255(p x f + q x (255 - f)) of each channel, one rounding.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t f) {
  // f must be at most 255, or g wraps. The weights then sum to 255, so a channel reaches at most
  // 255 * 255 = 65025 and fits a 16-bit lane.
  uint32_t g = 255 - f;
  return gfx_div255lanes((p & GFX_LANES) * f + (q & GFX_LANES) * g) |
         gfx_div255lanes(((p >> 8) & GFX_LANES) * f +
                         ((q >> 8) & GFX_LANES) * g)
             << 8;
}

// Non-negative remainder.
inline intptr_t mod(intptr_t a, intptr_t b) {
  intptr_t r = a % b;
  // C++ remainders take the dividend's sign: -3 % 8 is -3, which becomes 5 here. b must be
  // positive.
  return r < 0 ? r + b : r;
}

// Works from originoffset, not from the last rowoffset, so nothing left by an earlier
// rasterisation matters.
void begin(DzSpanPainter *p, int32_t y) {
  p->rowoffset = p->originoffset + y * p->stride;
}

void row(DzSpanPainter *p, int32_t dy) { p->rowoffset += dy * p->stride; }

void end(DzSpanPainter *) {}

void solidspan(DzSpanPainter *painter, int32_t x0, int32_t x1,
               uint32_t coverage) {
  if (x0 >= x1)
    return;
  DzSolidPainter *p = static_cast<DzSolidPainter *>(painter);
  uint32_t *d = p->pixels + (p->rowoffset + x0);
  uint32_t *e = d + (x1 - x0);
  // Full coverage needs no read of the destination, as the stored colour is opaque.
  if (coverage >= 255) {
    uint32_t c = p->colour;
    while (d < e)
      *d++ = c;
    return;
  }
  // Two roundings: the destination's part and the colour's part, the
  // latter once per run.
  uint32_t c = gfx_scalelanes(p->colour, coverage), keep = 255 - coverage;
  // The plain addition relies on the two weights, coverage and keep, summing to 255, so that no
  // channel carries into the next.
  for (; d < e; d++)
    *d = gfx_scalelanes(*d, keep) + c;
}

void patternbegin(DzSpanPainter *painter, int32_t y) {
  DzPatternPainter *p = static_cast<DzPatternPainter *>(painter);
  p->rowoffset = p->originoffset + y * p->stride;
  p->patternrow = mod(y - p->originy, p->height) * p->patternstride;
}

void patternrow(DzSpanPainter *painter, int32_t dy) {
  DzPatternPainter *p = static_cast<DzPatternPainter *>(painter);
  p->rowoffset += dy * p->stride;
  // Wraps the offset itself, with no row number kept. With height 4 and a stride of 10, offset 30
  // (row 3) and dy 6 give 30 + 20 = 50, then 10: row 1, as 9 mod 4 is.
  p->patternrow = mod(p->patternrow + mod(dy, p->height) * p->patternstride,
                      p->height * p->patternstride);
}

void patternspan(DzSpanPainter *painter, int32_t x0, int32_t x1,
                 uint32_t coverage) {
  DzPatternPainter *p = static_cast<DzPatternPainter *>(painter);
  const uint32_t *prow = p->pattern + p->patternrow;
  // One division per run; after that k steps and wraps. With width 8, origin 3 and x0 1, k starts
  // at 6 and goes 7, 0, 1.
  int32_t k = (int32_t)mod(x0 - p->originx, p->width), w = p->width;
  for (int32_t x = x0; x < x1; x++) {
    uint32_t *d = p->pixels + (p->rowoffset + x);
    *d = mix(prow[k] | 0xff000000, *d, coverage);
    if (++k == w)
      k = 0;
  }
}

void stipplebegin(DzSpanPainter *painter, int32_t y) {
  DzStipplePainter *p = static_cast<DzStipplePainter *>(painter);
  p->rowoffset = p->originoffset + y * p->stride;
  p->y = y;
}

void stipplerow(DzSpanPainter *painter, int32_t dy) {
  DzStipplePainter *p = static_cast<DzStipplePainter *>(painter);
  p->rowoffset += dy * p->stride;
  p->y += dy;
}

void stipplespan(DzSpanPainter *painter, int32_t x0, int32_t x1,
                 uint32_t coverage) {
  DzStipplePainter *p = static_cast<DzStipplePainter *>(painter);
  uint8_t bits = p->bits[mod(p->y - p->originy, 8)];
  for (int32_t x = x0; x < x1; x++) {
    uint32_t *d = p->pixels + (p->rowoffset + x);
    // Column 0 shifts by 7 and so tests the top bit; column 9 wraps to 1 and shifts by 6.
    if ((bits >> (7 - mod(x - p->originx, 8))) & 1)
      *d = mix(p->fg, *d, coverage);
    else if (p->opaque)
      *d = mix(p->bg, *d, coverage);
  }
}

}  // namespace

// Points a painter at its surface: the pixels, the stride in pixels and
// the offset that takes a span's coordinates to the surface's.
static void initsurface(DzSpanPainter &painter, uint32_t *pixels,
                        int32_t stride, int32_t originx, int32_t originy) {
  painter.end = end;
  painter.pixels = pixels;
  painter.stride = stride / 4;
  // With origin (10, 5) and 100 pixels a row this is -510; begin(5) makes it -10, and x = 10 lands
  // on pixel 0.
  painter.originoffset = -(intptr_t)originy * painter.stride - originx;
  painter.rowoffset = painter.originoffset;
}

void gfx_initstipplepainter(DzStipplePainter &painter, uint32_t *pixels,
                            int32_t stride, int32_t originx, int32_t originy,
                            const uint8_t *bits, uint32_t fg, uint32_t bg,
                            bool opaque) {
  painter.begin = stipplebegin;
  painter.row = stipplerow;
  painter.span = stipplespan;
  initsurface(painter, pixels, stride, originx, originy);
  painter.bits = bits;
  painter.fg = fg;
  painter.bg = bg;
  painter.opaque = opaque;
  painter.originx = originx;
  painter.originy = originy;
  painter.y = 0;
}

void gfx_initsolidpainter(DzSolidPainter &painter, uint32_t *pixels,
                          int32_t stride, int32_t originx, int32_t originy,
                          uint32_t colour) {
  painter.begin = begin;
  painter.row = row;
  painter.span = solidspan;
  initsurface(painter, pixels, stride, originx, originy);
  painter.colour = colour | 0xff000000;
}

bool gfx_initpatternpainter(DzPatternPainter &painter, uint32_t *pixels,
                            int32_t stride, int32_t originx, int32_t originy,
                            const uint32_t *pattern, int32_t patternstride,
                            int32_t width, int32_t height, int32_t patternx,
                            int32_t patterny) {
  // Tested before any field is written; mod would later divide by a zero width or height.
  if (pattern == nullptr || width <= 0 || height <= 0)
    return false;
  painter.begin = patternbegin;
  painter.row = patternrow;
  painter.span = patternspan;
  initsurface(painter, pixels, stride, originx, originy);
  painter.pattern = pattern;
  painter.patternstride = patternstride / 4;
  painter.originx = patternx < 0 ? patternx + width : patternx;
  painter.originy = patterny < 0 ? patterny + height : patterny;
  painter.width = width;
  painter.height = height;
  painter.patternrow = 0;
  return true;
}

DzSpanPainter *gfx_getpainter(DzPainters &painters, uint16_t style,
                              uint32_t foreground,
                              const DzPatternPixels *pattern, int32_t patternx,
                              int32_t patterny, uint32_t *pixels,
                              int32_t stride, int32_t originx,
                              int32_t originy) {
  if (style == 2 && pattern != nullptr &&
      gfx_initpatternpainter(painters.pattern, pixels, stride, originx, originy,
                             pattern->pixels, pattern->stride, pattern->width,
                             pattern->height, patternx, patterny))
    return &painters.pattern;
  // A style 2 whose pattern was refused gets past this test and is painted solid.
  if (style != 1 && style != 2)
    return nullptr;
  gfx_initsolidpainter(painters.solid, pixels, stride, originx, originy,
                       foreground);
  // Points into painters, so it lasts only as long as they do, and a later call that picks the
  // same painter overwrites it.
  return &painters.solid;
}
