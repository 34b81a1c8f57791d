/*
 * Runs the URL, case, character-number and Unicode conversions through a FunctionTestEnv, which
 * takes the argument list as script text, and compares the bytes that come back. Values that are
 * awkward to quote in a script go in through setvar, and the arguments then name the variable. The
 * multi-byte Unicode results are checked against the iconv program, and that test skips its
 * remaining checks where iconv cannot be run.
 */
#include "functions/textconversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "functiontestenv.h"

namespace {

TEST(TextConversionUrl, EncodeDecode) {
  FunctionTestEnv env;
  struct {
    const char *args, *result;
  } encode[] = {
      {"(\"a b\")", "a+b"},
      {"(\"~\")", "%7E"},
      {"(lf)", "%0D%0A"},
      {"(\"*-._Az9\")", "*-._Az9"},
  };
  for (const auto &c : encode)
    EXPECT_EQ(env.call<DzUrlEncode>(c.args), c.result) << c.args;
  // Two characters after a percent sign are taken as hex, so "%41" gives A and the invalid "%zz"
  // gives one zero byte. With fewer than two left the sign stays as it is, as in "50%4". A CR LF
  // pair and a lone CR both come back as a newline.
  struct {
    const char *args;
    std::string result;
  } decode[] = {
      {"(\"a+b%41\")", "a bA"},
      {"(\"%0D%0A\")", "\n"},
      {"(\"%zz\")", std::string(1, '\0')},
      {"(\"50%\")", "50%"},
      {"(\"50%4\")", "50%4"},
      {"(\"%%\")", "%%"},
      {"(\"%41%\")", "A%"},
      {"(\"a\" & cr & \"b\")", "a\nb"},
  };
  for (const auto &c : decode)
    EXPECT_EQ(env.call<DzUrlDecode>(c.args), c.result) << c.args;
}

TEST(TextConversionCase, UpperLowerNumToChar) {
  FunctionTestEnv env;
  env.setvar("t", "abc1\x8e");
  EXPECT_EQ(env.call<DzToUpper>("(t)"), "ABC1\x8e");
  EXPECT_EQ(env.call<DzToLower>(" of \"ABC\"", true), "abc");
  // Without Unicode only the low byte counts: 321 is 256 + 65, which leaves 0x41, and -1 leaves
  // 0xff. 65.5 is rounded up to 66, or 0x42.
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzNumToChar>("(321)")), "41");
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzNumToChar>("(-1)")), "ff");
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzNumToChar>("(65.5)")), "42");
  EXPECT_EQ(env.call<DzNumToChar>("(\"x\")"), "<exec error>");
  env.useunicode = true;
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzNumToChar>("(256)")), "0100");
}

// Runs printf-style bytes through iconv; the output as hex.
std::string iconvhex(const std::string &bytes, const char *from,
                     const char *to) {
  std::string cmd = std::string("printf '");
  for (unsigned char c : bytes) {
    char esc[8];
    // Octal escapes keep quotes and control bytes out of the quoted shell string; 0xc3 becomes
    // \303. The unsigned loop variable stops bytes from 0x80 up turning negative.
    snprintf(esc, sizeof esc, "\\%03o", c);
    cmd += esc;
  }
  cmd += std::string("' | iconv -f ") + from + " -t " + to +
         " | od -An -tx1 | tr -d ' \\n'";
  std::string out;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(TextConversionUnicode, AgreesWithIconv) {
  FunctionTestEnv env;
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzUniEncode>("(\"AB\")")),
            "00410042");
  // The length is given because the leading zero byte would otherwise end the string at once.
  env.setvar("u", std::string("\0A\0B", 4));
  EXPECT_EQ(env.call<DzUniDecode>("(u)"), "AB");
  if (system("iconv --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no iconv";
  // e acute, a CJK character, an emoji (a surrogate pair).
  std::string utf8 = "\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80";
  env.setvar("s", utf8);
  std::string utf16 = env.call<DzUniEncode>("(s,\"UTF8\")");
  EXPECT_EQ(FunctionTestEnv::hex(utf16), iconvhex(utf8, "UTF-8", "UTF-16BE"));
  env.setvar("w", utf16);
  EXPECT_EQ(env.call<DzUniDecode>("(w,\"utf8\")"), utf8);
  // Japanese through its character set.
  std::string sjis = "\x82\xa0";  // hiragana a
  env.setvar("j", sjis);
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzUniEncode>("(j,\"ja\")")),
            iconvhex(sjis, "SHIFT_JIS", "UTF-16BE"));
  // Mac OS Roman by default: 0x8e is e acute.
  env.setvar("m", "\x8e");
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzUniEncode>("(m)")), "00e9");
  // Two characters, high byte first: 00e9 has a Mac OS Roman byte, 8e, while 0100 has none and
  // becomes a question mark, 3f.
  env.setvar("e", std::string("\0\xe9\x01\x00", 4));
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzUniDecode>("(e)")), "8e3f");
}

}  // namespace
