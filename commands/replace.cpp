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
  util_replace_all(ep, oldvalue.text, newvalue.text, ep.casesensitive);
  if (!container->set(ep, PR_INTO)) {
    Dzexecerrors.addexecerror(EE_REPLACE_SET, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

// One pass over the text: memmem finds each occurrence (over lower-cased
// copies when case does not matter), so the cost is linear in the text and
// the result is built once.
void util_replace_all(DzValueHolder &ep, DzSlice needle, DzSlice replacement,
                      bool casesensitive) {
  assert(needle.len != 0);
  std::string folded, foldedneedle;
  const char *hay = ep.text.ptr;
  const char *pin = needle.ptr;
  if (!casesensitive) {
    folded.resize(ep.text.len);
    foldedneedle.resize(needle.len);
    util_lower_copy(&folded[0], ep.text);
    util_lower_copy(&foldedneedle[0], needle);
    hay = folded.data();
    pin = foldedneedle.data();
  }
  std::string out;
  size_t from = 0;
  bool found = false;
  for (;;) {
    const void *hit = memmem(hay + from, ep.text.len - from, pin, needle.len);
    if (hit == nullptr)
      break;
    size_t at = (size_t)((const char *)hit - hay);
    if (!found) {
      out.reserve(ep.text.len);
      found = true;
    }
    out.append(ep.text.ptr + from, at - from);
    out.append(replacement.ptr, replacement.len);
    from = at + needle.len;
  }
  if (!found)
    return;
  out.append(ep.text.ptr + from, ep.text.len - from);
  ep.copystring(out.data(), (uint32_t)out.size());
}

static const DzStatementRow rows[] = {
    {C_REPLACE, factory_makestatement<DzReplace>},
};
const DzStatementTable Dzreplacecommands = {rows, sizeof rows / sizeof rows[0]};
