// The debugger hooks: the engine has no debugger of its own; a debugger
// written in the language is told what happens by messages ("trace",
// "traceBreak", "traceError", "traceDone", "updateVariable") and the traced
// script waits in a nested event loop until it lets it go on. Also the
// message-box output and the stack of execution contexts.
#ifndef DZ_INTERPRETER_DEBUGGER_H
#define DZ_INTERPRETER_DEBUGGER_H

#include <cstdint>

#include "platform/attention.h"
#include "platform/globaltable.h"

class DzObject;
class DzParameter;
class DzStack;
class DzValueHolder;
class DzVariable;

enum : uint16_t {
  DBG_MAX_BREAKPOINTS = 100,
  DBG_MAX_CONTEXTS = 100,
};

struct DzBreakpoint {
  DzObject *object = nullptr;
  uint32_t line = 0;

  bool operator==(const DzBreakpoint &o) const {
    return object == o.object && line == o.line;
  }
};

// The debugger's state. A reset also installs the message-box hook of the
// variables and the parser's error hook.
#define DZ_DEBUGGER_GLOBALS(V, O, K)                                           \
  V(DzAlert<bool>, Dztrace, false)                                             \
  V(DzStack *, Dztracestack, nullptr)                                          \
  V(bool, Dztraceabort, false)                                                 \
  V(bool, Dztracereturn, true)                                                 \
  V(DzStack *, Dzdebugstack, nullptr)                                          \
  V(int16_t, Dzdebugdepth, 0)                                                  \
  V(DzObject *, Dztracedoneobject, nullptr)                                    \
  V(DzType<DzBreakpoint[DBG_MAX_BREAKPOINTS]>, Dzbreakpoints, {})              \
  V(DzAlert<uint16_t>, Dznbreakpoints, 0)                                      \
  V(DzType<DzValueHolder *[DBG_MAX_CONTEXTS]>, Dzexeccontexts, {})             \
  V(uint16_t, Dznexeccontexts, 0)                                              \
  V(int16_t, Dzdebugcontext, -1) /* -1: none chosen */                         \
  V(DzStack *, Dzmessageboxstack, nullptr)                                     \
  V(bool, Dzwatching, false) /* the watchedVariables list has an entry */
DZ_GLOBALS_DECLARE(debugger, DZ_DEBUGGER_GLOBALS)

// The debugger is active while tracing or while breakpoints are set.
inline bool dbg_active() { return Dztrace || Dznbreakpoints != 0; }
// Whether a store must go by the debugger's watch: a plain flag, as every
// store of a variable asks.
inline bool dbg_watching() { return Dzwatching; }

// Statement hook: "trace" when tracing, else "traceBreak" once for every
// breakpoint on the holder's object and this line.
void dbg_trace(DzValueHolder &vh, uint16_t line, uint16_t pos);
// The breakpoint command: "traceBreak".
void dbg_break(DzValueHolder &vh, uint16_t line, uint16_t pos);
// "traceError" with the error list; then no further error is recorded
// until the end of the event.
void dbg_error(DzValueHolder &vh, uint16_t line, uint16_t pos,
               uint16_t errcode);
// "traceDone" with no parameters.
void dbg_done(DzValueHolder &vh);
// "updateVariable" for a watched variable that changed.
void dbg_setvar(DzValueHolder &vh, DzVariable &var);
// Builds the parameters (handler name, line, column, and with an error
// code the error list) and sends the message.
void dbg_notify(DzValueHolder &vh, const char *message, uint16_t line,
                uint16_t pos, uint16_t errcode);
// Sends the message to the holder's object and pauses while a handler
// took it. The parameters stay the caller's.
void dbg_run(DzValueHolder &vh, const char *message, DzParameter *params);
// Puts the holder's value into the message box (standard output without a
// user interface, with a final LF added when missing; empty prints nothing).
void dbg_showmessage(DzValueHolder &vh);

// Execution contexts: push when there is room (true when pushed).
inline bool dbg_pushcontext(DzValueHolder &vh) {
  if (Dznexeccontexts >= DBG_MAX_CONTEXTS)
    return false;
  Dzexeccontexts[Dznexeccontexts++] = &vh;
  return true;
}
inline void dbg_popcontext() {
  if (Dznexeccontexts != 0)
    Dznexeccontexts--;
}
// The same for a run that ends where it started: enter gives the count of
// contexts before, which leave sets again (every push and pop in between
// came in pairs).
inline uint16_t dbg_entercontext(DzValueHolder &vh) {
  uint16_t n = Dznexeccontexts;
  dbg_pushcontext(vh);
  return n;
}
inline void dbg_leavecontext(uint16_t n) { Dznexeccontexts = n; }
// Every breakpoint that names the object loses its object.
void dbg_forgetobject(DzObject *obj);

#endif
