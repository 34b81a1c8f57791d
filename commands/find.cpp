/*
 * Parses the find, mark and unmark commands and hands the work over to the default stack or to a
 * single card. For marking, parse records the form by which pointers it sets, and exec tests them
 * in turn: card first, then text, and otherwise a walk with the condition, which is null for all
 * cards. Search texts are evaluated into a holder of their own, so that the command's holder can
 * still be passed on to the stack.
 */
#include "commands/find.h"

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"

namespace {

enum : uint16_t {
  PE_FIND_FIELD = 130,
  PE_FIND_TEXT = 131,
  PE_FIND_NOTHING = 132,
  PE_MARK_FIELD = 228,
  PE_MARK_TEXT = 229,
  PE_MARK_CONDITION = 230,
  PE_MARK_CARDS_END = 231,  // nothing after "cards"
  PE_MARK_NOTHING = 232,
  PE_MARK_FINDING = 233,  // "by" without "finding"
  PE_MARK_FIND_END = 234,
  PE_MARK_WORD = 235,
  PE_MARK_CARD = 236,
  EE_FIND_TEXT = 209,
  EE_MARK_NOT_CARD = 297,
  EE_MARK_TEXT = 298,
};

// The mark words.
enum : uint16_t {
  // These values must equal the codes the ST_MARK keyword table gives, because parse compares them
  // with te->code.
  MW_ALL = 1,
  MW_BY = 2,
  MW_CARDS = 3,
  MW_FINDING = 4,
  MW_WHERE = 5,
};

// An optional find mode word.
void findmode(DzScanner &sp, int &mode) {
  // A token that is no mode word is put back, as it starts the text; mode then keeps the value it
  // had, 1 from the class. At the end of the input nothing is put back.
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return;
  const DzKeywordEntry *te = nullptr;
  if (cl == CC_ID && sp.lookup(ST_FIND, te) == PS_NORMAL)
    mode = te->code;
  else
    sp.backup();
}

// The text of an expression; false when it fails.
bool evaltext(DzExpression *e, DzValueHolder &ep, DzValueHolder &vh) {
  // The fresh holder takes over the context of ep before the evaluation. A value that cannot be
  // made text counts as a failure too.
  vh.copycontext(ep);
  return e->eval(vh) && vh.maketext();
}

}  // namespace

// ---- find -----------------------------------------------------------------

DzFind::~DzFind() {
  delete text;
  delete field;
}

DzParseStatus DzFind::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  // Looks one token ahead only to tell a missing text from a bad one, which has its own error
  // code.
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FIND_NOTHING);
  sp.backup();
  findmode(sp, mode);
  if (scr_parseexp(sp, false, false, text) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FIND_TEXT);
  if (cmd_skipword(sp, "in")) {
    field = new DzChunk(false);
    if (field->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_FIND_FIELD);
  }
  return PS_NORMAL;
}

DzExecStatus DzFind::exec(DzValueHolder &ep) {
  DzValueHolder vh;
  if (!evaltext(text, ep, vh))
    return cmd_execfail(EE_FIND_TEXT, line, column);
  // Without a default stack there is nothing to search, so that case ends like an empty text: the
  // result is set to the not-found text and the command still succeeds.
  if (vh.text.len == 0 || Dzdefaultstack == nullptr) {
    // find empty: the found text goes
    Dzfieldtextservice->clearfound();
    if (Dzresultvar != nullptr)
      Dzresultvar->setstring(DzSlice::fromcstr(Dznametable[NT_NOT_FOUND]));
    return ES_NORMAL;
  }
  Dzdefaultstack->find(ep, mode, vh.text, field);
  return ES_NORMAL;
}

// ---- mark and unmark ------------------------------------------------------

DzCardMark::~DzCardMark() {
  delete condition;
  delete text;
  delete field;
  delete card;
}

DzParseStatus DzCardMark::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MARK_NOTHING);
  const DzKeywordEntry *te = nullptr;
  // Anything but a word of the mark table starts a card reference, so the token goes back and the
  // chunk parser reads it from its beginning.
  if (cl != CC_ID || sp.lookup(ST_MARK, te) != PS_NORMAL) {
    sp.backup();
    card = new DzChunk(false);
    if (card->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_MARK_CARD);
    return PS_NORMAL;
  }
  if (te->code == MW_ALL) {
    if (!cmd_skipword(sp, "cards") && !cmd_skipword(sp, "cds"))
      return cmd_parsefail(sp, PE_MARK_NOTHING);
    // No pointer is set here; exec takes that as every card, without a condition.
    return PS_NORMAL;
  }
  if (te->code != MW_CARDS)
    return cmd_parsefail(sp, PE_MARK_NOTHING);
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MARK_CARDS_END);
  // The same te is looked up again, now for the word after "cards", which has to be "where" or
  // "by".
  if (cl != CC_ID || sp.lookup(ST_MARK, te) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MARK_WORD);
  if (te->code == MW_WHERE) {
    if (scr_parseexp(sp, false, false, condition) != PS_NORMAL)
      return cmd_parsefail(sp, PE_MARK_CONDITION);
    return PS_NORMAL;
  }
  if (te->code != MW_BY)
    return cmd_parsefail(sp, PE_MARK_WORD);
  if (!cmd_skipword(sp, "finding"))
    return cmd_parsefail(sp, PE_MARK_FINDING);
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MARK_FIND_END);
  sp.backup();
  findmode(sp, mode);
  if (scr_parseexp(sp, false, false, text) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MARK_TEXT);
  if (cmd_skipword(sp, "in")) {
    field = new DzChunk(false);
    if (field->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_MARK_FIELD);
  }
  return PS_NORMAL;
}

DzExecStatus DzCardMark::exec(DzValueHolder &ep) {
  if (card != nullptr) {
    DzObject *obj = nullptr;
    uint32_t parid = 0;
    bool found;
    {
      // The inner block ends the lock before cmd_execfail runs, so it covers the lookup alone.
      DzErrorLock quiet;
      found = card->getobj(ep, obj, parid, true);
    }
    // The type test must come before the cast below, since a chunk can name an object that is no
    // card.
    if (!found || obj == nullptr || obj->gettype() != CT_CARD)
      return cmd_execfail(EE_MARK_NOT_CARD, line, column);
    static_cast<DzCard *>(obj)->setmark(mark);
    return ES_NORMAL;
  }
  // With no default stack marking does nothing and succeeds, and unlike find it leaves the result
  // alone.
  if (Dzdefaultstack == nullptr)
    return ES_NORMAL;
  if (text == nullptr) {
    Dzdefaultstack->mark(ep, condition, mark);
    return ES_NORMAL;
  }
  DzValueHolder vh;
  if (!evaltext(text, ep, vh))
    return cmd_execfail(EE_MARK_TEXT, line, column);
  Dzdefaultstack->markfind(ep, mode, vh.text, field, mark);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_FIND, factory_makestatement<DzFind>},
    {C_MARK, factory_makestatement<DzMark>},
    {C_UNMARK, factory_makestatement<DzUnmark>},
};

const DzStatementTable Dzfindstatements = {rows, sizeof rows / sizeof rows[0]};
