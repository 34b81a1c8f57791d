/*
 * Exercises three helpers: one splits a bit mask into shift and length, one writes a colour as
 * text, one reads a colour from a value. The parse test reuses one holder and one name, so the
 * order of its steps matters.
 */
#include "interpreter/util_color.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

TEST(UtilGeometryRects, MaskShiftLength) {
  struct Case {
    uint32_t mask;
    uint16_t shift, length;
  };
  // Length counts only the lowest run of set bits: 0xF0F0 gives 4, not 8. A zero mask gives shift
  // 32.
  const Case cases[] = {{0x00FF0000, 16, 8}, {0xFF, 0, 8},
                        {0x80000000, 31, 1}, {0, 32, 0},
                        {0xF0F0, 4, 4},      {0xFFFFFFFF, 0, 32}};
  for (const Case &c : cases) {
    uint16_t shift, length;
    util_mask_shift_length(c.mask, shift, length);
    EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
    EXPECT_EQ(length, c.length) << std::hex << c.mask;
  }
}

TEST(UtilGeometryColors, ColorToText) {
  DzValueHolder ep;
  DzColor c;
  c.red = 255 * 257;
  // The high byte decides: 0x80FF prints as 128.
  c.green = 0x80FF;
  c.blue = 0;
  util_color_to_text(ep, nullptr, c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "255,128,0");
  util_color_to_text(ep, "", c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "255,128,0");
  util_color_to_text(ep, "red", c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "red");
}

TEST(UtilColor, ParseKeepsTheNameOrFails) {
  DzColor c;
  std::string name = "old";
  DzValueHolder vh;
  vh.setstring(DzSlice::fromcstr("Navy"));
  ASSERT_TRUE(util_parse_color(c, name, vh, 3, 4));
  EXPECT_EQ(name, "Navy");
  EXPECT_EQ(c.blue, 128 * 257);
  vh.setnumber(6);
  ASSERT_TRUE(util_parse_color(c, name, vh, 3, 4));
  // A number brings no name, so the earlier Navy must go.
  EXPECT_EQ(name, "");
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.blue, 0);
  // The error list is global; emptying it first leaves only this failure in the text.
  Dzexecerrors.clear();
  vh.setstring(DzSlice::fromcstr("nocolor"));
  EXPECT_FALSE(util_parse_color(c, name, vh, 3, 4));
  EXPECT_EQ(std::string(Dzexecerrors.gettext().ptr, Dzexecerrors.gettext().len),
            "415,3,4,nocolor");
  Dzexecerrors.clear();
}
