// The commands that act as the user or animate objects: click and drag
// play the mouse into the default stack's window, type plays keystrokes,
// beep sounds the bell, focus gives a control the keyboard focus, grab
// makes a control follow the mouse while its button is down, move moves
// an object along a path over time, and breakpoint stops in the debugger.
//
// click, drag and type set the engine's record of the pointer and the
// keyboard and call the entry points real events reach, so scripts get
// the same messages as for real input; the saved state comes back after.
#ifndef DZ_COMMANDS_INPUT_H
#define DZ_COMMANDS_INPUT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;

class DzClick : public DzStatement {
public:
  ~DzClick() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *button = nullptr;
  DzExpression *where = nullptr;
  uint16_t modifiers = 0;
};

class DzDrag : public DzStatement {
public:
  ~DzDrag() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *button = nullptr;
  DzExpression *from = nullptr;
  DzExpression *to = nullptr;
  uint16_t modifiers = 0;
};

// (DzType names the globals' type helper, DzBreakpoint a debugger record.)
class DzTypeCommand : public DzStatement {
public:
  ~DzTypeCommand() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *text = nullptr;
  uint16_t modifiers = 0;
};

class DzBeep : public DzStatement {
public:
  ~DzBeep() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *count = nullptr;
};

class DzFocus : public DzStatement {
public:
  ~DzFocus() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
};

class DzGrab : public DzStatement {
public:
  ~DzGrab() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *targets = nullptr;
};

class DzMove : public DzStatement {
public:
  ~DzMove() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
  DzExpression *from = nullptr;
  DzExpression *to = nullptr;
  DzExpression *duration = nullptr;
  DzDelayUnit units = DU_TICKS;
  bool relative = false;
  bool messages = true;
  bool waiting = true;
};

class DzBreakpointCommand : public DzStatement {
public:
  DzExecStatus exec(DzValueHolder &ep) override;
};

extern const DzStatementTable Dzinputstatements;

#endif
