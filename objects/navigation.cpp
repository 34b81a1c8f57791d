// Moving between the cards of a stack: the one card setter with its fixed
// message order, adding and removing cards, stepping through cards, and
// opening a stack with its open messages.
#include <strings.h>

#include <string>
#include <vector>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/visualeffects.h"
#include "platform/sysservices.h"

enum : uint16_t { EE_SHOWCARDS_ABORT = 488 };

// The window mode of a popup menu, placed at the pointer.
enum : uint16_t { MODE_POPUP_MENU = 8 };

// Every message of a card change goes with changedefault set and send
// clear: false when it ended in an error.
static bool sendcard(DzCard *card, DzMessageName which) {
  return card->message(nt_message(which), nullptr, true, false) != ES_ERROR;
}

bool DzStack::setcard(DzCard *card, bool recent, bool dynamic) {
  if (card == nullptr || (state & CS_STACK_DELETING))
    return true;
  DzCard *oldcard = getcurcard();
  if (!isshown()) {
    curcard = card;
    return true;
  }
  bool oldlock = Dzlockmessages;
  bool refocus = false;
  if (card != oldcard) {
    if (Dzfocusedstack == this) {
      oldcard->focusout();
      refocus = true;
    }
    // The closing messages; a handler may go elsewhere or close the stack.
    if (!sendcard(oldcard, MN_CLOSE_CARD) || !showing(oldcard))
      return !showing(oldcard);
    if (!oldcard->groupmessage(nt_message(MN_CLOSE_BACKGROUND), card) ||
        !showing(oldcard))
      return !showing(oldcard);
    if (dynamic && (flags & F_STACK_DYNAMIC_PATHS))
      Dzdynamiccard = card;
    state |= CS_STACK_CHANGING;
    Dzscreen->cancelmessageobject(oldcard, nt_message(MN_IDLE));
    curcard = card;
    card->open();
    card->setsize(rect.width, rect.height);
    bool ok = card->groupmessage(nt_message(MN_PRE_OPEN_BACKGROUND), oldcard) &&
              showing(card) && sendcard(card, MN_PRE_OPEN_CARD) &&
              showing(card);
    if (!ok) {
      state &= ~CS_STACK_CHANGING;
      oldcard->close();
      return curcard != card;
    }
    Dzlockmessages = true;
    state &= ~CS_STACK_CHANGING;
    if ((mode == STACK_MODE_TOPLEVEL || mode == STACK_MODE_TOPLEVEL_LOCKED) &&
        recent && Dzrecentcards != nullptr)
      Dzrecentcards->addcard(card);
  }
  // The queued effects play over the card; a locked screen drops them.
  if (Dzlockscreen != 0)
    fx_freeeffects(Dzvisualeffects);
  else if (Dzvisualeffects != nullptr)
    fx_playeffects(this, card->getrect());
  Dzlockmessages = oldlock;
  if (card == oldcard)
    return true;
  oldcard->close();
  settitle();
  if (!card->groupmessage(nt_message(MN_OPEN_BACKGROUND), oldcard) ||
      !sendcard(card, MN_OPEN_CARD))
    return !(opened != 0 && curcard == card);
  if (refocus && curcard == card)
    card->focusin();
  return true;
}

void DzStack::appendcard(DzCard *card) {
  card->setparent(this);
  if (cards == nullptr) {
    card->appendto(cards);
    cardindex.appended(cards, card);
    curcard = card;
  } else {
    DzCard *current = getcurcard();
    current->insertafter(card);
    cardindex.inserted(cards, current, card);
    setcard(card, true, false);
  }
  card->message(nt_message(MN_NEW_CARD));
}

void DzStack::removecard(DzCard *card) {
  if (state & CS_STACK_DELETING) {
    if (curcard == card)
      curcard = card->nextcard() != card ? card->nextcard() : nullptr;
    card->remove(cards);
    cardindex.removed(card);
    if (cards == nullptr) {
      curcard = nullptr;
      getcurcard()->setparent(this);
    }
  } else {
    if (curcard == card)
      setcard(card->nextcard(), true, false);
    if (curcard == card) {
      // The only card: a fresh one takes its place.
      DzCard *fresh = Dztemplatecard != nullptr
                          ? Dztemplatecard->clone(false, false)
                          : new DzCard;
      fresh->setid(newid());
      fresh->setparent(this);
      card->insertafter(fresh);
      cardindex.inserted(cards, card, fresh);
      setcard(fresh, true, false);
      if (curcard == card)
        curcard = fresh;
    }
    card->remove(cards);
    cardindex.removed(card);
  }
  if (Dzrecentcards != nullptr)
    Dzrecentcards->deletecard(card);
  if (Dzpushedcards != nullptr)
    Dzpushedcards->deletecard(card);
}

void DzStack::showcards(uint32_t count) {
  if (count == 0 || cards == nullptr)
    return;  // headless there is nothing to redraw
  bool markedonly = (state & CS_STACK_MARKED_ONLY) != 0;
  state &= ~CS_STACK_MARKED_ONLY;
  DzCard *card = getcurcard();
  // A whole pass without a card that counts ends the showing: nothing
  // else would end it without a user to press the abort key.
  uint32_t sincecounted = 0, ncards = 0;
  DzCard *c = cards;
  do {
    ncards++;
    c = c->nextcard();
  } while (c != cards);
  while (count != 0 && sincecounted <= ncards) {
    card = card->nextcard();
    sincecounted++;
    if (!card->iscounted(bgfilter, markedonly))
      continue;
    sincecounted = 0;
    setcard(card, true, false);
    count--;
    if (Dzscreen->checkabort()) {
      Dzexecerrors.addexecerror(EE_SHOWCARDS_ABORT, 0, 0);
      break;
    }
    card = getcurcard();
  }
  setstate(markedonly, CS_STACK_MARKED_ONLY);
}

// A modal or sheet stack holds its opener until it closes or changes
// mode; the events meanwhile go to every stack. Without a user interface
// the loop also ends when nothing is left that could close the stack: no
// input queued, no message pending but an animation's and no socket open.
void DzStack::modalloop() {
  while (!Dzquit && opened != 0 &&
         (mode == STACK_MODE_MODAL || mode == STACK_MODE_SHEET)) {
    if ((Dznoui && !Dzscreen->hasqueuedinput() && !app_messagewaiting() &&
         Dzsocketcount == 0))
      break;
    util_reset_locks(true);
    Dzscreen->handlesignals();
    Dzscreen->wait(10.0, true, true);
  }
  if (Dzquit)
    Dzsignalinterrupt = 0;
}

// Dialogs centre on the rectangle they open for; menus and tips open below
// it, or above it when the screen ends first.
void DzStack::place(const DzRect &where) {
  switch (mode) {
  case STACK_MODE_MODAL:
  case STACK_MODE_SHEET:
  case STACK_MODE_MODAL_PLACED:
    positionrel(where, 3, 8);
    break;
  case STACK_MODE_PULLDOWN:
  case STACK_MODE_COMBO:
  case STACK_MODE_TOOLTIP: {
    const DzScreenRec *screen = Dzscreen->getscreenforrect(where);
    bool above = false;
    if (screen != nullptr) {
      int32_t bottom = screen->bounds.y + screen->bounds.height - 8;
      above = where.y + where.height + rect.height > bottom &&
              where.y - rect.height > screen->bounds.y + 8;
    }
    positionrel(where, 2, above ? 6 : 10);
    break;
  }
  case MODE_POPUP_MENU: {
    // At the pointer: where it is in the stack under it, else where the
    // display says it is.
    DzRect at{0, 0, 1, 1};
    if (Dzmousestack != nullptr) {
      at.x = (int16_t)(Dzmousestack->getrect().x + Dzmousex);
      at.y = (int16_t)(Dzmousestack->getrect().y + Dzmousey);
    } else {
      Dzscreen->querymouse(at.x, at.y);
    }
    positionrel(at, 2, 7);
    break;
  }
  default:
    break;
  }
}

bool DzStack::openrect(const DzRect &where, uint16_t wmode) {
  if (state & (CS_STACK_DELETING | CS_STACK_CLOSING | CS_STACK_OPENING))
    return true;
  if (Dzpendingstacks != nullptr)
    Dzpendingstacks->remove(this);
  uint16_t style = flags & F_STACK_STYLE;
  if (wmode == STACK_MODE_OWN)
    wmode = opened != 0 ? (uint16_t)mode : style != 0 ? style + 2 : 1;
  if (wmode == STACK_MODE_TOPLEVEL && (flags & F_STACK_CANT_MODIFY))
    wmode = STACK_MODE_TOPLEVEL_LOCKED;
  bool oldlock = Dzlockmessages;
  if (opened != 0) {
    if (wmode == mode) {
      if (Dzstacks != nullptr)
        Dzstacks->top(this);
      if (flags & F_STACK_DYNAMIC_PATHS)
        Dzdynamiccard = curcard;
      return true;
    }
    Dzlockmessages = true;
    close();
  }
  mode = wmode;
  DzObject::open();
  if (mode == STACK_MODE_TOPLEVEL || mode == STACK_MODE_TOPLEVEL_LOCKED)
    Dztopstack = this;
  DzCard *card = getcurcard();
  if (Dzstacks != nullptr)
    Dzstacks->add(this);
  card->open();
  place(where);
  card->setsize(rect.width, rect.height);
  createwindow();
  DzLockState locks;
  util_save_locks(locks);
  if (mode > STACK_MODE_TOPLEVEL_LOCKED)
    util_reset_locks(true);
  Dzlockmessages = oldlock;
  state |= CS_STACK_OPENING;
  if (flags & F_STACK_DYNAMIC_PATHS)
    Dzdynamiccard = card;
  // The open messages; after each, a handler that went to another card
  // ends the series, and an error on the card opened ends the opening.
  bool ok = true;
  auto series = [&](DzMessageName stackmsg, DzMessageName bgmsg,
                    DzMessageName cardmsg) {
    if (!sendcard(card, stackmsg)) {
      ok = curcard != card;
      return false;
    }
    if (curcard != card)
      return false;
    if (!card->groupmessage(nt_message(bgmsg), nullptr)) {
      ok = curcard != card;
      return false;
    }
    if (curcard != card)
      return false;
    if (!sendcard(card, cardmsg)) {
      ok = curcard != card;
      return false;
    }
    return curcard == card;
  };
  series(MN_PRE_OPEN_STACK, MN_PRE_OPEN_BACKGROUND, MN_PRE_OPEN_CARD);
  if (ok) {
    if (curcard == card &&
        (mode == STACK_MODE_TOPLEVEL || mode == STACK_MODE_TOPLEVEL_LOCKED) &&
        Dzrecentcards != nullptr)
      Dzrecentcards->addcard(card);
    loadexternals();
    setwindowrect();
    settitle();
    if (flags & F_VISIBLE)
      showwindow(true);
    card->redraw();
    series(MN_OPEN_STACK, MN_OPEN_BACKGROUND, MN_OPEN_CARD);
  }
  state &= ~CS_STACK_OPENING;
  if (ok && windowtoolarge())
    handlerlist_setresult("window too large");
  if (ok && (mode == STACK_MODE_MODAL || mode == STACK_MODE_SHEET))
    modalloop();
  if (mode > STACK_MODE_TOPLEVEL_LOCKED)
    util_restore_locks(locks);
  Dzlockmessages = oldlock;
  return ok;
}

void DzStack::reordercards(const std::vector<DzCard *> &order) {
  if (order.empty())
    return;
  for (DzCard *card : order)
    card->remove(cards);
  for (DzCard *card : order)
    card->appendto(cards);
  cardindex.invalidate();
}

void DzStack::mark(DzValueHolder &ep, DzExpression *condition, bool on) {
  if (cards == nullptr)
    return;
  if (condition == nullptr) {
    DzCard *card = cards;
    do {
      card->setmark(on);
      card = card->nextcard();
    } while (card != cards);
    return;
  }
  DzErrorLock quiet;
  DzCard *saved = getcurcard();
  DzCard *card = cards;
  do {
    curcard = card;
    DzValueHolder vh;
    vh.copycontext(ep);
    if (condition->eval(vh) && vh.state != VS_ARRAY) {
      if (vh.state == VS_NUMBER)
        vh.numbertostring();
      if (vh.state != VS_NONE && vh.text.len == 4 &&
          strncasecmp(vh.text.ptr, "true", 4) == 0)
        card->setmark(on);
    }
    card = card->nextcard();
  } while (card != cards);
  curcard = saved;
}

// The pieces a find looks for: words for normal, word and chars, the whole
// text for whole and string.
static std::vector<std::string> splitfindtext(int mode, DzSlice text) {
  std::vector<std::string> pieces;
  if (mode == 1 || mode == 3 || mode == 4) {
    uint32_t i = 0;
    while (i < text.len) {
      while (i < text.len && (text.ptr[i] == ' ' || text.ptr[i] == '\t'))
        i++;
      uint32_t start = i;
      while (i < text.len && text.ptr[i] != ' ' && text.ptr[i] != '\t')
        i++;
      if (i > start)
        pieces.emplace_back(text.ptr + start, i - start);
    }
  }
  if (pieces.empty())
    pieces.emplace_back(text.ptr != nullptr ? text.ptr : "", text.len);
  return pieces;
}

// Whether every piece is found on the card (in the one field when given).
// The first piece becomes the found text; the others need only occur.
static bool findoncard(DzCard *card, const std::vector<std::string> &pieces,
                       int mode, DzObject *field, bool casesensitive,
                       bool record) {
  for (size_t i = 0; i < pieces.size(); i++) {
    DzSlice piece(pieces[i].data(), (uint32_t)pieces[i].size());
    if (!Dzfieldtextservice->findincard(card, mode, piece, field, casesensitive,
                                        record && i == 0))
      return false;
  }
  return true;
}

// The field an "in" clause names; none for none, or when it names no
// field (then nothing is found).
static bool findfield(DzValueHolder &ep, DzChunk *chunk, DzObject *&field) {
  field = nullptr;
  if (chunk == nullptr)
    return true;
  DzErrorLock quiet;
  uint32_t parid = 0;
  return chunk->getobj(ep, field, parid, true) && field != nullptr &&
         field->textowner() != nullptr;
}

static void setfindresult(const char *text) {
  if (Dzresultvar == nullptr)
    return;
  if (text == nullptr)
    Dzresultvar->clear(false);
  else
    Dzresultvar->setstring(DzSlice::fromcstr(text));
}

void DzStack::find(DzValueHolder &ep, int mode, DzSlice text, DzChunk *field) {
  std::vector<std::string> pieces = splitfindtext(mode, text);
  DzObject *only;
  if (!findfield(ep, field, only)) {
    Dzfieldtextservice->clearfound();
    setfindresult(Dznametable[NT_NOT_FOUND]);
    return;
  }
  DzCard *start = getcurcard();
  DzCard *card = start;
  Dzfieldtextservice->beginsearch();
  do {
    curcard = card;
    if (findoncard(card, pieces, mode, only, ep.casesensitive, true)) {
      curcard = start;
      if (card != start)
        setcard(card, true, false);
      if (opened != 0)
        Dzfieldtextservice->showfound();
      setfindresult(nullptr);
      return;
    }
    Dzfieldtextservice->clearfound();
    card = card->nextcard();
  } while (card != start);
  curcard = start;
  setfindresult(Dznametable[NT_NOT_FOUND]);
}

void DzStack::markfind(DzValueHolder &ep, int mode, DzSlice text,
                       DzChunk *field, bool on) {
  Dzfieldtextservice->clearfound();
  std::vector<std::string> pieces = splitfindtext(mode, text);
  DzObject *only;
  if (!findfield(ep, field, only))
    return;
  DzCard *start = getcurcard();
  DzCard *card = start;
  Dzfieldtextservice->beginsearch();
  do {
    curcard = card;
    if (findoncard(card, pieces, mode, only, ep.casesensitive, false))
      card->setmark(on);
    card = card->nextcard();
  } while (card != start);
  curcard = start;
}
