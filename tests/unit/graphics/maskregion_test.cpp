// Regions against the plainest model of a set of pixels: one flag per
// pixel of a grid that holds every rectangle the cases use.
#include "graphics/maskregion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

const int LO = -40, HI = 80;  // the grid spans LO..HI-1 in x and y
const int N = HI - LO;

struct Grid {
  std::vector<uint8_t> px = std::vector<uint8_t>((size_t)N * N, 0);
  uint8_t &at(int x, int y) { return px[(size_t)(y - LO) * N + (x - LO)]; }
  void rect(int x, int y, int w, int h) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++)
        at(i, j) = 1;
  }
};

// The region holds exactly the grid's pixels, and its bounds are theirs.
void expectsame(const DzMaskRegion &r, Grid &g, const char *what) {
  int minx = HI, miny = HI, maxx = LO - 1, maxy = LO - 1;
  uint64_t n = 0;
  for (int y = LO; y < HI; y++)
    for (int x = LO; x < HI; x++) {
      ASSERT_EQ(r.contains(x, y), g.at(x, y) != 0)
          << what << " at " << x << "," << y;
      if (g.at(x, y)) {
        n++;
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
    }
  EXPECT_EQ(r.count(), n) << what;
  if (n == 0) {
    EXPECT_TRUE(r.isempty()) << what;
    return;
  }
  EXPECT_EQ(r.left(), minx) << what;
  EXPECT_EQ(r.top(), miny) << what;
  EXPECT_EQ(r.getwidth(), maxx - minx + 1) << what;
  EXPECT_EQ(r.getheight(), maxy - miny + 1) << what;
}

struct R {
  int x, y, w, h;
};

enum Op { UNION, INTERSECT, DIFFERENCE };

void apply(DzMaskRegion &r, Grid &g, Op op, const R &b) {
  DzMaskRegion rb(b.x, b.y, b.w, b.h);
  Grid gb;
  gb.rect(b.x, b.y, std::max(b.w, 0), std::max(b.h, 0));
  for (size_t i = 0; i < g.px.size(); i++) {
    if (op == UNION)
      g.px[i] |= gb.px[i];
    else if (op == INTERSECT)
      g.px[i] &= gb.px[i];
    else
      g.px[i] &= (uint8_t)!gb.px[i];
  }
  if (op == UNION)
    r.unite(rb);
  else if (op == INTERSECT)
    r.intersect(rb);
  else
    r.subtract(rb);
}

TEST(MaskRegion, Cases) {
  struct Case {
    R a;
    Op op;
    R b;
    uint64_t count;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, UNION, {5, 5, 10, 10}, 175},
      {{0, 0, 10, 10}, INTERSECT, {5, 5, 10, 10}, 25},
      {{0, 0, 10, 10}, DIFFERENCE, {5, 5, 10, 10}, 75},
      {{0, 0, 10, 10}, UNION, {10, 0, 5, 10}, 150},     // touching: one run
      {{0, 0, 10, 10}, INTERSECT, {10, 0, 5, 10}, 0},   // touching: empty
      {{0, 0, 10, 10}, DIFFERENCE, {0, 0, 10, 10}, 0},  // all of it
      {{0, 0, 10, 10}, DIFFERENCE, {3, 3, 4, 4}, 84},   // a hole
      {{0, 0, 0, 10}, UNION, {2, 2, 3, 3}, 9},          // empty first
      {{0, 0, 10, 10}, UNION, {-5, 20, 2, 2}, 104},     // apart
      {{-30, -30, 5, 5}, INTERSECT, {-28, -40, 1, 60}, 5},
  };
  for (const Case &c : cases) {
    DzMaskRegion r(c.a.x, c.a.y, c.a.w, c.a.h);
    Grid g;
    g.rect(c.a.x, c.a.y, std::max(c.a.w, 0), c.a.h);
    apply(r, g, c.op, c.b);
    EXPECT_EQ(r.count(), c.count);
    expectsame(r, g, "case");
  }
  DzMaskRegion hole(0, 0, 10, 10);
  hole.subtract(DzMaskRegion(3, 3, 4, 4));
  const std::vector<int32_t> *row = hole.runs(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(*row, (std::vector<int32_t>{0, 3, 7, 10}));
  hole.offset(-5, 7);
  EXPECT_TRUE(hole.contains(-5, 7));
  EXPECT_FALSE(hole.contains(-1, 11));
  EXPECT_EQ(hole.left(), -5);
  EXPECT_EQ(hole.top(), 7);
}

// Chains of random operations on random rectangles, each step compared
// with the grid, offsets included.
TEST(MaskRegion, RandomAgainstPixels) {
  std::mt19937 rng(28);
  std::uniform_int_distribution<int> pos(-30, 50), size(0, 25), opd(0, 3),
      shift(-3, 3);
  for (int chain = 0; chain < 150; chain++) {
    DzMaskRegion r;
    Grid g;
    for (int step = 0; step < 8; step++) {
      int op = opd(rng);
      if (op == 3) {
        int dx = shift(rng), dy = shift(rng);
        // Keep the model inside its grid.
        bool fits = true;
        for (int y = LO; y < HI && fits; y++)
          for (int x = LO; x < HI; x++)
            if (g.at(x, y) &&
                (x + dx < LO || x + dx >= HI || y + dy < LO || y + dy >= HI)) {
              fits = false;
              break;
            }
        if (!fits)
          continue;
        Grid moved;
        for (int y = LO; y < HI; y++)
          for (int x = LO; x < HI; x++)
            if (g.at(x, y))
              moved.at(x + dx, y + dy) = 1;
        g = moved;
        r.offset(dx, dy);
      } else {
        R b{pos(rng), pos(rng), size(rng), size(rng)};
        apply(r, g, (Op)op, b);
      }
      expectsame(r, g, "chain");
      if (HasFatalFailure())
        return;
    }
  }
}

// Regions far apart cost their rows, not the area between them.
TEST(MaskRegion, FarApartStaysSmall) {
  DzMaskRegion r(-32768, -32768, 2, 2);
  r.unite(DzMaskRegion(32765, 32765, 2, 2));
  EXPECT_EQ(r.count(), 8u);
  EXPECT_EQ(r.getwidth(), 65535);
  EXPECT_TRUE(r.contains(32766, 32766));
  EXPECT_FALSE(r.contains(0, 0));
}

}  // namespace
