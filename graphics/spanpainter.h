// Span painters: they receive the rasteriser's rows and runs of pixels,
// each run with one coverage value, and blend a fill into 32-bit
// premultiplied ARGB pixels. The solid painter paints one colour, the
// pattern painter a pattern repeated from its origin.
#ifndef DZ_GRAPHICS_SPANPAINTER_H
#define DZ_GRAPHICS_SPANPAINTER_H

#include <cstdint>

// The calls a rasteriser makes: begin at drawing row y, then for each row
// with runs row(rows advanced) and span for each run [x0, x1) with
// coverage 0-255, and end. Coordinates are drawing coordinates; the
// caller writes only inside a clip that lies within the pixels.
struct DzSpanPainter {
  void (*begin)(DzSpanPainter *painter, int32_t y);
  void (*row)(DzSpanPainter *painter, int32_t dy);
  void (*span)(DzSpanPainter *painter, int32_t x0, int32_t x1,
               uint32_t coverage);
  void (*end)(DzSpanPainter *painter);
  // The surface's first pixel, and the offset in pixels from it of pixel
  // (0, y) of the current drawing row (which may lie outside the surface).
  uint32_t *pixels;
  intptr_t rowoffset;
  // The offset of drawing pixel (0, 0): begin counts rows from it, so one
  // painter can serve any number of rasterisations.
  intptr_t originoffset;
  // Pixels from one row to the next.
  intptr_t stride;
};

// Paints the colour (an ARGB word stored with alpha 255).
struct DzSolidPainter : DzSpanPainter {
  uint32_t colour;
};

// Paints the pattern's pixels (alpha stored as 255), repeated from the
// pattern origin.
struct DzPatternPainter : DzSpanPainter {
  const uint32_t *pattern;
  intptr_t patternstride;  // pixels
  int32_t originx, originy;
  int32_t width, height;
  intptr_t patternrow;  // offset of the current pattern row, in pixels
};

// Paints an 8 x 8 stipple of bits (the leftmost pixel the top bit): the
// foreground where a bit is set, the background where it is clear when
// opaque, else nothing there. The stipple lies from the pixels' first one.
struct DzStipplePainter : DzSpanPainter {
  const uint8_t *bits;
  uint32_t fg, bg;
  bool opaque;
  int32_t originx, originy;
  int32_t y;
};
// Sets up the solid painter over pixels whose first pixel has drawing
// coordinates (originx, originy); stride in bytes.
void gfx_initsolidpainter(DzSolidPainter &painter, uint32_t *pixels,
                          int32_t stride, int32_t originx, int32_t originy,
                          uint32_t colour);

// Sets up the pattern painter likewise, over a width x height pattern with
// its origin at (patternx, patterny) in drawing coordinates. False, and
// nothing set up, for a pattern without pixels (a size of 0): the caller
// then paints solid.
bool gfx_initpatternpainter(DzPatternPainter &painter, uint32_t *pixels,
                            int32_t stride, int32_t originx, int32_t originy,
                            const uint32_t *pattern, int32_t patternstride,
                            int32_t width, int32_t height, int32_t patternx,
                            int32_t patterny);

// Sets up the stipple painter likewise (fg and bg ARGB words).
void gfx_initstipplepainter(DzStipplePainter &painter, uint32_t *pixels,
                            int32_t stride, int32_t originx, int32_t originy,
                            const uint8_t *bits, uint32_t fg, uint32_t bg,
                            bool opaque);
// A pattern's pixels: width x height ARGB words, stride in bytes.
struct DzPatternPixels {
  const uint32_t *pixels = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The painters of one drawing context, filled in by gfx_getpainter.
struct DzPainters {
  DzSolidPainter solid;
  DzPatternPainter pattern;
  DzStipplePainter stipple;
};

// The painter of a fill style over a layer's pixels (its first pixel at
// drawing point (originx, originy), stride in bytes): style 1 the solid
// painter of the foreground; style 2 the pattern painter, the pattern
// repeated from (patternx, patterny), or the solid one when there is no
// pattern or it has no pixels; any other style none, and the caller draws
// nothing. The painter is one of painters'.
DzSpanPainter *gfx_getpainter(DzPainters &painters, uint16_t style,
                              uint32_t foreground,
                              const DzPatternPixels *pattern, int32_t patternx,
                              int32_t patterny, uint32_t *pixels,
                              int32_t stride, int32_t originx, int32_t originy);

#endif
