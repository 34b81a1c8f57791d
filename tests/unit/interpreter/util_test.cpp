/*
 * Checks the interpreter's shared helpers: random numbers, reading and writing numbers, text
 * search, chunk lookup, line splitting, sorting, array resizing, the lock globals and byte
 * counting. Many tests run a table of cases; others compare the result with an independent one,
 * such as snprintf, drand48, std::stable_sort or a plain loop, over many generated inputs. Those
 * inputs come from fixed seeds, so a failure can be repeated. The fixture calls util_reset_globals
 * before and after each test, because the random seed and the locks are global and would otherwise
 * carry over into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/util.h"
#include "interpreter/util_count.h"
#include "interpreter/valueholder.h"

namespace {

// For plain texts; a text that holds a NUL byte builds its slice with an explicit length instead.
DzSlice sl(const char *s) { return DzSlice::fromcstr(s); }
std::string str(DzSlice s) { return std::string(s.ptr ? s.ptr : "", s.len); }

class UtilTest : public ::testing::Test {
protected:
  void SetUp() override { util_reset_globals(); }
  void TearDown() override { util_reset_globals(); }
};

// The generator must give glibc's srand48/drand48 sequence for every seed.
TEST_F(UtilTest, RandomMatchesGlibcDrand48) {
  const int32_t seeds[] = {42, 0, 1, -1, INT32_MIN, INT32_MAX, 123456789};
  for (int32_t seed : seeds) {
    // The seed travels through the global, so it has to be set before util_seed_random is called.
    Dzrandomseed = seed;
    util_seed_random();
    srand48(seed);
    // Equality is exact. Each number depends on the state left by the one before, so the first
    // difference ends the test.
    for (int i = 0; i < 1000; i++)
      ASSERT_EQ(util_random_unit(), drand48()) << "seed " << seed << " #" << i;
  }
}

TEST_F(UtilTest, RandomIntegersFromSeed42) {
  Dzrandomseed = 42;
  util_seed_random();
  // The fraction is scaled by the range, giving 0 to 9: seed 42 starts near 0.7445, which becomes
  // 7.
  const int32_t expected[] = {7, 3, 1, 4, 0};
  for (int32_t e : expected)
    EXPECT_EQ(util_random(10), e);
  // Unseeded, the state is drand48's standard start.
  util_reset_globals();
  // One step of the generator by hand: multiply, add 11, keep 48 bits, divide by 2 to the 48th.
  // The product overflows 64 bits, but unsigned wrap-around leaves the low 48 bits right.
  EXPECT_DOUBLE_EQ(
      util_random_unit(),
      (double)((0x1234ABCD330EULL * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1)) /
          281474976710656.0);
}

TEST_F(UtilTest, InitFillsQuarterCircle) {
  util_init();
  EXPECT_EQ(Dzquartercircle[0][0], 0);
  EXPECT_EQ(Dzquartercircle[0][1], 0);
  // Entry i stands for an angle of i * 9 degrees, so entry 5 is 45 degrees: 0.7071 * 32767 is
  // about 23169.8, cut to 23169. The second column is 32767 minus the cosine part and so also
  // starts at 0.
  EXPECT_EQ(Dzquartercircle[5][0], (int16_t)(sin(M_PI / 4) * 32767));
  EXPECT_EQ(Dzquartercircle[9][1],
            (int16_t)(32767 - cos(9 * M_PI / 20) * 32767));
}

// Decimal digits are refused before the number can overflow: 2147483640 passes, while 2147483647
// stops with 214748364 read and the 7 left, although it would fit. Hex digits have no such check:
// 0xffffffff becomes -1, and the ninth digit of 0x100000000 pushes the 1 out and leaves 0.
TEST_F(UtilTest, ScanInteger) {
  struct Row {
    const char *text;
    // 0 stands for no delimiter. With a comma given, a blank alone also separates two numbers, as
    // in "10 20", and blanks around the comma are skipped.
    char delim;
    // anyfraction accepts and drops the digits after the point; without it only zeros may follow,
    // so 12.000 passes and 12.5 does not. octal reads 012 as 10, but 09 stays decimal because 9 is
    // no octal digit.
    bool anyfraction, octal;
    bool ok;
    int32_t value;
    // What is left unread. A scan that fails stops at the character it could not use, so --5
    // leaves -5.
    const char *rest;
  } rows[] = {
      {"  12  ", 0, false, false, true, 12, ""},
      {"-12", 0, false, false, true, -12, ""},
      {"+7", 0, false, false, true, 7, ""},
      {"-", 0, false, false, false, 0, ""},
      {"   ", 0, false, false, false, 0, ""},
      {"--5", 0, false, false, false, 0, "-5"},
      {"0x1F", 0, false, false, true, 31, ""},
      {"0xffffffff", 0, false, false, true, -1, ""},
      {"0x100000000", 0, false, false, true, 0, ""},
      {"0x", 0, false, false, false, 0, "x"},
      {"012", 0, false, true, true, 10, ""},
      {"012", 0, false, false, true, 12, ""},
      {"09", 0, false, true, true, 9, ""},
      {"2147483640", 0, false, false, true, 2147483640, ""},
      {"2147483647", 0, false, false, false, 214748364, "7"},
      {"2147483648", 0, false, false, false, 214748364, "8"},
      {"12.000", 0, false, false, true, 12, ""},
      {"12.5", 0, false, false, false, 12, "5"},
      {"12.5", 0, true, false, true, 12, ""},
      {".", 0, false, false, false, 0, ""},
      {"5.", 0, false, false, true, 5, ""},
      {"10, 20", ',', false, false, true, 10, "20"},
      {"10 ,20", ',', false, false, true, 10, "20"},
      {"10 20", ',', false, false, true, 10, "20"},
      {"12abc", 0, false, false, false, 12, "abc"},
  };
  for (const Row &r : rows) {
    const char *p = r.text;
    uint32_t len = (uint32_t)strlen(r.text);
    bool ok;
    // p and len are moved past what was read, so a caller can go on to the next number with the
    // same variables.
    int32_t v = util_scan_integer(p, len, r.delim, ok, r.anyfraction, r.octal);
    EXPECT_EQ(ok, r.ok) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
    EXPECT_EQ(std::string(p, len), r.rest) << r.text;
  }
}

// Reals take texts that the integer scanner refuses, such as 2147483647. The names inf and nan
// fail, although strtod reads them, and so does 1e999, which overflows a double.
TEST_F(UtilTest, TextToReal) {
  struct Row {
    const char *text;
    // When set, a leading 0 means octal, so 010 is 8 and 017 is 15. Otherwise it has no effect,
    // and 007 is 7.
    bool octals;
    bool ok;
    double value;
  } rows[] = {
      {" 12 ", false, true, 12},
      {"0x1F", false, true, 31},
      {"0x", false, false, 0},
      {"0xg", false, false, 0},
      {"010", false, true, 10},
      {"010", true, true, 8},
      {"1e3", false, true, 1000},
      {".5", false, true, 0.5},
      {"5.", false, true, 5},
      {".", false, false, 0},
      {"+-5", false, false, 0},
      {"--5", false, false, 0},
      {"12abc", false, false, 0},
      {"12.5", false, true, 12.5},
      {" 12.5 ", false, true, 12.5},
      {"12 34", false, false, 0},
      {"2147483647", false, true, 2147483647.0},
      {"2147483648", false, true, 2147483648.0},
      {"-3.5e-2", false, true, -0.035},
      {"inf", false, false, 0},
      {"-Infinity", false, false, 0},
      {"nan", false, false, 0},
      {"1e999", false, false, 0},
      // plain digits, read without the scanner up to nine of them
      {"7", false, true, 7},
      {"0", true, true, 0},
      {"007", false, true, 7},
      {"017", true, true, 15},
      {"999999999", false, true, 999999999},
      {"9999999999", false, true, 9999999999.0},
      {"12:", false, false, 0},
      {"1/", false, false, 0},
      // a comma after the digits is no number
      {"2024,5,1", false, false, 0},
      {"10,", false, false, 0},
      {"0x1F,2", false, false, 0},
      {"1.5,2", false, false, 0},
      {"-,1", false, false, 0},
      {"12 ,3", false, false, 0},
  };
  for (const Row &r : rows) {
    double d = -999;
    EXPECT_EQ(util_text_to_real(sl(r.text), d, r.octals), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(d, r.value) << r.text;
    }
  }
  // A NUL byte inside the text is not white space.
  double d;
  // The literal is in two parts because \07 would be read as a single octal escape. Five bytes are
  // passed, the NUL and the 7 included.
  EXPECT_FALSE(util_text_to_real(DzSlice("1.5\0"
                                         "7",
                                         5),
                                 d, false));
  // Only the first 383 characters are judged.
  std::string longtext = "1.5" + std::string(380, ' ') + "junk";
  // 3 + 380 = 383 characters come before the junk, so it starts just beyond the part that is
  // judged.
  EXPECT_TRUE(util_text_to_real(
      DzSlice(longtext.data(), (uint32_t)longtext.size()), d, false));
  EXPECT_EQ(d, 1.5);
  // Nor a comma beyond them, also after a whole number.
  longtext = "15" + std::string(381, ' ') + ",";
  // The comma is at index 383, as in the next case, but after a whole number it is still seen and
  // refused.
  EXPECT_FALSE(util_text_to_real(
      DzSlice(longtext.data(), (uint32_t)longtext.size()), d, false));
  longtext = "1.5" + std::string(380, ' ') + ",";
  EXPECT_TRUE(util_text_to_real(
      DzSlice(longtext.data(), (uint32_t)longtext.size()), d, false));
}

TEST_F(UtilTest, FormatIntegerMatchesPrintf) {
  // Values on both sides of a change in the number of digits, and INT64_MIN, which cannot simply
  // be negated because its magnitude does not fit in an int64_t.
  const int64_t values[] = {0,
                            1,
                            -1,
                            9,
                            10,
                            99,
                            100,
                            -2021,
                            999999999,
                            1000000000,
                            4294967296,
                            -62135596800,
                            INT64_MAX,
                            INT64_MIN,
                            INT64_MIN + 1,
                            1000000000000000000,
                            999999999999999999};
  for (int64_t v : values) {
    char expect[32];
    snprintf(expect, sizeof expect, "%lld", (long long)v);
    // The longest result, INT64_MIN, takes a sign, 19 digits and the terminator, which is 21
    // bytes.
    char buf[21];
    uint32_t n = util_format_integer(buf, v);
    EXPECT_EQ(std::string(buf, n), expect);
    EXPECT_EQ(buf[n], '\0');
  }
}

TEST_F(UtilTest, TextToIntegersPointsRects) {
  int16_t s16;
  EXPECT_TRUE(util_text_to_int16(sl("70000"), s16));
  // The 16-bit readers keep the low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535 below. The
  // signed one also drops a fraction, as in 12.75, while the 32-bit reader refuses 1.5.
  EXPECT_EQ(s16, (int16_t)4464);
  EXPECT_TRUE(util_text_to_int16(sl("12.75"), s16));
  EXPECT_EQ(s16, 12);
  uint16_t u16;
  EXPECT_TRUE(util_text_to_uint16(sl("-1"), u16));
  EXPECT_EQ(u16, 65535);
  int32_t i32;
  EXPECT_FALSE(util_text_to_int32(sl("2147483647"), i32));
  EXPECT_TRUE(util_text_to_int32(sl("-2147483640"), i32));
  EXPECT_EQ(i32, -2147483640);
  EXPECT_FALSE(util_text_to_int32(sl("1.5"), i32));
  uint32_t u32;
  EXPECT_TRUE(util_text_to_uint32(sl("0xFFFFFFFF"), u32));
  EXPECT_EQ(u32, 4294967295u);

  int16_t x, y, a, b, c, d;
  EXPECT_TRUE(util_text_to_point(sl("10, 20"), x, y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  // The count has to match exactly, two numbers for a point and four for a rectangle; too many
  // fail just like too few.
  EXPECT_FALSE(util_text_to_point(sl("10"), x, y));
  EXPECT_FALSE(util_text_to_point(sl("1,2,3"), x, y));
  EXPECT_TRUE(util_text_to_rect(sl("1,2,-3,4"), a, b, c, d));
  EXPECT_EQ(c, -3);
  EXPECT_EQ(d, 4);
  EXPECT_FALSE(util_text_to_rect(sl("1,2,3"), a, b, c, d));
  EXPECT_FALSE(util_text_to_rect(sl("1,2,3,4,5"), a, b, c, d));
}

// A plain cast of a double outside the target range is undefined in C++, so these helpers clamp.
// Inside the range they cut toward zero: 4294967295.5 gives UINT32_MAX and -2147483648.9 gives
// INT32_MIN. NaN is on neither side of the range and gives 0.
TEST_F(UtilTest, RealsToIntegersClampBeyondTheRange) {
  struct Case {
    double in;
    int32_t s;
    uint32_t u;
  } cases[] = {
      {0.0, 0, 0},
      {12.9, 12, 12},
      {-12.9, -12, 0},
      {2147483647.5, INT32_MAX, 2147483647u},
      {2147483648.0, INT32_MAX, 2147483648u},
      {-2147483648.9, INT32_MIN, 0},
      {4294967295.5, INT32_MAX, UINT32_MAX},
      {1e300, INT32_MAX, UINT32_MAX},
      {-1e300, INT32_MIN, 0},
      {HUGE_VAL, INT32_MAX, UINT32_MAX},
      {-HUGE_VAL, INT32_MIN, 0},
      {NAN, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(util_real_to_int32(c.in), c.s) << c.in;
    EXPECT_EQ(util_real_to_uint32(c.in), c.u) << c.in;
  }
}

TEST_F(UtilTest, Booleans) {
  bool b;
  EXPECT_TRUE(util_text_to_boolean(sl("TrUe"), b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(util_text_to_boolean(sl("FALSE"), b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(util_text_to_boolean(sl("yes"), b));
  EXPECT_FALSE(util_text_to_boolean(sl(""), b));
  uint32_t flags = 0x10;
  bool changed;
  // Both mask bits are set, and 0x10, which is outside the mask, stays: 0x10 | 0x3 = 0x13.
  // Repeating the call succeeds again but reports no change.
  EXPECT_TRUE(util_set_flag_from_text(sl("true"), flags, 0x3, changed));
  EXPECT_EQ(flags, 0x13u);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(util_set_flag_from_text(sl("true"), flags, 0x3, changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(util_set_flag_from_text(sl("false"), flags, 0x1, changed));
  EXPECT_EQ(flags, 0x12u);
  EXPECT_FALSE(util_set_flag_from_text(sl("maybe"), flags, 0x1, changed));
  EXPECT_STREQ(util_updown_name(true), "down");
  EXPECT_STREQ(util_updown_name(false), "up");
}

// The width applies before trimming: 3.14159 at width 4 with one decimal is padded to 03.1, while
// 0.5 is written as 0.500000 and then cut to 0.5. Negative values very close to zero lose their
// sign.
TEST_F(UtilTest, FormatReal) {
  struct Row {
    double value;
    uint16_t width, maxd, mind;
    const char *text;
  } rows[] = {
      {0.5, 8, 6, 0, "0.5"},     {10, 8, 6, 0, "10"},
      {-1e-16, 8, 6, 0, "0"},    {-0.000000000000001, 4, 2, 2, "0.00"},
      {2.5, 6, 4, 1, "2.5"},     {3.14159, 4, 1, 1, "03.1"},
      {100, 1, 0, 0, "100"},  // nothing trimmed without decimals
      {1e300, 1, 0, 0, nullptr},
  };
  for (const Row &r : rows) {
    // With a null buffer and size 0 the call allocates 384 bytes, enough for the 301 digits of
    // 1e300. The buffer belongs to the caller, who releases it with delete[].
    char *buf = nullptr;
    uint32_t size = 0;
    uint32_t len = util_format_real(buf, size, r.value, r.width, r.maxd,
                                    r.mind);
    EXPECT_EQ(size, 384u);
    if (r.text) {
      EXPECT_EQ(std::string(buf, len), r.text) << r.value;
    } else {
      char expect[400];
      snprintf(expect, sizeof expect, "%.0f", r.value);
      EXPECT_EQ(std::string(buf, len), expect);
    }
    delete[] buf;
  }
}

// glibc's "%0*.*f" text of the value, trimmed as the engine trims it; a
// text that is a negative zero ("-0", "-0.00") is that of zero instead.
static std::string printftext(double v, int width, int maxd, int mind) {
  char expect[400];
  // Negative values down to about -2.2e-15 are printed as 0.0, so no minus sign appears for them.
  snprintf(expect, sizeof expect, "%0*.*f", width, maxd,
           v < 0.0 && v >= -2.220446049250313e-15 ? 0.0 : v);
  size_t n = util_trim_zeros(expect, (uint16_t)maxd, (uint16_t)mind);
  std::string t(expect, n);
  // Rounding can still leave a signed zero: -0.3 at width 4 without decimals prints -000. Printing
  // 0.0 in its place gives 0000, padded to the full width. The call goes only one level deep,
  // since 0.0 prints no minus sign.
  if (t[0] == '-' && t.find_first_not_of("0.", 1) == std::string::npos)
    return printftext(0.0, width, maxd, mind);
  return t;
}

// Whole numbers take a path of their own; it must give exactly glibc's
// "%0*.*f" text, trimmed, for every format (padding, signs, decimals),
// but for a negative zero.
TEST_F(UtilTest, FormatRealWholeNumbersMatchPrintf) {
  // They include 2 to the 53rd and the number below it, where doubles stop holding every whole
  // number, and -1e-300, which is not whole but prints as zero.
  const double values[] = {0,
                           1,
                           -1,
                           7,
                           10,
                           -10,
                           99,
                           100,
                           12345,
                           -987654,
                           1e15,
                           -4503599627370497.0,
                           9007199254740991.0,
                           9007199254740992.0,
                           -0.0,
                           2147483648.0,
                           1e20,
                           -1e-300};
  // Each is width, most decimals, fewest decimals. In {3, 4, 9} the minimum exceeds the maximum,
  // and both texts must agree there too.
  const uint16_t formats[][3] = {
      {8, 6, 0}, {0, 0, 0},   {1, 0, 0},   {12, 0, 0}, {12, 3, 1}, {5, 2, 2},
      {3, 4, 9}, {20, 10, 3}, {64, 64, 0}, {65, 2, 0}, {2, 65, 1}};
  for (double v : values)
    for (const auto &f : formats) {
      char *buf = nullptr;
      uint32_t size = 0;
      uint32_t len = util_format_real(buf, size, v, f[0], f[1], f[2]);
      EXPECT_EQ(std::string(buf, len), printftext(v, f[0], f[1], f[2]))
          << v << " " << f[0] << "/" << f[1] << "/" << f[2];
      EXPECT_EQ(buf[len], '\0');
      delete[] buf;
    }
}

// Other values with few decimals are rounded in integers: the text must
// be glibc's "%0*.*f", trimmed, also at exact halves, for tiny, negative
// and large values and any bit pattern.
TEST_F(UtilTest, FormatRealFractionsMatchPrintf) {
  // The state must not be 0, because shifts and xors would then keep it 0 for ever.
  uint64_t state = 88172645463325252ull;  // xorshift: the same cases each run
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; i++) {
    uint64_t r = next();
    double v;
    switch (i % 5) {
    case 0:  // any bit pattern
      // Copying the bytes gives a double without breaking the aliasing rules. The result can be
      // infinite or NaN, which is skipped below.
      memcpy(&v, &r, sizeof v);
      break;
    case 1:  // exact halves and quarters at every decimal
      // A whole number up to 4095 divided by a power of two is exact in binary, so 0.125 at two
      // decimals, for example, is a true tie.
      v = std::ldexp((double)(r % 4096), -(int)(next() % 24));
      break;
    case 2:
      // The subtraction wraps in unsigned arithmetic, and the cast to int64_t turns it back into a
      // value from -1000000 to 1000000.
      v = (double)(int64_t)(r % 2000001 - 1000000) / (double)(1 + next() % 997);
      break;
    case 3:
      // Adds half a unit of some decimal place, such as 0.005 for two decimals. In binary that is
      // often slightly above or below the half, and the rounding must notice which.
      v = (double)(r % 100000) + 0.5 / std::pow(10.0, (double)(next() % 10));
      break;
    default:
      v = (double)(r % 1000000000000ull) / 7.0;
      break;
    }
    if (next() & 1)
      v = -v;
    if (!std::isfinite(v))
      continue;
    // Width is 0 to 13, maximum 0 to 10 and minimum 0 to 3, so the minimum can be larger than the
    // maximum.
    uint16_t width = (uint16_t)(next() % 14);
    uint16_t maxd = (uint16_t)(next() % 11);
    uint16_t mind = (uint16_t)(next() % 4);
    char *buf = nullptr;
    uint32_t size = 0;
    uint32_t len = util_format_real(buf, size, v, width, maxd, mind);
    ASSERT_EQ(std::string(buf, len), printftext(v, width, maxd, mind))
        << v << " " << width << "/" << maxd << "/" << mind;
    delete[] buf;
  }
}

// Only A to Z change; in the C locale the bytes above 127 map to themselves.
TEST_F(UtilTest, LowerTableIsTheCLocaleTolower) {
  for (int c = 0; c < 256; c++)
    EXPECT_EQ(util_lower((unsigned char)c), tolower(c)) << c;
}

TEST_F(UtilTest, TrimZeros) {
  struct Row {
    const char *in;
    // With maxd 0 the text is left alone, even 10.0. With mind 0 the point goes along with the
    // zeros, so 1.000 becomes 1, but 100 has no point and keeps its zeros.
    uint16_t maxd, mind;
    const char *out;
  } rows[] = {
      {"1.500", 3, 0, "1.5"}, {"1.000", 3, 0, "1"},   {"1.000", 3, 1, "1.0"},
      {"100", 0, 0, "100"},   {"100", 2, 0, "100"},   {"0.00", 2, 2, "0.00"},
      {"2.50", 2, 0, "2.5"},  {"10.0", 0, 0, "10.0"},
  };
  for (const Row &r : rows) {
    char buf[32];
    strcpy(buf, r.in);
    size_t n = util_trim_zeros(buf, r.maxd, r.mind);
    EXPECT_STREQ(buf, r.out) << r.in;
    EXPECT_EQ(n, strlen(r.out));
  }
}

// A 0 after the point is a required decimal and a # an optional one: 0.00## is 6 wide with 2 to 4
// decimals. A point without decimals is not counted, so "0." has width 1. In 0.0#x the x only
// raises the width to 5, and writing the format back makes up for it with a leading 0.
TEST_F(UtilTest, NumberFormatPictures) {
  struct Row {
    const char *picture;
    uint16_t width, maxd, mind;
    const char *written;
  } rows[] = {
      {"0.00##", 6, 4, 2, "0.00##"},
      {"0.######", 8, 6, 0, "0.######"},
      {"0.", 1, 0, 0, "0"},
      {"000", 3, 0, 0, "000"},
      {"00.0", 4, 1, 1, "00.0"},
      {"0.0#x", 5, 2, 1, "00.0#"},  // characters after the run: width only
  };
  for (const Row &r : rows) {
    uint16_t w, mx, mn;
    util_numberformat_from_text(sl(r.picture), w, mx, mn);
    EXPECT_EQ(w, r.width) << r.picture;
    EXPECT_EQ(mx, r.maxd) << r.picture;
    EXPECT_EQ(mn, r.mind) << r.picture;
    DzValueHolder ep;
    util_numberformat_to_text(ep, w, mx, mn);
    EXPECT_EQ(str(ep.text), r.written) << r.picture;
  }
}

// Checked against the x86 80-bit long double, which has the same layout.
TEST_F(UtilTest, ExtendedToDouble) {
#if defined(__x86_64__) || defined(__i386__)
  const long double values[] = {0.0L,    1.0L,           -2.5L,  44100.0L,
                                1e-300L, 123456789.125L, -1e300L};
  for (long double v : values) {
    unsigned char le[16] = {0};
    // Only 10 bytes of the long double carry the value; the rest is padding. The loop then
    // reverses them, since the helper takes the highest byte first.
    memcpy(le, &v, 10);
    uint8_t be[10];
    for (int i = 0; i < 10; i++)
      be[i] = le[9 - i];
    EXPECT_DOUBLE_EQ(util_extended_to_double(be), (double)v) << (double)v;
  }
#endif
  const uint8_t inf[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isinf(util_extended_to_double(inf)));
  EXPECT_EQ(util_ratio_from_uint16(65535), 1.0);
  // 0.5 * 65535 = 32767.5 is cut, not rounded, and ratios outside 0 to 1 are clamped.
  EXPECT_EQ(util_ratio_to_uint16(0.5), 32767);
  EXPECT_EQ(util_ratio_to_uint16(2.0), 65535);
  EXPECT_EQ(util_ratio_to_uint16(-1.0), 0);
}

TEST_F(UtilTest, FindTextAndCase) {
  uint32_t off = 99;
  EXPECT_TRUE(util_find_text(sl("LO"), sl("hello"), off, false));
  EXPECT_EQ(off, 3u);
  EXPECT_FALSE(util_find_text(sl("LO"), sl("hello"), off, true));
  // An empty needle counts as not found, rather than as found at 0.
  EXPECT_FALSE(util_find_text(sl(""), sl("hello"), off, false));
  EXPECT_FALSE(util_find_text(sl("hello!"), sl("hello"), off, false));
  char out[8];
  util_upper_copy(out, sl("ab\xE9"));
  EXPECT_EQ(std::string(out, 3), "AB\xE9");
  util_lower_copy(out, sl("AbC"));
  EXPECT_EQ(std::string(out, 3), "abc");
}

// The search skips ahead by the needle's first byte; it must still find
// the first occurrence a plain scan finds, in both case modes.
TEST_F(UtilTest, FindTextAgreesWithPlainScan) {
  // The reference search tries each position in turn and returns the first match, or -1.
  auto plain = [](const std::string &n, const std::string &t, bool cs) {
    for (size_t i = 0; n.size() <= t.size() && i + n.size() <= t.size(); i++) {
      size_t j = 0;
      while (j < n.size() && (cs ? t[i + j] == n[j]
                                 : tolower((unsigned char)t[i + j]) ==
                                       tolower((unsigned char)n[j])))
        j++;
      if (j == n.size())
        return (long)i;
    }
    return -1L;
  };
  // 0xE9 and 0xC9 differ by 0x20, just like a and A, so folding case by that bit alone would
  // wrongly match them.
  const char alphabet[] = "aAbB\xE9\xC9 .";
  srand(7);
  // Texts up to 300 bytes too, searched eight bytes at a time up to 256;
  // long sparse texts, read through growing windows, a candidate on either
  // side of a window's end.
  for (int round = 0; round < 4400; round++) {
    // Rounds 0 to 2999 use texts shorter than 12 bytes, 3000 to 3999 shorter than 300, and the
    // last 400 shorter than 5000.
    bool sparse = round >= 4000, medium = round >= 3000 && !sparse;
    std::string n, t;
    size_t nl = 1 + rand() % 3;
    size_t tl = sparse ? rand() % 5000 : medium ? rand() % 300 : rand() % 12;
    for (size_t i = 0; i < nl; i++)
      n += alphabet[rand() % 8];
    // The longer texts are dots except for about one byte in 40 or in 300, so a needle that starts
    // with a letter has few candidates, far apart.
    for (size_t i = 0; i < tl; i++)
      t += (sparse && rand() % 300 != 0) || (medium && rand() % 40 != 0)
               ? '.'
               : alphabet[rand() % 8];
    for (bool cs : {false, true}) {
      uint32_t off = 0;
      long want = plain(n, t, cs);
      bool found = util_find_text(DzSlice(n.data(), (uint32_t)n.size()),
                                  DzSlice(t.data(), (uint32_t)t.size()), off,
                                  cs);
      EXPECT_EQ(found, want >= 0) << n << " in " << t;
      if (found) {
        EXPECT_EQ((long)off, want) << n << " in " << t;
      }
    }
  }
}

TEST_F(UtilTest, ChunkOffsets) {
  struct Row {
    const char *needle, *text;
    int chunk;
    bool whole, cs;
    uint32_t result;
  } rows[] = {
      {"b", "ab\nb", 57, true, false, 2},
      {"b", "ab\nb", 57, false, false, 1},
      {"B", "x\ny\nab", 57, false, false, 3},
      {"B", "x\ny\nab", 57, false, true, 0},
      {"c", "a,b,c", 58, false, false, 3},
      {"b", "ab,xb,b", 58, true, false, 3},
      {"z", "a,b,c", 58, false, false, 0},
      {"two", "one two three", 59, false, false, 2},
      {"hre", "one two three", 59, false, false, 3},
      {"hre", "one two three", 59, true, false, 0},
      {"\"a b\"", "x \"a b\" y", 59, true, false, 2},
      {"y", "x \"a b\" y", 59, true, false, 3},
      {"TWO", "one two", 59, true, true, 0},
  };
  for (const Row &r : rows) {
    DzValueHolder ep;
    ep.casesensitive = r.cs;
    // The holder carries the needle in and the answer out: afterwards it holds the chunk number
    // and its state is VS_NUMBER.
    ep.setstring(sl(r.needle));
    DzSlice text = sl(r.text);
    EXPECT_EQ(util_chunk_offset(ep, text, r.whole, r.chunk), r.result)
        << r.needle << " in " << r.text;
    EXPECT_EQ(ep.number, (double)r.result);
    EXPECT_EQ(ep.state, VS_NUMBER);
  }
}

TEST_F(UtilTest, AppendCommaAndLine) {
  std::string s;
  // The flag marks the first item; for the others the separator is written before the text. A null
  // text still gets its comma, which is the one at the end.
  util_append_comma(s, "a", true);
  util_append_comma(s, "b", false);
  util_append_comma(s, nullptr, false);
  EXPECT_EQ(s, "a,b,");
  s.clear();
  util_append_line(s, "x", true);
  util_append_line(s, "y", false);
  EXPECT_EQ(s, "x\ny");
}

// A line feed ends a line rather than opening a new one, so "a" with a line feed after it is one
// line, and a line feed alone is one empty line.
TEST_F(UtilTest, SplitLines) {
  struct Row {
    const char *text;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {}},       {"a", {"a"}},
      {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},   {"\n\n", {"", ""}},
  };
  for (const Row &r : rows) {
    // The leftover entry proves that the list is replaced and not added to.
    std::vector<DzSlice> lines{DzSlice("old", 3)};
    size_t n = util_split_lines(sl(r.text), lines, false);
    ASSERT_EQ(n, r.lines.size()) << r.text;
    for (size_t i = 0; i < n; i++)
      EXPECT_EQ(str(lines[i]), r.lines[i]);
  }
  // Long lines are kept whole.
  std::string big(70000, 'x');
  big += "\ny";
  std::vector<DzSlice> lines;
  ASSERT_EQ(
      util_split_lines(DzSlice(big.data(), (uint32_t)big.size()), lines, false),
      2u);
  // 70000 is more than 16 bits can count, so a narrower length would show up here.
  EXPECT_EQ(lines[0].len, 70000u);
  // Two-byte characters: a line feed is one 16-bit unit; an odd byte drops.
  uint16_t wide[] = {'a', 'b', 10, 'c'};
  std::string bytes((const char *)wide, sizeof wide);
  bytes += 'z';
  // Lengths stay in bytes: the two characters ab take 4 and c takes 2. The ninth byte, z, has no
  // partner.
  ASSERT_EQ(util_split_lines(DzSlice(bytes.data(), (uint32_t)bytes.size()),
                             lines, true),
            2u);
  EXPECT_EQ(lines[0].len, 4u);
  EXPECT_EQ(lines[1].len, 2u);
}

// Equal records keep their input order in both directions: descending by text gives 3, then 0, 2,
// 5 and not 5, 2, 0. Sorting upwards and reversing the result would break that.
TEST_F(UtilTest, SortIsStableBothWays) {
  struct Rec {
    const char *text;
    double number;
  } recs[] = {{"b", 2}, {"a", 1}, {"b", 2}, {"c", 3}, {"a", 1}, {"b", 2}};
  const size_t n = sizeof recs / sizeof recs[0];
  struct Case {
    int direction, kind;
    std::vector<int> order;  // indices into recs
  } cases[] = {
      {SORT_ASCENDING, SORT_TEXT, {1, 4, 0, 2, 5, 3}},
      {SORT_DESCENDING, SORT_TEXT, {3, 0, 2, 5, 1, 4}},
      {SORT_ASCENDING, SORT_NUMERIC, {1, 4, 0, 2, 5, 3}},
      {SORT_DESCENDING, SORT_NUMERIC, {3, 0, 2, 5, 1, 4}},
      {SORT_ASCENDING, SORT_INTERNATIONAL, {1, 4, 0, 2, 5, 3}},
  };
  for (const Case &c : cases) {
    std::vector<DzSortKey> keys(n);
    for (size_t i = 0; i < n; i++) {
      keys[i].text = const_cast<char *>(recs[i].text);
      keys[i].number = recs[i].number;
      // Equal records cannot be told apart by text or number, so each key carries the address of
      // its record.
      keys[i].item = &recs[i];
    }
    util_sort(keys.data(), n, c.direction, c.kind);
    for (size_t i = 0; i < n; i++)
      EXPECT_EQ(keys[i].item, &recs[c.order[i]])
          << "direction " << c.direction << " kind " << c.kind << " #" << i;
  }
  util_sort(nullptr, 0, SORT_ASCENDING, SORT_TEXT);  // nothing to do
}

TEST_F(UtilTest, SortByteOrderAndNumbers) {
  const char *texts[] = {"b", "B", "a", "\xE9", "A"};
  std::vector<DzSortKey> keys(5);
  for (int i = 0; i < 5; i++)
    keys[i].text = const_cast<char *>(texts[i]);
  util_sort(keys.data(), 5, SORT_ASCENDING, SORT_TEXT);
  std::string order;
  for (auto &k : keys)
    order += k.text;
  EXPECT_EQ(order, "ABab\xE9");  // bytes compare unsigned
  // International: by letter, then accent, then case (e-acute is 0x8E,
  // E-acute 0x83, A-diaeresis 0x80 in Mac OS Roman).
  const char *roman[] = {"f",
                         "\x8E",
                         "E",
                         "e",
                         "\x83"
                         "a",
                         "ea",
                         "\x80",
                         "b"};
  std::vector<DzSortKey> rk(8);
  for (int i = 0; i < 8; i++)
    rk[i].text = const_cast<char *>(roman[i]);
  // Accent and case decide only between texts with the same letters. So ea comes after every
  // single e, accented or not, but before 0x83 followed by a, which has the same two letters with
  // an accent.
  util_sort(rk.data(), 8, SORT_ASCENDING, SORT_INTERNATIONAL);
  order.clear();
  for (auto &k : rk)
    order += std::string(k.text) + "|";
  // The literal is split because a is a hex digit and would become part of the escape before it.
  EXPECT_EQ(order, "\x80|b|e|E|\x8E|ea|\x83"
                   "a|f|");

  std::vector<DzSortKey> nums(200);
  // 7919 and 200 share no factor, so this gives 200 different values from -100.5 to 98.5, each
  // once and in mixed order.
  for (int i = 0; i < 200; i++)
    nums[i].number = (i * 7919) % 200 - 100.5;
  util_sort(nums.data(), nums.size(), SORT_ASCENDING, SORT_NUMERIC);
  for (int i = 1; i < 200; i++)
    EXPECT_LE(nums[i - 1].number, nums[i].number);
}

// Random records with many equal keys, of every length from 0 to 300:
// the order is that of a stable sort by the same comparison. Texts that
// share their first eight or sixteen bytes (or end within them) are told
// apart by what follows, bytes above 127 after those below.
TEST_F(UtilTest, SortAgreesWithStableSort) {
  srand(5);
  const char *texts[] = {"",
                         "a",
                         "ab",
                         "b",
                         "ba",
                         "c",
                         "abcdefg",
                         "abcdefgh",
                         "abcdefgha",
                         "abcdefghb",
                         "abcdefgh\xE9",
                         "abcdefgi",
                         "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9x",
                         "abcdefghijklmno",
                         "abcdefghijklmnop",
                         "abcdefghijklmnopa",
                         "abcdefghijklmnopb",
                         "abcdefghijklmnop\xE9",
                         "abcdefghijklmnoq",
                         "abcdefghijklmnop\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9x",
                         "abcdefghijklmnop\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9"};
  const int ntexts = (int)(sizeof texts / sizeof texts[0]);
  for (size_t n = 0; n <= 300; n++) {
    std::vector<DzSortKey> keys(n);
    std::vector<int> ids(n);
    for (size_t i = 0; i < n; i++) {
      // ids has its full size before any address is taken, so the pointers stay valid, and both
      // copies of the keys point to the same ids.
      ids[i] = (int)i;
      keys[i].text = const_cast<char *>(texts[rand() % ntexts]);
      // There are only seven possible numbers, so with eight or more records some must be equal.
      keys[i].number = rand() % 7 - 3.5;
      keys[i].item = &ids[i];
    }
    // SORT_INTERNATIONAL is not among the kinds, because strcmp does not give its order.
    for (int kind : {SORT_TEXT, SORT_NUMERIC}) {
      for (int direction : {SORT_ASCENDING, SORT_DESCENDING}) {
        std::vector<DzSortKey> got = keys, want = keys;
        util_sort(got.data(), n, direction, kind);
        std::stable_sort(want.begin(), want.end(),
                         [&](const DzSortKey &a, const DzSortKey &b) {
                           int c = kind == SORT_TEXT
                                       ? strcmp(a.text, b.text)
                                       : (a.number < b.number   ? -1
                                          : a.number > b.number ? 1
                                                                : 0);
                           // Descending turns the comparison round instead of reversing the list,
                           // which keeps equal records in input order.
                           return direction == SORT_DESCENDING ? c > 0 : c < 0;
                         });
        for (size_t i = 0; i < n; i++)
          ASSERT_EQ(got[i].item, want[i].item)
              << "n " << n << " kind " << kind << " direction " << direction;
      }
    }
  }
}

TEST_F(UtilTest, ResizeArray) {
  int *a = (int *)malloc(3 * sizeof(int));
  a[0] = 1, a[1] = 2, a[2] = 3;
  // The arguments are the old count, the new count and the element size. Elements from the old
  // count on are new and must read as 0.
  util_resize_array((void **)&a, 3, 5, sizeof(int));
  EXPECT_EQ(a[2], 3);
  EXPECT_EQ(a[4], 0);
  util_resize_array((void **)&a, 5, 2, sizeof(int));
  EXPECT_EQ(a[1], 2);
  // A new count of 0 must leave the pointer null.
  util_resize_array((void **)&a, 2, 0, sizeof(int));
  EXPECT_EQ(a, nullptr);
}

TEST_F(UtilTest, LocksSaveResetRestore) {
  // Each global gets a value that differs from its reset value, so one that is missed shows up.
  Dzlockscreen = 2;
  Dzlockmessages = true;
  Dzlockerrordialogs = true;
  Dzexitall = true;
  Dzdragspeed = 30;
  Dzcursorchanged = true;
  Dzlockmenus = true;
  Dzerrorlock = 3;
  DzLockState saved;
  // Saving is more than a copy: it also clears Dzcursorchanged, which the restore below brings
  // back as true.
  util_save_locks(saved);
  EXPECT_FALSE(Dzcursorchanged);
  util_reset_locks(true);
  EXPECT_EQ(Dzlockscreen, 0);
  EXPECT_FALSE(Dzlockmessages);
  EXPECT_FALSE(Dzlockerrordialogs);
  EXPECT_FALSE(Dzexitall);
  EXPECT_FALSE(Dzlockmenus);
  EXPECT_EQ(Dzdragspeed, 0);
  EXPECT_EQ(Dzerrorlock, 0);
  util_restore_locks(saved);
  EXPECT_EQ(Dzlockscreen, 2);
  EXPECT_TRUE(Dzlockmessages);
  EXPECT_TRUE(Dzexitall);
  EXPECT_TRUE(Dzcursorchanged);
  EXPECT_EQ(Dzdragspeed, 30);
  EXPECT_EQ(Dzerrorlock, 3);
  Dzerrorlock = 0;
  // Without the update flag lockScreen and lockMenus wait for the event end.
  Dzlockscreen = 1;
  util_reset_locks(false);
  EXPECT_EQ(Dzlockscreen, 1);
}

}  // namespace

// util_count_byte must count exactly what a byte loop counts, on every
// length around its short and block ways and every alignment, for
// delimiters and neighbours with and without the high bit set.
TEST_F(UtilTest, CountByteAgreesWithByteLoop) {
  std::vector<char> buf(200);
  uint32_t seed = 7;
  const char kinds[] = {'\n', ',', ' ', 'a', (char)0x80, (char)0xff, 0};
  for (char d : kinds) {
    for (int fill = 0; fill < 4; fill++) {
      // mostly d, mostly its neighbours (d ^ 0x80, d ^ 1, d - 1), or
      // random bytes
      for (size_t i = 0; i < buf.size(); i++) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the upper 16 are used.
        uint32_t r = seed >> 16;
        // Fill 1 holds no d at all, so its count must be 0; each byte differs from d in just one
        // bit. In fill 2 about one byte in five is d and the rest are one below it. Such near
        // misses catch a block count that ignores the high bit or lets a borrow pass from one byte
        // to the next.
        char c = fill == 0   ? (r % 3 != 0 ? d : (char)r)
                 : fill == 1 ? (char)(r % 2 != 0 ? d ^ (char)0x80 : d ^ 1)
                 : fill == 2 ? (r % 5 == 0 ? d : (char)(d - 1))
                             : (char)r;
        buf[i] = c;
      }
      // Nine starts cover each offset within an eight-byte word, and the ends reach at most 140,
      // inside the 200-byte buffer.
      for (size_t start = 0; start < 9; start++) {
        for (size_t len = 0; len + start <= 140; len++) {
          const char *p = buf.data() + start;
          uint64_t want = 0;
          for (size_t i = 0; i < len; i++)
            want += p[i] == d;
          ASSERT_EQ(util_count_byte(p, p + len, d), want)
              << "d " << (int)(unsigned char)d << " fill " << fill << " start "
              << start << " len " << len;
        }
      }
    }
  }
}
