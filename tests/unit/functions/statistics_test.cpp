// Statistics over parameter lists, comma lists and arrays.
#include "functions/statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/interpreter/exprtestenv.h"

namespace {

// As in the math tests, text is a whole expression and result its formatted value.
struct Case {
  const char *text;
  const char *result;
};

TEST(StatisticsFunctions, Results) {
  // An empty parameter counts as 0, so average(1, 2, ) is 3 / 3, but a trailing comma inside a
  // list adds no item, and \"1,2,\" gives 1.5. An empty item in the middle does count. The
  // deviation divides by n - 1: the squares around the mean 5 add up to 32, and the root of 32 / 7
  // is 2.13809.
  const Case cases[] = {
      {"sum()", "0"},
      {"average()", "0"},
      {"max()", "0"},
      {"median()", "0"},
      {"standardDeviation()", "0"},
      {"sum(empty)", "0"},
      {"average(1, 2, )", "1"},
      {"average(\"1,2,\")", "1.5"},
      {"average(\"1,,2\")", "1"},
      {"avg(2, 4)", "3"},
      {"median(3, 1, 2)", "2"},
      {"median(4, 1, 3, 2)", "2.5"},
      {"median(5)", "5"},
      {"median(\"9,1,5,3\")", "4"},
      {"standardDeviation(2, 4, 4, 4, 5, 5, 7, 9)", "2.13809"},
      {"stddev(\"2,4,4,4,5,5,7,9\")", "2.13809"},
      {"max(-5, -3)", "-3"},
      {"min(5, 3)", "3"},
      {"max(\"-5,-3\")", "-3"},
      {"min(\" 7 ,  2,9 \")", "2"},
      {"sum(\"1 , 2\")", "3"},
      {"sum(\" \")", "0"},
      {"sum(\"1, \")", "1"},
      {"sum(1/3, 0) * 3", "1"},
      {"sum(list)", "6"},
      {"sum(\"0x10,1\")", "17"},
  };
  for (const Case &c : cases) {
    ExprTestEnv env;
    env.setvar("list", "1,2,3");
    EXPECT_EQ(env.eval(c.text), c.result) << c.text;
    EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "") << c.text;
  }
}

TEST(StatisticsFunctions, NumberFormatOfOneNumericParameter) {
  ExprTestEnv env;
  ASSERT_EQ(env.parse("sum(1/3) * 3"), PS_NORMAL);
  DzValueHolder ep;
  // A single parameter is read as text, because it may be a list, and so passes through the number
  // format: 1/3 becomes 0.33, times 3 is 0.99. With two parameters, as in sum(1/3, 0) * 3 above,
  // full precision is kept.
  ep.nfmaxdecimals = 2;
  ep.nfmindecimals = 0;
  ASSERT_TRUE(env.tree->eval(ep));
  EXPECT_DOUBLE_EQ(ep.number, 0.99);
}

TEST(StatisticsFunctions, ArrayParameter) {
  ExprTestEnv env;
  DzVariable &a = env.var("a");
  DzValueHolder v;
  // The keys are a mix of words and a number on purpose: the functions use the elements' values,
  // here 1, 2.5 and -4, whose sum is -0.5 and whose middle value is 1.
  const char *rows[][2] = {{"x", "1"}, {"y", "2.5"}, {"7", "-4"}};
  for (auto &r : rows) {
    v.setstring(DzSlice::fromcstr(r[1]));
    a.set(v, DzSlice::fromcstr(r[0]), true, false, false);
  }
  EXPECT_EQ(env.eval("sum(a)"), "-0.5");
  EXPECT_EQ(env.eval("max(a)"), "2.5");
  EXPECT_EQ(env.eval("median(a)"), "1");
  // An array among several parameters carries no number.
  EXPECT_EQ(env.eval("sum(a, 1)"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "220,1,1\n584,1,1");
  // One element that is not a number makes the whole array fail instead of being left out.
  v.setstring(DzSlice::fromcstr("zz"));
  a.set(v, DzSlice::fromcstr("bad"), true, false, false);
  // Without this the lines of the failed call before could still stand in the list that is
  // compared below.
  Dzexecerrors.clear();
  EXPECT_EQ(env.eval("sum(a)"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "220,1,1\n584,1,1");
}

TEST(StatisticsFunctions, Errors) {
  const struct {
    const char *text;
    const char *errors;
  } cases[] = {
      {"sum(\"1;2\")", "222,0,0,1;2\n584,1,1"},
      {"average(1, x)", "220,1,1\n36,1,1"},
      {"max(\"1,b\")", "222,0,0,b\n306,1,1"},
      {"min(1, \"q\")", "220,1,1\n316,1,1"},
      {"median(\"a\")", "222,0,0,a\n309,1,1"},
      {"median(nul)", "222,0,0,1\n309,1,1"},
      {"sum(1/0)", "379,1,5\n380,1,5\n220,1,1\n584,1,1"},
      // Non-finite results are errors.
      {"standardDeviation(5)", "574,1,1"},
      {"sum(1e308, 1e308)", "584,1,1"},
      {"average(\"1e308,1e308\")", "36,1,1"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    // The first item is the digit and a NUL, which is not a number; the error line shows just the
    // 1 because its text ends at the NUL.
    env.setvar("nul", std::string("1\0,2", 4));
    EXPECT_EQ(env.eval(c.text), "<exec error>") << c.text;
    EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), c.errors) << c.text;
  }
}

TEST(StatisticsFunctions, ParseErrors) {
  // sum has no "the" form, and parameters need a comma between them; both mistakes end in the
  // parser, before a value is computed.
  const struct {
    const char *text;
    const char *errors;
  } cases[] = {
      {"the sum of 1", "124,1,5\n408,1,1\n110,1,5"},
      {"max(1 2)", "126,1,5,2\n239,1,1"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    env.parse(c.text);
    EXPECT_EQ(ExprTestEnv::text(Dzparseerrors), c.errors) << c.text;
  }
}

}  // namespace
