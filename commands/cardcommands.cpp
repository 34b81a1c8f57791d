/*
 * Parses and runs the script commands push, pop and compact. Parsing leaves its choices in the
 * statement's fields, and exec acts on them later, when the objects are looked up. Push and pop
 * meet in Dzpushedcards: push hands a card to that list, and pop takes one back, either to write
 * its long id into a container or to go to it. Compact deletes the groups that no card of their
 * stack holds, in a stack and its substacks. The table at the end ties the command codes to the
 * statement classes.
 */
#include "commands/cardcommands.h"

#include <string>
#include <vector>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/dispatch.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "platform/files.h"

namespace {

// PE_ numbers are for failures while parsing, EE_ numbers for failures while running, reported
// with the statement's line and column.
enum : uint16_t {
  PE_POP_DEST = 279,     // the destination does not parse
  PE_POP_PREP = 280,     // a preposition other than after, before, into
  PE_POP_NOCARD = 281,   // no card word after pop
  PE_PUSH_OBJECT = 299,  // the reference does not parse
  EE_POP_DEST = 397,     // the destination refuses the long id
  EE_PUSH_NOT_CARD = 463,
  EE_PUSH_NO_OBJECT = 464,
  PE_COMPACT_OBJECT = 53,
  EE_COMPACT_NO_OBJECT = 110,
  EE_COMPACT_NOT_STACK = 111,
};

}  // namespace

// ---- push -----------------------------------------------------------------

DzPush::~DzPush() { delete target; }

DzParseStatus DzPush::parse(DzScanner &sp) {
  initpoint(sp);
  if (cmd_skipword(sp, "recent")) {
    recent = true;
    if (!cmd_skipword(sp, "card"))
      cmd_skipword(sp, "cd");
    return PS_NORMAL;
  }
  // "card" alone is the current card; anything else is a reference.
  DzScanner saved(sp);
  if (cmd_skipword(sp, "card") || cmd_skipword(sp, "cd")) {
    DzCharClass cl;
    // Nothing follows the card word, so target stays null and exec takes the default stack's
    // current card. In "push card 3" a token does follow, and the scanner goes back so that the
    // chunk parser sees "card" again.
    if (sp.next(cl) != PS_NORMAL)
      return PS_NORMAL;
    sp.restore(saved);
  }
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_PUSH_OBJECT);
  return PS_NORMAL;
}

DzExecStatus DzPush::exec(DzValueHolder &ep) {
  DzCard *card = nullptr;
  if (target != nullptr) {
    DzObject *obj = nullptr;
    uint32_t parid = 0;
    if (!target->getobj(ep, obj, parid, true) || obj == nullptr)
      return cmd_execfail(EE_PUSH_NO_OBJECT, line, column);
    // The type must be checked before the cast below, as a reference may name another kind of
    // object.
    if (obj->gettype() != CT_CARD)
      return cmd_execfail(EE_PUSH_NOT_CARD, line, column);
    card = static_cast<DzCard *>(obj);
  } else if (recent) {
    card = Dzrecentcards != nullptr ? Dzrecentcards->getrelative(0) : nullptr;
  } else if (Dzdefaultstack != nullptr) {
    card = Dzdefaultstack->getcurcard();
  }
  obj_pushcard(Dzpushedcards, card);
  return ES_NORMAL;
}

// ---- pop ------------------------------------------------------------------

DzPop::~DzPop() { delete dest; }

DzParseStatus DzPop::parse(DzScanner &sp) {
  initpoint(sp);
  if (!cmd_skipword(sp, "card") && !cmd_skipword(sp, "cd"))
    return cmd_parsefail(sp, PE_POP_NOCARD);
  if (cmd_parsedestprep(sp, PE_POP_PREP, prep) != PS_NORMAL)
    return PS_ERROR;
  // Without a preposition dest stays null, which tells exec to go to the card instead of storing
  // its id.
  if (prep == 0)
    return PS_NORMAL;
  dest = new DzChunk(true);
  if (dest->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_POP_DEST);
  return PS_NORMAL;
}

DzExecStatus DzPop::exec(DzValueHolder &ep) {
  DzCard *card = obj_popcard(Dzpushedcards);
  // With no card to pop the command ends normally and leaves the destination untouched.
  if (card == nullptr)
    return ES_NORMAL;
  if (dest != nullptr) {
    DzValueHolder vh;
    vh.copycontext(ep);
    card->getlongid(vh);
    if (!dest->set(vh, prep))
      return cmd_execfail(EE_POP_DEST, line, column);
    return ES_NORMAL;
  }
  DzStack *stack = card->getstack();
  if (stack == nullptr)
    return ES_NORMAL;
  Dzdefaultstack = stack;
  // Tracing is off while the card is shown; no return may come between here and the restore below,
  // or it would stay off.
  bool oldtrace = Dztrace;
  Dztrace = false;
  bool ok = stack->setcard(card, true, false);
  // The stack is opened even if setcard failed; either failure makes the command fail.
  if (!stack->openrect(stack->getrect(), STACK_MODE_OWN))
    ok = false;
  Dztrace = oldtrace;
  return ok ? ES_NORMAL : ES_ERROR;
}

// ---- compact --------------------------------------------------------------

// Whether a card of the stack holds the control.
static bool held(DzStack *stack, uint32_t cid) {
  // The cards form a ring, so the walk ends on coming back to the first one.
  DzCard *first = stack->getcards(), *card = first;
  if (card == nullptr)
    return false;
  do {
    if (card->hascontrolid(cid))
      return true;
    card = card->nextcard();
  } while (card != first);
  return false;
}

// Unused groups are gathered first and deleted after the walk, since deleting one during it would
// break the step to the next control and the test against first. A background group is kept even
// when no card holds it.
static void compactone(DzStack *stack) {
  DzObject *first = stack->getcontrols();
  if (first == nullptr)
    return;
  std::vector<DzObject *> unused;
  DzObject *c = first;
  do {
    if (c->gettype() == CT_GROUP &&
        !static_cast<DzGroup *>(c)->isbackground() && !held(stack, c->getid()))
      unused.push_back(c);
    c = static_cast<DzObject *>(c->getnext());
  } while (c != first);
  for (DzObject *group : unused) {
    stack->removecontrol(group);
    delete group;
  }
}

// Substacks are compacted one level deep, each judged by its own cards.
void cmd_compactstack(DzStack *stack) {
  compactone(stack);
  DzStack *first = stack->getsubstacks(), *sub = first;
  if (sub == nullptr)
    return;
  do {
    compactone(sub);
    sub = sub->nextstack();
  } while (sub != first);
}

DzCompact::~DzCompact() { delete target; }

DzParseStatus DzCompact::parse(DzScanner &sp) {
  initpoint(sp);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_COMPACT_OBJECT);
  return PS_NORMAL;
}

DzExecStatus DzCompact::exec(DzValueHolder &ep) {
  DzObject *obj = chunk_object(target, ep);
  if (obj == nullptr)
    return cmd_execfail(EE_COMPACT_NO_OBJECT, line, column);
  if (obj->gettype() != CT_STACK)
    return cmd_execfail(EE_COMPACT_NOT_STACK, line, column);
  cmd_compactstack(static_cast<DzStack *>(obj));
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_PUSH, factory_makestatement<DzPush>},
    {C_POP, factory_makestatement<DzPop>},
    {C_COMPACT, factory_makestatement<DzCompact>},
};

const DzStatementTable Dzcardstatements = {rows, sizeof rows / sizeof rows[0]};
