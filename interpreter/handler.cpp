#include "interpreter/handler.h"

#include <cctype>
#include <cstring>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/handlerlist.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "platform/sysservices.h"

// ---- Services for the expression parser -----------------------------------

namespace {
class DzHandlerNames : public DzHandlerService {
public:
  DzParseStatus findvar(DzHandler *h, DzSlice name,
                        DzVariableRef **out) override {
    return h != nullptr ? h->findvar(name, out) : PS_NO_MATCH;
  }
  DzParseStatus newvar(DzHandler *h, DzSlice name, DzSlice init,
                       DzVariableRef **out) override {
    return h != nullptr ? h->newvar(name, init, out) : PS_NO_MATCH;
  }
  DzParseStatus findconstant(DzHandler *h, DzSlice name,
                             DzExpression **out) override {
    return h != nullptr ? h->findconstant(name, out) : PS_NO_MATCH;
  }
  DzVariable *slotvar(DzHandler *h, uint16_t slot, bool isparam) override {
    return h != nullptr ? h->getvar(slot, isparam) : nullptr;
  }
  DzVariable *resultvar() override { return Dzresultvar; }
};
DzHandlerNames handlerservice;
}  // namespace

// Variables of ended calls kept for the next calls (see newcallvar).
// Never destroyed, so that what it keeps is still reachable when the leak
// checker looks at the end of the process.
static std::vector<DzVariable *> &sparevars = *new std::vector<DzVariable *>;

static void freesparevars() {
  for (DzVariable *v : sparevars)
    delete v;
  sparevars.clear();
}

static void installhooks() {
  freesparevars();
  Dzhandlerservice.install(&handlerservice);
}

DZ_GLOBALS_DEFINE(handler, DZ_HANDLER_GLOBALS, installhooks)

// paramflags bits.
enum : uint8_t { PARAM_BY_REFERENCE = 1, PARAM_SPECIAL_NAME = 2 };

// ---- Construction ----------------------------------------------------------

DzHandler::DzHandler(uint8_t k) : kind(k) {}

DzHandler::~DzHandler() {
  deletestatements(statements);
  for (DzVariable *v : varpool)
    delete v;
  for (DzVariable *v : parampool)
    delete v;
  for (char *n : ownednames)
    delete[] n;
}

void DzHandler::deletestatements(DzStatement *s) {
  while (s != nullptr) {
    DzStatement *next = s->next;
    delete s;
    s = next;
  }
}

static bool iscommandword(const DzScanner &sp, const DzKeywordEntry *&te) {
  te = nullptr;
  return sp.lookup(ST_COMMAND, te) == PS_NORMAL;
}

// Makes the statement a line of a handler (or of a "do") starts with: a
// command, or the call of a user command handler. The scanner stands just
// after the word; the statement is not yet parsed.
static DzStatement *newstatement(const DzScanner &sp,
                                 const DzKeywordEntry *te) {
  if (te != nullptr)
    return scr_newstatement((int16_t)te->code);
  if (DzStatement *call = Dzcommandcallservice->makecall(sp.gettoken()))
    return call;
  return new DzStatement;
}

// ---- Parsing ---------------------------------------------------------------

DzParseStatus DzHandler::parse(DzScanner &sp, bool isproperty) {
  firstline = sp.getline();
  hlist = sp.gethlist();
  isprop = isproperty;
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_NO_HANDLER_NAME, sp);
    return PS_ERROR;
  }
  const DzKeywordEntry *te;
  if (cl != CC_ID || iscommandword(sp, te)) {
    Dzparseerrors.adderror(PE_HANDLER_NAME, sp);
    return PS_ERROR;
  }
  name = sp.gettoken();

  DzParseStatus st = sp.next(cl);
  if (isprop && st == PS_NORMAL && cl == CC_LBRACKET) {
    if (sp.next(cl) != PS_NORMAL || cl != CC_ID) {
      Dzparseerrors.adderror(PE_HANDLER_PARAM, sp);
      return PS_ERROR;
    }
    DzSlice key = sp.gettoken();
    if (sp.next(cl) != PS_NORMAL || cl != CC_RBRACKET) {
      Dzparseerrors.adderror(PE_HANDLER_PARAM, sp);
      return PS_ERROR;
    }
    paramnames.push_back(key);
    haskey = true;
    st = sp.next(cl);
  }
  for (; st == PS_NORMAL; st = sp.next(cl)) {
    if (cl == CC_COMMA)
      continue;
    const DzConstantEntry *ce;
    if (cl != CC_ID || sp.lookup(ST_FACTOR, te) == PS_NORMAL ||
        sp.findconstant(ce) == PS_NORMAL) {
      Dzparseerrors.adderror(PE_HANDLER_PARAM, sp);
      return PS_ERROR;
    }
    paramnames.push_back(sp.gettoken());
  }
  if (st != PS_EOL || sp.skipline() == PS_EOF) {
    Dzparseerrors.adderror(PE_HEADER_EOL, sp);
    return PS_ERROR;
  }
  for (DzSlice p : paramnames) {
    bool isref = p.len != 0 && p.ptr[0] == '@';
    if (isref) {
      p.ptr++;
      p.len--;
    }
    paramflags.push_back((uint8_t)((isref ? PARAM_BY_REFERENCE : 0) |
                                   (DzVariable::specialname(p) ? PARAM_SPECIAL_NAME : 0)));
  }
  sp.sethandler(this);

  DzStatement **tail = &statements;
  while (true) {
    st = sp.next(cl);
    if (st == PS_EOL) {
      if (sp.skipline() == PS_EOF) {
        Dzparseerrors.adderror(PE_HANDLER_EOF, sp);
        return PS_ERROR;
      }
      continue;
    }
    if (st != PS_NORMAL || cl != CC_ID) {
      Dzparseerrors.adderror(PE_NOT_A_WORD, sp);
      return PS_ERROR;
    }
    if (iscommandword(sp, te) && te->type != TT_COMMAND) {
      if (te->type != TT_END) {
        Dzparseerrors.adderror(PE_CONTROL_WORD, sp);
        return PS_ERROR;
      }
      if (sp.next(cl) != PS_NORMAL) {
        Dzparseerrors.adderror(PE_END_NO_NAME, sp);
        return PS_ERROR;
      }
      if (!handler_names_equal(sp.gettoken(), name)) {
        Dzparseerrors.adderror(PE_END_NAME, sp);
        return PS_ERROR;
      }
      endline = sp.getline();
      sp.skipline();
      return PS_NORMAL;
    }
    DzStatement *s = newstatement(sp, te);
    if (s == nullptr || s->parse(sp) != PS_NORMAL) {
      delete s;
      Dzparseerrors.adderror(PE_STATEMENT, sp);
      return PS_ERROR;
    }
    *tail = s;
    tail = &s->next;
  }
}

// ---- Running -----------------------------------------------------------------

// ---- Variables of running calls ----------------------------------------------
// Parameters and locals live for one call. Recycling them, with the small
// text buffers they keep, saves allocations on every call; a recycled
// variable is indistinguishable from a new empty one.

const size_t SPARE_VARIABLES = 256;      // recycled variables kept at most
const size_t SPARE_BUFFER_BYTES = 1024;  // larger text buffers are freed

// An empty variable of that name (borrowed), for one call.
static DzVariable *newcallvar(DzSlice name) {
  if (sparevars.empty())
    return new DzVariable(name, false);
  DzVariable *v = sparevars.back();
  sparevars.pop_back();
  v->name = name;
  return v;
}

// Ends a variable made by newcallvar.
static void freecallvar(DzVariable *v) {
  if (sparevars.size() >= SPARE_VARIABLES || v->ownedname != nullptr ||
      v->next != nullptr) {
    delete v;
    return;
  }
  v->clear(v->cell.capacity > SPARE_BUFFER_BYTES);
  v->cell.number = 0.0;
  sparevars.push_back(v);
}

// Frame positions with a variable of the handler's own; deeper recursion
// takes its variables from the spare ones.
const size_t POOL_POSITIONS = 64;

DzVariable *DzHandler::callvar(std::vector<DzVariable *> &pool,
                               size_t position, DzSlice name) {
  if (position >= POOL_POSITIONS)
    return newcallvar(name);
  if (position >= pool.size())
    pool.resize(position + 1, nullptr);
  DzVariable *&v = pool[position];
  if (v == nullptr)
    v = new DzVariable(name, false);
  v->name = name;
  return v;
}

void DzHandler::endcallvar(std::vector<DzVariable *> &pool, size_t position,
                           DzVariable *v) {
  if (position >= pool.size() || pool[position] != v) {
    freecallvar(v);
    return;
  }
  if (v->ownedname != nullptr || v->next != nullptr) {
    delete v;
    pool[position] = nullptr;
    return;
  }
  if (v->plaincell() && v->cell.capacity <= SPARE_BUFFER_BYTES) {
    // what clear would do to it
    v->touch();
    v->cell.state = VS_NONE;
    v->cell.text = DzSlice(v->cell.buffer != nullptr ? v->cell.buffer : "", 0);
  } else {
    v->clear(v->cell.capacity > SPARE_BUFFER_BYTES);
  }
  v->cell.number = 0.0;
}

void DzHandler::endparams(size_t start) {
  for (size_t i = start; i < params.size(); i++)
    if (!paramisref[i])
      endcallvar(parampool, i, params[i]);
  params.resize(start);
  paramisref.resize(start);
}

// Evaluates a parameter expression and stores its value into v; false
// after the expression's error. Apart from the binding loop, whose calls
// mostly need no holder.
[[gnu::noinline]] static bool bindexpression(DzValueHolder &vh,
                                             DzParameter *actual,
                                             DzVariable *&v, DzHandler *h,
                                             DzVariable *(*make)(DzHandler *,
                                                                 DzSlice),
                                             DzSlice pname) {
  DzValueHolder value;
  value.copycontext(vh);
  if (!actual->eval(value))
    return false;
  v = make(h, pname);
  v->set(value, DzSlice(), false, false, false);
  return true;
}

// Pushes the parameters of a new call onto params/paramisref (the frame
// starts at the size they had). They are evaluated while the caller's
// frame is still the current one. A literal, a stored value or a plain
// variable goes straight into the new variable; other expressions are
// evaluated into a holder first. False after removing what was pushed.
bool DzHandler::bindparams(DzValueHolder &vh, DzParameter *actual) {
  size_t start = params.size();
  size_t count = 0;
  for (DzParameter *p = actual; p != nullptr; p = p->next)
    count++;
  nactual = count > 0xffff ? 0xffff : (uint16_t)count;
  size_t total = count > paramnames.size() ? count : paramnames.size();
  if (isprop && !haskey && actual != nullptr)
    actual = actual->next;
  bool ok = true;
  for (size_t i = 0; i < total && ok; i++) {
    uint8_t flags = i < paramflags.size() ? paramflags[i] : 0;
    bool isref = (flags & PARAM_BY_REFERENCE) != 0;
    bool plain = (flags & PARAM_SPECIAL_NAME) == 0;
    DzSlice pname = i < paramnames.size() ? paramnames[i] : DzSlice();
    if (isref) {
      pname.ptr++;
      pname.len--;
    }
    DzVariable *v = nullptr;
    DzVariable *source = nullptr;
    if (actual == nullptr) {
      if (isref)
        ok = false;
      else
        v = callvar(parampool, params.size(), pname);
    } else if (isref) {
      v = actual->getvar();
      ok = v != nullptr;
    } else if (plain && actual->kind != 0) {
      v = callvar(parampool, params.size(), pname);
      uint32_t state = actual->kind == 1   ? VS_STRING
                       : actual->kind == 2 ? VS_NUMBER
                                           : VS_BOTH;
      v->setplain(state, actual->text, actual->number);
    } else if (plain && actual->isliteral()) {
      v = callvar(parampool, params.size(), pname);
      v->setborrowed(actual->literalstate, actual->literaltext,
                     actual->literalnumber);
    } else if (plain && (source = actual->getvar()) != nullptr &&
               source->cell.state != VS_ARRAY) {
      // As a read of the variable gives it: nothing reads as both the
      // empty text and 0.
      source->closegap();
      const DzValueCell &c = source->cell;
      v = callvar(parampool, params.size(), pname);
      if (c.state == VS_NONE)
        v->setplain(VS_BOTH, DzSlice(), 0.0);
      else
        v->setplain(c.state, c.text, c.number);
    } else {
      ok = bindexpression(
          vh, actual, v, this,
          [](DzHandler *h, DzSlice n) {
            return h->callvar(h->parampool, h->params.size(), n);
          },
          pname);
    }
    if (ok) {
      params.push_back(v);
      paramisref.push_back(isref ? 1 : 0);
    }
    if (actual != nullptr)
      actual = actual->next;
  }
  if (!ok)
    endparams(start);
  return ok;
}

DzExecStatus DzHandler::exec(DzValueHolder &vh, DzParameter *actual) {
  uint16_t savednactual = nactual;
  size_t start = params.size();
  if (!bindparams(vh, actual)) {
    nactual = savednactual;
    Dzexecerrors.add(EE_HANDLER_PARAMS, (uint16_t)(firstline - 1), 1, name);
    return ES_ERROR;
  }
  // The call's frame lies above the outer (recursive) calls' frames.
  size_t savedparambase = parambase, savednparams = nparams;
  size_t savedvarbase = varbase;
  parambase = start;
  nparams = params.size() - start;
  varbase = vars.size();
  size_t savednvars = varnames.size();
  size_t savednconstants = constants.size();
  size_t savedowned = ownednames.size();
  for (size_t i = 0; i < varnames.size(); i++) {
    DzVariable *v = callvar(varpool, vars.size(), varnames[i]);
    if (varinits[i].len != 0)
      v->setstring(varinits[i]);
    vars.push_back(v);
  }

  depth++;
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  DzExecStatus status = runstatements(vh);
  depth--;

  endparams(parambase);
  for (size_t i = varbase; i < vars.size(); i++)
    endcallvar(varpool, i, vars[i]);
  vars.resize(varbase);
  parambase = savedparambase;
  nparams = savednparams;
  varbase = savedvarbase;
  nactual = savednactual;
  // Names and constants made while running (by "do" or value) end with
  // the call; usually there are none.
  if (varnames.size() != savednvars) {
    varnames.resize(savednvars);
    varinits.resize(savednvars);
  }
  if (constants.size() != savednconstants)
    constants.resize(savednconstants);
  for (size_t i = savedowned; i < ownednames.size(); i++)
    delete[] ownednames[i];
  if (ownednames.size() != savedowned)
    ownednames.resize(savedowned);
  if (status == ES_PASS)
    Dzmessagepassed = true;
  return status;
}

DzExecStatus DzHandler::runstatements(DzValueHolder &vh) {
  if (dbg_active() && statements != nullptr)
    dbg_trace(vh, firstline, 0);
  DzExecStatus status = ES_NORMAL;
  for (DzStatement *s = statements; s != nullptr; s = s->next) {
    if (dbg_active()) {
      dbg_trace(vh, s->line, s->column);
      if (Dzexitall)
        break;
    }
    vh.line = s->line;
    DzExecStatus st = scr_execstatement(s, vh);
    // A termination request is answered between statements.
    if (Dzsigtermcount)
      sys_dispatchtermination();
    if (st == ES_NORMAL) {
      if (Dzexitall)
        break;
      continue;
    }
    if (st == ES_EXIT_HANDLER || st == ES_EXIT_SWITCH)
      break;
    if (st == ES_ERROR || st == ES_NEXT_REPEAT || st == ES_EXIT_REPEAT) {
      if (dbg_active() && Dztrydepth == 0 && !Dzlockerrordialogs) {
        do {
          dbg_error(vh, s->line, s->column, EE_HANDLER_STATEMENT);
          if (!Dztrace)
            break;
          st = scr_execstatement(s, vh);
        } while (st != ES_NORMAL);
        if (st == ES_NORMAL)
          continue;
      }
      Dzexecerrors.add(EE_HANDLER_STATEMENT, s->line, s->column, name);
      status = Dzexitall ? ES_NORMAL : ES_ERROR;
      break;
    }
    status = st;
    break;
  }
  if (dbg_active())
    dbg_trace(vh, endline, 0);
  return status;
}

DzExecStatus DzHandler::getnparams(uint16_t &count) const {
  count = nactual;
  return ES_NORMAL;
}

DzExecStatus DzHandler::getparam(uint32_t n, DzValueHolder &vh) {
  if (n == 0) {
    vh.setstring(name);
    return ES_NORMAL;
  }
  if (n > nparams) {
    vh.setempty();
    return ES_NORMAL;
  }
  DzVariable *v = params[parambase + n - 1];
  if (v == nullptr || !v->fetch(vh, false)) {
    Dzexecerrors.add(EE_HANDLER_PARAMS, 0, 0, DzSlice());
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// ---- Names -------------------------------------------------------------------

static DzSlice withoutat(DzSlice s) {
  if (s.len != 0 && s.ptr[0] == '@')
    return DzSlice(s.ptr + 1, s.len - 1);
  return s;
}

DzParseStatus DzHandler::findvar(DzSlice n, DzVariableRef **dptr) {
  for (size_t i = 0; i < varnames.size(); i++)
    if (handler_names_equal(varnames[i], n)) {
      *dptr = new DzVariableRef(this, (uint16_t)i, false);
      return PS_NORMAL;
    }
  for (size_t i = 0; i < paramnames.size(); i++)
    if (handler_names_equal(withoutat(paramnames[i]), n)) {
      *dptr = new DzVariableRef(this, (uint16_t)i, true);
      return PS_NORMAL;
    }
  for (DzVariable *v : globals)
    if (handler_names_equal(v->getname(), n)) {
      *dptr = new DzVariableRef(v);
      return PS_NORMAL;
    }
  if (n.len != 0 && n.ptr[0] == '$') {
    *dptr = new DzVariableRef(handler_find_global(n, true));
    return PS_NORMAL;
  }
  return hlist != nullptr ? hlist->findvar(n, dptr) : PS_NO_MATCH;
}

DzParseStatus DzHandler::newvar(DzSlice n, DzSlice init, DzVariableRef **dptr) {
  if (n.len != 0 && n.ptr[0] == '$') {
    DzVariable *v = new DzVariable(n, true);
    v->next = Dzglobals;
    Dzglobals = v;
    *dptr = new DzVariableRef(v);
    return PS_NORMAL;
  }
  if (varnames.size() >= 0xffff) {
    *dptr = nullptr;
    return PS_ERROR;
  }
  if (depth == 0) {
    varnames.push_back(n);
    varinits.push_back(init);
  } else {
    // Compiling text while running: the name is copied and the variable
    // lives at once.
    char *copy = new char[n.len + 1];
    memcpy(copy, n.ptr, n.len);
    copy[n.len] = '\0';
    ownednames.push_back(copy);
    DzSlice owned(copy, n.len);
    varnames.push_back(owned);
    varinits.push_back(DzSlice());
    DzVariable *v = new DzVariable(owned, false);
    if (handler_names_equal(init, n))
      v->setstring(owned);
    else if (init.len != 0)
      v->setstring(init);
    vars.push_back(v);
  }
  *dptr = new DzVariableRef(this, (uint16_t)(varnames.size() - 1), false);
  return PS_NORMAL;
}

DzParseStatus DzHandler::findconstant(DzSlice n, DzExpression **dptr) {
  for (const DzConstantDecl &c : constants)
    if (handler_names_equal(c.name, n)) {
      *dptr = new DzLiteral(c.value);
      return PS_NORMAL;
    }
  return hlist != nullptr ? hlist->findconstant(n, dptr) : PS_NO_MATCH;
}

// A copy of the text owned by the handler until the running call ends.
static DzSlice owncopy(std::vector<char *> &owned, DzSlice s) {
  char *copy = new char[s.len + 1];
  if (s.len != 0)
    memcpy(copy, s.ptr, s.len);
  copy[s.len] = '\0';
  owned.push_back(copy);
  return DzSlice(copy, s.len);
}

void DzHandler::newconstant(DzSlice n, DzSlice value) {
  if (depth != 0) {
    // Compiled while running ("do"): the text goes before the call ends.
    n = owncopy(ownednames, n);
    value = owncopy(ownednames, value);
  }
  constants.push_back({n, value});
}

void DzHandler::newglobal(DzSlice n) {
  for (DzVariable *v : globals)
    if (handler_names_equal(v->getname(), n))
      return;
  globals.push_back(handler_find_global(n, true));
}

void DzHandler::getvarnames(DzValueHolder &vh, bool all) {
  vh.setempty();
  for (size_t i = 0; i < paramnames.size(); i++)
    vh.append(withoutat(paramnames[i]), SEP_COMMA, i == 0);
  vh.append(DzSlice("\n", 1));
  for (size_t i = 0; i < varnames.size(); i++)
    vh.append(varnames[i], SEP_COMMA, i == 0);
  vh.append(DzSlice("\n", 1));
  if (hlist != nullptr)
    hlist->getlocalnames(vh);
  if (all) {
    vh.append(DzSlice("\n", 1));
    bool first = true;
    for (DzVariable *v : globals) {
      vh.append(v->getname(), SEP_COMMA, first);
      first = false;
    }
    if (hlist != nullptr)
      hlist->getglobalnames(vh, first);
  }
}

// ---- Text compiled at run time ---------------------------------------------

DzExecStatus DzHandler::eval(DzValueHolder &vh) {
  DzScanner sp(vh);
  sp.sethandler(this);
  DzExpression *root = nullptr;
  DzExecStatus status = ES_ERROR;
  DzCharClass cl;
  if (scr_parseexp(sp, false, true, root) == PS_NORMAL && root != nullptr &&
      sp.next(cl) == PS_EOF && root->eval(vh)) {
    if (vh.state == VS_ARRAY)
      vh.ownarray();
    else
      vh.ownstring();
    status = ES_NORMAL;
  }
  delete root;
  return status;
}

// One statement of a "do" text, or none after recording its error.
static DzStatement *dostatement(DzScanner &sp, const std::string &whole,
                                uint16_t line, uint16_t pos) {
  DzSlice text(whole.data(), (uint32_t)whole.size());
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_COMMAND, te) == PS_NORMAL && te->type != TT_COMMAND) {
    Dzexecerrors.add(EE_DO_NOT_A_COMMAND, line, pos, sp.gettoken());
    return nullptr;
  }
  (void)cl;
  DzStatement *s = newstatement(sp, te);
  if (s == nullptr || s->parse(sp) != PS_NORMAL) {
    delete s;
    Dzexecerrors.add(EE_DO_PARSE, line, pos, text);
    return nullptr;
  }
  return s;
}

DzExecStatus DzHandler::doscript(DzValueHolder &vh, uint16_t line,
                                 uint16_t pos) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  std::string whole(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
  DzSlice wholetext(whole.data(), (uint32_t)whole.size());
  DzScanner sp(vh);
  sp.sethandler(this);
  // The text's lines count from the line before the do statement's.
  sp.setline(line > 0 ? (uint16_t)(line - 1) : 0);
  bool savedexplicit = Dzexplicitvariables;
  Dzexplicitvariables = false;
  DzStatement *head = nullptr;
  DzStatement **tail = &head;
  bool ok = true;
  while (ok) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_EOF)
      break;
    if (st == PS_ERROR) {
      ok = false;
    } else if (st == PS_EOL) {
      if (sp.skipline() == PS_EOF) {
        Dzexecerrors.add(EE_DO_EOF, line, pos, wholetext);
        ok = false;
      }
    } else if (cl != CC_ID) {
      Dzexecerrors.add(EE_DO_NOT_A_WORD, line, pos, sp.gettoken());
      ok = false;
    } else {
      DzStatement *s = dostatement(sp, whole, line, pos);
      if (s == nullptr) {
        ok = false;
      } else {
        *tail = s;
        tail = &s->next;
      }
    }
  }
  Dzexplicitvariables = savedexplicit;
  if (!ok) {
    deletestatements(head);
    return ES_ERROR;
  }
  DzValueHolder ep;
  ep.copycontext(vh);
  while (head != nullptr) {
    DzStatement *s = head;
    head = s->next;
    DzExecStatus st = scr_execstatement(s, ep);
    delete s;
    if (st == ES_ERROR) {
      deletestatements(head);
      Dzexecerrors.add(EE_DO_STATEMENT, line, pos, wholetext);
      return ES_ERROR;
    }
    if (st != ES_NORMAL || Dzexitall) {
      deletestatements(head);
      return ES_NORMAL;
    }
  }
  if (Dzmessagepathservice->checkabort()) {
    Dzexecerrors.add(EE_DO_INTERRUPT, line, pos, DzSlice());
    return ES_ERROR;
  }
  return ES_NORMAL;
}

DzExecStatus DzHandler::fetchvar(DzValueHolder &vh) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  std::string n(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
  DzVariableRef *ref = nullptr;
  if (findvar(DzSlice(n.data(), (uint32_t)n.size()), &ref) != PS_NORMAL)
    return ES_ERROR;
  bool ok = ref->eval(vh);
  delete ref;
  return ok ? ES_NORMAL : ES_ERROR;
}

DzExecStatus DzHandler::storevar(DzSlice n, DzValueHolder &vh) {
  DzVariableRef *ref = nullptr;
  if (findvar(n, &ref) != PS_NORMAL)
    return ES_ERROR;
  bool ok = ref->set(vh, false);
  delete ref;
  return ok ? ES_NORMAL : ES_ERROR;
}
