// Cut, copy and paste of cards, stacks and controls through the
// clipboard, and the undo of a control's move, resize or deletion.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/undo.h"

// ---- The clipboard -----------------------------------------------------------

// Takes the object out of its owner onto the clipboard (emptied first when
// home is set); false when the object refuses.
static bool cuttoclipboard(DzObject *object, bool home) {
  if (!object->del())
    return false;
  if (home)
    Dzclipboarddata.clear();
  Dzclipboarddata.addobject(object);
  return true;
}

bool DzCard::cut(bool home) { return cuttoclipboard(this, home); }

void DzCard::copy(bool home) {
  if (home)
    Dzclipboarddata.clear();
  // The copy belongs to the card's own stack until it is pasted.
  DzStack *oldstack = Dzdefaultstack;
  Dzdefaultstack = getstack();
  DzCard *made = clone(false, true);
  Dzdefaultstack = oldstack;
  Dzclipboarddata.addobject(made);
}

DzObject *DzCard::paste() {
  if (Dzdefaultstack == nullptr || Dzdefaultstack->getflag(F_STACK_CANT_MODIFY))
    return nullptr;
  return clone(true, true);
}

// ---- Stacks --------------------------------------------------------------------

// A copy for the clipboard: a copy of an unnamed stack is named by the
// time, and an unlocked protected stack stays unlocked.
static DzStack *stackcopy(DzStack *stack) {
  DzStack *made = stack->duplicate();
  if (made == nullptr)
    return nullptr;
  if (stack->isunlocked())
    made->setstate(true, CS_STACK_UNLOCKED);
  if (made->getname() == nullptr) {
    char name[32];
    snprintf(name, sizeof name, "Stack %ld", (long)time(nullptr));
    made->setname(name);
  }
  return made;
}

bool DzStack::cut(bool home) {
  if (Dzdispatcher != nullptr && Dzdispatcher->getstacks() == this)
    return false;
  return cuttoclipboard(this, home);
}

void DzStack::copy(bool home) {
  if (home)
    Dzclipboarddata.clear();
  DzStack *made = stackcopy(this);
  if (made != nullptr)
    Dzclipboarddata.addobject(made);
}

// The copy joins the default stack's family, placed below its window.
DzObject *DzStack::paste() {
  if (Dzdefaultstack == nullptr)
    return nullptr;
  DzStack *made = stackcopy(this);
  if (made == nullptr)
    return nullptr;
  DzStack *target = Dzdefaultstack;
  target->getmainstack()->addsubstack(made);
  made->positionrel(target->getrect(), 3, 8);
  made->open();
  return made;
}

// ---- Controls ------------------------------------------------------------------

bool DzControl::cut(bool home) { return cuttoclipboard(this, home); }

void DzControl::copy(bool home) {
  if (home)
    Dzclipboarddata.clear();
  DzControl *made = clone(false, PLACE_AS_IS);
  if (made == nullptr)
    return;
  made->setparent(getstack());  // on no card
  Dzclipboarddata.addobject(made);
}

DzObject *DzControl::paste() {
  DzStack *stack = Dzdefaultstack;
  if (stack == nullptr || stack->getmode() != STACK_MODE_TOPLEVEL)
    return nullptr;
  DzStack *from = getstack();
  DzCard *card = stack->getcurcard();
  DzObject *owner = parent;
  setparent(card);
  DzControl *made = clone(false, PLACE_AS_IS);
  setparent(owner);
  if (made == nullptr)
    return nullptr;
  made->setparent(card);
  // A cut control comes back with its own id, once, in its own stack.
  if (id != 0 && from == stack && !stack->getflag(F_STACK_HC_STACK) &&
      stack->findcontrolbyid(CT_LAYER, id) == nullptr) {
    made->setid(id);
    id = 0;
  }
  made->changestack(from);
  const DzRect &r = made->getrect();
  const DzRect &cr = card->getrect();
  int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  if (cx < cr.x || cy < cr.y || cx >= cr.x + cr.width || cy >= cr.y + cr.height)
    made->setrect(util_center_rect(cr, r));
  made->attach(PLACE_AS_IS);
  if (Dztool == T_POINTER && made->getopencount() != 0) {
    Dzselected.clear(false);
    Dzselected.add(made);
  }
  return made;
}

void DzControl::undo(DzUndostate *state) {
  switch (state->kind) {
  case UK_MOVE: {
    DzRect r = rect;
    if (!(flags & F_LOCK_LOCATION)) {
      r.x = (int16_t)(r.x - state->dx);
      r.y = (int16_t)(r.y - state->dy);
      state->dx = (int16_t)-state->dx;
      state->dy = (int16_t)-state->dy;
    }
    setrect(r);
    break;
  }
  case UK_SIZE: {
    DzRect r = state->rect;
    state->rect = rect;
    setrect(r);
    break;
  }
  case UK_DELETE: {
    DzStack *stack = getstack();
    if (stack == nullptr)
      return;
    DzCard *card = stack->getcurcard();
    stack->appendcontrol(this);
    card->newcontrol(this, false);
    // Only a control that lay in a group may join one at its layer: one
    // that lay on the card stays on it, above a group or not.
    bool oldrelayer = Dzrelayergroupedcontrols;
    Dzrelayergroupedcontrols = state->ownerid != 0 &&
                               stack->findcontrolbyid(
                                   CT_GROUP, state->ownerid) != nullptr;
    card->relayer(this, state->layer);
    Dzrelayergroupedcontrols = oldrelayer;
    bool oldlock = Dzlockmessages;
    Dzlockmessages = true;
    Dzselected.add(this);
    Dzlockmessages = oldlock;
    const char *name = nt_message(MN_SELECTED_OBJECT_CHANGED);
    char *copy = new char[strlen(name) + 1];
    strcpy(copy, name);
    Dzscreen->postparameters(this, copy, nullptr);
    state->kind = UK_UNDELETE;
    break;
  }
  case UK_UNDELETE:
    if (del())
      state->kind = UK_DELETE;
    break;
  default:
    break;
  }
}
