/*
 * Exercises the matching and replacing functions together with the cache of compiled patterns
 * behind them. Matches report through their true or false value and through the variables named
 * after the pattern, which get the group texts from matchText and start and end positions from
 * matchChunk. The cache is global, so the fixture resets the module's state around every test.
 */
#include "functions/regexfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "functiontestenv.h"
#include "interpreter/regex.h"

namespace {

// The reset runs on both sides: before, so that a test does not depend on what ran earlier, and
// after, so that nothing is left for other tests in the same program.
class RegexFunctions : public ::testing::Test {
protected:
  void SetUp() override { regexfunctions_reset_globals(); }
  void TearDown() override { regexfunctions_reset_globals(); }
  FunctionTestEnv env;
};

TEST_F(RegexFunctions, MatchTextGroups) {
  env.var("a");
  env.var("b");
  // Group 1 takes no part in this match, yet it keeps its place: a becomes empty and b still gets
  // group 2.
  EXPECT_EQ(env.call<DzMatchText>("(\"abc\",\"(x)?(b)\",a,b)"), "true");
  EXPECT_EQ(env.value("a"), "");
  EXPECT_EQ(env.value("b"), "b");
  EXPECT_EQ(env.call<DzMatchText>("(\"ABC\",\"abc\")"), "false");
  EXPECT_EQ(env.call<DzMatchText>("(\"ABC\",\"(?i)abc\")"), "true");
  // The old text shows that a failed match empties the group variables instead of leaving them
  // alone.
  env.setvar("a", "old");
  EXPECT_EQ(env.call<DzMatchText>("(\"xyz\",\"(q)\",a)"), "false");
  EXPECT_EQ(env.value("a"), "");
  // A backslash keeps a quote inside the pattern literal.
  env.setvar("q", "say \"hi\"");
  EXPECT_EQ(env.call<DzMatchText>("(q,\"\\\"(h.)\\\"\",a)"), "true");
  EXPECT_EQ(env.value("a"), "hi");
}

// Subjects may hold NUL bytes; groups after a NUL come out whole.
TEST_F(RegexFunctions, SubjectWithNul) {
  // NULs count as characters in the positions: the f is the eighth byte, so both start and end are
  // 8.
  env.setvar("s", std::string("ab\0cd\0ef", 8));
  env.var("a");
  EXPECT_EQ(env.call<DzMatchText>("(s,\"c(d.e)\",a)"), "true");
  EXPECT_EQ(env.value("a"), std::string("d\0e", 3));
  env.var("e");
  EXPECT_EQ(env.call<DzMatchChunk>("(s,\"(f)\",a,e)"), "true");
  EXPECT_EQ(env.value("a"), "8");
  EXPECT_EQ(env.value("e"), "8");
  EXPECT_EQ(
      FunctionTestEnv::hex(env.call<DzReplaceText>("(s,\"\\x00\",\"-\")")),
      FunctionTestEnv::hex("ab-cd-ef"));
}

TEST_F(RegexFunctions, MatchChunkPositions) {
  env.var("s");
  env.var("e");
  EXPECT_EQ(env.call<DzMatchChunk>("(\"abcd\",\"(bc)\",s,e)"), "true");
  EXPECT_EQ(env.value("s") + "," + env.value("e"), "2,3");
  // A pattern without groups still matches, but there is no position to give, and the values 2 and
  // 3 from the call before are emptied.
  EXPECT_EQ(env.call<DzMatchChunk>("(\"abcd\",\"b\",s,e)"), "true");
  EXPECT_EQ(env.value("s") + "," + env.value("e"), ",");
  // An empty group has its end one before its start: after b, at position 3, it is 3,2.
  EXPECT_EQ(env.call<DzMatchChunk>("(\"abcd\",\"b()\",s,e)"), "true");
  EXPECT_EQ(env.value("s") + "," + env.value("e"), "3,2");
  // A start variable without its end variable is ignored.
  EXPECT_EQ(env.call<DzMatchChunk>("(\"abcd\",\"(c)\",s)"), "true");
}

TEST_F(RegexFunctions, Errors) {
  env.var("a");
  EXPECT_EQ(env.call<DzMatchText>("(\"a\",\"(\")"), "<exec error>");
  EXPECT_EQ(env.code, EE_PATTERNMATCH_PATTERN);
  // The regex library's own message has to reach the error list, not just the code.
  EXPECT_NE(ExprTestEnv::text(Dzexecerrors).find("missing )"),
            std::string::npos);
  EXPECT_EQ(env.call<DzMatchText>("(\"a\",\"(a)\",\"lit\")"), "<exec error>");
  EXPECT_EQ(env.code, EE_PATTERNMATCH_NOVAR);
  EXPECT_EQ(env.call<DzMatchText>("(\"a\")"), "<parse error>");
  EXPECT_EQ(env.code, PE_PATTERNMATCH);
  EXPECT_EQ(env.call<DzReplaceText>("(\"a\",\"[\",\"b\")"), "<exec error>");
  EXPECT_EQ(env.code, EE_REPLACETEXT_PATTERN);
  EXPECT_EQ(env.call<DzReplaceText>("(\"a\",\"b\")"), "<parse error>");
  EXPECT_EQ(env.code, PE_REPLACETEXT);
}

TEST_F(RegexFunctions, ReplaceText) {
  // Searching goes on in the full subject, so ^a matches once and gives baa. An empty match, as x*
  // finds here, replaces nothing, but an empty pattern gives an empty result. The replacement is
  // literal text: $1 is not a group reference.
  struct {
    const char *args, *result;
  } cases[] = {
      {"(\"aaa\",\"a\",\"b\")", "bbb"},
      {"(\"aaa\",\"^a\",\"b\")", "baa"},
      {"(\"aaa\",\"x*\",\"b\")", "aaa"},
      {"(\"aaa\",\"\",\"b\")", ""},
      {"(\"\",\"a\",\"b\")", ""},
      {"(\"a.b.c\",\"\\.\",\"--\")", "a--b--c"},
      {"(\"abc\",\"(b)\",\"$1\")", "a$1c"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(env.call<DzReplaceText>(c.args), c.result) << c.args;
  // The replacement is inserted by its length, so the NUL inside it is kept.
  env.setvar("r", std::string("x\0y", 3));
  EXPECT_EQ(env.call<DzReplaceText>("(\"aba\",\"b\",r)"), "axa");
}

// Newest first; a hit keeps the order; the oldest of 21 falls out; a
// failing pattern takes a new entry at each use.
TEST_F(RegexFunctions, Cache) {
  DzRegex *first = regex_cache_find("p0");
  for (int i = 1; i < 20; i++)
    regex_cache_find(("p" + std::to_string(i)).c_str());
  // A hit returns the same compiled object and does not move it to the front, as the next check
  // shows: p19 is still first. The pointer is compared before p20 pushes p0 out.
  EXPECT_EQ(regex_cache_find("p0"), first);
  EXPECT_EQ(Dzregexcache[0].pattern, "p19");
  regex_cache_find("p20");
  // p0 was used last but entered first, so it is the one dropped, and p1 is now the oldest.
  EXPECT_EQ(Dzregexcache[19].pattern, "p1");
  EXPECT_EQ(regex_cache_find("("), nullptr);
  EXPECT_EQ(regex_cache_find("("), nullptr);
  EXPECT_EQ(Dzregexcache[0].pattern, "(");
  EXPECT_EQ(Dzregexcache[1].pattern, "(");
  EXPECT_EQ(Dzregexcache[2].pattern, "p20");
}

}  // namespace
