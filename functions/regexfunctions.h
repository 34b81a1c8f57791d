// The regular-expression functions matchText, matchChunk and replaceText,
// and the cache of compiled patterns they share.
#ifndef DZ_FUNCTIONS_REGEXFUNCTIONS_H
#define DZ_FUNCTIONS_REGEXFUNCTIONS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "platform/globaltable.h"

struct DzRegex;

enum : uint16_t {
  PE_PATTERNMATCH = 237,
  PE_REPLACETEXT = 342,
  EE_PATTERNMATCH_NOVAR = 299,    // a group parameter names no variable
  EE_PATTERNMATCH_PATTERN = 301,  // token: the compiler's message, if any
  EE_PATTERNMATCH_TEXT = 302,
  EE_REPLACETEXT_PATTERN = 501,  // token: the compiler's message, if any
  EE_REPLACETEXT_TEXT = 502,     // the text or the replacement failed
};

// Entries of the compiled-pattern cache.
constexpr size_t DZ_REGEX_CACHE_SIZE = 20;

// One cache entry: the pattern text and its compiled form (none when it
// did not compile). An entry without text is empty.
struct DzRegexCacheEntry {
  std::string pattern;
  bool used = false;
  DzRegex *compiled = nullptr;

  bool operator==(const DzRegexCacheEntry &o) const {
    return pattern == o.pattern && used == o.used && compiled == o.compiled;
  }
};

// The compiled-pattern cache, newest first; a hit does not reorder it, and
// a pattern that failed to compile is compiled again (in a new entry) at
// each use. A reset frees every entry (also done at shut-down).
#define DZ_REGEXFUNCTIONS_GLOBALS(V, O, K)                                     \
  O(DzType<DzRegexCacheEntry[DZ_REGEX_CACHE_SIZE]>, Dzregexcache, {},          \
    regexfunctions_freecache)
DZ_GLOBALS_DECLARE(regexfunctions, DZ_REGEXFUNCTIONS_GLOBALS)

// Frees the compiled patterns of the cache.
void regexfunctions_freecache(DzRegexCacheEntry (&cache)[DZ_REGEX_CACHE_SIZE]);

// The compiled form of a pattern (NUL-terminated), from the cache or newly
// compiled into it; none when it does not compile (regex_lasterror tells
// why). The record belongs to the cache.
DzRegex *regex_cache_find(const char *pattern);

// matchText(text, pattern, var ...) and matchChunk(text, pattern, start,
// end ...): whether the pattern matches, the groups put into the variables.
class DzMatchText : public DzRowFunction {
public:
  DzMatchText();
};

class DzMatchChunk : public DzRowFunction {
public:
  DzMatchChunk();
};

// replaceText(text, pattern, replacement): every match replaced by the
// replacement taken literally.
class DzReplaceText : public DzRowFunction {
public:
  DzReplaceText();
};

// The factory rows of the three functions.
extern const DzFunctionTable Dzregexfunctions;

#endif
