// The stack's own keys: what a key does when the current card and its
// controls let it pass. The edit keys copy, cut, delete, paste and undo
// the selected objects; Return and Enter press the card's default button;
// the arrow keys move the selected controls under the pointer tool and
// otherwise go to other cards while navigationArrows is on.
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/clipboard.h"
#include "objects/control.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/undo.h"

namespace {

enum : uint32_t {
  KEY_BACKSPACE = 0xff08,
  KEY_RETURN = 0xff0d,
  KEY_LEFT = 0xff51,
  KEY_UP = 0xff52,
  KEY_RIGHT = 0xff53,
  KEY_DOWN = 0xff54,
  KEY_INSERT = 0xff63,
  KEY_ENTER = 0xff8d,
  KEY_DELETE = 0xffff,
  KEY_COPY = 0x1004ff02,
  KEY_CUT = 0x1004ff03,
  KEY_PASTE = 0x1004ff04,
  KEY_UNDO = 0x1004ff65,
};

enum Action { NONE, COPY, CUT, DELETE, PASTE, UNDO };

// The deepest window mode in which the arrow keys still go to other cards.
enum : uint16_t { LAST_ARROW_MODE = 6, LOOK_MOTIF = 2 };

bool run(Action action) {
  switch (action) {
  case COPY:
    if (!Dzclipboardimageservice->editselection(
            DzClipboardImageService::SEL_COPY))
      Dzselected.copy();
    return true;
  case CUT:
    if (!Dzclipboardimageservice->editselection(
            DzClipboardImageService::SEL_CUT))
      Dzselected.cut();
    return true;
  case DELETE:
    if (!Dzclipboardimageservice->editselection(
            DzClipboardImageService::SEL_DELETE))
      Dzselected.del();
    return true;
  case PASTE: {
    Dzdefaultstack = Dzfrontstack;
    DzObject *pasted = nullptr;
    Dzclipboarddata.paste(pasted);
    return true;
  }
  case UNDO:
    Dzundolist.undo();
    return true;
  case NONE:
    break;
  }
  return false;
}

// Under the pointer tool the arrow keys move the selected controls of the
// stack by one pixel, or by the grid's step while the grid is on, as a
// drag of the selection would; "moveControl" goes to the first of them.
bool nudge(DzStack *stack, uint32_t key) {
  DzControl *first = DzControl::ascontrol(Dzselected.getfirst());
  if (first == nullptr || first->getstack() != stack ||
      stack->gettool(first) != T_POINTER)
    return false;
  int16_t step = (int16_t)(Dzgrid && Dzgridsize > 1 ? Dzgridsize : 1);
  int16_t dx = key == KEY_LEFT ? -step : key == KEY_RIGHT ? step : 0;
  int16_t dy = key == KEY_UP ? -step : key == KEY_DOWN ? step : 0;
  const DzRect &r = first->getrect();
  int16_t x = r.x, y = r.y;
  Dzselected.startmove(x, y, false);
  Dzselected.continuemove((int16_t)(x + dx), (int16_t)(y + dy));
  if (Dzselected.endmove())
    first->message(nt_message(MN_MOVE_CONTROL));
  return true;
}

}  // namespace

bool DzStack::keyaction(uint32_t key) {
  bool shift = (Dzmodifierstate & MS_SHIFT) != 0;
  bool command = (Dzmodifierstate & MS_COMMAND) != 0;
  bool option = (Dzmodifierstate & MS_OPTION) != 0;
  switch (key) {
  case KEY_INSERT:
    return run(shift ? PASTE : COPY);
  case KEY_BACKSPACE:
    return run(option ? UNDO : DELETE);
  case KEY_DELETE:
    return run(option ? UNDO : shift ? CUT : DELETE);
  case KEY_COPY:
    return run(COPY);
  case KEY_CUT:
    return run(CUT);
  case KEY_PASTE:
    return run(PASTE);
  case KEY_UNDO:
    return run(UNDO);
  case KEY_RETURN:
  case KEY_ENTER: {
    if (command || option)
      return false;
    DzControl *button = DzControl::ascontrol(getcurcard()->getdefaultbutton());
    if (button == nullptr)
      return false;
    button->activate(false, key);
    return true;
  }
  case KEY_LEFT:
  case KEY_RIGHT:
  case KEY_UP:
  case KEY_DOWN: {
    if (nudge(this, key))
      return true;
    if (getmode() > LAST_ARROW_MODE || !Dznavigationarrows)
      return false;
    if (key == KEY_LEFT || key == KEY_RIGHT) {
      uint16_t code = key == KEY_LEFT ? (command ? CT_FIRST : CT_PREV)
                                      : (command ? CT_LAST : CT_NEXT);
      setcard(getcard(code, DzSlice(), CT_CARD), true, false);
    } else if (Dzrecentcards != nullptr) {
      if (command)
        Dzrecentcards->gorecent(key == KEY_UP);
      else
        Dzrecentcards->gorelative(key == KEY_UP ? -1 : 1);
    }
    return true;
  }
  default:
    break;
  }
  if (Dzlookandfeel != LOOK_MOTIF && command && key < 256) {
    switch (key | 0x20) {
    case 'c':
      return run(COPY);
    case 'v':
      return run(PASTE);
    case 'x':
      return run(CUT);
    case 'z':
      return run(UNDO);
    default:
      break;
    }
  }
  return false;
}
