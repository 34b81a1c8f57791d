// The hide and show commands: an object becomes invisible or visible,
// through its visible property or, with a visual effect, directly while
// the effect plays over it; show may also move it first. They also show
// and hide the message box, the menu bar and the taskbar, switch the
// outlines of groups, and show steps through a number of cards.
#ifndef DZ_COMMANDS_SHOWHIDE_H
#define DZ_COMMANDS_SHOWHIDE_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;
class DzVisual;

// What hide and show act on.
enum DzShowForm : int32_t {
  SF_ALL_CARDS = 1,
  SF_OBJECT = 2,
  SF_CARDS = 5,  // a number of cards
  SF_GROUPS = 6,
  SF_MARKED_CARDS = 7,
  SF_MENUBAR = 8,
  SF_MESSAGE_BOX = 9,
  SF_CARD_WINDOW = 10,  // card or background window
  SF_PICTURE = 11,
  SF_TASKBAR = 12,
};

// hide object [with] [visual] [effect] ...; hide groups | menubar |
// taskbar | message box | card picture ...
class DzHide : public DzStatement {
public:
  ~DzHide() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  int32_t form = SF_OBJECT;
  DzChunk *target = nullptr;  // owned
  bool cardpicture = false;
  DzVisual *effect = nullptr;  // owned
};

// show object [at point] [with] [visual] [effect] ...; show n cards;
// show all | marked cards; show groups | menubar | taskbar | message box
class DzShow : public DzStatement {
public:
  ~DzShow() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExecStatus showobject(DzValueHolder &ep);
  DzExecStatus showcards(DzValueHolder &ep);

  int32_t form = SF_OBJECT;
  bool cardpicture = false;
  DzChunk *target = nullptr;   // owned
  DzExpression *at = nullptr;  // owned
  DzVisual *effect = nullptr;  // owned
};

extern const DzStatementTable Dzshowhidestatements;

#endif
