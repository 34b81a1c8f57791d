// The spline rescaler's exact rules: the cases it settles without a spline,
// where enlarged samples fall, uniform rows, clamping, the 1-bit threshold,
// the top byte of 32-bit pixels, and what it leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/rescale.h"
#include "objects/display.h"

namespace {

std::vector<double> spline(std::vector<double> s, uint32_t m) {
  std::vector<double> v(m), p(s.size()), q(s.size());
  img_spline(s.data(), (uint32_t)s.size(), v.data(), m, p.data(), q.data());
  return v;
}

DzBitmap *bitmap(uint16_t depth, uint16_t w, uint16_t h) {
  DzDisplay d;
  return d.createimage(depth, w, h, true, 0);
}

void destroy(DzBitmap *b) {
  DzDisplay d;
  d.destroyimage(b);
}

uint32_t &word(DzBitmap *b, uint32_t x, uint32_t y) {
  return ((uint32_t *)(b->data + (size_t)y * b->bytesperrow))[x];
}

TEST(Rescale, CasesWithoutSpline) {
  EXPECT_EQ(spline({0.25, 0.5, 0.75}, 3),
            (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(spline({0.4}, 4), (std::vector<double>(4, 0.4)));
  std::vector<double> mean = spline({0.1, 0.2, 0.6}, 1);
  EXPECT_NEAR(mean[0], 0.3, 1e-12);
  // Two samples: a straight line from the first to the last, equal steps.
  std::vector<double> line = spline({0.2, 1.0}, 5);
  for (uint32_t i = 0; i < 5; i++)
    EXPECT_NEAR(line[i], 0.2 + 0.8 * i / 4, 1e-12) << i;
}

TEST(Rescale, UniformRowsStayUniform) {
  for (uint32_t m : {2u, 3u, 7u, 19u, 40u}) {
    std::vector<double> v = spline(std::vector<double>(9, 0.6), m);
    for (double x : v)
      EXPECT_NEAR(x, 0.6, 1e-9) << m;
  }
}

TEST(Rescale, EnlargingWalksSegmentsAndRepeatsTheLast) {
  // n 3 to m 6: positions 0, .5, 1, 1.5, 2, 2.5. The samples land on the
  // source samples at whole positions; from position 2 (n - 1) on the last
  // segment is evaluated again from its start, so 2 gives s1, not s2.
  std::vector<double> s{0.0, 0.5, 1.0};
  std::vector<double> v = spline(s, 6);
  EXPECT_NEAR(v[0], 0.0, 1e-12);
  EXPECT_NEAR(v[2], 0.5, 1e-12);
  EXPECT_NEAR(v[4], 0.5, 1e-12);
  // A straight line has equal derivatives: the spline is the line.
  EXPECT_NEAR(v[1], 0.25, 1e-12);
  EXPECT_NEAR(v[5], 0.75, 1e-12);
}

TEST(Rescale, OvershootIsClamped) {
  std::vector<double> v = spline({0, 0, 0, 1, 1, 1}, 23);
  bool low = false;
  for (double x : v) {
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 1.0);
    low |= x == 0.0;
  }
  EXPECT_TRUE(low);
}

TEST(Rescale, ReducingAveragesTheFootprint) {
  // A line of samples k / 7: the footprint of target i over [2i, 2i + 2]
  // averages to (2i + 1) / 7.
  std::vector<double> s;
  for (int k = 0; k < 8; k++)
    s.push_back(k / 7.0);
  std::vector<double> v = spline(s, 4);
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(v[i], (2 * i + 1) / 7.0, 1e-6) << i;
}

TEST(Rescale, ThirtyTwoBitsGetAnOpaqueTopByte) {
  DzBitmap *src = bitmap(32, 4, 3), *dst = bitmap(32, 9, 5);
  for (uint32_t y = 0; y < 3; y++)
    for (uint32_t x = 0; x < 4; x++)
      word(src, x, y) = 0x00102030u + x * 0x100 + y;
  img_scale(src, dst);
  for (uint32_t y = 0; y < 5; y++)
    for (uint32_t x = 0; x < 9; x++)
      EXPECT_EQ(word(dst, x, y) >> 24, 0xffu);
  // Red is uniform and stays so.
  EXPECT_EQ((word(dst, 8, 4) >> 16) & 0xff, 0x10u);
  destroy(src);
  destroy(dst);
}

TEST(Rescale, OneBitKeepsPixelsOfAtLeastOneHalf) {
  DzBitmap *src = bitmap(1, 2, 1), *dst = bitmap(1, 5, 1);
  src->data[0] = 0x80;  // 1, 0: the line 1, .75, .5, .25, 0
  img_scale(src, dst);
  EXPECT_EQ(dst->data[0], 0xe0);  // 1 1 1 0 0
  destroy(src);
  destroy(dst);
}

TEST(Rescale, LeavesOtherDepthsAndEmptySizesAlone) {
  DzBitmap *src = bitmap(32, 4, 4), *dst = bitmap(8, 2, 2);
  dst->data[0] = 7;
  img_scale(src, dst);
  EXPECT_EQ(dst->data[0], 7);
  destroy(dst);
  dst = bitmap(32, 2, 2);
  word(dst, 0, 0) = 9;
  src->width = 0;
  img_scale(src, dst);
  EXPECT_EQ(word(dst, 0, 0), 9u);
  src->width = 4;
  destroy(src);
  destroy(dst);
}

}  // namespace
