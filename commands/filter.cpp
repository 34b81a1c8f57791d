/*
 * Filters a container's lines by a wildcard pattern and writes the kept ones back into the same
 * container. The parse stores container, flag and pattern; exec copies both texts out of the one
 * holder they are evaluated in, tests each line through cmd_wildcardmatch and sets the container
 * only at the end, so a failed evaluation leaves it unchanged. The matcher walks line and pattern
 * together and calls itself only after a star.
 */
#include "commands/filter.h"

#include <string>
#include <vector>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"

DzFilter::~DzFilter() {
  delete container;
  delete pattern;
}

DzParseStatus DzFilter::parse(DzScanner &sp) {
  initpoint(sp);
  container = new DzChunk(true);
  if (container->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FILTER_BAD_CONTAINER);
  cmd_skipword(sp, "with");
  without = cmd_skipword(sp, "without");
  if (scr_parseexp(sp, false, false, pattern) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FILTER_BAD_PATTERN);
  return PS_NORMAL;
}

// The class at p (after its "["): whether c is in it; p moves past "]".
static bool inclass(const char *&p, const char *end, char c) {
  bool negate = p < end && *p == '!';
  if (negate)
    p++;
  bool found = false;
  // A "]" right after "[" or "[!" is a member, not the end: "[]a]" holds "]" and "a".
  bool firstmember = true;
  while (p < end && (*p != ']' || firstmember)) {
    char lo = *p++;
    char hi = lo;
    // A "-" makes a range only when a member follows it: "[a-c]" takes b, but in "[a-]" the "-"
    // stands for itself.
    if (p + 1 < end && *p == '-' && p[1] != ']') {
      hi = p[1];
      p += 2;
    }
    if ((unsigned char)c >= (unsigned char)lo &&
        (unsigned char)c <= (unsigned char)hi)
      found = true;
    firstmember = false;
  }
  if (p < end)
    p++;  // the closing "]"
  return found != negate;
}

static bool match(const char *s, const char *send, const char *p,
                  const char *pend, bool cs) {
  while (p < pend) {
    char pc = *p;
    if (pc == '*') {
      while (p < pend && *p == '*')
        p++;
      if (p == pend)
        return true;
      // What follows the stars needs at least one character, so the empty tail at send is not
      // tried. For "a*c" on "abcc" the first c leaves one over and fails, the second succeeds.
      for (const char *t = s; t < send; t++) {
        bool candidate = *p == '?' || *p == '[' ||
                         (cs ? *t == *p : util_lower(*t) == util_lower(*p));
        if (candidate && match(t, send, p, pend, cs))
          return true;
      }
      return false;
    }
    if (s == send)
      return false;
    if (pc == '?') {
      p++;
    } else if (pc == '[') {
      p++;
      if (!inclass(p, pend, *s))
        return false;
    } else {
      if (cs ? *s != pc : util_lower(*s) != util_lower(pc))
        return false;
      p++;
    }
    s++;
  }
  return s == send;
}

bool cmd_wildcardmatch(DzSlice line, DzSlice pattern, bool casesensitive) {
  return match(line.ptr, line.ptr + line.len, pattern.ptr,
               pattern.ptr + pattern.len, casesensitive);
}

DzExecStatus DzFilter::exec(DzValueHolder &ep) {
  if (!container->eval(ep))
    return cmd_execfail(EE_FILTER_BAD_CONTAINER, line, column);
  std::string text = util_holder_text(ep);
  if (!pattern->eval(ep))
    return cmd_execfail(EE_FILTER_BAD_PATTERN, line, column);
  std::string pat = util_holder_text(ep);
  DzSlice ps(pat.data(), (uint32_t)pat.size());
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start) {
      DzSlice l(text.data() + start, (uint32_t)(end - start));
      // A match is kept when without is false, a miss when it is true.
      if (cmd_wildcardmatch(l, ps, ep.casesensitive) != without) {
        // Kept lines are never empty, so an empty out means this is the first one; the result gets
        // no trailing newline.
        if (!out.empty())
          out += '\n';
        out.append(l.ptr, l.len);
      }
    }
    start = end + 1;
  }
  ep.copystring(out.data(), (uint32_t)out.size());
  if (!container->set(ep, PR_INTO))
    return cmd_execfail(EE_FILTER_CANT_SET, line, column);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_FILTER, factory_makestatement<DzFilter>},
};
const DzStatementTable Dzfilterstatements = {rows,
                                             sizeof rows / sizeof rows[0]};
