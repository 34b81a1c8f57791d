#include "commands/replace.h"

#include <cassert>
#include <cstring>
#include <string>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"

namespace {

enum : uint16_t {
  PE_REPLACE_CONTAINER = 340,  // the container is not a chunk
  PE_REPLACE_TEXT = 341,       // the old or new text is no expression
  EE_REPLACE_SET = 497,        // the container cannot be set
  EE_REPLACE_OLD = 498,        // the old text fails or is empty
  EE_REPLACE_NEW = 499,        // the new text fails
  EE_REPLACE_CONTAINER = 500,  // the container cannot be evaluated
};

}  // namespace

DzReplace::~DzReplace() {
  delete oldtext;
  delete newtext;
  delete container;
}

DzParseStatus DzReplace::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, false, oldtext) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_REPLACE_TEXT, sp);
    return PS_ERROR;
  }
  sp.skip(ST_REPEAT, TT_WORD, 7);  // "with"
  if (scr_parseexp(sp, false, false, newtext) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_REPLACE_TEXT, sp);
    return PS_ERROR;
  }
  sp.skip(ST_FACTOR, TT_PREP, PR_IN);
  container = new DzChunk(true);
  if (container->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_REPLACE_CONTAINER, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzExecStatus DzReplace::exec(DzValueHolder &ep) {
  DzValueHolder oldvalue;
  oldvalue.copycontext(ep);
  if (!oldtext->eval(oldvalue) || !oldvalue.maketext() ||
      oldvalue.text.len == 0) {
    Dzexecerrors.addexecerror(EE_REPLACE_OLD, line, column);
    return ES_ERROR;
  }
  oldvalue.ownstring();
  DzValueHolder newvalue;
  newvalue.copycontext(ep);
  if (!newtext->eval(newvalue) || !newvalue.maketext()) {
    Dzexecerrors.addexecerror(EE_REPLACE_NEW, line, column);
    return ES_ERROR;
  }
  newvalue.ownstring();
  if (!container->eval(ep) || !ep.maketext()) {
    Dzexecerrors.addexecerror(EE_REPLACE_CONTAINER, line, column);
    return ES_ERROR;
  }
  if (ep.text.len < oldvalue.text.len)
    return ES_NORMAL;
  if (!util_replace_all(ep, oldvalue.text, newvalue.text, ep.casesensitive) ||
      !container->set(ep, PR_INTO)) {
    Dzexecerrors.addexecerror(EE_REPLACE_SET, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

namespace {

// Successive occurrences of a needle in a text, left to right. With case
// folded, both forms of the needle's first byte are looked for by memchr
// and each form's next place is remembered, so that a form that is rare
// or absent is not searched for again after every occurrence.
struct DzFinder {
  DzSlice text, needle;
  bool casesensitive;
  unsigned char lo = 0, up = 0;
  const char *nextlo = nullptr, *nextup = nullptr;

  DzFinder(DzSlice t, DzSlice n, bool cs)
      : text(t), needle(n), casesensitive(cs) {
    lo = util_lower((unsigned char)needle.ptr[0]);
    up = lo >= 'a' && lo <= 'z' ? (unsigned char)(lo - 32) : lo;
  }

  // The next occurrence starting at or after from; none when there is none.
  const char *next(const char *from) {
    const char *end = text.ptr + text.len;
    if ((size_t)(end - from) < needle.len)
      return nullptr;
    if (casesensitive)
      return (const char *)memmem(from, (size_t)(end - from), needle.ptr,
                                  needle.len);
    const char *last = end - needle.len + 1;  // just past the last start
    for (;;) {
      if (nextlo != nullptr && nextlo < from)
        nextlo = nullptr;
      if (nextup != nullptr && nextup < from)
        nextup = nullptr;
      if (nextlo == nullptr)
        nextlo = find(from, lo, last);
      if (nextup == nullptr && up != lo)
        nextup = find(from, up, last);
      const char *t = nextup == nullptr ||
                              (nextlo != nullptr && nextlo < nextup)
                          ? nextlo
                          : nextup;
      if (t == nullptr)
        return nullptr;
      uint32_t j = 1;
      while (j < needle.len && util_lower((unsigned char)t[j]) ==
                                   util_lower((unsigned char)needle.ptr[j]))
        j++;
      if (j == needle.len)
        return t;
      from = t + 1;
    }
  }

private:
  // memchr of c in [from, last), remembering where a form is known absent.
  const char *find(const char *from, unsigned char c, const char *last) {
    const char *&gone = c == lo ? lotail : uptail;
    if (gone != nullptr && from >= gone)
      return nullptr;
    if (from >= last)
      return nullptr;
    const char *hit = (const char *)memchr(from, c, (size_t)(last - from));
    if (hit == nullptr)
      gone = from;  // absent from here to the end
    return hit;
  }
  const char *lotail = nullptr, *uptail = nullptr;
};

}  // namespace

// One pass over the text (a DzFinder), so the cost is linear in the text,
// and the result is written once into the buffer that becomes the
// holder's.
bool util_replace_all(DzValueHolder &ep, DzSlice needle, DzSlice replacement,
                      bool casesensitive) {
  assert(needle.len != 0);
  DzSlice text = ep.text;
  DzFinder finder(text, needle, casesensitive);
  char *out = nullptr;
  size_t cap = 0, len = 0;
  // Makes room for n more bytes, growing by half as much again.
  auto room = [&](size_t n) {
    if (len + n <= cap)
      return;
    size_t want = len + n;
    cap = want + want / 2 + 64;
    out = util_resizetext(out, cap);
  };
  const char *from = text.ptr;
  while (const char *hit = finder.next(from)) {
    if (out == nullptr) {
      cap = (size_t)text.len +
            (replacement.len > needle.len ? text.len / 8 : 0) + 64;
      out = util_newtext(cap);
    }
    size_t before = (size_t)(hit - from);
    room(before + replacement.len);
    memcpy(out + len, from, before);
    len += before;
    if (replacement.len != 0)
      memcpy(out + len, replacement.ptr, replacement.len);
    len += replacement.len;
    from = hit + needle.len;
  }
  if (out == nullptr)
    return true;
  size_t rest = (size_t)(text.ptr + text.len - from);
  room(rest);
  memcpy(out + len, from, rest);
  len += rest;
  if (len > UINT32_MAX) {
    util_freetext(out);
    return false;  // beyond what a text can hold
  }
  if (cap > UINT32_MAX) {
    out = util_resizetext(out, len);
    cap = len;
  }
  ep.takebuffer(out, (uint32_t)cap, (uint32_t)len);
  return true;
}

static const DzStatementRow rows[] = {
    {C_REPLACE, factory_makestatement<DzReplace>},
};
const DzStatementTable Dzreplacecommands = {rows, sizeof rows / sizeof rows[0]};
