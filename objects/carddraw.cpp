// The card's drawing: what lies under its controls (the stack's
// background, its own), its controls in layer order, and its border.
#include "interpreter/globalprops.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/drawcontext.h"
#include "objects/stack.h"

// Paints the dirty part of the card from back to front, within a layer opened and closed here
// unless only the controls are asked for; even then the opaque fill and the border are drawn.
uint16_t DzCard::getborderwidth() const {
  return (flags & F_SHOW_BORDER) ? borderwidth : 0;
}

void DzCard::draw(DzDrawContext *dc, const DzRect &dirty, bool controlsonly) {
  if (!controlsonly) {
    // The stack's fill is needed first when the card may let it show through.
    if (blendlevel != 100 || ink != 3 || !(flags & F_OPAQUE)) {
      DzStack *stack = getstack();
      uint16_t mode = stack->getmode();
      stack->setforeground(dc, 1, false,
                           Dzlookandfeel == 5 && (mode == 9 || mode == 11));
      dc->fillrect(dirty);
    }
    // The product is an int until the cast, so a blendlevel of 50 gives 12750 / 100 = 127.
    dc->setopacity((uint8_t)(255 * blendlevel / 100));
    dc->setfunction(ink);
    dc->beginlayer(ink != 3);
  }
  if (flags & F_OPAQUE) {
    setforeground(dc, 1, false);
    dc->fillrect(dirty);
  }
  if (controls != nullptr) {
    DzControlRef *ref = controls;
    do {
      DzObject *c = ref->getcontrol();
      if (c != nullptr)
        static_cast<DzControl *>(c)->drawinto(dc, dirty);
      ref = ref->nextref();
    } while (ref != controls);
  }
  // The controls drew into this same context, so the border sets its own state again.
  dc->setopacity(255);
  dc->setfunction(3);
  dc->setclip(dirty);
  uint16_t width = getborderwidth();
  DzRect inner = util_inset_rect(rect, (int16_t)width);
  // A dirty area wholly inside the inset rectangle touches no border.
  if (width != 0 && !util_rect_in_rect(dirty, inner)) {
    if (flags & F_3D)
      draw3dborder(dc, rect, 0, width);
    else
      drawborder(dc, rect, width);
  }
  if (!controlsonly) {
    dc->endlayer();
    dc->setopacity(255);
    dc->setfunction(3);
  }
}
