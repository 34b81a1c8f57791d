/*
 * Checks what callers of the regex functions rely on: the answer of regex_exec (1 for a match, 0
 * for none, -1 for undecided), the offset pairs left in matches, and the error text. A test
 * compiles a pattern into a handle that frees it, then runs subjects given by pointer and length.
 * The error text is shared between calls, so the fixture resets the globals before each test.
 */
#include "interpreter/regex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct RegexDeleter {
  void operator()(DzRegex *re) const { regex_free(re); }
};
using Regex = std::unique_ptr<DzRegex, RegexDeleter>;

Regex compile(const std::string &pattern) {
  return Regex(regex_compile(pattern.c_str()));
}

int exec(const Regex &re, const std::string &text) {
  return regex_exec(re.get(), text.data(), text.size());
}

class RegexTest : public ::testing::Test {
protected:
  void SetUp() override { regex_reset_globals(); }
};

}  // namespace

// A pair is the start and the end offset, with the end one past the last character; pair 0 is the
// whole match. On "b" the second branch matches, so group 2 is (0, 1) and group 1 stays at -1.
TEST_F(RegexTest, UnmatchedGroupsReportMinusOne) {
  Regex re = compile("(a)|(b)");
  ASSERT_TRUE(re);
  ASSERT_EQ(exec(re, "b"), 1);
  EXPECT_EQ(re->matches[0][0], 0);
  EXPECT_EQ(re->matches[0][1], 1);
  EXPECT_EQ(re->matches[1][0], -1);
  EXPECT_EQ(re->matches[1][1], -1);
  EXPECT_EQ(re->matches[2][0], 0);
  EXPECT_EQ(re->matches[2][1], 1);
  for (size_t k = 3; k < DZ_REGEX_NSUBS; k++)
    EXPECT_EQ(re->matches[k][0], -1) << k;

  // A later match clears the pairs of the earlier one.
  ASSERT_EQ(exec(re, "xa"), 1);
  // In "xa" the match starts at offset 1, so group 1 is (1, 2), and group 2 must not keep its (0,
  // 1) from the run before.
  EXPECT_EQ(re->matches[1][0], 1);
  EXPECT_EQ(re->matches[1][1], 2);
  EXPECT_EQ(re->matches[2][0], -1);
  EXPECT_EQ(re->matches[2][1], -1);
}

TEST_F(RegexTest, MoreGroupsThanPairsStillMatch) {
  std::string pattern;
  for (int i = 0; i < 60; i++)
    pattern += "(.)";
  Regex re = compile(pattern);
  ASSERT_TRUE(re);
  std::string text;
  for (int i = 0; i < 60; i++)
    text += (char)('A' + i);
  ASSERT_EQ(exec(re, text), 1);
  EXPECT_EQ(re->matches[0][0], 0);
  EXPECT_EQ(re->matches[0][1], 60);
  // Group k takes the character at k - 1, so its pair is (k - 1, k). Groups numbered
  // DZ_REGEX_NSUBS or higher have no pair to check; they neither fail the match nor leave an error
  // text.
  for (int k = 1; k < (int)DZ_REGEX_NSUBS; k++) {
    EXPECT_EQ(re->matches[k][0], k - 1) << k;
    EXPECT_EQ(re->matches[k][1], k) << k;
  }
  EXPECT_STREQ(regex_lasterror(), "");
}

TEST_F(RegexTest, SubjectIsBoundedByLengthAndMayHoldNul) {
  Regex re = compile("b.c$");
  ASSERT_TRUE(re);
  // The length 5 is needed, as a plain literal would end at the first NUL. The b is at offset 2,
  // the dot takes the NUL at 3 and c ends at 5.
  std::string text("a\0b\0c", 5);
  ASSERT_EQ(exec(re, text), 1);
  EXPECT_EQ(re->matches[0][0], 2);
  EXPECT_EQ(re->matches[0][1], 5);

  // Bytes past the given length are not looked at.
  Regex tail = compile("xyz");
  std::string buf = "abcxyz";
  EXPECT_EQ(regex_exec(tail.get(), buf.data(), 3), 0);
  EXPECT_EQ(regex_exec(tail.get(), buf.data(), 6), 1);

  Regex any = compile("^$");
  // A null subject of length 0 counts as an empty text, which "^$" matches; a null pattern answers
  // 0.
  EXPECT_EQ(regex_exec(any.get(), nullptr, 0), 1);
  EXPECT_EQ(regex_exec(nullptr, "a", 1), 0);
}

TEST_F(RegexTest, BadPatternsGiveTheirText) {
  struct Case {
    const char *pattern;
    const char *text;
  };
  const Case cases[] = {
      {"(", "missing )"},
      {"[a", "missing terminating ] for character class"},
      {"*", "nothing to repeat"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(regex_compile(c.pattern), nullptr) << c.pattern;
    EXPECT_STREQ(regex_lasterror(), c.text) << c.pattern;
  }
  EXPECT_EQ(regex_compile(nullptr), nullptr);
  EXPECT_LT(strlen(regex_lasterror()), DZ_REGEX_ERRORSIZE);
}

TEST_F(RegexTest, MismatchKeepsEarlierErrorText) {
  EXPECT_EQ(regex_compile("(abc"), nullptr);
  std::string before = regex_lasterror();
  ASSERT_FALSE(before.empty());
  Regex re = compile("abc");
  EXPECT_EQ(exec(re, "xyz"), 0);
  // Neither the successful compile nor the mismatch touches the text, so a caller must not read a
  // text left behind as a sign that the last call failed.
  EXPECT_EQ(regex_lasterror(), before);
  regex_reset_globals();
  EXPECT_STREQ(regex_lasterror(), "");
}

TEST_F(RegexTest, UndecidedMatchFailsWithTextInsteadOfAnsweringNoMatch) {
  // Each repetition of the group takes room on the JIT stack: a stack too
  // small for the subject leaves the match undecided, which is no mismatch.
  Regex re = compile("^(?:a|b)*$");
  ASSERT_TRUE(re);
  std::string text(1000000, 'a');
  regex_setstackroom(8 * 1024 * 1024);
  EXPECT_EQ(exec(re, text), -1);
  EXPECT_STREQ(regex_lasterror(), "match stack limit exceeded");

  // With the room the machine allows the same match is decided.
  regex_setstackroom(0);
  EXPECT_EQ(exec(re, text), 1);
  EXPECT_EQ(re->matches[0][1], 1000000);
  // The c fits neither branch of the group, so the answer is a decided 0 and not the -1 above.
  EXPECT_EQ(exec(re, text + "c"), 0);
}

TEST_F(RegexTest, FreeAcceptsNull) { regex_free(nullptr); }
