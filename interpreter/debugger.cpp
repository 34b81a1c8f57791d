/*
 * Reports what a running script does to a debugger written in the script language, by sending
 * messages to the object of a value holder. Trace, break and error reports go through dbg_notify,
 * which pushes a context and builds the parameters; dbg_run then sends the message and, if it was
 * handled, waits until Dztracereturn is set. dbg_done and dbg_setvar call dbg_run directly. The
 * flags Dztrace, Dztraceabort and Dztracereturn and the stack Dztracestack carry the debugger's
 * decision back to the paused script.
 */
#include "interpreter/debugger.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "platform/macroman.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {
// What the variables and the expression nodes ask of the debugger.
class DzDebuggerHooks : public DzDebuggerService {
public:
  // Reports the error against the innermost execution context; with no context there is no holder
  // to send from. Dztrace is read after the report, so the answer reflects what the debugger chose
  // during the pause.
  bool debugerror(uint16_t code, uint16_t line, uint16_t column) override {
    if (Dznexeccontexts == 0)
      return false;
    dbg_error(*Dzexeccontexts[Dznexeccontexts - 1], line, column, code);
    return Dztrace;
  }
  void showmessage(DzValueHolder &vh) override { dbg_showmessage(vh); }
};
DzDebuggerHooks debuggerservice;
}  // namespace

static void installhooks() { Dzdebuggerservice.install(&debuggerservice); }

DZ_GLOBALS_DEFINE(debugger, DZ_DEBUGGER_GLOBALS, installhooks)

void dbg_forgetobject(DzObject *obj) {
  // The entry stays in place with a null object, so the count and the indexes of the other
  // breakpoints do not change; dbg_trace skips such entries.
  for (uint16_t i = 0; i < Dznbreakpoints && i < DBG_MAX_BREAKPOINTS; i++)
    if (Dzbreakpoints[i].object == obj)
      Dzbreakpoints[i].object = nullptr;
  if (Dztracedoneobject == obj)
    Dztracedoneobject = nullptr;
}

void dbg_trace(DzValueHolder &vh, uint16_t line, uint16_t pos) {
  // While tracing, each statement is reported anyway, so breakpoints are not looked at and a line
  // does not stop twice.
  if (Dztrace) {
    dbg_notify(vh, nt_message(MN_TRACE), line, pos, 0);
    return;
  }
  for (uint16_t i = 0; i < Dznbreakpoints && i < DBG_MAX_BREAKPOINTS; i++)
    if (Dzbreakpoints[i].object != nullptr &&
        Dzbreakpoints[i].object == vh.object && Dzbreakpoints[i].line == line)
      dbg_notify(vh, nt_message(MN_TRACE_BREAK), line, pos, 0);
}

void dbg_break(DzValueHolder &vh, uint16_t line, uint16_t pos) {
  dbg_notify(vh, nt_message(MN_TRACE_BREAK), line, pos, 0);
}

void dbg_error(DzValueHolder &vh, uint16_t line, uint16_t pos,
               uint16_t errcode) {
  dbg_notify(vh, nt_message(MN_TRACE_ERROR), line, pos, errcode);
  // Raised only after the notify: DzErrorList::add refuses entries while this lock is nonzero, and
  // dbg_run puts the saved locks back at its end.
  Dzerrorlock++;
}

void dbg_done(DzValueHolder &vh) {
  dbg_run(vh, nt_message(MN_TRACE_DONE), nullptr);
}

// A parameter holding a copy of the text.
static DzParameter *textparam(DzSlice s) {
  DzParameter *p = new DzParameter;
  DzValueHolder vh;
  vh.copystring(s.ptr != nullptr ? s.ptr : "", s.len);
  p->setvalue(vh);
  return p;
}

static DzParameter *numberparam(double n) {
  DzParameter *p = new DzParameter;
  DzValueHolder vh;
  vh.setnumber(n);
  p->setvalue(vh);
  return p;
}

void dbg_notify(DzValueHolder &vh, const char *message, uint16_t line,
                uint16_t pos, uint16_t errcode) {
  bool pushed = false;
  // The line is stored in the holder only when its context can be pushed. With 100 contexts in use
  // the message is still sent, but nothing is pushed, and the pop below must then be skipped or it
  // would drop a caller's context.
  if (Dznexeccontexts < DBG_MAX_CONTEXTS) {
    vh.line = line;
    pushed = dbg_pushcontext(vh);
  }
  DzParameter *params = textparam(vh.handler != nullptr ? vh.handler->getname()
                                                        : DzSlice());
  params->next = numberparam(line);
  params->next->next = numberparam(pos);
  if (errcode != 0) {
    Dzexecerrors.add(errcode, line, pos, DzSlice());
    if (vh.object != nullptr) {
      DzValueHolder idvh(vh.object);
      vh.object->getprop(0, P_LONGID, idvh, DzSlice(), false);
      idvh.ownstring();
      Dzexecerrors.add(EE_OBJECT_LONG_ID, 0, 0, idvh.text);
    }
    params->next->next->next = textparam(Dzexecerrors.gettext());
  }
  dbg_run(vh, message, params);
  if (errcode != 0)
    Dzexecerrors.clear();
  // dbg_run leaves the parameters to its caller, so they are freed here, after the pause has
  // ended.
  DzParameter::deletelist(params);
  if (pushed)
    dbg_popcontext();
}

void dbg_run(DzValueHolder &vh, const char *message, DzParameter *params) {
  if (vh.object == nullptr)
    return;
  bool savedexitall = Dzexitall;
  // The message runs with fresh locks; the script's own are put back at the end, whatever the
  // debugger's handlers did to them.
  DzLockState locks;
  util_save_locks(locks);
  util_reset_locks(true);
  bool savedtrace = Dztrace;
  // Tracing is off while the debugger's handlers run, otherwise their own statements would be
  // reported and dbg_run would enter itself again.
  Dztrace = false;
  DzObject *stackobj = nullptr;
  DzStack *stack = Dztracestack != nullptr ? Dztracestack
                                           : vh.object->getstack();
  Dzdebugstack = stack;
  (void)stackobj;
  DzVariable *savedresult = Dzresultvar;
  // The debugger's handlers get a result variable of their own, so the paused script finds its
  // result unchanged.
  Dzresultvar = new DzVariable(DzSlice::fromcstr("Dzdebugresult"), true);
  // Both flags are cleared before the message goes out, so a handler may already set Dztracereturn
  // and the loop below then never waits.
  Dztraceabort = false;
  Dztracereturn = false;
  bool abort = false;
  DzExecStatus status = vh.object->message(message, params, true, false);
  // Any other status means there is no pause, and the abort flag is not looked at.
  if (status == ES_NORMAL) {
    Dzdebugdepth++;
    if (Dzdebugdepth > 1)
      fprintf(stderr, "Debug depth %d\n", Dzdebugdepth);
    while (!Dztracereturn) {
      util_reset_locks(false);
      // Only a display that can deliver events could continue the trace.
      if (Dzscreen == display_inert() || Dzscreen->wait(10.0, true, true))
        break;
    }
    Dzdebugdepth--;
    if (Dztracedoneobject == nullptr)
      Dztracedoneobject = vh.object;
    // Abort wins over continued tracing: it ends in Dzexitall being set below. Otherwise a trace
    // stack that is still set turns tracing on for the script, even if it was off before, as after
    // a breakpoint.
    if (Dztraceabort) {
      Dztraceabort = false;
      abort = true;
    } else if (Dztracestack != nullptr) {
      savedtrace = true;
    }
  }
  Dztrace = savedtrace;
  Dzdebugstack = nullptr;
  delete Dzresultvar;
  Dzresultvar = savedresult;
  util_restore_locks(locks);
  Dzexitall = abort ? true : savedexitall;
}

void dbg_setvar(DzValueHolder &vh, DzVariable &var) {
  bool pushed = dbg_pushcontext(vh);
  DzValueHolder value;
  // Works on a copy, because turning a number into text changes the holder, and the script goes on
  // using the original. An array is sent as empty text.
  value.copyvalue(vh);
  if (value.state == VS_NUMBER)
    value.numbertostring();
  DzParameter *params = numberparam(vh.line);
  params->next = textparam(var.getname());
  params->next->next = textparam(value.state == VS_ARRAY ? DzSlice()
                                                         : value.text);
  dbg_run(vh, nt_message(MN_UPDATE_VARIABLE), params);
  DzParameter::deletelist(params);
  if (pushed)
    dbg_popcontext();
}

// Without a user interface (or while no message-box stack can be shown)
// the text goes to standard output with a final LF.
void dbg_showmessage(DzValueHolder &vh) {
  if (!Dznoui && Dzmessageboxservice->show(vh))
    return;
  if (vh.state == VS_ARRAY)
    return;
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  if (vh.text.len == 0)
    return;
  std::string utf8 = sys_macromantoutf8(
      std::string_view(vh.text.ptr, vh.text.len));
  // The length is known to be nonzero here, so reading the last character is in range. The LF is
  // added after the conversion, and the UTF-8 size is written, as it can exceed the MacRoman
  // length.
  if (vh.text.ptr[vh.text.len - 1] != '\n')
    utf8 += '\n';
  if (Dzstdout != nullptr) {
    sys_write(utf8.data(), 1, utf8.size(), Dzstdout);
    sys_flush(Dzstdout);
  } else {
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
  }
}
