/*
 * Parses and runs the editing statements of the script language, which act on whole objects or on
 * the current selection. Each class keeps what its parse read, mostly a linked chain of target
 * chunks, and its exec resolves those chunks to objects when the statement runs. A null chain has
 * a meaning of its own: copy and cut then take the selection, and select clears it. Copy, cut and
 * paste share the clipboard, except that copy with a destination clones straight into it. Failures
 * go either to the error list with the statement's position or, as plain text, into the result.
 */
#include "commands/edit.h"

#include <cstring>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/control.h"
#include "objects/group.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/undo.h"

namespace {

// The PE_ codes are raised while a statement is parsed, the EE_ codes while it runs.
enum : uint16_t {
  PE_COPY_DESTINATION = 63,
  PE_DEFINE_OBJECT = 75,
  PE_DEFINE_WORD = 76,
  PE_SELECT_NOTHING = 364,
  PE_SELECT_TARGETS = 366,
  EE_COPY_WRONG_DESTINATION = 124,
  EE_COPY_NO_DESTINATION = 125,
  EE_COPY_CANT_COPY = 126,
  EE_COPY_TARGET = 127,
  EE_CUT_TARGET = 139,
  EE_SELECT_TARGET = 524,
};

const char lockedstack[] = "can't cut object (stack is password protected)";
const char cantpaste[] = "can't paste (empty clipboard or locked destination)";

// Uses a holder of its own, with the context of ep, so the value in ep survives. Without a
// variable or an object it does nothing, so "it" keeps its old value.
void putlongid(DzObject *object, DzValueHolder &ep, DzVariableRef *it) {
  if (it == nullptr || object == nullptr)
    return;
  DzValueHolder vh;
  vh.copycontext(ep);
  object->getlongid(vh);
  it->set(vh, false);
}

// An object that belongs to no stack counts as not locked.
bool islocked(DzObject *object) {
  DzStack *stack = object->getstack();
  return stack != nullptr && stack->haspassword() && !stack->isunlocked();
}

// A copy of the control placed on the card or into the group, adapted to
// the destination's stack; none when its class cannot be copied.
DzObject *copycontrolto(DzObject *object, DzObject *dest) {
  DzControl *control = DzControl::ascontrol(object);
  if (control == nullptr)
    return nullptr;
  DzStack *from = control->getstack();
  DzObject *owner = control->getparent();
  // The clone is made while the original briefly has the destination as its parent. The real owner
  // must be put back right after, or the original would stay attached to the wrong parent.
  control->setparent(dest);
  DzControl *made = control->clone(true, PLACE_AS_IS);
  control->setparent(owner);
  // Only a clone that ended up in another stack needs adapting; it is told which stack it came
  // from.
  if (made != nullptr && made->getstack() != from)
    made->changestack(from);
  return made;
}

}  // namespace

// ---- copy ------------------------------------------------------------------

DzCopy::~DzCopy() {
  deletetargets(targets);
  delete destination;
  delete it;
}

// Targets are optional: a bare "copy" leaves the chain null. "it" is looked up only in the form
// with "to", so it stays null for clipboard copies.
DzParseStatus DzCopy::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_parsetargets(sp, targets, "to");
  if (cmd_skipword(sp, "to")) {
    destination = new DzChunk(false);
    if (destination->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_COPY_DESTINATION);
    return getit(sp, it);
  }
  return PS_NORMAL;
}

DzExecStatus DzCopy::exec(DzValueHolder &ep) {
  if (destination != nullptr)
    return copyto(ep);
  if (targets == nullptr) {
    // The focused field's selection, else an image's paint selection,
    // else the selected objects.
    if (!Dzfieldtextservice->copyselection(false) &&
        !Dzclipboardimageservice->editselection(
            DzClipboardImageService::SEL_COPY))
      Dzselected.copy();
    return ES_NORMAL;
  }
  // The old contents go before the first target is tried, so a copy that fails does not bring them
  // back.
  Dzclipboarddata.clear();
  for (DzChunk *c = targets; c != nullptr; c = c->next)
    if (!c->copy(ep))
      return cmd_execfail(EE_COPY_TARGET, line, column);
  return ES_NORMAL;
}

DzExecStatus DzCopy::copyto(DzValueHolder &ep) {
  DzObject *dest = nullptr;
  uint32_t parid = 0;
  // The destination is resolved once, before the loop, and serves every target.
  if (!destination->getobj(ep, dest, parid, true) || dest == nullptr)
    return cmd_execfail(EE_COPY_NO_DESTINATION, line, column);
  for (DzChunk *c = targets; c != nullptr; c = c->next) {
    DzObject *object = nullptr;
    if (!c->getobj(ep, object, parid, true) || object == nullptr)
      return cmd_execfail(EE_COPY_TARGET, line, column);
    // A locked source ends the whole statement without a script error. Copies already made from
    // earlier targets stay.
    if (islocked(object)) {
      handlerlist_setresult(lockedstack);
      return ES_NORMAL;
    }
    uint16_t type = object->gettype();
    DzObject *made = nullptr;
    // Relies on the order of the type codes: those up to CT_CARD need a stack as destination,
    // those above it are handled as controls. A card copied to a group therefore fails here.
    if (type <= CT_CARD && dest->gettype() != CT_STACK)
      return cmd_execfail(EE_COPY_WRONG_DESTINATION, line, column);
    if (type == CT_CARD) {
      // The card's clone takes no destination argument, so the destination is made the default
      // stack during the call and the previous one is restored at once.
      DzStack *oldstack = Dzdefaultstack;
      Dzdefaultstack = static_cast<DzStack *>(dest);
      made = static_cast<DzCard *>(object)->clone(true, true);
      Dzdefaultstack = oldstack;
    } else if (type > CT_CARD) {
      // A stack named as destination stands for its current card. The choice is made afresh for
      // each target, as dest itself must stay the stack for any cards in the chain.
      DzObject *to = dest;
      if (to->gettype() == CT_STACK)
        to = static_cast<DzStack *>(to)->getcurcard();
      if (to->gettype() != CT_CARD && to->gettype() != CT_GROUP)
        return cmd_execfail(EE_COPY_WRONG_DESTINATION, line, column);
      made = copycontrolto(object, to);
      if (made == nullptr)
        return cmd_execfail(EE_COPY_CANT_COPY, line, column);
    } else {
      // stacks (and clips until they can be copied)
      return cmd_execfail(EE_COPY_CANT_COPY, line, column);
    }
    // Runs once per target, so "it" is set anew for each copy.
    putlongid(made, ep, it);
  }
  return ES_NORMAL;
}

// ---- cut -------------------------------------------------------------------

DzCut::~DzCut() { deletetargets(targets); }

DzParseStatus DzCut::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_parsetargets(sp, targets, "to");
  return PS_NORMAL;
}

DzExecStatus DzCut::exec(DzValueHolder &ep) {
  if (targets == nullptr) {
    // The same order as in copy: field text first, then an image's paint selection, then the
    // selected objects. The first one that succeeds ends the search.
    if (!Dzfieldtextservice->copyselection(true) &&
        !Dzclipboardimageservice->editselection(
            DzClipboardImageService::SEL_CUT))
      Dzselected.cut();
    return ES_NORMAL;
  }
  // The first target empties the clipboard once it is cut: one that
  // refuses leaves the clipboard as it was.
  for (DzChunk *c = targets; c != nullptr; c = c->next)
    if (!c->cut(ep, c == targets))
      return cmd_execfail(EE_CUT_TARGET, line, column);
  return ES_NORMAL;
}

// ---- paste -----------------------------------------------------------------

DzPaste::~DzPaste() { delete it; }

DzParseStatus DzPaste::parse(DzScanner &sp) {
  initpoint(sp);
  return getit(sp, it);
}

// Nothing pasted leaves the reason in the result; a destination that
// cannot be modified is also an error (recorded by the paste).
DzExecStatus DzPaste::exec(DzValueHolder &ep) {
  // The length of the error text is noted first, so that growth during the paste shows that an
  // error was recorded. An empty clipboard that records none gives only the result and a normal
  // status.
  uint32_t errors = Dzexecerrors.gettext().len;
  DzObject *pasted = nullptr;
  if (!Dzclipboarddata.paste(pasted)) {
    handlerlist_setresult(cantpaste);
    return Dzexecerrors.gettext().len != errors ? ES_ERROR : ES_NORMAL;
  }
  putlongid(pasted, ep, it);
  return ES_NORMAL;
}

// ---- select ------------------------------------------------------------------

DzSelect::~DzSelect() { deletetargets(targets); }

DzParseStatus DzSelect::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "the");
  if (cmd_skipword(sp, "text")) {
    textonly = true;
  } else {
    DzCharClass cl;
    if (sp.next(cl) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SELECT_NOTHING);
    // Returns with no targets, which is how exec recognises "select empty".
    if (cl == CC_ID && cmd_tokenis(sp, "empty"))
      return PS_NORMAL;
    const DzKeywordEntry *te = nullptr;
    // In "select before text of field 1", "before" gives the preposition code and "text" then sets
    // textonly. A token that is no preposition is handed back below, since it begins the first
    // target.
    if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
        te->type == TT_PREP) {
      where = (uint16_t)te->code;
      if (cmd_skipword(sp, "text"))
        textonly = true;
    } else {
      sp.backup();
    }
  }
  if (!cmd_skipword(sp, "of"))
    cmd_skipword(sp, "on");
  cmd_parsetargets(sp, targets, "to");
  // Missing targets must be an error here, or exec would take the statement for "select empty" and
  // clear the selection.
  if (targets == nullptr)
    return cmd_parsefail(sp, PE_SELECT_TARGETS);
  return PS_NORMAL;
}

DzExecStatus DzSelect::exec(DzValueHolder &ep) {
  if (targets == nullptr) {
    // select empty: no object and no text selected
    Dzselected.clear(true);
    Dzfieldtextservice->unselect();
    return ES_NORMAL;
  }
  // The last argument is true for the first chunk alone. A chunk that fails ends the loop, and the
  // later ones are not tried.
  for (DzChunk *c = targets; c != nullptr; c = c->next)
    if (!c->select(ep, where, textonly, c == targets))
      return cmd_execfail(EE_SELECT_TARGET, line, column);
  return ES_NORMAL;
}

// ---- undo, redo ----------------------------------------------------------------

DzExecStatus DzUndo::exec(DzValueHolder &ep) {
  Dzundolist.undo();
  return ES_NORMAL;
}

DzExecStatus DzRedo::exec(DzValueHolder &ep) { return ES_NORMAL; }

// ---- define, undefine ---------------------------------------------------------

DzDefinition::~DzDefinition() { delete target; }

DzParseStatus DzDefinition::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  const DzKeywordEntry *te = nullptr;
  // The word must be an identifier that is not in the factor table, so a word such as a
  // preposition is refused.
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID ||
      sp.lookup(ST_FACTOR, te) == PS_NORMAL)
    return cmd_parsefail(sp, PE_DEFINE_WORD);
  if (!cmd_skipword(sp, "of"))
    cmd_skipword(sp, "on");
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DEFINE_OBJECT);
  return PS_NORMAL;
}

// Ties each command code to the function that makes its statement. The table's count is computed
// from the array, so a new row needs no other change here.
static const DzStatementRow rows[] = {
    {C_COPY, factory_makestatement<DzCopy>},
    {C_CUT, factory_makestatement<DzCut>},
    {C_PASTE, factory_makestatement<DzPaste>},
    {C_SELECT, factory_makestatement<DzSelect>},
    {C_UNDO, factory_makestatement<DzUndo>},
    {C_REDO, factory_makestatement<DzRedo>},
    {C_DEFINE, factory_makestatement<DzDefine>},
    {C_UNDEFINE, factory_makestatement<DzUndefine>},
};
const DzStatementTable Dzeditstatements = {rows, sizeof rows / sizeof rows[0]};
