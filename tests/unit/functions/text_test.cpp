// The text functions: the offset family with skip counts and the holder's
// local properties, length, isNumber, dzEncrypt and format.
#include "functions/text.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/scrambler.h"
#include "tests/unit/interpreter/exprtestenv.h"

namespace {

// Used by the tables that go through expectcases, which also sets the variables nul, quoted and
// trail named in some of the texts.
struct Case {
  const char *text;
  const char *result;
};

// The count has to be passed because the array arrives as a bare pointer. Every case gets a new
// environment with the same variables, so the order of the rows does not matter.
void expectcases(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    ExprTestEnv env;
    env.setvar("nul", std::string("a\0b", 3));
    env.setvar("quoted", "a \"b c\" d e");
    // The value is an a and one backslash, for text that ends in an unfinished escape.
    env.setvar("trail", "a\\");
    EXPECT_EQ(env.eval(cases[i].text), cases[i].result) << cases[i].text;
    EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "") << cases[i].text;
  }
}

// Evaluates text with a holder prepared by setup.
std::string evalwith(const std::string &text, void (*setup)(DzValueHolder &)) {
  ExprTestEnv env;
  if (env.parse(text) != PS_NORMAL)
    return "<parse error>";
  DzValueHolder ep;
  // Runs after parsing and before evaluation, since the functions read these properties from the
  // holder while they evaluate. setup is a plain function pointer, so the lambdas passed in cannot
  // capture anything.
  setup(ep);
  if (!env.tree->eval(ep))
    return "<exec error>";
  return ExprTestEnv::astext(ep);
}

TEST(TextFunctionsOffset, Results) {
  // The result counts from the end of the skipped part: after skipping 2 characters of abcb, b is
  // second in cb. The skip is rounded, 1.5 to 2, and a negative one counts as 0. Nothing found, an
  // empty search text or a skip past the end gives 0. A quoted phrase is one word, so d is the
  // third word of the variable quoted.
  const Case cases[] = {
      {"offset(\"b\", \"abcb\")", "2"},
      {"offset(\"b\", \"abcb\", 2)", "2"},
      {"offset(\"b\", \"abcb\", 1.5)", "2"},
      {"offset(\"z\", \"abc\")", "0"},
      {"offset(\"\", \"abc\")", "0"},
      {"offset(\"b\", \"ab\", 5)", "0"},
      {"offset(\"b\", \"ab\", 2)", "0"},
      {"offset(\"b\", \"ab\", -3)", "2"},
      {"offset(\"b\", \"ab\", 1e300)", "0"},
      {"offset(\"B\", \"abc\")", "2"},
      {"offset(5, 12345)", "5"},
      {"offset(\"b\", nul)", "3"},
      {"offset(\"b\", empty)", "0"},
      {"wordOffset(\"c\", \"a b c\")", "3"},
      {"wordOffset(\"c\", \"a b c\", 1)", "2"},
      {"wordOffset(\"c\", \"a b c\", 9)", "0"},
      {"wordOffset(\"d\", quoted)", "3"},
      {"wordOffset(\"d\", quoted, 2)", "1"},
      {"itemOffset(\"y\", \"x,y,z\")", "2"},
      {"itemOffset(\"z\", \"x,y,z\", 1)", "2"},
      {"itemOffset(\"z\", \"x,y,z\", 5)", "0"},
      {"lineOffset(\"c\", \"a\" & return & \"b\" & return & \"c\")", "3"},
      {"lineOffset(\"c\", \"a\" & return & \"b\" & return & \"c\", 1)", "2"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

TEST(TextFunctionsOffset, LocalProperties) {
  EXPECT_EQ(evalwith("offset(\"B\", \"abc\")",
                     [](DzValueHolder &ep) { ep.casesensitive = true; }),
            "0");
  // With whole matches the item yy no longer counts as a hit for y; the next check shows that it
  // does by default.
  EXPECT_EQ(evalwith("itemOffset(\"y\", \"x,yy,z\")",
                     [](DzValueHolder &ep) { ep.wholematches = true; }),
            "0");
  EXPECT_EQ(evalwith("itemOffset(\"y\", \"x,yy,z\")", [](DzValueHolder &) {}),
            "2");
  EXPECT_EQ(evalwith("itemOffset(\"z\", \"x;y;z\", 1)",
                     [](DzValueHolder &ep) { ep.itemdelimiter = ';'; }),
            "2");
  // lineOffset skips at line feeds whatever the lineDelimiter is; the rest
  // is split by the lineDelimiter.
  EXPECT_EQ(evalwith("lineOffset(\"c\", \"a\" & return & \"b/c\", 1)",
                     [](DzValueHolder &ep) { ep.linedelimiter = '/'; }),
            "2");
}

TEST(TextFunctionsOffset, Errors) {
  // For a bad skip count the first code is the function's own, 364. When the count itself fails to
  // evaluate, the division's 379 comes first.
  const struct {
    const char *text;
    int code;
  } cases[] = {
      {"offset(\"a\", \"b\", \"x\")", 364},
      {"offset(\"a\", \"b\", 1/0)", 379},
  };
  for (const auto &c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c.text), "<exec error>") << c.text;
    EXPECT_EQ(ExprTestEnv::firstcode(Dzexecerrors), c.code) << c.text;
  }
  // The two text parameters have separate codes, 365 for the text sought and 366 for the one
  // searched. The column before it points at the failing operand, 8 or 13.
  ExprTestEnv env;
  EXPECT_EQ(env.eval("offset(1/0, \"b\")"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "379,1,8\n365,1,1");
  ExprTestEnv env2;
  EXPECT_EQ(env2.eval("offset(\"a\", 1/0)"), "<exec error>");
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "379,1,13\n366,1,1");
  ExprTestEnv env3;
  env3.parse("offset(\"a\")");
  EXPECT_EQ(ExprTestEnv::text(Dzparseerrors), "258,1,1");
}

TEST(TextFunctionsSimple, Results) {
  // A number is measured as its formatted text: 1/4 is 0.25, four characters. \"the length of\"
  // binds tighter than &, so the c is appended to the 2. For isNumber, blanks around the number
  // are allowed, but empty text or an embedded NUL is not.
  const Case cases[] = {
      {"the length of \"abc\"", "3"},
      {"LENGTH(\"abc\")", "3"},
      {"len(1/4)", "4"},
      {"length(empty)", "0"},
      {"length(nul)", "3"},
      {"the length of \"ab\" & \"c\"", "2c"},
      {"isNumber(\" 12 \")", "true"},
      {"isNumber(\"1e3\")", "true"},
      {"isNumber(\"0x\")", "false"},
      {"isNumber(\"1-\")", "false"},
      {"isNumber(empty)", "false"},
      {"isNumber(nul)", "false"},
      {"isNumber(1/4)", "true"},
      {"the isNumber of \"0x1F\"", "true"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
  ExprTestEnv env;
  env.parse("the length x");
  EXPECT_EQ(ExprTestEnv::text(Dzparseerrors), "123,1,5\n213,1,1\n110,1,5");
}

TEST(TextFunctionsSimple, DzEncryptIsThePrintableScramble) {
  // The array belongs to the caller and is released with delete[] at the end.
  char *expected = cipher_scramble_text("secret");
  ExprTestEnv env;
  // The function reads its argument as a C string, so the part after the NUL has no effect and the
  // result is that of \"secret\" alone.
  env.setvar("nul", std::string("secret\0tail", 11));
  EXPECT_EQ(env.eval("dzEncrypt(\"secret\")"), expected);
  EXPECT_EQ(env.eval("dzEncrypt(nul)"), expected);
  delete[] expected;
}

TEST(TextFunctionsFormat, Results) {
  // Escapes such as \\x41 are decoded by format itself, hence the doubled backslashes. %d rounds
  // halves away from zero, 2.5 to 3, while %.0f follows the C library and gives 2. Short types
  // wrap: 70000 - 65536 is 4464 for %hd, and 321 - 256 is 65, the A, for %c. A negative * width
  // aligns left and a negative * precision means the default six places. %s stops at a NUL, and
  // surplus parameters are ignored.
  const Case cases[] = {
      {"format(\"%5.2f|%-4d|%s\", 3.14159, 7, \"ab\")", " 3.14|7   |ab"},
      {"format(\"%*d\", 5, 42)", "   42"},
      {"format(\"%*d|\", -5, 42)", "42   |"},
      {"format(\"%.*f\", 2, 3.14159)", "3.14"},
      {"format(\"%.*f\", -1, 1.5)", "1.500000"},
      {"format(\"%x\", 255)", "ff"},
      {"format(\"%X\", 255)", "FF"},
      {"format(\"%o\", 8)", "10"},
      {"format(\"%c\", 65)", "A"},
      {"format(\"%c\", 321)", "A"},
      {"format(\"100%%\")", "100%"},
      {"format(\"\\x41\\101\")", "AA"},
      {"format(\"a\\tb\")", "a\tb"},
      {"format(\"\\\"q\\\"\")", "\"q\""},
      {"format(\"%d\", 2.5)", "3"},
      {"format(\"%d\", -2.5)", "-3"},
      {"format(\"%i\", 7)", "7"},
      {"format(\"%ld\", 7)", "7"},
      {"format(\"%hd\", 70000)", "4464"},
      {"format(\"%05.1f\", 2.25)", "002.2"},
      {"format(\"%+d % d\", 5, 5)", "+5  5"},
      {"format(\"%#x %#o\", 255, 8)", "0xff 010"},
      {"format(\"%e\", 12345.678)", "1.234568e+04"},
      {"format(\"%G\", 0.00001)", "1E-05"},
      {"format(\"%.2s\", \"abc\")", "ab"},
      {"format(\"%s\", nul)", "a"},
      {"format(\"%s\", 1/4)", "0.25"},
      {"format(\"%.0f\", 2.5)", "2"},
      {"format(\"%d\", \" 12 \")", "12"},
      {"format(\"no conversions\", 1, 2)", "no conversions"},
      {"format(\"end\\\\\")", "end\\"},
      {"format(trail)", "a"},
  };
  expectcases(cases, sizeof cases / sizeof cases[0]);
}

TEST(TextFunctionsFormat, BinaryEscapesAndLongOutput) {
  // Escapes that give no character yield a NUL byte: \\x without digits and \\q both do. Octal
  // values keep their low 8 bits, so \\777, which is 511, becomes ff, while \\9 gives 09. The
  // expected strings carry lengths because of these NULs.
  ExprTestEnv env;
  EXPECT_EQ(env.eval("format(\"\\x\\q\\0\\777\\9\")"),
            std::string("\0\0\0\xff\x09", 5));
  EXPECT_EQ(env.eval("format(\"%c\", 0)"), std::string("\0", 1));
  // Widths are not limited by a fixed buffer.
  EXPECT_EQ(env.eval("format(\"%5000d\", 1)"), std::string(4999, ' ') + "1");
  // The width comes from a parameter here and still must not be cut: 69999 blanks and the x make
  // 70000.
  EXPECT_EQ(env.eval("format(\"%*s|\", 70000, \"x\")"),
            std::string(69999, ' ') + "x|");
  std::string big(100000, 'z');
  env.setvar("big", big);
  EXPECT_EQ(env.eval("format(\"<%s>\", big)"), "<" + big + ">");
}

TEST(TextFunctionsFormat, Errors) {
  // Besides missing or non-numeric parameters, the list holds conversions that format refuses
  // outright, %n and %p among them, specifications without a letter, and widths or precisions too
  // large for an int, both written out and given through *.
  const char *cases[] = {
      "format(\"%d\")",
      "format(\"%q\", 1)",
      "format(\"%d\", \"abc\")",
      "format(\"%f\", \"1x\")",
      "format(\"%*d\", \"a\", 1)",
      "format(\"%*d\", 5)",
      "format(\"%n\", 1)",
      "format(\"%p\", 1)",
      "format(\"%\")",
      "format(\"%5\", 1)",
      "format(\"%99999999999999999999d\", 1)",
      "format(\"%*d\", 1e12, 1)",
      "format(\"%.*d\", 1e12, 1)",
  };
  for (const char *c : cases) {
    ExprTestEnv env;
    EXPECT_EQ(env.eval(c), "<exec error>") << c;
    std::string errors = ExprTestEnv::text(Dzexecerrors);
    // The last 7 characters are exactly \"218,1,1\", the function's own error; lines from the
    // evaluation of a parameter may precede it.
    EXPECT_EQ(errors.substr(errors.size() - 7), "218,1,1") << c;
  }
  ExprTestEnv env;
  // The format string is required, so its absence is found while parsing and not during evaluation
  // as in the cases above.
  env.parse("format()");
  EXPECT_EQ(ExprTestEnv::text(Dzparseerrors), "140,1,1");
}

}  // namespace
