// The shortcuts of the rasteriser and the context draw exactly what the
// general paths draw: many random shapes drawn both ways, compared byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "graphics/quickdrawcontext.h"
#include "graphics/rasterizer.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"
#include "pngdump.h"

namespace {

DzColor colour(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

// Draws the seed's shapes through a context, the shortcuts on or off.
std::unique_ptr<DzSurface> drawshapes(uint32_t seed, bool general) {
  std::unique_ptr<DzSurface> s = DzSurface::create(200, 150);
  s->fill(0xffffffff);
  // The context draws on the surface through a raw pointer. On return the surface moves into the
  // caller's pointer before the locals are destroyed, so it outlives the context.
  std::unique_ptr<DzQuickDrawContext> c(gfx_newsurfacecontext(s.get(), false));
  // This is a global switch, so it must be set before the first shape and put back after the last
  // one, or later drawing in the same process would take the wrong paths.
  Dzgeneralpaths = general;
  // The seed alone decides the shapes. Both drawings of a seed must make the same picks in the
  // same order, so no pick may depend on general; otherwise the two pictures would show different
  // shapes.
  std::mt19937 random(seed);
  // Both ends are included: pick(0, 9) has ten outcomes, so a test for 0 succeeds about one time
  // in ten. hi must not be below lo, since hi = lo - 1 would make the divisor 0.
  auto pick = [&](int lo, int hi) {
    return lo + (int)(random() % (uint32_t)(hi - lo + 1));
  };
  for (int i = 0; i < 400; i++) {
    DzRect r;
    r.x = (int16_t)pick(-30, 190);
    r.y = (int16_t)pick(-30, 140);
    r.width = (uint16_t)pick(0, 90);
    r.height = (uint16_t)pick(0, 90);
    // A clip stays in force for the following shapes until another replaces it or the second
    // branch clears it. Its width or height can be 0, and it can start left of or above the
    // surface.
    if (pick(0, 9) == 0) {
      DzRect clip;
      clip.x = (int16_t)pick(-10, 150);
      clip.y = (int16_t)pick(-10, 100);
      clip.width = (uint16_t)pick(0, 120);
      clip.height = (uint16_t)pick(0, 120);
      c->setclip(clip);
    } else if (pick(0, 9) == 0) {
      c->clearclip();
    }
    c->setquality(pick(0, 1) != 0);
    c->setforeground(colour(random() & 0xffffff));
    c->setlineatts((uint16_t)pick(0, 5), (uint16_t)(pick(0, 7) == 0 ? 1 : 0), 0,
                   0);
    c->setfillstyle(pick(0, 7) == 0 ? DZ_FILL_STIPPLED : DZ_FILL_SOLID, nullptr,
                    0, 0);
    // Eleven outcomes: outlined rectangles, lines and full ellipses have two each, the other
    // shapes one, with 10 falling to the polygon.
    switch (pick(0, 10)) {
    case 0:
      c->fillrect(r);
      break;
    case 1:
    case 2:
      c->drawrect(r);
      break;
    case 3:
    case 4:
      c->drawline(r.x, r.y, (int16_t)(r.x + pick(-90, 90)),
                  (int16_t)(r.y + pick(-90, 90)));
      break;
    case 5:
      // The second angle may pass 360, so sweeps of more than a full turn are compared too.
      c->fillarc(r, (uint16_t)pick(0, 359), (uint16_t)pick(0, 400));
      break;
    case 6:
    case 7:
      c->drawarc(r, 0, 360);
      break;
    case 8:
      c->drawarc(r, (uint16_t)pick(0, 359), (uint16_t)pick(0, 359));
      break;
    case 9:
      c->fillroundrect(r, (uint16_t)pick(0, 30));
      break;
    default: {
      DzPoint p[7];
      // At most 7 points, the size of p. They can lie well outside the 200 x 150 surface, so edges
      // get cut on every side.
      int n = pick(3, 7);
      for (int k = 0; k < n; k++)
        p[k] = {(int16_t)pick(-40, 240), (int16_t)pick(-40, 190)};
      c->fillpolygon(p, (uint16_t)n);
      break;
    }
    }
  }
  Dzgeneralpaths = false;
  return s;
}

void expectsame(const DzSurface &fast, const DzSurface &general,
                const char *name) {
  // The && lets bad count only differing pixels, and its old value 0 marks the first one in row
  // order. Both surfaces must have the same size, because the loops follow fast alone.
  int bad = 0, firstx = -1, firsty = -1;
  for (int y = 0; y < fast.height(); y++)
    for (int x = 0; x < fast.width(); x++)
      if (fast.at(x, y) != general.at(x, y) && bad++ == 0)
        firstx = x, firsty = y;
  // The pictures are written only on a difference, and the failure is not fatal, so the remaining
  // seeds or rounds still run.
  if (bad) {
    std::string base = testpng_folder() + "/" + name;
    testpng_writeargb(base + "-fast.png", fast.pixels(), fast.width(),
                      fast.height(), fast.stride());
    testpng_writeargb(base + "-general.png", general.pixels(), general.width(),
                      general.height(), general.stride());
    ADD_FAILURE() << bad << " pixels differ, the first at " << firstx << ","
                  << firsty << ": " << std::hex << fast.at(firstx, firsty)
                  << " for " << general.at(firstx, firsty) << "; see " << base
                  << "-*.png";
  }
}

TEST(FastShapes, ContextShapesMatchTheGeneralPaths) {
  for (uint32_t seed = 1; seed <= 12; seed++) {
    std::unique_ptr<DzSurface> fast = drawshapes(seed, false);
    std::unique_ptr<DzSurface> general = drawshapes(seed, true);
    std::string name = "fastshapes-" + std::to_string(seed);
    expectsame(*fast, *general, name.c_str());
  }
}

// Paths straight to the rasteriser: small and large ones (the grid and
// the sorted cells), both rules, strokes, clips that cut them.
TEST(FastShapes, PathsMatchTheGeneralPaths) {
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) {
    return lo + (int)(random() % (uint32_t)(hi - lo + 1));
  };
  for (int round = 0; round < 60; round++) {
    // Every third round spreads its points up to 600 pixels from the start, the others up to 60.
    int reach = round % 3 == 0 ? 600 : 60;
    int n = pick(3, 12), x = pick(-100, 400), y = pick(-100, 300);
    // The writer gets n + 2 calls below: one move, n - 1 segments, close and end. No segment
    // brings more than two points, so n * 3 exceeds the points written.
    DzPath *path = gfx_newpath((uint32_t)n + 2, (uint32_t)n * 3);
    DzPathWriter w(path);
    // Path coordinates count 1/256 of a pixel, while the clip counts whole pixels: x = 10 becomes
    // 2560. The later points add 0 to 255, so they also fall between pixels.
    w.move(x * 256, y * 256);
    for (int k = 1; k < n; k++) {
      int32_t px = (x + pick(-reach, reach)) * 256 + pick(0, 255);
      int32_t py = (y + pick(-reach, reach)) * 256 + pick(0, 255);
      // Segments 3, 7 and 11 are curves. Their second point lies within 4000 / 256, about 15.6
      // pixels, of the first in each direction.
      if (k % 4 == 3)
        w.quad(px, py, px + pick(-4000, 4000), py + pick(-4000, 4000));
      else
        w.line(px, py);
    }
    w.close();
    w.end();
    DzRect clip;
    clip.x = (int16_t)pick(-20, 100);
    clip.y = (int16_t)pick(-20, 80);
    clip.width = (uint16_t)pick(1, 300);
    clip.height = (uint16_t)pick(1, 300);
    std::unique_ptr<DzSurface> out[2];
    for (int general = 0; general < 2; general++) {
      out[general] = DzSurface::create(300, 240);
      out[general]->fill(0xffffffff);
      // The painter gets a bare pixel pointer, so the clip is cut to the 300 x 240 surface first.
      // The right and bottom edges are taken before x and y move: x = -20 with width 50 gives
      // right = 30, then x = 0 and width 30. A clip wholly outside ends with width or height 0.
      DzRect c = clip;
      int32_t right = std::min(c.x + c.width, 300),
              bottom = std::min(c.y + c.height, 240);
      c.x = (int16_t)std::max<int>(c.x, 0);
      c.y = (int16_t)std::max<int>(c.y, 0);
      c.width = (uint16_t)std::max<int>(right - c.x, 0);
      c.height = (uint16_t)std::max<int>(bottom - c.y, 0);
      Dzgeneralpaths = general != 0;
      DzSolidPainter painter;
      gfx_initsolidpainter(painter, out[general]->pixels(),
                           out[general]->stride(), 0, 0, 0x80204080u);
      gfx_fillpath(path, &painter, c, round & 1 ? GFX_EVENODD : GFX_NONZERO);
      gfx_initsolidpainter(painter, out[general]->pixels(),
                           out[general]->stride(), 0, 0, 0xff000000u);
      // The painter is set up again for a second colour, and the stroke goes over the fill with
      // widths from 0.5 to 4.5, so one comparison covers both.
      gfx_strokepath(path, &painter, c, 0.5 + round % 5);
      Dzgeneralpaths = false;
    }
    gfx_releasepath(path);
    std::string name = "fastpaths-" + std::to_string(round);
    expectsame(*out[0], *out[1], name.c_str());
  }
}

}  // namespace
