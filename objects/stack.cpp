/*
 * Keeps a stack together: its cards, controls, clips and substacks hang from it as circular lists,
 * beside its window cursor, script, file paths, fonts and password. Messages run through handle(),
 * which tries the stack's own script, then its externals, then the stacks in use, then its parent.
 * Lookups by id, name or number go through an index or id map where one applies and otherwise walk
 * the ring from its head until they are back at it. The card filters (marked only, background)
 * change what counting and numbering see, so the fast paths are taken only while both are off.
 * Opening and closing are counted in opened, and the destructor closes the stack fully before it
 * frees what the stack holds.
 */
#include "objects/stack.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scrambler.h"
#include "interpreter/util.h"
#include "interpreter/util_objectname.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/externals.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/ordinal.h"
#include "objects/patterns.h"
#include "objects/services.h"
#include "objects/stacklist.h"
#include "platform/files.h"
#include "platform/sysservices.h"

const char *const Dzdefaultfontname = "helvetica";

// Copies n bytes and adds the terminator, so the source need not be terminated, and with n of 0 it
// is not read at all. The caller owns the result and frees it with delete[].
static char *stack_strdup(const char *s, size_t n) {
  char *copy = new char[n + 1];
  if (n != 0)
    memcpy(copy, s, n);
  copy[n] = '\0';
  return copy;
}

// The old text is freed before the new one is copied, so the slice must not point into the field
// being replaced. Empty text is stored as nullptr, not as an empty string.
void stack_replacetext(char *&field, DzSlice text) {
  delete[] field;
  field = text.len != 0 ? stack_strdup(text.ptr, text.len) : nullptr;
}

// ---- Services the object base asks of stacks ----------------------------

namespace {

// The built-in cursor of a tool; 0 for the tools that show the browse
// cursor. The tools up to 26 not listed here (but 23) show cursor 13.
uint16_t toolcursor(uint16_t tool) {
  static const struct {
    uint16_t tool, cursor;
  } own[] = {
      {2, 2},    // brush
      {3, 5},    // bucket
      {6, 12},   // dropper
      {7, 4},    // eraser
      {10, 15},  // help
      {15, 11},  // pencil
      {16, 1},   // pointer
      {25, 3},   // spray
  };
  // Rows of the table win over the ranges below: tool 16 gives cursor 1 here, while tool 4 has no
  // row and falls through to 13, and tools 23 and 27 give 0.
  for (const auto &row : own)
    if (row.tool == tool)
      return row.cursor;
  return tool < 2 || tool > 26 || tool == 23 ? 0 : 13;
}

// The browse cursor: the drag and drop's while one is under way, else the
// default cursor when one is set, else the hand.
DzCursor browsecursor() {
  if (Dzscreen->dragging)
    return Dzcursors[26];
  // Reached only when no drag of our own is under way. Which modifier key chooses cursor 25 over
  // 24 depends on the look and feel.
  if (Dzscreen->dropaccepted) {
    uint16_t copykey = Dzlookandfeel == 4 ? MS_OPTION : MS_COMMAND;
    return Dzcursors[(Dzmodifierstate & copykey) ? 25 : 24];
  }
  if (Dztextareas != 0)
    return Dzcursors[9];
  if (Dzdefaultcursorset && Dzdefaultcursor != nullptr)
    return Dzdefaultcursor;
  return Dzcursors[8];
}

// Shows over the stack's window the busy cursor (14) while a script is
// changing the cursor, else the cursor a script set, else the one given,
// else the one of the tool that applies to the stack (the tool itself
// when the stack's first control is a magnifier).
void showcursor(DzStack *stack, DzCursor given = nullptr) {
  DzDrawable *window = stack->getwindow();
  if (window == nullptr)
    return;
  constexpr uint16_t BUSY = 14;
  // Dzcursor may be null even when Dzcursorset is true, and so may the given cursor; either case
  // falls through to the tool's cursor below.
  DzCursor cursor = Dzcursorchanged ? Dzcursors[BUSY]
                    : Dzcursorset   ? Dzcursor
                                    : given;
  if (cursor == nullptr) {
    DzObject *first = stack->getcontrols();
    uint16_t tool = controlkinds_can(first, KC_SHOWS_TOOL)
                        ? Dztool
                        : stack->gettool(stack);
    // These tools have their cursors shaped before the table is read below, so that the entry
    // shown is the one current after the call.
    if (tool == 2 || tool == 7 || tool == 25)
      Dzimagecursorservice->shapecursors();
    uint16_t n = toolcursor(tool);
    cursor = n != 0 ? Dzcursors[n] : browsecursor();
  }
  Dzscreen->setcursor(window, cursor);
}

}  // namespace

void DzStack::resetcursor() { showcursor(this); }

// Leaves ep as it was when there is no recent cards list; a caller that needs an empty result must
// clear it beforehand.
void stack_recentcards(uint16_t which, DzValueHolder &ep) {
  if (Dzrecentcards == nullptr)
    return;
  if (which == P_RECENTCARDS)
    Dzrecentcards->getlongids(nullptr, ep);
  else
    Dzrecentcards->getnames(nullptr, ep);
}

// Dzleavecardsatend: set when the process ends right after the shut-down:
// the stacks freed then leave their cards to the process end, in
// Dzcardsleftatend (made at the first), where the leak checker still
// reaches them. Both belong to the process's end and are kept by resets.
#define STACK_PRIVATE(V, O, K)                                                 \
  K(bool, Dzleavecardsatend, false)                                            \
  K(std::vector<DzCard *> *, Dzcardsleftatend, nullptr)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(stack, DZ_STACK_GLOBALS, STACK_PRIVATE, nullptr)

// ---- Cursor over text ------------------------------------------------------

void DzStack::entertextarea() {
  if (opened == 0)
    return;
  // The count is shared by the stacks, and browsecursor() shows cursor 9 while it is above zero.
  // It is raised before showcursor() so that the new cursor already reflects it.
  Dztextareas++;
  showcursor(this);
}

void DzStack::leavetextarea() {
  if (opened == 0)
    return;
  // close() may have zeroed the count while the pointer was still over text, so a late leave must
  // not take it below zero.
  if (Dztextareas != 0)
    Dztextareas--;
  showcursor(this);
}

// The numbered cursor is only a proposal: the busy cursor and a cursor set by a script still win
// in showcursor(). Numbers past the table are ignored.
void DzStack::setcursor(uint16_t number) {
  if (number < DZ_NCURSORS)
    showcursor(this, Dzcursors[number]);
}

// ---- Construction --------------------------------------------------------

DzStack::DzStack() {
  // The stack's id is also the counter that newid() raises, so the first card or clip made in a
  // fresh stack gets 1002.
  id = 1001;
  rect.width = 256;
  rect.height = 256;
  flags |= F_VISIBLE | F_STACK_RESIZABLE;
  state |= CS_STACK_UNLOCKED;
}

void stack_leavecardsatend() { Dzleavecardsatend = true; }

bool stack_leavingcards() { return Dzleavecardsatend; }

// Freeing a stack's cards one by one took about as long as making them.
// The ring stays reachable from here, so the leak checker stays quiet.
static void leavecards(DzCard *&cards) {
  if (Dzcardsleftatend == nullptr)
    Dzcardsleftatend = new std::vector<DzCard *>;
  if (cards != nullptr)
    Dzcardsleftatend->push_back(cards);
  // Clearing the caller's pointer makes the destructor's loop over the cards find nothing, which
  // is what leaves them alive.
  cards = nullptr;
}

DzStack::~DzStack() {
  state |= CS_STACK_DELETING;
  flags &= ~F_STACK_DESTROY_STACK;
  // One call need not lower the count: when close() finds CS_STACK_CLOSING set, it only clears
  // that bit and returns. Repeating it gets the count to zero in that case too.
  while (opened != 0)
    close();
  // Each pass unlinks the head of the ring and deletes it, and remove() moves the head on, so the
  // loop ends when the ring is empty. The rings of controls and clips below are emptied in the
  // same way.
  while (substacks != nullptr)
    delete substacks->remove(substacks);
  obj_forgetstack(this);
  cardindex.invalidate();
  if (Dzleavecardsatend)
    leavecards(cards);
  // Neither list holds a card of the stack now (nothing can go to one
  // while it is deleted): the cards need not look for themselves there.
  while (cards != nullptr) {
    DzCard *card = cards->remove(cards);
    card->setstate(false, CS_CARD_LISTED);
    delete card;
  }
  cardindex.invalidate();
  curcard = nullptr;
  for (DzObject **list : {&controls, &aclips, &vclips})
    while (*list != nullptr)
      delete (*list)->remove(*list);
  delete[] label;
  delete[] passwordseed;
  delete[] password;
  delete[] externals;
  delete[] menubar;
  delete linkatts;
  freefonts();
  // Walking from the end keeps the indexes still to be visited valid after an erase, and it also
  // removes the stack if it is listed more than once.
  for (size_t i = Dzstacksinuse.size(); i-- > 0;)
    if (Dzstacksinuse[i] == this)
      Dzstacksinuse.erase(Dzstacksinuse.begin() + (ptrdiff_t)i);
  if (Dzmessageboxstack == this)
    Dzmessageboxstack = nullptr;
  if (Dzfocusedstack == this)
    Dzfocusedstack = nullptr;
  // This must come before the default stack is replaced, because the default then takes over the
  // new Dztopstack. The front stack is used only if it is not the one being deleted.
  if (Dztopstack == this)
    Dztopstack = Dzfrontstack != this ? Dzfrontstack : nullptr;
  if (Dzdefaultstack == this)
    Dzdefaultstack = Dztopstack;
  if (Dzstacks != nullptr)
    Dzstacks->remove(this);
  if (Dzpendingstacks != nullptr)
    Dzpendingstacks->remove(this);
  unloadexternals();
  destroywindow();
  freestackfiles();
  delete[] filename;
}

uint16_t DzStack::gettype() const { return 39; }

const char *DzStack::gettypestring() const { return "stack"; }

DzStack *DzStack::getstack() { return this; }

// Gives the file name when there is one, the stack's name for a main stack without a file, and
// nullptr for a substack without a file. The text belongs to the stack.
const char *DzStack::getlonglabel() const {
  if (filename != nullptr && *filename != '\0')
    return filename;
  if (Dzdispatcher != nullptr && Dzdispatcher->ismainstack(this))
    return getname();
  return nullptr;
}

void DzStack::open() { openrect(rect, STACK_MODE_OWN); }

// Lowers the open count by one after sending the close messages. CS_STACK_CLOSING guards against a
// handler that closes the stack again: the first nested call only clears the bit and returns, and
// a further one finds it clear and runs a whole close of its own.
void DzStack::close() {
  if (opened == 0)
    return;
  if (state & CS_STACK_CLOSING) {
    state &= ~CS_STACK_CLOSING;
    return;
  }
  state |= CS_STACK_CLOSING;
  if (curcard != nullptr) {
    // The messages go out while the stack still counts as open and its card is still current, so
    // the handlers see the stack as it was. They can change opened and curcard, which is why both
    // are tested again afterwards.
    curcard->message(nt_message(MN_CLOSE_CARD));
    curcard->groupmessage(nt_message(MN_CLOSE_BACKGROUND), nullptr);
    curcard->message(nt_message(MN_CLOSE_STACK));
  }
  // A close handler may have closed the stack already.
  if (opened == 0) {
    state &= ~CS_STACK_CLOSING;
    return;
  }
  if (curcard != nullptr)
    curcard->close();
  unloadexternals();
  if (state & CS_STACK_ICONIC) {
    // Dzniconicstacks counts iconic stacks across the program, so a stack closed as an icon has to
    // take itself out of it, but only once; the state bit is cleared for that.
    if (Dzniconicstacks != 0)
      Dzniconicstacks--;
    state &= ~CS_STACK_ICONIC;
  }
  if (Dzfocusedstack == this)
    Dzfocusedstack = nullptr;
  // no text of it is under the pointer any more
  if (Dzmousestack == this)
    Dztextareas = 0;
  if (Dzstacks != nullptr)
    Dzstacks->remove(this);
  // Only the last close hides the window; with opened at 2 or more the window stays for the
  // remaining opens.
  if (opened == 1) {
    showwindow(false);
    if (flags & F_STACK_DESTROY_WINDOW)
      destroywindow();
  }
  // A stack with substacks had its base object opened by loaded(), outside the count. Its last
  // close therefore lowers the count alone and leaves that base open in place.
  if (substacks == nullptr || opened > 1)
    DzObject::close();
  else
    opened--;
  if (opened == 0)
    mode = 0;
  state &= ~(CS_STACK_CLOSING | CS_STACK_FOCUSED | CS_STACK_SUSPENDED);
}

// ---- Message path --------------------------------------------------------

// Bit of the root object's flags that puts the first main stack's script
// in the path of the other main stacks.
enum : uint32_t { DISPATCH_FIRST_STACK_IN_PATH = 0x8000 };

// Returns ES_PASS or ES_NOT_HANDLED when the message may travel on, and other results end the
// path. With passing false the message stays within this stack's script and externals, and neither
// the stacks in use nor the parent see it.
DzExecStatus DzStack::handle(uint8_t kind, DzSlice message, DzParameter *params,
                             bool passing, bool oncard) {
  DzExecStatus status = ES_NOT_HANDLED;
  // While the dynamic path is on and its card belongs to this stack, the stack's own script is
  // skipped for now. The stack gets its turn when the dynamic card's own path, started below,
  // reaches it.
  bool dynamicskip = Dzdynamicpath && Dzdynamiccard != nullptr &&
                     Dzdynamiccard->getparent() == this;
  if (!dynamicskip)
    status = DzObject::handle(kind, message, params, false, oncard);
  if (status == ES_ERROR)
    return status;
  status = externalhandle(kind, message, params, passing, status);
  if (status == ES_ERROR) {
    // The error object is set only if it is still empty, so the innermost object that failed stays
    // recorded while the error travels outward.
    if (Dzerrorobject == nullptr)
      Dzerrorobject = this;
    return status;
  }
  if (!passing || parent == nullptr ||
      (status != ES_PASS && status != ES_NOT_HANDLED))
    return status;
  DzStack *first = Dzdispatcher != nullptr ? Dzdispatcher->getstacks()
                                           : nullptr;
  bool firstinpath = Dzdispatcher != nullptr &&
                     (Dzdispatcher->getflags() & DISPATCH_FIRST_STACK_IN_PATH);
  bool targethere = Dztarget != nullptr && Dztarget->getstack() == this;
  // Picks where on the path the stacks in use are tried. A substack of a later main stack fails
  // both tests and leaves it to its main stack, whose parent is first. With the flag set, a
  // message from such a main stack tries them there, and the first stack does not repeat it
  // because the target is elsewhere.
  if (parent == first || (this == first && (!firstinpath || targethere))) {
    if (Dzdynamicpath && Dzdynamiccard != nullptr) {
      // Cleared before the card gets the message, because that path comes back through handle();
      // left on, it would skip the card's stack and start over from here again.
      Dzdynamicpath = false;
      return Dzdynamiccard->handle(kind, message, params, true, true);
    }
    for (size_t i = Dzstacksinuse.size(); i-- > 0;) {
      // A handler may change the list of stacks in use while it is being walked, so the index is
      // tested against the present size each time. This stack is left out because its script has
      // already had its turn.
      if (i >= Dzstacksinuse.size() || Dzstacksinuse[i] == this)
        continue;
      // Passing is false so that a stack in use answers only with its own script and externals,
      // without sending the message up its own parents.
      DzExecStatus used = Dzstacksinuse[i]->handle(kind, message, params, false,
                                                   false);
      if (used != ES_PASS && used != ES_NOT_HANDLED) {
        if (used == ES_ERROR && Dzerrorobject == nullptr)
          Dzerrorobject = this;
        return used;
      }
      // A pass is remembered: if the objects further on have no handler, the result stays ES_PASS
      // and does not turn into ES_NOT_HANDLED, which tells the caller that some handler did run.
      if (used == ES_PASS)
        status = ES_PASS;
    }
  }
  DzObject *next = parent;
  // Without the flag, a later main stack goes past the first stack to the first stack's parent. A
  // substack of the first stack still goes to it, since it is no main stack.
  if (parent == first && !firstinpath && Dzdispatcher->ismainstack(this))
    next = parent->getparent();
  if (next != nullptr) {
    DzExecStatus pstatus = next->handle(kind, message, params, true, oncard);
    if (!(status == ES_PASS && pstatus == ES_NOT_HANDLED))
      status = pstatus;
  }
  if (status == ES_ERROR && Dzerrorobject == nullptr)
    Dzerrorobject = this;
  return status;
}

// ---- Cards ---------------------------------------------------------------

DzCard *DzStack::makecurcard() {
  if (cards == nullptr) {
    DzCard *card = Dztemplatecard != nullptr
                       ? Dztemplatecard->clone(false, false)
                       : new DzCard;
    card->setid(newid());
    linkcard(card);
  }
  if (curcard == nullptr)
    curcard = cards;
  return curcard;
}

void DzStack::linkcard(DzCard *card) {
  card->setparent(this);
  card->appendto(cards);
  // The index is told after the card has joined the ring, so that the head it is handed is right
  // even for the first card.
  cardindex.appended(cards, card);
  if (curcard == nullptr)
    curcard = card;
}

// Counts the cards that pass the filters, up to and including upto, or the whole ring when upto is
// null or belongs to another stack. With cards A, B, C and only A and C marked in marked-only
// mode, upto C gives 2 and upto B gives 1, since B itself does not count.
uint32_t DzStack::countcards(DzCard *upto) {
  uint32_t n = 0;
  DzCard *card = cards;
  if (card == nullptr)
    return 0;
  bool markedonly = (state & CS_STACK_MARKED_ONLY) != 0;
  if (!markedonly && bgfilter == 0) {  // every card counts
    if (upto == nullptr || upto->getparent() != this)
      return (uint32_t)cardindex.count(cards);
    return (uint32_t)cardindex.position(cards, upto) + 1;
  }
  do {
    if (card->iscounted(bgfilter, markedonly))
      n++;
    if (card == upto)
      break;
    card = card->nextcard();
  } while (card != cards);
  return n;
}

// Finds a card by ordinal, position, id, number or name; kinds other than 43 give nullptr.
// Fetching the current card first is needed because the ring walks below expect at least one card.
DzCard *DzStack::getcard(uint16_t code, DzSlice text, uint16_t kind) {
  if (kind != 43)
    return nullptr;
  DzCard *current = getcurcard();
  // The six-letter word window, in either case, stands for the current card.
  if (code == ORD_EXPRESSION && text.len == 6 &&
      strncasecmp(text.ptr, "window", 6) == 0)
    code = ORD_THIS;
  if (code == ORD_THIS)
    return current;
  bool markedonly = (state & CS_STACK_MARKED_ONLY) != 0;
  // Without marked-only or background counting every card counts, and the
  // index finds it; otherwise the ring is walked.
  bool every = !markedonly && bgfilter == 0;
  uint32_t count = 0;
  // Counting can mean a walk of the whole ring, so it is left out for the codes that do not use
  // the total.
  if (code != ORD_NEXT && code != ORD_PREV && code != ORD_ID &&
      code != ORD_EXPRESSION)
    count = countcards(nullptr);
  int64_t index = -1;
  if (std::optional<int64_t> at = ordinal_index(code,
                                                [count] { return count; }))
    index = *at;
  else if (code == ORD_NEXT || code == ORD_PREV) {
    DzCard *card = current;
    for (;;) {
      card = code == ORD_NEXT ? card->nextcard() : card->prevcard();
      // Being back at the start means that no other card counts, so there is no next or previous
      // one. The current card is never its own neighbour here.
      if (card == current)
        return nullptr;
      if (card->iscounted(bgfilter, markedonly))
        return card;
    }
  } else if (code == ORD_ID) {
    uint32_t cid = 0;
    if (!util_text_to_uint32(text, cid))
      return nullptr;
    // The current card is found by its id even when the filters would leave it out.
    if (current->getid() == cid)
      return current;
    // The index only proposes a card; its id is checked, and on a mismatch or a miss the walk
    // below decides.
    if (every) {
      DzCard *found = cardindex.byid(cards, cid);
      if (found != nullptr && found->getid() == cid)
        return found;
    }
    DzCard *card = cards;
    do {
      if (card->iscounted(bgfilter, markedonly) &&
          card->findid(43, cid, false) != nullptr)
        return card;
      card = card->nextcard();
    } while (card != cards);
    return nullptr;
  } else if (code == ORD_EXPRESSION) {
    uint32_t n = 0;
    // Text that reads as a number is a position among the counted cards, starting at 1, and is not
    // tried as a name.
    if (util_text_to_uint32(text, n))
      return getcardbynumber(n);
    // Text with a quote in it skips the index and is left to findname() on each card in the walk.
    if (every && memchr(text.ptr, '"', text.len) == nullptr) {
      DzCard *found = cardindex.byname(cards, text);
      if (found != nullptr && found->findname(43, text) != nullptr)
        return found;
    }
    DzCard *card = cards;
    do {
      if (card->iscounted(bgfilter, markedonly) &&
          card->findname(43, text) != nullptr)
        return card;
      card = card->nextcard();
    } while (card != cards);
    return nullptr;
  } else
    return nullptr;
  if (index < 0 || index >= (int64_t)count)
    return nullptr;
  if (every)
    return cardindex.at(cards, (size_t)index);
  return countedcard((uint32_t)index, markedonly);
}

// Finds the counted card at a position starting at 0. The index drops only on cards that count:
// with A and C counted and B not, index 1 becomes 0 at A, stays 0 at B, and C is returned. The
// ring must not be empty.
DzCard *DzStack::countedcard(uint32_t index, bool markedonly) {
  DzCard *card = cards;
  do {
    if (card->iscounted(bgfilter, markedonly) && index-- == 0)
      return card;
    card = card->nextcard();
  } while (card != cards);
  return nullptr;
}

DzCard *DzStack::getcardbynumber(uint32_t number) {
  getcurcard();  // a stack without cards gets one
  // Every card counts: the index answers none past the last.
  if (!(state & CS_STACK_MARKED_ONLY) && bgfilter == 0)
    return number == 0 ? nullptr : cardindex.at(cards, number - 1);
  if (number == 0 || number > countcards(nullptr))
    return nullptr;
  return countedcard(number - 1, (state & CS_STACK_MARKED_ONLY) != 0);
}

// ---- Controls and backgrounds --------------------------------------------

static bool isbackground(DzObject *c) {
  // The type test comes first because the cast holds only for groups.
  return c->gettype() == 45 && static_cast<DzGroup *>(c)->isbackground();
}

// Finds a background group among the stack's controls. This, next and previous start from the
// current card, while the other codes number or match the backgrounds in list order.
DzObject *DzStack::getbackground(uint16_t code, DzSlice text, uint16_t kind) {
  if ((kind != 42 && kind != 45) || controls == nullptr)
    return nullptr;
  uint32_t count = 0;
  DzObject *c = controls;
  do {
    count += isbackground(c) ? 1 : 0;
    c = static_cast<DzObject *>(c->getnext());
  } while (c != controls);
  int64_t index = -1;
  uint32_t number = 0;
  if (code == ORD_THIS || code == ORD_NEXT || code == ORD_PREV) {
    // the topmost background of the current card
    DzObject *current = nullptr;
    DzCard *card = getcurcard();
    DzControlRef *refs = card->getrefs();
    // The card's references are walked from the last to the first, so the first background met is
    // the topmost. The walk stops after the head itself has been looked at.
    DzControlRef *r = refs != nullptr
                          ? static_cast<DzControlRef *>(refs->getprev())
                          : nullptr;
    while (r != nullptr) {
      DzObject *o = r->getcontrol();
      if (o != nullptr && isbackground(o)) {
        current = o;
        break;
      }
      r = r == refs ? nullptr : static_cast<DzControlRef *>(r->getprev());
    }
    // With no background on the current card, next and previous have nowhere to start and give
    // nullptr as well.
    if (code == ORD_THIS || current == nullptr)
      return current;
    // next and previous: the background after or before it in the
    // control list, going round the list (to itself when it is the only one)
    c = current;
    do
      c = static_cast<DzObject *>(code == ORD_NEXT ? c->getnext()
                                                   : c->getprev());
    while (!isbackground(c));
    return c;
  }
  if (std::optional<int64_t> at = ordinal_index(code,
                                                [count] { return count; })) {
    if (*at < 0)
      return nullptr;
    index = *at;
  } else if (code == ORD_ID) {
    if (!util_text_to_uint32(text, number))
      return nullptr;
  } else if (code == ORD_EXPRESSION) {
    if (util_text_to_uint32(text, number)) {
      if (number == 0)
        return nullptr;
      index = (int64_t)number - 1;
    }
  } else {
    return nullptr;
  }
  c = controls;
  do {
    if (isbackground(c)) {
      // Three ways to match share this walk: by id, by counting down an index, or by name when no
      // index was set. Asking for 3 sets index to 2, which drops to 1 and 0 on the first two
      // backgrounds and matches on the third; if the ring ends sooner, the result is nullptr.
      if (code == ORD_ID ? c->getid() == number
          : index >= 0   ? index-- == 0
                         : util_match_object_name(
                               text, 42, DzSlice::fromcstr(c->getname())))
        return c;
    }
    c = static_cast<DzObject *>(c->getnext());
  } while (c != controls);
  return nullptr;
}

// The group's id limits counting and numbering of cards from now on, and 0 switches the limit off.
// Only the id is kept, not the group.
void DzStack::setbackgroundfilter(DzObject *group) {
  bgfilter = group != nullptr ? group->getid() : 0;
}

// ---- Ids, modes, tools ---------------------------------------------------

uint32_t DzStack::newid() { return ++id; }

uint16_t DzStack::gettool(DzObject *obj) const {
  // The chosen tool applies only in mode 1 and to objects that can be selected. Elsewhere the
  // browse tool stands in for it, except that the help tool stays in force.
  bool cantselect = obj != nullptr &&
                    (obj->getextraflags() & EF_CANT_SELECT) != 0;
  if (cantselect || getmode() != 1)
    return Dztool == T_HELP ? T_HELP : T_BROWSE;
  return Dztool;
}

// ---- Script of a plain script file ---------------------------------------

// Whether a script has a line that is neither blank nor a comment (and
// the text is text: no control characters but tabs and line ends).
static bool hasstatements(const char *text) {
  // The whole text is checked before the lines are read, so one control character anywhere makes
  // the answer false. A carriage return counts as one.
  for (const char *p = text; *p != '\0'; p++)
    if ((unsigned char)*p < 0x20 && *p != '\t' && *p != '\n')
      return false;
  for (const char *p = text; *p != '\0';) {
    while (*p == ' ' || *p == '\t')
      p++;
    bool comment = p[0] == '#' || (p[0] == '-' && p[1] == '-') ||
                   (p[0] == '/' && (p[1] == '/' || p[1] == '*'));
    if (*p != '\n' && *p != '\0' && !comment)
      return true;
    const char *eol = strchr(p, '\n');
    if (eol == nullptr)
      break;
    p = eol + 1;
  }
  return false;
}

// Whether a message handler of the list answers what a script run sends
// by itself, startUp and shutDown: else no handler of it ever runs.
static bool answersengine(DzHandlerList *list) {
  for (DzHandler *h = list->gethandlers(HT_MESSAGE); h != nullptr; h = h->next)
    for (DzMessageName m : {MN_START_UP, MN_SHUT_DOWN})
      if (handler_names_equal(h->getname(), DzSlice::fromcstr(nt_message(m))))
        return true;
  return false;
}

// The first line (from 1) of a script outside every handler that holds a
// statement (not a comment or a declaration); 0 when there is none.
static unsigned long strayline(const char *text, DzHandlerList *list) {
  // Holds the first and last line of each handler, both included, so that the lines within them
  // can be passed over.
  std::vector<std::pair<unsigned long, unsigned long>> inside;
  for (uint8_t kind = HT_MESSAGE; kind <= HT_SETPROP; kind++)
    for (DzHandler *h = list->gethandlers(kind); h != nullptr; h = h->next)
      inside.emplace_back(h->getfirstline(), h->getendline());
  bool incomment = false;
  unsigned long n = 1;
  for (const char *p = text; *p != '\0'; n++) {
    const char *eol = strchr(p, '\n');
    std::string line(p, eol != nullptr ? (size_t)(eol - p) : strlen(p));
    p = eol != nullptr ? eol + 1 : p + line.size();
    bool handler = false;
    for (const auto &range : inside)
      handler = handler || (n >= range.first && n <= range.second);
    size_t a = line.find_first_not_of(" \t");
    // A block comment can run over several lines; they are skipped up to and including the line
    // that holds the end mark.
    if (incomment) {
      incomment = line.find("*/") == std::string::npos;
      continue;
    }
    if (handler || a == std::string::npos)
      continue;
    std::string start = line.substr(a, 2);
    if (start == "/*") {
      incomment = line.find("*/", a + 2) == std::string::npos;
      continue;
    }
    if (start[0] == '#' || start == "--" || start == "//")
      continue;
    size_t b = line.find_first_of(" \t", a);
    // When nothing follows the word, b is npos, and substr() then takes the rest of the line.
    std::string word = line.substr(a, b == std::string::npos ? b : b - a);
    if (strcasecmp(word.c_str(), "global") != 0 &&
        strcasecmp(word.c_str(), "local") != 0 &&
        strcasecmp(word.c_str(), "constant") != 0)
      return n;
  }
  return 0;
}

// Returns false when the script does not parse or has no handlers. A script whose handlers are not
// called by the run itself still gives true, with the reason printed.
bool DzStack::setscriptfromfile(const char *text) {
  setscript(text);
  // Cleared before parsing so that the report shows only this script's errors, and again after it
  // so that they do not turn up in a later one.
  Dzparseerrors.clear();
  bool parsed = parsescript(false, true);
  if (!parsed) {
    object_reporterrors("Script parsing error", this);
    Dzparseerrors.clear();
    return false;
  }
  DzHandlerList *list = gethandlers();
  bool any = false;
  for (uint8_t kind = 1; list != nullptr && kind <= 4 && !any; kind++)
    any = list->gethandlers(kind) != nullptr;
  if (!any) {
    fprintf(stderr, "%s: Script has no handlers\n", Dzcommandname);
    if (hasstatements(text))
      fprintf(stderr,
              "%s: a script's statements belong in handlers, such as:\n"
              "  on startUp\n    ...\n  end startUp\n",
              Dzcommandname);
    return false;
  }
  // A script whose handlers nothing calls runs nothing: say why.
  if (!answersengine(list)) {
    if (unsigned long stray = strayline(text, list))
      fprintf(stderr,
              "%s: nothing to run: line %lu is outside every handler, and "
              "statements run only in handlers such as \"on startUp\"\n",
              Dzcommandname, stray);
    else
      fprintf(stderr,
              "%s: nothing to run: no handler answers startUp or "
              "shutDown, the messages a script run sends\n",
              Dzcommandname);
  }
  return true;
}

// ---- File name and stackFiles --------------------------------------------

void DzStack::setfilename(const char *path) {
  delete[] filename;
  filename = nullptr;
  if (path == nullptr)
    return;
  std::string p(path);
  size_t i = 0;
  while (i < p.size()) {
    // Drops the directory before the mark: "/a/b/../c" has the mark at 4 and the slash before it
    // at 2, and erasing 5 characters from there leaves "/a/c". "a/../b" has no earlier slash and
    // becomes "b", and "/../x" at the root becomes "/x".
    if (p.compare(i, 4, "/../") == 0) {
      size_t slash = i == 0 ? std::string::npos : p.rfind('/', i - 1);
      if (i == 0)
        p.erase(0, 3);
      else if (slash == std::string::npos)
        p.erase(0, i + 4);
      else
        p.erase(slash, i + 3 - slash);
      // Scanning resumes at the joint, because the text now standing there can form a new mark
      // with what follows.
      i = i == 0 || slash == std::string::npos ? 0 : slash;
      continue;
    }
    if (p.compare(i, 3, "/./") == 0) {
      // Keeps the second slash, so "/a/./b" becomes "/a/b". The position stays put so that the
      // same spot is tested again.
      p.erase(i, 2);
      continue;
    }
    if (p.compare(i, 2, "//") == 0) {
      p.erase(i, 1);
      continue;
    }
    i++;
  }
  filename = stack_strdup(p.data(), p.size());
}

// Also resets the count and the flag, so setstackfiles() can fill the table again from index 0.
void DzStack::freestackfiles() {
  for (uint16_t i = 0; i < nstackfiles; i++) {
    delete[] stackfiles[i].stackname;
    delete[] stackfiles[i].filename;
  }
  delete[] stackfiles;
  stackfiles = nullptr;
  nstackfiles = 0;
  flags &= ~F_STACK_HAS_STACKFILES;
}

// Writes one "name,file" line for each entry, the form that setstackfiles() reads.
std::string DzStack::stackfilestext() const {
  std::string text;
  for (uint16_t i = 0; i < nstackfiles; i++) {
    text += stackfiles[i].stackname;
    text += ',';
    text += stackfiles[i].filename;
    text += '\n';
  }
  return text;
}

void DzStack::getstackfiles(DzValueHolder &vh) const {
  std::string text = stackfilestext();
  vh.copystring(text.data(), (uint32_t)text.size());
}

// Replaces the whole table. Lines without a comma are dropped, and text with no usable line, or
// with more than the 65535 that the table can count, leaves it empty.
void DzStack::setstackfiles(DzSlice text) {
  freestackfiles();
  std::string all(text.ptr != nullptr ? text.ptr : "", text.len);
  size_t start = 0;
  size_t n = 0;
  // Count the lines with a comma first, so that the table is allocated once.
  for (size_t pos = 0; pos <= all.size();) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos)
      end = all.size();
    if (all.substr(pos, end - pos).find(',') != std::string::npos)
      n++;
    pos = end + 1;
  }
  if (n == 0 || n > 65535)
    return;
  stackfiles = new DzStackFileEntry[n];
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    // Only the first comma divides the line, so "Help,/a,b" gives the name "Help" and the file
    // "/a,b".
    size_t comma = line.find(',');
    if (comma == std::string::npos)
      continue;
    DzStackFileEntry &e = stackfiles[nstackfiles++];
    e.stackname = stack_strdup(line.data(), comma);
    e.filename = stack_strdup(line.data() + comma + 1, line.size() - comma - 1);
  }
  flags |= F_STACK_HAS_STACKFILES;
}

// Looks up the file listed for a stack name, ignoring case. The caller owns the result and frees
// it with delete[]; nullptr means that no path was found.
char *DzStack::getstackfile(DzSlice stackname) const {
  for (uint16_t i = 0; i < nstackfiles; i++) {
    const DzStackFileEntry &e = stackfiles[i];
    if (strlen(e.stackname) != stackname.len ||
        strncasecmp(e.stackname, stackname.ptr, stackname.len) != 0)
      continue;
    const char *f = e.filename;
    // A path starting with a slash, or with a colon as its second character as in "c:", is taken
    // as it is. The test for an empty path keeps f[1] from being read past the terminator.
    bool relative = f[0] != '/' && (f[0] == '\0' || f[1] != ':');
    if (filename != nullptr && relative) {
      const char *slash = strrchr(filename, '/');
      if (slash == nullptr)
        return nullptr;
      // The directory part keeps its slash: with the stack in "/a/b" and the entry "c", the result
      // is "/a/c".
      std::string path(filename, slash + 1 - filename);
      path += f;
      return stack_strdup(path.data(), path.size());
    }
    return stack_strdup(f, strlen(f));
  }
  return nullptr;
}

DzStack *DzStack::findstackfile(DzSlice stackname) {
  if (Dzsecuremode)
    return nullptr;  // files are disabled: nothing is opened
  char *file = getstackfile(stackname);
  if (file == nullptr || Dzdispatcher == nullptr) {
    delete[] file;
    return nullptr;
  }
  DzStack *loaded = nullptr;
  DzIOStatus status = Dzdispatcher->loadfile(file, loaded);
  delete[] file;
  if (status != IO_NORMAL || loaded == nullptr)
    return nullptr;
  // The name may belong to a substack within the file; if nothing in the file matches it, the
  // file's main stack is returned.
  DzStack *found = loaded->findsubstackbyname(stackname);
  return found != nullptr ? found : loaded;
}

// Whether the name expression names the stack by its name or its file.
bool DzStack::matchname(DzSlice stackname) const {
  return util_match_object_name(stackname, 39, DzSlice::fromcstr(getname())) ||
         (filename != nullptr &&
          util_match_object_name(stackname, 39, DzSlice::fromcstr(filename)));
}

// A number asked of a substack finds nothing: only a main stack counts
// its substacks.
DzStack *DzStack::findsubstackbyname(DzSlice stackname) {
  // A stack matches itself first. A substack asked for another name hands the search to its main
  // stack, which is its own main stack, so the call goes only one level deeper.
  if (matchname(stackname))
    return this;
  uint16_t number = 0;
  bool isnumber = util_text_to_uint16(stackname, number);
  DzStack *main = getmainstack();
  if (main != this && !isnumber)
    return main->findsubstackbyname(stackname);
  DzStack *sub = substacks;
  if (sub == nullptr)
    return nullptr;
  uint16_t i = 0;
  do {
    // The counter moves only when a number was given, so "2" picks the second substack in the ring
    // and "0" picks none.
    if (isnumber ? ++i == number : sub->matchname(stackname))
      return sub;
    sub = sub->nextstack();
  } while (sub != substacks);
  return nullptr;
}

// ---- Substacks and lookups ---------------------------------------------

void DzStack::addsubstack(DzStack *sub) {
  sub->setparent(this);
  sub->appendto(substacks);
}

// A parent of type 39 does not settle the matter, so the parent's substack ring does: a stack
// found in it is a substack, and one not found is itself a main stack.
DzStack *DzStack::getmainstack() {
  if (parent == nullptr || parent->gettype() != 39)
    return this;
  // every main stack but the first has the first as its parent
  DzStack *main = static_cast<DzStack *>(parent);
  DzStack *sub = main->substacks;
  if (sub != nullptr) {
    do {
      if (sub == this)
        return main;
      sub = sub->nextstack();
    } while (sub != main->substacks);
  }
  return this;
}

// Ignores the card filters and makes no card, unlike getcard(). An answer from the index is
// checked by id, and if it fails the ring is walked.
DzCard *DzStack::findcardbyid(uint32_t cardid) {
  DzCard *card = cards;
  if (card == nullptr)
    return nullptr;
  if (DzCard *found = cardindex.byid(cards, cardid))
    if (found->getid() == cardid)
      return found;
  do {
    if (card->getid() == cardid)
      return card;
    card = card->nextcard();
  } while (card != cards);
  return nullptr;
}

// The first object of a ring whose id (or name) matches.
static DzObject *findinlist(DzObject *list, uint32_t objid, DzSlice objname,
                            uint16_t kind) {
  DzObject *obj = list;
  if (obj == nullptr)
    return nullptr;
  do {
    if (objid != 0 ? obj->getid() == objid
                   : util_match_object_name(objname, kind,
                                            DzSlice::fromcstr(obj->getname())))
      return obj;
    obj = static_cast<DzObject *>(obj->getnext());
  } while (obj != list);
  return nullptr;
}

// Controls are found through a map from id to control, built at the first lookup and valid as long
// as controlidsat equals Dzrefgeneration. Clips have rings of their own and bypass the map.
DzObject *DzStack::findcontrolbyid(uint16_t kind, uint32_t controlid) {
  if (controlid == 0)
    return nullptr;
  if (controlkinds_isclip(kind))
    return findclipbyid(kind, controlid);
  if (controlidsat != Dzrefgeneration) {
    controlids.clear();
    controlidclash = false;
    DzObject *c = controls;
    if (c != nullptr)
      do {
        // emplace() refuses an id that is already there, which marks the clash. Lookups then walk
        // the ring instead, so the first control with the id is the one found.
        controlidclash |= !controlids.emplace(c->getid(), c).second;
        c = static_cast<DzObject *>(c->getnext());
      } while (c != controls);
    controlidsat = Dzrefgeneration;
  }
  if (controlidclash)
    return findinlist(controls, controlid, DzSlice(), kind);
  auto found = controlids.find(controlid);
  return found != controlids.end() ? found->second : nullptr;
}

DzObject *DzStack::findcontrolbyname(uint16_t kind, DzSlice controlname) {
  if (controlkinds_isclip(kind))
    return findclipbyname(kind, controlname);
  return findinlist(controls, 0, controlname, kind);
}

DzObject *DzStack::findclipbyid(uint16_t kind, uint32_t clipid) {
  if (clipid == 0)
    return nullptr;
  return findinlist(ring(controlkinds_list(kind)), clipid, DzSlice(), kind);
}

DzObject *DzStack::findclipbyname(uint16_t kind, DzSlice clipname) {
  return findinlist(ring(controlkinds_list(kind)), 0, clipname, kind);
}

// Finds a clip by id, ordinal, number or name. Text of digits is a position, except under CT_ID,
// where it is the id.
DzObject *DzStack::getclip(uint16_t kind, int32_t mode, DzSlice text) {
  DzObject *list = ring(controlkinds_list(kind));
  uint32_t n = 0;
  // At most nine digits are taken as a number, so the largest is 999999999, which fits in 32 bits
  // and which stoul() converts without throwing. Longer digit strings are treated as names.
  bool number = text.len != 0 && text.len < 10;
  for (uint32_t i = 0; i < text.len && number; i++)
    number = text.ptr[i] >= '0' && text.ptr[i] <= '9';
  if (number)
    n = (uint32_t)std::stoul(std::string(text.ptr, text.len));
  if (mode == CT_ID)
    return number ? findclipbyid(kind, n) : nullptr;
  if (list == nullptr)
    return nullptr;
  // The ring is circular, so the one before the head is the last.
  if (mode == CT_LAST)
    return static_cast<DzObject *>(list->getprev());
  if (mode >= CT_FIRST && mode <= CT_TENTH)
    n = (uint32_t)(mode - CT_FIRST + 1);
  else if (mode != CT_EXPRESSION || !number)
    return mode == CT_EXPRESSION ? findclipbyname(kind, text) : nullptr;
  DzObject *o = list;
  // Coming back to the head means there are fewer clips than asked for: position 3 of two clips
  // steps to the second, then to the head, and gives nullptr. Position 0 skips the loop and fails
  // the final test.
  while (n > 1) {
    o = static_cast<DzObject *>(o->getnext());
    if (o == list)
      return nullptr;
    n--;
  }
  return n == 1 ? o : nullptr;
}

// Tells whether a font name with its terminator stays within 65535 bytes. An index past the table
// or an entry without a name passes.
bool DzStack::fontfits(uint16_t index) const {
  return index >= nfonts || fonts[index].name == nullptr ||
         strlen(fonts[index].name) < UINT16_MAX;
}

uint32_t DzStack::countclips(uint16_t kind) const {
  const DzObject *list = ring(controlkinds_list(kind));
  uint32_t n = 0;
  const DzObject *o = list;
  if (o != nullptr)
    do {
      n++;
      o = static_cast<const DzObject *>(o->getnext());
    } while (o != list);
  return n;
}

void DzStack::addclip(uint16_t kind, DzObject *clip) {
  clip->setid(newid());
  clip->setparent(this);
  clip->appendto(ring(controlkinds_list(kind)));
}

// Returns the head pointer by reference, because appending to an empty ring has to set the stack's
// own member. Lists other than the two kinds of clips mean the controls.
DzObject *&DzStack::ring(DzRecordList list) {
  switch (list) {
  case RL_AUDIO_CLIPS:
    return aclips;
  case RL_VIDEO_CLIPS:
    return vclips;
  default:
    return controls;
  }
}

namespace {

// The first object the lookup finds in a main stack, then in each of its
// substacks in order; none when no stack of the family has one.
template <typename Find> DzObject *findinfamily(DzStack *main, Find find) {
  if (DzObject *found = find(main))
    return found;
  DzStack *first = main->getsubstacks(), *sub = first;
  if (sub == nullptr)
    return nullptr;
  do {
    if (DzObject *found = find(sub))
      return found;
    sub = sub->nextstack();
  } while (sub != first);
  return nullptr;
}

}  // namespace

DzObject *DzStack::findfamilyobjectbyid(uint16_t kind, uint32_t objid) {
  // The search starts at the main stack even when called on a substack, so with equal ids in the
  // family the main stack's object wins.
  return findinfamily(getmainstack(), [&](DzStack *s) {
    return s->findcontrolbyid(kind, objid);
  });
}

DzObject *DzStack::findfamilyobjectbyname(uint16_t kind, DzSlice objname) {
  return findinfamily(getmainstack(), [&](DzStack *s) {
    return s->findcontrolbyname(kind, objname);
  });
}

DzStack *DzStack::findsubstackbyaltid(uint16_t alt) {
  // An altid of 0 means that none was given, so it must not match the stacks that have none.
  if (alt == 0)
    return nullptr;
  if (altid == alt)
    return this;
  DzStack *main = getmainstack();
  if (main->altid == alt)
    return main;
  DzStack *sub = main->substacks;
  if (sub == nullptr)
    return nullptr;
  do {
    if (sub->altid == alt)
      return sub;
    sub = sub->nextstack();
  } while (sub != main->substacks);
  return nullptr;
}

DzStack *DzStack::findstackbyname(DzSlice stackname) {
  // The stack's own family goes first, so a substack here wins over a stack of the same name known
  // to the dispatcher.
  DzStack *found = findsubstackbyname(stackname);
  if (found == nullptr && Dzdispatcher != nullptr)
    found = Dzdispatcher->findstackname(stackname);
  return found;
}

// A control joining the list changes no reference that a purge left (the
// first control with an id is still the one found): cards learn of the
// control when they take a reference to it.
void DzStack::appendcontrol(DzObject *control) {
  control->setparent(this);
  control->appendto(controls);
  // A map that is current is kept up with the one new entry, and an id already in it sets the
  // clash. An outdated map is left alone, since the next lookup builds it anew.
  if (controlidsat == Dzrefgeneration)
    controlidclash |= !controlids.emplace(control->getid(), control).second;
}

void DzStack::removecontrol(DzObject *control) {
  control->remove(controls);
  // Taken before object_refsmoved(), which can change Dzrefgeneration and so make the map look
  // outdated.
  bool current = controlidsat == Dzrefgeneration && !controlidclash;
  object_refsmoved();
  if (current) {
    // Dropping one entry and taking over the new generation saves a rebuild. After a clash this
    // would lose an id that another control still has, so the map is then left to be built again.
    controlids.erase(control->getid());
    controlidsat = Dzrefgeneration;
  }
}

// ---- Password ------------------------------------------------------------

void DzStack::setpassword(DzSlice newpassword, const char *seed) {
  delete[] password;
  delete[] passwordseed;
  password = passwordseed = nullptr;
  if (newpassword.len == 0) {
    state |= CS_STACK_UNLOCKED;
    return;
  }
  if (seed == nullptr)
    seed = DZ_CIPHER_DEFAULT_SEED;
  passwordseed = stack_strdup(seed, strlen(seed));
  password = cipher_make_stack_key(newpassword, passwordseed);
}

bool DzStack::matchpasskey(DzSlice passkey) const {
  if (password == nullptr)
    return true;
  // The key is made anew with the stored seed and compared as text; the unique_ptr frees it on
  // return. Without a password any pass key matches.
  std::unique_ptr<char[]> key(cipher_make_stack_key(passkey, passwordseed));
  return strcmp(key.get(), password) == 0;
}

// ---- Fonts ---------------------------------------------------------------

void DzStack::getfontattrs(uint16_t index, const char *&fname, uint16_t &size,
                           uint16_t &style) const {
  if (index < nfonts) {
    fname = fonts[index].name;
    size = fonts[index].size;
    style = fonts[index].style;
    return;
  }
  fname = Dzdefaultfontname;
  size = STACK_DEFAULT_SIZE;
  style = STACK_DEFAULT_STYLE;
}

void DzStack::freefonts() {
  // Only the names and the table are freed; the fonts themselves came from the dispatcher and are
  // not deleted here.
  for (uint16_t i = 0; i < nfonts; i++)
    delete[] fonts[i].name;
  delete[] fonts;
  fonts = nullptr;
  nfonts = 0;
}

DzFont *DzStack::getfont(uint16_t index) {
  if (Dzdispatcher == nullptr)
    return nullptr;
  if (index >= nfonts)
    return Dzdispatcher->loadfont(DzSlice::fromcstr(Dzdefaultfontname),
                                  STACK_DEFAULT_SIZE, STACK_DEFAULT_STYLE);
  // A font is loaded when it is first asked for and then kept in its entry. If loading gives
  // nullptr, the next call tries again.
  DzFontEntry &entry = fonts[index];
  if (entry.font == nullptr)
    entry.font = Dzdispatcher->loadfont(
        DzSlice::fromcstr(entry.name ? entry.name : Dzdefaultfontname),
        entry.size, entry.style);
  return entry.font;
}

// Returns the index of an entry with the same name, size and style, or adds one. Indexes already
// handed out stay valid because entries are only appended. A table of 65535 entries does not grow,
// and the answer is then 0.
uint16_t DzStack::addfont(const char *fname, uint16_t size, uint16_t style) {
  for (uint16_t i = 0; i < nfonts; i++)
    if (fonts[i].size == size && fonts[i].style == style &&
        strcmp(fonts[i].name, fname) == 0)
      return i;
  if (nfonts == 65535)
    return 0;
  DzFontEntry *grown = new DzFontEntry[nfonts + 1];
  // The entries are copied with their name pointers, so ownership moves to the new table and only
  // the old array is deleted. References to old entries are invalid after this.
  for (uint16_t i = 0; i < nfonts; i++)
    grown[i] = fonts[i];
  delete[] fonts;
  fonts = grown;
  DzFontEntry &e = fonts[nfonts];
  e.name = stack_strdup(fname, strlen(fname));
  e.size = size;
  e.style = style;
  return nfonts++;
}

// ---- Stack files ----

void DzStack::loaded() {
  if (substacks == nullptr)
    return;
  // Opens the base object of a main stack with substacks without counting it as an open of the
  // stack; close() relies on this when the last open ends.
  DzObject::open();
  opened--;
}
