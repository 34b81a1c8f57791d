#include "functions/regexfunctions.h"

#include <cstring>

#include "functions/rowfunctions.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/regex.h"
#include "interpreter/scanner.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

DZ_GLOBALS_DEFINE(regexfunctions, DZ_REGEXFUNCTIONS_GLOBALS, nullptr)

DzRegex *regex_cache_find(const char *pattern) {
  for (DzRegexCacheEntry &e : Dzregexcache)
    if (e.used && e.pattern == pattern) {
      if (e.compiled)
        return e.compiled;
      break;
    }
  // A new entry in front; the oldest falls out.
  DzRegexCacheEntry &last = Dzregexcache[DZ_REGEX_CACHE_SIZE - 1];
  regex_free(last.compiled);
  last.compiled = nullptr;
  for (size_t i = DZ_REGEX_CACHE_SIZE - 1; i > 0; i--) {
    Dzregexcache[i].pattern.swap(Dzregexcache[i - 1].pattern);
    Dzregexcache[i].used = Dzregexcache[i - 1].used;
    Dzregexcache[i].compiled = Dzregexcache[i - 1].compiled;
  }
  Dzregexcache[0].pattern = pattern;
  Dzregexcache[0].used = true;
  Dzregexcache[0].compiled = regex_compile(pattern);
  return Dzregexcache[0].compiled;
}

void regexfunctions_freecache(DzRegexCacheEntry (&cache)[DZ_REGEX_CACHE_SIZE]) {
  for (DzRegexCacheEntry &e : cache) {
    regex_free(e.compiled);
    e.compiled = nullptr;
    std::string().swap(e.pattern);
  }
}

namespace {

// A NUL-terminated copy of the holder's text.
std::string cstringof(DzValueHolder &ep) {
  DzSlice s = fn_holdertext(ep);
  return std::string(s.ptr ? s.ptr : "", s.len);
}

void storetext(DzVariable *v, DzSlice s) {
  DzValueHolder h;
  h.setstring(s);
  v->set(h, DzSlice(), false, false, false);
}

void storeinteger(DzVariable *v, int32_t n) {
  DzValueHolder h;
  h.setinteger(n);
  v->set(h, DzSlice(), false, false, false);
}

void storeempty(DzVariable *v) {
  DzValueHolder h;
  h.setempty();
  v->set(h, DzSlice(), false, false, false);
}

}  // namespace

// ---- matchText and matchChunk -------------------------------------------------

// matchText and matchChunk: the text, the pattern (a backslash in a quoted
// pattern keeps the next character, a quote too, inside the literal), then
// the variables that receive the groups (their texts, or their start and
// end positions).
template <bool chunk>
static bool evalpatternmatch(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzParameter *params = node.chain;
  DzValueHolder pv;
  pv.copycontext(ep);
  if (!params->next->eval(pv))
    return fn_execfail(node, EE_PATTERNMATCH_PATTERN);
  std::string pattern = cstringof(pv);
  DzRegex *re = regex_cache_find(pattern.c_str());
  if (!re) {
    Dzexecerrors.add(EE_PATTERNMATCH_PATTERN, line, column,
                     DzSlice::fromcstr(regex_lasterror()));
    return false;
  }
  DzValueHolder tv;
  tv.copycontext(ep);
  if (!params->eval(tv))
    return fn_execfail(node, EE_PATTERNMATCH_TEXT);
  // Owned, so that storing into the variables cannot change the subject.
  if (tv.state == VS_ARRAY)
    tv.setempty();
  tv.ownstring();
  DzSlice text = tv.text;
  int found = regex_exec(re, text.ptr, text.len);
  if (found < 0) {
    // Undecided is no answer: never reported as a mismatch.
    Dzexecerrors.add(EE_PATTERNMATCH_PATTERN, line, column,
                     DzSlice::fromcstr(regex_lasterror()));
    return false;
  }
  bool matched = found == 1;
  // The offsets are copied: a later use of the pattern overwrites them.
  int32_t offsets[DZ_REGEX_NSUBS][2];
  memcpy(offsets, re->matches, sizeof offsets);

  int group = 1;
  for (DzParameter *p = params->next->next; p; p = p->next) {
    DzParameter *endp = nullptr;
    if (chunk) {
      endp = p->next;
      if (!endp)
        break;  // a start variable without its end variable
    }
    DzVariable *v = p->getvar();
    DzVariable *ev = endp ? endp->getvar() : nullptr;
    if (!v || (chunk && !ev))
      return fn_execfail(node, EE_PATTERNMATCH_NOVAR);
    bool took = matched && offsets[group][0] >= 0;
    if (!chunk) {
      if (took)
        storetext(v,
                  DzSlice(text.ptr + offsets[group][0],
                          (uint32_t)(offsets[group][1] - offsets[group][0])));
      else
        storeempty(v);
    } else {
      if (took) {
        storeinteger(v, offsets[group][0] + 1);
        storeinteger(ev, offsets[group][1]);
      } else {
        storeempty(v);
        storeempty(ev);
      }
      p = endp;
    }
    group = group == (int)DZ_REGEX_NSUBS - 1 ? 0 : group + 1;
  }
  ep.setstring(matched ? Dztruestring : Dzfalsestring);
  return true;
}

// ---- replaceText -------------------------------------------------------------------

// replaceText(text, pattern, replacement): every match replaced by the
// replacement taken literally.
static bool evalreplacetext(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *source = node.params[0], *pattern = node.params[1],
               *replacement = node.params[2];
  DzValueHolder hv;
  hv.copycontext(ep);
  if (!replacement->eval(hv))
    return fn_execfail(node, EE_REPLACETEXT_TEXT);
  // The replacement is inserted up to its first NUL byte.
  std::string with = cstringof(hv);
  with.resize(strlen(with.c_str()));
  if (!pattern->eval(hv))
    return fn_execfail(node, EE_REPLACETEXT_PATTERN);
  std::string pat = cstringof(hv);
  if (pat.empty()) {
    ep.setempty();
    return true;
  }
  DzRegex *re = regex_cache_find(pat.c_str());
  if (!re) {
    Dzexecerrors.add(EE_REPLACETEXT_PATTERN, line, column,
                     DzSlice::fromcstr(regex_lasterror()));
    return false;
  }
  if (!source->eval(hv))
    return fn_execfail(node, EE_REPLACETEXT_TEXT);
  DzSlice text = fn_holdertext(hv);
  if (text.len == 0) {
    ep.setempty();
    return true;
  }
  // Each match is looked for in the rest of the text as a new subject, so
  // "^" matches at the position; a pattern starting with "^" replaces once.
  bool anchored = pat[0] == '^';
  std::string out;
  uint32_t pos = 0;
  while (pos < text.len) {
    int found = regex_exec(re, text.ptr + pos, text.len - pos);
    if (found < 0) {
      Dzexecerrors.add(EE_REPLACETEXT_PATTERN, line, column,
                       DzSlice::fromcstr(regex_lasterror()));
      return false;
    }
    if (found == 0)
      break;
    uint32_t start = (uint32_t)re->matches[0][0],
             end = (uint32_t)re->matches[0][1];
    if (start == end) {
      out += text.ptr[pos++];
      continue;
    }
    out.append(text.ptr + pos, start);
    out += with;
    if (out.size() > UINT32_MAX - (size_t)text.len)
      return fn_execfail(node, EE_REPLACETEXT_TEXT);
    pos += end;
    if (anchored)
      break;
  }
  out.append(text.ptr + pos, text.len - pos);
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// {parse error, fewest, most, form, error at the token, evaluator}
static const DzFunctionDef matchtextdef = {
    PE_PATTERNMATCH, 2, 0, FF_ESCCHAIN, false, evalpatternmatch<false>};
static const DzFunctionDef matchchunkdef = {
    PE_PATTERNMATCH, 2, 0, FF_ESCCHAIN, false, evalpatternmatch<true>};
static const DzFunctionDef replacetextdef = {
    PE_REPLACETEXT, 3, 3, FF_LIST, true, evalreplacetext};

DzMatchText::DzMatchText() : DzRowFunction(matchtextdef) {}
DzMatchChunk::DzMatchChunk() : DzRowFunction(matchchunkdef) {}
DzReplaceText::DzReplaceText() : DzRowFunction(replacetextdef) {}

static const DzFunctionRow rows[] = {
    {F_MATCHTEXT, factory_makefunction<DzMatchText>},
    {F_MATCHCHUNK, factory_makefunction<DzMatchChunk>},
    {F_REPLACETEXT, factory_makefunction<DzReplaceText>},
};
const DzFunctionTable Dzregexfunctions = {rows, sizeof rows / sizeof rows[0]};
