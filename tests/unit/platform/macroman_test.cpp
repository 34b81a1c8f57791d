#include "platform/macroman.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interpreter/valueholder.h"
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

// The text rule: valid UTF-8 as a whole becomes Mac OS Roman, anything
// else stays byte for byte; engine text goes out as UTF-8.
TEST(MacRoman, TextFromTheSystem) {
  struct Case {
    const char *in;
    const char *engine;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\x8E"},                  // UTF-8: converted
      {"caf\xE9", "caf\xE9"},                      // Latin-1: byte for byte
      {"\xC3\xA9 and \xE9", "\xC3\xA9 and \xE9"},  // one bad byte keeps all
      {"\xE2\x86\x92", "?"},  // valid, but not in Mac OS Roman
      {"\xEF\xBB\xBF", "?"},  // a lone byte-order mark
      {"x\xC3", "x\xC3"},     // cut at the end
  };
  for (const Case &c : cases) {
    std::string s = c.in;
    sys_textfromsystem(s);
    EXPECT_EQ(s, c.engine) << c.in;
  }
  DzValueHolder h;
  h.copystring("\xC3\xBC"
               "ber",
               5);
  sys_textfromsystem(h);
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), "\x9F"
                                                 "ber");
  EXPECT_EQ(sys_texttosystem(std::string("\x9F"
                                         "ber")),
            "\xC3\xBC"
            "ber");
  std::string store;
  DzSlice ascii("ascii", 5);
  EXPECT_EQ(sys_texttosystem(ascii, store).ptr, ascii.ptr);  // no copy
}

// A reader of n characters learns how many more bytes it needs.
TEST(MacRoman, Utf8ScanCountsWholeCharacters) {
  struct Case {
    const char *bytes;
    size_t chars, scanned, pending;
  } cases[] = {
      {"abc", 3, 3, 0},
      {"a\xC3\xA9", 2, 3, 0},
      {"a\xC3", 1, 1, 1},     // e acute cut after its first byte
      {"\xE2\x82", 0, 0, 1},  // the euro sign lacks one byte
      {"\xF0\x9F", 0, 0, 2},  // an emoji lacks two
      {"\xC3"
       "a",
       2, 2, 0},              // a broken sequence counts byte by byte
      {"\xE0\x80", 2, 2, 0},  // an overlong start can never finish
      {"\xFF", 1, 1, 0},
  };
  for (const Case &c : cases) {
    size_t chars = 0, pending = 0;
    size_t scanned = sys_utf8scan(c.bytes, strlen(c.bytes), chars, pending);
    EXPECT_EQ(chars, c.chars) << c.bytes;
    EXPECT_EQ(scanned, c.scanned) << c.bytes;
    EXPECT_EQ(pending, c.pending) << c.bytes;
  }
}
