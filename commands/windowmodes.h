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

  // How opening the window went.
  enum OpenOutcome {
    OPEN_DONE,         // opened (or a bad mode): cursors are reset
    OPEN_NOTHING,      // no menu to open: nothing more is done
    OPEN_FAILED,       // an error was recorded
    OPEN_INTERRUPTED,  // a signal ended a menu: the default stack is left
  };
  // The stack the command names: the object when it is a stack, else the
  // stack of that name seen from from (none: not found). False when the
  // name fails.
  bool findstack(DzValueHolder &ep, DzObject *obj, DzStack *from,
                 DzStack *&stack);
  // Opens the stack in the command's mode.
  OpenOutcome openwindow(DzValueHolder &ep, DzStack *from, DzStack *stack);
  // A sheet over its parent, or a drawer on the side of its parent; false
  // after recording the error of a bad parent.
  bool opensheet(DzValueHolder &ep, DzStack *from, DzStack *stack,
                 DzRect where);
  // A drawer's side and alignment from the at and aligned clauses.
  void drawerplace(DzValueHolder &ep, uint16_t &position, uint16_t &alignment);
  // A pulldown, popup or option menu of the target object.
  OpenOutcome openmenu(DzValueHolder &ep, DzStack *stack);
  // Resets the cursor of the stack and of the stack under the pointer when
  // a script changed it while the window was open.
  static void resetcursors(DzStack *stack);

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
