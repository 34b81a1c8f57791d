#include "platform/macroman.h"

#include <gtest/gtest.h>

#include "platformtestutil.h"

// Every byte of Mac OS Roman turns into the UTF-8 iconv gives, except the
// two where glibc keeps an older mapping (0xC6 as Greek Delta, 0xF0 as a
// different private-use character); we follow Apple's table there.
TEST(MacRoman, HighHalfMatchesIconv) {
  PlatformTestDir dir;
  for (int b = 0x80; b <= 0xFF; b++) {
    if (b == 0xC6 || b == 0xF0)
      continue;
    std::string in(1, (char)b);
    platformtest_write(dir.file("in"), in);
    std::string expected = platformtest_run("iconv -f MACINTOSH -t UTF-8 " +
                                            dir.file("in"));
    EXPECT_EQ(sys_macromantoutf8(in), expected) << "byte " << b;
    EXPECT_EQ(sys_utf8tomacroman(expected), in) << "byte " << b;
  }
  EXPECT_EQ(sys_macromantoutf8(std::string("\xC6\xF0")),
            "\xE2\x88\x86\xEF\xA3\xBF");
  // glibc's forms of those two still come back to the same bytes.
  EXPECT_EQ(sys_utf8tomacroman("\xCE\x94\xEE\x80\x9E"), "\xC6\xF0");
}

TEST(MacRoman, WholeTextRoundTripsAndAgreesWithIconv) {
  std::string all;
  for (int b = 1; b < 256; b++)
    if (b != 0xC6 && b != 0xF0)
      all += (char)b;
  PlatformTestDir dir;
  std::string utf8 = sys_macromantoutf8(all);
  platformtest_write(dir.file("u"), utf8);
  EXPECT_EQ(platformtest_run("iconv -f UTF-8 -t MACINTOSH " + dir.file("u")),
            all);
  EXPECT_EQ(sys_utf8tomacroman(utf8), all);
}

TEST(MacRoman, MissingAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char *utf8;
    const char *macroman;
  } cases[] = {
      {"\xE4\xB8\xAD", "?"},          // a CJK character
      {"a\xF0\x9F\x98\x80z", "a?z"},  // a four-byte emoji: one "?"
      {"\xFF\xFE", "??"},             // bytes that never start UTF-8
      {"\xC3", "?"},                  // cut sequence
      {"\xC0\xAF", "??"},             // overlong "/"
      {"\xED\xA0\x80", "???"},        // a surrogate
      {"caf\xC3\xA9", "caf\x8E"},     // e acute
  };
  for (const Case &c : cases)
    EXPECT_EQ(sys_utf8tomacroman(c.utf8), c.macroman) << c.utf8;
}

TEST(MacRoman, ShortDestinationStopsAtWholeCharacters) {
  char out[4];
  // "a" then e acute (2 bytes) then the dagger (3 bytes): only "a" + e fit.
  size_t n = sys_macromantoutf8("a\x8E\xA0", 3, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "a\xC3\xA9");
  char mr[2];
  EXPECT_EQ(sys_utf8tomacroman("abc", 3, mr, sizeof mr), 2u);
}
