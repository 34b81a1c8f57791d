// The drawing pieces together: shapes built, filled and stroked into a
// surface, compared with a reviewed picture kept in tests/data/graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "graphics/path.h"
#include "graphics/rasterizer.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"
#include "pngdump.h"

namespace {

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

// Draws the sampler: every shape builder, both fill rules, strokes of
// several widths, and a pattern fill.
void drawsampler(DzSurface &s) {
  s.fill(0xffffffff);
  DzRect clip = rect(0, 0, s.width(), s.height());
  DzSolidPainter solid;
  // Takes over the path and releases it, so a builder's result can be passed straight in and must
  // not be used again. The one solid painter is set up anew for each shape because the colour is
  // part of its setup.
  auto fill = [&](DzPath *path, uint32_t colour, int rule) {
    gfx_initsolidpainter(solid, s.pixels(), s.stride(), 0, 0, colour);
    gfx_fillpath(path, &solid, clip, rule);
    gfx_releasepath(path);
  };
  auto stroke = [&](DzPath *path, uint32_t colour, double width) {
    gfx_initsolidpainter(solid, s.pixels(), s.stride(), 0, 0, colour);
    gfx_strokepath(path, &solid, clip, width);
    gfx_releasepath(path);
  };
  fill(gfx_pathrect(rect(5, 5, 30, 20), 0), 0x2050c0, GFX_EVENODD);
  stroke(gfx_pathrect(rect(40, 5, 30, 20), 1), 0x000000, 1);
  fill(gfx_pathroundrect(rect(75, 5, 40, 25), 16, 0), 0x30a040, GFX_EVENODD);
  stroke(gfx_pathroundrect(rect(120, 5, 35, 25), 10, 1), 0x804000, 2);
  fill(gfx_patharc(rect(5, 35, 40, 30), 0, 360, 0), 0xe0a000, GFX_EVENODD);
  stroke(gfx_patharc(rect(50, 35, 40, 30), 30, 210, 1), 0x6000a0, 3);
  fill(gfx_pathsector(rect(95, 35, 30, 30), 45, 270, 0), 0xc02020, GFX_EVENODD);
  DzPoint star[5];
  for (int i = 0; i < 5; i++) {
    // Steps of 144 degrees visit every second corner, so the outline crosses itself and winds
    // twice around the middle. That is where the two fills below differ: even-odd leaves the
    // middle open, while nonzero fills it.
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star[i] = {(int16_t)(20 + 14 * cos(a)), (int16_t)(88 + 14 * sin(a))};
  }
  fill(gfx_pathpolygon(star, 5, 0), 0x008080, GFX_EVENODD);
  for (DzPoint &p : star)
    p.x += 32;
  fill(gfx_pathpolygon(star, 5, 0), 0x008080, GFX_NONZERO);
  DzPoint zig[5] = {{70, 110}, {80, 80}, {90, 110}, {100, 80}, {110, 110}};
  stroke(gfx_pathpolyline(zig, 5, 1), 0x404040, 5);
  // The same zigzag again, thin and over the wide stroke, so the picture also shows whether both
  // widths are centred on the line.
  stroke(gfx_pathpolyline(zig, 5, 1), 0xffff00, 1);
  DzSegment segs[3] = {
      {130, 40, 155, 40}, {130, 45, 155, 60}, {140, 50, 140, 65}};
  stroke(gfx_pathsegments(segs, 3, 1), 0x000080, 1);
  // a 4 x 4 checker pattern from origin (1, 1)
  uint32_t pattern[16];
  // Halving the column and row makes blocks of 2 x 2 pixels. Index 2 is column 2, row 0, giving 1
  // and the blue; index 10 is column 2, row 2, giving 2 % 2 = 0 and the other colour again.
  for (int i = 0; i < 16; i++)
    pattern[i] = ((i % 4) / 2 + (i / 4) / 2) % 2 ? 0xff3060ff : 0xffffc040;
  DzPatternPainter pp;
  // The 16 after the pattern is its stride in bytes, 4 pixels of 4 bytes each.
  gfx_initpatternpainter(pp, s.pixels(), s.stride(), 0, 0, pattern, 16, 4, 4, 1,
                         1);
  DzPath *circle = gfx_patharc(rect(122, 75, 30, 30), 0, 360, 0);
  gfx_fillpath(circle, &pp, clip, GFX_NONZERO);
  gfx_releasepath(circle);
}

TEST(Drawing, SamplerMatchesTheReviewedPicture) {
  std::unique_ptr<DzSurface> s = DzSurface::create(160, 120);
  ASSERT_NE(s, nullptr);
  drawsampler(*s);
  std::string golden = std::string(DZ_TEST_DATA) + "/graphics/sampler.png";
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  std::string got = testpng_folder() + "/sampler-got.png";
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride());
    FAIL() << "no picture " << golden << "; review " << got
           << " and keep it there";
  }
  // The loop below uses one index for both pictures, so it must not start unless the sizes agree.
  ASSERT_EQ(w, s->width());
  ASSERT_EQ(h, s->height());
  std::vector<uint32_t> diff(want.size());
  int bad = 0;
  for (size_t i = 0; i < want.size(); i++) {
    uint32_t g = s->pixels()[i];
    diff[i] = g == want[i] ? 0xff000000 : 0xffff0000;
    bad += g != want[i];
  }
  if (bad) {
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride(),
                      4);
    std::string d = testpng_folder() + "/sampler-diff.png";
    testpng_writeargb(d, diff.data(), w, h, w * 4, 4);
    ADD_FAILURE() << bad << " pixels differ; see " << got << " and " << d;
  }
}

// A painter set up once paints the second shape where a fresh one would:
// each rasterisation starts its rows from the painter's origin.
TEST(Drawing, APainterServesMoreThanOneShape) {
  uint32_t pattern[4] = {0xff000000, 0xffffffff, 0xffffffff, 0xff000000};
  for (bool patterned : {false, true}) {
    std::unique_ptr<DzSurface> once = DzSurface::create(64, 64);
    std::unique_ptr<DzSurface> fresh = DzSurface::create(64, 64);
    ASSERT_TRUE(once && fresh);
    once->fill(0xffffffff);
    fresh->fill(0xffffffff);
    DzRect clip = rect(0, 0, 64, 64);
    DzSolidPainter solid[2];
    DzPatternPainter pp[2];
    // Sets up painter k for a surface, always with the origin (3, 5), and returns it as the common
    // base type, so the loop below need not know which kind it has. The painters live outside the
    // lambda because the returned pointer refers to them.
    auto setup = [&](DzSurface &s, int k) -> DzSpanPainter * {
      if (patterned) {
        gfx_initpatternpainter(pp[k], s.pixels(), s.stride(), 3, 5, pattern, 8,
                               2, 2, 0, 0);
        return &pp[k];
      }
      gfx_initsolidpainter(solid[k], s.pixels(), s.stride(), 3, 5, 0x2050c0);
      return &solid[k];
    };
    // Slot 0 is set up this one time and then serves both ovals, while slot 1 is set up again
    // before each. If a fill left the painter moved on from its origin, the second oval on this
    // surface would land elsewhere.
    DzSpanPainter *reused = setup(*once, 0);
    for (const DzRect &r : {rect(5, 10, 20, 30), rect(30, 20, 25, 15)}) {
      DzPath *path = gfx_patharc(r, 0, 360, 0);
      gfx_fillpath(path, reused, clip, GFX_NONZERO);
      // The same path is filled a second time, so filling must not use it up; it is released once,
      // after both.
      gfx_fillpath(path, setup(*fresh, 1), clip, GFX_NONZERO);
      gfx_releasepath(path);
    }
    // Compares whole rows, stride bytes for each of the 64, so a stray pixel outside the ovals
    // fails the test too.
    EXPECT_EQ(
        0, memcmp(once->pixels(), fresh->pixels(), (size_t)once->stride() * 64))
        << (patterned ? "pattern" : "solid");
  }
}

}  // namespace
