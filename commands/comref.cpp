/*
 * Carries out a statement that calls a handler by name, and supplies the service through which the
 * handler parser creates such calls and runs statement lists. Parsing keeps the parameter list and
 * notes whether it needs evaluating; execution prepares the values, sends the message along the
 * message path and translates the returned status for the calling handler.
 */
#include "commands/comref.h"

#include "commands/runlist.h"
#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/keywords.h"
#include "interpreter/runstatements.h"
#include "interpreter/services.h"
#include "interpreter/valueholder.h"
#include "platform/attention.h"

enum : uint16_t { EE_COMREF_ABORT = 240 };

DzComref::~DzComref() { DzParameter::deletelist(params); }

DzParseStatus DzComref::parse(DzScanner &sp) {
  initpoint(sp);
  if (getparams(sp, params) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_COMREF, sp);
    return PS_ERROR;
  }
  evalparams = DzParameter::someevaluated(params);
  return PS_NORMAL;
}

DzExecStatus DzComref::exec(DzValueHolder &ep) {
  if (Dzattention && msg_checkabort()) {
    Dzexecerrors.addexecerror(EE_COMREF_ABORT, 0, 0);
    return ES_ERROR;
  }
  // When nothing needs evaluating the loop starts at null and is skipped whole.
  for (DzParameter *p = evalparams ? params : nullptr; p != nullptr;
       p = p->next) {
    if (p->evalforcall(ep))
      continue;
    // After a failed evaluation each granted retry evaluates again; the value that finally
    // succeeds is in the holder and must be stored into the parameter by hand.
    do {
      if (!cmd_retry(ep, EE_COMREF_PARAMETER, line, column)) {
        Dzexecerrors.addexecerror(EE_COMREF_PARAMETER, line, column);
        return ES_ERROR;
      }
    } while (!p->eval(ep));
    p->setvalue(ep);
  }
  ep.line = line;
  DzExecStatus st = Dzmessagepathservice->call(ep, ep.object, HT_MESSAGE, name,
                                               params, &cache);
  switch (st) {
  case ES_ERROR:
  case ES_PASS:
  case ES_NOT_HANDLED:
  case ES_NOT_FOUND:
    Dzexecerrors.add(EE_COMREF_HANDLER, line, column, name);
    return ES_ERROR;
  // Exit ends only the called handler, so the caller goes on with its next statement.
  case ES_EXIT_HANDLER:
    return ES_NORMAL;
  default:
    return st;
  }
}

DzStatement *comref_make(DzSlice name) { return new DzComref(name); }

uint8_t cmd_runkind(const DzStatement &s) {
  // The comparison is by exact dynamic type: a class derived from one of these would get
  // RUN_VIRTUAL.
  const std::type_info &t = typeid(s);
  if (t == typeid(DzPut))
    return RUN_PUT;
  if (t == typeid(DzIf))
    return RUN_IF;
  if (t == typeid(DzReturn))
    return RUN_RETURN;
  if (t == typeid(DzComref))
    return RUN_CALL;
  return RUN_VIRTUAL;
}

namespace {
class DzComrefMaker : public DzCommandCallService {
public:
  DzStatement *makecall(DzSlice name) override { return comref_make(name); }
  // A handler's statements, as the base runs them, each through
  // cmd_execstatement.
  DzRunStop runstatements(DzStatement *s, DzValueHolder &vh) override {
    return scr_runstatements<cmd_execstatement>(s, vh);
  }
};
DzComrefMaker commandcallservice;
}  // namespace

void commands_reset_globals() {
  // The installed object has static storage, so the pointer stays valid while the program runs.
  Dzcommandcallservice.install(&commandcallservice);
}
