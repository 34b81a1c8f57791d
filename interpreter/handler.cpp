#include "interpreter/handler.h"

#include <cctype>
#include <cstring>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factories.h"
#include "interpreter/handlerlist.h"
#include "interpreter/runstatements.h"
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
};
DzHandlerNames handlerservice;
}  // namespace

static void installhooks() { Dzhandlerservice.install(&handlerservice); }

DZ_GLOBALS_DEFINE(handler, DZ_HANDLER_GLOBALS, installhooks)

// paramflags bits.
enum : uint8_t { PARAM_BY_REFERENCE = 1, PARAM_SPECIAL_NAME = 2 };

// ---- Construction ----------------------------------------------------------

DzHandler::DzHandler(uint8_t k) : kind(k) {}

DzHandler::~DzHandler() {
  deletestatements(statements);
  for (DzCallFrame *f : frames)
    delete f;
  for (char *n : ownednames)
    delete[] n;
}

void DzHandler::deletestatements(DzStatement *s) { DzStatement::deletelist(s); }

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
    return scr_newcommand((int16_t)te->code, sp);
  if (DzStatement *call = Dzcommandcallservice->makecall(sp.gettoken()))
    return call;
  return new DzStatement;
}

// ---- Parsing ---------------------------------------------------------------

// Records a parse error at the scanner's place; PS_ERROR.
static DzParseStatus parsefail(uint16_t code, const DzScanner &sp) {
  Dzparseerrors.adderror(code, sp);
  return PS_ERROR;
}

DzParseStatus DzHandler::parse(DzScanner &sp, bool isproperty) {
  firstline = sp.getline();
  hlist = sp.gethlist();
  isprop = isproperty;
  if (parsename(sp) != PS_NORMAL || parseparams(sp) != PS_NORMAL)
    return PS_ERROR;
  setparamflags();
  sp.sethandler(this);
  DzParseStatus st = parsebody(sp);
  manystatements = firstrun != nullptr && firstrun->next != nullptr &&
                   firstrun->next->next != nullptr;
  return st;
}

// The handler's name: a word that is not a command word.
DzParseStatus DzHandler::parsename(DzScanner &sp) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return parsefail(PE_NO_HANDLER_NAME, sp);
  const DzKeywordEntry *te;
  if (cl != CC_ID || iscommandword(sp, te))
    return parsefail(PE_HANDLER_NAME, sp);
  name = sp.gettoken();
  return PS_NORMAL;
}

// The rest of the header line: a property handler's "[key]", then the
// parameter names separated by commas, none of them a function word or a
// constant.
DzParseStatus DzHandler::parseparams(DzScanner &sp) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (isprop && st == PS_NORMAL && cl == CC_LBRACKET) {
    if (sp.next(cl) != PS_NORMAL || cl != CC_ID)
      return parsefail(PE_HANDLER_PARAM, sp);
    DzSlice key = sp.gettoken();
    if (sp.next(cl) != PS_NORMAL || cl != CC_RBRACKET)
      return parsefail(PE_HANDLER_PARAM, sp);
    paramnames.push_back(key);
    haskey = true;
    st = sp.next(cl);
  }
  for (; st == PS_NORMAL; st = sp.next(cl)) {
    if (cl == CC_COMMA)
      continue;
    const DzKeywordEntry *te;
    const DzConstantEntry *ce;
    if (cl != CC_ID || sp.lookup(ST_FACTOR, te) == PS_NORMAL ||
        sp.findconstant(ce) == PS_NORMAL)
      return parsefail(PE_HANDLER_PARAM, sp);
    paramnames.push_back(sp.gettoken());
  }
  if (st != PS_EOL || sp.skipline() == PS_EOF)
    return parsefail(PE_HEADER_EOL, sp);
  return PS_NORMAL;
}

// Each parameter's flags (by reference, special name); a handler whose
// parameters are all plain names binds them by position.
void DzHandler::setparamflags() {
  nparamnames = paramnames.size();
  byposition = !isprop;
  for (DzSlice p : paramnames) {
    bool isref = p.len != 0 && p.ptr[0] == '@';
    if (isref) {
      p.ptr++;
      p.len--;
    }
    uint8_t flags =
        (uint8_t)((isref ? PARAM_BY_REFERENCE : 0) |
                  (DzVariable::specialname(p) ? PARAM_SPECIAL_NAME : 0));
    paramflags.push_back(flags);
    if (flags != 0)
      byposition = false;
  }
}

// The statements, one a line, up to the "end" line of the handler's name.
DzParseStatus DzHandler::parsebody(DzScanner &sp) {
  DzStatement **tail = &statements;
  while (true) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_EOL) {
      if (sp.skipline() == PS_EOF)
        return parsefail(PE_HANDLER_EOF, sp);
      continue;
    }
    if (st != PS_NORMAL || cl != CC_ID)
      return parsefail(PE_NOT_A_WORD, sp);
    const DzKeywordEntry *te;
    if (iscommandword(sp, te) && te->type != TT_COMMAND)
      return te->type == TT_END ? parseend(sp) : parsefail(PE_CONTROL_WORD, sp);
    DzStatement *s = newstatement(sp, te);
    if (s == nullptr || s->parse(sp) != PS_NORMAL) {
      delete s;
      return parsefail(PE_STATEMENT, sp);
    }
    *tail = s;
    tail = &s->next;
    // The declarations the handler opens with have nothing to run; the
    // last statement runs whatever it is.
    if (firstrun == nullptr || firstrun->declaresonly())
      firstrun = s;
  }
}

// The handler's "end" line, "end" read: the handler's own name must
// follow.
DzParseStatus DzHandler::parseend(DzScanner &sp) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return parsefail(PE_END_NO_NAME, sp);
  if (!handler_names_equal(sp.gettoken(), name))
    return parsefail(PE_END_NAME, sp);
  endline = sp.getline();
  sp.skipline();
  return PS_NORMAL;
}

// ---- Running -----------------------------------------------------------------

// ---- Variables of running calls ----------------------------------------------
// Parameters and locals live for one call. The frames keep them, with the
// small text buffers they hold, for the next call at the same depth; an
// emptied variable is indistinguishable from a new empty one.

const size_t FRAMES_KEPT = 64;           // deeper frames end with their call
const size_t SPARE_BUFFER_BYTES = 1024;  // larger text buffers are freed

DzHandler::DzCallFrame::~DzCallFrame() {
  for (DzVariable *v : own)
    delete v;
  for (DzVariable *v : vars)
    delete v;
}

// Empties a frame's variable after its call, as clear would; one that got
// an own name or joined a list meanwhile is deleted instead.
static inline void emptycallvar(DzVariable *&slot) {
  DzVariable *v = slot;
  if (v->ownedname != nullptr || v->next != nullptr) {
    delete v;
    slot = nullptr;
    return;
  }
  if (v->plaincell() && v->cell.capacity <= SPARE_BUFFER_BYTES) {
    v->touch();
    v->cell.state = VS_NONE;
    v->cell.text = DzSlice(v->cell.buffer != nullptr ? v->cell.buffer : "", 0);
  } else {
    v->clear(v->cell.capacity > SPARE_BUFFER_BYTES);
  }
  v->cell.number = 0.0;
}

// emptycallvar apart from the end of a call, whose loop keeps its
// registers for the common variable that needs nothing.
[[gnu::noinline]] static void emptyboundvar(DzVariable *&slot) {
  emptycallvar(slot);
}

// After a call bound by position: a parameter variable that nothing wrote
// since its binding (its stamp at most bound, the last stamp given when the
// binding ended) still holds the value bound, with no table or large
// buffer; the next binding overwrites it whole, so it is left as it is (a
// name without a value is emptied then). Any other is emptied now. A
// table or extents come only with a write, and the variable had none when
// bound (kept or emptied by the call before, or new), so an unwritten one
// still has none; its buffer may have grown with the value bound.
static inline void endboundvar(DzVariable *&slot, uint64_t bound) {
  DzVariable *v = slot;
  // no own name and no list: both pointers none, asked at once
  bool alone = ((uintptr_t)v->ownedname | (uintptr_t)v->next) == 0;
  if (v->stamp <= bound && alone && v->cell.capacity <= SPARE_BUFFER_BYTES)
    return;
  emptyboundvar(slot);
}

void DzHandler::endparams(DzCallFrame &f) {
  for (size_t i = 0; i < f.nparams; i++)
    if (f.params[i] == f.own[i])
      emptycallvar(f.own[i]);
  f.nparams = 0;
}

void DzHandler::startvars(DzCallFrame &f) {
  size_t n = varnames.size();
  if (f.readyvars != n || f.readygen != varnamesgen)
    namevars(f);
  if (hasinits)
    for (size_t i = 0; i < n; i++)
      if (varinits[i].len != 0)
        f.vars[i]->setstring(varinits[i]);
  f.nvars = n;
}

// Slots from to end (exclusive) of the frame's locals get their variable,
// made or renamed as varnames is now.
void DzHandler::nameslots(DzCallFrame &f, size_t from, size_t end) {
  if (f.vars.size() < end)
    f.vars.resize(end, nullptr);
  for (size_t i = from; i < end; i++) {
    DzVariable *&v = f.vars[i];
    if (v == nullptr)
      v = new DzVariable(varnames[i], false);
    else
      v->borrowname(varnames[i]);
  }
}

// The locals of a frame that lacks some or whose names changed: each
// slot gets its variable, named as varnames is now.
void DzHandler::namevars(DzCallFrame &f) {
  size_t n = varnames.size();
  nameslots(f, 0, n);
  f.readyvars = n;
  f.readygen = varnamesgen;
}

// Inline into exec, its only caller.
inline void DzHandler::endvars(DzCallFrame &f, uint64_t bound) {
  for (DzVariable **v = f.vars.data(), **end = v + f.nvars; v != end; v++) {
    // no own name and no list: both pointers none, asked at once
    if ((*v)->stamp <= bound && !hasinits &&
        ((uintptr_t)(*v)->ownedname | (uintptr_t)(*v)->next) == 0)
      continue;
    emptycallvar(*v);
    if (*v == nullptr)
      f.readyvars = 0;  // deleted: the next call makes it anew
  }
  f.nvars = 0;
}

// Evaluates a parameter expression and stores its value into v; false
// after the expression's error. Apart from the binding loop, whose calls
// mostly need no holder.
[[gnu::noinline]] static bool
bindexpression(DzValueHolder &vh, DzParameter *actual, DzVariable *v) {
  DzValueHolder value;
  value.copycontext(vh);
  if (!actual->eval(value))
    return false;
  v->set(value, DzSlice(), false, false, false);
  return true;
}

// Stores the value of an actual parameter into the empty variable of a
// by-value parameter. A stored value, a literal or a plain variable goes
// straight into it; other expressions are evaluated into a holder first.
static inline bool bindvalue(DzValueHolder &vh, DzParameter *actual,
                             DzVariable *v, bool plain) {
  if (!plain)
    return bindexpression(vh, actual, v);
  if (actual->kind == 2) {
    // a number: the empty variable needs no text
    v->touch();
    v->cell.number = actual->number;
    v->cell.state = VS_NUMBER;
    return true;
  }
  if (actual->kind != 0) {
    uint32_t state = actual->kind == 1 ? VS_STRING : VS_BOTH;
    v->setplain(state, actual->text, actual->number);
    return true;
  }
  uint8_t shape = actual->getshape();
  if (shape == DzParameter::SHAPE_LITERAL) {
    v->setborrowed(actual->literalstate, actual->literaltext,
                   actual->literalnumber);
    return true;
  }
  DzVariable *source = shape == DzParameter::SHAPE_VARIABLE
                           ? actual->plainvar->target()
                           : nullptr;
  if (source == nullptr || source->cell.state == VS_ARRAY)
    return bindexpression(vh, actual, v);
  // As a read of the variable gives it: nothing reads as both the empty
  // text and 0.
  source->closegap();
  const DzValueCell &c = source->cell;
  if (c.state == VS_NUMBER) {
    // a running total or counter: the empty variable needs no text
    v->touch();
    v->cell.number = c.number;
    v->cell.state = VS_NUMBER;
    return true;
  }
  if (c.state == VS_NONE)
    v->setplain(VS_BOTH, DzSlice(), 0.0);
  else
    v->setplain(c.state, c.text, c.number);
  return true;
}

// The parameters are evaluated while the caller's frame is still the
// current one. A missing actual leaves the variable empty.
bool DzHandler::bindparams(DzCallFrame &f, DzValueHolder &vh,
                           DzParameter *actual) {
  size_t count = 0;
  for (DzParameter *p = actual; p != nullptr; p = p->next)
    count++;
  f.nactual = count > 0xffff ? 0xffff : (uint16_t)count;
  size_t declared = paramnames.size();
  size_t total = count > declared ? count : declared;
  if (f.own.size() < total) {
    f.own.resize(total, nullptr);
    f.params.resize(total, nullptr);
  }
  if (isprop && !haskey && actual != nullptr)
    actual = actual->next;
  for (size_t i = 0; i < total; i++) {
    uint8_t flags = i < declared ? paramflags[i] : 0;
    DzVariable *v;
    if (flags & PARAM_BY_REFERENCE) {
      v = actual != nullptr ? actual->getvar() : nullptr;
    } else {
      DzVariable *&own = f.own[i];
      if (own == nullptr)
        own = new DzVariable(i < declared ? paramnames[i] : DzSlice(), false);
      v = own;
      if (actual != nullptr &&
          !bindvalue(vh, actual, v, (flags & PARAM_SPECIAL_NAME) == 0))
        v = nullptr;
    }
    if (v == nullptr) {
      f.nparams = i;
      endparams(f);
      return false;
    }
    f.params[i] = v;
    if (actual != nullptr)
      actual = actual->next;
  }
  f.nparams = total;
  return true;
}

// The common call: every parameter of the handler is a plain name bound by
// value (no "@", no "$" or "msg" name, not a property handler). Each value
// goes straight into the variable of its position, which the frame keeps,
// emptied, from call to call; a name without a value keeps its empty
// variable. The values are counted while they are bound; values beyond
// the names go on as the general binding takes them (bindextra). Every
// binding of such a handler leaves each bound slot of params holding the
// variable of the same slot of own, so only a new variable is written to
// both.
inline bool DzHandler::bindbyposition(DzCallFrame &f, DzValueHolder &vh,
                                      DzParameter *actual) {
  size_t declared = nparamnames;
  DzVariable **own = f.own.data();
  size_t i = 0;
  for (; i < declared && actual != nullptr; i++, actual = actual->next) {
    DzVariable *v = own[i];
    if (v == nullptr)
      v = own[i] = f.params[i] = new DzVariable(paramnames[i], false);
    if (!bindvalue(vh, actual, v, true)) {
      f.nparams = i;
      endparams(f);
      return false;
    }
  }
  f.nactual = (uint16_t)i;  // the values bound: up to the first missing
  if (i < declared)
    bindmissing(f, i);
  f.nparams = declared;
  return actual == nullptr || bindextra(f, vh, actual);
}

// The names from i on, which got no value: each keeps its empty variable,
// or gets one.
[[gnu::noinline]] void DzHandler::bindmissing(DzCallFrame &f, size_t i) {
  for (; i < paramnames.size(); i++) {
    DzVariable *&v = f.own[i];
    if (v != nullptr && v->cell.state != VS_NONE)
      emptycallvar(v);  // kept from an earlier call (see endboundvar)
    if (v == nullptr)
      v = new DzVariable(paramnames[i], false);
    f.params[i] = v;
  }
}

// More values than names: each further value goes into an unnamed
// variable of the frame, as bindparams binds it. The frame holds the
// declared parameters bound; false after emptying all that was bound.
[[gnu::noinline]] bool DzHandler::bindextra(DzCallFrame &f, DzValueHolder &vh,
                                            DzParameter *actual) {
  size_t count = f.nparams;
  for (DzParameter *p = actual; p != nullptr; p = p->next)
    count++;
  f.nactual = count > 0xffff ? 0xffff : (uint16_t)count;
  if (f.own.size() < count) {
    f.own.resize(count, nullptr);
    f.params.resize(count, nullptr);
  }
  for (size_t i = f.nparams; i < count; i++, actual = actual->next) {
    DzVariable *&v = f.own[i];
    if (v == nullptr)
      v = new DzVariable(DzSlice(), false);
    if (!bindvalue(vh, actual, v, true)) {
      f.nparams = i;
      endparams(f);
      return false;
    }
    f.params[i] = v;
  }
  f.nparams = count;
  return true;
}

// Names and constants compiled while a call runs (by "do" or value) end
// with the call; usually there are none. Before the first of them the
// innermost call notes the counts to go back to: calls made in between
// have forgotten what they compiled themselves, so these are still the
// counts the call started with.
void DzHandler::notecompiled() {
  DzCallFrame *f = current;
  if (f == nullptr || f->compiled)
    return;
  f->compiled = true;
  f->keptvars = varnames.size();
  f->keptconstants = constants.size();
  f->keptowned = ownednames.size();
}

void DzHandler::forgetcompiled(DzCallFrame &f) {
  varnames.resize(f.keptvars);
  varinits.resize(f.keptvars);
  varnamesgen++;
  constants.resize(f.keptconstants);
  for (size_t i = f.keptowned; i < ownednames.size(); i++)
    delete[] ownednames[i];
  ownednames.resize(f.keptowned);
  f.compiled = false;
}

DzExecStatus DzHandler::exec(DzValueHolder &vh, DzParameter *actual) {
  // a jump to either body, which keeps its registers for its own loop
  return manystatements ? runcall<true>(vh, actual)
                        : runcall<false>(vh, actual);
}

template <bool Many>
[[gnu::noinline]] DzExecStatus DzHandler::runcall(DzValueHolder &vh,
                                                  DzParameter *actual) {
  // The frame is taken before the parameters are bound, so that a call of
  // this handler while binding takes the next one. A new frame has a slot
  // for each parameter name.
  if (nframes == nframesmade) {
    frames.push_back(new DzCallFrame);
    frames.back()->own.resize(nparamnames, nullptr);
    frames.back()->params.resize(nparamnames, nullptr);
    nframesmade++;
  }
  DzCallFrame &f = *frames[nframes++];
  if (!(byposition ? bindbyposition(f, vh, actual)
                   : bindparams(f, vh, actual))) {
    nframes--;
    Dzexecerrors.add(EE_HANDLER_PARAMS, (uint16_t)(firstline - 1), 1, name);
    return ES_ERROR;
  }
  if (!varnames.empty())
    startvars(f);
  DzCallFrame *caller = current;
  setcurrent(&f);
  uint64_t callerepoch = Dzframeepoch;
  // a stamp no write has: the call's variables are named by it, and
  // every write from here on has a later one
  uint64_t bound = ++Dzvariablestamps;
  Dzframeepoch = bound;

  if (Dzresultvar != nullptr)
    Dzresultvar->empty();
  DzExecStatus status = runstatements<Many>(vh);

  // no reference reads a variable of the frame from here on, while it
  // is emptied (and maybe freed)
  setcurrent(caller);
  Dzframeepoch = callerepoch;
  if (byposition) {
    // every parameter variable is the frame's own
    for (DzVariable **v = f.own.data(), **end = v + f.nparams; v != end; v++)
      endboundvar(*v, bound);
    f.nparams = 0;
  } else {
    endparams(f);
  }
  if (f.nvars != 0)
    endvars(f, bound);
  if (f.compiled)
    forgetcompiled(f);
  if (--nframes >= FRAMES_KEPT) {
    delete frames.back();
    frames.pop_back();
    nframesmade--;
  }
  if (status == ES_PASS)
    Dzmessagepassed = true;
  return status;
}

// A statement of the handler failed with status (or a next/exit repeat
// came outside a loop): the debugger may have it run again until it
// succeeds. True when it did; else the error is recorded and status is
// what the run ends with.
// name: the handler's, for the error.
[[gnu::noinline]] static bool statementfailed(DzValueHolder &vh, DzStatement *s,
                                              DzSlice name,
                                              DzExecStatus &status) {
  if (dbg_active() && Dztrydepth == 0 && !Dzlockerrordialogs) {
    DzExecStatus st = status;
    do {
      dbg_error(vh, s->line, s->column, EE_HANDLER_STATEMENT);
      if (!Dztrace)
        break;
      st = scr_execstatement(s, vh);
    } while (st != ES_NORMAL);
    if (st == ES_NORMAL)
      return true;
  }
  Dzexecerrors.add(EE_HANDLER_STATEMENT, s->line, s->column, name);
  status = Dzexitall ? ES_NORMAL : ES_ERROR;
  return false;
}

// The statement loop with every test, for a run that the attention word
// interrupts: the debugger's hooks (trace and breakpoints before each
// statement, at the first and the end line) are asked before every
// statement, so that a statement turning them on takes effect at the next
// one; a termination request is answered between statements. With ran,
// statement s has just run with status st and the loop goes on from
// there; without, it starts at the first statement.
[[gnu::noinline]] DzExecStatus DzHandler::runattending(DzValueHolder &vh,
                                                       DzStatement *s,
                                                       DzExecStatus st,
                                                       bool ran) {
  if (!ran) {
    if (Dzattention && dbg_active() && statements != nullptr)
      dbg_trace(vh, firstline, 0);
    s = statements;
  }
  DzExecStatus status = ES_NORMAL;
  for (; s != nullptr; s = s->next, ran = false) {
    if (!ran) {
      if (Dzattention && dbg_active()) {
        dbg_trace(vh, s->line, s->column);
        if (Dzexitall)
          break;
      }
      vh.line = s->line;
      st = scr_execstatement(s, vh);
    }
    if (Dzattention) {
      if (Dzsigtermcount)
        sys_dispatchtermination();
      if (st == ES_NORMAL && Dzexitall)
        break;
    }
    if (st == ES_NORMAL)
      continue;
    if (st == ES_EXIT_HANDLER || st == ES_EXIT_SWITCH)
      break;
    if (st == ES_ERROR || st == ES_NEXT_REPEAT || st == ES_EXIT_REPEAT) {
      status = st;
      if (statementfailed(vh, s, name, status)) {
        status = ES_NORMAL;
        continue;
      }
      break;
    }
    status = st;
    break;
  }
  if (Dzattention && dbg_active())
    dbg_trace(vh, endline, 0);
  return status;
}

// Runs the statements in the frame exec made current. The debugger's
// hooks, the termination request and "exit to top" each raise the
// attention word, so while it is clear a statement that ends normally
// costs one test, and the last one's test stands for the next one's; a
// raised word, an error or any other ending goes on in the full loop.
// Inline into runcall, its only caller.
template <bool Many>
inline DzExecStatus DzHandler::runstatements(DzValueHolder &vh) {
  if (Dzattention)
    return runattending(vh, nullptr, ES_NORMAL, false);
  // three statements or more: the commands run them, their commonest
  // kinds without the virtual step, each from a call site of its own; a
  // shorter list costs less here than the call to them
  DzRunStop stop = Many ? Dzcommandcallservice->runstatements(firstrun, vh)
                        : scr_runstatements<scr_execstatement>(firstrun, vh);
  if (stop.statement == nullptr) {
    // no commands to run them (the inert service): every statement here
    if (Many && stop.status == ES_NOT_HANDLED)
      return runattending(vh, nullptr, ES_NORMAL, false);
    return ES_NORMAL;
  }
  if (Dzattention ||
      (stop.status != ES_EXIT_HANDLER && stop.status != ES_EXIT_SWITCH))
    return runattending(vh, stop.statement, stop.status, true);
  return ES_NORMAL;  // a return or exit: the handler ends
}

DzExecStatus DzHandler::getnparams(uint16_t &count) const {
  count = current != nullptr ? current->nactual : 0;
  return ES_NORMAL;
}

DzExecStatus DzHandler::getparam(uint32_t n, DzValueHolder &vh) {
  if (n == 0) {
    vh.setstring(name);
    return ES_NORMAL;
  }
  if (current == nullptr || n > current->nparams) {
    vh.setempty();
    return ES_NORMAL;
  }
  DzVariable *v = current->params[n - 1];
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
  varnamesgen++;
  if (current == nullptr) {
    varnames.push_back(n);
    varinits.push_back(init);
    hasinits |= init.len != 0;
  } else {
    // Compiling text while running: the name is copied and the variable
    // lives at once.
    notecompiled();
    char *copy = new char[n.len + 1];
    memcpy(copy, n.ptr, n.len);
    copy[n.len] = '\0';
    ownednames.push_back(copy);
    DzSlice owned(copy, n.len);
    varnames.push_back(owned);
    varinits.push_back(DzSlice());
    // Its slot in the innermost running call, whose locals match the
    // names so far.
    DzCallFrame &f = *current;
    size_t slot = varnames.size() - 1;
    nameslots(f, f.nvars, slot + 1);
    f.nvars = slot + 1;
    setcurrent(&f);  // the slots may have moved
    Dzframeepoch = ++Dzvariablestamps;
    DzVariable *v = f.vars[slot];
    if (handler_names_equal(init, n))
      v->setstring(owned);
    else if (init.len != 0)
      v->setstring(init);
  }
  *dptr = new DzVariableRef(this, (uint16_t)(varnames.size() - 1), false);
  return PS_NORMAL;
}

DzParseStatus
handler_find_constant(const std::vector<DzConstantDecl> &constants,
                      DzSlice name, DzExpression **dptr) {
  for (const DzConstantDecl &c : constants)
    if (handler_names_equal(c.name, name)) {
      *dptr = new DzLiteral(c.value);
      return PS_NORMAL;
    }
  return PS_NO_MATCH;
}

DzParseStatus DzHandler::findconstant(DzSlice n, DzExpression **dptr) {
  if (handler_find_constant(constants, n, dptr) == PS_NORMAL)
    return PS_NORMAL;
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
  if (current != nullptr) {
    // Compiled while running ("do"): the text goes before the call ends.
    notecompiled();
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
  if (msg_checkabort()) {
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
