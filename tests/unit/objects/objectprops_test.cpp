// Object services no script reaches yet: placing an object next to a
// rectangle.
#include <gtest/gtest.h>

#include "objects/object.h"

namespace {

TEST(ObjectPlace, NextToARectangle) {
  struct Case {
    uint16_t h, v;
    int16_t x, y;
  } cases[] = {
      {1, 6, 80, 90},     // left of it, above it
      {2, 7, 100, 100},   // edges aligned with its left and top
      {3, 8, 115, 110},   // centred: the halving rounds down
      {4, 9, 130, 120},   // right and bottom edges aligned
      {5, 10, 150, 130},  // right of it, below it
      {0, 11, 10, 10},    // other codes keep the edges
  };
  DzRect target;
  target.x = 100;
  target.y = 100;
  target.width = 50;
  target.height = 30;
  for (const Case &c : cases) {
    DzObject o;
    DzRect r;
    r.x = 10;
    r.y = 10;
    r.width = 20;
    r.height = 10;
    o.setrect(r);
    o.positionrel(target, c.h, c.v);
    EXPECT_EQ(o.getrect().x, c.x) << c.h;
    EXPECT_EQ(o.getrect().y, c.y) << c.v;
  }
}

}  // namespace
