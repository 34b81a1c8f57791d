// The paint tools' pixel algorithms: runs of equal pixels at the edges,
// the bucket's fill of a ring around a hole, brush stamps cut at the
// edges, and where quarter turns and sheared turns put pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "images/bitmapops.h"
#include "objects/display.h"

namespace {

DzBitmap *bitmap(uint16_t depth, uint16_t w, uint16_t h) {
  return Dzscreen->createimage(depth, w, h, true, 0);
}

uint32_t px(const DzBitmap *b, int x, int y) {
  return DzDisplay::getpixel(b, (int16_t)x, (int16_t)y);
}

int countbits(const DzBitmap *b) {
  int n = 0;
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++)
      n += px(b, x, y) != 0;
  return n;
}

TEST(BitmapOps, FindSpan) {
  DzBitmap *b = bitmap(32, 6, 1);
  const uint32_t row[6] = {7, 7, 9, 7, 7, 7};
  for (int x = 0; x < 6; x++)
    DzDisplay::setpixel(b, (int16_t)x, 0, row[x]);
  struct {
    int x, y;
    uint32_t value;
    bool found;
    int left, right;
  } cases[] = {
      {0, 0, 7, true, 0, 1},  {4, 0, 7, true, 3, 5},
      {5, 0, 7, true, 3, 5},  {2, 0, 7, false, 2, 2},  // another colour
      {6, 0, 7, false, 6, 6},                          // beyond the right edge
      {1, 1, 7, false, 1, 1},                          // below
  };
  for (const auto &c : cases) {
    int32_t l = -1, r = -1;
    EXPECT_EQ(bmp_findspan(b, c.value, c.x, c.y, l, r), c.found) << c.x;
    EXPECT_EQ(l, c.left) << c.x;
    EXPECT_EQ(r, c.right) << c.x;
  }
  Dzscreen->destroyimage(b);
}

// A square ring of one colour around a hole of another: the fill marks the
// whole ring once and nothing of the hole or the outside.
TEST(BitmapOps, BucketFillsRingNotHole) {
  DzBitmap *b = bitmap(32, 12, 12);
  int ring = 0;
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) {
      bool in = x >= 2 && x <= 9 && y >= 2 && y <= 9;
      bool hole = x >= 4 && x <= 7 && y >= 4 && y <= 7;
      DzDisplay::setpixel(b, (int16_t)x, (int16_t)y, in && !hole ? 5 : 1);
      ring += in && !hole;
    }
  DzBitmap *bits = bitmap(1, 12, 12);
  bmp_bucketfill(b, 5, bits, 9, 2);
  EXPECT_EQ(countbits(bits), ring);
  EXPECT_EQ(px(bits, 5, 5), 0u);
  EXPECT_EQ(px(bits, 0, 0), 0u);
  EXPECT_EQ(px(bits, 2, 9), 1u);
  // The outside, which surrounds the ring, and a start off the picture.
  DzBitmap *outside = bitmap(1, 12, 12);
  bmp_bucketfill(b, 1, outside, 0, 0);
  EXPECT_EQ(countbits(outside), 144 - ring - 16);
  DzBitmap *none = bitmap(1, 12, 12);
  bmp_bucketfill(b, 1, none, -1, 3);
  bmp_bucketfill(b, 1, none, 3, 12);
  EXPECT_EQ(countbits(none), 0);
  for (DzBitmap *d : {b, bits, outside, none})
    Dzscreen->destroyimage(d);
}

TEST(BitmapOps, StampCutAtEdges) {
  DzBrushShape shape;
  shape.width = 5;
  shape.height = 2;
  shape.bytesperrow = 1;
  shape.bits = {0xf8, 0x88};  // a full row over a row of two ends
  shape.xhot = 1;
  shape.yhot = 1;
  struct {
    int x, y;
    int bits;
    int firstx;  // the leftmost set pixel of row y, or -1
  } cases[] = {
      {0, 0, 7, 0},    // the hot spot's pixel at the point
      {-3, 0, 3, 0},   // three columns dropped on the left
      {6, 1, 2, 6},    // cut at the right edge (8 wide) and the bottom
      {-5, 0, 0, -1},  // wholly outside
      {8, 0, 0, -1},
  };
  for (const auto &c : cases) {
    DzBitmap *d = bitmap(1, 8, 2);
    bmp_stampbrush(d, c.x, c.y, shape);
    EXPECT_EQ(countbits(d), c.bits) << c.x;
    int first = -1;
    for (int x = 7; x >= 0; x--)
      if (c.y < 2 && px(d, x, c.y))
        first = x;
    EXPECT_EQ(first, c.firstx) << c.x;
    Dzscreen->destroyimage(d);
  }
}

// Quarter turns are counter-clockwise on the screen: where the top-left
// pixel of a 4 x 3 picture goes, and the picture's new size.
TEST(BitmapOps, QuarterTurnsAndFlips) {
  DzBitmap *b = bitmap(32, 4, 3);
  DzDisplay::setpixel(b, 0, 0, 42);
  struct {
    double angle;
    int w, h, x, y;
  } cases[] = {{90, 3, 4, 0, 3}, {180, 4, 3, 3, 2}, {270, 3, 4, 2, 0}};
  for (const auto &c : cases) {
    DzBitmap *t = bmp_rotate(b, c.angle, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.w) << c.angle;
    EXPECT_EQ(t->height, c.h) << c.angle;
    EXPECT_EQ(px(t, c.x, c.y), 42u) << c.angle;
    Dzscreen->destroyimage(t);
  }
  EXPECT_EQ(bmp_rotate(b, 0, 0), b);
  DzBitmap *h = bmp_flip(b, true), *v = bmp_flip(b, false);
  EXPECT_EQ(px(h, 3, 0), 42u);
  EXPECT_EQ(px(v, 0, 2), 42u);
  for (DzBitmap *d : {b, h, v})
    Dzscreen->destroyimage(d);
}

// A sheared turn's size, and 350 degrees turning as -10 does.
TEST(BitmapOps, ShearedTurns) {
  DzBitmap *b = bitmap(32, 100, 50);
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++)
      DzDisplay::setpixel(b, (int16_t)x, (int16_t)y,
                          0xff000000u | (uint32_t)(x * 2) << 16 | (uint32_t)y);
  DzBitmap *t = bmp_rotate(b, 30, 0xffffffffu);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 112);
  EXPECT_EQ(t->height, 94);
  DzBitmap *a = bmp_rotate(b, 350, 0), *m = bmp_rotate(b, -10, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(a->width, m->width);
  ASSERT_EQ(a->height, m->height);
  EXPECT_EQ(memcmp(a->data, m->data, (size_t)a->bytesperrow * a->height), 0);
  for (DzBitmap *d : {b, t, a, m})
    Dzscreen->destroyimage(d);
}

}  // namespace
