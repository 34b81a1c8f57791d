#include "graphics/spanpainter.h"

#include <gtest/gtest.h>

namespace {

TEST(SpanPainter, SolidCoverage) {
  uint32_t px[4] = {0x12345678, 0x12345678, 0, 0xff000000};
  DzSolidPainter p;
  gfx_initsolidpainter(p, px, 16, 0, 0, 0x00ffffff);
  p.begin(&p, 0);
  p.span(&p, 0, 1, 0);    // coverage 0 leaves the pixel
  p.span(&p, 1, 2, 255);  // full coverage stores the colour, alpha 255
  p.span(&p, 2, 4, 128);
  p.span(&p, 3, 3, 255);  // an empty run
  p.end(&p);
  EXPECT_EQ(px[0], 0x12345678u);
  EXPECT_EQ(px[1], 0xffffffffu);
  EXPECT_EQ(px[2], 0x80808080u);
  // two roundings: div255(0xff x 127) + div255(0xff x 128) per channel
  EXPECT_EQ(px[3], 0xff808080u);
}

TEST(SpanPainter, SolidRowsAndOrigin) {
  uint32_t px[3 * 3] = {};
  DzSolidPainter p;
  // the first pixel is drawing point (10, 20)
  gfx_initsolidpainter(p, px, 12, 10, 20, 0xff0000ff);
  p.begin(&p, 20);
  p.span(&p, 10, 11, 255);
  p.row(&p, 2);
  p.span(&p, 11, 13, 255);
  p.end(&p);
  const uint32_t B = 0xff0000ff;
  const uint32_t want[9] = {B, 0, 0, 0, 0, 0, 0, B, B};
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(px[i], want[i]) << i;
}

TEST(SpanPainter, PatternRepeatsFromItsOrigin) {
  // a 10 x 2 pattern whose pixel is its column, plus 100 on row 1
  uint32_t pattern[20];
  for (int i = 0; i < 20; i++)
    pattern[i] = (uint32_t)(i % 10 + (i / 10) * 100);
  uint32_t px[12 * 3] = {};
  DzPatternPainter p;
  ASSERT_TRUE(
      gfx_initpatternpainter(p, px, 48, 0, 0, pattern, 40, 10, 2, 3, 1));
  p.begin(&p, 0);
  p.span(&p, 0, 12, 255);
  p.row(&p, 1);
  p.span(&p, 2, 4, 255);
  p.row(&p, 1);
  p.span(&p, 0, 1, 128);
  p.end(&p);
  // row 0 is pattern row 1 (origin y 1); x = 2 is column 9, x = 3 column 0
  EXPECT_EQ(px[2], 0xff000000u | 109);
  EXPECT_EQ(px[3], 0xff000000u | 100);
  EXPECT_EQ(px[11], 0xff000000u | 108);
  EXPECT_EQ(px[12 + 2], 0xff000000u | 9);
  EXPECT_EQ(px[12 + 3], 0xff000000u | 0);
  // half coverage mixes with one rounding: column 7 of row 1 is 107 = 0x6b
  EXPECT_EQ(px[24], 0x80000000u | 54);
  // a negative origin counts from the pattern's size
  DzPatternPainter q;
  ASSERT_TRUE(
      gfx_initpatternpainter(q, px, 48, 0, 0, pattern, 40, 10, 2, -7, 0));
  q.begin(&q, 0);
  q.span(&q, 2, 3, 255);
  EXPECT_EQ(px[2], 0xff000000u | 9);
  // a pattern without pixels is refused: the caller paints solid
  EXPECT_FALSE(
      gfx_initpatternpainter(q, px, 48, 0, 0, pattern, 40, 0, 2, 0, 0));
}

TEST(SpanPainter, PainterByFillStyle) {
  uint32_t px[4] = {};
  uint32_t pattern[4] = {1, 2, 3, 4};
  DzPatternPixels pp;
  pp.pixels = pattern;
  pp.stride = 8;
  pp.width = pp.height = 2;
  DzPainters painters;
  // styles 0, 3 and 4 draw nothing through the rasteriser
  for (uint16_t style : {0, 3, 4})
    EXPECT_EQ(gfx_getpainter(painters, style, 0, &pp, 0, 0, px, 16, 0, 0),
              nullptr);
  DzSpanPainter *p = gfx_getpainter(painters, 1, 0x123456, &pp, 0, 0, px, 16, 0,
                                    0);
  ASSERT_EQ(p, &painters.solid);
  EXPECT_EQ(painters.solid.colour, 0xff123456u);
  EXPECT_EQ(gfx_getpainter(painters, 2, 0, &pp, 0, 0, px, 16, 0, 0),
            &painters.pattern);
  // a tiled style without a pattern, or with an empty one, paints solid
  EXPECT_EQ(gfx_getpainter(painters, 2, 0, nullptr, 0, 0, px, 16, 0, 0),
            &painters.solid);
  pp.width = 0;
  EXPECT_EQ(gfx_getpainter(painters, 2, 0, &pp, 0, 0, px, 16, 0, 0),
            &painters.solid);
}

}  // namespace
