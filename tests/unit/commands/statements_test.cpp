// Parse errors of the core statements: each script must fail to parse with
// the statement's own code as the first error line.
#include <gtest/gtest.h>

#include <string>

#include "commands/comref.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"

namespace {

// Parses small scripts and compares the error codes they leave in Dzparseerrors with tables of
// expected ones. Statement bodies go through firsterror, which wraps them in a handler called test
// and picks one code out of the error text. Header and script-level cases go to parsescript whole,
// and their code may stand on any error line. The parser reports through globals, so the fixture
// resets them before a test and clears the error lists after it, and both table loops clear the
// parse errors again before a row is parsed.
class StatementsParseTest : public ::testing::Test {
protected:
  void SetUp() override {
    errorlist_reset_globals();
    expression_reset_globals();
    handlerlist_reset_globals();
    handler_reset_globals();
    commands_reset_globals();
  }
  // Dzexplicitvariables is switched off here because the last test turns it on and the flag would
  // otherwise outlive that test.
  void TearDown() override {
    Dzparseerrors.clear();
    Dzexecerrors.clear();
    Dzexplicitvariables = false;
  }
  // The code the statement recorded (the first of the statement codes
  // that the table knows, as inner expression errors come first), 0 when
  // the handler parses, -1 when no listed code was recorded.
  int firsterror(const std::string &body) {
    Dzparseerrors.clear();
    // The fixed name test is what lets "exit test" and "pass test" parse while "exit foo" gives 97
    // and "pass foo" 269. A body may hold several lines, as "local x\nlocal x" does to reach 220.
    script = "on test\n" + body + "\nend test\n";
    DzHandlerList hl;
    if (hl.parsescript(nullptr, script.c_str()))
      return 0;
    DzSlice t = Dzparseerrors.gettext();
    // The slice carries a length, while atoi reads up to a character that is not a digit, so the
    // text is copied into a string that ends in NUL.
    std::string text(t.ptr, t.len);
    for (size_t at = 0; at < text.size();) {
      int code = atoi(text.c_str() + at);
      // Codes 109 to 126, both ends included, are stepped over. Error lines starting with 110 and
      // then 218 would give 218.
      if (code < 109 || code > 126)  // not an expression error
        return code;
      size_t nl = text.find('\n', at);
      // Moves to the start of the next line, or to the end of the text when no newline is left,
      // which ends the loop.
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return -1;
  }
  // Held by the fixture, so the text handed to parsescript by pointer outlives the local handler
  // list.
  std::string script;
};

// A row's code is the value firsterror must return, so 0 stands for a body that parses.
TEST_F(StatementsParseTest, ErrorCodes) {
  struct Row {
    const char *body;
    int code;
  } rows[] = {
      // declarations
      {"global a, b", 0},
      {"global", 0},
      {"global a b", 399},
      {"local x = 5, y = \"text\", z", 0},
      {"local n = -3", 0},
      {"local k =", 218},
      {"constant k", 57},
      {"constant k =", 56},
      {"local x\nlocal x", 220},
      {"local into", 219},
      // value statements
      {"put 1 into x", 0},
      {"put 1 at x", 302},
      {"put 1 into", 300},
      {"get", 147},
      {"set the itemDelimiter \";\"", 375},
      {"set the itemDelimiter to", 372},
      {"return 5 with url x", 0},
      // flow
      {"exit test", 0},
      {"exit foo", 97},
      {"exit to", 98},
      {"exit to top", 0},
      {"exit repeat", 0},
      {"next", 255},
      {"next foo", 256},
      {"pass test", 0},
      {"pass test to anything", 0},
      {"pass foo", 269},
      {"pass test to", 269},
      {"throw", 419},
      // if
      {"if ( then", 184},
      {"if 1 = 1 then\nput 1\nend foo", 190},
      {"if 1 = 1 put 1", 189},
      {"if 1 = 1 then 5", 188},
      // repeat
      {"repeat with i = 1 to 3\nend repeat", 0},
      {"repeat with i = 1 down to 3 step 2\nend repeat", 0},
      {"repeat with = 1 to 3\nend repeat", 338},
      {"repeat with empty = 1 to 3\nend repeat", 330},
      {"repeat with i 1 to 3\nend repeat", 335},
      {"repeat with i = 1 up 3\nend repeat", 337},
      {"repeat with i = 1 down 3\nend repeat", 331},
      {"repeat for each line l of x\nend repeat", 333},
      {"repeat 3\nend if", 339},
      {"repeat 3\nelse", 325},
      {"repeat 3\n5", 334},
      // switch and try
      {"switch x\ncase 1\nput 1\nend if", 414},
      {"switch x\ncatch\nend switch", 409},
      {"try\ncatch into\nend try", 219},
      {"try\ncatch e\ncatch f\nend try", 219},
      {"try\nend repeat", 428},
      // arithmetic and arrays
      {"add 1 to x", 0},
      {"add 3 x", 0},
      {"add to x", 7},
      {"split nosuch by \",\"", 14},
      {"put 1 into v\nsplit v of \",\"", 15},
      {"put 1 into v\nunion v with nosuch", 14},
      // handler calls and keywords
      {"foo 1,", 394},
      {"on foo", 166},
      // choose and reset
      {"choose", 33},
      {"choose the", 33},
      {"choose (", 32},
      {"choose spray can tool", 0},
      {"choose tool \"bro\"", 0},
      {"reset", 33},
      {"reset the paint", 0},
      {"reset colors", 349},
  };
  for (const Row &r : rows)
    EXPECT_EQ(firsterror(r.body), r.code) << r.body;
}

// Errors of handler headers, of their end lines and of script-level
// declarations.
TEST_F(StatementsParseTest, HandlerAndScriptErrorCodes) {
  // These scripts are complete, with their own header and end lines, since a wrapping handler
  // would hide the errors looked for here.
  struct Row {
    const char *script;
    int code;
  } rows[] = {
      {"on Foo a, b\nput a\nEND FOO\n", 0},
      {"function f\nreturn 1\nend f\nignored text\n", 0},
      {"on foo\nend bar\n", 167},
      {"on foo\nend\n", 174},
      {"on put\nend put\n", 169},
      {"on end\nend end\n", 169},
      {"on\n", 175},
      {"on foo length\nend foo\n", 170},
      {"on foo true\nend foo\n", 170},
      {"on foo", 171},
      {"on foo\nput 1\n", 173},
      {"on foo\n5\nend foo\n", 173},
      {"on foo\ncase 1\nend foo\n", 176},
      {"on foo\non bar\nend bar\nend foo\n", 166},
      {"constant k\non foo\nend foo\n", 172},
      {"\"open\non foo\nend foo\n", 268},
      {"\"open\non foo\nend foo\n", 163},
      {"getprop p[k]\nend p\n", 0},
      {"setprop p[1]\nend p\n", 170},
  };
  // The code must be among the error lines (inner errors come first).
  for (const Row &r : rows) {
    // Without this, a code left by the row before could satisfy the search below.
    Dzparseerrors.clear();
    DzHandlerList hl;
    bool ok = hl.parsescript(nullptr, r.script);
    DzSlice t = Dzparseerrors.gettext();
    // The leading newline lets the first error line match the same pattern as later ones. With the
    // comma after the code, a search for 17 cannot match 170.
    std::string text = "\n" + std::string(t.ptr, t.len);
    // 0 is no code to search for: it means that parsescript itself must succeed. The two rows with
    // an unclosed quote share one script and require both 268 and 163 among its lines.
    if (r.code == 0)
      EXPECT_TRUE(ok) << r.script << text;
    else
      EXPECT_NE(text.find("\n" + std::to_string(r.code) + ","),
                std::string::npos)
          << r.script << text;
  }
}

TEST_F(StatementsParseTest, ExplicitVariablesRefuseUnquotedValues) {
  // Set after SetUp and left alone by firsterror, so it holds for all three parses: the bare word
  // abc is refused, the quoted text and the number are taken.
  Dzexplicitvariables = true;
  EXPECT_EQ(firsterror("local v = abc"), 218);
  EXPECT_EQ(firsterror("local v = \"abc\""), 0);
  EXPECT_EQ(firsterror("local v = 12"), 0);
}

}  // namespace
