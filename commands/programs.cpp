/*
 * Starts other programs, replies to a message from one and asks for values from outside. The three
 * statements share a pattern: parse keeps the operands as expressions, exec evaluates them into
 * strings of its own and passes these to one platform call. Launch reports through the result,
 * while request stores its answer in the variable it. Launch and request stop with an error in
 * secure mode before they evaluate an operand.
 */
#include "commands/programs.h"

#include <cstring>
#include <string>

#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/varref.h"
#include "platform/appleevents.h"
#include "platform/files.h"
#include "platform/iotables.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

namespace {

// Evaluates e into text; false after recording code (the debugger may
// ask for another try first).
bool evaltext(DzValueHolder &ep, DzExpression *e, std::string &out,
              uint16_t code, uint16_t line, uint16_t column) {
  // Evaluating in a separate holder with ep's context leaves the value in ep alone, and the string
  // in out outlives the holder.
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!cmd_evalretry(ep, e, vh, code, line, column))
    return false;
  out = util_holder_text(vh);
  return true;
}

// The optional word before a keyword ("keyword", "message" ...).
void skipmessageword(DzScanner &sp) { sp.skip(ST_SUGAR, TT_CHUNK, 0); }

// The size + 1 takes in the closing zero. The caller owns the new array; launch hands it to
// sys_startprocess and keeps no pointer to it.
char *newtext(const std::string &s) {
  char *t = new char[s.size() + 1];
  memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

}  // namespace

// ---- launch -------------------------------------------------------------------------

DzLaunch::~DzLaunch() {
  delete document;
  delete application;
}

DzParseStatus DzLaunch::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, application) != PS_NORMAL)
    return cmd_parsefail(sp, PE_LAUNCH);
  if (cmd_skipword(sp, "with")) {
    // Only "with" shows that the first expression was the document: in launch "notes" with
    // "editor", "notes" moves over and "editor" becomes the application. Clearing application
    // keeps the two fields from owning the same node, which the destructor would delete twice if
    // the second parse failed.
    document = application;
    application = nullptr;
    if (scr_parseexp(sp, false, true, application) != PS_NORMAL)
      return cmd_parsefail(sp, PE_LAUNCH);
  }
  return PS_NORMAL;
}

DzExecStatus DzLaunch::exec(DzValueHolder &ep) {
  if (Dzsecuremode)
    return cmd_execfail(EE_LAUNCH_SECURE, line, column);
  std::string app, doc;
  if (!evaltext(ep, application, app, EE_LAUNCH, line, column))
    return ES_ERROR;
  size_t index;
  // A program already running is no script error: the result says so and the script goes on. The
  // document is not evaluated in that case.
  if (io_find_process(app.c_str(), index)) {
    sys_setresult("process is already open");
    return ES_NORMAL;
  }
  if (document != nullptr &&
      !evaltext(ep, document, doc, EE_LAUNCH, line, column))
    return ES_ERROR;
  // success empties the result: a failure never looks like one
  sys_setresult("");
  // Without a document, doc is still the empty string here.
  sys_startprocess(newtext(app), doc.c_str(), OM_NEITHER);
  return ES_NORMAL;
}

// ---- reply --------------------------------------------------------------------------

DzReply::~DzReply() {
  delete data;
  delete keyword;
}

DzParseStatus DzReply::parse(DzScanner &sp) {
  initpoint(sp);
  // "error" (and "dialog", "dialogs", which share its row)
  if (sp.skip(ST_LOCK, TT_WORD, 3) == PS_NORMAL)
    iserror = true;
  if (scr_parseexp(sp, false, true, data) != PS_NORMAL)
    return cmd_parsefail(sp, PE_REPLY_DATA);
  if (cmd_skipword(sp, "with")) {
    skipmessageword(sp);
    if (scr_parseexp(sp, true, false, keyword) != PS_NORMAL)
      return cmd_parsefail(sp, PE_REPLY_KEYWORD);
  }
  return PS_NORMAL;
}

DzExecStatus DzReply::exec(DzValueHolder &ep) {
  std::string key, text;
  // The keyword is evaluated before the data, although it is written after it; functions called in
  // the two run in that order.
  if (keyword != nullptr &&
      !evaltext(ep, keyword, key, EE_REPLY_KEYWORD, line, column))
    return ES_ERROR;
  if (!evaltext(ep, data, text, EE_REPLY_DATA, line, column))
    return ES_ERROR;
  // The slice points into text, which lives until exec returns. A missing keyword is passed as
  // null, so it stays distinct from one that evaluates to an empty string.
  sys_reply(DzSlice(text.data(), (uint32_t)text.size()),
            keyword != nullptr ? key.c_str() : nullptr, iserror);
  return ES_NORMAL;
}

// ---- request ------------------------------------------------------------------------

DzRequest::~DzRequest() {
  delete expression;
  delete program;
  delete it;
}

DzParseStatus DzRequest::parse(DzScanner &sp) {
  initpoint(sp);
  // This form asks for an item of the message being handled, named by a word of the ST_AE table,
  // instead of sending an expression to a program.
  if (sp.skip(ST_AE, TT_WORD, 1) == PS_NORMAL) {
    DzCharClass cl;
    if (sp.next(cl) != PS_NORMAL || cl != CC_ID)
      return cmd_parsefail(sp, PE_REQUEST_NOITEM);
    const DzKeywordEntry *te = scr_findkeyword(ST_AE, sp.gettokenbuffer());
    // Code 1 is the introducing word just skipped, so repeating it does not name an item.
    if (te == nullptr || te->code == 1)
      return cmd_parsefail(sp, PE_REQUEST_ITEM);
    // A nonzero item is how exec tells this form from the other.
    aeitem = te->code;
    if (cmd_skipword(sp, "with")) {
      skipmessageword(sp);
      // In this form program holds the optional keyword, not a program's name.
      if (scr_parseexp(sp, false, true, program) != PS_NORMAL)
        return cmd_parsefail(sp, PE_REQUEST_KEYWORD);
    }
    return getit(sp, it);
  }
  if (scr_parseexp(sp, false, true, expression) != PS_NORMAL)
    return cmd_parsefail(sp, PE_REQUEST_EXPRESSION);
  // Each of these words may be missing, as the results of the skips are not looked at; the
  // program's expression must follow.
  sp.skip(ST_FACTOR, TT_FROM, 0);
  sp.skip(ST_FACTOR, TT_OF, 0);
  sp.skip(ST_ASK, TT_WORD, 10);  // program, application, process
  if (scr_parseexp(sp, false, true, program) != PS_NORMAL)
    return cmd_parsefail(sp, PE_REQUEST_EXPRESSION);
  return getit(sp, it);
}

DzExecStatus DzRequest::exec(DzValueHolder &ep) {
  if (Dzsecuremode)
    return cmd_execfail(EE_REQUEST_SECURE, line, column);
  std::string answer;
  if (aeitem != 0) {
    std::string key;
    // Without a "with" clause the key stays empty.
    if (program != nullptr &&
        !evaltext(ep, program, key, EE_REQUEST_KEYWORD, line, column))
      return ES_ERROR;
    answer = sys_requestae(key, aeitem);
  } else {
    std::string name, text;
    // The program's name is evaluated first, although it comes last in the statement; a failure
    // there leaves the expression unevaluated.
    if (!evaltext(ep, program, name, EE_REQUEST_PROGRAM, line, column) ||
        !evaltext(ep, expression, text, EE_REQUEST_EXPRESSION, line, column))
      return ES_ERROR;
    sys_requestprogram(text, name, answer);
  }
  DzValueHolder vh;
  vh.copycontext(ep);
  vh.copystring(answer.data(), (uint32_t)answer.size());
  // A variable that cannot be set fails the statement, even though the request has been made by
  // then.
  if (it != nullptr && !it->set(vh, false))
    return ES_ERROR;
  return ES_NORMAL;
}

// ---- Factory rows -------------------------------------------------------------

static const DzStatementRow rows[] = {
    {C_LAUNCH, factory_makestatement<DzLaunch>},
    {C_REPLY, factory_makestatement<DzReply>},
    {C_REQUEST, factory_makestatement<DzRequest>},
};
// The factory finds the three node classes through this table, whose length follows the rows.
const DzStatementTable Dzprogramstatements = {rows,
                                              sizeof rows / sizeof rows[0]};
