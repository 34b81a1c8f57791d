// The numeric functions: both call forms, rounding rules, domain errors,
// non-finite results and the random generator.
#include "functions/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interpreter/util.h"
#include "tests/unit/interpreter/exprtestenv.h"

namespace {

// text is a whole expression, not just the arguments, and result is its value as formatted text.
struct Case {
  const char *text;
  const char *result;
};

TEST(MathFunctions, Results) {
  // A plain "the" form takes one operand, so "the sqrt of 4 + 2" is sqrt(4) + 2. round takes
  // halves away from zero and statRound takes them to the even neighbour. Extreme precisions must
  // not yield infinity or NaN: with 400 the number stays as it is, with -400 it becomes 0. Very
  // large values are compared inside the expression, which avoids depending on how they are
  // printed.
  const Case cases[] = {
      {"round(2.5)", "3"},
      {"round(-2.5)", "-3"},
      {"round(0.5)", "1"},
      {"the round of 2.5", "3"},
      {"round(1.005, 2)", "1.01"},
      {"round(1250, -2)", "1200"},
      {"statRound(0.5)", "0"},
      {"statRound(1.5)", "2"},
      {"statRound(2.5)", "2"},
      {"statRound(3.5)", "4"},
      {"statRound(-0.5)", "0"},
      {"statRound(-1.5)", "-2"},
      {"statRound(-2.5)", "-2"},
      {"statRound(0.125, 2)", "0.13"},
      {"trunc(-2.7)", "-2"},
      {"trunc(2.7)", "2"},
      {"abs(-0)", "0"},
      {"abs(-3.5)", "3.5"},
      {"the abs of -4", "4"},
      {"atan2(1, 0)", "1.570796"},
      {"sqrt(empty)", "0"},
      {"sqrt(16)", "4"},
      {"the sqrt of 4 + 2", "4"},
      {"SQRT(\" 9 \")", "3"},
      {"exp(0)", "1"},
      {"exp1(0)", "0"},
      {"exp10(3)", "1000"},
      {"exp2(10)", "1024"},
      {"ln(1)", "0"},
      {"ln1(0)", "0"},
      {"log10(1000)", "3"},
      {"log2(8)", "3"},
      {"sin(0)", "0"},
      {"cos(0)", "1"},
      {"tan(0)", "0"},
      {"asin(1)", "1.570796"},
      {"acos(1)", "0"},
      {"atan(1)", "0.785398"},
      {"compound(0.1, 2)", "1.21"},
      {"annuity(0.1, 2)", "1.735537"},
      {"random(1)", "1"},
      {"random(0)", "1"},
      {"random(0.4)", "1"},
      {"round(5, 400)", "5"},
      {"round(5, -400)", "0"},
      {"statRound(1e308, 2) = 1e308", "true"},
      {"round(-1e308, 300) = -1e308", "true"},
      {"random(1e300) > 0", "true"},
  };
  for (const Case &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), c.result) << c.text;
    // The error list is checked as well, so a right value that still logged an error fails.
    EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "") << c.text;
  }
}

TEST(MathFunctions, ExactRoundingValues) {
  // The scale is the next double above 10 raised to the precision.
  double m = std::pow(std::nextafter(10.0, 20.0), 2);
  // The double nearest to 1.005 lies just below it, but the scale, a little above 100, lifts the
  // product over 100.5. It rounds to 101, and dividing by the same scale gives slightly less than
  // 1.01.
  EXPECT_EQ(util_round_scaled(1.005, m, false), 1.0099999999999996);
  // With a negative power the scale falls just short of 0.01. 1250 becomes a little less than 12.5
  // and rounds down to 12, which is why round(1250, -2) is 1200 and not 1300.
  EXPECT_EQ(
      util_round_scaled(1250, std::pow(std::nextafter(10.0, 20.0), -2), false),
      1200.0000000000005);
  // Half to even would turn an exact 12.5 into 12. The scale pushes the product past the tie, so
  // it becomes 13 even with the last argument true.
  EXPECT_EQ(util_round_scaled(0.125, m, true), 0.12999999999999995);
}

TEST(MathFunctions, Errors) {
  // Error lines read code, line, column. For several functions a bad argument and a bad domain
  // have different codes: sqrt(\"abc\") gives 554 and sqrt(-1) gives 555.
  const struct {
    const char *text;
    const char *errors;
  } cases[] = {
      {"sqrt(-1)", "555,1,1"},
      {"ln(-1)", "287,1,1"},
      {"acos(2)", "7,1,1"},
      {"asin(2)", "27,1,1"},
      {"ln(0)", "287,1,1"},
      {"log10(0)", "292,1,1"},
      {"log2(-1)", "294,1,1"},
      {"exp(1000)", "196,1,1"},
      {"exp10(400)", "183,1,1"},
      {"exp2(2000)", "187,1,1"},
      {"exp1(1000)", "185,1,1"},
      {"ln1(-2)", "285,1,1"},
      {"sqrt(\"abc\")", "554,1,1"},
      {"abs(\"x\")", "3,1,1"},
      {"atan2(\"x\", 1)", "31,1,1"},
      {"atan2(1, \"y\")", "32,1,1"},
      {"trunc(\"1a\")", "602,1,1"},
      {"round(\"a\")", "516,1,1"},
      {"round(1, \"a\")", "516,1,1"},
      {"round(\"inf\", 2)", "516,1,1"},
      {"statRound(\"-inf\")", "516,1,1"},
      {"random(\"a\")", "469,1,1"},
      {"cos(\"inf\")", "129,1,1"},
      {"abs(\"inf\")", "3,1,1"},
      // Non-finite results are errors even where the C library is silent.
      {"annuity(0, 5)", "19,1,1"},
      {"compound(-2, 0.5)", "113,1,1"},
      {"annuity(\"\", \"x\")", "18,1,1"},
      {"compound(\"x\", 1)", "113,1,1"},
      {"sqrt(nul)", "554,1,1"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    // The length of 2 keeps the NUL after the digit; text with such a byte is not a number, so
    // sqrt(nul) must fail.
    env.setvar("nul", std::string("1\0", 2));
    EXPECT_EQ(env.eval(c.text), "<exec error>") << c.text;
    std::string errors = ExprTestEnv::text(Dzexecerrors);
    // Just the tail is compared, because lines from inner evaluations may stand before the
    // function's own error.
    EXPECT_EQ(errors.substr(errors.size() - strlen(c.errors)), c.errors)
        << c.text << ": " << errors;
  }
}

TEST(MathFunctions, ParseErrors) {
  const struct {
    const char *text;
    const char *errors;
  } cases[] = {
      {"the annuity of 0.1", "124,1,5\n10,1,1\n110,1,5"},
      {"sqrt(1, 2)", "387,1,1"},
      {"sqrt()", "387,1,1"},
      {"the sqrt 4", "123,1,5\n387,1,1\n110,1,5"},
      {"round(1, 2, 3)", "354,1,1"},
      {"atan2(1)", "22,1,1"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    env.parse(c.text);
    std::string errors = ExprTestEnv::text(Dzparseerrors);
    // The whole list has to match here, so the order in which nested parsers add their lines is
    // part of the check.
    EXPECT_EQ(errors, c.errors) << c.text;
  }
}

TEST(MathFunctions, RandomFollowsTheEngineGenerator) {
  // random(n) is util_random(n) + 1 on the same generator state.
  for (int32_t n : {6, 100, -5, 1000000}) {
    Dzrandomseed = 12345;
    util_seed_random();
    int32_t expected[20];
    for (int32_t &e : expected)
      e = util_random(n) + 1;
    // The second seeding restarts the sequence that expected was drawn from. Another draw between
    // here and the evaluations would shift the values and break the comparison.
    Dzrandomseed = 12345;
    util_seed_random();
    ExprTestEnv env;
    ASSERT_EQ(env.parse("random(" + std::to_string(n) + ")"), PS_NORMAL);
    for (int32_t e : expected) {
      DzValueHolder ep;
      // The one parsed tree is evaluated twenty times, and each evaluation must take exactly one
      // draw from the generator.
      ASSERT_TRUE(env.tree->eval(ep));
      EXPECT_EQ(ep.number, e);
      if (n > 0) {
        EXPECT_GE(ep.number, 1);
        EXPECT_LE(ep.number, n);
      } else {
        // For a negative n, util_random gives n + 1 to 0, so with -5 the results run from -3 to 1.
        EXPECT_GE(ep.number, n + 2);
        EXPECT_LE(ep.number, 1);
      }
    }
  }
}

}  // namespace
