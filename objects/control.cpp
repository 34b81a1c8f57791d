#include "objects/control.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_objectname.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/objectprops.h"
#include "objects/stack.h"
#include "objects/tooltip.h"

DZ_GLOBALS_DEFINE(control, DZ_CONTROL_GLOBALS, nullptr)

// State bits a control keeps when it opens again: messages blocked, the
// stack's focus bit and the selection.
enum : uint32_t { CS_CONTROL_KEPT = 0x1 | 0x2 | CS_SELECTED };

DzControl::DzControl() {
  rect.x = -1;
  rect.y = -1;
  rect.width = 128;
  rect.height = 32;
}

DzControl::DzControl(const DzControl &src) : DzObject(src) {
  for (int i = 0; i < 4; i++)
    margins[i] = src.margins[i];
}

DzControl::~DzControl() {
  if (Dzmousecontrol == this)
    Dzmousecontrol = nullptr;
  // The tooltip never keeps a text that goes.
  if (Dztooltip != nullptr && tooltip != nullptr &&
      Dztooltip->gettip() == tooltip.get())
    Dztooltip->settip(nullptr);
  Dzscreen->stopmove(this, false);
}

void DzControl::open() {
  if (opened == 0)
    state &= CS_CONTROL_KEPT;
  DzObject::open();
}

void DzControl::setrect(const DzRect &r) {
  rect = r;
  // A group's own scrollbar is laid out by the group's size, never the
  // other way round: only children make the group grow.
  DzGroup *g = getgroup();
  if (g != nullptr && g->getscrollbar(false) != this &&
      g->getscrollbar(true) != this)
    g->computeminrect();
}

DzGroup *DzControl::getgroup() const {
  return parent != nullptr && parent->gettype() == CT_GROUP
             ? static_cast<DzGroup *>(parent)
             : nullptr;
}

DzCard *DzControl::getownercard() {
  DzObject *p = parent;
  while (p != nullptr && p->gettype() == CT_GROUP)
    p = p->getparent();
  if (p != nullptr && p->gettype() == CT_CARD)
    return static_cast<DzCard *>(p);
  DzStack *stack = getstack();
  return stack != nullptr ? stack->getcurcard() : nullptr;
}

bool DzControl::hasmargins() const {
  for (int16_t m : margins)
    if (m != CONTROL_DEFAULT_MARGIN)
      return true;
  return false;
}

// ---- Lookups -------------------------------------------------------------

static bool typematches(uint16_t type, uint16_t mine) {
  return type == mine || type == 46;
}

DzControl *DzControl::clone(bool attach, uint16_t placement) {
  (void)attach;
  (void)placement;
  fprintf(stderr, "Control: ERROR tried to clone control id %u\n", id);
  return nullptr;
}

DzControl *DzControl::findnum(uint16_t type, uint32_t &counter) {
  if (!typematches(type, gettype()))
    return nullptr;
  if (counter == 0)
    return this;
  counter--;
  return nullptr;
}

DzControl *DzControl::findname(uint16_t type, DzSlice findname) {
  if (typematches(type, gettype()) &&
      util_match_object_name(findname, gettype(), DzSlice::fromcstr(getname())))
    return this;
  return nullptr;
}

DzControl *DzControl::findid(uint16_t type, uint32_t findid, bool alt) {
  if (typematches(type, gettype()) &&
      (findid == id || (alt && findid == altid)))
    return this;
  return nullptr;
}

bool DzControl::count(uint16_t type, DzControl *stop, uint32_t &counter) {
  if (typematches(type, gettype()))
    counter++;
  return stop == this;
}

void DzControl::changestack(DzStack *oldstack) {
  DzStack *stack = getstack();
  if (!(flags & F_FONT) || oldstack == nullptr || stack == nullptr ||
      stack == oldstack)
    return;
  const char *fname;
  uint16_t size, style;
  oldstack->getfontattrs(fontindex, fname, size, style);
  fontindex = stack->addfont(fname, size, style);
}

void DzControl::giveids(DzStack *stack) {
  if (id == 0)
    id = stack->newid();
}

void DzControl::newmessage() {
  const DzControlKind *kind = controlkinds_of(this);
  if (kind != nullptr && kind->newmessage != nullptr)
    message(kind->newmessage);
}

// ---- Placing and deleting --------------------------------------------------

void DzControl::attach(uint16_t placement) {
  DzStack *stack = getstack();
  if (placement == PLACE_CENTER && rect.x == -1 && rect.y == -1 &&
      stack != nullptr)
    rect = util_center_rect(stack->getcurcard()->getrect(), rect);
  else if (placement == PLACE_DUPLICATE) {
    rect.x = (int16_t)(rect.x + Dzduplicateoffset);
    rect.y = (int16_t)(rect.y + Dzduplicateoffset);
  }
  DzCard *card = parent != nullptr && parent->gettype() == CT_CARD
                     ? static_cast<DzCard *>(parent)
                     : nullptr;
  if (stack != nullptr)
    giveids(stack);
  if (parent != nullptr && parent->gettype() == CT_GROUP) {
    static_cast<DzGroup *>(parent)->appendcontrol(this);
  } else if (stack != nullptr) {
    if (card == nullptr)
      card = stack->getcurcard();
    setparent(card);
    stack->appendcontrol(this);
    card->newcontrol(this, true);
  }
  newmessage();
}

bool DzControl::del() {
  DzStack *stack = getstack();
  const char *why = parent == nullptr  ? "the object has no owner"
                    : scriptdepth != 0 ? "a handler of the object is running"
                    : stack != nullptr && stack->getflag(F_STACK_CANT_MODIFY)
                        ? "its stack is cantModify"
                        : nullptr;
  if (why != nullptr) {
    Dzexecerrors.add(EE_OBJECT_CANT_DELETE, 0, 0, DzSlice::fromcstr(why));
    return false;
  }
  // The kind's delete message; a group is also a background.
  const DzControlKind *kind = controlkinds_of(this);
  if (kind != nullptr && kind->deletemessage != nullptr) {
    message(kind->deletemessage);
    if (gettype() == CT_GROUP)
      message(nt_message(MN_DELETE_BACKGROUND));
  }
  // A handler of the message may have moved or deleted the control's
  // owner; it leaves whatever owner it has now.
  if (parent == nullptr)
    return true;
  switch (parent->gettype()) {
  case CT_CARD: {
    DzCard *card = static_cast<DzCard *>(parent);
    bool purged = card->refspurged();
    if (!card->removecontrol(this, false, true))
      return false;
    if (stack != nullptr)
      stack->removecontrol(this);
    // A control outside groups lies on this card alone: the card's other
    // references still find what they found, unless one held its id too.
    if (purged && gettype() != CT_GROUP && !card->hascontrolid(id))
      card->keeppurged();
    break;
  }
  case CT_GROUP:
    static_cast<DzGroup *>(parent)->removecontrol(this, true);
    break;
  case CT_STACK:
    static_cast<DzStack *>(parent)->removecontrol(this);
    break;
  default:
    break;
  }
  return true;
}

// ---- Properties ------------------------------------------------------------

struct DzControlProps {
  using Call = DzObjectPropCall<DzControl>;

  // "4" when all four are equal, else left, top, right, bottom.
  static bool getmargins(Call &c, DzValueHolder &vh) {
    const int16_t *m = c.object.margins;
    if (m[0] == m[1] && m[1] == m[2] && m[2] == m[3]) {
      vh.setinteger(m[0]);
      return true;
    }
    char buf[48];
    snprintf(buf, sizeof buf, "%d,%d,%d,%d", m[0], m[2], m[1], m[3]);
    objectprops_setcstring(vh, buf);
    return true;
  }
  static bool setmargins(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    int16_t *m = c.object.margins;
    int16_t one, l, t, r, b;
    if (util_text_to_int16(text, one)) {
      m[0] = m[1] = m[2] = m[3] = one;
    } else if (util_text_to_rect(text, l, t, r, b)) {
      m[0] = l;
      m[2] = t;
      m[1] = r;
      m[3] = b;
    } else {
      return objectprops_error(EE_CONTROL_BAD_MARGIN, &vh);
    }
    return true;
  }
  // Slot of the single margin properties: left, right, top, bottom.
  static int slot(uint16_t which) { return which - P_LEFTMARGIN; }
  static bool getmargin(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.margins[slot(c.which)]);
    return true;
  }
  static bool setmargin(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!util_text_to_int16(objectprops_text(vh), v))
      return objectprops_error(EE_CONTROL_BAD_MARGIN, &vh);
    c.object.margins[slot(c.which)] = v;
    return true;
  }

  // The card the properties count on: the card the reference named when
  // the control lies on it (a background group's parent is whichever of
  // its cards is shown), else the one it lies on, else the named one.
  static DzCard *cardof(Call &c) {
    uint32_t n;
    if (c.parid != 0)
      if (DzCard *named = c.object.getcard(c.parid))
        if (named->count(CT_LAYER, 0, &c.object, n))
          return named;
    DzObject *p = c.object.parent;
    while (p != nullptr && p->gettype() == CT_GROUP)
      p = p->getparent();
    if (p != nullptr && p->gettype() == CT_CARD)
      return static_cast<DzCard *>(p);
    return c.object.getcard(c.parid);
  }
  // The number among the card's controls of the same type, or among all
  // (the layer); 0 without a parent or off the card. Under HyperCard
  // addressing the number is counted within the control's layer, the
  // card's own controls or the background's, as a number addresses it.
  static uint32_t position(Call &c, uint16_t type) {
    DzCard *card = c.object.parent != nullptr ? cardof(c) : nullptr;
    if (card == nullptr)
      return 0;
    uint16_t layer = 0;
    if (card->addressinglayer(type, 0) != 0) {
      const DzControl *top = &c.object;
      while (top->getgroup() != nullptr)
        top = top->getgroup();
      layer = top->gettype() == CT_GROUP &&
                      static_cast<const DzGroup *>(top)->isbackground()
                  ? CT_BACKGROUND
                  : CT_CARD;
    }
    uint32_t n = 0;
    if (!card->count(type, layer, &c.object, n))
      return 0;
    return n;
  }
  static bool getnumber(Call &c, DzValueHolder &vh) {
    vh.setunsigned(position(c, c.object.gettype()));
    return true;
  }
  static bool getlayer(Call &c, DzValueHolder &vh) {
    vh.setunsigned(position(c, CT_LAYER));
    return true;
  }
  // "top" is the highest layer, "bottom" the first.
  static bool setlayer(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    int16_t layer;
    if (text.len == 3 && strncasecmp(text.ptr, "top", 3) == 0)
      layer = 32767;
    else if (text.len == 6 && strncasecmp(text.ptr, "bottom", 6) == 0)
      layer = 1;
    else if (!util_text_to_int16(text, layer))
      return objectprops_error(EE_OBJECT_BAD_LAYER, &vh);
    DzCard *card = c.object.parent != nullptr ? cardof(c) : nullptr;
    if (card == nullptr || layer < 0 ||
        !card->relayer(&c.object, (uint16_t)layer))
      return objectprops_error(EE_OBJECT_CANT_LAYER);
    return true;
  }

  static bool gettooltip(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.tooltip.get());
    return true;
  }
  // Empty leaves no tip. The tip shown for the control under the pointer
  // follows at once; a tooltip that still held the old text for another
  // control lets it go rather than keep a freed text.
  static bool settooltip(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    std::unique_ptr<char[]> fresh;
    if (text.len != 0) {
      fresh.reset(new char[text.len + 1]);
      memcpy(fresh.get(), text.ptr, text.len);
      fresh[text.len] = '\0';
    }
    std::unique_ptr<char[]> old = std::move(c.object.tooltip);
    c.object.tooltip = std::move(fresh);
    if (Dztooltip != nullptr && Dztooltip->gettip() == old.get()) {
      if (&c.object == Dzmousecontrol)
        Dztooltip->settip(c.object.tooltip.get());
      else if (old != nullptr)
        Dztooltip->settip(nullptr);
    }
    return true;
  }

  enum : uint16_t { EE_CONTROL_BAD_MARGIN = 351 };
};

namespace {

using Row = DzObjectPropRow<DzControl>;

const Row controlrows[] = {
    {P_NUMBER, DzControlProps::getnumber, nullptr, PF_READONLY},
    {P_LAYER, DzControlProps::getlayer, DzControlProps::setlayer, 0},
    {P_MARGINS, DzControlProps::getmargins, DzControlProps::setmargins, 0},
    {P_LEFTMARGIN, DzControlProps::getmargin, DzControlProps::setmargin, 0},
    {P_RIGHTMARGIN, DzControlProps::getmargin, DzControlProps::setmargin, 0},
    {P_TOPMARGIN, DzControlProps::getmargin, DzControlProps::setmargin, 0},
    {P_BOTTOMMARGIN, DzControlProps::getmargin, DzControlProps::setmargin, 0},
    {P_TOOLTIP, DzControlProps::gettooltip, DzControlProps::settooltip, 0},
};

}  // namespace

const DzPropLink *control_proplink() {
  static const DzObjectPropLink<DzControl> link(controlrows, object_proplink());
  return &link;
}

const DzPropLink *DzControl::propchain() const {
  const DzControlKind *kind = controlkinds_of(this);
  return kind != nullptr && kind->props != nullptr ? kind->props
                                                   : control_proplink();
}
