/*
 * Parses the built-in function nodes: a default for functions without parameters, one parser
 * steered by the form in a function's row, and a reader for an object parameter.
 * DzRowFunction::parse picks the reading by def.form, compares the number of parameters with the
 * row's bounds and records the row's error when they do not fit; the object forms return early,
 * since getobjparam records its own errors. Whatever was read before a failure stays in the node
 * until its destructor releases it.
 */
#include "interpreter/function.h"

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"

DzParseStatus DzFunction::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the)
    return PS_NORMAL;
  if (get0params(sp) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_FUNCTION_NO_LIST, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzRowFunction::~DzRowFunction() {
  // freeparams goes by count, so a parse that fills params[0] itself must also set count.
  freeparams(params, count);
  delete object;
  DzParameter::deletelist(chain);
}

DzParseStatus DzRowFunction::parse(DzScanner &sp, bool the) {
  handler = sp.gethandler();
  DzParseStatus st;
  if (def.form == FF_OBJECT || def.form == FF_OPTOBJECT)
    return getobjparam(sp, the, def.form == FF_OBJECT, object);
  if (def.form == FF_CHAIN || def.form == FF_ESCCHAIN) {
    initpoint(sp);
    // The scanner is shared with the rest of the script, so the escapes are switched off again
    // below even when the list fails.
    if (def.form == FF_ESCCHAIN)
      sp.setescapes(true);
    st = getvariableparams(sp, chain);
    if (def.form == FF_ESCCHAIN)
      sp.setescapes(false);
    // Counting stops at fewest because a chain has no upper bound: with fewest 1 and an empty
    // chain, n stays 0 and the parse fails.
    int n = 0;
    for (DzParameter *p = chain; p != nullptr && n < def.fewest; p = p->next)
      n++;
    if (st == PS_NORMAL && n < def.fewest)
      st = PS_ERROR;
  } else if (the && def.form == FF_BARE) {
    initpoint(sp);
    return PS_NORMAL;
  } else if (the && (def.form == FF_FACTOR || def.form == FF_OPTIONAL)) {
    st = def.form == FF_FACTOR ? get1param(sp, params[0], true)
                               : get0or1param(sp, params[0], true);
    // Done whatever st says, so that a factor read before a failure is still released with the
    // node.
    if (params[0] != nullptr)
      count = 1;
  } else {
    st = getparams(sp, params, count);
    if (st == PS_NORMAL && (count < def.fewest || count > def.most))
      st = PS_ERROR;
  }
  if (st == PS_NORMAL)
    return PS_NORMAL;
  if (def.attoken) {
    Dzparseerrors.adderror(def.parseerror, sp);
    return PS_ERROR;
  }
  return fn_parsefail(*this, def.parseerror);
}

DzHandler *DzRowFunction::gethandler(const DzValueHolder &ep) const {
  return handler != nullptr ? handler : ep.handler;
}

DzParseStatus DzFunction::getobjparam(DzScanner &sp, bool the, bool required,
                                      DzChunk *&object) {
  initpoint(sp);
  if (sp.skip(ST_FACTOR, TT_OF, 0) == PS_NORMAL) {
    object = new DzChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_FUNCTION_OBJECT, sp);
      return PS_ERROR;
    }
    return PS_NORMAL;
  }
  if (!required && the)
    return PS_NORMAL;
  if (sp.skip(ST_FACTOR, TT_LPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MISSING_LIST_OPEN, sp);
    return PS_ERROR;
  }
  if (!required && sp.skip(ST_FACTOR, TT_RPAREN, 0) == PS_NORMAL)
    return PS_NORMAL;
  object = new DzChunk(false);
  if (object->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_FUNCTION_OBJECT, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_RPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzParseStatus fn_parsefail(DzExpression &node, uint16_t code) {
  Dzparseerrors.add(code, node.line, node.column, DzSlice());
  return PS_ERROR;
}

bool fn_execfail(DzExpression &node, uint16_t code) {
  Dzexecerrors.addexecerror(code, node.line, node.column);
  return false;
}
