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

// The holder's value as text (numbers formatted); false for an array.
bool astext(DzValueHolder &ep) {
  if (ep.state == VS_ARRAY)
    return false;
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE)
    ep.setempty();
  return true;
}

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
  if (!oldtext->eval(oldvalue) || !astext(oldvalue) || oldvalue.text.len == 0) {
    Dzexecerrors.addexecerror(EE_REPLACE_OLD, line, column);
    return ES_ERROR;
  }
  oldvalue.ownstring();
  DzValueHolder newvalue;
  newvalue.copycontext(ep);
  if (!newtext->eval(newvalue) || !astext(newvalue)) {
    Dzexecerrors.addexecerror(EE_REPLACE_NEW, line, column);
    return ES_ERROR;
  }
  newvalue.ownstring();
  if (!container->eval(ep) || !astext(ep)) {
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

// One pass over the text: util_find_text finds each occurrence (memmem, or
// memchr of both cases of the needle's first byte when case does not
// matter), so the cost is linear in the text, and the result is written
// once into the buffer that becomes the holder's.
bool util_replace_all(DzValueHolder &ep, DzSlice needle, DzSlice replacement,
                      bool casesensitive) {
  assert(needle.len != 0);
  DzSlice text = ep.text;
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
  uint32_t from = 0, at;
  while (from < text.len &&
         util_find_text(needle, DzSlice(text.ptr + from, text.len - from), at,
                        casesensitive)) {
    if (out == nullptr) {
      cap = (size_t)text.len + (replacement.len > needle.len ? text.len / 8 : 0) + 64;
      out = util_newtext(cap);
    }
    room((size_t)at + replacement.len);
    memcpy(out + len, text.ptr + from, at);
    len += at;
    if (replacement.len != 0)
      memcpy(out + len, replacement.ptr, replacement.len);
    len += replacement.len;
    from += at + needle.len;
  }
  if (out == nullptr)
    return true;
  room(text.len - from);
  memcpy(out + len, text.ptr + from, text.len - from);
  len += text.len - from;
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
