// enable, disable, hilite and unhilite (also dehilite): each sets one
// boolean property of the objects named, or edits the item markers of a
// button's menu lines.
#ifndef DZ_COMMANDS_FLAGCHANGE_H
#define DZ_COMMANDS_FLAGCHANGE_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;

// command chunk [and chunk ...]
class DzFlagChange : public DzStatement {
public:
  DzFlagChange(uint16_t p, bool v) : property(p), value(v) {}
  ~DzFlagChange() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *targets = nullptr;  // owned chain
  uint16_t property;
  bool value;
};

class DzEnable : public DzFlagChange {
public:
  DzEnable();
};
class DzDisable : public DzFlagChange {
public:
  DzDisable();
};
class DzHilite : public DzFlagChange {
public:
  DzHilite();
};
class DzUnhilite : public DzFlagChange {
public:
  DzUnhilite();
};

extern const DzStatementTable Dzflagchangestatements;

#endif
