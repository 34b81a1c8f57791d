// The parts of a packed text style: weight, width and slant names and the
// parsers of single words that the styled-text readers use.
#include <gtest/gtest.h>

#include "objects/textattrs.h"

namespace {

DzSlice word(const char *s) { return DzSlice::fromcstr(s); }

TEST(TextAttrNames, PartsOfAStyleWord) {
  struct Case {
    uint16_t style;
    const char *weight, *width, *slant, *letter;
  } cases[] = {
      {0x55, "medium", "normal", "", "r"},
      {0x157, "bold", "normal", "italic", "i"},
      {0x335, "medium", "condensed", "italic", "i"},  // italic wins
      {0x200, "undefined", "undefined", "oblique", "o"},
      {0xfc, "undefined", "undefined", "", "r"},  // 12 and 15
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(text_weightname(c.style), c.weight) << c.style;
    EXPECT_STREQ(text_widthname(c.style), c.width) << c.style;
    EXPECT_STREQ(text_slantname(c.style), c.slant) << c.style;
    EXPECT_STREQ(text_slantletter(c.style), c.letter) << c.style;
  }
  uint16_t s = 0x55;
  EXPECT_TRUE(text_parseweight(s, word("ExtraBold")));
  EXPECT_TRUE(text_parsewidth(s, word("expanded")));
  EXPECT_TRUE(text_parseslant(s, word("OBLIQUE")));
  EXPECT_EQ(s, 0x278);
  EXPECT_FALSE(text_parseweight(s, word("expanded")));
  EXPECT_FALSE(text_parsewidth(s, word("bold")));
  EXPECT_FALSE(text_parseslant(s, word("upright")));
  EXPECT_EQ(s, 0x278);
  EXPECT_EQ(text_getweight(s), 8);
  EXPECT_EQ(text_getwidth(s), 7);
}

}  // namespace
