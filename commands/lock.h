// The lock and unlock commands: they set and clear the engine's lock
// settings (screen, a nesting count, and messages, moves, recent, cursor,
// menus, error dialogs, colormap). The run loop clears them after each
// event. unlock screen may play a visual effect when the last lock ends.
#ifndef DZ_COMMANDS_LOCK_H
#define DZ_COMMANDS_LOCK_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzVisual;

// Codes of the lock words.
enum DzLockCode : uint16_t {
  LC_NONE = 0,
  LC_COLORMAP = 1,
  LC_CURSOR = 2,
  LC_ERRORDIALOGS = 3,
  LC_MENUS = 4,
  LC_MESSAGES = 5,
  LC_MOVES = 6,
  LC_RECENT = 7,
  LC_SCREEN = 8,
};

// lock word
class DzLock : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  uint16_t which = LC_NONE;
};

// unlock word; unlock screen [with] [visual] effect
class DzUnlock : public DzStatement {
public:
  ~DzUnlock() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  uint16_t which = LC_NONE;
  DzVisual *effect = nullptr;  // owned; only for screen
};

extern const DzStatementTable Dzlockstatements;

#endif
