#include "interpreter/regex.h"

#include <pcre.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/libraries.h"

// PCRE is opened by the first pattern compiled, not at start-up; its entry
// points are called through these pointers (pcre_free is the library's
// own pointer to its release function).
// clang-format off
#define DZ_PCRE_ENTRIES(X) \
  X(pcre_compile) \
  X(pcre_study) X(pcre_exec) X(pcre_free) X(pcre_free_study) \
      X(pcre_jit_stack_alloc) X(pcre_jit_stack_free) X(pcre_assign_jit_stack)
// clang-format on

namespace px {
DZ_PCRE_ENTRIES(DZ_LIBRARY_POINTER)

// Opens the library once; true when patterns can be had.
bool loaded() {
  static const bool ok = [] {
    void *const slots[] = {DZ_PCRE_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const names[] = {DZ_PCRE_ENTRIES(DZ_LIBRARY_NAME)};
    return sys_bindlibrary("libpcre.so.3", slots, names,
                           sizeof names / sizeof *names);
  }();
  return ok;
}
}  // namespace px

namespace {

// Depth bound of the interpreting matcher, which recurses on the machine
// stack: deep enough for ordinary patterns, far from an 8 MB stack's end.
// Beyond it a match fails with an error instead of crashing.
constexpr unsigned long RECURSION_LIMIT = 4000;

// Steps one match may take from one starting position, in both matchers:
// a pattern that backtracks without end (nested repeats such as
// "^(a+)+$" against a near miss) fails as undecided within a fraction of
// a second instead of holding the engine. Ample for ordinary patterns over
// texts of millions of characters. Stated here so that no library default
// decides it.
constexpr unsigned long MATCH_LIMIT = 10000000;

// Heap stack of the JIT matcher, shared by all patterns (one thread). It
// is address space reserved up front and filled only as a match needs it,
// so it may grow to a quarter of the memory the machine (or the address
// space limit) allows, up to the 1 GB the library takes.
constexpr int JIT_STACK_START = 32 * 1024;
constexpr uint64_t JIT_STACK_LEAST = 8 * 1024 * 1024;
constexpr uint64_t JIT_STACK_MOST = 1024 * 1024 * 1024;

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
    if (e.code == code)
      return e.text;
  return "internal error";
}

// The largest JIT stack worth asking for on this machine.
uint64_t jitstackroom() {
  uint64_t room = JIT_STACK_MOST;
  long pages = sysconf(_SC_PHYS_PAGES), pagesize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pagesize > 0 &&
      (uint64_t)pages * (uint64_t)pagesize / 4 < room)
    room = (uint64_t)pages * (uint64_t)pagesize / 4;
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur / 4 < room)
    room = limit.rlim_cur / 4;
  return room < JIT_STACK_LEAST ? JIT_STACK_LEAST : room;
}

void freejitstack(pcre_jit_stack *&stack) {
  if (stack)
    px::pcre_jit_stack_free(stack);
}

}  // namespace

// The JIT stack, made at the first match; 0 room asks for what the machine
// allows.
#define REGEX_PRIVATE(V, O, K)                                                 \
  O(pcre_jit_stack *, Dzjitstack, nullptr, freejitstack)                       \
  V(uint64_t, Dzjitstackroom, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(regex, DZ_REGEX_GLOBALS, REGEX_PRIVATE, nullptr)

namespace {

// When the room cannot be reserved, half as much is tried, down to the
// least.
pcre_jit_stack *jitstack() {
  if (!Dzjitstack) {
    uint64_t room = Dzjitstackroom ? Dzjitstackroom : jitstackroom();
    for (; !Dzjitstack && room >= JIT_STACK_LEAST; room /= 2)
      Dzjitstack = px::pcre_jit_stack_alloc(JIT_STACK_START, (int)room);
  }
  return Dzjitstack;
}

}  // namespace

DzRegex *regex_compile(const char *pattern) {
  if (!pattern) {
    seterror("bad argument");
    return nullptr;
  }
  if (!px::loaded()) {
    seterror("can't load the regular expression library");
    return nullptr;
  }
  const char *error = nullptr;
  int offset = 0;
  pcre *compiled = px::pcre_compile(pattern, 0, &error, &offset, nullptr);
  if (!compiled) {
    seterror(error);
    return nullptr;
  }
  const char *studyerror = nullptr;
  pcre_extra *extra = px::pcre_study(
      compiled, PCRE_STUDY_JIT_COMPILE | PCRE_STUDY_EXTRA_NEEDED, &studyerror);
  if (!extra) {
    seterror(studyerror ? studyerror : "failed to get memory");
    (*px::pcre_free)(compiled);
    return nullptr;
  }
  extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
  extra->match_limit = MATCH_LIMIT;
  extra->match_limit_recursion = RECURSION_LIMIT;

  DzRegex *re = new DzRegex;
  re->pattern = compiled;
  re->extra = extra;
  for (auto &pair : re->matches)
    pair[0] = pair[1] = -1;
  return re;
}

int regex_exec(DzRegex *re, const char *text, size_t len) {
  if (!re)
    return 0;
  for (auto &pair : re->matches)
    pair[0] = pair[1] = -1;
  if (len > INT_MAX) {
    seterror("subject too long");
    return -1;
  }
  static const char empty[1] = {0};
  if (!text) {
    if (len) {
      seterror("bad argument");
      return -1;
    }
    text = empty;
  }
  // PCRE uses the first two thirds of the vector for pairs, the rest as
  // workspace; with more groups than fit it still matches and returns 0.
  // The stack may have been made anew since the pattern was compiled.
  px::pcre_assign_jit_stack(re->extra, nullptr, jitstack());
  int ovector[DZ_REGEX_NSUBS * 3];
  for (int &v : ovector)
    v = -1;
  int rc = px::pcre_exec(re->pattern, re->extra, text, (int)len, 0, 0, ovector,
                         (int)(DZ_REGEX_NSUBS * 3));
  if (rc == PCRE_ERROR_NOMATCH)
    return 0;
  if (rc < 0) {
    seterror(exectext(rc));
    return -1;
  }
  size_t filled = rc == 0 ? DZ_REGEX_NSUBS : (size_t)rc;
  for (size_t k = 0; k < filled; k++) {
    re->matches[k][0] = ovector[2 * k];
    re->matches[k][1] = ovector[2 * k + 1];
  }
  return 1;
}

void regex_free(DzRegex *re) {
  if (!re)
    return;
  if (re->extra)
    px::pcre_free_study(re->extra);
  if (re->pattern)
    (*px::pcre_free)(re->pattern);
  delete re;
}

const char *regex_lasterror() { return Dzregexerror; }

void regex_setstackroom(uint64_t bytes) {
  if (Dzjitstack)
    px::pcre_jit_stack_free(Dzjitstack);
  Dzjitstack = nullptr;
  Dzjitstackroom = bytes;
}
