// The call of a user function (DzFuncref::callnumber), inline for the
// statements that make it without the virtual step of evalnumber.
#ifndef DZ_INTERPRETER_FUNCREF_H
#define DZ_INTERPRETER_FUNCREF_H

#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/variable.h"
#include "platform/attention.h"

// Evaluates the parameters that name no variable, offers the call to the
// front scripts and the object, and fetches the result: a number alone
// comes without a holder (NR_NUMBER), anything else in the holder.
inline int DzFuncref::callnumber(DzValueHolder &ep, double &d) {
  if (Dzattention && aborted())
    return NR_ERROR;
  Dzexitall = false;
  for (DzParameter *p = evalparams ? params : nullptr; p != nullptr;
       p = p->next)
    if (!p->evalforcall(ep) && !retryparameter(ep, p))
      return NR_ERROR;
  DzExecStatus st = Dzmessagepathservice->call(ep, object, 2, name, params,
                                               &cache);
  // a handler that ended normally, by far the most common, is asked first
  if (__builtin_expect(st == ES_NORMAL, 1) || st == ES_EXIT_HANDLER ||
      st == ES_PASS) {
    DzVariable *rv = Dzresultvar;
    if (rv != nullptr && rv->cell.state == VS_NUMBER) {
      d = rv->cell.number;  // a number result needs no holder
      return NR_NUMBER;
    }
    return resultheld(ep);
  }
  return nohandler();
}

#endif
