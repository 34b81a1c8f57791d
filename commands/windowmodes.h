// The window-mode commands: toplevel, modeless, palette, modal, sheet,
// drawer, pulldown, popup and option open a stack in a window of that mode
// (modal and sheet hold the handler until the stack closes); popup also
// pops up the menu of a button.
#ifndef DZ_COMMANDS_WINDOWMODES_H
#define DZ_COMMANDS_WINDOWMODES_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"

class DzStack;

// Where a dialog or window opens: over the default stack when it is open
// (or no stack is in front), else over the front stack; with neither,
// where the stack itself is.
DzRect subwindow_placement(DzStack *stack);

class DzSubwindow : public DzStatement {
public:
  explicit DzSubwindow(uint16_t mode) : mode(mode) {}
  ~DzSubwindow() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  // The parent of a sheet or drawer (none: no parent); false after
  // recording the error.
  bool getparent(DzValueHolder &ep, DzStack *from, DzStack *target,
                 DzStack *&parent);
  // A popup's point into the pointer position; false after recording the
  // error.
  bool setpoint(DzValueHolder &ep);
  DzExecStatus execbutton(DzValueHolder &ep, DzObject *button);

  DzChunk *target = nullptr;
  DzExpression *parentexp = nullptr;
  DzExpression *at = nullptr;
  DzExpression *aligned = nullptr;
  bool thisstack = false;
  uint16_t mode;
};

// One class per command, differing only in the mode.
template <uint16_t M> class DzWindowMode : public DzSubwindow {
public:
  DzWindowMode() : DzSubwindow(M) {}
};
using DzTopLevel = DzWindowMode<1>;
using DzModeless = DzWindowMode<3>;
using DzPalette = DzWindowMode<4>;
using DzModal = DzWindowMode<5>;
using DzSheet = DzWindowMode<6>;
using DzPulldown = DzWindowMode<7>;
using DzPopup = DzWindowMode<8>;
using DzOption = DzWindowMode<9>;
using DzDrawer = DzWindowMode<13>;

extern const DzStatementTable Dzwindowmodestatements;

#endif
