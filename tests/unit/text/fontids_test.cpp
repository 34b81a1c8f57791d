// Font family numbers of exchanged styled text: classic numbers for the
// classic families, stable numbers for any other name, and back.
#include <gtest/gtest.h>

#include "text/fontids.h"

namespace {

TEST(FontIds, ClassicAndOtherFamilies) {
  EXPECT_EQ(text_fontid("Helvetica"), 21);
  EXPECT_EQ(text_fontid("COURIER"), 22);
  EXPECT_EQ(text_fontid("times"), 20);
  EXPECT_EQ(text_fontid("Geneva"), 3);
  EXPECT_EQ(text_fontid(""), 0);
  EXPECT_STREQ(text_fontname(21), "Helvetica");
  uint16_t dejavu = text_fontid("DejaVu Sans");
  EXPECT_GE(dejavu, 1024);
  EXPECT_EQ(text_fontid("dejavu sans"), dejavu);  // any case, one number
  EXPECT_STREQ(text_fontname(dejavu), "DejaVu Sans");
  uint16_t serif = text_fontid("DejaVu Serif");
  EXPECT_NE(serif, dejavu);
  EXPECT_STREQ(text_fontname(serif), "DejaVu Serif");
  EXPECT_EQ(text_fontname(1), nullptr);
  // The number comes from the name alone: the same in every run (FNV-1a
  // of "dejavu sans" into 1024..32767).
  uint32_t h = 2166136261u;
  for (const char *p = "dejavu sans"; *p; p++)
    h = (h ^ (unsigned char)*p) * 16777619u;
  EXPECT_EQ(dejavu, 1024 + h % (32768 - 1024));
}

}  // namespace
