// The debugger hooks: the engine has no debugger of its own; a debugger
// written in the language is told what happens by messages ("trace",
// "traceBreak", "traceError", "traceDone", "updateVariable") and the traced
// script waits in a nested event loop until it lets it go on. Also the
// message-box output and the stack of execution contexts.
#ifndef DZ_INTERPRETER_DEBUGGER_H
#define DZ_INTERPRETER_DEBUGGER_H

#include <cstdint>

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
};

extern bool Dztrace;
extern DzStack *Dztracestack;
extern bool Dztraceabort;
extern bool Dztracereturn;
extern DzStack *Dzdebugstack;
extern int16_t Dzdebugdepth;
extern DzObject *Dztracedoneobject;
extern DzBreakpoint Dzbreakpoints[DBG_MAX_BREAKPOINTS];
extern uint16_t Dznbreakpoints;
extern DzValueHolder *Dzexeccontexts[DBG_MAX_CONTEXTS];
extern uint16_t Dznexeccontexts;
extern int16_t Dzdebugcontext;     // -1: none chosen
extern DzStack *Dzmessageboxstack;

// The debugger is active while tracing or while breakpoints are set.
inline bool dbg_active() { return Dztrace || Dznbreakpoints != 0; }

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
bool dbg_pushcontext(DzValueHolder &vh);
void dbg_popcontext();
// Every breakpoint that names the object loses its object.
void dbg_forgetobject(DzObject *obj);

// Installs the debugger service of the variables and expression nodes
// (Dzdebuggerservice) and resets the state.
void debugger_reset_globals();

#endif
