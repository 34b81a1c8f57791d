/*
 * Tests how expression text becomes a tree and how that tree evaluates, along with the factories
 * that create its nodes. Most tests go through ExprTestEnv, which parses a text into env.tree,
 * supplies variables and user functions, and gives the result as text. Problems are read from the
 * global lists: Dzparseerrors for parsing, Dzexecerrors for evaluation. The table tests build a
 * new environment for each row, so variables made by one row do not reach the next. Other tests
 * drive a scanner, a function node or a parameter directly.
 */
#include "interpreter/expression.h"

#include <gtest/gtest.h>

#include "interpreter/factories.h"
#include "interpreter/function.h"
#include "interpreter/keywords.h"
#include "interpreter/operators.h"
#include "tests/unit/interpreter/exprtestenv.h"

namespace {

struct EvalCase {
  const char *text;
  const char *result;
};

TEST(ExpressionParse, PrecedenceAndAssociativity) {
  // Many rows would give another result under a different grouping. 2^3^2 groups from the right:
  // 2^9 = 512, not 8^2 = 64. 2-3-4 groups from the left: -5, not 3. "2 * 3 & 4" multiplies first
  // and then joins the texts 6 and 4. "true or false and false" does the "and" first; from left to
  // right it would be false.
  const EvalCase cases[] = {
      {"2+3*4", "14"},
      {"2*3+4", "10"},
      {"2-3-4", "-5"},
      {"2^3^2", "512"},
      {"(2+3)*4", "20"},
      {"2*(3+4)", "14"},
      {"1+2*3^2", "19"},
      {"-2+5", "3"},
      {"2*-3", "-6"},
      {"2 ^ -1", "0.5"},
      {"-(1+2)", "-3"},
      {"+4", "4"},
      {"8/2/2", "2"},
      {"2 * 3 & 4", "64"},
      {"not true and false", "false"},
      {"not (true and false)", "true"},
      {"1 < 2 = true", "true"},
      {"1 bitor 2 bitand 3", "3"},
      {"true or false and false", "true"},
      {"((((7))))", "7"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), c.result) << c.text;
    // A parse can succeed and still log an error, so a right result alone does not prove a clean
    // parse.
    EXPECT_EQ(ExprTestEnv::text(Dzparseerrors), "") << c.text;
  }
}

TEST(ExpressionParse, LiteralsKeepTheirText) {
  // A literal on its own comes back as it was spelled, 1.50 and not 1.5, while arithmetic yields a
  // newly formatted number: 1e3 + 1 gives 1001. && joins with a space, & without one.
  const EvalCase cases[] = {
      {"1.50", "1.50"},
      {"0x1F", "0x1F"},
      {"\"abc\"", "abc"},
      {"\"abc\" & \"d\"", "abcd"},
      {"\"a\" && \"b\"", "a b"},
      {"empty", ""},
      {"pi", "3.14159265358979323846"},
      {"1e3 + 1", "1001"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), c.result) << c.text;
  }
  // the number behind a kept text
  ExprTestEnv env;
  ASSERT_EQ(env.parse("1.50"), PS_NORMAL);
  DzValueHolder ep;
  ASSERT_TRUE(env.tree->eval(ep));
  // VS_BOTH: the holder carries the original text and the parsed number side by side.
  EXPECT_EQ(ep.state, VS_BOTH);
  EXPECT_DOUBLE_EQ(ep.number, 1.5);
}

TEST(ExpressionParse, CommaLists) {
  ExprTestEnv env;
  // The second argument allows comma lists at the top level. The comma binds more loosely than &,
  // so "a" & "b" is joined before ",c" is added.
  EXPECT_EQ(env.eval("1,2", true), "1,2");
  EXPECT_EQ(env.eval("\"a\" & \"b\", \"c\"", true), "ab,c");
  // lists off: the comma ends the expression and is left for the caller
  ASSERT_EQ(env.parse("1,2"), PS_NORMAL);
  DzCharClass cl;
  ASSERT_EQ(env.scanner->next(cl), PS_NORMAL);
  EXPECT_EQ(cl, CC_COMMA);
  // inside parentheses lists are always allowed
  EXPECT_EQ(env.eval("(1,2)"), "1,2");
  // a leading comma with lists off yields an empty literal first
  EXPECT_EQ(env.eval(",1"), "");
}

TEST(ExpressionParse, Errors) {
  // "not -3" and "- -3" fail because a unary operator directly follows another one; after a binary
  // operator a sign is accepted, as in 2*-3. "(1 2)" fails only because of the parenthesis:
  // without it, the second operand would simply end the expression.
  const struct {
    const char *text;
    int code;
  } cases[] = {
      {"()", PE_MISSING_OPERAND},
      {"(1", PE_OPEN_PAREN_AT_EOL},
      {"1 +", PE_MISSING_OPERAND},
      {"* 2", PE_BINARY_AS_OPERAND},
      {"not -3", PE_BINARY_AS_OPERAND},
      {"- -3", PE_BINARY_AS_OPERAND},
      {"(1 2)", PE_UNCLOSED_PAREN},
      {"2 not 3", PE_UNARY_AFTER_OPERAND},
      {"\"abc", PE_QUOTED_STRING},
      {"", PE_MISSING_OPERAND},
      {")", PE_MISSING_OPERAND},
      {"1x", PE_BAD_NUMBER_OR_NAME},
      {"[", PE_BAD_OPERAND},
      {"the", PE_MISSING_OPERAND},
      {"1 * * 2", PE_BINARY_AS_OPERAND},
      {"1,", PE_MISSING_OPERAND},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    // Lists are on here, so "1," lacks an operand; with lists off the parse would stop at the
    // comma and succeed.
    EXPECT_EQ(env.parse(c.text, true), PS_ERROR) << c.text;
    EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), c.code) << c.text;
  }
}

TEST(ExpressionParse, StopsBeforeASecondName) {
  ExprTestEnv env;
  // Two operands with no operator between them are no error: the expression ends after a, and the
  // scanner must hand out b next.
  ASSERT_EQ(env.parse("a b"), PS_NORMAL);
  DzCharClass cl;
  ASSERT_EQ(env.scanner->next(cl), PS_NORMAL);
  EXPECT_EQ(env.scanner->gettoken().len, 1u);
  EXPECT_EQ(env.scanner->gettoken().ptr[0], 'b');
  // a ")" after a complete expression belongs to the caller
  ASSERT_EQ(env.parse("1)"), PS_NORMAL);
  ASSERT_EQ(env.scanner->next(cl), PS_NORMAL);
  EXPECT_EQ(cl, CC_RPAREN);
}

TEST(ExpressionNames, VariablesAndUnknownWords) {
  ExprTestEnv env;
  env.setvar("x", "5");
  EXPECT_EQ(env.eval("x + 1"), "6");
  // Names match regardless of case, so both operands read the same variable: 5 * 5.
  EXPECT_EQ(env.eval("X * x"), "25");
  // an unknown word reads as its own text and becomes a variable
  EXPECT_EQ(env.eval("foo"), "foo");
  // Merely reading the word is enough to create the variable.
  EXPECT_EQ(env.vars.count("foo"), 1u);
  EXPECT_EQ(env.eval("Hello & \"!\""), "Hello!");
  // the constant wins over a variable of the same name
  env.setvar("cr", "variable");
  EXPECT_EQ(env.eval("cr"), "\n");
  // a function word without parentheses is a variable or its own text
  EXPECT_EQ(env.eval("length"), "length");
}

TEST(ExpressionNames, ExplicitVariables) {
  ExprTestEnv env;
  env.setvar("x", "5");
  // x was set beforehand, so it still evaluates below, while an unknown word is now a parse error
  // instead of a new variable.
  Dzexplicitvariables = true;
  EXPECT_EQ(env.parse("unknownword"), PS_ERROR);
  EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), PE_BAD_NUMBER_OR_NAME);
  EXPECT_EQ(env.eval("x"), "5");
}

TEST(ExpressionNames, Indexes) {
  ExprTestEnv env;
  EXPECT_EQ(env.eval("a[1]"), "");  // a new array variable, empty
  DzVariable &a = env.var("a");
  DzValueHolder v;
  v.setstring(DzSlice("one", 3));
  // Elements are stored under text keys. An index expression is evaluated and its result turned
  // into such a key, so a[3/2] looks up "1.5" and finds "half".
  a.set(v, DzSlice("1", 1), true, false, false);
  v.setstring(DzSlice("half", 4));
  a.set(v, DzSlice("1.5", 3), true, false, false);
  EXPECT_EQ(env.eval("a[1]"), "one");
  EXPECT_EQ(env.eval("a {1}"), "one");
  EXPECT_EQ(env.eval("a[3/2]"), "half");  // a number index by numberFormat
  EXPECT_EQ(env.eval("a[2]"), "");
  EXPECT_EQ(env.parse("a[1"), PS_ERROR);
  EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), PE_VARREF_CLOSE);
}

TEST(ExpressionCompare, NumbersAndTexts) {
  // Two sides that both read as numbers compare as numbers, even when quoted or padded with
  // spaces: "10" equals "10.0". Otherwise they compare as text without regard to case, so "x10"
  // differs from 10, and "abc" sorts before "ABD" because c precedes d. 0.1 + 0.2 is not exactly
  // 0.3 in binary doubles, yet has to compare equal.
  const EvalCase cases[] = {
      {"\"10\" = \"10.0\"", "true"},  {"\"ABC\" = \"abc\"", "true"},
      {"1 = 1 + 1e-16", "true"},      {"\"\" < 0", "true"},
      {"\"abc\" < \"abcd\"", "true"}, {"\" 12 \" = 12", "true"},
      {"\"1e2\" = 100", "true"},      {"\"abc\" > \"ABD\"", "false"},
      {"0.1 + 0.2 = 0.3", "true"},    {"\"x10\" = 10", "false"},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), c.result) << c.text;
  }
  ExprTestEnv env;
  ASSERT_EQ(env.parse("\"ABC\" = \"abc\""), PS_NORMAL);
  DzValueHolder ep;
  // Case sensitivity travels in the holder passed to eval, not in the tree. The same comparison is
  // true in the table above, where the flag is not set.
  ep.casesensitive = true;
  ASSERT_TRUE(env.tree->eval(ep));
  EXPECT_EQ(ExprTestEnv::astext(ep), "false");
}

TEST(ExpressionCalls, UserFunctions) {
  ExprTestEnv env;
  env.setvar("x", "7");
  // The result shows the name and the arguments after evaluation: 2+3 arrives as 5 and x as 7.
  EXPECT_EQ(env.eval("myFunc(1, 2+3, x)"), "myFunc|1|5|7");
  EXPECT_EQ(env.eval("myFunc()"), "myFunc");
  EXPECT_EQ(env.eval("the myFunc"), "myFunc");
  // A trailing comma passes a second, empty argument, whereas "1," as a plain list is an error.
  EXPECT_EQ(env.eval("myFunc(1,)"), "myFunc|1|");
  EXPECT_EQ(env.parse("myFunc(1"), PS_ERROR);
  EXPECT_NE(ExprTestEnv::text(Dzparseerrors).find("143"), std::string::npos);
  // With refuse set the environment declines the call, so parsing still works but evaluation fails
  // with 219 and the function's name.
  env.refuse = true;
  EXPECT_EQ(env.eval("myFunc(1)"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors).substr(0, 3), "219");
  EXPECT_NE(ExprTestEnv::text(Dzexecerrors).find("myFunc"), std::string::npos);
}

// A function with one parameter, to show both call forms of the base.
class TestLengthFunction : public DzFunction {
public:
  ~TestLengthFunction() override { delete param; }
  // With the set, get1param expects "of" or "on" and an operand; otherwise it expects one
  // parameter in parentheses.
  DzParseStatus parse(DzScanner &sp, bool the) override {
    return get1param(sp, param, the);
  }
  bool eval(DzValueHolder &ep) override {
    if (!param->eval(ep))
      return false;
    // ep serves twice: it first receives the parameter's value, and the length of that text then
    // overwrites it.
    ep.setinteger((int32_t)ExprTestEnv::astext(ep).size());
    return true;
  }
  // Owned by this node. It starts as null so that the destructor can run even if no parse assigned
  // it, since deleting null does nothing.
  DzExpression *param = nullptr;
};

TEST(ExpressionFunctions, BothCallForms) {
  // The two successful rows with & show the difference between the forms: without parentheses the
  // parameter ends before &, giving 3 for "abc", while parentheses enclose the whole expression,
  // giving 5 for "abcde".
  const struct {
    const char *text;  // after the function word
    bool the;
    bool ok;
    const char *result;
  } cases[] = {
      {" of \"abcd\"", true, true, "4"},
      {" on \"abc\" & \"de\"", true, true, "3"},  // one operand only
      {"(\"abc\" & \"de\")", false, true, "5"},
      {" \"abc\"", true, false, ""},         // "of" missing: 123
      {"(\"a\", \"b\")", false, false, ""},  // wrong count
      {" \"abc\"", false, false, ""},        // "(" missing: 124
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    std::string text = c.text;
    DzScanner sp(nullptr, nullptr, text.c_str());
    TestLengthFunction fn;
    ASSERT_EQ(fn.parse(sp, c.the) == PS_NORMAL, c.ok) << c.text;
    // After a failed parse there may be no parameter, and eval would dereference it.
    if (!c.ok)
      continue;
    DzValueHolder ep;
    ASSERT_TRUE(fn.eval(ep));
    EXPECT_EQ(ExprTestEnv::astext(ep), c.result) << c.text;
  }
  // The table only checks that parsing failed, so the row without "of" is repeated here to check
  // its error code.
  ExprTestEnv env;
  std::string text = " \"abc\"";
  DzScanner sp(nullptr, nullptr, text.c_str());
  TestLengthFunction fn;
  fn.parse(sp, true);
  EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), PE_MISSING_OF);
}

TEST(ExpressionFunctions, BaseNodeParse) {
  ExprTestEnv env;
  // "the clickH" and "clickH()" parse as calls (evaluation fails until
  // the function exists); "clickH(1)" is refused with 141 and the word
  // reads as a name.
  ASSERT_EQ(env.parse("the clickh"), PS_NORMAL);
  // A DzFunction at the root means that the word was taken as a call and not as a name.
  EXPECT_NE(dynamic_cast<DzFunction *>(env.tree.get()), nullptr);
  ASSERT_EQ(env.parse("clickH()"), PS_NORMAL);
  EXPECT_NE(dynamic_cast<DzFunction *>(env.tree.get()), nullptr);
  ASSERT_EQ(env.parse("clickH(1)"), PS_NORMAL);
  EXPECT_EQ(dynamic_cast<DzFunction *>(env.tree.get()), nullptr);
  EXPECT_NE(ExprTestEnv::text(Dzparseerrors).find("141"), std::string::npos);
  // a sign after a binary operator: 1 + (+2)
  EXPECT_EQ(env.eval("1 + + 2"), "3");
}

TEST(ExpressionFactories, PlainNodes) {
  // template words and codes without a class make plain expressions
  for (uint16_t code : {0, 94, 199, 210, 229, 233, 999}) {
    std::unique_ptr<DzExpression> e(scr_newfunction(code));
    EXPECT_EQ(dynamic_cast<DzFunction *>(e.get()), nullptr) << code;
    DzValueHolder ep;
    // A code without a class still gives a node, but one whose eval returns false.
    EXPECT_FALSE(e->eval(ep));
  }
  std::unique_ptr<DzExpression> f(scr_newfunction(93));
  EXPECT_NE(dynamic_cast<DzFunction *>(f.get()), nullptr);
  for (uint16_t code = 1; code <= 26; code++) {
    std::unique_ptr<DzExpression> op(scr_newoperator(code));
    // typeid of the dereferenced pointer gives the node's dynamic type, so falling back to the
    // base class is noticed. Codes 1 to 26 have classes of their own; 27 falls back.
    EXPECT_NE(typeid(*op), typeid(DzExpression)) << code;
  }
  std::unique_ptr<DzExpression> none(scr_newoperator(27));
  EXPECT_EQ(typeid(*none), typeid(DzExpression));
  std::unique_ptr<DzExpression> is(scr_newoperator(O_IS));
  EXPECT_EQ(is->rank, RANK_EQUAL);
  std::unique_ptr<DzExpression> pow(scr_newoperator(O_POW));
  EXPECT_EQ(pow->rank, RANK_POW);
}

TEST(ExpressionFactories, PlainStatement) {
  for (int16_t code : {0, 83, 114, 200, -1}) {
    std::unique_ptr<DzStatement> s(scr_newstatement(code));
    ASSERT_NE(s, nullptr);
    DzValueHolder ep;
    // The message goes to stderr, so the capture has to start before exec and is ended by
    // GetCapturedStderr in each round.
    testing::internal::CaptureStderr();
    EXPECT_EQ(s->exec(ep), ES_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: tried to exec a statement\n");
  }
}

TEST(ExpressionMisc, ChunkTypeClass) {
  // The rows sit at the edges of the ranges: 1 and 6 give 7, 7 and 24 give 25, 28 and 61 give 62.
  // 25 also gives 62, while 26 and 27 between them map to themselves.
  const int cases[][2] = {{0, 0},   {1, 7},   {6, 7},   {7, 25},  {24, 25},
                          {25, 62}, {26, 26}, {27, 27}, {28, 62}, {61, 62}};
  for (const auto &c : cases)
    EXPECT_EQ(util_chunk_type_class(c[0]), c[1]) << c[0];
}

TEST(ExpressionParameters, StoredValuesSurviveTheirSource) {
  ExprTestEnv env;
  env.setvar("x", "before");
  std::string text = "x & \"!\"";
  DzScanner sp(nullptr, nullptr, text.c_str());
  // The handler slot carries the environment's address so that x can be looked up there.
  // reinterpret_cast converts nothing, so the pointer only has meaning for code that casts it
  // back.
  sp.sethandler(reinterpret_cast<DzHandler *>(&env));
  DzParameter p;
  ASSERT_EQ(p.parse(sp), PS_NORMAL);
  DzValueHolder ep;
  ASSERT_TRUE(p.eval(ep));
  // From here on eval returns the stored "before!" and no longer reads x, until clearvalue() makes
  // it evaluate the expression again and see "after".
  p.setvalue(ep);
  env.setvar("x", "after");
  DzValueHolder again;
  ASSERT_TRUE(p.eval(again));
  EXPECT_EQ(ExprTestEnv::astext(again), "before!");
  p.clearvalue();
  ASSERT_TRUE(p.eval(again));
  EXPECT_EQ(ExprTestEnv::astext(again), "after!");
}

}  // namespace
