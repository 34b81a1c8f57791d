// The brush, eraser and spray cursors are the shapes those tools paint
// with, and come back after the display makes its cursor table again.
#include <gtest/gtest.h>

#include "graphics/softdisplay.h"
#include "images/brushes.h"
#include "interpreter/globalprops.h"

namespace {

struct Shown {
  DzSoftDisplay display;
  DzDrawable *window = nullptr;
  DzDisplay *saved = Dzscreen;
  Shown() {
    display.open();
    Dzscreen = &display;
    window = display.createwindow(DzRect{0, 0, 40, 40}, 1, "cursor");
    brush_reset();
  }
  ~Shown() {
    brush_reset();
    for (DzCursor &c : Dzcursors)
      c = nullptr;
    Dzscreen = saved;
  }
  const DzSoftDisplay::Cursor *show(int number) {
    display.setcursor(window, Dzcursors[number]);
    return display.currentcursor();
  }
};

TEST(BrushCursors, TheToolsCursorsAreTheirShapes) {
  Shown s;
  brush_cursors();
  // The eraser: a square of 16, black all over.
  const DzSoftDisplay::Cursor *eraser = s.show(4);
  ASSERT_NE(eraser, nullptr);
  EXPECT_EQ(eraser->shape, DzSoftDisplay::IMAGE);
  for (int y = 0; y < 16; y++) {
    EXPECT_EQ(eraser->mask[y], 0xffff) << y;
    EXPECT_EQ(eraser->image[y], 0xffff) << y;
  }
  // The brush: a disc of 8 shown at 16, clear at its corners, solid
  // across its middle, its picture where its mask is.
  const DzSoftDisplay::Cursor *brush = s.show(2);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->shape, DzSoftDisplay::IMAGE);
  EXPECT_EQ(brush->mask[0] & 0xc003, 0);
  EXPECT_EQ(brush->mask[15] & 0xc003, 0);
  EXPECT_EQ(brush->mask[8], 0xffff);
  for (int y = 0; y < 16; y++)
    EXPECT_EQ(brush->image[y], brush->mask[y]) << y;
  // The spray: scattered dots, neither empty nor full.
  const DzSoftDisplay::Cursor *spray = s.show(3);
  ASSERT_NE(spray, nullptr);
  EXPECT_EQ(spray->shape, DzSoftDisplay::IMAGE);
  int dots = 0;
  for (int y = 0; y < 16; y++)
    dots += __builtin_popcount(spray->mask[y]);
  EXPECT_GT(dots, 8);
  EXPECT_LT(dots, 200);
}

TEST(BrushCursors, MadeAgainAfterTheTableIs) {
  Shown s;
  brush_cursors();
  s.display.resetcursors();
  EXPECT_EQ(s.show(2)->shape, DzSoftDisplay::ARROW);
  brush_cursors();
  EXPECT_EQ(s.show(2)->shape, DzSoftDisplay::IMAGE);
  // Unchanged shapes keep their cursors.
  DzCursor before = Dzcursors[4];
  brush_cursors();
  EXPECT_EQ(Dzcursors[4], before);
}

}  // namespace
