#include "platform/encodings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Lead bytes agree with iconv: a lead byte followed by a common trail byte
// makes one character of the set's encoding, a byte that is no lead byte
// on its own is one character (or none) by itself.
TEST(Encodings, LeadBytesAgreeWithIconv) {
  struct Row {
    uint16_t charset;
    const char *iconvname;
  } rows[] = {{2, "CP932"}, {3, "BIG5"}, {4, "CP949"}, {13, "GBK"}};
  for (const Row &r : rows) {
    for (int b : {0x41, 0x80, 0x81, 0x9F, 0xA1, 0xB0, 0xE0, 0xFC, 0xFE}) {
      char cmd[160];
      // two bytes: a lead byte and "A" (a trail byte in all four) make one
      // character, which is then printed as UTF-32 (4 bytes)
      snprintf(cmd, sizeof cmd,
               "printf '\\%03o\\101' | iconv -f %s -t UTF-32LE 2>/dev/null "
               "| wc -c",
               b, r.iconvname);
      FILE *p = popen(cmd, "r");
      ASSERT_NE(p, nullptr);
      int n = 0;
      if (fscanf(p, "%d", &n) != 1)
        n = 0;
      pclose(p);
      if (n == 0)
        continue;  // neither reading: not a case to judge
      EXPECT_EQ(sys_isleadbyte(r.charset, (uint8_t)b), n == 4)
          << r.iconvname << " byte " << b;
    }
  }
  EXPECT_FALSE(sys_isleadbyte(0, 0x81));
  EXPECT_FALSE(sys_isleadbyte(7, 0xC0));
}

TEST(Encodings, TheLanguageTableAnswersInItsOrder) {
  EXPECT_EQ(sys_languagetoscript(8), 7);  // Turkish is written as Cyrillic
  EXPECT_EQ(sys_languagetoscript(13), 25);
  EXPECT_EQ(sys_languagetoscript(99), 0);
  EXPECT_EQ(sys_scripttolanguage(7), 7);  // the first of four rows
  EXPECT_EQ(sys_scripttolanguage(29), 11);
  EXPECT_EQ(sys_scripttolanguage(0), 0);
  EXPECT_EQ(sys_scripttolanguage(126), 17);
}
