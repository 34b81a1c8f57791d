#include "commands/arithmetic.h"

#include <cmath>
#include <typeinfo>

#include "commands/statementlist.h"
#include "interpreter/arrays.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

// The four commands' rows. add and subtract have no error of their own for
// a result out of range; they use their store error, as the result cannot
// be stored as a number.
static const DzArithmeticRow addrow = {O_PLUS, true, 7,  6,  10, 8,
                                       12,     9,    11, 11, 11};
static const DzArithmeticRow subtractrow = {O_MINUS, true, 405, 404, 579, 577,
                                            581,     578,  580, 580, 580};
static const DzArithmeticRow multiplyrow = {O_TIMES, false, 253, 252, 334, 332,
                                            336,     333,   335, 337, 337};
static const DzArithmeticRow dividerow = {O_OVER, false, 81,  80,  149, 147,
                                          151,    148,   150, 152, 153};

DzAdd::DzAdd() : DzArithmeticCommand(addrow) {}
DzSubtract::DzSubtract() : DzArithmeticCommand(subtractrow) {}
DzMultiply::DzMultiply() : DzArithmeticCommand(multiplyrow) {}
DzDivide::DzDivide() : DzArithmeticCommand(dividerow) {}

DzArithmeticCommand::~DzArithmeticCommand() {
  delete amount;
  delete variable;
  delete destination;
}

// DEST: a name of a variable (with an optional index), else a container.
DzParseStatus DzArithmeticCommand::parsedest(DzScanner &sp) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return cmd_parsefail(sp, row.baddest);
  const DzKeywordEntry *te;
  if (cl == CC_ID && sp.lookup(ST_FACTOR, te) != PS_NORMAL) {
    DzSlice name = sp.gettoken();
    variable = Dzexplicitvariables ? cmd_findvar(sp, name)
                                   : cmd_resolvevar(sp, name);
    if (variable != nullptr)
      return variable->parseindex(sp) == PS_NORMAL
                 ? PS_NORMAL
                 : cmd_parsefail(sp, row.baddest);
  }
  sp.backup();
  destination = new DzChunk(true);
  if (destination->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, row.baddest);
  return PS_NORMAL;
}

// Skips the optional preposition of the command.
static void skippreposition(DzScanner &sp, uint8_t opcode) {
  switch (opcode) {
  case O_PLUS:
    sp.skip(ST_FACTOR, TT_TO, 0);
    break;
  case O_MINUS:
    sp.skip(ST_FACTOR, TT_FROM, 0);
    break;
  default:
    sp.skip(ST_FACTOR, TT_PREP, 0);
    break;
  }
}

DzParseStatus DzArithmeticCommand::parse(DzScanner &sp) {
  initpoint(sp);
  if (row.amountfirst) {
    if (scr_parseexp(sp, false, false, amount) != PS_NORMAL)
      return cmd_parsefail(sp, row.badamount);
    skippreposition(sp, row.opcode);
    if (parsedest(sp) != PS_NORMAL)
      return PS_ERROR;
  } else {
    if (parsedest(sp) != PS_NORMAL)
      return PS_ERROR;
    skippreposition(sp, row.opcode);
    if (scr_parseexp(sp, false, false, amount) != PS_NORMAL)
      return cmd_parsefail(sp, row.badamount);
  }
  pureindex = variable != nullptr && variable->index != nullptr &&
              cmd_sideeffectfree(variable->index);
  auto *c = dynamic_cast<DzConstant *>(amount);
  amountfixed = c != nullptr && c->fixednumber(amountnumber);
  learnstep();
  return PS_NORMAL;
}

void DzArithmeticCommand::learnstep() {
  auto *r = dynamic_cast<DzVariableRef *>(amount);
  if (variable == nullptr || variable->index != nullptr)
    stepway = STEP_NONE;
  else if (row.opcode != O_PLUS && row.opcode != O_MINUS)
    stepway = amountfixed ? STEP_SCALE : STEP_NONE;
  else if (amountfixed)
    stepway = STEP_FIXED;
  else if (r != nullptr && typeid(*r) == typeid(DzVariableRef) &&
           r->index == nullptr)
    stepway = STEP_VARIABLE;
  else
    stepway = STEP_NODE;
  sign = row.opcode == O_MINUS ? -1.0 : 1.0;
  step = sign * amountnumber;
  amountref = stepway == STEP_VARIABLE ? r : nullptr;
}

// The holder's value as a number (text converted, empty is 0).
static bool tonumber(DzValueHolder &h) {
  if (h.state == VS_NONE)
    h.setnumber(0.0);
  if (h.state == VS_STRING)
    return h.stringtonumber();
  return h.state == VS_NUMBER || h.state == VS_BOTH;
}

// The command's operation on the destination's number x and the amount y.
static double apply(uint8_t opcode, double x, double y) {
  switch (opcode) {
  case O_PLUS:
    return x + y;
  case O_MINUS:
    return x - y;
  case O_TIMES:
    return x * y;
  default:
    return x / y;
  }
}

// An element of an array variable named by an index without side effects
// ("add 1 to a[k]") is found once for its read and its store, its number
// changed in place; status is the command's. False, with nothing done,
// where the general path must run: no array yet, an element holding a
// text, an index that fails (that run reports it), a special name or a
// watch.
bool DzArithmeticCommand::updateelement(DzValueHolder &ep, double y,
                                        DzExecStatus &status) {
  DzVariable *v = variable->target();
  if (v == nullptr || v->cell.state != VS_ARRAY || v->buckets == nullptr ||
      v->special || dbg_watching())
    return false;
  DzValueHolder kv;
  kv.copycontext(ep);
  {
    DzErrorLock quiet;
    if (!variable->evalindex(kv))
      return false;
  }
  DzSlice key = kv.text.ptr != nullptr ? kv.text : DzSlice("", 0);
  uint32_t h = DzVariable::hash(key);
  DzArrayElement *e = v->findelement(key, h, ep.casesensitive);
  double x = 0.0;  // a missing or empty element counts as 0
  if (e != nullptr && e->value.state != VS_NONE) {
    if (e->value.state != VS_NUMBER && e->value.state != VS_BOTH)
      return false;
    x = e->value.number;
  }
  double r = apply(row.opcode, x, y);
  if (!std::isfinite(r)) {
    Dzexecerrors.addexecerror(y == 0.0 ? row.zero : row.range, line, column);
    status = ES_ERROR;
    return true;
  }
  v->closegap();
  v->touch();
  if (e == nullptr)
    e = v->addelement(key, h);
  e->value.number = r;
  e->value.state = VS_NUMBER;
  status = ES_NORMAL;
  return true;
}

// The statement's holder serves every step: a number amount arrives
// without it, and the destination's value is read only when the variable
// holds no number of its own.
DzExecStatus DzArithmeticCommand::exec(DzValueHolder &ep) {
  // a counter or sum stepped by a number: without the general way's
  // frame, and without its operator's switch
  if (stepway == STEP_FIXED)
    return sumathand(step) ? ES_NORMAL
                           : execamount(ep, NR_NUMBER, amountnumber);
  if (stepway == STEP_VARIABLE) {
    double y;
    if (!amountref->peeknumberhere(y))
      return execgeneral(ep);
    return sumathand(sign * y) ? ES_NORMAL : execamount(ep, NR_NUMBER, y);
  }
  if (stepway == STEP_NODE)
    return execnode(ep);
  if (stepway == STEP_SCALE && counterathand(amountnumber))
    return ES_NORMAL;
  return execgeneral(ep);
}

// A sum into a plain variable holding a number, stored without a holder
// (y with its sign); false, nothing stored, for the general way.
inline bool DzArithmeticCommand::sumathand(double y) {
  DzVariable *v = variable->target();
  if (v == nullptr || (v->cell.state != VS_NUMBER && v->cell.state != VS_BOTH))
    return false;
  double r = v->cell.number + y;
  return std::isfinite(r) && v->setnumberplain(r);
}

// exec's way for an amount to evaluate ("add a + b to total"), in a
// small frame of its own.
DzExecStatus DzArithmeticCommand::execnode(DzValueHolder &ep) {
  double y;
  int st = amount->evaloperand(ep, y);
  if (st == NR_NUMBER && sumathand(sign * y))
    return ES_NORMAL;
  return execamount(ep, st, y);
}

// A counter or sum: a number into a plain variable holding one, stored
// without a holder; false, nothing stored, for the general way (a result
// out of range goes on to its error there).
inline bool DzArithmeticCommand::counterathand(double y) {
  if (variable == nullptr || variable->index != nullptr)
    return false;
  DzVariable *v = variable->target();
  if (v == nullptr || (v->cell.state != VS_NUMBER && v->cell.state != VS_BOTH))
    return false;
  double r = apply(row.opcode, v->cell.number, y);
  return std::isfinite(r) && v->setnumberplain(r);
}

DzExecStatus DzArithmeticCommand::execgeneral(DzValueHolder &ep) {
  double y = 0.0;
  int st = NR_NUMBER;
  if (amountfixed)
    y = amountnumber;
  else
    st = amount->evaloperand(ep, y);
  return execamount(ep, st, y);
}

DzExecStatus DzArithmeticCommand::execamount(DzValueHolder &ep, int st,
                                             double y) {
  if (st == NR_NUMBER && counterathand(y))
    return ES_NORMAL;
  bool amountarray = st == NR_HOLDER && ep.state == VS_ARRAY;
  if (st == NR_HOLDER && !amountarray) {
    if (tonumber(ep))
      y = ep.number;
    else
      st = NR_ERROR;
  }
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(row.amountnan, line, column);
    return ES_ERROR;
  }
  DzVariable *v = nullptr;  // a plain variable as destination
  if (variable != nullptr && variable->index == nullptr) {
    v = variable->target();
    if (v != nullptr && v->isarray()) {
      if (!amountarray)
        ep.setnumber(y);
      if (!array_arithmetic(*v, ep, row.opcode)) {
        Dzexecerrors.addexecerror(row.arrayfailed, line, column);
        return ES_ERROR;
      }
      return ES_NORMAL;
    }
  }
  if (amountarray) {
    Dzexecerrors.addexecerror(row.amountarray, line, column);
    return ES_ERROR;
  }
  DzExecStatus status;
  if (pureindex && updateelement(ep, y, status))
    return status;
  double x, r;
  bool ok;
  if (v != nullptr &&
      (v->cell.state == VS_NUMBER || v->cell.state == VS_BOTH)) {
    x = v->cell.number;  // a counter or sum: no need to fetch it
  } else {
    ok = variable != nullptr ? variable->eval(ep) : destination->eval(ep);
    if (!ok || !tonumber(ep)) {
      Dzexecerrors.addexecerror(row.destnan, line, column);
      return ES_ERROR;
    }
    x = ep.number;
  }
  r = apply(row.opcode, x, y);
  if (!std::isfinite(r)) {
    Dzexecerrors.addexecerror(y == 0.0 ? row.zero : row.range, line, column);
    return ES_ERROR;
  }
  // a counter stores its number without a holder
  if (v != nullptr && v->setnumberplain(r))
    return ES_NORMAL;
  ep.setnumber(r);
  ok = variable != nullptr ? variable->set(ep, false)
                           : destination->set(ep, PR_INTO);
  if (!ok) {
    Dzexecerrors.addexecerror(row.storefailed, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- split, combine ---------------------------------------------------------

DzArrayConvert::~DzArrayConvert() {
  delete variable;
  delete primary;
  delete secondary;
}

DzParseStatus DzArrayConvert::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      (variable = cmd_findvar(sp, sp.gettoken())) == nullptr)
    return cmd_parsefail(sp, PE_ARRAY_VARIABLE);
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      !(cmd_tokenis(sp, "with") || cmd_tokenis(sp, "by") ||
        cmd_tokenis(sp, "using") || cmd_tokenis(sp, "library")))
    return cmd_parsefail(sp, PE_ARRAY_WITH);
  if (scr_parseexp(sp, true, false, primary) != PS_NORMAL)
    return cmd_parsefail(sp, PE_ARRAY_DELIMITER);
  if (cmd_skipword(sp, "and") &&
      scr_parseexp(sp, true, false, secondary) != PS_NORMAL)
    return cmd_parsefail(sp, PE_ARRAY_DELIMITER);
  return PS_NORMAL;
}

// A delimiter expression's one character; false after error 23.
static bool delimiter(DzValueHolder &ep, DzExpression *e, char &c,
                      uint16_t line, uint16_t column) {
  DzValueHolder h;
  h.copycontext(ep);
  if (e->eval(h)) {
    if (h.state == VS_NUMBER)
      h.numbertostring();
    if ((h.state == VS_STRING || h.state == VS_BOTH) && h.text.len == 1) {
      c = h.text.ptr[0];
      return true;
    }
  }
  Dzexecerrors.addexecerror(EE_ARRAY_DELIMITER, line, column);
  return false;
}

DzExecStatus DzArrayConvert::exec(DzValueHolder &ep) {
  char p = 0, s = 0;
  if (!delimiter(ep, primary, p, line, column) ||
      (secondary != nullptr && !delimiter(ep, secondary, s, line, column)))
    return ES_ERROR;
  DzVariable *v = variable->target();
  if (v == nullptr)
    return ES_NORMAL;
  if (combine) {
    array_combine(*v, p, s, ep);
  } else {
    if (v->cell.state == VS_NUMBER) {
      // a number is split by its text
      DzValueHolder h;
      h.copycontext(ep);
      v->fetch(h, false);
      h.numbertostring();
      h.ownstring();
      v->setstring(h.text);
    }
    array_split(*v, p, s);
  }
  return ES_NORMAL;
}

// ---- union, intersect -------------------------------------------------------

DzArraySetOp::~DzArraySetOp() {
  delete destination;
  delete source;
}

DzParseStatus DzArraySetOp::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      (destination = cmd_findvar(sp, sp.gettoken())) == nullptr)
    return cmd_parsefail(sp, PE_ARRAY_VARIABLE);
  if (!cmd_skipword(sp, "with"))
    cmd_skipword(sp, "by");
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      (source = cmd_findvar(sp, sp.gettoken())) == nullptr)
    return cmd_parsefail(sp, PE_ARRAY_VARIABLE);
  return PS_NORMAL;
}

DzExecStatus DzArraySetOp::exec(DzValueHolder &) {
  DzVariable *v = destination->target();
  DzVariable *o = source->target();
  if (v == nullptr || o == nullptr || v == o)
    return ES_NORMAL;
  if (intersect)
    array_intersect(*v, *o);
  else
    array_unite(*v, *o);
  return ES_NORMAL;
}
