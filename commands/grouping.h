// The commands that regroup objects: group makes a group of controls on a
// card, ungroup dissolves one, place puts a background group on a card.
// Their group service also takes a background off a card (remove).
#ifndef DZ_COMMANDS_GROUPING_H
#define DZ_COMMANDS_GROUPING_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;

enum : uint16_t {
  PE_PLACE_GROUP = 272,
  PE_PLACE_CARD = 273,
  EE_GROUP_TARGET = 238,  // not found, not a control, or not on a card
  EE_PLACE_HELD = 386,    // another stack's card, or it holds the group
  EE_PLACE_NO_GROUP = 387,
  EE_PLACE_NO_CARD = 388,
  EE_PLACE_NOT_GROUP = 389,
  EE_PLACE_NOT_CARD = 390,
  EE_UNGROUP_NOT_FOUND = 606,
  EE_UNGROUP_NOT_GROUP = 607,
};

// group [chunk [, chunk ...]]
class DzGroupStatement : public DzStatement {
public:
  ~DzGroupStatement() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *targets = nullptr;  // chained through next
};

// ungroup [group]
class DzUngroup : public DzStatement {
public:
  ~DzUngroup() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
};

// place group {preposition} card
class DzPlace : public DzStatement {
public:
  ~DzPlace() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *group = nullptr;
  DzChunk *card = nullptr;
};

extern const DzStatementTable Dzgroupingstatements;

// Installs the group service of the commands (part of the reset).
void grouping_reset_globals();

#endif
