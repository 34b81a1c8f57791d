/*
 * Puts controls into a group, dissolves groups, and places a group on a further card of its stack.
 * Parsing stores chunks, and exec resolves them to live objects and checks them before changing
 * anything; group and ungroup fall back on the selection when they hold no chunk. The statements
 * share state through Dzungroupedgroups, the ring of dissolved groups that group searches before
 * making a new one. Code elsewhere reaches the background removal through Dzgroupservice, once
 * grouping_reset_globals has installed it.
 */
#include "commands/grouping.h"

#include <cstring>
#include <vector>

#include "commands/services.h"
#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/group.h"
#include "objects/selection.h"
#include "objects/stack.h"

namespace {

// The object a chunk names, or none; its errors are not recorded.
DzObject *resolve(DzChunk *chunk, DzValueHolder &ep) {
  if (chunk == nullptr)
    return nullptr;
  // The lock lasts until the return, so a failed lookup shows just as a null object, and each
  // caller records its own error code for it.
  DzErrorLock quiet;
  return chunk_object(chunk, ep);
}

// Takes a background off a card (the background form of remove).
class GroupService : public DzGroupService {
public:
  void removebackground(DzObject *group, DzObject *card) override {
    // Both casts are unchecked: the caller must pass a real group and a real card.
    DzGroup *g = static_cast<DzGroup *>(group);
    g->setbackground(true);
    static_cast<DzCard *>(card)->removecontrol(g, true, true);
  }
};
// Installed by address, so it has static storage and outlives any use of the service.
GroupService groupservice;

}  // namespace

void grouping_reset_globals() { Dzgroupservice.install(&groupservice); }

// ---- group ---------------------------------------------------------------

DzGroupStatement::~DzGroupStatement() { deletetargets(targets); }

DzParseStatus DzGroupStatement::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_parsetargets(sp, targets);
  return PS_NORMAL;
}

// Every object must be a control lying directly on a card before any is
// moved, so that a refusal changes nothing.
DzExecStatus DzGroupStatement::exec(DzValueHolder &ep) {
  if (targets == nullptr) {
    Dzselected.group();
    return ES_NORMAL;
  }
  std::vector<DzControl *> found;
  for (DzChunk *c = targets; c != nullptr; c = c->next) {
    DzControl *ctl = DzControl::ascontrol(resolve(c, ep));
    if (ctl == nullptr || ctl->getparent() == nullptr ||
        ctl->getparent()->gettype() != CT_CARD) {
      Dzexecerrors.addexecerror(EE_GROUP_TARGET, line, column);
      return ES_ERROR;
    }
    // The new group adds a level around its targets, so a group whose nesting has already reached
    // GROUP_MAX_DEPTH is refused.
    if (ctl->gettype() == CT_GROUP &&
        static_cast<DzGroup *>(ctl)->nesting() >= GROUP_MAX_DEPTH) {
      Dzexecerrors.addexecerror(EE_GROUP_TARGET, line, column);
      return ES_ERROR;
    }
    // One control can be named twice, say by name and by id; the second pass would then unlink it
    // and append it to the ring twice.
    for (DzControl *seen : found)
      if (seen == ctl) {
        Dzexecerrors.addexecerror(EE_GROUP_TARGET, line, column);
        return ES_ERROR;
      }
    found.push_back(ctl);
  }
  // At least one control was found by now, so the loop below sets both ring and stack.
  DzControl *ring = nullptr;
  DzStack *stack = nullptr;
  for (DzControl *ctl : found) {
    DzCard *card = static_cast<DzCard *>(ctl->getparent());
    stack = card->getstack();
    card->removecontrol(ctl, false, true);
    stack->removecontrol(ctl);
    ctl->appendto(ring);
  }
  // A group this stack dissolved is made again; its parent is compared,
  // never followed, as another stack may be gone since.
  DzGroup *group = Dzungroupedgroups;
  // The list is circular: with groups A and B and no match, the walk goes A, B, back to A, and
  // there becomes null to end the loop. An empty list skips it.
  while (group != nullptr && group->getparent() != stack) {
    group = static_cast<DzGroup *>(group->getnext());
    if (group == Dzungroupedgroups)
      group = nullptr;
  }
  if (group != nullptr) {
    // Leaving the ring keeps a later group command from picking up the same group again.
    group->remove(Dzungroupedgroups);
  } else {
    group = group_template() != nullptr ? new DzGroup(*group_template())
                                        : new DzGroup;
    // Set after construction, so a copy of the template keeps neither its id nor its parent.
    group->setid(0);
    group->setparent(stack);
  }
  group->makegroup(ring, stack->getcurcard());
  return ES_NORMAL;
}

// ---- ungroup ---------------------------------------------------------------

DzUngroup::~DzUngroup() { delete target; }

DzParseStatus DzUngroup::parse(DzScanner &sp) {
  initpoint(sp);
  DzScanner saved(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  sp.backup();
  target = new DzChunk(false);
  // Text that is no chunk is not an error here: the scanner goes back to where it stood, and the
  // null target makes exec take the first selected object.
  DzErrorLock quiet;
  if (target->parse(sp, false) != PS_NORMAL) {
    delete target;
    target = nullptr;
    sp.restore(saved);
  }
  return PS_NORMAL;
}

DzExecStatus DzUngroup::exec(DzValueHolder &ep) {
  DzObject *obj = target != nullptr ? resolve(target, ep)
                                    : Dzselected.getfirst();
  if (obj == nullptr) {
    Dzexecerrors.addexecerror(EE_UNGROUP_NOT_FOUND, line, column);
    return ES_ERROR;
  }
  if (obj->gettype() != CT_GROUP) {
    Dzexecerrors.addexecerror(EE_UNGROUP_NOT_GROUP, line, column);
    return ES_ERROR;
  }
  DzStack *stack = obj->getstack();
  // A dissolved group is kept for the next group command, not selected.
  Dzselected.remove(obj);
  if (stack != nullptr)
    stack->ungroup(static_cast<DzGroup *>(obj));
  return ES_NORMAL;
}

// ---- place -----------------------------------------------------------------

DzPlace::~DzPlace() {
  delete group;
  delete card;
}

DzParseStatus DzPlace::parse(DzScanner &sp) {
  initpoint(sp);
  // A failed parse leaves the chunks in their members, and the destructor frees them.
  group = new DzChunk(false);
  if (group->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_PLACE_GROUP);
  // Skips any run of prepositions, even none, and hands the first other word back for the card's
  // chunk. Running out of words here means the card is missing.
  for (;;) {
    DzCharClass cl;
    if (sp.next(cl) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PLACE_CARD);
    const DzKeywordEntry *te = nullptr;
    if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
        te->type == TT_PREP)
      continue;
    sp.backup();
    break;
  }
  card = new DzChunk(false);
  if (card->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_PLACE_CARD);
  return PS_NORMAL;
}

DzExecStatus DzPlace::exec(DzValueHolder &ep) {
  DzObject *g = resolve(group, ep);
  if (g == nullptr)
    return cmd_execfail(EE_PLACE_NO_GROUP, line, column);
  if (g->gettype() != CT_GROUP)
    return cmd_execfail(EE_PLACE_NOT_GROUP, line, column);
  DzObject *c = resolve(card, ep);
  if (c == nullptr)
    return cmd_execfail(EE_PLACE_NO_CARD, line, column);
  if (c->gettype() != CT_CARD)
    return cmd_execfail(EE_PLACE_NOT_CARD, line, column);
  DzCard *cd = static_cast<DzCard *>(c);
  // The group and card must share a stack, and a card that already holds the group is refused, so
  // placing twice fails with the same code.
  if (cd->getstack() != g->getstack() || cd->hascontrolid(g->getid()))
    return cmd_execfail(EE_PLACE_HELD, line, column);
  // Only a group that lies directly on a card can be shared.
  DzObject *owner = g->getparent();
  if (owner != nullptr && owner->gettype() == CT_GROUP)
    return cmd_execfail(EE_PLACE_NOT_GROUP, line, column);
  // The card receives the same group object, with no copy made here, so it is marked as a
  // background before it is shared.
  static_cast<DzGroup *>(g)->setbackground(true);
  cd->newcontrol(g);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_GROUP, factory_makestatement<DzGroupStatement>},
    {C_UNGROUP, factory_makestatement<DzUngroup>},
    {C_PLACE, factory_makestatement<DzPlace>},
};

const DzStatementTable Dzgroupingstatements = {rows,
                                               sizeof rows / sizeof rows[0]};
