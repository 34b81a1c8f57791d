// Small commands on cards and stacks: push and pop of cards, save of a
// stack (after offering "saveStackRequest" to the scripts) and compact.
#ifndef DZ_COMMANDS_CARDCOMMANDS_H
#define DZ_COMMANDS_CARDCOMMANDS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"

class DzStack;

// push card | push recent card | push <card reference>
class DzPush : public DzStatement {
public:
  ~DzPush() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
  bool recent = false;
};

// pop card [after|before|into container]
class DzPop : public DzStatement {
public:
  ~DzPop() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  uint16_t prep = 0;  // after 1, before 4, into 7; 0: go to the card
  DzChunk *dest = nullptr;
};

// save stack [as file]
class DzSave : public DzStatement {
public:
  ~DzSave() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
  DzExpression *filename = nullptr;
};

// compact stack
class DzCompact : public DzStatement {
public:
  ~DzCompact() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
};

// Offers "saveStackRequest" to the stack's current card; when no handler
// keeps it, writes the stack's main stack (to file, or its own file when
// empty), the reason of a failure going into the result.
void cmd_requestsave(DzStack *stack, DzSlice file);
// Deletes the card groups (not backgrounds) that no card of the stack or
// of its substacks holds.
void cmd_compactstack(DzStack *stack);

extern const DzStatementTable Dzcardstatements;

#endif
