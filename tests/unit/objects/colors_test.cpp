// Colour texts: the channels each form gives (a script sees only the text
// it set, or the numbers of a numeric form).
#include <gtest/gtest.h>

#include <string>
#include <strings.h>

#include "objects/colors.h"
#include "objects/display.h"

namespace {

// One text and what parsecolor must make of it. When ok is false the channels and the name are not
// compared.
struct ColorCase {
  const char *text;
  bool ok;
  uint16_t red, green, blue;
  const char *name;  // what parsecolor keeps
};

// A channel of 8 bits is widened by 257, so 255 becomes 65535, and 300 wraps to 77100 - 65536 =
// 11564. A three-digit # form repeats each digit four times: #123 gives 0x1111 for red. Single
// numbers from 1 to 215 fit a cube counted down from white in steps of 51, blue fastest: 6 is five
// steps of blue, 255 - 5 * 51 = 0, which leaves yellow.
const ColorCase cases[] = {
    {"Black", true, 0, 0, 0, "Black"},
    {"white", true, 65535, 65535, 65535, "white"},
    {"RED", true, 65535, 0, 0, "RED"},
    {"Green", true, 0, 65535, 0, "Green"},
    {"Blue", true, 0, 0, 65535, "Blue"},
    {"Yellow", true, 65535, 65535, 0, "Yellow"},
    {"Cyan", true, 0, 65535, 65535, "Cyan"},
    {"Gray", true, 190 * 257, 190 * 257, 190 * 257, "Gray"},
    {"Gray0", true, 0, 0, 0, "Gray0"},
    {"Gray100", true, 65535, 65535, 65535, "Gray100"},
    {"Gray50", true, 116 * 257, 113 * 257, 112 * 257, "Gray50"},
    {"DarkGray", true, 169 * 257, 169 * 257, 169 * 257, "DarkGray"},
    {"Magenta", true, 244 * 257, 62 * 257, 65535, "Magenta"},
    {"Orange", true, 248 * 257, 122 * 257, 23 * 257, "Orange"},
    {"Navy", true, 0, 0, 128 * 257, "Navy"},
    {"AliceBlue", true, 239 * 257, 247 * 257, 65535, "AliceBlue"},
    {"light gray", true, 211 * 257, 211 * 257, 211 * 257, "light gray"},
    {"#f00", true, 65535, 0, 0, "#f00"},
    {"#ff0000", true, 65535, 0, 0, "#ff0000"},
    {"#ffff00000000", true, 65535, 0, 0, "#ffff00000000"},
    {"#123", true, 0x1111, 0x2222, 0x3333, "#123"},
    {"#ABC", true, 43690, 48059, 52428, "#ABC"},
    {"#abc", true, 43690, 48059, 52428, "#abc"},
    {"#12345", false, 0, 0, 0, ""},
    {"#ggg", false, 0, 0, 0, ""},
    {"10,20,30", true, 10 * 257, 20 * 257, 30 * 257, ""},
    {"300,0,0", true, (uint16_t)(300 * 257), 0, 0, ""},
    {"10,20", false, 0, 0, 0, ""},
    {"1", true, 65535, 65535, 65535, ""},
    {"0", true, 65535, 65535, 65535, ""},
    {"6", true, 65535, 65535, 0, ""},
    {"215", true, 0, 0, 51 * 257, ""},
    {"216", true, 238 * 257, 0, 0, ""},
    {"246", true, 238 * 257, 238 * 257, 238 * 257, ""},
    {"300", true, 0, 0, 0, ""},
    {"nocolor", false, 0, 0, 0, ""},
    {"", false, 0, 0, 0, ""},
};

TEST(Colors, FormsGiveTheirChannels) {
  for (const ColorCase &c : cases) {
    DzColor color;
    // The old text tells two results apart: a refused colour leaves the name alone, while an
    // accepted numeric form empties it.
    std::string name = "old";
    bool ok = DzDisplay::parsecolor(DzSlice::fromcstr(c.text), color, &name);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!ok) {
      EXPECT_EQ(name, "old") << c.text;
      continue;
    }
    EXPECT_EQ(color.red, c.red) << c.text;
    EXPECT_EQ(color.green, c.green) << c.text;
    EXPECT_EQ(color.blue, c.blue) << c.text;
    EXPECT_EQ(color.flags, DZ_COLOR_RGB) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(Colors, TableIsSortedForBinarySearch) {
  ASSERT_EQ(Dzncolornames, 552u);
  for (size_t i = 1; i < Dzncolornames; i++) {
    // Strictly less, ignoring case, also refuses two entries that differ only in case; a binary
    // search needs this same order.
    EXPECT_LT(strcasecmp(Dzcolornames[i - 1].name, Dzcolornames[i].name), 0)
        << Dzcolornames[i].name;
    DzColor c;
    EXPECT_TRUE(
        DzDisplay::lookupcolor(DzSlice::fromcstr(Dzcolornames[i].name), c));
  }
}

TEST(Colors, ListLinesFillSlots) {
  DzColor colors[8];
  std::string names[8];
  // An empty line uses up a slot without setting it, so 1,2,3 lands in slot 2 with red 1 * 257 =
  // 257, and slot 1 keeps flags 0.
  EXPECT_TRUE(DzDisplay::parsecolors(DzSlice::fromcstr("red\n\n1,2,3"), colors,
                                     names, 8));
  EXPECT_EQ(colors[0].flags, DZ_COLOR_RGB);
  EXPECT_EQ(names[0], "red");
  EXPECT_EQ(colors[1].flags, 0);
  EXPECT_EQ(colors[2].red, 257);
  EXPECT_EQ(colors[3].flags, 0);
  EXPECT_FALSE(
      DzDisplay::parsecolors(DzSlice::fromcstr("red\nnope"), colors, names, 8));
  // The first line, red, is valid, yet its name is empty afterwards: one bad line clears what the
  // lines before it gave.
  EXPECT_EQ(names[0], "");
}

}  // namespace
