/*
 * Checks the helpers that turn text into point lists and back, shift points, test a position
 * against lines and polygons, and outline rounded rectangles. A point list may hold separator
 * entries that split it into groups, and the tests follow these through reading, writing, moving
 * and hit testing. The outline test calls util_init before it asks for points.
 */
#include "interpreter/util_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"

namespace {

DzSlice slice(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

DzRect rect(int16_t x, int16_t y, uint16_t w, uint16_t h) {
  DzRect r;
  util_set_rect(r, x, y, w, h);
  return r;
}

}  // namespace

TEST(UtilGeometryPoints, TextRoundTripAndSeparators) {
  std::vector<DzPoint> pts;
  EXPECT_TRUE(util_text_to_points(pts, slice("")));
  EXPECT_TRUE(pts.empty());

  EXPECT_TRUE(util_text_to_points(pts, slice("1,2\n-3,4\n32767,-32768")));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1].x, -3);
  EXPECT_EQ(pts[2].y, -32768);
  EXPECT_EQ(util_points_to_text(pts.data(), pts.size()),
            "1,2\n-3,4\n32767,-32768");

  // A blank line between two groups gives a separator and false.
  EXPECT_FALSE(util_text_to_points(pts, slice("1,2\n\n3,4")));
  // Three again, not six: each call replaces what the vector held.
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(util_is_separator(pts[1]));
  EXPECT_EQ(pts[2].x, 3);
  EXPECT_EQ(util_points_to_text(pts.data(), pts.size()), "1,2\n\n3,4");

  // Malformed pairs become separators; odd text never stalls the reader.
  for (const char *bad : {"a,b", "1", "--", "+", "1,2\n5", "1,x\n3,4"}) {
    EXPECT_FALSE(util_text_to_points(pts, slice(bad))) << bad;
    EXPECT_FALSE(pts.empty()) << bad;
  }

  DzValueHolder ep;
  DzPoint two[2] = {{5, 6}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}};
  util_points_to_text(two, 2, ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "5,6\n");
}

TEST(UtilGeometryPoints, OffsetLeavesSeparators) {
  DzPoint pts[3] = {
      {1, 2}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}, {32767, 0}};
  util_offset_points(pts, 3, 1, -1);
  EXPECT_EQ(pts[0].x, 2);
  EXPECT_EQ(pts[0].y, 1);
  EXPECT_TRUE(util_is_separator(pts[1]));
  EXPECT_EQ(pts[2].x, -32768);  // 16-bit wrap-around
}

TEST(UtilGeometryPoints, NearPolyline) {
  // The squared distance must be below the square of half the last argument, plus 16. An argument
  // of 4 gives 4 + 16 = 20, and 20 gives 100 + 16 = 116.
  DzPoint line[3] = {{0, 0}, {100, 0}, {100, 100}};
  EXPECT_TRUE(util_point_near_polyline(line, 3, 50, 2, 4));   // 4 < 4 + 16
  EXPECT_FALSE(util_point_near_polyline(line, 3, 50, 5, 4));  // 25 >= 20
  EXPECT_TRUE(util_point_near_polyline(line, 3, 103, 50, 4));
  EXPECT_FALSE(util_point_near_polyline(line, 3, 110, -10, 4));
  EXPECT_TRUE(util_point_near_polyline(line, 3, 50, 9, 20));  // 81 < 100 + 16
  DzPoint diag[2] = {{0, 0}, {100, 100}};
  // For this diagonal the squared distance is (x - y) squared over 2: 4 * 4 / 2 = 8 is near, while
  // 20 * 20 / 2 = 200 is not.
  EXPECT_TRUE(util_point_near_polyline(diag, 2, 52, 48, 4));
  EXPECT_FALSE(util_point_near_polyline(diag, 2, 60, 40, 4));
  EXPECT_FALSE(util_point_near_polyline(diag, 2, 150, 150, 4));  // past the end
  // One point makes no segment, so even a hit on the point itself fails.
  EXPECT_FALSE(util_point_near_polyline(diag, 1, 0, 0, 4));
  // The segment into a separator is not part of the line.
  DzPoint split[3] = {
      {0, 0}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}, {10, 10}};
  EXPECT_FALSE(util_point_near_polyline(split, 3, -100, -100, 4));
}

TEST(UtilGeometryPoints, InPolygon) {
  DzPoint square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(util_point_in_polygon(square, 5, 5, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, 15, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, -1, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, 5, 11));
  EXPECT_FALSE(util_point_in_polygon(square, 1, 0, 0));
  DzPoint tri[4] = {{0, 0}, {20, 10}, {0, 20}, {0, 0}};
  EXPECT_TRUE(util_point_in_polygon(tri, 4, 5, 10));
  // At x = 18 the upper edge lies at y = 9, so y = 2 is outside although the bounding box contains
  // it.
  EXPECT_FALSE(util_point_in_polygon(tri, 4, 18, 2));
  // Extreme coordinates must not overflow.
  DzPoint big[4] = {
      {-32768, -32767}, {32767, -32767}, {0, 32767}, {-32768, -32767}};
  // Edge differences reach 65535 here, and the product of two such numbers does not fit in 32
  // signed bits.
  EXPECT_TRUE(util_point_in_polygon(big, 4, 0, 0));
}

TEST(UtilGeometryPoints, RoundRectOutline) {
  util_init();
  std::vector<DzPoint> pts;
  // The last column is 10 + 101 - 1 = 110 and the last row is 20 + 51 - 1 = 70.
  util_roundrect_points(pts, rect(10, 20, 101, 51), 20);
  ASSERT_EQ(pts.size(), DZ_ROUNDRECT_POINTS);
  EXPECT_EQ(pts[0].x, 110 - 20);  // top-right arc starts on the top edge
  EXPECT_EQ(pts[0].y, 20);
  // Four arcs of ten points come first; point 40 repeats point 0 and closes the outline.
  EXPECT_EQ(pts[40].x, pts[0].x);
  EXPECT_EQ(pts[40].y, pts[0].y);
  for (const DzPoint &p : pts) {
    EXPECT_GE(p.x, 10);
    EXPECT_LE(p.x, 110);
    EXPECT_GE(p.y, 20);
    EXPECT_LE(p.y, 70);
  }
  // Points 10 and 19 of the bottom-right arc: near the right edge, then on the bottom.
  EXPECT_EQ(pts[19].y, 70);
  EXPECT_EQ(pts[20].x, 10 + 20);
  // The radius is cut to half the size; an empty rectangle is harmless.
  util_roundrect_points(pts, rect(0, 0, 11, 5), 100);
  for (const DzPoint &p : pts) {
    EXPECT_LE(p.x, 10);
    EXPECT_LE(p.y, 4);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
  }
  util_roundrect_points(pts, rect(0, 0, 0, 0), 5);
  EXPECT_EQ(pts.size(), DZ_ROUNDRECT_POINTS);
}
