// Small commands on cards and stacks: push and pop of cards, and compact.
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

// compact stack
class DzCompact : public DzStatement {
public:
  ~DzCompact() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
};

// Deletes the card groups (not backgrounds) that no card of the stack or
// of its substacks holds.
void cmd_compactstack(DzStack *stack);

extern const DzStatementTable Dzcardstatements;

#endif
