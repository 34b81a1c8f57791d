#include "graphics/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "pngdump.h"
#include "rastertestutil.h"

namespace {

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

// Coordinates held to the 24.8 grid that paths carry, so that the exact
// computation sees the rasteriser's input.
std::vector<PointD> ongrid(std::vector<PointD> poly) {
  for (PointD &p : poly)
    p = {std::round(p.x * 256) / 256, std::round(p.y * 256) / 256};
  return poly;
}

// Fills a polygon into a width x height coverage map.
CoveragePainter fill(const std::vector<PointD> &poly, int width, int height,
                     int rule, DzRect clip) {
  CoveragePainter painter(width, height);
  DzPath *path = polygonpath(poly);
  gfx_fillpath(path, &painter, clip, rule);
  gfx_releasepath(path);
  return painter;
}

// A pixel crossed by no edge must be exact (0 or 255); one crossed by
// edges may differ from the exact area by what the 1/128-pixel grid and the
// truncations allow: each vertex moves by at most 1/256 pixel, each row or
// column crossing of an edge by less than 1/128 pixel, and the coverage is
// truncated (and 256 held to 255). Within one pixel that bounds the
// difference at 3 units per edge passing through it.
void expectexact(const std::string &name, const std::vector<PointD> &poly,
                 const CoveragePainter &got, int width, int height) {
  std::vector<double> want = exactcoverage(poly, width, height);
  std::vector<int> edges((size_t)width * height);
  for (size_t i = 0; i < poly.size(); i++) {
    // pixels that an edge touches: those whose clipped area is nonzero
    // for a thin quad around the edge
    const PointD &a = poly[i], &b = poly[(i + 1) % poly.size()];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len == 0)
      continue;
    double nx = -(b.y - a.y) / len * 0.02, ny = (b.x - a.x) / len * 0.02;
    std::vector<double> band = exactcoverage({{a.x + nx, a.y + ny},
                                              {b.x + nx, b.y + ny},
                                              {b.x - nx, b.y - ny},
                                              {a.x - nx, a.y - ny}},
                                             width, height);
    for (size_t k = 0; k < band.size(); k++)
      if (band[k] > 0)
        edges[k]++;
  }
  int worst = 0, bad = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      size_t k = (size_t)y * width + x;
      int w = (int)std::floor(want[k] + 1e-9);
      int diff = std::abs((int)got.map[k] - w);
      int allowed = 3 * edges[k];
      worst = std::max(worst, diff);
      if (diff > allowed && bad++ < 5)
        ADD_FAILURE() << name << ": pixel " << x << "," << y << " coverage "
                      << (int)got.map[k] << ", exact " << want[k] << ", edges "
                      << edges[k];
    }
  if (bad > 0) {
    std::vector<uint8_t> w8(want.size());
    for (size_t k = 0; k < want.size(); k++)
      w8[k] = (uint8_t)std::floor(want[k] + 1e-9);
    ADD_FAILURE() << name << ": " << bad << " pixels beyond the bound; see "
                  << testpng_dumpcoverage(name, got.map.data(), w8.data(),
                                          width, height, 8);
  }
  EXPECT_EQ(got.strays, 0) << name;
}

TEST(Rasterizer, RectangleCoversWholePixels) {
  CoveragePainter p(12, 12);
  DzPath *path = gfx_pathrect(rect(0, 0, 10, 10), 0);
  gfx_fillpath(path, &p, rect(0, 0, 12, 12), GFX_NONZERO);
  gfx_releasepath(path);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++)
      ASSERT_EQ(p.at(x, y), x < 10 && y < 10 ? 255 : 0) << x << "," << y;
}

TEST(Rasterizer, HalfPixelAdjustedRectangle) {
  CoveragePainter p(12, 12);
  DzPath *path = gfx_pathrect(rect(0, 0, 10, 10), 1);
  gfx_fillpath(path, &p, rect(0, 0, 12, 12), GFX_EVENODD);
  gfx_releasepath(path);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) {
      bool edgex = x == 0 || x == 9, edgey = y == 0 || y == 9;
      int want = x > 9 || y > 9   ? 0
                 : edgex && edgey ? 64
                 : edgex || edgey ? 128
                                  : 255;
      ASSERT_EQ(p.at(x, y), want) << x << "," << y;
    }
}

// Star-shaped polygons of random corners, both orientations and rules,
// against the exact area of each pixel.
TEST(Rasterizer, RandomPolygonsMatchExactCoverage) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 60; n++) {
    int corners = 3 + n % 8;
    std::vector<double> angles;
    for (int i = 0; i < corners; i++)
      angles.push_back(u(rng) * 2 * M_PI);
    std::sort(angles.begin(), angles.end());
    double cx = 4 + u(rng) * 16, cy = 4 + u(rng) * 16;
    std::vector<PointD> poly;
    for (double a : angles) {
      double r = 1 + u(rng) * 14;
      poly.push_back({cx + r * cos(a), cy + r * sin(a)});
    }
    if (n % 2)
      std::reverse(poly.begin(), poly.end());
    poly = ongrid(poly);
    int rule = n % 3 == 0 ? GFX_EVENODD : GFX_NONZERO;
    CoveragePainter got = fill(poly, 24, 24, rule, rect(0, 0, 24, 24));
    expectexact("random-polygon-" + std::to_string(n), poly, got, 24, 24);
  }
}

// A pentagram overlaps itself: even-odd leaves the centre empty, non-zero
// covers it; elsewhere both agree with 32 x 32 samples per pixel. Pixels
// where two edges cross are left out: there coverage comes from the
// pixel's mean winding, not from the rule applied point by point.
TEST(Rasterizer, PentagramUnderBothRules) {
  std::vector<PointD> star;
  for (int i = 0; i < 5; i++) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({12 + 11 * cos(a), 12 + 11 * sin(a)});
  }
  star = ongrid(star);
  std::vector<bool> crossing(24 * 24);
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 5; j++) {
      const PointD &a = star[i], &b = star[(i + 1) % 5];
      const PointD &c = star[j], &d = star[(j + 1) % 5];
      double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
      if (std::fabs(den) < 1e-9)
        continue;
      double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
      double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
      if (t > 0 && t < 1 && u > 0 && u < 1)
        crossing[(int)(a.y + t * (b.y - a.y)) * 24 +
                 (int)(a.x + t * (b.x - a.x))] = true;
    }
  for (int rule : {GFX_EVENODD, GFX_NONZERO}) {
    CoveragePainter got = fill(star, 24, 24, rule, rect(0, 0, 24, 24));
    EXPECT_EQ(got.at(12, 12), rule == GFX_EVENODD ? 0 : 255);
    std::vector<uint8_t> want(24 * 24);
    int bad = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++) {
        int inside = 0;
        for (int sy = 0; sy < 32; sy++)
          for (int sx = 0; sx < 32; sx++) {
            double px = x + (sx + 0.5) / 32, py = y + (sy + 0.5) / 32;
            int winding = 0;
            for (int i = 0; i < 5; i++) {
              const PointD &a = star[i], &b = star[(i + 1) % 5];
              if ((a.y <= py) != (b.y <= py)) {
                double xc = a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x);
                if (xc > px)
                  winding += a.y < b.y ? 1 : -1;
              }
            }
            inside += rule == GFX_EVENODD ? (winding & 1) : winding != 0;
          }
        int w = inside * 256 / 1024;
        want[y * 24 + x] = (uint8_t)std::min(w, 255);
        // 32 samples a side miss at most a 1/32-pixel strip along each of
        // the few edges in a pixel: 8 units each, besides the grid's 3
        if (!crossing[y * 24 + x] && std::abs((int)got.at(x, y) - w) > 24)
          bad++;
      }
    if (bad)
      ADD_FAILURE() << bad << " pixels off; see "
                    << testpng_dumpcoverage(
                           rule == GFX_EVENODD ? "pentagram-evenodd"
                                               : "pentagram-nonzero",
                           got.map.data(), want.data(), 24, 24, 8);
  }
}

// A clip cuts every shape exactly: within it the pixels are those of the
// unclipped drawing, outside it nothing is painted. Shapes reach beyond
// every edge of each clip, and beyond the surface.
TEST(Rasterizer, ClippingAtEveryEdge) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-12, 44);
  for (int n = 0; n < 80; n++) {
    std::vector<PointD> poly;
    for (int i = 0; i < 3 + n % 6; i++)
      poly.push_back({u(rng), u(rng)});
    poly = ongrid(poly);
    int rule = n % 2 ? GFX_EVENODD : GFX_NONZERO;
    CoveragePainter whole = fill(poly, 32, 32, rule, rect(0, 0, 32, 32));
    const DzRect clips[] = {rect(5, 7, 20, 13), rect(0, 0, 1, 32),
                            rect(31, 0, 1, 32), rect(0, 31, 32, 1),
                            rect(3, 3, 1, 1),   rect(10, 0, 22, 32)};
    for (const DzRect &c : clips) {
      CoveragePainter part = fill(poly, 32, 32, rule, c);
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          bool in = x >= c.x && x < c.x + c.width && y >= c.y &&
                    y < c.y + c.height;
          ASSERT_EQ(part.at(x, y), in ? whole.at(x, y) : 0)
              << "polygon " << n << " clip " << c.x << "," << c.y << " "
              << c.width << "x" << c.height << " pixel " << x << "," << y;
        }
      EXPECT_EQ(part.strays, 0);
    }
  }
}

// Coordinates far beyond 16 bits still give the right coverage where the
// clip is.
TEST(Rasterizer, FarCoordinates) {
  std::vector<PointD> big = {
      {-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}};
  CoveragePainter p = fill(big, 16, 16, GFX_NONZERO, rect(0, 0, 16, 16));
  for (uint8_t v : p.map)
    ASSERT_EQ(v, 255);
  // a thin wedge from far away crossing the surface
  std::vector<PointD> wedge = ongrid({{-5e5, 3}, {9.5, 12.25}, {2.5, 14}});
  CoveragePainter q = fill(wedge, 16, 16, GFX_NONZERO, rect(0, 0, 16, 16));
  expectexact("far-wedge", wedge, q, 16, 16);
}

TEST(Rasterizer, TooManyCellsDrawNothing) {
  // a zigzag over 800 rows: about 1100 columns x 800 rows of cells
  std::vector<PointD> zig;
  for (int i = 0; i < 550; i++) {
    zig.push_back({i * 2.0, 0});
    zig.push_back({i * 2.0 + 1, 800});
  }
  zig.push_back({1100, 900});
  zig.push_back({0, 900});
  CoveragePainter p(1, 1);
  DzPath *path = polygonpath(zig);
  gfx_fillpath(path, &p, rect(0, 0, 1200, 1000), GFX_NONZERO);
  EXPECT_EQ(p.begins + p.spans + p.ends, 0);
  // the same path clipped to a few rows fits, and is drawn
  gfx_fillpath(path, &p, rect(0, 0, 1, 1), GFX_NONZERO);
  EXPECT_EQ(p.begins, 1);
  gfx_releasepath(path);
  // the shared cell buffer is back to its resting size
  ASSERT_NE(Dzcellbuffer, nullptr);
  EXPECT_EQ(Dzcellbuffer->capacity, 8192u);
}

// A painter that draws again while it paints gets nothing drawn, and the
// drawing it is part of goes on unharmed.
TEST(Rasterizer, PainterThatDrawsAgain) {
  struct Nested : CoveragePainter {
    DzPath *inner;
    int innerspans = 0;
    Nested() : CoveragePainter(12, 12) {
      inner = gfx_pathrect(rect(0, 0, 5, 5), 0);
      outerspan = span;
      span = [](DzSpanPainter *p, int32_t x0, int32_t x1, uint32_t a) {
        auto *n = static_cast<Nested *>(p);
        CoveragePainter other(12, 12);
        gfx_fillpath(n->inner, &other, rect(0, 0, 12, 12), GFX_NONZERO);
        n->innerspans += other.spans + other.begins;
        n->outerspan(p, x0, x1, a);
      };
    }
    ~Nested() { gfx_releasepath(inner); }
    void (*outerspan)(DzSpanPainter *, int32_t, int32_t, uint32_t);
  } p;
  DzPath *path = gfx_pathrect(rect(2, 2, 8, 8), 0);
  gfx_fillpath(path, &p, rect(0, 0, 12, 12), GFX_NONZERO);
  gfx_releasepath(path);
  EXPECT_EQ(p.innerspans, 0);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++)
      ASSERT_EQ(p.at(x, y), x >= 2 && x < 10 && y >= 2 && y < 10 ? 255 : 0);
  // afterwards drawing works again
  CoveragePainter q(12, 12);
  gfx_fillpath(p.inner, &q, rect(0, 0, 12, 12), GFX_NONZERO);
  EXPECT_EQ(q.at(4, 4), 255);
}

TEST(Rasterizer, StrokeSteps) {
  struct {
    double width;
    int steps;
  } cases[] = {{0.5, 0}, {1, 1},  {2, 1},  {3, 1},  {4, 2},   {5, 2},
               {8, 3},   {10, 3}, {20, 4}, {50, 7}, {100, 11}};
  for (auto c : cases)
    EXPECT_EQ(gfx_strokesteps(c.width), c.steps) << c.width;
}

TEST(Rasterizer, ZeroLengthStrokeDrawsNothing) {
  CoveragePainter p(8, 8);
  DzPath *path = gfx_pathline(3, 3, 3, 3, 1);
  gfx_strokepath(path, &p, rect(0, 0, 8, 8), 3);
  gfx_releasepath(path);
  EXPECT_EQ(p.spans, 0);
}

// One segment strokes as its capsule: a convex polygon of chords around
// both ends, compared with its exact area.
TEST(Rasterizer, StrokeOfOneSegment) {
  for (double width : {0.5, 1.0, 3.0, 6.0}) {
    double x0 = 4.5, y0 = 5.25, x1 = 17.75, y1 = 14.5;
    CoveragePainter got(24, 24);
    DzPath *path = gfx_newpath(2, 2);
    DzPathWriter w(path);
    w.move((int32_t)(x0 * 256), (int32_t)(y0 * 256));
    w.line((int32_t)(x1 * 256), (int32_t)(y1 * 256));
    w.end();
    gfx_strokepath(path, &got, rect(0, 0, 24, 24), width);
    gfx_releasepath(path);
    int e = gfx_strokesteps(width);
    double r = width / 2, theta = atan2(y1 - y0, x1 - x0) + M_PI / 2;
    std::vector<PointD> capsule;
    for (int j = 0; j <= e + 1; j++) {
      double a = theta + j * M_PI / (e + 1);
      capsule.push_back({x0 + r * cos(a), y0 + r * sin(a)});
    }
    for (int j = 0; j <= e + 1; j++) {
      double a = theta - M_PI + j * M_PI / (e + 1);
      capsule.push_back({x1 + r * cos(a), y1 + r * sin(a)});
    }
    expectexact("stroke-" + std::to_string(width), ongrid(capsule), got, 24,
                24);
  }
}

// Curves flatten to within a quarter pixel of the true curve.
TEST(Rasterizer, FlattenedCurvesStayNearTheCurve) {
  struct {
    double p[4][2];
  } curves[] = {
      {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}},
      {{{5, 5}, {100, -50}, {-60, 80}, {30, 10}}},
      {{{0, 0}, {1, 1}, {2, 0}, {3, 1}}},
  };
  for (auto &c : curves) {
    DzPath *path = gfx_newpath(2, 4);
    DzPathWriter w(path);
    auto f = [](double v) { return (int32_t)(v * 256); };
    w.move(f(c.p[0][0]), f(c.p[0][1]));
    w.cubic(f(c.p[1][0]), f(c.p[1][1]), f(c.p[2][0]), f(c.p[2][1]),
            f(c.p[3][0]), f(c.p[3][1]));
    w.end();
    DzPolylines lines;
    ASSERT_TRUE(gfx_flattenstroke(path, lines));
    gfx_releasepath(path);
    ASSERT_EQ(lines.counts.count, 1u);
    int n = lines.counts.items[0];
    ASSERT_GE(n, 2);
    auto at = [&](double t, int k) {
      double s = 1 - t;
      return s * s * s * c.p[0][k] + 3 * s * s * t * c.p[1][k] +
             3 * s * t * t * c.p[2][k] + t * t * t * c.p[3][k];
    };
    // every sample of the curve lies near the polyline
    for (int i = 0; i <= 400; i++) {
      double px = at(i / 400.0, 0), py = at(i / 400.0, 1), best = 1e9;
      for (int k = 0; k + 1 < n; k++) {
        const int32_t *a = lines.points.items + 2 * k;
        double ax = a[0] / 256.0, ay = a[1] / 256.0, bx = a[2] / 256.0,
               by = a[3] / 256.0, dx = bx - ax, dy = by - ay;
        double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
      }
      ASSERT_LT(best, 0.26) << "t " << i / 400.0;
    }
  }
}

// Filling a flattened circle agrees with the exact area of the polygon the
// flattener made.
TEST(Rasterizer, CircleFillMatchesItsPolygon) {
  DzPath *path = gfx_patharc(rect(2, 3, 19, 17), 0, 360, 0);
  DzPolylines polys;
  ASSERT_TRUE(gfx_flattenfill(path, polys));
  ASSERT_EQ(polys.counts.count, 1u);
  std::vector<PointD> poly;
  for (int i = 0; i + 1 < polys.counts.items[0]; i++)
    poly.push_back({polys.points.items[2 * i] / 256.0,
                    polys.points.items[2 * i + 1] / 256.0});
  CoveragePainter got(24, 24);
  gfx_fillpath(path, &got, rect(0, 0, 24, 24), GFX_EVENODD);
  gfx_releasepath(path);
  expectexact("circle", poly, got, 24, 24);
}

TEST(Rasterizer, SortOrdersCellsByKey) {
  std::mt19937 rng(3);
  for (uint32_t n : {0u, 1u, 2u, 9u, 10u, 100u, 5000u}) {
    std::vector<DzCell> cells(n);
    for (DzCell &c : cells)
      c = {(uint32_t)(rng() % (n / 3 + 1)) << 16 | (uint32_t)(rng() % 7),
           (int16_t)(rng() % 100), 0};
    std::vector<uint32_t> keys;
    for (const DzCell &c : cells)
      keys.push_back(c.key);
    std::sort(keys.begin(), keys.end());
    gfx_sortcells(cells.data(), n);
    for (uint32_t i = 0; i < n; i++)
      ASSERT_EQ(cells[i].key, keys[i]) << n << " " << i;
  }
}

// Paths of any commands and coordinates, up to the ends of the 32-bit
// range, paint only inside the clip and never overflow (the sanitizers
// watch the arithmetic).
TEST(Rasterizer, AnyPathStaysInTheClip) {
  std::mt19937 rng(17);
  const int32_t extremes[] = {INT32_MIN,
                              INT32_MIN + 1,
                              INT32_MAX,
                              INT32_MAX - 1,
                              -32768 * 256,
                              32767 * 256,
                              -32769 * 256,
                              32768 * 256,
                              0,
                              255,
                              -1};
  auto coord = [&]() -> int32_t {
    switch (rng() % 4) {
    case 0:
      return extremes[rng() % 11];
    case 1:
      return (int32_t)rng();
    default:
      return (int32_t)(rng() % (40 * 256)) - 4 * 256;
    }
  };
  for (int n = 0; n < 400; n++) {
    uint32_t ncmd = 1 + rng() % 12;
    DzPath *path = gfx_newpath(ncmd, rng() % 20);
    for (uint32_t i = 0; i < ncmd; i++)
      path->commands[i] = (uint8_t)(rng() % 7);
    for (uint32_t i = 0; i < 2 * path->pointcapacity; i++)
      path->points[i] = coord();
    CoveragePainter p(32, 32);
    DzRect clip = rect(rng() % 16, rng() % 16, 1 + rng() % 16, 1 + rng() % 16);
    if (n % 2)
      gfx_fillpath(path, &p, clip, n % 4 == 1 ? GFX_EVENODD : GFX_NONZERO);
    else
      gfx_strokepath(path, &p, clip, (rng() % 400) / 8.0);
    gfx_releasepath(path);
    ASSERT_EQ(p.strays, 0) << n;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        bool in = x >= clip.x && x < clip.x + clip.width && y >= clip.y &&
                  y < clip.y + clip.height;
        if (!in) {
          ASSERT_EQ(p.written[y * 32 + x], 0) << n << " " << x << "," << y;
        }
      }
  }
}

}  // namespace
