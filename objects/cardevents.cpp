// The pointer events a card gets from its stack's window. The card sends
// the message to itself when no control takes the event, so that it
// travels from the card along the message path. Controls under the pointer
// take their share once they handle the pointer themselves.
#include "interpreter/util.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"

// The tool that applies to the card.
static uint16_t cardtool(DzCard *card) {
  DzStack *stack = card->getstack();
  return stack != nullptr ? Dzstackservice->gettool(stack, card) : Dztool;
}

bool DzCard::mousemove(int16_t x, int16_t y) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousemove(x, y);
  messagewithints(Dznametable[MN_MOUSE_MOVE], x, y);
  return false;
}

void DzCard::mouseleave() { message(Dznametable[MN_MOUSE_LEAVE]); }

bool DzCard::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mousedown(which);
  needfocus().grabbed = true;
  if (which != 1) {
    if (which <= 3)
      messagewithint(Dznametable[MN_MOUSE_DOWN], which);
    return which > 3;
  }
  if (cardtool(this) != T_BROWSE)
    return false;
  messagewithstring(Dznametable[MN_MOUSE_DOWN], DzSlice::fromcstr("1"));
  // A release that came before the press was handled is delivered now.
  if (!(Dzbuttonstate & 1)) {
    bool oldlock = Dzlockmessages;
    Dzlockmessages = true;
    mouseup(1);
    Dzlockmessages = oldlock;
  }
  return true;
}

bool DzCard::mouseup(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzObject::mouseup(which);
  if (!isgrabbed())
    return false;
  focus->grabbed = false;
  if (which == 1) {
    if (cardtool(this) == T_BROWSE)
      messagewithstring(Dznametable[MN_MOUSE_UP], DzSlice::fromcstr("1"));
  } else if (which <= 3) {
    messagewithint(Dznametable[MN_MOUSE_UP], which);
  }
  return true;
}

bool DzCard::doubledown(uint16_t which) {
  needfocus().grabbed = true;
  uint16_t tool = cardtool(this);
  if (which == 1) {
    if (tool == T_BROWSE || tool == T_POINTER)
      messagewithstring(Dznametable[MN_MOUSE_DOUBLE_DOWN],
                        DzSlice::fromcstr("1"));
  } else if (which <= 3) {
    messagewithint(Dznametable[MN_MOUSE_DOUBLE_DOWN], which);
  }
  return false;
}

bool DzCard::doubleup(uint16_t which) {
  if (focus != nullptr)
    focus->grabbed = false;
  if (which == 1) {
    if (cardtool(this) == T_BROWSE)
      messagewithstring(Dznametable[MN_MOUSE_DOUBLE_UP],
                        DzSlice::fromcstr("1"));
  } else if (which <= 3) {
    messagewithint(Dznametable[MN_MOUSE_DOUBLE_UP], which);
  }
  return false;
}
