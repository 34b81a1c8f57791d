#include "objects/card.h"
#include "objects/tooltip.h"

#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_objectname.h"
#include "interpreter/valueholder.h"
#include "objects/cardlist.h"
#include "objects/control.h"
#include "objects/controlindex.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/stack.h"

DZ_GLOBALS_DEFINE(card, DZ_CARD_GLOBALS, nullptr)

DzObject *DzCard::getdefaultbutton() const {
  if (focus == nullptr)
    return nullptr;
  return focus->defaultbutton != nullptr ? focus->defaultbutton
                                         : focus->olddefaultbutton;
}

void DzCard::setdefaultbutton(DzObject *button) {
  needfocus().defaultbutton = button;
}

void DzCard::cleardefaultbutton(DzObject *button) {
  if (focus == nullptr)
    return;
  if (focus->defaultbutton == button)
    focus->defaultbutton = nullptr;
  if (focus->olddefaultbutton == button)
    focus->olddefaultbutton = nullptr;
}

// ---- References ----------------------------------------------------------

DzObject *DzControlRef::getcontrol() {
  if (control != nullptr || card == nullptr)
    return control;
  DzObject *owner = card->getparent();
  if (owner != nullptr && owner->gettype() == 39)
    control = static_cast<DzStack *>(owner)->findcontrolbyid(46, id);
  return control;
}

void DzControlRef::setcontrol(DzObject *c) {
  control = c;
  id = c != nullptr ? c->getid() : 0;
}

static bool refisbackground(DzControlRef *ref) {
  DzObject *c = ref->getcontrol();
  return c != nullptr && c->gettype() == 45 &&
         static_cast<DzGroup *>(c)->isbackground();
}

// ---- Construction --------------------------------------------------------

DzCard::DzCard() { flags &= ~F_SHOW_BORDER; }

DzCard::DzCard(const DzCard &src, bool withrefs) : DzObject(src) {
  if (!withrefs || src.controls == nullptr)
    return;
  DzControlRef *ref = src.controls;
  do {
    DzControlRef *newref = new DzControlRef;
    newref->setid(ref->getid());
    newref->setcard(this);
    newref->appendto(controls);
    ref = ref->nextref();
  } while (ref != src.controls);
}

DzCard::~DzCard() {
  while (opened != 0)
    close();
  // Only a card that was listed is looked for in the lists.
  if (Dzrecentcards != nullptr && (state & CS_CARD_LISTED))
    Dzrecentcards->deletecard(this);
  if (Dzpushedcards != nullptr && (state & CS_CARD_LISTED))
    Dzpushedcards->deletecard(this);
  // A detached card owns its plain controls and card groups, held by
  // pointer; an id may name another card's control by now.
  bool owns = (state & CS_CARD_DETACHED) != 0;
  while (controls != nullptr) {
    DzControlRef *ref = controls->remove(controls);
    DzObject *c = owns ? ref->cached() : nullptr;
    if (c != nullptr && c->getparent() == this &&
        !(c->gettype() == 45 && static_cast<DzGroup *>(c)->isbackground()))
      delete c;
    delete ref;
  }
}

uint16_t DzCard::gettype() const { return 43; }

const char *DzCard::gettypestring() const { return "card"; }

DzCard *DzCard::clone(bool attach, bool copycontrols) {
  // A new card in the style of the current one takes its backgrounds, not
  // this card's references.
  bool restyle = attach && !copycontrols && Dzdefaultstack != nullptr;
  purgerefs();
  DzCard *copy = new DzCard(*this, !restyle);
  copy->setparent(Dzdefaultstack);
  if (opened == 0)
    clearrefcache();
  if (restyle) {
    DzStack *stack = Dzdefaultstack;
    DzCard *current = stack->getcurcard();
    current->purgerefsifmoved();
    DzControlRef *refs = current->getrefs();
    if (refs != nullptr) {
      DzControlRef *ref = refs;
      do {
        if (refisbackground(ref)) {
          DzControlRef *newref = new DzControlRef;
          newref->setid(ref->getid());
          newref->setcard(copy);
          newref->appendto(copy->controls);
        }
        ref = ref->nextref();
      } while (ref != refs);
      if (current->getopencount() == 0)
        current->clearrefcache();
    }
    copy->setid(stack->newid());
    stack->appendcard(copy);
  }
  if (copycontrols)
    copycontrolsto(copy, attach);
  return copy;
}

// The copy takes copies of this card's own controls and card groups (and,
// across stacks, of its backgrounds); within one stack it shares the
// backgrounds. With attach the copies join the default stack with ids,
// the card goes after its current card, and a detached source hands its
// ids over; without, the copy is detached and owns them.
void DzCard::copycontrolsto(DzCard *copy, bool attach) {
  DzStack *dest = Dzdefaultstack;
  DzStack *from = getstack();
  // A detached card hands its ids over only to the stack it came from:
  // in another stack they could be taken already.
  bool detached = (state & CS_CARD_DETACHED) != 0 && from == dest;
  uint32_t fromcard = (state & CS_CARD_DETACHED) ? datacard : id;
  if (!attach) {
    copy->state |= CS_CARD_DETACHED;
    copy->datacard = fromcard;
  }
  DzControlRef *src = controls, *dst = copy->controls;
  if (src != nullptr) {
    if (opened == 0)
      purgerefs();
    do {
      DzControl *c = DzControl::ascontrol(src->getcontrol());
      bool background = c != nullptr && c->gettype() == 45 &&
                        static_cast<DzGroup *>(c)->isbackground();
      bool shared = background && dest == from;
      if (c != nullptr && !shared) {
        DzControl *cc = c->clone(false, PLACE_AS_IS);
        if (cc != nullptr) {
          cc->setparent(copy);
          if (attach && dest != nullptr) {
            uint32_t newid = detached && c->getid() != 0 ? c->getid()
                                                         : dest->newid();
            if (detached) {
              c->setid(0);
              src->setcontrol(c);  // the id is the copy's now
            }
            cc->setid(newid);
            dest->appendcontrol(cc);
            cc->setparent(copy);
            cc->giveids(dest);
          }
          dst->setcontrol(cc);
        }
      }
      // A detached card holds its backgrounds by id: one may be deleted
      // while the card sits on the clipboard.
      if ((state & CS_CARD_DETACHED) && (c == nullptr || background))
        src->clearcache();
      src = src->nextref();
      dst = dst->nextref();
    } while (src != controls && dst != copy->controls);
    if (opened == 0)
      clearrefcache();
    object_controlsmoved();
  }
  if (!attach || dest == nullptr)
    return;
  if (detached && id != 0) {
    copy->setid(id);
    id = 0;
  } else {
    copy->setid(dest->newid());
  }
  copy->state &= ~CS_CARD_DETACHED;
  dest->appendcard(copy);
  copy->takecarddata(fromcard, from == dest);
}

// The per-card data the controls keep for the card copied (a field's text)
// becomes this card's: the controls copied for this card give it up, the
// shared backgrounds keep it for the other card too.
void DzCard::takecarddata(uint32_t fromcard, bool samestack) {
  if (controls == nullptr || fromcard == 0 || fromcard == id)
    return;
  DzControlRef *ref = controls;
  do {
    DzControl *c = DzControl::ascontrol(ref->getcontrol());
    if (c != nullptr) {
      bool shared = samestack && c->gettype() == 45 &&
                    static_cast<DzGroup *>(c)->isbackground();
      c->copycarddata(fromcard, id, !shared);
    }
    ref = ref->nextref();
  } while (ref != controls);
  if (opened == 0)
    clearrefcache();
}

// ---- Opening and closing -------------------------------------------------

void DzCard::open() {
  purgerefs();
  DzObject::open();
  if (controls != nullptr) {
    DzControlRef *ref = controls;
    do {
      DzObject *c = ref->getcontrol();
      if (c != nullptr) {
        c->setparent(this);
        c->open();
      }
      ref = ref->nextref();
    } while (ref != controls);
  }
  if (focus != nullptr) {
    focus->mouseref = focus->prevfocusref = focus->focusref = nullptr;
    focus->olddefaultbutton = focus->defaultbutton;
    focus->grabbed = false;
  }
}

void DzCard::close() {
  if (opened == 0)
    return;
  if (Dztooltip != nullptr)
    Dztooltip->forgetcontrol(this);
  DzObject::close();
  if (controls != nullptr) {
    DzControlRef *ref = controls;
    do {
      DzObject *c = ref->getcontrol();
      if (c != nullptr)
        c->close();
      ref = ref->nextref();
    } while (ref != controls);
  }
  clearrefcache();
  if (focus != nullptr) {
    focus->defaultbutton = focus->olddefaultbutton = nullptr;
    // a closed card with nothing to remember lets the record go
    if (opened == 0 && !focus->grabbed && focus->focusref == nullptr &&
        focus->prevfocusref == nullptr && focus->mouseref == nullptr)
      focus.reset();
  }
}

// ---- References ----------------------------------------------------------

void DzCard::purgeheldrefs() {
  clearrefcache();
  DzControlRef *ref = controls;
  DzControlRef *last = static_cast<DzControlRef *>(controls->getprev());
  for (;;) {
    DzControlRef *next = ref->nextref();
    bool atend = ref == last;
    ref->setcard(this);
    if (ref->getcontrol() == nullptr) {
      if (focus != nullptr) {
        if (focus->focusref == ref)
          focus->focusref = nullptr;
        if (focus->prevfocusref == ref)
          focus->prevfocusref = nullptr;
        if (focus->mouseref == ref)
          focus->mouseref = nullptr;
      }
      delete ref->remove(controls);
      object_controlsmoved();
    }
    if (atend || controls == nullptr)
      break;
    ref = next;
  }
  refstamp = Dzrefgeneration;
}

void DzCard::clearrefcache() {
  if (controls == nullptr || (state & CS_CARD_DETACHED))
    return;
  DzControlRef *ref = controls;
  do {
    ref->clearcache();
    ref = ref->nextref();
  } while (ref != controls);
}

bool DzCard::hascontrolid(uint32_t controlid) {
  if (controls == nullptr)
    return false;
  if (ctlindex != nullptr && ctlindex->current()) {
    int held = ctlindex->refholds(controlid);
    if (held >= 0)
      return held != 0;
  }
  DzControlRef *ref = controls;
  do {
    if (ref->getid() == controlid)
      return true;
    ref = ref->nextref();
  } while (ref != controls);
  return false;
}

bool DzCard::iscounted(uint32_t bgid, bool markedonly) {
  if (markedonly && !(flags & F_CARD_MARKED))
    return false;
  return bgid == 0 || hascontrolid(bgid);
}

DzCard *DzCard::findname(uint16_t kind, DzSlice findname) {
  if (kind == CT_CARD &&
      util_match_object_name(findname, CT_CARD, DzSlice::fromcstr(getname())))
    return this;
  return nullptr;
}

DzCard *DzCard::findid(uint16_t kind, uint32_t findid, bool alt) {
  if (kind == CT_CARD && (id == findid || (alt && altid == findid)))
    return this;
  return nullptr;
}

void DzCard::setsize(uint16_t width, uint16_t height) {
  rect.x = rect.y = 0;
  rect.width = width;
  rect.height = height;
  if (opened != 0)
    markopen(rect);
}

// Only the card its stack shows marks the stack's window.
void DzCard::markopen(const DzRect &area) {
  DzStack *stack = getstack();
  if (stack != nullptr && stack->getcurcard() == this)
    stack->dirtyrect(area);
}

void DzCard::setmark(bool on) { setflag(on, F_CARD_MARKED); }

// groupmessage for a card with references.
bool DzCard::sendgroups(const char *message, DzCard *other) {
  if (opened == 0)
    purgerefs();
  // The ids first: a handler may change the references while they run.
  std::vector<uint32_t> ids;
  DzControlRef *ref = controls;
  do {
    if (refisbackground(ref) &&
        (other == nullptr || !other->hascontrolid(ref->getid())))
      ids.push_back(ref->getid());
    ref = ref->nextref();
  } while (ref != controls);
  if (opened == 0)
    clearrefcache();
  for (uint32_t bgid : ids)
    if (messagewithint(message, (int32_t)bgid) == ES_ERROR)
      return false;
  return true;
}

bool DzCard::hasbackground(uint32_t bgid) { return hascontrolid(bgid); }

// ---- Timer and message path ----------------------------------------------

void DzCard::timer(const char *message, DzParameter *params) {
  if (message != nt_message(MN_IDLE)) {
    DzObject::timer(message, params);
    return;
  }
  if (opened == 0)
    return;
  DzStack *stack = getstack();
  bool browse = stack == nullptr || stack->gettool(this) == T_BROWSE;
  bool sent = false;
  if ((hashandlers & HH_IDLE) && browse) {
    if (this->message(message, nullptr, true, true) == ES_ERROR)
      senderrors();
    else
      sent = true;
  }
  if (sent)
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
}

// The card's own handler runs through the object base (without passing);
// the card then offers the message to its backgrounds and its stack.
DzExecStatus DzCard::handle(uint8_t kind, DzSlice message, DzParameter *params,
                            bool passing, bool oncard) {
  if (opened == 0)
    purgerefs();
  DzExecStatus status = DzObject::handle(kind, message, params, false, oncard);
  if (status == ES_ERROR)
    return status;
  // The backgrounds, from the top reference down; each only runs its own
  // handler.
  if (passing && oncard && controls != nullptr &&
      (status == ES_NOT_HANDLED || status == ES_PASS)) {
    DzControlRef *ref = static_cast<DzControlRef *>(controls->getprev());
    for (;;) {
      DzControlRef *below = ref == controls
                                ? nullptr
                                : static_cast<DzControlRef *>(ref->getprev());
      if (refisbackground(ref)) {
        DzExecStatus bstatus = ref->getcontrol()->handle(kind, message, params,
                                                         false, false);
        if (bstatus != ES_NOT_HANDLED && bstatus != ES_PASS) {
          status = bstatus;
          break;
        }
        if (bstatus == ES_PASS)
          status = ES_PASS;
      }
      if (below == nullptr || controls == nullptr)
        break;
      ref = below;
    }
  }
  if (opened == 0)
    clearrefcache();
  if (status == ES_ERROR) {
    if (Dzerrorobject == nullptr)
      Dzerrorobject = this;
    return status;
  }
  if (passing && parent != nullptr &&
      (status == ES_NOT_HANDLED || status == ES_PASS)) {
    DzExecStatus pstatus = parent->handle(kind, message, params, passing,
                                          false);
    if (!(status == ES_PASS && pstatus == ES_NOT_HANDLED))
      status = pstatus;
  }
  if (status == ES_ERROR && Dzerrorobject == nullptr)
    Dzerrorobject = this;
  return status;
}
