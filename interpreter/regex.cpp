#include "interpreter/regex.h"

#include <pcre.h>

#include <climits>
#include <cstdio>
#include <cstring>

char Dzregexerror[DZ_REGEX_ERRORSIZE];

namespace {

// Depth bound of the interpreting matcher, which recurses on the machine
// stack: deep enough for ordinary patterns, far from an 8 MB stack's end.
// Beyond it a match fails with an error instead of crashing.
constexpr unsigned long RECURSION_LIMIT = 4000;

// Heap stack of the JIT matcher, shared by all patterns (one thread).
constexpr int JIT_STACK_START = 32 * 1024;
constexpr int JIT_STACK_MAX = 8 * 1024 * 1024;

// Texts of the match failures other than a plain mismatch.
struct ExecError {
  int code;
  const char *text;
};
const ExecError EXEC_ERRORS[] = {
    {PCRE_ERROR_NOMEMORY, "failed to get memory"},
    {PCRE_ERROR_MATCHLIMIT, "match limit exceeded"},
    {PCRE_ERROR_RECURSIONLIMIT, "recursion limit exceeded"},
    {PCRE_ERROR_JIT_STACKLIMIT, "match stack limit exceeded"},
    {PCRE_ERROR_NULL, "bad argument"},
    {PCRE_ERROR_BADOPTION, "bad argument"},
    {PCRE_ERROR_BADMAGIC, "bad argument"},
    {PCRE_ERROR_BADLENGTH, "bad argument"},
};

void seterror(const char *text) {
  snprintf(Dzregexerror, sizeof Dzregexerror, "%s", text ? text : "");
}

const char *exectext(int code) {
  for (const ExecError &e : EXEC_ERRORS)
    if (e.code == code) return e.text;
  return "internal error";
}

pcre_jit_stack *jitstack() {
  static pcre_jit_stack *stack = pcre_jit_stack_alloc(JIT_STACK_START, JIT_STACK_MAX);
  return stack;
}

}  // namespace

DzRegex *regex_compile(const char *pattern) {
  if (!pattern) {
    seterror("bad argument");
    return nullptr;
  }
  const char *error = nullptr;
  int offset = 0;
  pcre *compiled = pcre_compile(pattern, 0, &error, &offset, nullptr);
  if (!compiled) {
    seterror(error);
    return nullptr;
  }
  const char *studyerror = nullptr;
  pcre_extra *extra = pcre_study(compiled, PCRE_STUDY_JIT_COMPILE | PCRE_STUDY_EXTRA_NEEDED,
                                 &studyerror);
  if (!extra) {
    seterror(studyerror ? studyerror : "failed to get memory");
    pcre_free(compiled);
    return nullptr;
  }
  extra->flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
  extra->match_limit_recursion = RECURSION_LIMIT;
  if (pcre_jit_stack *stack = jitstack()) pcre_assign_jit_stack(extra, nullptr, stack);

  DzRegex *re = new DzRegex;
  re->pattern = compiled;
  re->extra = extra;
  for (auto &pair : re->matches) pair[0] = pair[1] = -1;
  return re;
}

int regex_exec(DzRegex *re, const char *text, size_t len) {
  if (!re) return 0;
  for (auto &pair : re->matches) pair[0] = pair[1] = -1;
  if (len > INT_MAX) {
    seterror("subject too long");
    return 0;
  }
  static const char empty[1] = {0};
  if (!text) {
    if (len) {
      seterror("bad argument");
      return 0;
    }
    text = empty;
  }
  // PCRE uses the first two thirds of the vector for pairs, the rest as
  // workspace; with more groups than fit it still matches and returns 0.
  int ovector[DZ_REGEX_NSUBS * 3];
  for (int &v : ovector) v = -1;
  int rc = pcre_exec(re->pattern, re->extra, text, (int)len, 0, 0, ovector,
                     (int)(DZ_REGEX_NSUBS * 3));
  if (rc == PCRE_ERROR_NOMATCH) return 0;
  if (rc < 0) {
    seterror(exectext(rc));
    return 0;
  }
  size_t filled = rc == 0 ? DZ_REGEX_NSUBS : (size_t)rc;
  for (size_t k = 0; k < filled; k++) {
    re->matches[k][0] = ovector[2 * k];
    re->matches[k][1] = ovector[2 * k + 1];
  }
  return 1;
}

void regex_free(DzRegex *re) {
  if (!re) return;
  if (re->extra) pcre_free_study(re->extra);
  if (re->pattern) pcre_free(re->pattern);
  delete re;
}

const char *regex_lasterror() { return Dzregexerror; }

void regex_reset_globals() { Dzregexerror[0] = '\0'; }
