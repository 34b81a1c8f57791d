/*
 * Builds the linked statement lists of structure bodies and runs them. In parsing, cmd_parsebody
 * draws tokens through cmd_nextlinetoken, has cmd_parsestatement make each node and stops at a
 * structure word, which the caller finds in te. In running, cmd_runlist executes node after node,
 * and afterstatement decides from the status, Dzexitall and the debugger whether the list goes on.
 * The remaining functions serve single statements: tentative parsers that put the scanner back
 * when nothing fits, variable lookup, and evaluation with retry or into a plain string.
 */
#include "commands/statementlist.h"

#include <strings.h>

#include <cassert>
#include <cstring>

#include "commands/comref.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/operators.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "platform/sysservices.h"

DzBodyToken cmd_nextbodytoken(DzScanner &sp, const DzKeywordEntry *&te) {
  te = nullptr;
  DzCharClass cl;
  switch (sp.next(cl)) {
  case PS_NORMAL:
    break;
  case PS_EOL:
    return BT_EOL;
  case PS_EOF:
    return BT_EOF;
  default:
    return BT_ERROR;
  }
  if (cl != CC_ID)
    return BT_OTHER;
  // A word in the command table is a statement only when its row is of type TT_COMMAND; a row of
  // another type belongs to the structure around the body.
  if (sp.lookup(ST_COMMAND, te) == PS_NORMAL)
    return te->type == TT_COMMAND ? BT_STATEMENT : BT_STRUCTURE;
  // Null is what tells cmd_parsestatement to build a handler call from the current token.
  te = nullptr;
  return BT_STATEMENT;
}

DzBodyToken cmd_nextlinetoken(DzScanner &sp, const DzKeywordEntry *&te,
                              const DzBodyErrors &errors) {
  for (;;) {
    DzBodyToken bt = cmd_nextbodytoken(sp, te);
    if (bt == BT_ERROR) {
      cmd_parsefail(sp, errors.scan);
      return BT_ERROR;
    }
    if (bt != BT_EOL)
      return bt;
    // The line end is still unread here; without this step the loop would meet the same BT_EOL
    // again. A script that stops right after a line end is an error at this point, while a BT_EOF
    // from the token itself goes back to the caller unrecorded.
    if (sp.skipline() == PS_EOF) {
      cmd_parsefail(sp, errors.eof);
      return BT_ERROR;
    }
  }
}

DzParseStatus cmd_parsebody(DzScanner &sp, DzStatement **&tail,
                            const DzBodyErrors &errors,
                            const DzKeywordEntry *&te) {
  assert(tail != nullptr && *tail == nullptr);
  for (;;) {
    switch (cmd_nextlinetoken(sp, te, errors)) {
    case BT_STATEMENT: {
      DzStatement *s = cmd_parsestatement(sp, te);
      // The statements appended before the failing one stay linked in the caller's list.
      if (s == nullptr)
        return cmd_parsefail(sp, errors.statement);
      *tail = s;
      // tail is a reference, so the caller's own pointer advances too and a later call can append
      // to the same list.
      tail = &s->next;
      continue;
    }
    case BT_STRUCTURE:
      return PS_NORMAL;
    case BT_EOF:
      return PS_EOF;
    case BT_OTHER:
      return cmd_parsefail(sp, errors.notaword);
    default:
      return PS_ERROR;
    }
  }
}

DzParseStatus cmd_unclosed(DzScanner &sp, uint16_t code, const char *word,
                           uint16_t line) {
  cmd_parsefail(sp, code);
  Dzparseerrors.remark("the " + std::string(word) + " at line " +
                       std::to_string(line) + " has no \"end " + word + "\"");
  return PS_ERROR;
}

DzStatement *cmd_parsestatement(DzScanner &sp, const DzKeywordEntry *te) {
  // Lives until the function returns, so s->parse runs inside the deeper level and nested bodies
  // add up.
  DzBlockNesting nesting(sp);
  if (!nesting.ok())
    return nullptr;
  DzStatement *s = te != nullptr ? scr_newcommand((int16_t)te->code, sp)
                                 : comref_make(sp.gettoken());
  // One exit serves both failures: no node made, where the delete does nothing, and a node whose
  // parse failed.
  if (s == nullptr || s->parse(sp) != PS_NORMAL) {
    delete s;
    return nullptr;
  }
  return s;
}

// Walks the tree and answers false for a node type it does not name, so a new kind of expression
// counts as having effects until it is added here. A missing operand or index counts as free.
bool cmd_sideeffectfree(DzExpression *e) {
  if (e == nullptr)
    return true;
  if (dynamic_cast<DzLiteral *>(e) != nullptr ||
      dynamic_cast<DzConstant *>(e) != nullptr)
    return true;
  if (auto *ref = dynamic_cast<DzVariableRef *>(e))
    return cmd_sideeffectfree(ref->index);
  if (dynamic_cast<DzParentheses *>(e) != nullptr ||
      dynamic_cast<DzArithmetic *>(e) != nullptr ||
      dynamic_cast<DzConcatenator *>(e) != nullptr)
    return cmd_sideeffectfree(e->left) && cmd_sideeffectfree(e->right);
  return false;
}

// Appends chunk by chunk at tail while a comma or "and" follows. The outcome is all or nothing:
// one unreadable chunk discards those read before it.
void cmd_parsetargets(DzScanner &sp, DzChunk *&targets, const char *stopword) {
  DzScanner saved(sp);
  DzChunk **tail = &targets;
  bool ok = true;
  DzErrorLock quiet;
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL) {
      ok = st != PS_ERROR;
      break;
    }
    sp.backup();
    // The stop word is tested only once a target exists, so the first chunk may begin with that
    // very word.
    if (stopword != nullptr && targets != nullptr && cmd_tokenis(sp, stopword))
      break;
    DzChunk *c = new DzChunk(false);
    if (c->parse(sp, false) != PS_NORMAL) {
      delete c;
      ok = false;
      break;
    }
    *tail = c;
    tail = &c->next;
    st = sp.next(cl);
    if (st == PS_ERROR) {
      ok = false;
      break;
    }
    if (st != PS_NORMAL)
      break;
    // Another token belongs to what follows the list and is given back.
    if (cl != CC_COMMA && !(cl == CC_ID && cmd_tokenis(sp, "and"))) {
      sp.backup();
      break;
    }
  }
  if (!ok) {
    // Frees the chunks already linked before the scanner returns to the start, so the caller can
    // try another syntax from the same place.
    DzStatement::deletetargets(targets);
    sp.restore(saved);
  }
}

DzParseStatus cmd_parsedestprep(DzScanner &sp, uint16_t error, uint16_t &prep) {
  prep = 0;
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  const DzKeywordEntry *te = nullptr;
  // Only a preposition is judged here; a different word, or a token that is no word, is left for
  // the next reader and prep stays 0.
  if (cl != CC_ID || sp.lookup(ST_FACTOR, te) != PS_NORMAL ||
      te->type != TT_PREP) {
    sp.backup();  // the next statement begins here
    return PS_NORMAL;
  }
  if (te->code != PR_INTO && te->code != PR_AFTER && te->code != PR_BEFORE)
    return cmd_parsefail(sp, error);
  prep = te->code;
  return PS_NORMAL;
}

// Whether the name is a built-in constant or one declared in the handler.
static bool isconstant(DzScanner &sp, DzSlice name) {
  // findconstant takes no name and asks about the scanner's current token, so name has to be that
  // token's text.
  const DzConstantEntry *ce;
  if (sp.findconstant(ce) == PS_NORMAL)
    return true;
  DzExpression *node = nullptr;
  if (sp.gethandler() != nullptr &&
      Dzhandlerservice->findconstant(sp.gethandler(), name, &node) ==
          PS_NORMAL) {
    // Only the existence of the constant matters, so the node made for it is dropped.
    delete node;
    return true;
  }
  return false;
}

// Constants are ruled out first, so a name that is a constant never yields a variable.
DzVariableRef *cmd_findvar(DzScanner &sp, DzSlice name) {
  DzHandler *h = sp.gethandler();
  if (h == nullptr || name.len == 0 || isconstant(sp, name))
    return nullptr;
  DzVariableRef *ref = nullptr;
  if (Dzhandlerservice->findvar(h, name, &ref) == PS_NORMAL)
    return ref;
  return nullptr;
}

DzVariableRef *cmd_resolvevar(DzScanner &sp, DzSlice name) {
  DzVariableRef *ref = cmd_findvar(sp, name);
  // A null from cmd_findvar has several causes; the tests are repeated so that only an unknown
  // name goes on to become a new local.
  if (ref != nullptr || sp.gethandler() == nullptr || name.len == 0 ||
      isconstant(sp, name))
    return ref;
  if (Dzhandlerservice->newvar(sp.gethandler(), name, Dzemptystring, &ref) ==
      PS_NORMAL)
    return ref;
  return nullptr;
}

bool cmd_retry(DzValueHolder &ep, uint16_t errcode, uint16_t line,
               uint16_t column) {
  // Within a try, or while error dialogs are locked, the failure goes straight back to the caller
  // without a stop in the debugger.
  if (!dbg_active() || Dztrydepth != 0 || Dzlockerrordialogs)
    return false;
  dbg_error(ep, line, column, errcode);
  // Read after dbg_error returns: its value then is the answer, true meaning run again.
  return Dztrace;
}

bool cmd_tryexp(DzScanner &sp, bool lists, DzExpression *&e) {
  DzScanner saved(sp);
  DzParseStatus st;
  {
    // The lock covers only the trial parse; errors are recorded again once the block ends.
    DzErrorLock quiet;
    st = scr_parseexp(sp, false, lists, e);
  }
  if (st == PS_NORMAL)
    return true;
  // A failed parse may leave a partial tree in e.
  delete e;
  e = nullptr;
  sp.restore(saved);
  return false;
}

bool cmd_evalretry(DzValueHolder &ep, DzExpression *e, DzValueHolder &h,
                   uint16_t errcode, uint16_t line, uint16_t column) {
  // Evaluates again as long as the debugger asks for it; the error is recorded once, after the
  // last refusal.
  while (!e->eval(h)) {
    if (!cmd_retry(ep, errcode, line, column)) {
      Dzexecerrors.addexecerror(errcode, line, column);
      return false;
    }
  }
  return true;
}

// What a list does after its statement s ran with status st: true to go
// on with the next statement, else false with the list's result in
// result.
static bool afterstatement(DzValueHolder &ep, DzStatement *s, DzExecStatus st,
                           uint16_t errcode, uint16_t line, uint16_t column,
                           DzExecStatus &result) {
  // A termination request is answered between statements.
  if (Dzsigtermcount)
    sys_dispatchtermination();
  // With errcode 0 an ES_ERROR skips this block and is handed back below like another abnormal
  // status.
  if (st == ES_ERROR && errcode != 0) {
    // The retry is reported at the failing statement's own position, whereas the error recorded
    // below carries the structure's line and column.
    while (st == ES_ERROR && cmd_retry(ep, errcode, s->line, s->column))
      st = scr_execstatement(s, ep);
    if (st == ES_ERROR) {
      // A failure while everything is being stopped ends the list quietly, with no error recorded.
      if (Dzexitall) {
        result = ES_NORMAL;
        return false;
      }
      Dzexecerrors.addexecerror(errcode, line, column);
      result = ES_ERROR;
      return false;
    }
    // A repeated statement may end in a status other than ES_NORMAL, which then ends the list too.
    result = st;
    return st == ES_NORMAL;
  }
  if (st != ES_NORMAL) {
    result = st;
    return false;
  }
  result = ES_NORMAL;
  return !Dzexitall;
}

void cmd_lowerattention() {
  // Cleared before the conditions are read: a signal that comes meanwhile
  // either is read here or raises the word again itself.
  Dzattention = 0;
  // One condition is enough: with the debugger active or a socket open the word goes straight back
  // to 1.
  if (Dzsigtermcount || Dzsignalinterrupt || Dzpollwanted || dbg_active() ||
      Dzexitall || Dzsocketcount != 0)
    Dzattention = 1;
}

DzExecStatus cmd_runlist(DzValueHolder &ep, DzStatement *head, uint16_t errcode,
                         uint16_t line, uint16_t column) {
  cmd_lowerattention();
  for (DzStatement *s = head; s != nullptr; s = s->next) {
    if (dbg_active()) {
      dbg_trace(ep, s->line, s->column);
      // Dzexitall may be set during the trace; the statement is then not executed.
      if (Dzexitall)
        return ES_NORMAL;
    }
    ep.line = s->line;
    DzExecStatus st = scr_execstatement(s, ep);
    DzExecStatus result;
    if (!afterstatement(ep, s, st, errcode, line, column, result))
      return result;
  }
  return ES_NORMAL;
}

// Resumes a list whose statement s the caller has already run. In a list a, b, c with b just run,
// b's status is judged as cmd_runlist would judge it, then the run goes on at c.
DzExecStatus cmd_runlistafter(DzValueHolder &ep, DzStatement *s,
                              DzExecStatus st, uint16_t errcode, uint16_t line,
                              uint16_t column) {
  DzExecStatus result;
  if (!afterstatement(ep, s, st, errcode, line, column, result))
    return result;
  return cmd_runlist(ep, s->next, errcode, line, column);
}

bool cmd_resultisempty() {
  if (Dzresultvar == nullptr)
    return true;
  DzValueHolder vh;
  Dzresultvar->fetch(vh, false);
  // The number 0 is therefore not empty, while a string of length 0 is.
  return vh.state == VS_NONE ||
         (vh.state != VS_ARRAY && vh.state != VS_NUMBER && vh.text.len == 0);
}

bool cmd_istrue(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER || ep.state == VS_ARRAY || ep.state == VS_NONE)
    return false;
  // The length is compared first, so "TRUE" passes, "true " with a blank does not, and no byte
  // beyond the text is read.
  return ep.text.len == 4 && strncasecmp(ep.text.ptr, "true", 4) == 0;
}

// The holder's text into out; text at hand is copied into out's own
// buffer, which may have room (the file commands' loops reuse theirs).
static void holdertext(DzValueHolder &vh, std::string &out) {
  if (vh.state == VS_STRING || vh.state == VS_BOTH)
    out.assign(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
  else
    out = util_holder_text(vh);
}

// The value is left in ep and replaces what it held; use cmd_evalowntext where ep's value must
// survive.
bool cmd_evaltext(DzExpression *e, DzValueHolder &ep, std::string &out) {
  if (e == nullptr || !e->eval(ep))
    return false;
  holdertext(ep, out);
  return true;
}

bool cmd_evalowntext(DzExpression *e, DzValueHolder &ep, std::string &out) {
  DzValueHolder vh;
  // The context has to be in place before e is evaluated in the new holder.
  vh.copycontext(ep);
  if (e == nullptr || !e->eval(vh) || vh.state == VS_ARRAY)
    return false;
  holdertext(vh, out);
  return true;
}
