/*
 * Supplies the groundwork that command nodes build on: reading operand lists from the scanner
 * while a script is parsed, and holding parameter values while it runs. Target and parameter lists
 * share one list reader, steered by a small rule record, and a linked chain can grow across calls.
 * Parse failures go to Dzparseerrors and execution failures to Dzexecerrors, with only a status
 * returned. A parameter starts as an expression; setvalue can place a result beside it, which eval
 * then prefers until the kind is cleared. Its shape is worked out once and kept, so later calls
 * skip the type tests.
 */
#include "interpreter/statement.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/valueholder.h"
#include "interpreter/varref.h"

// ---- DzStatement ----------------------------------------------------------------

DzParseStatus DzStatement::parse(DzScanner &sp) {
  initpoint(sp);
  return PS_NORMAL;
}

DzExecStatus scr_nomemory(DzStatement *s) {
  Dzexecerrors.add(EE_NO_MEMORY, s->line, s->column,
                   DzSlice::fromcstr("out of memory"));
  return ES_ERROR;
}

// A class that overrides neither method parses without complaint and fails only here, when run. No
// execution error is recorded, so the caller sees ES_ERROR alone.
DzExecStatus DzStatement::exec(DzValueHolder &ep) {
  fputs("ERROR: tried to exec a statement\n", stderr);
  return ES_ERROR;
}

void DzStatement::initpoint(const DzScanner &sp) {
  line = sp.getline();
  // The scanner already stands behind the token, so the token's length is taken off: at column 12
  // after a 5-character token the result is 7. The arithmetic is signed so that a result of 0 or
  // less can be caught and stored as 1.
  long col = (long)sp.getcolumn() -
             (long)(sp.getposition() - sp.gettokenstart());
  column = col > 0 ? (uint16_t)col : 1;
}

// Deletes a chain linked through next, reading each next before deleting
// its node.
template <typename Node> static void deletechain(Node *head) {
  // A loop instead of recursion, so a long script does not deepen the stack. It relies on node
  // destructors leaving next alone.
  while (head != nullptr) {
    Node *next = head->next;
    delete head;
    head = next;
  }
}

void DzStatement::deletelist(DzStatement *head) { deletechain(head); }

// Whether the next token is the keyword (by token text) of the main table;
// it is left unread either way.
static bool peekword(DzScanner &sp, const char *word) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return false;
  bool is = cl == CC_ID && strcmp(sp.gettokenbuffer(), word) == 0;
  sp.backup();
  return is;
}

// How a list of operands is read: its separator and its errors.
struct DzListRule {
  const char *separator;    // a word, or nullptr for a comma
  bool endsatto;            // "to" after an item ends the list too
  uint16_t itemerror;       // an item that does not parse, or none after
                            // a separator
  uint16_t separatorerror;  // neither a separator nor the end after an item
  uint16_t scanerror;       // the scanner failed after an item (0: silent)
};

// Reads items up to the end of the line or "else", adding them at the end
// of the chain through next: make gives a new item, parse reads it.
template <typename Make, typename Parse, typename Item>
static DzParseStatus parselist(DzScanner &sp, Item *&head,
                               const DzListRule &rule, Make make, Parse parse) {
  // Starting at the end of what head already holds lets a caller extend a chain. On failure the
  // items linked so far stay in head, and the chain's owner must delete them.
  Item **tail = &head;
  while (*tail != nullptr)
    tail = &(*tail)->next;
  bool afterseparator = false;
  while (!peekword(sp, "else")) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    // The line ended where an item could start. Before the first item that is a valid empty list;
    // after a separator, as in "a,", an item is missing.
    if (st != PS_NORMAL) {
      if (afterseparator) {
        Dzparseerrors.adderror(rule.itemerror, sp);
        return PS_ERROR;
      }
      return PS_NORMAL;
    }
    // The token was read only to detect the end of the line; the item's own parser has to see it
    // again.
    sp.backup();
    Item *item = make();
    if (parse(item, sp) != PS_NORMAL) {
      // The item is not linked yet, so nobody else would free it.
      delete item;
      Dzparseerrors.adderror(rule.itemerror, sp);
      return PS_ERROR;
    }
    *tail = item;
    tail = &item->next;
    // The ending word stays unread for the command that asked for the list.
    if (peekword(sp, "else") || (rule.endsatto && peekword(sp, "to")))
      return PS_NORMAL;
    st = sp.next(cl);
    if (st == PS_ERROR) {
      if (rule.scanerror != 0)
        Dzparseerrors.adderror(rule.scanerror, sp);
      return PS_ERROR;
    }
    if (st != PS_NORMAL)
      return PS_NORMAL;
    bool separator = rule.separator == nullptr
                         ? cl == CC_COMMA
                         : cl == CC_ID &&
                               strcmp(sp.gettokenbuffer(), rule.separator) == 0;
    if (!separator) {
      Dzparseerrors.adderror(rule.separatorerror, sp);
      return PS_ERROR;
    }
    afterseparator = true;
  }
  return PS_NORMAL;
}

DzParseStatus DzStatement::gettargets(DzScanner &sp, DzChunk *&targets,
                                      bool dest) {
  // With "to" as an end, "a and b to c" gives a chain of two targets and leaves "to c" to the
  // command.
  static const DzListRule rule = {"and", true, PE_TARGET, PE_TARGET_END, 0};
  return parselist(
      sp, targets, rule, [dest] { return new DzChunk(dest); },
      [](DzChunk *c, DzScanner &s) { return c->parse(s, false); });
}

// Clearing the caller's pointer makes a second call harmless and lets gettargets start a new chain
// from it.
void DzStatement::deletetargets(DzChunk *&targets) {
  deletechain(targets);
  targets = nullptr;
}

DzParseStatus DzStatement::getparams(DzScanner &sp, DzParameter *&params) {
  static const DzListRule rule = {nullptr, false, PE_PARAM_LIST,
                                  PE_LIST_SEPARATOR, PE_LIST_SCAN};
  return parselist(
      sp, params, rule, [] { return new DzParameter; },
      [](DzParameter *p, DzScanner &s) { return p->parse(s); });
}

// The modifier-key words and their bits.
static const struct {
  const char *word;
  uint16_t bit;
} modifierwords[] = {
    {"shiftkey", MOD_SHIFT},     {"commandkey", MOD_COMMAND},
    {"cmdkey", MOD_COMMAND},     {"ctrlkey", MOD_COMMAND},
    {"optionkey", MOD_OPTION},   {"altkey", MOD_OPTION},
    {"controlkey", MOD_CONTROL},
};

// Bits are added to what mods holds, so the caller sets it to 0 first. "shiftkey,optionkey" gives
// 1 | 4 = 5; a repeated word changes nothing. At least one word is required.
DzParseStatus DzStatement::getmods(DzScanner &sp, uint16_t &mods) {
  for (;;) {
    DzCharClass cl;
    if (sp.next(cl) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_NO_MODIFIER, sp);
      return PS_ERROR;
    }
    uint16_t bit = 0;
    if (cl == CC_ID)
      for (const auto &m : modifierwords)
        if (strcmp(sp.gettokenbuffer(), m.word) == 0)
          bit = m.bit;
    if (bit == 0) {
      Dzparseerrors.adderror(PE_MODIFIER, sp);
      return PS_ERROR;
    }
    mods |= bit;
    if (peekword(sp, "else"))
      return PS_NORMAL;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL)
      return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
    if (cl != CC_COMMA) {
      Dzparseerrors.adderror(PE_LIST_SEPARATOR, sp);
      return PS_ERROR;
    }
  }
}

// The unit words of a duration, longest spellings first.
static const struct {
  const char *word;
  DzDelayUnit unit;
} unitwords[] = {
    {"milliseconds", DU_MILLISECONDS},
    {"millisecond", DU_MILLISECONDS},
    {"millisecs", DU_MILLISECONDS},
    {"millisec", DU_MILLISECONDS},
    {"seconds", DU_SECONDS},
    {"second", DU_SECONDS},
    {"secs", DU_SECONDS},
    {"sec", DU_SECONDS},
    {"ticks", DU_TICKS},
    {"tick", DU_TICKS},
};

// When no word matches, unit keeps its value; getdelay relies on this for its default.
bool scr_delayunit(const char *word, DzDelayUnit &unit) {
  for (const auto &u : unitwords)
    if (strcmp(word, u.word) == 0) {
      unit = u.unit;
      return true;
    }
  return false;
}

DzParseStatus DzStatement::getdelay(DzScanner &sp, DzExpression *&delay,
                                    DzDelayUnit &unit) {
  // Without "in", both delay and unit are left as the caller set them.
  if (sp.skip(ST_FACTOR, TT_IN, 0) != PS_NORMAL)
    return PS_NORMAL;
  if (scr_parseexp(sp, false, false, delay) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_DELAY, sp);
    return PS_ERROR;
  }
  // Ticks apply when no unit follows: "in 5" means 5 ticks, "in 5 secs" sets DU_SECONDS. A
  // following word that is no unit is put back for the command.
  unit = DU_TICKS;
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
  if (cl == CC_ID && scr_delayunit(sp.gettokenbuffer(), unit))
    return PS_NORMAL;
  sp.backup();
  return PS_NORMAL;
}

DzParseStatus DzStatement::getit(DzScanner &sp, DzVariableRef *&it) {
  static const char itname[] = "it";
  DzSlice name(itname, 2);
  DzHandler *h = sp.gethandler();
  it = nullptr;
  // An existing variable is preferred, so that statements of one handler share the same "it"; only
  // when none is found is one created, starting empty. Without a handler the result is PS_ERROR,
  // with no parse error recorded here.
  if (h != nullptr && Dzhandlerservice->findvar(h, name, &it) == PS_NORMAL &&
      it != nullptr)
    return PS_NORMAL;
  if (h != nullptr &&
      Dzhandlerservice->newvar(h, name, Dzemptystring, &it) == PS_NORMAL &&
      it != nullptr)
    return PS_NORMAL;
  return PS_ERROR;
}

// ---- DzParameter ------------------------------------------------------------------

DzParameter::~DzParameter() {
  delete exp;
  delete[] buffer;
}

void DzParameter::deletelist(DzParameter *head) { deletechain(head); }

DzParseStatus DzParameter::parse(DzScanner &sp) {
  DzCharClass cl;
  if (sp.next(cl) == PS_NORMAL)
    sp.backup();
  // Taken before the expression is read, so that an error points at the parameter's start and not
  // at where the scanner gave up.
  line = sp.getline();
  column = sp.getcolumn();
  if (scr_parseexp(sp, false, false, exp) != PS_NORMAL) {
    Dzparseerrors.add(PE_PARAM_EXPRESSION, line, column, DzSlice());
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzParameter::eval(DzValueHolder &ep) {
  // A stored value wins over the expression, which is therefore not evaluated a second time.
  switch (kind) {
  case 1:
    ep.setstring(text);
    return true;
  case 2:
    ep.setnumber(number);
    return true;
  case 3:
    ep.setstring(text);
    ep.number = number;
    ep.state = VS_BOTH;
    return true;
  default:
    break;
  }
  if (exp == nullptr) {
    ep.setempty();
    return true;
  }
  if (!exp->eval(ep)) {
    Dzexecerrors.addexecerror(EE_PARAMETER, line, column);
    return false;
  }
  return true;
}

// evalforcall before the shape is known.
bool DzParameter::evalexpressionforcall(DzValueHolder &ep) {
  // Literals and plain variables return true with nothing stored. Otherwise getshape has now
  // settled the shape, and evalforcall can take its normal course.
  if (getshape() != SHAPE_EXPRESSION)
    return true;
  return evalforcall(ep);
}

// The end of evalforcall for a value that is no number at hand (status st
// of evalnumber, the value in the holder), or an error.
bool DzParameter::storeforcall(DzValueHolder &ep, int st) {
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_PARAMETER, line, column);
    return false;
  }
  setvalue(ep);
  return true;
}

// kind tells which fields count: after kind 2 an older text may remain, but eval ignores it. The
// buffer is reused when large enough, so 5 characters after 20 keep the capacity of 20.
void DzParameter::setvalue(DzValueHolder &ep) {
  switch (ep.state) {
  case VS_NUMBER:
    kind = 2;
    number = ep.number;
    return;
  case VS_STRING:
  case VS_BOTH:
    break;
  default:
    // none and arrays are passed as the empty text
    kind = 1;
    text = DzSlice(buffer, 0);
    return;
  }
  if (ep.text.len > capacity) {
    delete[] buffer;
    buffer = new char[ep.text.len];
    capacity = ep.text.len;
  }
  // memmove allows for a holder text that lies in this same buffer. An empty text skips the copy,
  // since buffer may still be null.
  if (ep.text.len != 0)
    memmove(buffer, ep.text.ptr, ep.text.len);
  text = DzSlice(buffer, ep.text.len);
  number = ep.number;
  kind = ep.state == VS_BOTH ? 3 : 1;
}

bool DzParameter::someevaluated(DzParameter *head) {
  // A parameter without an expression also has SHAPE_EXPRESSION, hence the separate test of exp:
  // there is nothing to evaluate for it.
  for (DzParameter *p = head; p != nullptr; p = p->next)
    if (p->exp != nullptr && p->getshape() == SHAPE_EXPRESSION)
      return true;
  return false;
}

DzVariable *DzParameter::getvar() {
  return getshape() == SHAPE_VARIABLE ? plainvar->target() : nullptr;
}

void DzParameter::findshape() {
  // Stays in force for an indexed variable, whose index must be evaluated, and for a null exp, on
  // which the casts yield null. As the shape is kept, exp must not be replaced once it has been
  // asked for.
  shape = SHAPE_EXPRESSION;
  if (auto *c = dynamic_cast<DzConstant *>(exp)) {
    shape = SHAPE_LITERAL;
    literaltext = c->text;
    literalnumber = c->number;
    // A constant with a numeric value offers text and number together, sparing the reader a
    // conversion.
    literalstate = c->number != DzConstant::nonumber ? VS_BOTH : VS_STRING;
  } else if (auto *l = dynamic_cast<DzLiteral *>(exp)) {
    shape = SHAPE_LITERAL;
    literaltext = l->text;
    literalstate = VS_STRING;
  } else if (auto *r = dynamic_cast<DzVariableRef *>(exp)) {
    if (r->index == nullptr) {
      shape = SHAPE_VARIABLE;
      plainvar = r;
    }
  }
}

DzParseStatus cmd_parsefail(DzScanner &sp, uint16_t code) {
  Dzparseerrors.adderror(code, sp);
  return PS_ERROR;
}

DzExecStatus cmd_execfail(uint16_t code, uint16_t line, uint16_t column) {
  Dzexecerrors.addexecerror(code, line, column);
  return ES_ERROR;
}
