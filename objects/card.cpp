#include "objects/card.h"

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_geometry.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/stack.h"

DZ_GLOBALS_DEFINE(card, DZ_CARD_GLOBALS, nullptr)

// ---- References ----------------------------------------------------------

// Controls are not part of the engine yet: a reference resolves only to a
// control cached by setcontrol.
DzObject *DzControlRef::getcontrol() { return control; }

void DzControlRef::setcontrol(DzObject *c) {
  control = c;
  id = c != nullptr ? c->getid() : 0;
}

// ---- Construction --------------------------------------------------------

DzCard::DzCard() { flags &= ~F_SHOW_BORDER; }

DzCard::DzCard(const DzCard &src) : DzObject(src) {
  if (src.controls == nullptr)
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
  while (controls != nullptr)
    delete controls->remove(controls);
}

uint16_t DzCard::gettype() const { return 43; }

const char *DzCard::gettypestring() const { return "card"; }

DzCard *DzCard::clone(bool attach, bool copycontrols) {
  purgerefs();
  DzCard *copy = new DzCard(*this);
  copy->setparent(Dzdefaultstack);
  if (opened == 0)
    clearrefcache();
  return copy;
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
  mouseref = prevfocusref = focusref = nullptr;
  olddefaultbutton = defaultbutton;
  grabbed = false;
}

void DzCard::close() {
  if (opened == 0)
    return;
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
  defaultbutton = olddefaultbutton = nullptr;
}

// ---- References ----------------------------------------------------------

// Until controls resolve by id a reference cannot be told dead from
// unresolved, so purging only forgets the cached pointers for now.
void DzCard::purgerefs() {
  if (controls == nullptr || (state & CS_CARD_DETACHED))
    return;
  clearrefcache();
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
  if (kind == 43 &&
      util_match_object_name(findname, 43, DzSlice::fromcstr(getname())))
    return this;
  return nullptr;
}

DzCard *DzCard::findid(uint16_t kind, uint32_t findid, bool alt) {
  if (kind == 43 && (id == findid || (alt && altid == findid)))
    return this;
  return nullptr;
}

void DzCard::setsize(uint16_t width, uint16_t height) {
  rect.x = rect.y = 0;
  rect.width = width;
  rect.height = height;
}

void DzCard::setmark(bool on) { setflag(on, F_CARD_MARKED); }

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
  if (sent && Dzscreen != nullptr)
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
  // Backgrounds come with the groups: their references resolve to none
  // until then, so nothing is offered here yet.
  if (opened == 0)
    clearrefcache();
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
