// Regular-expression glue: compiles and matches the patterns of the
// language's matching functions (matchText, matchChunk, filter, replaceText)
// through PCRE's native interface, so subjects are bounded by their length
// and may hold NUL bytes.
#ifndef DZ_INTERPRETER_REGEX_H
#define DZ_INTERPRETER_REGEX_H

#include <cstddef>
#include <cstdint>

#include "platform/globaltable.h"

// Number of (start, end) pairs a match reports: pair 0 is the whole match,
// pair k the k-th parenthesised sub-pattern (so 49 sub-patterns at most).
constexpr size_t DZ_REGEX_NSUBS = 50;
// Size of the last-error buffer, its NUL included.
constexpr size_t DZ_REGEX_ERRORSIZE = 100;

struct real_pcre;  // pcre
struct pcre_extra;

// A compiled pattern and the sub-match offsets of its last match.
struct DzRegex {
  real_pcre *pattern = nullptr;
  // Byte offsets filled by each match; pairs that took no part hold -1, -1.
  int32_t matches[DZ_REGEX_NSUBS][2];
  // Study data (the JIT-compiled form and match limits); owned.
  pcre_extra *extra = nullptr;
};

// Text of the last compile or match failure (NUL-terminated, at most 99
// characters); a plain mismatch does not change it.
#define DZ_REGEX_GLOBALS(V, O, K)                                              \
  V(DzType<char[DZ_REGEX_ERRORSIZE]>, Dzregexerror, {})
DZ_GLOBALS_DECLARE(regex, DZ_REGEX_GLOBALS)

// Compiles a NUL-terminated pattern with no flags. Returns a new record owned
// by the caller (free it with regex_free), or nullptr with the error text in
// the last-error buffer.
DzRegex *regex_compile(const char *pattern);

// Matches the len bytes at text (need not be NUL-terminated, may hold NULs)
// from offset 0 and fills re->matches. Returns 1 on a match, 0 when there is
// none, -1 when the match could not be decided (a limit of the matcher, a
// bad argument), with the text in the last-error buffer. A nullptr record
// gives 0.
int regex_exec(DzRegex *re, const char *text, size_t len);

// Frees a record from regex_compile; nullptr does nothing.
void regex_free(DzRegex *re);

// The last-error buffer.
const char *regex_lasterror();

// The most the JIT matcher's stack may grow to, in bytes; 0 (the start-up
// state) is a quarter of what the machine or the address-space limit
// allows, up to 1 GB. A match that needs more fails as undecided.
void regex_setstackroom(uint64_t bytes);

#endif
