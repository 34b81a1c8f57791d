/*
 * Parses and runs the print command. The parse step settles a form from the leading word and keeps
 * the object, corner and rectangle expressions. Running it turns these into a stack, a count and
 * two optional rectangles, then opens a job on Dzprinterservice, lets print_cards walk the cards
 * and closes the job. The walk borrows the stack's current card and Dzlockmessages and puts both
 * back at its end. Arguments are evaluated before the job is opened, so a bad one leaves no job
 * behind.
 */
#include "commands/print.h"

#include <cmath>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/stack.h"

namespace {

// Codes of the print words (the show-and-hide table).
enum : uint16_t {
  // These must equal the codes in the ST_SHOW table, because parse switches on the code of the row
  // it finds there.
  PW_ALL = 1,
  PW_BREAK = 4,
  PW_CARD = 5,
  PW_MARKED = 7,
};

bool parseexp(DzScanner &sp, DzExpression *&e) {
  return scr_parseexp(sp, false, true, e) == PS_NORMAL;
}

// "cards" or "cds" must come next.
bool skipcards(DzScanner &sp) {
  return cmd_skipword(sp, "cards") || cmd_skipword(sp, "cds");
}

// The text of an expression's value; false after recording code.
bool evaltext(DzExpression *e, DzValueHolder &ep, uint16_t code, uint16_t line,
              uint16_t column) {
  // The text stays in ep and the next evaluation replaces it, so exec converts each value before
  // it asks for another.
  if (!e->eval(ep)) {
    Dzexecerrors.addexecerror(code, line, column);
    return false;
  }
  if (ep.state != VS_STRING && ep.state != VS_BOTH)
    ep.numbertostring();
  return true;
}

}  // namespace

// A parse that fails halfway leaves what it has built in these fields, and it is freed here;
// fields never set are null, which delete accepts.
DzPrint::~DzPrint() {
  delete object;
  delete from;
  delete to;
  delete into;
}

DzParseStatus DzPrint::parse(DzScanner &sp) {
  initpoint(sp);
  // A copy of the scanner from before the first word, so that "card" can be read again as part of
  // a chunk.
  DzScanner before(sp);
  DzCharClass cl;
  bool needobject = true;
  if (sp.next(cl) == PS_NORMAL) {
    const DzKeywordEntry *te = nullptr;
    if (cl == CC_ID && sp.lookup(ST_SHOW, te) == PS_NORMAL) {
      switch (te->code) {
      case PW_ALL:
        form = PRINT_ALL;
        return skipcards(sp) ? PS_NORMAL : cmd_parsefail(sp, PE_PRINT_OBJECT);
      case PW_MARKED:
        form = PRINT_MARKED;
        return skipcards(sp) ? PS_NORMAL : cmd_parsefail(sp, PE_PRINT_OBJECT);
      case PW_BREAK:
        // The second word is optional and its absence is no error. The return also means that no
        // from or into clause is read for a break.
        if (!cmd_skipword(sp, "break"))
          cmd_skipword(sp, "page");
        form = PRINT_BREAK;
        return PS_NORMAL;
      case PW_CARD: {
        // "card 3", "card 2 of stack x"; the word alone means the current
        // card.
        DzScanner after(sp);
        // The chunk parser needs to see the word "card" itself, so the scanner goes back in front
        // of it. Failure is an expected outcome here, hence the error lock around the attempt.
        sp.restore(before);
        object = new DzChunk(false);
        Dzerrorlock++;
        DzParseStatus st = object->parse(sp, false);
        Dzerrorlock--;
        if (st != PS_NORMAL) {
          // With object null, exec prints the current card; the scanner goes on after the word
          // "card", where a from or into clause may follow.
          delete object;
          object = nullptr;
          sp.restore(after);
        }
        // Without this a bare "print card" would go on to demand an object and fail.
        needobject = false;
        break;
      }
      default:
        break;  // passed over: the object follows
      }
    } else {
      // The token belongs to the object, so it is given back for the chunk parser to read.
      sp.backup();
    }
  }
  if (needobject) {
    object = new DzChunk(false);
    if (object->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_PRINT_OBJECT);
  }
  // In "print 3 cards" the 3 was parsed as the object, and the word after it turns that object
  // into a count.
  if (object && skipcards(sp))
    form = PRINT_COUNT;
  if (cmd_skipword(sp, "from")) {
    if (!parseexp(sp, from))
      return cmd_parsefail(sp, PE_PRINT_FROM);
    if (!cmd_skipword(sp, "to"))
      return cmd_parsefail(sp, PE_PRINT_NOTO);
    if (!parseexp(sp, to))
      return cmd_parsefail(sp, PE_PRINT_TO);
  }
  if (cmd_skipword(sp, "into")) {
    if (!cmd_skipword(sp, "rect"))
      cmd_skipword(sp, "rectangle");
    if (!parseexp(sp, into))
      return cmd_parsefail(sp, PE_PRINT_INTO);
  }
  return PS_NORMAL;
}

// A job that could not be printed: error 407, whose token is the reason
// the printer left in the result, so that an uncaught failure says why.
static DzExecStatus printfailed(uint16_t line, uint16_t column) {
  DzValueHolder reason;
  if (Dzresultvar != nullptr)
    Dzresultvar->fetch(reason, false);
  if (reason.state == VS_NUMBER)
    reason.numbertostring();
  // A result that is neither text nor a number gives an empty token.
  bool text = reason.state == VS_STRING || reason.state == VS_BOTH;
  Dzexecerrors.add(EE_PRINT_FAILED, line, column,
                   text ? reason.text : DzSlice());
  return ES_ERROR;
}

DzExecStatus DzPrint::exec(DzValueHolder &ep) {
  DzStack *stack = Dzdefaultstack;
  util_update_cursor(stack, false);
  // Emptied first, so that a reason printfailed finds there does not stem from an earlier command.
  Dzresultvar->clear(false);
  DzRect part, page;
  bool haspart = false, haspage = false;
  if (from && to) {
    int16_t x[2], y[2];
    DzExpression *ends[2] = {from, to};
    for (int i = 0; i < 2; i++) {
      if (!evaltext(ends[i], ep, EE_PRINT_FROMTO, line, column))
        return ES_ERROR;
      if (!util_text_to_point(ep.text, x[i], y[i])) {
        Dzexecerrors.add(EE_PRINT_POINT, line, column, ep.text);
        return ES_ERROR;
      }
    }
    part.x = x[0];
    part.y = y[0];
    // Both corners belong to the part, hence the + 1: from 10,10 to 109,59 is 100 wide and 50
    // high. A second corner left of or above the first gives 0, as 20 - 50 + 1 = -29 does.
    part.width = (uint16_t)std::max(0, x[1] - x[0] + 1);
    part.height = (uint16_t)std::max(0, y[1] - y[0] + 1);
    haspart = true;
  }
  if (into) {
    int16_t l, t, r, b;
    if (!evaltext(into, ep, EE_PRINT_INTO, line, column))
      return ES_ERROR;
    if (!util_text_to_rect(ep.text, l, t, r, b)) {
      Dzexecerrors.add(EE_PRINT_RECT, line, column, ep.text);
      return ES_ERROR;
    }
    page.x = l;
    page.y = t;
    // Here the right and bottom edges are exclusive, unlike the corners above: 36,36,236,136 is
    // 200 by 100. An empty or reversed rectangle becomes 1 wide or high.
    page.width = (uint16_t)std::max(1, r - l);
    page.height = (uint16_t)std::max(1, b - t);
    haspage = true;
  }
  // A local copy, since a stack object changes the form below and the node must keep its parsed
  // form for the next run.
  uint8_t f = form;
  uint32_t count = 1;
  DzCard *card = nullptr;
  if (f == PRINT_ALL || f == PRINT_MARKED) {
    if (object) {
      DzObject *obj = nullptr;
      uint32_t parid = 0;
      if (!object->getobj(ep, obj, parid, true) || !obj ||
          obj->gettype() != CT_STACK)
        return cmd_execfail(EE_PRINT_OBJECT, line, column);
      stack = static_cast<DzStack *>(obj);
    }
  } else if (f == PRINT_CARD) {
    if (object) {
      DzObject *obj = nullptr;
      uint32_t parid = 0;
      if (!object->getobj(ep, obj, parid, true) || !obj)
        return cmd_execfail(EE_PRINT_OBJECT, line, column);
      if (obj->gettype() == CT_CARD) {
        card = static_cast<DzCard *>(obj);
        stack = card->getstack();
      } else if (obj->gettype() == CT_STACK) {
        stack = static_cast<DzStack *>(obj);
        // Only now is it known that the object is a stack, and a stack stands for its cards.
        f = PRINT_ALL;
      } else {
        return cmd_execfail(EE_PRINT_KIND, line, column);
      }
    }
  } else if (f == PRINT_COUNT) {
    double n = 0;
    if (!object->eval(ep) || !ep.getreal(n, line, column, EE_PRINT_COUNT))
      return cmd_execfail(EE_PRINT_COUNT, line, column);
    // Rounds halves up, so 2.5 prints 3 cards and 0.4 prints none. Negative numbers become 0, and
    // the cap of 4e9 keeps the conversion within 32 bits.
    count = n < 0 ? 0 : (uint32_t)std::floor(std::min(n, 4e9) + 0.5);
  }
  if (!stack || !stack->isshown())
    return cmd_execfail(EE_PRINT_NOTOPEN, line, column);
  if (!Dzprinterservice->open())
    return ES_NORMAL;  // the reason is in the result
  // Handled before print_cards, which refuses this form with 2.
  if (f == PRINT_BREAK) {
    Dzprinterservice->newpage();
    return Dzprinterservice->close(false) ? ES_NORMAL
                                          : printfailed(line, column);
  }
  if (print_cards(stack, f, count, card, haspart ? &part : nullptr,
                  haspage ? &page : nullptr) != 0) {
    Dzprinterservice->close(true);
    return printfailed(line, column);
  }
  // A job that cannot be printed at its close is an error too; its reason
  // is in the result.
  return Dzprinterservice->close(false) ? ES_NORMAL : printfailed(line, column);
}

int print_cards(DzStack *stack, uint8_t form, uint32_t count, DzCard *card,
                const DzRect *part, const DzRect *into) {
  if (form != PRINT_ALL && form != PRINT_CARD && form != PRINT_MARKED &&
      form != PRINT_COUNT)
    return 2;
  // A stack without a current card counts as done, with nothing printed.
  DzCard *start = stack->getcurcard();
  if (!start)
    return 0;
  bool marked = form == PRINT_MARKED;
  if (form == PRINT_ALL || marked) {
    // The flag is on only while counting; the walk below tests the cards itself through iscounted.
    stack->setmarkedonly(marked);
    count = stack->countcards(nullptr);
    stack->setmarkedonly(false);
  }
  DzCard *c = card ? card : start;
  // Marked cards start at the first marked card from the current one.
  if (marked) {
    // Remembers where the search began: coming back to it means that no card is marked. That
    // return comes before anything is locked or changed, so there is nothing to restore.
    DzCard *first = c;
    while (!c->iscounted(0, true)) {
      c = c->nextcard();
      if (c == first)
        return 0;
    }
  }
  // The old value is kept because messages may already be locked by the caller.
  bool locked = Dzlockmessages;
  Dzlockmessages = true;
  // The count alone ends the walk, and nextcard leads round the stack: 5 cards from the first of 3
  // counted ones print 1, 2, 3, 1, 2.
  for (uint32_t i = 0; i < count; i++) {
    stack->setcard(c, false, false);
    DzRect r = part ? *part : c->getrect();
    // Set and reset around each card, because without a part the source rectangle is the card's
    // own and may differ from one to the next.
    if (into)
      Dzprinterservice->setfitrect(r, *into);
    Dzprinterservice->printcard(c, r);
    if (into)
      Dzprinterservice->reset();
    // The next card that counts.
    DzCard *n = c->nextcard();
    // Stopping at c keeps this from looping forever when no other card counts; the same card is
    // then taken again.
    while (n != c && !n->iscounted(0, marked))
      n = n->nextcard();
    c = n;
  }
  // The old card comes back while messages are still locked, so the lock covers this change too.
  stack->setcard(start, false, false);
  Dzlockmessages = locked;
  return 0;
}

static const DzStatementRow rows[] = {
    {C_PRINT, factory_makestatement<DzPrint>},
};
// The count is taken from the array, so a new row needs no change here.
const DzStatementTable Dzprintstatements = {rows, sizeof rows / sizeof rows[0]};
