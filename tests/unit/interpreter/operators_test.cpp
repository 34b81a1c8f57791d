/*
 * Runs operator expressions through the parser and the evaluator and compares the text of the
 * result, or the first recorded error code, with a table. Rows of a table run in an ExprTestEnv of
 * their own, so variables and errors do not carry over from one row to the next. A failed
 * expression comes back as "<parse error>" or "<exec error>", and its code is then read from the
 * global list Dzparseerrors or Dzexecerrors. Successful rows go through a shared helper that also
 * demands an empty execution error list. The array test works below this level and evaluates the
 * parsed tree itself to reach the resulting array.
 */
#include "interpreter/operators.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/interpreter/exprtestenv.h"

namespace {

struct EvalCase {
  const char *text;
  const char *result;
};

// Checks the error list as well as the result, so an operator that gives the right text but
// records an error on the way still fails.
void expectcases(const EvalCase *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(cases[i].text), cases[i].result) << cases[i].text;
    EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "") << cases[i].text;
  }
}

// div cuts toward zero and mod takes the sign of the left operand, so the two fit together: -7 div
// 2 is -3, -7 mod 2 is -1, and -3 * 2 - 1 is -7 again. Results are rounded to six decimals when
// turned into text, so 2/3 reads 0.666667, and -1e-16 reads 0 without a minus sign.
TEST(OperatorsArithmetic, Results) {
  const EvalCase cases[] = {
      {"7 div -2", "-3"},
      {"-7 div 2", "-3"},
      {"7 div 2", "3"},
      {"-7 mod 2", "-1"},
      {"7 mod -2", "1"},
      {"7.5 mod 2", "1.5"},
      {"1/4", "0.25"},
      {"1/3", "0.333333"},
      {"2/3", "0.666667"},
      {"\"\" + 1", "1"},
      {"\" 2 \" * 3", "6"},
      {"2 ^ 10", "1024"},
      {"2^0.5", "1.414214"},
      {"10 - 0.1", "9.9"},
      {"0x10 + 1", "17"},
      {"-1e-16", "0"},
      {"1e15 + 1", "1000000000000001"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

// The codes tell which operand was bad: for "+" a left operand that is no number gives 394 and a
// right one 395. Division by zero and overflow differ too: 7/0 gives 379, while 1e308 / 1e-308
// leaves the range of a double and gives 378. For "^" an undefined result and an overflow share
// 402.
TEST(OperatorsArithmetic, Errors) {
  const struct {
    const char *text;
    int code;
  } cases[] = {
      {"7/0", 379},
      {"7 div 0", 159},
      {"7 mod 0", 322},
      {"\"abc\" + 1", 394},
      {"1 + \"abc\"", 395},
      {"\"x\" - 1", 312},
      {"1 - \"x\"", 313},
      {"\"abc\" * 2", 594},
      {"2 * \"abc\"", 595},
      {"\"a\" / 2", 375},
      {"2 / \"a\"", 376},
      {"\"a\" div 2", 155},
      {"\"a\" mod 2", 318},
      {"(-1)^0.5", 402},
      {"\"a\" ^ 2", 400},
      {"2 ^ \"a\"", 401},
      {"1e308*10", 596},
      {"1e308+1e308", 396},
      {"-1e308-1e308", 315},
      {"1e308 / 1e-308", 378},
      {"10 ^ 400", 402},
      {"1e308 div 1e-308", 158},
      {"1e308 mod 1e-308", 321},
      {"\"a\" bitand 1", 16},
      {"1 bitand \"a\"", 17},
      {"bitnot \"a\"", 340},
      {"\"a\" bitor 1", 372},
      {"\"a\" bitxor 1", 630},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), "<exec error>") << c.text;
    // The first entry is the innermost error; enclosing operators may add their own entries after
    // it.
    EXPECT_EQ(ExprTestEnv::firstcode(Dzexecerrors), c.code) << c.text;
  }
}

// Operands become unsigned 32-bit numbers by rounding and clamping, not by wrapping. 2.5 becomes
// 3, 1e12 becomes 4294967295, and -1 becomes 0, so -1 bitand 5 is 0 where a wrapped -1 would give
// 5.
TEST(OperatorsBits, Results) {
  const EvalCase cases[] = {
      {"bitnot 0", "4294967295"}, {"-1 bitand 5", "0"},
      {"2.5 bitor 0", "3"},       {"1 bitxor 3", "2"},
      {"12 bitand 10", "8"},      {"1e12 bitor 0", "4294967295"},
      {"bitnot 4294967295", "0"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

// Only the word true, in any case, counts as true here. Numbers do not, not even 1, which is why
// "not 1" is true.
TEST(OperatorsLogic, Results) {
  const EvalCase cases[] = {
      {"TRUE and true", "true"},
      {"5 and true", "false"},
      {"true and 5", "false"},
      {"false or TRUE", "true"},
      {"not false", "true"},
      {"not 1", "true"},
      {"no true", "false"},
      // the right operand is not evaluated when the left decides
      {"false and (1/0)", "false"},
      {"true or (1/0)", "true"},
  };
  // The short-circuit rows depend on the helper's check of the error list: evaluating 1/0 would
  // leave an entry there even if the result were right.
  expectcases(cases, sizeof cases / sizeof cases[0]);
  ExprTestEnv env;
  // operators are placed at the start of the token before them
  EXPECT_EQ(env.eval("true and (1/0)"), "<exec error>");
  // The inner error comes first: 379 for the division, at position 11 where its "1" stands, then
  // 15 for "and", at position 1 where "true" stands.
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "379,1,11\n15,1,1");
}

// Numbers are turned into text before they are joined or searched: 1/4 && "x" gives "0.25 x", and
// 12345 contains 34. The search ignores case.
TEST(OperatorsText, ConcatenationAndContains) {
  const EvalCase cases[] = {
      {"1 & 2", "12"},
      {"1/4 && \"x\"", "0.25 x"},
      {"\"a\" & empty & \"b\"", "ab"},
      {"\"abcdef\" contains \"CD\"", "true"},
      {"\"abc\" contains \"\"", "false"},
      {"\"\" contains \"\"", "false"},
      {"\"ab\" contains \"abc\"", "false"},
      {"12345 contains 34", "true"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
  // a variable's text survives an operand that changes the variable
  ExprTestEnv env;
  env.setvar("v", "left");
  // The called function answers with its name, a bar and its argument, "myFunc|left"; the "left"
  // in front is the left operand, taken before the call.
  EXPECT_EQ(env.eval("v & myFunc(v)"), "leftmyFunc|left");
}

// Numbers compare by value, so 1 = 1.0, and text compares without regard to case. "a" < "B" shows
// this, as in plain byte order "a" (97) comes after "B" (66). In the rows with operator bytes, the
// space after the hex escape also ends it; without it C++ would take a following digit into the
// escape.
TEST(OperatorsCompare, Results) {
  const EvalCase cases[] = {
      {"1 < 2", "true"},
      {"2 <= 2", "true"},
      {"3 > 2", "true"},
      {"3 >= 4", "false"},
      {"1 <> 2", "true"},
      {"1 = 1.0", "true"},
      {"\"a\" < \"B\"", "true"},
      {"2 \xB2 2", "true"},
      {"2 \xB3 3", "false"},
      {"1 \xAD 2", "true"},
      {"5 is 5.0", "true"},
      {"5 is not 6", "true"},
      {"\"Abc\" is \"aBC\"", "true"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

// "is in" finds a part of the text, while "is among" needs a whole chunk: "b" is not among the
// items of "a,bc". "is within" counts the right and bottom edges as inside, so 1,2 lies within
// 0,0,1,2. The last two rows show that "+" and "&" bind tighter than "is".
TEST(OperatorsIs, Forms) {
  const EvalCase cases[] = {
      {"\"b\" is in \"abc\"", "true"},
      {"\"B\" is not in \"abc\"", "false"},
      {"\"\" is in \"abc\"", "false"},
      {"\"\" is among the lines of (\"a\" & lf)", "true"},
      {"\"\" is among the lines of (\"a\" & lf & \"b\")", "false"},
      {"\"\" is among the items of \"a,,b\"", "true"},
      {"\"b\" is among the items of \"a,b,c\"", "true"},
      {"\"b\" is among the items of \"a,bc\"", "false"},
      {"\"x\" is not among the words of \"a b c\"", "true"},
      {"\"B\" is among the words of \"a b c\"", "true"},
      {"\"b\" is among the tokens of \"a (b) c\"", "true"},
      {"\"c\" is among the chars of \"abc\"", "true"},
      {"\"1,2\" is within \"0,0,1,2\"", "true"},
      {"\"0,0\" is within \"0,0,1,2\"", "true"},
      {"\"3,3\" is within \"0,0,1,2\"", "false"},
      {"\"3,3\" is not within \"0,0,1,2\"", "true"},
      {"5 is a number", "true"},
      {"\"x\" is a number", "false"},
      {"\"\" is a number", "false"},
      {"5 is not a number", "false"},
      {"2.5 is an integer", "false"},
      {"\"12\" is an integer", "true"},
      {"\"TRUE\" is a boolean", "true"},
      {"\"yes\" is a logical", "false"},
      {"\"1,2\" is a point", "true"},
      {"\"1,2,3\" is a point", "false"},
      {"\"1,2,3,4\" is a rect", "true"},
      {"\"1,2,3,4\" is a rectangle", "true"},
      {"1 + 1 is 2", "true"},
      {"\"ab\" & \"c\" is in \"xabcx\"", "true"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

// The parse flag tells which stage must fail, and so which marker and which error list to look at.
// A malformed type or chunk name is refused while parsing, but a bad point or rectangle shows only
// when its value is known.
TEST(OperatorsIs, Errors) {
  const struct {
    const char *text;
    int code;
    bool parse;
  } cases[] = {
      {"1 is", PE_IS_NOTHING, true},
      {"1 is a", PE_IS_TYPE_ARTICLE, true},
      {"1 is a foo", PE_IS_TYPE_ARTICLE, true},
      {"1 is among the foo of 2", PE_IS_AMONG, true},
      {"1 is integer", PE_IS_TYPE, true},
      {"\"x\" is within \"0,0,1,1\"", EE_IS_POINT, false},
      {"\"1,1\" is within \"0,0\"", EE_IS_RECT, false},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    std::string r = env.eval(c.text);
    EXPECT_EQ(r, c.parse ? "<parse error>" : "<exec error>") << c.text;
    EXPECT_EQ(ExprTestEnv::firstcode(c.parse ? Dzparseerrors : Dzexecerrors),
              c.code)
        << c.text;
  }
}

// Looks at the real file system, so it needs a Unix-like machine with /etc/passwd and /tmp. A file
// and a folder are told apart, and the name may be a whole concatenation, as in "/etc/" &
// "passwd".
TEST(OperatorsThere, FilesAndFolders) {
  const EvalCase cases[] = {
      {"there is a file \"/etc/passwd\"", "true"},
      {"there is a file \"/tmp\"", "false"},
      {"there is a folder \"/tmp\"", "true"},
      {"there is a directory \"/etc/passwd\"", "false"},
      {"there is not a file \"/no/such/file\"", "true"},
      {"there is a url \"/tmp\"", "true"},  // a url tests for a folder
      {"there is a file empty", "false"},
      {"there is a process \"x\"", "false"},
      {"there is a file \"/etc/\" & \"passwd\"", "true"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
  ExprTestEnv env;
  EXPECT_EQ(env.eval("there 1"), "<parse error>");
  EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), PE_THERE_IS);
  // A second environment, as the first one already holds a parse error.
  ExprTestEnv env2;
  EXPECT_EQ(env2.eval("there is a button 1"), "false");  // no such button
}

// Arithmetic on an array works element by element and builds a new array. The variable holds 10,
// 20 and 30 under the keys "1", "2" and "3".
TEST(OperatorsArrays, ElementArithmetic) {
  ExprTestEnv env;
  DzVariable &a = env.var("a");
  DzValueHolder v;
  for (int i = 1; i <= 3; i++) {
    std::string k = std::to_string(i);
    v.setnumber(i * 10);
    a.set(v, DzSlice(k.data(), (uint32_t)k.size()), true, false, false);
  }
  // Parsed and evaluated by hand because env.eval reports an array merely as "<array>" and its
  // elements could not be checked.
  ASSERT_EQ(env.parse("a + 1"), PS_NORMAL);
  DzValueHolder ep;
  ASSERT_TRUE(env.tree->eval(ep));
  ASSERT_EQ(ep.state, VS_ARRAY);
  // The holder must own the result; an array borrowed from the variable would have been changed in
  // place.
  ASSERT_TRUE(ep.ownsarray);
  DzValueHolder key;
  key.setstring(DzSlice("2", 1));
  // fetch takes the key from the holder and puts the element into the same holder. Key "2" turns
  // into 20 + 1 = 21, so the key has to be set again before the next fetch.
  ep.array->fetch(key, true);
  EXPECT_EQ(ExprTestEnv::astext(key), "21");
  // the variable itself is unchanged
  key.setstring(DzSlice("2", 1));
  a.fetch(key, true);
  EXPECT_EQ(ExprTestEnv::astext(key), "20");
  // a number on the left of "+" or "*" works on the array too
  EXPECT_EQ(env.eval("2 * a"), "<array>");
  // an array on the right of "-" alone is an error
  EXPECT_EQ(env.eval("1 - a"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::firstcode(Dzexecerrors), 314);
  // dividing the elements by zero records 153, then the operator's code
  Dzexecerrors.clear();
  EXPECT_EQ(env.eval("a / 0"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "153,0,0\n374,1,1");
}

}  // namespace
