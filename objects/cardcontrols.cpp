// The card's controls: adding and removing references, counting and
// finding controls in layer order (descending into groups), moving a
// control to another layer, and the card's own deletion.
#include <cstdio>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlindex.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/ordinal.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/undo.h"

// Resolves the references of a closed card for a walk: purged when a
// control left its stack or changed its id since the last purge (see
// object_refsmoved), which also forgets every pointer they hold, so
// pointers kept between walks never outlive their controls.
class DzRefWalk {
public:
  explicit DzRefWalk(DzCard *card) {
    if (card->getopencount() == 0)
      card->purgerefsifmoved();
  }
  DzRefWalk(const DzRefWalk &) = delete;
  DzRefWalk &operator=(const DzRefWalk &) = delete;
};

// Whether a control passes the layer filter: 0 any, 43 the card's own
// controls and groups, 42 the backgrounds; groups pass when groups are
// asked for.
static bool passes(DzControl *c, uint16_t type, uint16_t layer) {
  if (layer == 0)
    return true;
  bool isgroup = c->gettype() == CT_GROUP;
  if (type == CT_GROUP && isgroup)
    return true;
  if (!isgroup)
    return layer == CT_CARD;
  return static_cast<DzGroup *>(c)->isbackground() == (layer == CT_BACKGROUND);
}

DzControlRef *DzCard::newcontrol(DzObject *control, bool redraw) {
  (void)redraw;  // an open card always marks the control's rectangle
  DzControlRef *ref = new DzControlRef;
  ref->setcard(this);
  ref->setcontrol(control);
  // The reference holds its control: the last purge still stands.
  ref->appendto(controls);
  if (ctlindex != nullptr && ctlindex->current()) {
    if (DzControl *c = DzControl::ascontrol(control))
      ctlindex->appended(c, ref);
  }
  if (opened != 0) {
    control->setparent(this);
    control->open();
    control->redrawrect(control->getrect(), true);
  }
  return ref;
}

bool DzCard::removecontrol(DzObject *control, bool redraw, bool clearfocus) {
  (void)redraw;
  DzControlRef *ref = nullptr;
  {
    DzRefWalk walk(this);
    // A current index knows the reference; else the walk finds it.
    DzControl *asked = DzControl::ascontrol(control);
    if (asked != nullptr && ctlindex != nullptr && ctlindex->current()) {
      ref = ctlindex->refof(asked, controls);
      if (ref != nullptr && ref->getcontrol() != control)
        ref = nullptr;
    }
    DzControlRef *r = ref == nullptr ? controls : nullptr;
    if (r != nullptr)
      do {
        if (r->getcontrol() == control) {
          ref = r;
          break;
        }
        r = r->nextref();
      } while (r != controls);
  }
  if (ref == nullptr)
    return false;
  (void)clearfocus;  // the focus references never outlive their reference
  if (focus != nullptr) {
    if (focus->focusref == ref)
      focus->focusref = nullptr;
    if (focus->prevfocusref == ref)
      focus->prevfocusref = nullptr;
    if (focus->mouseref == ref) {
      focus->mouseref = nullptr;
      focus->grabbed = false;
    }
  }
  delete ref->remove(controls);
  DzControl *c = DzControl::ascontrol(control);
  if (c != nullptr && c->gettype() != CT_GROUP && ctlindex != nullptr &&
      ctlindex->current())
    ctlindex->removed(c);
  else
    object_controlsmoved();
  if (opened != 0) {
    control->redrawrect(control->getrect(), true);
    control->close();
  }
  if (control->getparent() == this)
    control->setparent(getstack());
  return true;
}

uint16_t DzCard::addressinglayer(uint16_t type, uint16_t layer) {
  DzStack *stack = getstack();
  if (layer != 0 || type == CT_LAYER || type == CT_MENU || stack == nullptr ||
      !stack->getflag(F_STACK_HC_ADDRESSING))
    return layer;
  return controlkinds_has(type, KC_BACKGROUND_NUMBERS) ? CT_BACKGROUND
                                                       : CT_CARD;
}

bool DzCard::count(uint16_t type, uint16_t layer, DzControl *stop,
                   uint32_t &counter, bool hc) {
  counter = 0;
  if (controls == nullptr)
    return false;
  if (hc)
    layer = addressinglayer(type, layer);
  DzRefWalk walk(this);
  if (stop == nullptr && layer == 0 && type != CT_MENU)
    if (DzControlIndex *index = controlindex()) {
      counter = index->count(type);
      return false;
    }
  DzControlRef *r = controls;
  if (r == nullptr)
    return false;
  do {
    DzControl *c = DzControl::ascontrol(r->getcontrol());
    if (c != nullptr && passes(c, type, layer) && c->count(type, stop, counter))
      return true;
    r = r->nextref();
  } while (r != controls);
  return false;
}

DzControl *DzCard::getchild(int32_t mode, DzSlice text, uint16_t type,
                            uint16_t layer) {
  if (type <= CT_CARD || controls == nullptr)
    return nullptr;
  // HyperCard addressing: a plain field number is a background field's,
  // any other plain control number a card control's.
  layer = addressinglayer(type, layer);
  DzRefWalk walk(this);
  if (controls == nullptr)
    return nullptr;
  auto counted = [&] {
    uint32_t n = 0;
    count(type, layer, nullptr, n);
    return n;
  };
  DzOrdinalAddress address;
  if (!ordinal_address(mode, text, counted, address))
    return nullptr;
  bool byname = address.by == DzOrdinalAddress::BY_NAME;
  uint32_t cid = address.id;
  uint32_t counter = address.by == DzOrdinalAddress::BY_NUMBER ? address.index
                                                               : 0;
  if (layer == 0 && type != CT_MENU &&
      (!byname || memchr(text.ptr, '"', text.len) == nullptr))
    if (DzControlIndex *ci = controlindex()) {
      DzControl *found = mode == CT_ID ? ci->byid(type, cid)
                         : byname      ? ci->byname(type, text)
                                       : ci->bynumber(type, counter);
      if (found != nullptr) {
        // as the walk does, the card becomes the owner of a closed control
        // (of the group holding it) it finds
        DzControl *top = found;
        while (top->getgroup() != nullptr)
          top = top->getgroup();
        if (top->getopencount() == 0)
          top->setparent(this);
        if (found->getparent() != nullptr &&
            found->getparent()->gettype() == CT_STACK)
          found->setparent(this);
      }
      return found;
    }
  DzControlRef *r = controls;
  do {
    DzControl *c = DzControl::ascontrol(r->getcontrol());
    if (c != nullptr && passes(c, type, layer)) {
      if (c->getopencount() == 0)
        c->setparent(this);
      DzControl *found = mode == CT_ID ? c->findid(type, cid, true)
                         : byname      ? c->findname(type, text)
                                       : c->findnum(type, counter);
      if (found != nullptr) {
        if (found->getparent() != nullptr &&
            found->getparent()->gettype() == CT_STACK)
          found->setparent(this);
        return found;
      }
    }
    r = r->nextref();
  } while (r != controls);
  return nullptr;
}

// Walks the buttons under c (c itself, or a group's children at any
// depth) in layer order, counting them; true at the first of the family
// hilited on the card.
static bool hilitedinfamily(DzControl *c, uint16_t family, uint32_t cardid,
                            uint32_t &number) {
  if (c->gettype() == CT_GROUP) {
    DzControl *first = static_cast<DzGroup *>(c)->getcontrols(), *k = first;
    if (k != nullptr)
      do {
        if (hilitedinfamily(k, family, cardid, number))
          return true;
        k = k->nextcontrol();
      } while (k != first);
    return false;
  }
  // count() answers for the control alone: it counts it if it is a button
  uint32_t before = number;
  c->count(CT_BUTTON, nullptr, number);
  if (number == before)
    return false;
  return c->getfamily() == family && c->gethilite(cardid) != 0;
}

void DzCard::selectedbutton(uint16_t family, bool background,
                            DzValueHolder &ep) {
  ep.setempty();
  uint16_t layer = background ? CT_BACKGROUND : CT_CARD;
  DzRefWalk walk(this);
  DzControlRef *r = controls;
  if (r == nullptr)
    return;
  // One walk finds the button and its number in the layer: the number is
  // counted on this card, where the button was found.
  uint32_t number = 0;
  do {
    DzControl *c = DzControl::ascontrol(r->getcontrol());
    if (c != nullptr && passes(c, CT_BUTTON, layer)) {
      if (c->getopencount() == 0)
        c->setparent(this);
      if (hilitedinfamily(c, family, getid(), number)) {
        char buf[32];
        int n = snprintf(buf, sizeof buf, "%s button %u",
                         background ? "bkgnd" : "card", number);
        ep.copystring(buf, (uint32_t)n);
        return;
      }
    }
    r = r->nextref();
  } while (r != controls);
}

DzControlIndex *DzCard::controlindex() {
  if (ctlindex != nullptr && ctlindex->current())
    return ctlindex.get();
  uint32_t n = 0;
  DzControlRef *r = controls;
  if (r != nullptr)
    do {
      n++;
      r = r->nextref();
    } while (r != controls && n < CONTROLINDEX_MIN);
  if (n < CONTROLINDEX_MIN) {
    ctlindex.reset();
    return nullptr;
  }
  if (ctlindex == nullptr)
    ctlindex.reset(new DzControlIndex);
  ctlindex->build(controls);
  return ctlindex.get();
}

bool DzCard::controlrenamed(DzControl *control, const char *oldname,
                            uint32_t before) {
  return ctlindex != nullptr && ctlindex->current() &&
         ctlindex->renamed(control, oldname, before);
}

void object_controlrenamed(DzControl *control, const char *oldname) {
  uint32_t before = Dzcontrolnamegeneration;
  if (++Dzcontrolnamegeneration == 0)
    Dzcontrolnamegeneration = 1;
  // A control outside groups lies on one card: its owner, or for a closed
  // card most likely the current card of its stack. A group may lie on
  // many, whose indexes all read names again.
  if (control->getgroup() != nullptr || control->gettype() == CT_GROUP)
    return;
  DzObject *owner = control->getparent();
  DzCard *card = nullptr;
  if (owner != nullptr && owner->gettype() == CT_CARD)
    card = static_cast<DzCard *>(owner);
  else if (owner != nullptr && owner->gettype() == CT_STACK)
    card = static_cast<DzStack *>(owner)->getcurcard();
  if (card != nullptr)
    card->controlrenamed(control, oldname, before);
}

// ---- Relayering ------------------------------------------------------------

// The control at a 0-based position among all controls of the card
// (groups before their children), or none.
static DzControl *controlat(DzControlRef *refs, uint32_t index) {
  DzControlRef *r = refs;
  if (r == nullptr)
    return nullptr;
  uint32_t counter = index;
  do {
    if (DzControl *c = DzControl::ascontrol(r->getcontrol()))
      if (DzControl *found = c->findnum(CT_LAYER, counter))
        return found;
    r = r->nextref();
  } while (r != refs);
  return nullptr;
}

// The card's reference to the control or to the group that holds it.
static DzControlRef *topref(DzControlRef *refs, DzControl *c) {
  while (c->getgroup() != nullptr)
    c = c->getgroup();
  DzControlRef *r = refs;
  if (r == nullptr)
    return nullptr;
  do {
    if (r->getcontrol() == c)
      return r;
    r = r->nextref();
  } while (r != refs);
  return nullptr;
}

bool DzCard::relayer(DzControl *control, uint16_t newlayer) {
  if (opened == 0)
    return false;
  DzGroup *oldgroup = control->getgroup();
  if (oldgroup != nullptr && !Dzrelayergroupedcontrols)
    return false;
  DzStack *stack = getstack();
  // Opened once more (a group with its children) so that taking it out
  // leaves it open.
  control->open();
  if (oldgroup != nullptr) {
    oldgroup->removecontrol(control, true);
  } else {
    removecontrol(control, false, false);
    if (stack != nullptr)
      stack->removecontrol(control);
  }
  DzControl *below = newlayer > 1 ? controlat(controls, newlayer - 2u)
                                  : nullptr;
  if (Dzrelayergroupedcontrols && below != nullptr &&
      (below->gettype() == CT_GROUP || below->getgroup() != nullptr)) {
    if (below->gettype() == CT_GROUP)
      static_cast<DzGroup *>(below)->insertcontrol(control, nullptr);
    else
      below->getgroup()->insertcontrol(control, below);
    control->close();  // the open group opened it once more
    return true;
  }
  DzControlRef *ref = new DzControlRef;
  ref->setcard(this);
  ref->setcontrol(control);
  object_controlsmoved();
  if (stack != nullptr)
    stack->appendcontrol(control);
  control->setparent(this);
  DzControlRef *after = below != nullptr ? topref(controls, below) : nullptr;
  bool before = false;
  if (after != nullptr && below->getgroup() != nullptr) {
    // Inside a group that lies on the card: before the group when it is
    // the top reference or the layer asked for lies within it.
    DzControlRef *next = after->nextref();
    if (next == controls) {
      before = true;
    } else {
      uint32_t nextlayer = 0;
      count(CT_LAYER, 0, DzControl::ascontrol(next->getcontrol()), nextlayer);
      before = newlayer < nextlayer;
    }
  }
  if (after != nullptr && before) {
    if (after == controls)
      ref->prependto(controls);
    else
      static_cast<DzControlRef *>(after->getprev())->insertafter(ref);
  } else if (after != nullptr) {
    after->insertafter(ref);
  } else if (newlayer > 1) {
    ref->appendto(controls);
  } else {
    ref->prependto(controls);
  }
  return true;
}

// ---- Deleting --------------------------------------------------------------

bool DzCard::del() {
  DzStack *stack = parent != nullptr && parent->gettype() == CT_STACK
                       ? static_cast<DzStack *>(parent)
                       : nullptr;
  bool busy = false;
  if (stack != nullptr && scriptdepth == 0) {
    DzRefWalk walk(this);
    DzControlRef *r = controls;
    if (r != nullptr)
      do {
        DzControl *c = DzControl::ascontrol(r->getcontrol());
        busy = busy || (c != nullptr && group_controlrunning(c));
        r = r->nextref();
      } while (r != controls);
  }
  const char *why = stack == nullptr   ? "the card is in no stack"
                    : scriptdepth != 0 ? "a handler of the card is running"
                    : busy ? "a handler of one of its controls is running"
                    : stack->getflag(F_STACK_CANT_MODIFY)
                        ? "its stack is cantModify"
                    : (flags & F_CARD_CANT_DELETE) ? "the card is cantDelete"
                                                   : nullptr;
  if (why != nullptr) {
    Dzexecerrors.add(EE_OBJECT_CANT_DELETE, 0, 0, DzSlice::fromcstr(why));
    return false;
  }
  Dzselected.remove(this);
  message(nt_message(MN_CLOSE_CARD));
  message(nt_message(MN_DELETE_CARD));
  Dzundolist.freestate();
  // A handler may have deleted the card's stack's hold on it already.
  if (parent != stack)
    return true;
  purgerefs();
  state |= 0x1;
  stack->removecard(this);
  state &= ~0x1u;
  // The card takes its own controls with it; backgrounds stay.
  if (controls != nullptr) {
    DzControlRef *r = controls;
    do {
      DzObject *c = r->getcontrol();
      if (c != nullptr) {
        bool shared = c->gettype() == CT_GROUP &&
                      static_cast<DzGroup *>(c)->isbackground();
        if (!shared) {
          stack->removecontrol(c);
          c->setparent(this);
        } else {
          if (c->getopencount() == 0)
            c->setparent(stack);
          r->clearcache();  // the stack may delete it while this card is off
        }
      }
      r = r->nextref();
    } while (r != controls);
  }
  state |= CS_CARD_DETACHED;
  datacard = id;
  object_controlsmoved();
  return true;
}
