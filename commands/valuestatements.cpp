#include "commands/valuestatements.h"

#include <strings.h>

#include <algorithm>
#include <typeinfo>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/funcref.h"
#include "interpreter/function.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/operators.h"
#include "interpreter/property.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/app.h"

// The value's text as an error token (numbers formatted first).
static DzSlice valuetoken(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  return ep.state == VS_ARRAY || ep.state == VS_NONE ? DzSlice() : ep.text;
}

// ---- put ----------------------------------------------------------------------

DzPut::~DzPut() {
  delete value;
  delete variable;
  delete destination;
}

// Whether the identifier just read is one of the message-box words.
static bool ismessageword(const DzScanner &sp) {
  return cmd_tokenis(sp, "msg") || cmd_tokenis(sp, "message") ||
         cmd_tokenis(sp, "box");
}

// Finds "put v & ... into v" (see tail).
static void findtail(DzExpression *value, DzVariableRef *variable,
                     std::vector<DzConcatenator *> &tail) {
  tail.clear();
  if (variable == nullptr || variable->index != nullptr)
    return;
  DzExpression *e = value;
  while (auto *c = dynamic_cast<DzConcatenator *>(e)) {
    if (c->right == nullptr || !cmd_sideeffectfree(c->right) ||
        tail.size() > 64) {
      tail.clear();
      return;
    }
    tail.push_back(c);
    e = c->left;
  }
  auto *first = dynamic_cast<DzVariableRef *>(e);
  if (first == nullptr || first->index != nullptr ||
      first->fixed != variable->fixed || first->handler != variable->handler ||
      first->slot != variable->slot || first->param != variable->param) {
    tail.clear();
    return;
  }
  std::reverse(tail.begin(), tail.end());
}

DzParseStatus DzPut::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, value) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PUT_VALUE, sp);
    return PS_ERROR;
  }
  // only these give a text at hand (peektext); any other value is
  // evaluated
  auto *function = dynamic_cast<DzFunction *>(value);
  holdervalue = function != nullptr && !function->givesnumber;
  valuecell = function != nullptr ? function->valuecell : nullptr;
  callvalue = dynamic_cast<DzFuncref *>(value);
  source = dynamic_cast<DzVariableRef *>(value);
  literal = dynamic_cast<DzLiteral *>(value);
  athand = source != nullptr || literal != nullptr ||
           dynamic_cast<DzChunk *>(value) != nullptr;
  uint16_t prep;
  if (cmd_parsedestprep(sp, PE_PUT_PREPOSITION, prep) != PS_NORMAL)
    return PS_ERROR;
  if (prep == 0)
    return PS_NORMAL;
  preposition = prep;
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PUT_DESTINATION, sp);
    return PS_ERROR;
  }
  if (cl == CC_ID && ismessageword(sp)) {
    st = sp.next(cl);
    if (st == PS_NORMAL && !(cl == CC_ID && ismessageword(sp)))
      sp.backup();
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  }
  // A plain name is a variable; anything else is a chunk or an object.
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_FACTOR, te) != PS_NORMAL) {
    DzSlice name = sp.gettoken();
    variable = Dzexplicitvariables ? cmd_findvar(sp, name)
                                   : cmd_resolvevar(sp, name);
    if (variable != nullptr) {
      if (variable->parseindex(sp) != PS_NORMAL) {
        Dzparseerrors.adderror(PE_PUT_DESTINATION, sp);
        return PS_ERROR;
      }
      if (preposition == PR_INTO)
        findtail(value, variable, tail);
      // an element or a text put before is never stored where it lies
      if (variable->index != nullptr || preposition == PR_BEFORE)
        athand = false;
      return PS_NORMAL;
    }
  }
  sp.backup();
  destination = new DzChunk(true);
  if (destination->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PUT_DESTINATION, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

// The fast form of "put v & a & b into v" for a variable holding text:
// the operands are evaluated (errors held back) and their texts with the
// separators appended to v. done is false when the statement must run the
// ordinary way (another kind of value, or an operand that fails: that run
// reports the errors).
bool DzPut::appendtail(DzValueHolder &ep, bool &done) {
  done = false;
  DzVariable *v = variable->getvar();
  if (v == nullptr || v->cell.state != VS_STRING)
    return true;
  DzSlice name = v->getname();
  if (name.len == 0 || name.ptr[0] == '$' ||
      (name.len == 3 && strncasecmp(name.ptr, "msg", 3) == 0))
    return true;
  DzValueHolder text;
  text.copycontext(ep);
  text.setempty();
  {
    DzErrorLock quiet;
    DzValueHolder rv;
    rv.copycontext(ep);
    for (DzConcatenator *c : tail) {
      if (!c->right->eval(rv))
        return true;
      if (rv.state == VS_NUMBER)
        rv.numbertostring();
      DzSlice r = rv.state == VS_STRING || rv.state == VS_BOTH ? rv.text
                                                               : DzSlice();
      text.append(r, c->separator, false);
    }
  }
  v->closegap();
  if ((uint64_t)v->cell.text.len + text.text.len > UINT32_MAX)
    return true;
  done = true;
  return variable->set(text, true);
}

// "put before" a variable: the holder's text becomes the value followed by
// the variable's present text (an array counts as empty).
bool DzPut::prepend(DzValueHolder &ep) {
  if (!ep.maketext())
    return false;
  ep.ownstring();
  DzValueHolder old;
  old.copycontext(ep);
  if (!variable->eval(old))
    return false;
  if (old.state == VS_NUMBER)
    old.numbertostring();
  if (old.state == VS_STRING || old.state == VS_BOTH)
    ep.append(old.text);
  ep.state = VS_STRING;
  return true;
}

// A text result (a function's character, a concatenation) put after a
// plain variable, or a number with its text (charToNum's code) put into
// one, goes straight into its cell when the cell has room for it; the
// number keeps the text the function wrote, whatever the numberFormat, as
// set stores it. False, with nothing done, for set's full path.
inline bool DzPut::storeplain(DzValueHolder &ep) {
  if (variable == nullptr || variable->index != nullptr ||
      ep.text.ptr == nullptr)
    return false;
  bool after = preposition == PR_AFTER && ep.state == VS_STRING;
  if (!after && (preposition != PR_INTO || ep.state != VS_BOTH))
    return false;
  DzVariable *v = variable->target();
  return v != nullptr && (after ? v->appendtextplain(ep.text)
                                : v->settextplain(ep.text, VS_BOTH, ep.number));
}

// A number result is stored as a number (its text is made only when
// someone reads it), into a plain variable without a holder. False, with
// nothing done, for set's full path.
inline bool DzPut::numberplain(double number) {
  if (variable == nullptr || preposition != PR_INTO ||
      variable->index != nullptr)
    return false;
  DzVariable *v = variable->target();
  return v != nullptr && v->setnumberplain(number);
}

// A text at hand (a character of a variable, a variable's text, a
// literal) put into or after a plain variable is copied straight into its
// cell; false, with nothing done, for the general path.
inline bool DzPut::putathand(DzValueHolder &ep) {
  if ((preposition != PR_INTO && preposition != PR_AFTER) ||
      variable == nullptr || variable->index != nullptr)
    return false;
  DzVariable *v = variable->target();
  if (v == nullptr)
    return false;
  DzSlice text;
  if (source != nullptr) {
    // a variable holding a number alone gives it as evalnumber would
    DzVariable *s = source->index == nullptr ? source->target() : nullptr;
    if (s != nullptr && s->cell.state == VS_NUMBER && preposition == PR_INTO)
      return v->setnumberplain(s->cell.number);
    if (!source->peektexthere(text))
      return false;
  } else if (literal != nullptr) {
    text = literal->text;
  } else if (!value->peektext(ep, text)) {
    return false;
  } else if (preposition == PR_INTO) {
    return chunk_storeathand(v, text);
  }
  return preposition == PR_INTO ? v->settextplain(text)
                                : v->appendtextplain(text);
}

bool DzPut::bothathand(DzSlice &text) const {
  DzVariable *v = source != nullptr && source->index == nullptr
                      ? source->target()
                      : nullptr;
  if (v == nullptr || v->cell.state != VS_BOTH || v->gapopen())
    return false;
  text = v->cell.text.ptr != nullptr ? v->cell.text : DzSlice("", 0);
  return true;
}

void DzPut::learnform() {
  auto *chunk = dynamic_cast<DzChunk *>(value);
  chunkvalue = OTHER;
  valuechunk = nullptr;
  if (preposition != PR_INTO)
    return;
  if (destination != nullptr && chunk != nullptr) {
    valuechunk = chunk;
    chunkvalue = MOVE;
  } else if (variable != nullptr && variable->index == nullptr &&
             chunk != nullptr && chunk->plainunit()) {
    valuechunk = chunk;
    chunkvalue = UNITREAD;
  } else if (destination != nullptr && source != nullptr &&
             source->index == nullptr &&
             typeid(*value) == typeid(DzVariableRef)) {
    chunkvalue = UNITSTORE;
  }
}

DzExecStatus DzPut::execunitread(DzValueHolder &ep) {
  // as putathand puts a chunk's text at hand (a unit is all peektext
  // reads of a chunk that plainunit accepts)
  DzVariable *v = variable->target();
  if (v != nullptr && valuechunk->readunitinto(ep, *v))
    return ES_NORMAL;
  return execathand(ep);
}

DzExecStatus DzPut::execunitstore(DzValueHolder &ep) {
  // the variable's text as execpeeked finds it (peektext, bothathand)
  // (its length read alone: a wider load than the store that wrote it, a
  // read of a unit just before, would wait for that store to land)
  const DzVariable *w = source->target();
  if (w != nullptr && !w->gapopen() &&
      (w->cell.state == VS_STRING || w->cell.state == VS_BOTH)) {
    const char *p = w->cell.text.ptr;
    uint32_t n = w->cell.text.len;
    if (destination->setunittext(ep,
                                 p != nullptr ? DzSlice(p, n) : DzSlice("", 0)))
      return ES_NORMAL;
  }
  return execathand(ep);
}

DzExecStatus DzPut::execcall(DzValueHolder &ep) {
  // The variable a number goes into, found before the call: a call leaves
  // its caller's variables where they are, so that the store after it
  // waits for nothing the call's end restores.
  DzVariable *v = variable != nullptr && preposition == PR_INTO &&
                          variable->index == nullptr
                      ? variable->target()
                      : nullptr;
  double number = 0.0;
  int st = callvalue->callnumber(ep, number);
  if (st == NR_NUMBER ? v != nullptr && v->setnumberplain(number)
                      : st == NR_HOLDER && storeplain(ep))
    return ES_NORMAL;
  return store(ep, st, number);
}

DzExecStatus DzPut::execmove(DzValueHolder &ep) {
  if (destination->setunitfrom(*valuechunk, ep))
    return ES_NORMAL;
  return execpeeked(ep);
}

DzExecStatus DzPut::execathand(DzValueHolder &ep) {
  if (chunkvalue == UNKNOWN)
    learnform();
  // the loops' common put without the general path's frame
  if (putathand(ep))
    return ES_NORMAL;
  // a unit of a variable into another of the same (put item j of v into
  // item j + 1 of v) moves where it lies
  if (chunkvalue == MOVE && destination->setunitfrom(*valuechunk, ep))
    return ES_NORMAL;
  return execpeeked(ep);
}

DzExecStatus DzPut::execpeeked(DzValueHolder &ep) {
  // a text at hand put into a chunk goes there from where it lies, as its
  // value would
  DzSlice text;
  if (destination != nullptr &&
      (value->peektext(ep, text) || bothathand(text))) {
    ep.setstring(text);
    if (destination->set(ep, preposition))
      return ES_NORMAL;
    Dzexecerrors.addexecerror(EE_PUT_DESTINATION, line, column);
    return ES_ERROR;
  }
  return execvalue(ep);
}

DzExecStatus DzPut::execvalue(DzValueHolder &ep) {
  if (!tail.empty()) {
    bool done;
    bool ok = appendtail(ep, done);
    if (done) {
      if (ok)
        return ES_NORMAL;
      Dzexecerrors.addexecerror(EE_PUT_DESTINATION, line, column);
      return ES_ERROR;
    }
    if (putathand(ep))
      return ES_NORMAL;
  }
  double number;
  // a number alone where the value lies, as its evalnumber would give it
  const DzVariable *c = valuecell != nullptr ? *valuecell : nullptr;
  if (c != nullptr && c->cell.state == VS_NUMBER && numberplain(c->cell.number))
    return ES_NORMAL;
  // a built-in function's value always arrives in the holder
  int st = holdervalue ? (value->eval(ep) ? NR_HOLDER : NR_ERROR)
                       : value->evalnumber(ep, number);
  if (st == NR_HOLDER ? storeplain(ep) : st == NR_NUMBER && numberplain(number))
    return ES_NORMAL;
  return store(ep, st, number);
}

inline DzExecStatus DzPut::store(DzValueHolder &ep, int st, double number) {
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_PUT_VALUE, line, column);
    return ES_ERROR;
  }
  // a number result the plain store did not take
  if (st == NR_NUMBER)
    ep.setnumber(number);
  if (variable != nullptr) {
    if (preposition == PR_BEFORE && variable->index == nullptr) {
      if (ep.state == VS_NUMBER)
        ep.numbertostring();
      if (chunk_prepend(variable, ep))
        return ES_NORMAL;
    }
    if (preposition == PR_BEFORE && !prepend(ep)) {
      Dzexecerrors.addexecerror(EE_PUT_DESTINATION, line, column);
      return ES_ERROR;
    }
    if (!variable->set(ep, preposition == PR_AFTER)) {
      Dzexecerrors.addexecerror(EE_PUT_DESTINATION, line, column);
      return ES_ERROR;
    }
    return ES_NORMAL;
  }
  if (destination != nullptr) {
    if (!destination->set(ep, preposition)) {
      Dzexecerrors.addexecerror(EE_PUT_DESTINATION, line, column);
      return ES_ERROR;
    }
    return ES_NORMAL;
  }
  // The message box: "before" replaces like "into".
  if (Dzmessagevar == nullptr ||
      !Dzmessagevar->set(ep, DzSlice(), false, true, preposition == PR_AFTER)) {
    Dzexecerrors.addexecerror(EE_PUT_MESSAGE, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- get ----------------------------------------------------------------------

DzGet::~DzGet() {
  delete value;
  delete it;
}

DzParseStatus DzGet::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, value) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_GET_VALUE, sp);
    return PS_ERROR;
  }
  return getit(sp, it);
}

DzExecStatus DzGet::exec(DzValueHolder &ep) {
  // a unit (line or item k of a plain variable) read where it lies, in
  // the chunk's frame alone
  DzVariable *v;
  if (chunkvalue == UNIT && (v = it->target()) != nullptr &&
      static_cast<DzChunk *>(value)->readunitinto(ep, *v))
    return ES_NORMAL;
  return execother(ep);
}

DzExecStatus DzGet::execother(DzValueHolder &ep) {
  // a chunk's text at hand goes into "it" as put would put it
  if (chunkvalue == UNKNOWN) {
    auto *chunk = dynamic_cast<DzChunk *>(value);
    chunkvalue = chunk == nullptr || it->index != nullptr ? OTHER
                 : chunk->plainunit()                     ? UNIT
                                                          : CHUNK;
    if (chunkvalue == UNIT)
      return DzGet::exec(ep);
  }
  DzSlice text;
  DzVariable *v;
  if (chunkvalue == CHUNK && (v = it->target()) != nullptr &&
      value->peektext(ep, text) && chunk_storeathand(v, text))
    return ES_NORMAL;
  if (!value->eval(ep)) {
    Dzexecerrors.addexecerror(EE_GET_VALUE, line, column);
    return ES_ERROR;
  }
  if (!it->set(ep, false)) {
    Dzexecerrors.add(EE_GET_STORE, line, column, valuetoken(ep));
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- set ----------------------------------------------------------------------

DzSet::~DzSet() {
  delete property;
  delete value;
}

DzParseStatus DzSet::parse(DzScanner &sp) {
  initpoint(sp);
  DzParseStatus st = sp.skip(ST_FACTOR, TT_THE, 0);
  if (st != PS_NORMAL && st != PS_NO_MATCH) {
    Dzparseerrors.adderror(PE_SET_SCAN, sp);
    return PS_ERROR;
  }
  property = new DzProperty;
  if (property->parse(sp, true) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_SET_PROPERTY, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_TO, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_SET_TO, sp);
    return PS_ERROR;
  }
  if (scr_parseexp(sp, false, true, value) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_SET_VALUE, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzExecStatus DzSet::exec(DzValueHolder &ep) {
  if (!value->eval(ep)) {
    Dzexecerrors.addexecerror(EE_SET_VALUE, line, column);
    return ES_ERROR;
  }
  if (ep.state != VS_ARRAY)
    ep.ownstring();
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  if (!property->set(ep)) {
    Dzexecerrors.add(EE_SET_PROPERTY, line, column, valuetoken(ep));
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- return -------------------------------------------------------------------

DzReturn::~DzReturn() {
  delete value;
  delete urlvalue;
  delete urlvariable;
}

DzParseStatus DzReturn::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, value) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_RETURN_VALUE, sp);
    return PS_ERROR;
  }
  plainvariable = value != nullptr && typeid(*value) == typeid(DzVariableRef) &&
                  static_cast<DzVariableRef *>(value)->index == nullptr;
  if (!cmd_skipword(sp, "with"))
    return PS_NORMAL;
  plainvariable = false;
  cmd_skipword(sp, "url");
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_NORMAL && cl == CC_ID) {
    urlvariable = cmd_findvar(sp, sp.gettoken());
    if (urlvariable != nullptr) {
      if (urlvariable->parseindex(sp) != PS_NORMAL) {
        Dzparseerrors.adderror(PE_RETURN_VALUE, sp);
        return PS_ERROR;
      }
      return PS_NORMAL;
    }
  }
  if (st == PS_NORMAL)
    sp.backup();
  if (!cmd_skipword(sp, "cachedurl"))
    cmd_skipword(sp, "cachedurls");
  if (scr_parseexp(sp, false, true, urlvalue) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_RETURN_VALUE, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

// Stores the value an expression gave in the statement's holder (status
// st of its evalnumber, with number for NR_NUMBER) into the variable as a
// whole value; false after error 511.
static bool storevalue(DzValueHolder &ep, int st, double number, DzVariable *v,
                       uint16_t line, uint16_t column) {
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_RETURN_VALUE, line, column);
    return false;
  }
  if (st == NR_NUMBER) {
    // a number result (of a function) goes in without a holder
    if (v == nullptr || v->setnumberplain(number))
      return true;
    ep.setnumber(number);
  }
  if (v != nullptr)
    v->set(ep, DzSlice(), false, true, false);
  return true;
}

// Evaluates an expression in the statement's holder and stores it into
// the variable as a whole value; false after error 511.
static bool storeinto(DzValueHolder &ep, DzExpression *exp, DzVariable *v,
                      uint16_t line, uint16_t column) {
  double number;
  int st = exp->evalnumber(ep, number);
  return storevalue(ep, st, number, v, line, column);
}

// The URL part of "return ... with url ...": false after error 511. Apart
// from exec, so that a plain return sets up no holder.
[[gnu::noinline]] static bool returnurl(DzValueHolder &ep, DzReturn *r) {
  if (r->urlvalue != nullptr &&
      !storeinto(ep, r->urlvalue, Dzurlresultvar, r->line, r->column))
    return false;
  if (r->urlvariable != nullptr) {
    if (!storeinto(ep, r->urlvariable, Dzurlresultvar, r->line, r->column))
      return false;
    DzValueHolder key;
    key.copycontext(ep);
    if (!r->urlvariable->remove(key)) {
      Dzexecerrors.addexecerror(EE_RETURN_VALUE, r->line, r->column);
      return false;
    }
  }
  return true;
}

// The rest of exec once the value gave status st: the store of any value
// (see storevalue) and the URL part.
[[gnu::noinline]] static DzExecStatus
returnvalue(DzValueHolder &ep, DzReturn *r, int st, double number) {
  if (!storevalue(ep, st, number, Dzresultvar, r->line, r->column))
    return ES_ERROR;
  if ((r->urlvalue != nullptr || r->urlvariable != nullptr) &&
      !returnurl(ep, r))
    return ES_ERROR;
  return ES_EXIT_HANDLER;
}

DzExecStatus DzReturn::exec(DzValueHolder &ep) {
  // a variable holding a number, as its evalnumber gives it, without the
  // call
  if (plainvariable) {
    const DzVariable *pv = static_cast<DzVariableRef *>(value)->target();
    DzVariable *v = Dzresultvar;
    if (pv != nullptr && pv->cell.state == VS_NUMBER && v != nullptr &&
        v->setnumberplain(pv->cell.number))
      return ES_EXIT_HANDLER;
  }
  double number;
  int st = value->evalnumber(ep, number);
  // the common return: a number into a plain result, without a URL
  DzVariable *v = Dzresultvar;
  if (st == NR_NUMBER && v != nullptr && urlvalue == nullptr &&
      urlvariable == nullptr && v->setnumberplain(number))
    return ES_EXIT_HANDLER;
  return returnvalue(ep, this, st, number);
}
