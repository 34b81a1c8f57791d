// Dashed strokes: the dash lengths cut polylines into the pieces that are
// on, from the pattern's start (less the offset) for every polyline, and a
// piece turns corners as one polyline.
#include <gtest/gtest.h>

#include <string>

#include "graphics/rasterizer.h"

namespace {

// Adds one polyline of whole-pixel points.
void addline(DzPolylines &lines, std::initializer_list<int32_t> xy) {
  ASSERT_TRUE(gfx_intarray_grow(lines.counts, 1));
  ASSERT_TRUE(gfx_intarray_grow(lines.points, (uint32_t)xy.size()));
  for (int32_t v : xy)
    lines.points.items[lines.points.count++] = v * 256;
  lines.counts.items[lines.counts.count++] = (int32_t)xy.size() / 2;
}

// The pieces as "x,y x,y|..." in pixels.
std::string pieces(const DzPolylines &lines) {
  std::string s;
  const int32_t *p = lines.points.items;
  for (uint32_t i = 0; i < lines.counts.count; i++) {
    if (i)
      s += "|";
    for (int32_t j = 0; j < lines.counts.items[i]; j++, p += 2)
      s += (j ? " " : "") + std::to_string(p[0] / 256) + "," +
           std::to_string(p[1] / 256);
  }
  return s;
}

TEST(Dashes, CutPolylinesIntoThePiecesThatAreOn) {
  struct Case {
    std::initializer_list<uint8_t> dashes;
    uint16_t offset;
    const char *want;
  } cases[] = {
      {{3, 2}, 0, "0,0 3,0|5,0 8,0|20,0 20,3|20,5 20,8"},
      {{3, 2}, 1, "0,0 2,0|4,0 7,0|9,0 10,0|20,0 20,2|20,4 20,7|20,9 20,10"},
      // an odd count goes on alternating: on 0, off 4, on 2, off 0, on 4 ...
      {{0, 4, 2}, 0, "4,0 6,0|6,0 10,0|20,4 20,6|20,6 20,10"},
      {{12, 1}, 0, "0,0 10,0|20,0 20,10"},
  };
  for (const Case &c : cases) {
    DzPolylines in, out;
    addline(in, {0, 0, 10, 0});
    addline(in, {20, 0, 20, 10});
    std::vector<uint8_t> d(c.dashes);
    ASSERT_TRUE(
        gfx_dashpolylines(in, d.data(), (uint16_t)d.size(), c.offset, out));
    EXPECT_EQ(pieces(out), c.want);
  }
  // a dash turns the corner as one polyline
  DzPolylines corner, out;
  addline(corner, {0, 0, 2, 0, 2, 4});
  const uint8_t d[2] = {3, 1};
  ASSERT_TRUE(gfx_dashpolylines(corner, d, 2, 0, out));
  EXPECT_EQ(pieces(out), "0,0 2,0 2,1|2,2 2,4");
  // lengths adding up to nothing are refused
  const uint8_t zero[2] = {0, 0};
  DzPolylines none;
  EXPECT_FALSE(gfx_dashpolylines(corner, zero, 2, 0, none));
}

}  // namespace
