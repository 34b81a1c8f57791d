/*
 * Shows and hides one small label window, driven by two delayed messages the object sends to
 * itself. settip() and settarget() store the text, pointer position and target and start the
 * opening delay; timer() then either opens the window or closes it. opentip() arms the closing
 * message once the label is drawn. The shown flag keeps pointer movement from reopening a tip that
 * was already displayed.
 */
#include "objects/tooltip.h"

#include <cstring>

#include "interpreter/globalprops.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/fonts.h"
#include "objects/nametable.h"
#include "objects/services.h"

DZ_GLOBALS_DEFINE(tooltip, DZ_TOOLTIP_GLOBALS, nullptr)

namespace {
const char *const TIPFONT = "Geneva";
const uint16_t TIPFONTSIZE = 9;
const uint16_t TIPFONTSTYLE = 85;  // plain
const uint8_t TIPCOLOUR[3] = {255, 255, 207};
}  // namespace

DzTooltip::DzTooltip() {
  setname("Tool Tip");
  allowmessages(false);
  DzCard *card = Dztemplatecard != nullptr ? Dztemplatecard->clone(false, false)
                                           : new DzCard;
  card->setid(newid());
  card->allowmessages(false);
  linkcard(card);
}

DzTooltip::~DzTooltip() { cancel(); }

void DzTooltip::cancel() { Dzscreen->cancelmessageobject(this, nullptr); }

void DzTooltip::settarget(int16_t x, int16_t y, DzObject *card) {
  // Dropping the pending messages first makes each pointer move restart the wait. An open tip gets
  // a new closing time instead of an opening one.
  cancel();
  mx = x;
  my = y;
  target = card;
  if (tip == nullptr)
    return;
  if (getopencount() != 0)
    Dzscreen->delaymessage(this, nt_message(MN_INTERNAL2), DZ_TOOLTIP_DURATION);
  else if (!shown && Dztooltipdelay != 0)
    Dzscreen->delaymessage(this, nt_message(MN_INTERNAL), Dztooltipdelay);
}

void DzTooltip::settip(const char *text) {
  // This compares pointers, not characters: equal text at another address counts as a new tip and
  // clears shown.
  if (text == tip)
    return;
  tip = text;
  shown = false;
  // An open tip is replaced at once, without the opening delay, unless its stack is already
  // closing.
  if (getopencount() != 0 && !getstate(CS_STACK_CLOSING)) {
    close();
    if (tip != nullptr)
      opentip();
    else
      cancel();
    return;
  }
  if (tip == nullptr)
    cancel();
  else if (Dztooltipdelay != 0)
    Dzscreen->delaymessage(this, nt_message(MN_INTERNAL), Dztooltipdelay);
}

void DzTooltip::closetip() {
  // shown keeps its value here, so settarget() does not bring back a tip that was already
  // displayed.
  cancel();
  close();
}

void DzTooltip::forgetcontrol(DzObject *object) {
  if (target == object)
    target = nullptr;
}

void DzTooltip::timer(const char *message, DzParameter *params) {
  if (message == nt_message(MN_INTERNAL))
    opentip();
  else
    close();
}

void DzTooltip::opentip() {
  if (tip == nullptr || target == nullptr || Dzdispatcher == nullptr)
    return;
  DzStack *stack = target->getstack();
  // The delay may outlast a focus change, so the stack is checked again when the message arrives.
  if (stack == nullptr || stack->getwindow() == nullptr ||
      (stack->getmode() != STACK_MODE_PALETTE && Dzfocusedstack != stack))
    return;
  setparent(Dzdispatcher);
  font = Dzdispatcher->loadfont(DzSlice::fromcstr(TIPFONT), TIPFONTSIZE,
                                TIPFONTSTYLE);
  uint32_t len = (uint32_t)strlen(tip);
  // Without a font the height is 9 + 3 + 3 = 15.
  int32_t ascent = font != nullptr ? font->ascent : 9;
  int32_t descent = font != nullptr ? font->descent : 3;
  int32_t width = Dzscreen->textwidth(font, tip, len) + 8;
  int32_t height = ascent + descent + 3;
  // Opened for the 16 x 16 square at the pointer, on the screen: below it,
  // or above it when the screen ends first.
  const DzRect &sr = stack->getrect();
  rect.width = (uint16_t)(width > 1 ? width : 1);
  rect.height = (uint16_t)(height > 1 ? height : 1);
  openrect(DzRect{(int16_t)(sr.x + mx), (int16_t)(sr.y + my), 16, 16},
           STACK_MODE_TOOLTIP);
  DzRect where = rect;
  DzColor back;
  // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 207 becomes 53199.
  back.red = (uint16_t)(TIPCOLOUR[0] * 257);
  back.green = (uint16_t)(TIPCOLOUR[1] * 257);
  back.blue = (uint16_t)(TIPCOLOUR[2] * 257);
  back.flags = DZ_COLOR_RGB;
  Dzscreen->alloccolor(back, false);
  Dzdrawservice->drawlabel(getwindow(), DzRect{0, 0, where.width, where.height},
                           back, tip, font, 4, (int16_t)(ascent + descent));
  Dzscreen->delaymessage(this, nt_message(MN_INTERNAL2), DZ_TOOLTIP_DURATION);
  shown = true;
}
