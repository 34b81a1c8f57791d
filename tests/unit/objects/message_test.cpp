// The message path over a small chain of test objects (a button on a card
// of a stack under a root object): the order of the path, pass and not
// handled, lockMessages, handler parameters, recursion, error reports,
// scripts that fail to parse, pending messages and the message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/nametable.h"
#include "objects/object.h"

namespace {

std::string Log;

std::string text(const DzValueHolder &vh) {
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

// Test-only commands, made for the words that are no command of the
// language: "say" logs its parameters, "boom" fails, "passmsg" passes,
// "setit" stores "changed" into the variable its parameter names, "count"
// logs paramcount and every param; any other word calls that handler.
class TestCall : public DzStatement {
public:
  explicit TestCall(DzSlice n) : name(n.ptr, n.len) {}
  ~TestCall() override { DzParameter::deletelist(params); }
  DzParseStatus parse(DzScanner &sp) override {
    initpoint(sp);
    return getparams(sp, params);
  }
  DzExecStatus exec(DzValueHolder &ep) override {
    if (name == "boom") {
      Dzexecerrors.addexecerror(999, line, column);
      return ES_ERROR;
    }
    if (name == "passmsg")
      return ES_PASS;
    if (name == "say") {
      Log += "[";
      for (DzParameter *p = params; p != nullptr; p = p->next) {
        DzValueHolder vh;
        vh.copycontext(ep);
        if (!p->eval(vh))
          return ES_ERROR;
        if (vh.state == VS_NUMBER)
          vh.numbertostring();
        Log += text(vh) + (p->next != nullptr ? "," : "");
      }
      Log += "]";
      return ES_NORMAL;
    }
    if (name == "setit") {
      DzVariable *v = params != nullptr ? params->getvar() : nullptr;
      if (v == nullptr)
        return ES_ERROR;
      DzValueHolder vh;
      vh.copystring("changed", 7);
      v->set(vh, DzSlice(), false, false, false);
      return ES_NORMAL;
    }
    if (name == "count") {
      uint16_t n = 0;
      ep.handler->getnparams(n);
      Log += std::to_string(n) + ":";
      for (uint32_t i = 0; i <= n + 1u; i++) {
        DzValueHolder vh;
        ep.handler->getparam(i, vh);
        Log += text(vh) + ";";
      }
      return ES_NORMAL;
    }
    DzExecStatus st = Dzmessagepathservice->call(
        ep, ep.object, HT_MESSAGE, DzSlice(name.data(), (uint32_t)name.size()),
        params);
    return st == ES_NOT_HANDLED ? ES_ERROR : st == ES_PASS ? ES_NORMAL : st;
  }
  std::string name;
  DzParameter *params = nullptr;
};

// Command lines of the scripts call through TestCall.
struct TestCalls : DzCommandCallService {
  DzStatement *makecall(DzSlice name) override { return new TestCall(name); }
} testcalls;

// An object of the chain with a type code and word of its own.
class TestObject : public DzObject {
public:
  TestObject(uint16_t t, const char *word, uint32_t objid, DzObject *owner)
      : type(t), typestring(word) {
    id = objid;
    parent = owner;
  }
  uint16_t gettype() const override { return type; }
  const char *gettypestring() const override { return typestring; }
  uint16_t type;
  const char *typestring;
};

class MessageTest : public ::testing::Test {
protected:
  void SetUp() override {
    errorlist_reset_globals();
    handlerlist_reset_globals();
    handler_reset_globals();
    debugger_reset_globals();
    object_reset_globals();
    Dzcommandcallservice.install(&testcalls);
    Log.clear();
  }
  void TearDown() override {
    Dzlockmessages = false;
    Dzexitall = false;
    Dzcommandcallservice.reset();
    Dzparseerrors.clear();
    Dzexecerrors.clear();
    object_reset_globals();
  }
  std::string execerrors() {
    DzSlice t = Dzexecerrors.gettext();
    return std::string(t.ptr != nullptr ? t.ptr : "", t.len);
  }

  // The root object has no parent, so its script is never parsed: it ends
  // the path here.
  TestObject root{0, "dispatch", 0, nullptr};
  TestObject stack{39, "stack", 1, &root};
  TestObject card{43, "card", 1002, &stack};
  TestObject button{47, "button", 3, &card};
};

TEST_F(MessageTest, PathOrderPassAndNotHandled) {
  TestObject front{47, "button", 9, &card};
  front.setscript("on mouseUp\n say \"front\"\n passmsg\nend mouseUp\n");
  (new DzScriptnode(&front))->appendto(Dzfrontscripts);
  button.setscript("on mouseUp\n say \"button\"\n passmsg\nend mouseUp\n");
  card.setscript("on mouseUp\n say \"card\"\n passmsg\nend mouseUp\n");
  stack.setscript("on mouseup\n say \"stack\"\n passmsg\nend MOUSEUP\n");
  EXPECT_EQ(button.message("mouseUp"), ES_PASS);
  EXPECT_EQ(Log, "[front][button][card][stack]");

  // A handler that does not pass ends the path with normal.
  Log.clear();
  card.setscript("on mouseUp\n say \"card\"\nend mouseUp\n");
  EXPECT_EQ(button.message("mouseUp"), ES_NORMAL);
  EXPECT_EQ(Log, "[front][button][card]");

  // No handler anywhere: not handled.
  EXPECT_EQ(button.message("closeField"), ES_NOT_HANDLED);

  // lockMessages and exit-to-top stop every message before it starts.
  Log.clear();
  Dzlockmessages = true;
  EXPECT_EQ(button.message("mouseUp"), ES_NOT_HANDLED);
  Dzlockmessages = false;
  Dzexitall = true;
  EXPECT_EQ(button.message("mouseUp"), ES_NOT_HANDLED);
  Dzexitall = false;
  EXPECT_EQ(Log, "");
  front.removefromscriptlist(Dzfrontscripts);
}

// A disabled object in the browse tool gets messages only with send.
TEST_F(MessageTest, DisabledObjectsGetOnlySentMessages) {
  button.setscript("on mouseUp\n say \"button\"\nend mouseUp\n");
  button.setflag(true, F_DISABLED);
  EXPECT_EQ(button.message("mouseUp"), ES_NOT_HANDLED);
  EXPECT_EQ(Log, "");
  EXPECT_EQ(button.message("mouseUp", nullptr, true, true), ES_NORMAL);
  EXPECT_EQ(Log, "[button]");
}

TEST_F(MessageTest, ParametersOfACall) {
  card.setscript("on showit a, b\n say a, b\n count\nend showit\n"
                 "on caller\n showit 1, 2, 3\n showit 7\n poke 5\nend caller\n"
                 "on poke @v\n setit v\nend poke\n");
  EXPECT_EQ(card.message("caller", nullptr, true, true), ES_ERROR);
  // More actuals than names: the extra one only through param; fewer:
  // empty variables. param(0) is the handler's name.
  EXPECT_EQ(Log, "[1,2]3:showit;1;2;3;;[7,]1:showit;7;;");
  // A by-reference parameter given no variable: 242 on the line before the
  // header, then the object's long id, the caller's failing statement.
  std::string errors = execerrors();
  EXPECT_EQ(errors.substr(0, 13), "242,9,1,poke\n") << errors;
  EXPECT_NE(errors.find("\n241,8,2,caller\n"), std::string::npos) << errors;
}

TEST_F(MessageTest, ByReferenceParameter) {
  card.setscript("on poke @v\n setit v\nend poke\n"
                 "on caller\n poke myvar\n say myvar\nend caller\n");
  EXPECT_EQ(card.message("caller"), ES_NORMAL) << execerrors();
  EXPECT_EQ(Log, "[changed]");
}

TEST_F(MessageTest, RecursionEndsWithError2) {
  card.setscript("on again\n again\nend again\n");
  Dznoui = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(button.message("again"), ES_ERROR);
  std::string err = testing::internal::GetCapturedStderr();
  // The entries every level adds are said once.
  EXPECT_EQ(
      err.substr(0, err.find("  ... the 2 lines above again, ")),
      "dz: Script execution error at line 2, column 2\n"
      "  object: card id 1002 of stack id 1 of the templateDispatch\n"
      "  handler: again\n"
      "  error 2 (handlers nested too deeply)\n"
      "  error 241 (handler: a statement failed) at line 2, column 2: again\n"
      "  error 353 (in object): card id 1002 of stack id 1 of the "
      "templateDispatch\n");
  // and the statement that went too deep, marked
  EXPECT_NE(err.find("  line 2:  again\n           ^\n"), std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 9) << err;
  EXPECT_TRUE(Dzexecerrors.isempty());

  // The same with a recursionLimit the machine stack never reaches: the
  // nesting cap stops it.
  Dzrecursionlimit = 0xffffffff;
  Dznoui = false;
  EXPECT_EQ(button.message("again", nullptr, true, true), ES_ERROR);
  std::string errors = execerrors();
  EXPECT_EQ(errors.substr(0, 6), "2,0,0\n") << errors.substr(0, 100);
}

TEST_F(MessageTest, FailingHandlerAddsLongId) {
  button.setscript("on mouseUp\n say 1\n boom\nend mouseUp\n");
  EXPECT_EQ(button.message("mouseUp", nullptr, true, true), ES_ERROR);
  EXPECT_EQ(execerrors(),
            "999,3,2\n241,3,2,mouseUp\n"
            "353,0,0,button id 3 of card id 1002 of stack id 1 of "
            "the templateDispatch");
  EXPECT_EQ(Dzerrorobject, &button);
  Dzexecerrors.clear();
  EXPECT_EQ(Dzerrorobject, nullptr);

  // Without a user interface the first error's position is printed, then
  // the object, the handler, the entries and the line with a mark.
  Dznoui = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(button.message("mouseUp"), ES_ERROR);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "dz: Script execution error at line 3, column 2\n"
      "  object: button id 3 of card id 1002 of stack id 1 of the "
      "templateDispatch\n"
      "  handler: mouseUp\n"
      "  error 999 at line 3, column 2\n"
      "  error 241 (handler: a statement failed) at line 3, column 2: mouseUp\n"
      "  error 353 (in object): button id 3 of card id 1002 of stack id 1 of "
      "the "
      "templateDispatch\n"
      "  line 3:  boom\n"
      "           ^\n");
}

TEST_F(MessageTest, ScriptParsingErrorReportedOnce) {
  card.setscript("on scriptParsingError e\n say e\nend scriptParsingError\n");
  button.setscript("on mouseUp\nend mouseDown\n");
  EXPECT_EQ(button.message("mouseUp"), ES_NOT_HANDLED);
  EXPECT_EQ(Log, "[167,2,1,mouseDown\n165,2,1,mouseDown\n"
                 "1,0,0,button id 3 of card id 1002 of stack id 1 of the "
                 "templateDispatch]");
  EXPECT_TRUE(Dzparseerrors.isempty());
  Log.clear();
  EXPECT_EQ(button.message("mouseUp"), ES_NOT_HANDLED);
  EXPECT_EQ(Log, "");
  // A new script is parsed again.
  button.setscript("on mouseUp\n say \"fixed\"\nend mouseUp\n");
  Log.clear();
  EXPECT_EQ(button.message("mouseUp"), ES_NORMAL);
  EXPECT_EQ(Log, "[fixed]");
}

// A due pending message that nothing handles runs as a command: its
// values are passed as values, never made into script text; the sender's
// own words run only as one statement on one line.
TEST_F(MessageTest, UnhandledPendingMessage) {
  DzParameter p;
  DzValueHolder vh;
  vh.copystring("x\nboom", 6);
  p.setvalue(vh);
  button.timer("say", &p);
  EXPECT_EQ(Log, "[x\nboom]");
  EXPECT_TRUE(Dzexecerrors.isempty());
  Log.clear();
  p.aswritten = true;
  button.timer("say", &p);
  EXPECT_EQ(Log, "");
  EXPECT_TRUE(Dzexecerrors.isempty());
  DzParameter q;
  vh.copystring(" \"a;\" & 1", 9);
  q.setvalue(vh);
  q.aswritten = true;
  button.timer("say", &q);
  EXPECT_EQ(Log, "[a;1]");
  Log.clear();
  vh.copystring("1; boom", 7);
  q.setvalue(vh);
  button.timer("say", &q);
  EXPECT_EQ(Log, "");
  EXPECT_TRUE(Dzexecerrors.isempty());
  button.timer("say", nullptr);
  EXPECT_EQ(Log, "[]");

  // Headless, the error of a message a timer delivered goes to stderr.
  card.setscript("on ticktock\n boom\nend ticktock\n");
  Dznoui = true;
  testing::internal::CaptureStderr();
  button.timer("ticktock", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "dz: Script execution error at line 2, column 2\n"
            "  object: card id 1002 of stack id 1 of the templateDispatch\n"
            "  handler: ticktock\n"
            "  error 999 at line 2, column 2\n"
            "  error 241 (handler: a statement failed) at line 2, column 2: "
            "ticktock\n"
            "  error 353 (in object): card id 1002 of stack id 1 of the "
            "templateDispatch\n"
            "  line 2:  boom\n"
            "           ^\n");
}

TEST_F(MessageTest, DoScriptAndEval) {
  EXPECT_TRUE(card.doscript("say \"done\""));
  EXPECT_EQ(Log, "[done]");
  EXPECT_FALSE(card.doscript("boom"));
  EXPECT_TRUE(Dzexecerrors.isempty());
  DzValueHolder vh(&card);
  EXPECT_FALSE(card.eval("1+", vh));
  EXPECT_EQ(text(vh), "Error parsing expression\n");
  Dzparseerrors.clear();

  // A "do" in a handler swallows pass; a bad first word is error 167.
  card.setscript("on mouseUp\n say 1\nend mouseUp\n");
  ASSERT_TRUE(card.parsescript(false, false));
  DzHandler *h = nullptr;
  card.gethandlers()->findhandler(HT_MESSAGE, DzSlice("mouseUp", 7), h);
  DzValueHolder ep(&card, card.gethandlers(), h);
  ep.copystring("passmsg", 7);
  EXPECT_EQ(h->doscript(ep, 4, 2), ES_NORMAL);
  ep.copystring("else", 4);
  EXPECT_EQ(h->doscript(ep, 4, 2), ES_ERROR);
  EXPECT_EQ(execerrors(), "167,4,2,else");
}

TEST_F(MessageTest, MessageBoxHeadless) {
  struct Row {
    const char *value;
    const char *printed;
  } rows[] = {{"hello", "hello\n"}, {"", ""}, {"a\n", "a\n"}};
  for (const Row &r : rows) {
    DzValueHolder vh;
    vh.copystring(r.value, (uint32_t)strlen(r.value));
    testing::internal::CaptureStdout();
    Dzmessagevar->set(vh, DzSlice(), false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed);
  }
  DzValueHolder number;
  number.setnumber(1.0 / 3);
  testing::internal::CaptureStdout();
  dbg_showmessage(number);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.333333\n");
}

TEST_F(MessageTest, BreakpointsSendTraceBreak) {
  card.setscript("on traceBreak h, l, c\n say h, l, c\nend traceBreak\n");
  button.setscript("on mouseUp\n say 1\n say 2\nend mouseUp\n");
  Dzbreakpoints[0] = {&button, 3};
  Dzbreakpoints[1] = {&button, 3};
  Dznbreakpoints = 2;
  EXPECT_EQ(button.message("mouseUp"), ES_NORMAL);
  EXPECT_EQ(Log, "[1][mouseUp,3,2][mouseUp,3,2][2]");
  Dznbreakpoints = 0;
}

TEST_F(MessageTest, KeyMessages) {
  card.setscript("on rawKeyDown k\n say k\n passmsg\nend rawKeyDown\n"
                 "on functionKey n\n say n\nend functionKey\n"
                 "on arrowKey d\n say d\n passmsg\nend arrowKey\n"
                 "on keyDown t\n say t\nend keyDown\n");
  EXPECT_TRUE(button.keydown("", 0xffc2));   // F5
  EXPECT_FALSE(button.keydown("", 0xff51));  // Left: nobody takes it
  EXPECT_TRUE(button.keydown("a", 'a'));
  EXPECT_EQ(Log, "[65474][5][65361][left][97][a]");
  Log.clear();
  card.setscript("on rawKeyUp k\n say k\n passmsg\nend rawKeyUp\n"
                 "on keyUp t\n say t\nend keyUp\n");
  EXPECT_FALSE(button.keyup("\x1b", 0xff1b));
  EXPECT_TRUE(button.keyup("b", 'b'));
  EXPECT_EQ(Log, "[65307][98][b]");
}

TEST_F(MessageTest, CopiedObjectStartsFresh) {
  button.setname("OK\nnow");
  button.setscript("on mouseUp\nend mouseUp\n");
  button.select();
  ASSERT_TRUE(button.parsescript(false, false));
  DzObject copy(button);
  EXPECT_STREQ(copy.getname(), "OK_now");
  EXPECT_EQ(copy.getid(), 0u);
  EXPECT_EQ(copy.gethandlers(), nullptr);
  EXPECT_FALSE(copy.getstate(CS_SELECTED));
  EXPECT_STREQ(copy.getscript(), button.getscript());
  EXPECT_NE(copy.getscript(), button.getscript());
  copy.close();  // not open: nothing
  EXPECT_EQ(copy.getopencount(), 0);
}

}  // namespace
