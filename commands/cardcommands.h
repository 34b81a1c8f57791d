// Small commands on cards and stacks: push and pop of cards, save of a
// stack (after offering "saveStackRequest" to the scripts) and compact.
#ifndef DZ_COMMANDS_CARDCOMMANDS_H
#define DZ_COMMANDS_CARDCOMMANDS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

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

extern const DzStatementTable Dzcardstatements;

#endif
