#include "commands/sort.h"

#include <cfloat>
#include <cstring>

#include "functions/dates.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util_count.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/textowner.h"

namespace {

enum : uint16_t {
  PE_SORT_KEY = 383,      // the "by" expression
  PE_SORT_TARGET = 384,   // the container
  PE_SORT_NOTHING = 385,  // neither a container nor a unit
  EE_SORT_TARGET = 550,   // the container cannot be evaluated
  EE_SORT_CANNOT = 551,   // cannot be sorted that way, or the sort failed
};

// The sort words.
enum : int {
  SW_OF = 1,
  SW_BY = 2,
  SW_LINES = 3,
  SW_ITEMS = 4,
  SW_MARKED = 5,
  SW_CARDS = 6,
};

// Where the next key text goes, held in a record's text pointer until
// sort_keys_finish.
char *arenaoffset(const DzSortKeys &keys) {
  return reinterpret_cast<char *>((uintptr_t)keys.arena.size());
}

bool isnumberchar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

DzSort::~DzSort() {
  delete target;
  delete key;
}

DzParseStatus DzSort::parsetarget(DzScanner &sp) {
  target = new DzChunk(true);
  if (target->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_SORT_TARGET, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzParseStatus DzSort::parse(DzScanner &sp) {
  initpoint(sp);
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    if (st != PS_NORMAL)
      break;
    const DzKeywordEntry *te = nullptr;
    if (cl != CC_ID || sp.lookup(ST_SORT, te) != PS_NORMAL) {
      sp.backup();
      if (target != nullptr)
        break;  // the token begins the next statement
      if (parsetarget(sp) != PS_NORMAL)
        return PS_ERROR;
      continue;
    }
    switch (te->code) {
    case SW_OF:
      if (target != nullptr) {
        Dzparseerrors.adderror(PE_SORT_TARGET, sp);
        return PS_ERROR;
      }
      if (parsetarget(sp) != PS_NORMAL)
        return PS_ERROR;
      break;
    case SW_BY:
      if (unit == SORT_UNIT_NONE && target == nullptr)
        unit = SORT_UNIT_CARDS;
      if (scr_parseexp(sp, false, false, key) != PS_NORMAL) {
        Dzparseerrors.adderror(PE_SORT_KEY, sp);
        return PS_ERROR;
      }
      return PS_NORMAL;
    case SW_LINES:
      unit = SORT_UNIT_LINES;
      break;
    case SW_ITEMS:
      unit = SORT_UNIT_ITEMS;
      break;
    case SW_MARKED:
      unit = SORT_UNIT_MARKED;
      break;
    case SW_CARDS:
      if (unit != SORT_UNIT_MARKED)
        unit = SORT_UNIT_CARDS;
      break;
    case SORT_ASCENDING:
    case SORT_DESCENDING:
      direction = te->code;
      break;
    default:  // text, numeric, international, dateTime
      kind = te->code;
      break;
    }
  }
  if (target == nullptr && unit == SORT_UNIT_NONE) {
    Dzparseerrors.adderror(PE_SORT_NOTHING, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

// Sorts the cards of the stack by the key evaluated on each card (made
// current for it, errors suppressed), then goes to the first card. A card
// left out of a marked-only sort gets the empty or lowest key. False
// without a key.
static bool sortcards(DzValueHolder &ep, DzStack *stack, int direction,
                      int kind, DzExpression *key, bool markedonly) {
  if (key == nullptr)
    return false;
  DzStack *oldstack = Dzdefaultstack;
  Dzdefaultstack = stack;
  DzCard *start = stack->getcurcard();
  std::vector<DzCard *> order;
  DzSortKeys keys;
  DzCard *card = start;
  do {
    order.push_back(card);
    card = card->nextcard();
  } while (card != start);
  for (DzCard *c : order) {
    stack->makecurrent(c);
    DzValueHolder holder;
    holder.copycontext(ep);
    bool left = markedonly && !c->getflag(F_CARD_MARKED);
    std::string value;
    bool ok = false;
    if (!left) {
      DzErrorLock quiet;
      ok = key->eval(holder) && holder.maketext();
      if (ok)
        value.assign(holder.text.ptr != nullptr ? holder.text.ptr : "",
                     holder.text.len);
    }
    if (!ok && kind != SORT_TEXT && kind != SORT_INTERNATIONAL) {
      // no number: the lowest key
      DzSortKey record;
      record.item = c;
      record.number = -DBL_MAX;
      record.text = arenaoffset(keys);
      keys.arena.push_back('\0');
      keys.records.push_back(record);
      continue;
    }
    // The key is made from its text (no further key expression).
    sort_makekey(ep, keys, kind, DzSlice(value.data(), (uint32_t)value.size()),
                 nullptr, c);
  }
  stack->makecurrent(start);
  sort_keys_finish(keys);
  if (keys.records.size() >= 2)
    util_sort(keys.records.data(), keys.records.size(), direction, kind);
  std::vector<DzCard *> sorted;
  for (const DzSortKey &k : keys.records)
    sorted.push_back(static_cast<DzCard *>(k.item));
  stack->reordercards(sorted);
  stack->setcard(sorted.front(), true, false);
  Dzdefaultstack = oldstack;
  return true;
}

DzExecStatus DzSort::exec(DzValueHolder &ep) {
  // Cards are sorted here, whole fields by themselves; any other text (a
  // variable, a button's text, a chunk of either) through the key rules of
  // sort_text.
  bool cards = unit == SORT_UNIT_CARDS || unit == SORT_UNIT_MARKED;
  if (target == nullptr) {
    if (cards && Dzdefaultstack != nullptr &&
        sortcards(ep, Dzdefaultstack, direction, kind, key,
                  unit == SORT_UNIT_MARKED))
      return ES_NORMAL;
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  bool named;
  {
    DzErrorLock quiet;
    named = target->getobj(ep, obj, parid, false);
  }
  if (named && obj != nullptr && obj->gettype() == CT_STACK && cards) {
    if (sortcards(ep, static_cast<DzStack *>(obj), direction, kind, key,
                  unit == SORT_UNIT_MARKED))
      return ES_NORMAL;
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  if (!named)
    obj = nullptr;
  // What sorts its lines sorts them itself; the text of any other control
  // with text (a button) is sorted as a value.
  bool sortsitself = obj != nullptr &&
                     controlkinds_has(obj->gettype(), KC_SORTS_LINES);
  if (obj != nullptr && !sortsitself &&
      !controlkinds_has(obj->gettype(), KC_HAS_TEXT)) {
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  int sortunit = unit;
  if (obj != nullptr && (unit == SORT_UNIT_CARDS || unit == SORT_UNIT_MARKED))
    sortunit = SORT_UNIT_LINES;  // a control's cards are its lines
  if (sortunit == SORT_UNIT_CARDS || sortunit == SORT_UNIT_MARKED) {
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  // A whole field sorts itself, keeping the styles of its lines; a piece of
  // one cannot be sorted.
  if (sortsitself) {
    if (!target->hastextparts() && obj->textowner() != nullptr &&
        obj->textowner()->sort(parid, ep, sortunit, direction, kind, key))
      return ES_NORMAL;
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  if (!target->eval(ep) || !ep.maketext()) {
    Dzexecerrors.addexecerror(EE_SORT_TARGET, line, column);
    return ES_ERROR;
  }
  sort_text(ep, sortunit, direction, kind, key);
  if (!target->set(ep, PR_INTO)) {
    Dzexecerrors.addexecerror(EE_SORT_CANNOT, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

void sort_makekey(DzValueHolder &ep, DzSortKeys &keys, int kind, DzSlice text,
                  DzExpression *key, void *item) {
  DzValueHolder holder;
  holder.copycontext(ep);
  DzSlice keytext = text;
  if (key != nullptr) {
    DzErrorLock quiet;
    holder.setstring(text);
    Dzeachvar->set(holder, DzSlice(), false, false, false);
    if (key->eval(holder) && holder.maketext())
      keytext = holder.text;
    else
      keytext = DzSlice();
  }
  DzSortKey record;
  record.item = item;
  record.text = arenaoffset(keys);
  if (kind == SORT_NUMERIC) {
    uint32_t n = 0;
    while (n < keytext.len && isnumberchar(keytext.ptr[n]))
      n++;
    if (!util_text_to_real(DzSlice(keytext.ptr, n), record.number,
                           ep.convertoctals))
      record.number = -DBL_MAX;
  } else if (kind == SORT_DATETIME) {
    DzValueHolder date;
    date.copycontext(ep);
    date.setstring(keytext);
    record.number = -DBL_MAX;
    if (date_convert(date, 0, 0, 5, 0) && date.maketext() &&
        !util_text_to_real(date.text, record.number, false))
      record.number = -DBL_MAX;
  } else {
    size_t at = keys.arena.size();
    keys.arena.resize(at + keytext.len);
    if (ep.casesensitive)
      memcpy(&keys.arena[at], keytext.ptr, keytext.len);
    else
      util_lower_copy(&keys.arena[at], keytext);
  }
  keys.arena.push_back('\0');
  keys.records.push_back(record);
}

void sort_keys_finish(DzSortKeys &keys) {
  char *base = &keys.arena[0];
  for (DzSortKey &k : keys.records)
    k.text = base + (uintptr_t)k.text;
}

void sort_text(DzValueHolder &ep, int unit, int direction, int kind,
               DzExpression *key) {
  bool items = unit == SORT_UNIT_ITEMS;
  char delimiter = items ? ep.itemdelimiter : ep.linedelimiter;
  if (items && delimiter == '\0')
    return;
  // The text may be borrowed from the variable that a key expression can
  // change, so with one the units are cut from a copy; without one the
  // text stays as it is until the sorted text replaces it.
  std::string copy;
  DzSlice source = ep.text;
  if (key != nullptr) {
    copy.assign(ep.text.ptr, ep.text.len);
    source = DzSlice(copy.data(), (uint32_t)copy.size());
  }
  const char *begin = source.ptr;
  const char *end = begin + source.len;
  size_t count = 1 + util_count_byte(begin, end, delimiter);
  // An empty last line is no line of its own: it stays last.
  bool trailing = !items && (source.len == 0 || end[-1] == delimiter);
  if (trailing)
    count--;
  if (count < 2)
    return;
  // Each record's item is its unit's offset in the source; the unit runs
  // to the next delimiter. No table of units is kept beside the keys.
  DzSortKeys keys;
  keys.records.reserve(count);
  if (key == nullptr && kind != SORT_NUMERIC && kind != SORT_DATETIME) {
    // Plain text keys, as sort_makekey makes them, without its holder
    // per line: a copy of the text (lower case unless caseSensitive) with
    // a NUL for each delimiter, so that each key lies at its unit's offset.
    keys.arena.resize(source.len + 1);
    char *base = &keys.arena[0];
    if (ep.casesensitive)
      memcpy(base, begin, source.len);
    else
      util_lower_copy(base, source);
    base[source.len] = '\0';
    keys.records.resize(count);
    const char *p = begin;
    for (size_t i = 0; i < count; i++) {
      const char *d = (const char *)memchr(p, delimiter, (size_t)(end - p));
      size_t at = (size_t)(p - begin);
      keys.records[i].text = base + at;
      keys.records[i].item = (void *)at;
      if (d == nullptr)
        break;
      base[d - begin] = '\0';
      p = d + 1;
    }
  } else {
    const char *p = begin;
    for (size_t i = 0; i < count; i++) {
      const char *d = (const char *)memchr(p, delimiter, (size_t)(end - p));
      const char *stop = d != nullptr ? d : end;
      sort_makekey(ep, keys, kind, DzSlice(p, (uint32_t)(stop - p)), key,
                   (void *)(size_t)(p - begin));
      if (d == nullptr)
        break;
      p = d + 1;
    }
    sort_keys_finish(keys);
  }
  util_sort(keys.records.data(), count, direction, kind);
  // The keys' texts are done with: their room goes before the result's.
  std::string().swap(keys.arena);
  // The result is written once into a buffer that the holder takes.
  // (the same units and delimiters: the same length)
  uint32_t len = source.len;
  char *out = util_newtext(len);
  char *at = out;
  for (size_t i = 0; i < count; i++) {
    const char *u = begin + (size_t)keys.records[i].item;
    const char *d = (const char *)memchr(u, delimiter, (size_t)(end - u));
    size_t n = (size_t)((d != nullptr ? d : end) - u);
    if (i > 0)
      *at++ = delimiter;
    memcpy(at, u, n);
    at += n;
  }
  if (trailing)
    *at++ = delimiter;
  ep.takebuffer(out, len, (uint32_t)(at - out));
}

static const DzStatementRow rows[] = {
    {C_SORT, factory_makestatement<DzSort>},
};
const DzStatementTable Dzsortcommands = {rows, sizeof rows / sizeof rows[0]};
