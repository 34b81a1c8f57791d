// The control structures if, switch and try, and the flow statements
// exit, next, pass, break and throw, which end or redirect the running
// lists through the execution statuses. repeat has its own file.
#ifndef DZ_COMMANDS_CONTROL_H
#define DZ_COMMANDS_CONTROL_H

#include <vector>

#include "interpreter/statement.h"

class DzVariable;
class DzVariableRef;

enum : uint16_t {
  // parse errors
  PE_EXIT = 97,
  PE_EXIT_TO = 98,
  PE_IF_CONDITION = 184,
  PE_IF_EOF = 185,
  PE_IF_STATEMENT = 186,
  PE_IF_SCAN = 187,
  PE_IF_NOT_A_WORD = 188,
  PE_IF_NO_THEN = 189,
  PE_IF_END = 190,
  PE_TRY_CATCH = 219,
  PE_NEXT_NOTHING = 255,
  PE_NEXT_WORD = 256,
  PE_PASS = 269,
  PE_SWITCH_CASE = 409,
  PE_SWITCH_VALUE = 410,
  PE_SWITCH_STATEMENT = 411,
  PE_SWITCH_SCAN = 412,
  PE_SWITCH_NOT_A_WORD = 413,
  PE_SWITCH_END = 414,
  PE_THROW = 419,
  PE_TRY_STATEMENT = 425,
  PE_TRY_SCAN = 426,
  PE_TRY_NOT_A_WORD = 427,
  PE_TRY_END = 428,
  // execution errors
  EE_IF_CONDITION = 252,
  EE_IF_STATEMENT = 253,
  EE_SWITCH_VALUE = 585,
  EE_SWITCH_CASE = 586,
  EE_SWITCH_STATEMENT = 587,
  EE_THROW = 592,
  EE_TRY = 603,
};

class DzIf : public DzStatement {
public:
  ~DzIf() override;
  // Accepts the one-line, next-line, block and mixed layouts.
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *condition = nullptr;
  DzStatement *thenlist = nullptr;
  DzStatement *elselist = nullptr;

private:
  DzParseStatus parsepart(DzScanner &sp, DzStatement *&list, bool thenpart);
  // After the condition failed once: the debugger's retries, else error
  // 252 (false).
  bool retrycondition(DzValueHolder &ep, bool &b);
  // exec's else-if chain from elseif on.
  [[gnu::noinline]] DzExecStatus runchain(DzValueHolder &ep);
  // The status st of the if inner of this one's else-if chain, handed up
  // through the ifs above it.
  DzExecStatus handup(DzValueHolder &ep, DzIf *inner, DzExecStatus st);
  // The else list when it is one if alone ("else if"); learnt once.
  DzIf *elseif = nullptr;
  bool elseifknown = false;
};

class DzSwitch : public DzStatement {
public:
  ~DzSwitch() override;
  DzParseStatus parse(DzScanner &sp) override;
  // Runs the body from the first case whose value equals the switch value
  // (else from default) until break; later cases run on.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *value = nullptr;      // none: compare with "true"
  std::vector<DzExpression *> cases;  // owned
  std::vector<size_t> casestarts;     // body statements before each
  DzStatement *body = nullptr;
  long defaultstart = -1;  // -1: no default

private:
  // exec past a switch without a value that runcondition takes.
  [[gnu::noinline]] DzExecStatus runvalue(DzValueHolder &ep);
  // A switch without a value whose cases are not all fixed: runs from the
  // first case that is true, else from default.
  DzExecStatus runcondition(DzValueHolder &ep);
  // The texts of the cases when every one is fixed (a literal or a
  // constant): the cases are then compared without being evaluated, and
  // the switch value need not be copied. Worked out on the first run.
  std::vector<DzSlice> fixedcases;
  int8_t allfixed = -1;
  // The first statement each case runs (the body's statement after
  // casestarts[i] others), and the default's; worked out on the first run.
  std::vector<DzStatement *> casestatements;
  DzStatement *defaultstatement = nullptr;
  // The value when it names a plain variable (no index), else none.
  DzVariableRef *valueref = nullptr;
  // Where the last fixed comparison of that variable's text led (none:
  // past the end), valid while the variable keeps the stamp it had and
  // caseSensitive is as it was: a state machine's state is written far
  // less often than it is switched on.
  DzVariable *memovariable = nullptr;
  uint64_t memostamp = 0;
  DzStatement *memostatement = nullptr;
  bool memocase = false;
};

class DzTry : public DzStatement {
public:
  ~DzTry() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzStatement *trylist = nullptr;
  DzStatement *catchlist = nullptr;
  DzStatement *finallylist = nullptr;
  DzVariableRef *catchvar = nullptr;
};

// exit repeat (3), exit handler (4), exit switch (5), exit to top (6).
class DzExit : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  int32_t kind = ES_EXIT_HANDLER;
};

class DzNext : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
};

class DzPass : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  uint8_t totop = 0;
};

// break: the default parse; ends the innermost switch.
class DzBreak : public DzStatement {
public:
  DzExecStatus exec(DzValueHolder &ep) override;
};

class DzThrow : public DzStatement {
public:
  ~DzThrow() override;
  DzParseStatus parse(DzScanner &sp) override;
  // The value becomes the fixed text of the execution-error list.
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *value = nullptr;
};

#endif
