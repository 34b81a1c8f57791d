/*
 * Checks containment, building from corners, and rectangle arithmetic such as centring, clipping,
 * union, subtraction and scaling. Positions are signed 16-bit and sizes unsigned 16-bit, so
 * several cases have results that would leave those ranges. The arithmetic results are turned into
 * text by str and compared as one string per case.
 */
#include "interpreter/util_rect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DzRect rect(int16_t x, int16_t y, uint16_t w, uint16_t h) {
  DzRect r;
  util_set_rect(r, x, y, w, h);
  return r;
}

std::string str(const DzRect &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," +
         std::to_string(r.width) + "," + std::to_string(r.height);
}

}  // namespace

TEST(UtilGeometryRects, ContainmentAndCorners) {
  DzRect r = rect(10, 10, 5, 5);
  EXPECT_TRUE(util_point_in_rect(r, 10, 10));
  EXPECT_TRUE(util_point_in_rect(r, 14, 14));
  // The right and bottom edges are exclusive: 10 + 5 = 15 is already outside.
  EXPECT_FALSE(util_point_in_rect(r, 15, 14));
  EXPECT_FALSE(util_point_in_rect(rect(0, 0, 0, 5), 0, 0));
  // 32767 + 10 does not fit in 16 signed bits, so the right edge needs a wider type.
  EXPECT_TRUE(util_point_in_rect(rect(32767, 0, 10, 1), 32767, 0));

  EXPECT_TRUE(util_rect_in_rect(r, r));
  EXPECT_TRUE(util_rect_in_rect(rect(11, 11, 4, 4), r));
  EXPECT_FALSE(util_rect_in_rect(rect(11, 11, 5, 4), r));
  EXPECT_FALSE(util_rect_in_rect(rect(9, 11, 1, 1), r));

  // Corners come in any order and both count: 5 - 2 + 1 = 4 wide, 9 - 3 + 1 = 7 high.
  EXPECT_EQ(str(util_rect_from_corners(5, 9, 2, 3)), "2,3,4,7");
  EXPECT_EQ(str(util_rect_from_corners(1, 1, 1, 1)), "1,1,1,1");
  // These corners span 65536 columns, one more than the width can hold, so it is cut to 65535.
  EXPECT_EQ(str(util_rect_from_corners(-32768, 0, 32767, 0)),
            "-32768,0,65535,1");
}

// A subtraction cuts when the second rectangle spans the full width or height at an edge; in the
// "subtract other" case it does not, and the first comes back whole. Rows 10 to 29 minus rows 5 to
// 14 leave rows 15 to 29, written as y 15 and height 15.
TEST(UtilGeometryRects, Arithmetic) {
  struct Case {
    const char *what;
    DzRect got;
    const char *want;
  };
  // The empty one has height 4 but width 0, and one zero side is enough: an intersection returns
  // it as it is and a union ignores it.
  DzRect a = rect(0, 0, 10, 10), b = rect(5, 5, 10, 10),
         empty = rect(3, 3, 0, 4);
  // Centring rounds down: (10 - 15) / 2 = -2.5 gives -3. A negative scale divides, so 41 at -2
  // becomes 20, while 30000 doubled is held at 32767.
  const Case cases[] = {
      {"center", util_center_rect(rect(0, 0, 100, 50), rect(7, 7, 20, 10)),
       "40,20,20,10"},
      {"center larger",
       util_center_rect(rect(0, 0, 10, 10), rect(0, 0, 15, 15)), "-3,-3,15,15"},
      {"keep right", util_keep_rect_inside(rect(95, 5, 10, 10), 0, 0, 100, 100),
       "90,5,10,10"},
      {"keep left", util_keep_rect_inside(rect(-5, -5, 10, 10), 0, 0, 100, 100),
       "0,0,10,10"},
      {"keep too big",
       util_keep_rect_inside(rect(50, 50, 200, 10), 0, 0, 100, 100),
       "0,50,200,10"},
      {"clip", util_clip_rect(rect(-5, 5, 20, 200), 0, 0, 10, 100),
       "0,5,10,95"},
      {"clip outside", util_clip_rect(rect(50, 0, 10, 10), 0, 0, 10, 10),
       "50,0,0,10"},
      {"intersect", util_intersect_rects(a, b), "5,5,5,5"},
      {"intersect none", util_intersect_rects(a, rect(20, 0, 5, 5)),
       "20,0,0,5"},
      {"intersect empty a", util_intersect_rects(empty, a), "3,3,0,4"},
      {"intersect empty b", util_intersect_rects(a, empty), "3,3,0,4"},
      {"union", util_union_rects(a, b), "0,0,15,15"},
      {"union empty", util_union_rects(empty, b), "5,5,10,10"},
      {"union far",
       util_union_rects(rect(-32768, 0, 1, 1), rect(32000, 0, 767, 1)),
       "-32768,0,65535,1"},
      {"subtract top",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 5, 10, 10)),
       "0,15,10,15"},
      {"subtract at top",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 10, 10, 5)),
       "0,15,10,15"},
      {"subtract bottom",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 25, 10, 10)),
       "0,10,10,15"},
      {"subtract whole",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 0, 10, 50)),
       "0,30,10,0"},
      {"subtract below",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 100, 10, 5)),
       "0,10,10,20"},
      {"subtract left",
       util_subtract_rect(rect(10, 0, 20, 10), rect(0, 0, 15, 10)),
       "15,0,15,10"},
      {"subtract right",
       util_subtract_rect(rect(10, 0, 20, 10), rect(25, 0, 15, 10)),
       "10,0,15,10"},
      {"subtract other",
       util_subtract_rect(rect(10, 0, 20, 10), rect(11, 1, 5, 5)),
       "10,0,20,10"},
      {"inset 5 of 6", util_inset_rect(rect(0, 0, 6, 20), 5), "5,5,0,10"},
      {"inset grow", util_inset_rect(rect(0, 0, 6, 20), -2), "-2,-2,10,24"},
      {"inset grow clamp", util_inset_rect(rect(0, 0, 65530, 1), -10),
       "-10,-10,65535,21"},
      {"scale up", util_scale_rect(rect(1, -2, 3, 4), 2), "2,-4,6,8"},
      {"scale down", util_scale_rect(rect(10, -20, 30, 41), -2), "5,-10,15,20"},
      {"scale clamp", util_scale_rect(rect(30000, 0, 40000, 1), 2),
       "32767,0,65535,2"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(c.got), c.want) << c.what;
}
