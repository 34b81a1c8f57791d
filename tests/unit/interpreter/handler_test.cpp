// Parsing scripts into handler lists: handler kinds, lookup, parse errors
// with their positions, script locals and names at script level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/function.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

namespace {

class HandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    errorlist_reset_globals();
    handlerlist_reset_globals();
    handler_reset_globals();
  }
  void TearDown() override {
    Dzparseerrors.clear();
    Dzexecerrors.clear();
  }
  std::string parseerrors() {
    DzSlice t = Dzparseerrors.gettext();
    return std::string(t.ptr != nullptr ? t.ptr : "", t.len);
  }
};

DzSlice S(const char *s) { return DzSlice::fromcstr(s); }

TEST_F(HandlerTest, KindsAndLookup) {
  const char *script =
      "put 1 into x -- text before the first handler is ignored\n"
      "\n"
      "on mouseUp\nend mouseUp\n"
      "function twice x\nend twice\n"
      "getprop size\nend size\n"
      "setprop size[k] v\nend size\n"
      "on mouseUp a\nend MOUSEUP\n";
  DzHandlerList hl;
  ASSERT_TRUE(hl.parsescript(nullptr, script)) << parseerrors();
  struct Row {
    uint8_t kind;
    const char *name;
    DzExecStatus found;
  } rows[] = {
      {HT_MESSAGE, "MOUSEup", ES_NORMAL},
      {HT_FUNCTION, "Twice", ES_NORMAL},
      {HT_GETPROP, "size", ES_NORMAL},
      {HT_SETPROP, "SIZE", ES_NORMAL},
      {HT_MESSAGE, "twice", ES_NOT_FOUND},
      {HT_FUNCTION, "mouseUp", ES_NOT_FOUND},
  };
  for (const Row &r : rows) {
    DzHandler *h = nullptr;
    EXPECT_EQ(hl.findhandler(r.kind, S(r.name), h), r.found) << r.name;
    if (r.found == ES_NORMAL) {
      EXPECT_EQ(h->getkind(), r.kind);
    }
  }
  // Two message handlers named alike: the first in script order is found.
  DzHandler *h = nullptr;
  hl.findhandler(HT_MESSAGE, S("mouseup"), h);
  EXPECT_EQ(h->getfirstline(), 3);
  EXPECT_EQ(h->getendline(), 4);
  ASSERT_NE(h->next, nullptr);
  EXPECT_EQ(h->next->getfirstline(), 11);
}

TEST_F(HandlerTest, ParseErrorsAtTheirPlace) {
  // Errors stand at the start of the token before the current one.
  struct Row {
    const char *script;
    const char *errors;  // the parse-error list afterwards
  } rows[] = {
      {"on mouseUp\nend mouseDown\n", "167,2,1,mouseDown\n165,2,1,mouseDown"},
      {"on mouseUp\nend\n", "174,2,1\n165,2,1"},
      {"on put\nend put\n", "169,1,1,put\n165,1,1,put"},
      {"on foo x, cr\nend foo\n", "170,1,9,cr\n165,1,9,cr"},
      {"on foo sin\nend foo\n", "170,1,4,sin\n165,1,4,sin"},
      {"on\n", "175,1,1\n165,1,1"},
      {"on foo\n", "173,1,1\n165,1,1"},  // the end of the text: its last line
      {"on foo\n  else\nend foo\n", "176,2,1,else\n165,2,1,else"},
      {"getprop foo[ 1 ]\nend foo\n", "170,1,12,1\n165,1,12,1"},
      {"on a\nend a\n\"abc\n", "268,3,1,abc\n163,3,1,abc"},
  };
  for (const Row &r : rows) {
    DzHandlerList hl;
    EXPECT_FALSE(hl.parsescript(nullptr, r.script)) << r.script;
    EXPECT_EQ(parseerrors(), r.errors) << r.script;
    Dzparseerrors.clear();
  }
}

TEST_F(HandlerTest, ParametersAndKeys) {
  DzHandlerList hl;
  ASSERT_TRUE(hl.parsescript(nullptr, "setprop size[which] newval, @other\n"
                                      "end size\n"));
  DzHandler *h = nullptr;
  ASSERT_EQ(hl.findhandler(HT_SETPROP, S("size"), h), ES_NORMAL);
  DzValueHolder vh;
  h->getvarnames(vh, false);
  EXPECT_EQ(std::string(vh.text.ptr, vh.text.len), "which,newval,other\n\n");
  // Parameters resolve to handler slots, the "@" not compared.
  DzVariableRef *ref = nullptr;
  ASSERT_EQ(h->findvar(S("OTHER"), &ref), PS_NORMAL);
  EXPECT_TRUE(ref->param);
  EXPECT_EQ(ref->slot, 2);
  delete ref;
}

TEST_F(HandlerTest, ScriptLevelNames) {
  DzHandlerList hl;
  ASSERT_TRUE(hl.parsescript(nullptr, "on a\nend a\n"));
  DzVariableRef *ref = nullptr;
  ASSERT_EQ(hl.findvar(S("MSG"), &ref), PS_NORMAL);
  EXPECT_EQ(ref->getvar(), Dzmessagevar);
  delete ref;
  ASSERT_EQ(hl.findvar(S("Each"), &ref), PS_NORMAL);
  EXPECT_EQ(ref->getvar(), Dzeachvar);
  delete ref;
  EXPECT_EQ(hl.findvar(S("other"), &ref), PS_NO_MATCH);

  // Script globals come from the engine-wide list; a second declaration of
  // the same name is the same variable.
  hl.newglobal(S("gCount"));
  hl.newglobal(S("GCOUNT"));
  ASSERT_EQ(hl.findvar(S("gcount"), &ref), PS_NORMAL);
  EXPECT_EQ(ref->getvar(), handler_find_global(S("gCount"), false));
  delete ref;
  DzValueHolder names;
  hl.getglobalnames(names, true);
  EXPECT_EQ(std::string(names.text.ptr, names.text.len), "gCount,gCount");

  hl.newconstant(S("kTen"), S("10"));
  DzExpression *lit = nullptr;
  ASSERT_EQ(hl.findconstant(S("KTEN"), &lit), PS_NORMAL);
  DzValueHolder value;
  lit->eval(value);
  EXPECT_EQ(std::string(value.text.ptr, value.text.len), "10");
  delete lit;
}

// A script local declared without a value takes over a kept-aside local
// of the same name (preserveVariables) with its value; one declared with
// a value takes that value.
TEST_F(HandlerTest, ScriptLocals) {
  DzHandlerList hl;
  DzVariableRef *ref = nullptr;
  DzVariable *old = new DzVariable(S("counter"), true);
  old->setstring(S("7"));
  Dzoldscriptlocals = old;
  hl.newvar(S("Counter"), S(""), &ref, false);
  EXPECT_EQ(ref->getvar(), old);
  EXPECT_EQ(Dzoldscriptlocals, nullptr);
  delete ref;
  hl.newvar(S("limit"), S("12"), &ref, true);
  DzValueHolder vh;
  ref->eval(vh);
  delete ref;
  EXPECT_EQ(std::string(vh.text.ptr, vh.text.len), "12");
  DzValueHolder names;
  hl.getlocalnames(names);
  EXPECT_EQ(std::string(names.text.ptr, names.text.len), "Counter,limit");
  // A new parse without preserveVariables drops them.
  ASSERT_TRUE(hl.parsescript(nullptr, "on a\nend a\n"));
  EXPECT_EQ(hl.getlocals(), nullptr);
}

}  // namespace

// A word of the command or function tables whose node is not built yet is
// a parse error naming it, never a statement that fails only when run.
TEST(HandlerWords, WordsWithoutANodeAreRefusedByName) {
  errorlist_reset_globals();
  struct Form {
    int table;
    int type;
    const char *before, *after;
  } forms[] = {
      {ST_COMMAND, TT_COMMAND, "on t\n  ", "\nend t\n"},
      {ST_FACTOR, TT_FUNCTION, "on t\n  get ", "()\nend t\n"},
  };
  size_t refused = 0, built = 0;
  for (const Form &f : forms) {
    for (uint16_t i = 0; i < Dzkeywordcounts[f.table]; i++) {
      const DzKeywordEntry &e = Dzkeywordtables[f.table][i];
      if (e.type != f.type)
        continue;
      bool plain;
      if (f.type == TT_COMMAND) {
        std::unique_ptr<DzStatement> s(scr_newstatement((int16_t)e.code));
        plain = typeid(*s) == typeid(DzStatement);
      } else {
        std::unique_ptr<DzExpression> x(scr_newfunction(e.code));
        plain = typeid(*x) == typeid(DzFunction);
      }
      std::string script = std::string(f.before) + e.token + f.after;
      Dzparseerrors.clear();
      DzHandlerList hl;
      hl.parsescript(nullptr, script.c_str());
      DzSlice t = Dzparseerrors.gettext();
      std::string errors(t.ptr != nullptr ? t.ptr : "", t.len);
      std::string first = errors.substr(0, errors.find('\n'));
      std::string suffix = std::string(",") + e.token;
      if (plain) {
        refused++;
        EXPECT_EQ(first.compare(0, 4, "700,"), 0) << e.token << ": " << errors;
        EXPECT_TRUE(first.size() > suffix.size() &&
                    first.compare(first.size() - suffix.size(), suffix.size(),
                                  suffix) == 0)
            << e.token << ": " << errors;
      } else {
        built++;
        EXPECT_EQ(errors.find("700,"), std::string::npos)
            << e.token << ": " << errors;
      }
    }
  }
  EXPECT_GT(built, 100u);
  Dzparseerrors.clear();
  (void)refused;
}

// Every command word makes its own statement class, and every function
// word its own function class, or the plain node the template words and
// the codes without a class make on purpose.
TEST(HandlerWords, EveryWordHasItsNode) {
  size_t words = 0;
  for (uint16_t i = 0; i < Dzkeywordcounts[ST_COMMAND]; i++) {
    const DzKeywordEntry &e = Dzkeywordtables[ST_COMMAND][i];
    if (e.type != TT_COMMAND)
      continue;
    words++;
    std::unique_ptr<DzStatement> s(scr_newstatement((int16_t)e.code));
    EXPECT_NE(typeid(*s), typeid(DzStatement)) << e.token;
  }
  for (uint16_t i = 0; i < Dzkeywordcounts[ST_FACTOR]; i++) {
    const DzKeywordEntry &e = Dzkeywordtables[ST_FACTOR][i];
    if (e.type != TT_FUNCTION)
      continue;
    words++;
    std::unique_ptr<DzExpression> x(scr_newfunction(e.code));
    bool template_word = e.code >= F_TEMPLATEBUTTON &&
                         e.code <= F_TEMPLATESTACK;
    if (template_word)
      EXPECT_EQ(typeid(*x), typeid(DzExpression)) << e.token;
    else
      EXPECT_NE(dynamic_cast<DzFunction *>(x.get()), nullptr) << e.token;
    EXPECT_NE(typeid(*x), typeid(DzFunction)) << e.token;
  }
  EXPECT_GT(words, 300u);
}

// intersect takes two objects in parentheses: each part missing is its
// own parse error.
TEST(HandlerWords, IntersectFunctionParse) {
  struct Row {
    const char *call;
    const char *code;  // an error expected; empty: parses
  } rows[] = {
      {"intersect(button 1, button 2)", ""},
      {"intersect(button 1, button \"x\")", ""},
      {"intersect(me, this card)", ""},
      {"intersect button 1", "124,"},
      {"intersect(button 1)", "202,"},
      {"intersect(button 1 button 2)", "202,"},
      {"intersect(button 1, button 2", "125,"},
  };
  for (const Row &r : rows) {
    Dzparseerrors.clear();
    std::string script = std::string("on t\n  return ") + r.call + "\nend t\n";
    DzHandlerList hl;
    hl.parsescript(nullptr, script.c_str());
    DzSlice t = Dzparseerrors.gettext();
    std::string errors(t.ptr != nullptr ? t.ptr : "", t.len);
    if (*r.code == '\0')
      EXPECT_EQ(errors, "") << r.call;
    else
      EXPECT_NE(("\n" + errors).find(std::string("\n") + r.code),
                std::string::npos)
          << r.call << ": " << errors;
  }
  Dzparseerrors.clear();
}
