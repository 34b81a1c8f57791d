// The call of a command handler by name: what a statement line becomes
// when its first word is no command keyword ("foo 1, 2").
#ifndef DZ_COMMANDS_COMREF_H
#define DZ_COMMANDS_COMREF_H

#include "interpreter/statement.h"

class DzComref : public DzStatement {
public:
  // The name borrows the script text, which outlives its parsed handlers.
  explicit DzComref(DzSlice n) : name(n) {}
  // Deletes the parameter list.
  ~DzComref() override;
  // The comma-separated parameters; error 395 after the list's own.
  DzParseStatus parse(DzScanner &sp) override;
  // Evaluates every parameter that names no variable once, then offers the
  // message to the front scripts and the message path from the running
  // handler's object. No handler, or a failing one, is error 573.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzSlice name;
  DzParameter *params = nullptr;
  DzCallCache cache;
  // Some parameter must be evaluated before the call (see
  // DzParameter::someevaluated).
  bool evalparams = true;
};

// A new, unparsed handler call named by the slice.
DzStatement *comref_make(DzSlice name);

// Installs the handler-call maker for the handler parser
// (Dzcommandcallservice).
void commands_reset_globals();

#endif
