#include "commands/control.h"

#include <new>
#include <typeinfo>

#include "commands/runlist.h"
#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

// Reads the word that must follow "end" (if, switch, try ...).
static bool endword(DzScanner &sp, const char *word) {
  DzCharClass cl;
  return sp.next(cl) == PS_NORMAL && cl == CC_ID && cmd_tokenis(sp, word);
}

// ---- if -----------------------------------------------------------------------

DzIf::~DzIf() {
  delete condition;
  deletelist(thenlist);
  deletelist(elselist);
}

static const DzBodyErrors ifbody = {PE_IF_EOF, PE_IF_SCAN, PE_IF_NOT_A_WORD,
                                    PE_IF_STATEMENT};

// A then or else part, its word just read: one statement on the same line,
// or a block from the next line up to "end if" (in a then part, or up to
// an else line).
DzParseStatus DzIf::parsepart(DzScanner &sp, DzStatement *&list,
                              bool thenpart) {
  DzStatement **tail = &list;
  const DzKeywordEntry *te;
  switch (cmd_nextbodytoken(sp, te)) {
  case BT_EOL: {
    if (sp.skipline() == PS_EOF)
      return cmd_parsefail(sp, PE_IF_EOF);
    DzParseStatus st = cmd_parsebody(sp, tail, ifbody, te);
    if (st != PS_NORMAL)
      return st == PS_EOF ? PS_NORMAL : PS_ERROR;
    break;  // the structure word that ends the block
  }
  case BT_EOF:
    return PS_NORMAL;
  case BT_ERROR:
    return cmd_parsefail(sp, PE_IF_SCAN);
  case BT_OTHER:
    return cmd_parsefail(sp, PE_IF_NOT_A_WORD);
  case BT_STATEMENT:
    *tail = cmd_parsestatement(sp, te);
    if (*tail == nullptr)
      return cmd_parsefail(sp, PE_IF_STATEMENT);
    if (!thenpart)
      return PS_NORMAL;
    // After one then statement an else may follow on this line or begin
    // the next line; anything else ends the if.
    switch (cmd_nextlinetoken(sp, te, ifbody)) {
    case BT_ERROR:
      return PS_ERROR;
    case BT_EOF:
      return PS_NORMAL;
    case BT_STRUCTURE:
      if (te->type == TT_ELSE)
        return parsepart(sp, elselist, false);
      [[fallthrough]];
    default:
      sp.backup();
      return PS_NORMAL;
    }
  case BT_STRUCTURE:
    break;
  }
  if (te->type == TT_ELSE && thenpart)
    return parsepart(sp, elselist, false);
  if (te->type == TT_END && endword(sp, "if"))
    return PS_NORMAL;
  // The end found belongs to something else: the report says which if
  // misses its "end if", as the error's own position is that other end.
  return cmd_unclosed(sp, PE_IF_END, "if", line);
}

DzParseStatus DzIf::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, false, condition) != PS_NORMAL)
    return cmd_parsefail(sp, PE_IF_CONDITION);
  // "then", on this line or a later one
  const DzKeywordEntry *te;
  switch (cmd_nextlinetoken(sp, te, ifbody)) {
  case BT_ERROR:
    return PS_ERROR;
  case BT_EOF:
    return PS_NORMAL;
  case BT_OTHER:
    return cmd_parsefail(sp, PE_IF_NOT_A_WORD);
  case BT_STATEMENT:
    return cmd_parsefail(sp, PE_IF_NO_THEN);
  default:
    break;
  }
  if (te->type == TT_THEN)
    return parsepart(sp, thenlist, true);
  if (te->type == TT_ELSE)
    return cmd_parsefail(sp, PE_IF_NO_THEN);
  sp.backup();
  return PS_NORMAL;
}

// An "else if" chain runs in one frame (runchain): each else that holds
// one if alone goes on to that if's condition there, as running it
// through the else list would, with nothing else in between while the
// attention word is clear. A status other than a plain end is handed up
// through the ifs above as their lists would hand it up.
DzExecStatus DzIf::exec(DzValueHolder &ep) {
  bool b;
  if (!condition->evaltruth(ep, b) && !retrycondition(ep, b))
    return ES_ERROR;
  DzStatement *list = b ? thenlist : elselist;
  if (list == nullptr)
    return ES_NORMAL;
  if (!elseifknown) {
    elseif = !b && list->next == nullptr && typeid(*list) == typeid(DzIf)
                 ? static_cast<DzIf *>(list)
                 : nullptr;
    elseifknown = !b;
  }
  if (b || elseif == nullptr || Dzattention)
    return cmd_runbody(ep, list, EE_IF_STATEMENT, *this);
  return runchain(ep);
}

DzExecStatus DzIf::runchain(DzValueHolder &ep) {
  DzIf *node = elseif;
  ep.line = node->line;
  DzExecStatus st;
  for (;;) {
    bool b;
    // a failed allocation is recorded at the if it happened in
    try {
      if (!node->condition->evaltruth(ep, b) && !node->retrycondition(ep, b))
        st = ES_ERROR;
      else
        st = ES_NORMAL;
    } catch (const std::bad_alloc &) {
      st = scr_nomemory(node);
    }
    if (st != ES_NORMAL)
      break;
    DzStatement *list = b ? node->thenlist : node->elselist;
    if (list == nullptr)
      break;
    if (!b && !node->elseifknown) {
      node->elseif = list->next == nullptr && typeid(*list) == typeid(DzIf)
                         ? static_cast<DzIf *>(list)
                         : nullptr;
      node->elseifknown = true;
    }
    if (b || node->elseif == nullptr || Dzattention) {
      st = cmd_runbody(ep, list, EE_IF_STATEMENT, *node);
      break;
    }
    node = node->elseif;
    ep.line = node->line;
  }
  if (st == ES_NORMAL && !Dzattention)
    return st;
  return handup(ep, node, st);
}

bool DzIf::retrycondition(DzValueHolder &ep, bool &b) {
  do {
    if (!cmd_retry(ep, EE_IF_CONDITION, line, column)) {
      Dzexecerrors.addexecerror(EE_IF_CONDITION, line, column);
      return false;
    }
  } while (!condition->evaltruth(ep, b));
  return true;
}

DzExecStatus DzIf::handup(DzValueHolder &ep, DzIf *inner, DzExecStatus st) {
  // the ifs from this one down to inner's, handed up from the innermost
  std::vector<DzIf *> chain;
  for (DzIf *n = this; n != inner; n = n->elseif)
    chain.push_back(n);
  for (size_t i = chain.size(); i-- > 0;) {
    DzIf *parent = chain[i];
    if (st == ES_NORMAL && !Dzattention)
      continue;
    // as cmd_runbody ends its list
    if (st != ES_NORMAL && st != ES_ERROR && !Dzattention)
      continue;
    st = cmd_runlistafter(ep, parent->elseif, st, EE_IF_STATEMENT, parent->line,
                          parent->column);
  }
  return st;
}

// ---- switch -------------------------------------------------------------------

DzSwitch::~DzSwitch() {
  delete value;
  for (DzExpression *e : cases)
    delete e;
  deletelist(body);
}

DzParseStatus DzSwitch::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return cmd_parsefail(sp, PE_SWITCH_SCAN);
  if (st == PS_NORMAL) {
    sp.backup();
    if (scr_parseexp(sp, false, false, value) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SWITCH_VALUE);
  }
  static const DzBodyErrors switchbody = {
      PE_SWITCH_END, PE_SWITCH_SCAN, PE_SWITCH_NOT_A_WORD, PE_SWITCH_STATEMENT};
  DzStatement **tail = &body;
  size_t count = 0;  // statements of the body so far
  for (;;) {
    DzStatement **from = tail;
    const DzKeywordEntry *te;
    st = cmd_parsebody(sp, tail, switchbody, te);
    for (DzStatement *s = *from; s != nullptr; s = s->next)
      count++;
    if (st != PS_NORMAL)
      return st == PS_EOF ? PS_NORMAL : PS_ERROR;
    if (te->type == TT_CASE) {
      DzExpression *e = nullptr;
      if (scr_parseexp(sp, false, false, e) != PS_NORMAL) {
        delete e;
        return cmd_parsefail(sp, PE_SWITCH_CASE);
      }
      cases.push_back(e);
      casestarts.push_back(count);
    } else if (te->type == TT_DEFAULT) {
      defaultstart = (long)count;
    } else if (te->type == TT_END) {
      return endword(sp, "switch")
                 ? PS_NORMAL
                 : cmd_unclosed(sp, PE_SWITCH_END, "switch", line);
    } else {
      return cmd_parsefail(sp, PE_SWITCH_CASE);
    }
  }
}

// The value's text, owned by the holder (numbers formatted, arrays empty).
static void owntext(DzValueHolder &h) {
  if (h.state == VS_NUMBER)
    h.numbertostring();
  else if (h.state == VS_ARRAY || h.state == VS_NONE)
    h.setempty();
  h.ownstring();
}

// The statement of the body after start others; none past its end.
static DzStatement *bodystatement(DzStatement *body, long start) {
  DzStatement *s = body;
  for (long i = 0; i < start && s != nullptr; i++)
    s = s->next;
  return s;
}

// Runs the body from its statement s on.
static DzExecStatus runbody(DzValueHolder &ep, DzStatement *s,
                            const DzStatement &owner) {
  DzExecStatus st = cmd_runbody(ep, s, EE_SWITCH_STATEMENT, owner);
  return st == ES_EXIT_SWITCH ? ES_NORMAL : st;
}

DzExecStatus DzSwitch::exec(DzValueHolder &ep) {
  // No value: the first case that holds runs ("case c is in digits"),
  // each asked for its truth without making its text. Under caseSensitive
  // a case's text must be "true" as written, which only its text tells.
  if (value == nullptr && allfixed == 0 && !ep.casesensitive)
    return runcondition(ep);
  return runvalue(ep);
}

DzExecStatus DzSwitch::runvalue(DzValueHolder &ep) {
  if (allfixed < 0) {
    allfixed = 1;
    fixedcases.resize(cases.size());
    casestatements.resize(cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
      if (!cases[i]->fixedtext(fixedcases[i]))
        allfixed = 0;
      casestatements[i] = bodystatement(body, (long)casestarts[i]);
    }
    if (defaultstart >= 0)
      defaultstatement = bodystatement(body, defaultstart);
    valueref = dynamic_cast<DzVariableRef *>(value);
    if (valueref != nullptr && valueref->index != nullptr)
      valueref = nullptr;
  }
  // Fixed cases and a plain variable holding a text (a state machine's
  // state, a character): its text is compared where it lies, no holder.
  DzVariable *var = allfixed != 0 && valueref != nullptr ? valueref->target()
                                                         : nullptr;
  if (var != nullptr && var == memovariable && var->stamp == memostamp &&
      ep.casesensitive == memocase)
    return runbody(ep, memostatement, *this);
  if (var != nullptr && !var->gapopen() &&
      (var->cell.state == VS_STRING || var->cell.state == VS_BOTH)) {
    DzSlice text = var->cell.text.ptr != nullptr ? var->cell.text
                                                 : DzSlice("", 0);
    DzStatement *s = defaultstatement;
    for (size_t i = 0; i < cases.size(); i++) {
      if (util_sametext(fixedcases[i], text, ep.casesensitive)) {
        s = casestatements[i];
        break;
      }
    }
    // a never-written variable has no stamp to tell its writes apart, and
    // the environment and message box mirrors are left to the full check
    if (var->stamp != 0 && !DzVariable::specialname(var->name)) {
      memovariable = var;
      memostamp = var->stamp;
      memostatement = s;
      memocase = ep.casesensitive;
    }
    return runbody(ep, s, *this);
  }
  DzValueHolder sv;
  sv.copycontext(ep);
  if (value != nullptr) {
    if (!cmd_evalretry(ep, value, sv, EE_SWITCH_VALUE, line, column))
      return ES_ERROR;
    if (allfixed != 0) {
      // nothing runs before the comparisons: the value may stay borrowed
      if (sv.state == VS_NUMBER)
        sv.numbertostring();
      else if (sv.state == VS_ARRAY || sv.state == VS_NONE)
        sv.setempty();
    } else {
      owntext(sv);
    }
  } else {
    sv.setstring(Dztruestring);
  }
  long start = defaultstart;
  for (size_t i = 0; allfixed != 0 && i < cases.size(); i++) {
    if (util_sametext(fixedcases[i], sv.text, ep.casesensitive)) {
      start = (long)casestarts[i];
      break;
    }
  }
  for (size_t i = 0; allfixed == 0 && i < cases.size(); i++) {
    if (!cmd_evalretry(ep, cases[i], ep, EE_SWITCH_CASE, line, column))
      return ES_ERROR;
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    else if (ep.state == VS_ARRAY || ep.state == VS_NONE)
      ep.setempty();
    if (util_sametext(ep.text, sv.text, ep.casesensitive)) {
      start = (long)casestarts[i];
      break;
    }
  }
  if (start < 0)
    return ES_NORMAL;
  return runbody(ep, bodystatement(body, start), *this);
}

DzExecStatus DzSwitch::runcondition(DzValueHolder &ep) {
  for (size_t i = 0; i < cases.size(); i++) {
    bool b;
    while (!cases[i]->evaltruth(ep, b)) {
      if (!cmd_retry(ep, EE_SWITCH_CASE, line, column)) {
        Dzexecerrors.addexecerror(EE_SWITCH_CASE, line, column);
        return ES_ERROR;
      }
    }
    if (b)
      return runbody(ep, casestatements[i], *this);
  }
  if (defaultstart < 0)
    return ES_NORMAL;
  return runbody(ep, defaultstatement, *this);
}

// ---- try ----------------------------------------------------------------------

DzTry::~DzTry() {
  deletelist(trylist);
  deletelist(catchlist);
  deletelist(finallylist);
  delete catchvar;
}

DzParseStatus DzTry::parse(DzScanner &sp) {
  initpoint(sp);
  if (sp.skipline() == PS_EOF)
    return cmd_parsefail(sp, PE_TRY_END);
  static const DzBodyErrors trybody = {PE_TRY_END, PE_TRY_SCAN,
                                       PE_TRY_NOT_A_WORD, PE_TRY_STATEMENT};
  DzStatement **tail = &trylist;
  for (;;) {
    const DzKeywordEntry *te;
    DzParseStatus st = cmd_parsebody(sp, tail, trybody, te);
    if (st != PS_NORMAL)
      return st == PS_EOF ? PS_NORMAL : PS_ERROR;
    if (te->type == TT_CATCH) {
      DzCharClass cl;
      const DzKeywordEntry *fe;
      if (catchvar != nullptr || sp.next(cl) != PS_NORMAL || cl != CC_ID ||
          sp.lookup(ST_FACTOR, fe) == PS_NORMAL)
        return cmd_parsefail(sp, PE_TRY_CATCH);
      catchvar = cmd_resolvevar(sp, sp.gettoken());
      if (catchvar == nullptr)
        return cmd_parsefail(sp, PE_TRY_CATCH);
      tail = &catchlist;
    } else if (te->type == TT_FINALLY) {
      // A second finally line continues the list: its statements are
      // neither dropped nor leaked.
      tail = &finallylist;
      while (*tail != nullptr)
        tail = &(*tail)->next;
    } else if (te->type == TT_END) {
      return endword(sp, "try") ? PS_NORMAL
                                : cmd_unclosed(sp, PE_TRY_END, "try", line);
    } else {
      return cmd_parsefail(sp, PE_TRY_STATEMENT);
    }
  }
}

// Keeps Dztrydepth raised while a try runs, on every way out.
namespace {
struct DzTryDepth {
  DzTryDepth() { Dztrydepth++; }
  ~DzTryDepth() { Dztrydepth--; }
};
}  // namespace

// The text of the execution-error list, stored into the catch variable.
static void setcatchvar(DzValueHolder &ep, DzVariableRef *var) {
  DzValueHolder text;
  text.copycontext(ep);
  DzSlice errors = Dzexecerrors.gettext();
  text.copystring(errors.ptr, errors.len);
  var->set(text, false);
}

DzExecStatus DzTry::exec(DzValueHolder &ep) {
  DzTryDepth depth;
  DzExecStatus kept = ES_NORMAL;
  bool catchran = false;
  DzExecStatus st = cmd_runlist(ep, trylist, 0, line, column);
  if (st == ES_ERROR) {
    if (Dzexitall)
      return ES_NORMAL;
    if (catchvar != nullptr)
      setcatchvar(ep, catchvar);
    Dzparseerrors.clear();
    st = cmd_runlist(ep, catchlist, EE_TRY, line, column);
    if (st == ES_ERROR)
      return ES_ERROR;
    if (st == ES_PASS) {
      // rethrow: the caught text goes back into the list
      DzValueHolder text;
      text.copycontext(ep);
      if (catchvar != nullptr && catchvar->eval(text)) {
        owntext(text);
        Dzexecerrors.settext(text.text, false);
      }
      Dzexecerrors.addexecerror(EE_TRY, line, column);
      DzExecStatus fs = cmd_runlist(ep, finallylist, EE_TRY, line, column);
      if (fs != ES_ERROR && fs != ES_NORMAL)
        Dzexecerrors.clear();
      return ES_ERROR;
    }
    // The catch list handled the error, also when it left by return, exit
    // or next: the caught errors must not lead the next error's text.
    Dzexecerrors.clear();
    catchran = true;
    if (st != ES_NORMAL)
      kept = st;
  } else {
    kept = st;
  }
  st = cmd_runlist(ep, finallylist, EE_TRY, line, column);
  if (st == ES_ERROR)
    return ES_ERROR;
  if (st != ES_NORMAL) {
    Dzexecerrors.clear();
    return ES_NORMAL;
  }
  if (catchran)
    Dzexecerrors.clear();
  return kept;
}

// ---- exit, next, pass, break, throw ------------------------------------------

// Whether the identifier just read names the handler being parsed.
static bool ishandlername(const DzScanner &sp) {
  DzHandler *h = sp.gethandler();
  return h != nullptr && handler_names_equal(sp.gettoken(), h->getname());
}

DzParseStatus DzExit::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID)
    return cmd_parsefail(sp, PE_EXIT);
  const DzKeywordEntry *te;
  if (sp.lookup(ST_EXIT, te) == PS_NORMAL) {
    switch (te->code) {
    case 1:  // top, hypercard ...
      kind = ES_EXIT_ALL;
      return PS_NORMAL;
    case 2:
      kind = ES_EXIT_REPEAT;
      return PS_NORMAL;
    case 3:
      kind = ES_EXIT_SWITCH;
      return PS_NORMAL;
    default:  // to
      if (sp.next(cl) != PS_NORMAL)
        return cmd_parsefail(sp, PE_EXIT_TO);
      if (cl == CC_ID && sp.lookup(ST_EXIT, te) == PS_NORMAL && te->code == 1) {
        kind = ES_EXIT_ALL;
        return PS_NORMAL;
      }
      return cmd_parsefail(sp, PE_EXIT);
    }
  }
  if (ishandlername(sp)) {
    kind = ES_EXIT_HANDLER;
    return PS_NORMAL;
  }
  return cmd_parsefail(sp, PE_EXIT);
}

DzExecStatus DzExit::exec(DzValueHolder &) {
  if (kind == ES_EXIT_ALL) {
    Dzexitall = true;
    return ES_NORMAL;
  }
  return (DzExecStatus)kind;
}

DzParseStatus DzNext::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_NEXT_NOTHING);
  if (cl != CC_ID || !cmd_tokenis(sp, "repeat"))
    return cmd_parsefail(sp, PE_NEXT_WORD);
  return PS_NORMAL;
}

DzExecStatus DzNext::exec(DzValueHolder &) { return ES_NEXT_REPEAT; }

DzParseStatus DzPass::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID || !ishandlername(sp))
    return cmd_parsefail(sp, PE_PASS);
  DzParseStatus st = sp.skip(ST_FACTOR, TT_TO, 0);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st == PS_NORMAL) {
    if (sp.next(cl) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PASS);
    totop = 1;
  }
  return PS_NORMAL;
}

DzExecStatus DzPass::exec(DzValueHolder &) {
  return totop ? ES_PASS_ALL : ES_PASS;
}

DzExecStatus DzBreak::exec(DzValueHolder &) { return ES_EXIT_SWITCH; }

DzThrow::~DzThrow() { delete value; }

DzParseStatus DzThrow::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, value) != PS_NORMAL)
    return cmd_parsefail(sp, PE_THROW);
  return PS_NORMAL;
}

DzExecStatus DzThrow::exec(DzValueHolder &ep) {
  if (!value->eval(ep)) {
    Dzexecerrors.addexecerror(EE_THROW, line, column);
    return ES_ERROR;
  }
  owntext(ep);
  // An error line first, so that the list remembers where the throw was
  // (the position of an uncaught throw); the value then replaces the text.
  Dzexecerrors.addexecerror(EE_THROW, line, column);
  Dzexecerrors.settext(ep.text, true);
  return ES_ERROR;
}
