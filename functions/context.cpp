/*
 * Answers script expressions about the running handler, the result, the target and the messages,
 * and runs text as script in a handler's context. The table at the end maps function ids to makers
 * of nodes: most nodes share one row class and differ by their evaluator, while me, target and
 * value parse themselves and the result adds a path for plain numbers. An evaluator gets its
 * context from the holder and leaves its value there; false means that it failed. Handlers are
 * looked up at evaluation, and for the handler functions a missing one gives an empty or zero
 * value, though value fails without one. The result variable is shared state: merge clears it
 * after each statements section that ran.
 */
#include "functions/context.h"

#include <cmath>
#include <string>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/object.h"

// ---- param, paramCount, params --------------------------------------------

static bool evalparam(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  double n = 0.0;
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_PARAM_INDEX);
  if (!ep.getreal(n, line, column, EE_PARAM_INDEX))
    return false;
  // Rounds to the nearest index, halves upwards: 1.4 gives 1 and 2.5 gives 3. Zero and negative
  // numbers all become index 0, and fmin bounds large ones because converting a double beyond the
  // integer's range is undefined.
  n = floor(n + 0.5);
  uint16_t i = n <= 0.0 ? 0 : (uint16_t)(uint32_t)fmin(n, 4294967295.0);
  DzHandler *h = node.gethandler(ep);
  // The index has been evaluated by now, so a bad index is an error even when no handler runs.
  if (h == nullptr) {
    ep.setempty();
    return true;
  }
  if (h->getparam(i, ep) != ES_NORMAL) {
    Dzexecerrors.add(EE_PARAM_FETCH, line, column, ep.text);
    return false;
  }
  return true;
}

static bool evalparamcount(DzRowFunction &node, DzValueHolder &ep) {
  // Stays 0 when there is no handler.
  uint16_t count = 0;
  DzHandler *h = node.gethandler(ep);
  if (h != nullptr)
    h->getnparams(count);
  ep.setinteger(count);
  return true;
}

// The handler's name and its passed parameters, each in double quotes.
static bool evalparams(DzRowFunction &node, DzValueHolder &ep) {
  // A function handler f called with 1 and 2 gives f("1","2"), and f() without parameters; another
  // kind of handler gives go "1","2", or just go.
  DzHandler *h = node.gethandler(ep);
  ep.setempty();
  if (h == nullptr)
    return true;
  uint16_t count = 0;
  h->getnparams(count);
  bool isfunction = h->getkind() == HT_FUNCTION;
  // A std::string must not be built from a null pointer, so a handler without a name text gets "".
  std::string out(h->getname().ptr != nullptr ? h->getname().ptr : "",
                  h->getname().len);
  if (isfunction)
    out += '(';
  else if (count != 0)
    out += ' ';
  // Parameters count from 1 here. Each value goes through its own holder, so when a fetch fails
  // the caller's holder is still empty rather than half filled.
  for (uint16_t i = 1; i <= count; i++) {
    DzValueHolder vh;
    vh.copycontext(ep);
    if (h->getparam(i, vh) != ES_NORMAL) {
      Dzexecerrors.add(EE_PARAM_FETCH, node.line, node.column, vh.text);
      return false;
    }
    if (i != 1)
      out += ',';
    out += '"';
    out += util_holder_text(vh);
    out += '"';
  }
  if (isfunction)
    out += ')';
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// ---- result, me, target ---------------------------------------------------

static bool evalresult(DzRowFunction &, DzValueHolder &ep) {
  if (Dzresultvar == nullptr)
    ep.setempty();
  else
    Dzresultvar->fetch(ep, false);
  return true;
}

namespace {
// "the result" giving a number result without a holder, as a function's
// value arrives: "put the result into a" after a command, "a + the
// result".
class DzResultFunction : public DzRowFunction {
public:
  explicit DzResultFunction(const DzFunctionDef &d) : DzRowFunction(d) {
    // The number path reads the result variable directly. The cell is registered as the address of
    // the global pointer, not its present value, so it stays right when the global is pointed at
    // another variable.
    givesnumber = true;
    valuecell = &Dzresultvar;
  }
  int evalnumber(DzValueHolder &ep, double &d) override {
    return resultnumber(ep, d, false);
  }
  // As an operand, a result that is both text and number gives its number.
  int evaloperand(DzValueHolder &ep, double &d) override {
    return resultnumber(ep, d, true);
  }

private:
  // The result's number without a holder when it is a number (or, with
  // both, text and number); anything else fetched into the holder.
  int resultnumber(DzValueHolder &ep, double &d, bool both) {
    // NR_NUMBER means that d holds the value and the holder was not touched; NR_HOLDER means that
    // the value is in the holder. Without the both flag a result that is text and number takes the
    // holder way, so its text is not lost: "007" must not arrive as 7.
    const DzVariable *v = Dzresultvar;
    if (v == nullptr ||
        (v->cell.state != VS_NUMBER && !(both && v->cell.state == VS_BOTH)))
      return evalresult(*this, ep) ? NR_HOLDER : NR_ERROR;
    d = v->cell.number;
    return NR_NUMBER;
  }
};
}  // namespace

DzParseStatus DzMe::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the) {
    Dzparseerrors.adderror(PE_ME_THE, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

// The object's text for the kinds whose value is their text (fields; with
// buttontext the kinds whose "me" is their text, buttons), else its name.
static bool objectvalue(DzObject *obj, DzValueHolder &ep, bool buttontext) {
  if (obj == nullptr) {
    ep.setempty();
    return true;
  }
  uint16_t type = obj->gettype();
  bool text = controlkinds_has(type, KC_VALUE_TEXT) ||
              (buttontext && controlkinds_has(type, KC_ME_TEXT));
  // A property that can't be read makes the evaluation fail, whereas a missing object above is
  // simply empty.
  return obj->getprop(0, text ? P_TEXT : P_NAME, ep, DzSlice(), false) ==
         ES_NORMAL;
}

bool DzMe::eval(DzValueHolder &ep) { return objectvalue(ep.object, ep, true); }

DzParseStatus DzTarget::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the)
    return PS_NORMAL;
  // A missing opening parenthesis is no error here: it marks the bare word, the one form that can
  // give text instead of the name.
  if (sp.skip(ST_FACTOR, TT_LPAREN, 0) != PS_NORMAL) {
    bare = true;
    return PS_NORMAL;
  }
  if (sp.skip(ST_FACTOR, TT_RPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzTarget::eval(DzValueHolder &ep) {
  if (Dztarget == nullptr || !bare) {
    if (Dztarget == nullptr) {
      ep.setempty();
      return true;
    }
    return Dztarget->getprop(0, P_NAME, ep, DzSlice(), false) == ES_NORMAL;
  }
  // Button text is off here, unlike for "me": a kind whose text counts only for "me" gives its
  // name as the target.
  return objectvalue(Dztarget, ep, false);
}

// ---- value -------------------------------------------------------------------

DzValue::~DzValue() {
  delete source;
  delete object;
}

// The handler seen at parsing wins over the holder's, so the text is evaluated where the
// expression was written.
DzHandler *DzValue::gethandler(const DzValueHolder &ep) const {
  return handler != nullptr ? handler : ep.handler;
}

DzParseStatus DzValue::parse(DzScanner &sp, bool the) {
  handler = sp.gethandler();
  if (the) {
    if (get1param(sp, source, true) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_VALUE_EXPRESSION, sp);
      return PS_ERROR;
    }
    return PS_NORMAL;
  }
  initpoint(sp);
  if (sp.skip(ST_FACTOR, TT_LPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MISSING_LIST_OPEN, sp);
    return PS_ERROR;
  }
  // The expression ends at a parenthesis or at a comma; only a comma leads on to an object. In
  // value(x, y) the source is x and the chunk y.
  if (scr_parseexp(sp, false, false, source) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_VALUE_EXPRESSION, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_RPAREN, 0) == PS_NORMAL)
    return PS_NORMAL;
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_COMMA) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return PS_ERROR;
  }
  // Stored in the member before it is parsed, so the destructor frees it when parsing fails.
  object = new DzChunk(false);
  if (object->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_VALUE_OBJECT, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_RPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzValue::eval(DzValueHolder &ep) {
  if (!source->eval(ep)) {
    Dzexecerrors.addexecerror(EE_VALUE_SOURCE, line, column);
    return false;
  }
  // A copy of its own, because the holder is used again to find the object and to take the value,
  // while the text is still needed for evaluating and as the token of an error.
  std::string text = util_holder_text(ep);
  // Empty text gives empty before the object is looked up, so a wrong object goes unnoticed in
  // that case.
  if (text.empty()) {
    ep.setempty();
    return true;
  }
  DzSlice token(text.data(), (uint32_t)text.size());
  if (object != nullptr) {
    DzObject *obj = nullptr;
    uint32_t parid = 0;
    if (!object->getobj(ep, obj, parid, true) || obj == nullptr) {
      Dzexecerrors.addexecerror(EE_VALUE_OBJECT, line, column);
      return false;
    }
    if (!obj->eval(text.c_str(), ep)) {
      Dzexecerrors.add(EE_VALUE_EVAL, line, column, token);
      return false;
    }
    return true;
  }
  DzHandler *h = gethandler(ep);
  // The holder is both input and output of the handler's eval: the source goes in as text and the
  // value comes back in its place.
  ep.copystring(text.data(), (uint32_t)text.size());
  if (h == nullptr || h->eval(ep) != ES_NORMAL) {
    Dzexecerrors.add(EE_VALUE_EVAL, line, column, token);
    return false;
  }
  return true;
}

// ---- merge -----------------------------------------------------------------

// The value of one section, or false when it fails (errors are locked).
static bool mergesection(DzValueHolder &ep, DzHandler *handler,
                         const std::string &inner, bool statements,
                         uint16_t line, uint16_t column, std::string &out) {
  if (handler == nullptr)
    return false;
  // Each section runs in a holder of its own with the caller's context, so the text being merged
  // is not disturbed.
  DzValueHolder vh;
  vh.copycontext(ep);
  vh.copystring(inner.data(), (uint32_t)inner.size());
  if (!statements) {
    if (handler->eval(vh) != ES_NORMAL)
      return false;
    out = util_holder_text(vh);
    return true;
  }
  if (handler->doscript(vh, line, column) != ES_NORMAL)
    return false;
  // Statements give their value through the result; when they set none, the section vanishes from
  // the text.
  out.clear();
  if (Dzresultvar != nullptr) {
    DzValueHolder result;
    result.copycontext(ep);
    Dzresultvar->fetch(result, false);
    out = util_holder_text(result);
    // Cleared so that a later section without a result of its own does not insert this one again.
    Dzresultvar->clear(false);
  }
  return true;
}

void context_merge(DzValueHolder &ep, DzHandler *handler, uint16_t line,
                   uint16_t column) {
  // One pass from left to right over a copy. Values go straight to the output and are not scanned
  // again, so section marks inside a value stay plain text.
  std::string text = util_holder_text(ep);
  std::string out;
  out.reserve(text.size());
  DzErrorLock quiet;
  size_t i = 0;
  while (i < text.size()) {
    // At the last character compare sees only one character, which can't match a pair.
    bool statements = text.compare(i, 2, "<?") == 0;
    bool expression = text.compare(i, 2, "[[") == 0;
    if (!statements && !expression) {
      out += text[i++];
      continue;
    }
    size_t close = text.find(statements ? "?>" : "]]", i + 2);
    if (close == std::string::npos) {
      // An opening pair without its closing pair is plain text.
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    // For "a[[1+1]]b", i is 1 and close is 6, so the inner text is the 3 characters from 3 on,
    // "1+1". The output becomes "a2" and scanning goes on at 8, the "b". On failure the 7
    // characters "[[1+1]]" are copied instead.
    std::string inner = text.substr(i + 2, close - i - 2);
    std::string value;
    if (mergesection(ep, handler, inner, statements, line, column, value))
      out += value;
    else
      out.append(text, i, close + 2 - i);
    i = close + 2;
  }
  ep.copystring(out.data(), (uint32_t)out.size());
}

static bool evalmerge(DzRowFunction &node, DzValueHolder &ep) {
  // Evaluated before merging locks the errors, so a failing parameter is reported although a
  // failing section is not.
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_MERGE);
  context_merge(ep, node.gethandler(ep), node.line, node.column);
  return true;
}

// ---- variableNames, localNames, pendingMessages ----------------------------

static bool evalvariablenames(DzRowFunction &node, DzValueHolder &ep) {
  DzHandler *h = node.gethandler(ep);
  if (h == nullptr) {
    // Without a handler the text still has its line structure: three line ends here, two for the
    // local names below.
    ep.copystring("\n\n\n", 3);
    return true;
  }
  h->getvarnames(ep, true);
  return true;
}

static bool evallocalnames(DzRowFunction &node, DzValueHolder &ep) {
  DzHandler *h = node.gethandler(ep);
  if (h == nullptr) {
    ep.copystring("\n\n", 2);
    return true;
  }
  h->getvarnames(ep, false);
  return true;
}

// The number of display waits in progress (the run loop's counts one).
static bool evalwaitdepth(DzRowFunction &, DzValueHolder &ep) {
  ep.setinteger(Dzwaitdepth);
  return true;
}

static bool evalpendingmessages(DzRowFunction &, DzValueHolder &ep) {
  Dzscreen->listmessages(ep);
  return true;
}

// ---- Factory rows ------------------------------------------------------------

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef paramdef = {PE_PARAM,  1,    1,
                                       FF_FACTOR, true, evalparam};
static const DzFunctionDef mergedef = {PE_MERGE,  1,    1,
                                       FF_FACTOR, true, evalmerge};
static const DzFunctionDef paramcountdef = fn_noparams(evalparamcount);
static const DzFunctionDef paramsdef = fn_noparams(evalparams);
static const DzFunctionDef resultdef = fn_noparams(evalresult);
static const DzFunctionDef variablenamesdef = fn_noparams(evalvariablenames);
static const DzFunctionDef localnamesdef = fn_noparams(evallocalnames);
static const DzFunctionDef waitdepthdef = fn_noparams(evalwaitdepth);
static const DzFunctionDef pendingmessagesdef = fn_noparams(
    evalpendingmessages);

// The result needs its own maker, since fn_makerow is given only a definition and could not choose
// the subclass with the number path.
static DzExpression *makeresult() { return new DzResultFunction(resultdef); }

static const DzFunctionRow rows[] = {
    {F_LOCALNAMES, fn_makerow<localnamesdef>},
    {F_ME, factory_makefunction<DzMe>},
    {F_MERGE, fn_makerow<mergedef>},
    {F_PARAM, fn_makerow<paramdef>},
    {F_PARAMCOUNT, fn_makerow<paramcountdef>},
    {F_PARAMS, fn_makerow<paramsdef>},
    {F_PENDINGMESSAGES, fn_makerow<pendingmessagesdef>},
    {F_RESULT, makeresult},
    {F_TARGET, factory_makefunction<DzTarget>},
    {F_VALUE, factory_makefunction<DzValue>},
    {F_VARIABLENAMES, fn_makerow<variablenamesdef>},
    {F_WAITDEPTH, fn_makerow<waitdepthdef>},
};
const DzFunctionTable Dzcontextfunctions = {rows, sizeof rows / sizeof rows[0]};
