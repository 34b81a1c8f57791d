// The rasteriser walks only the part of each edge that the clip can see.
// Here a plain walk of whole edges, every cell kept, then one sort and one
// sweep, gives the coverage to compare with: the two must agree on every
// pixel, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics/rasterizer.h"
#include "rastertestutil.h"

namespace {

// Works out the coverage of polygons the slow, direct way and holds the rasteriser's output
// against it. Points are halved with rounding to 128 units a pixel, then edges are split into rows
// and rows into cells, which note a signed height (cover) and twice the area to the left of the
// edge (area). wholefill sorts the cells by row and column and sweeps them through the clip with a
// running cover. The test feeds random fills and strokes to both sides.
struct WalkCell {
  int64_t ex, ey;
  int64_t area, cover;
};

// Division in C++ rounds towards zero, so a negative remainder is moved up by b: -7 by 2 gives -3
// and -1, then -4 and 1. The walk's error terms need r in 0..b-1; b must be positive.
void floordiv(int64_t a, int64_t b, int64_t &q, int64_t &r) {
  q = a / b;
  r = a % b;
  if (r < 0)
    q--, r += b;
}

// Area and cover of whole edges, cell by cell, in the order of the walk.
class WholeWalk {
public:
  std::vector<WalkCell> cells;

  // Walks the n - 1 edges between the points as given and adds none from last to first, so a ring
  // has to repeat its first point. Cells pile up over calls; the open one is stored at the end,
  // since setcell stores a cell only on leaving it.
  void polygon(const int32_t *p, int n) {
    has = false;
    for (int i = 0; i + 1 < n; i++)
      edge((p[2 * i] + 1) >> 1, (p[2 * i + 1] + 1) >> 1,
           (p[2 * i + 2] + 1) >> 1, (p[2 * i + 3] + 1) >> 1);
    if (has)
      cells.push_back(cur);
  }

private:
  bool has = false;
  WalkCell cur{};

  void setcell(int64_t ex, int64_t ey) {
    if (has && (ex != cur.ex || ey != cur.ey))
      cells.push_back(cur), has = false;
    if (!has)
      cur = {ex, ey, 0, 0}, has = true;
  }
  void add(int64_t ex, int64_t ey, int64_t a, int64_t c) {
    setcell(ex, ey);
    cur.area += a;
    cur.cover += c;
  }

  // Takes a piece of edge inside one row, fy from 0 to 128, and shares its height out over the
  // cells it crosses. From x 100 to 300 with fy 0 to 50, the cells get 7, 32 and 11, together 50.
  void scanline(int64_t ey, int64_t x1, int64_t fy1, int64_t x2, int64_t fy2) {
    int64_t ex1 = x1 >> 7, ex2 = x2 >> 7, fx1 = x1 & 127, fx2 = x2 & 127;
    if (fy1 == fy2) {
      if (ex1 != ex2)
        setcell(ex2, ey);
      return;
    }
    if (ex1 == ex2) {
      add(ex1, ey, (fx1 + fx2) * (fy2 - fy1), fy2 - fy1);
      return;
    }
    int64_t dx = x2 - x1, p, first, incr, delta, mod, lift, rem;
    if (dx > 0)
      p = (128 - fx1) * (fy2 - fy1), first = 128, incr = 1;
    else
      p = fx1 * (fy2 - fy1), first = 0, incr = -1, dx = -dx;
    floordiv(p, dx, delta, mod);
    add(ex1, ey, (fx1 + first) * delta, delta);
    int64_t y = fy1 + delta;
    ex1 += incr;
    setcell(ex1, ey);
    if (ex1 != ex2) {
      floordiv(128 * (fy2 - y + delta), dx, lift, rem);
      // Kept in -dx..-1 between steps, the error shows a carry by its sign alone.
      mod -= dx;
      while (ex1 != ex2) {
        delta = lift;
        mod += rem;
        if (mod >= 0)
          mod -= dx, delta++;
        add(ex1, ey, 128 * delta, delta);
        y += delta;
        ex1 += incr;
        setcell(ex1, ey);
      }
    }
    // The last cell takes the height that is left, not a computed share, so rounding cannot change
    // the row's total cover.
    add(ex2, ey, (fx2 + 128 - first) * (fy2 - y), fy2 - y);
  }

  void edge(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    int64_t ey1 = y1 >> 7, ey2 = y2 >> 7, fy1 = y1 & 127, fy2 = y2 & 127;
    if (ey1 == ey2) {
      scanline(ey1, x1, fy1, x2, fy2);
      return;
    }
    int64_t dx = x2 - x1, dy = y2 - y1, first, incr, p, delta, mod, lift, rem;
    if (dx == 0) {
      int64_t ex = x1 >> 7, twofx = 2 * (x1 & 127);
      first = dy > 0 ? 128 : 0, incr = dy > 0 ? 1 : -1;
      delta = first - fy1;
      add(ex, ey1, twofx * delta, delta);
      ey1 += incr;
      setcell(ex, ey1);
      // A whole row counts 128 going down and -128 going up, as first is 128 or 0.
      delta = first + first - 128;
      while (ey1 != ey2) {
        add(ex, ey1, twofx * delta, delta);
        ey1 += incr;
        setcell(ex, ey1);
      }
      delta = fy2 - 128 + first;
      add(ex, ey1, twofx * delta, delta);
      return;
    }
    if (dy > 0)
      p = (128 - fy1) * dx, first = 128, incr = 1;
    else
      p = fy1 * dx, first = 0, incr = -1, dy = -dy;
    floordiv(p, dy, delta, mod);
    int64_t x = x1 + delta;
    scanline(ey1, x1, fy1, x, first);
    ey1 += incr;
    setcell(x >> 7, ey1);
    if (ey1 != ey2) {
      floordiv(128 * dx, dy, lift, rem);
      mod -= dy;
      while (ey1 != ey2) {
        delta = lift;
        mod += rem;
        if (mod >= 0)
          mod -= dy, delta++;
        int64_t xn = x + delta;
        scanline(ey1, x, 128 - first, xn, first);
        x = xn;
        ey1 += incr;
        setcell(x >> 7, ey1);
      }
    }
    scanline(ey1, x, 128 - first, x2, fy2);
  }
};

// A full pixel has v = 128 * 256 = 32768, which the shift makes 256 and the limit 255. Even-odd
// folds with a period of 512: 300 becomes 212, and 512 becomes 0. The shift comes before the sign
// is dropped and rounds down, so -1 yields 1 where 1 yields 0.
uint8_t wholecoverage(int64_t v, int rule) {
  int64_t c = v >> 7;
  c = c < 0 ? -c : c;
  if (rule == GFX_NONZERO)
    return (uint8_t)std::min<int64_t>(c, 255);
  c &= 511;
  if (c > 256)
    c = 512 - c;
  return (uint8_t)(c == 256 ? 255 : c);
}

// The coverage map of polygons by whole walks, one sort and one sweep.
std::vector<uint8_t> wholefill(const DzPolylines &polys, int width, int height,
                               const DzRect &clip, int rule) {
  WholeWalk walk;
  const int32_t *p = polys.points.items;
  for (uint32_t s = 0; s < polys.counts.count; s++) {
    walk.polygon(p, polys.counts.items[s]);
    p += 2 * polys.counts.items[s];
  }
  std::vector<WalkCell> &c = walk.cells;
  std::stable_sort(c.begin(), c.end(),
                   [](const WalkCell &a, const WalkCell &b) {
                     return a.ey != b.ey ? a.ey < b.ey : a.ex < b.ex;
                   });
  std::vector<uint8_t> map((size_t)width * height);
  int64_t left = clip.x, top = clip.y, right = clip.x + clip.width,
          bottom = clip.y + clip.height;
  size_t i = 0, n = c.size();
  while (i < n && c[i].ey < top)
    i++;
  while (i < n && c[i].ey < bottom) {
    int64_t row = c[i].ey, cover = 0;
    while (i < n && c[i].ey == row) {
      int64_t x = c[i].ex;
      if (x >= right)
        break;
      // Cells left of the clip touch no visible pixel, but their cover still decides the winding
      // at the clip's left border.
      if (x < left) {
        while (i < n && c[i].ey == row && c[i].ex < left)
          cover += c[i++].cover;
        x = left;
      }
      int64_t area = 0;
      while (i < n && c[i].ey == row && c[i].ex == x)
        area += c[i].area, cover += c[i++].cover;
      // A vertical edge down the middle of a cell has cover 128 and area 16384, which leaves
      // 16384, or 128 after the shift. A cell with no area has the value of the span after it and
      // is painted as part of that.
      if (area != 0) {
        map[row * width + x] = wholecoverage(cover * 256 - area, rule);
        x++;
      }
      int64_t end = i < n && c[i].ey == row ? std::min(c[i].ex, right) : right;
      for (int64_t k = x; k < end; k++)
        map[row * width + k] = wholecoverage(cover * 256, rule);
      if (end >= right)
        break;
    }
    while (i < n && c[i].ey == row)
      i++;
  }
  return map;
}

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

void expectsame(const DzPolylines &polys, const DzRect &clip, int rule,
                const char *what, int n) {
  CoveragePainter got(40, 40);
  gfx_rasterize(&got, clip, polys, rule);
  std::vector<uint8_t> want = wholefill(polys, 40, 40, clip, rule);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      ASSERT_EQ(got.at(x, y), want[y * 40 + x])
          << what << " " << n << " pixel " << x << "," << y << " clip "
          << clip.x << "," << clip.y << " " << clip.width << "x" << clip.height;
}

// Fills, curves and strokes of random geometry reaching far past the
// clip on every side.
TEST(RasterizerWalk, ClippedWalkEqualsWholeWalk) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int32_t> near(-30 * 256, 70 * 256);
  std::uniform_int_distribution<int32_t> far(-600 * 256, 600 * 256);
  for (int n = 0; n < 150; n++) {
    int parts = 2 + n % 7;
    // Room for the move, the parts and the close, and for three points a part, as if all were
    // cubics, plus the start.
    DzPath *path = gfx_newpath(parts + 2, 3 * parts + 1);
    DzPathWriter w(path);
    auto pt = [&]() { return n % 5 == 4 ? far(rng) : near(rng); };
    w.move(pt(), pt());
    for (int i = 0; i < parts; i++) {
      switch (rng() % 3) {
      case 0:
        w.line(pt(), pt());
        break;
      case 1:
        w.quad(pt(), pt(), pt(), pt());
        break;
      default:
        w.cubic(pt(), pt(), pt(), pt(), pt(), pt());
        break;
      }
    }
    w.close();
    w.end();
    // wholefill indexes its map by clip positions, so the clip must stay inside 40 by 40: it ends
    // at 19 + 20 = 39 at most.
    DzRect clip = rect(rng() % 20, rng() % 20, 1 + rng() % 20, 1 + rng() % 20);
    DzPolylines fills;
    ASSERT_TRUE(gfx_flattenfill(path, fills));
    expectsame(fills, clip, n % 2 ? GFX_EVENODD : GFX_NONZERO, "fill", n);
    DzPolylines lines, capsules;
    ASSERT_TRUE(gfx_flattenstroke(path, lines));
    ASSERT_TRUE(gfx_strokepolylines(lines, 1 + rng() % 9, capsules));
    expectsame(capsules, clip, GFX_NONZERO, "stroke", n);
    gfx_releasepath(path);
  }
}

}  // namespace
