#include "interpreter/util_count.h"

#include <cstring>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"

// Written as a plain loop over blocks so that the compiler turns it into
// vector compares.
uint64_t util_count_byte(const char *p, const char *e, char d) {
  uint64_t n = 0;
  // a short run (a word or an item moved over) by memchr, without the
  // set-up of the block loop
  if (e - p < 64) {
    while ((p = (const char *)memchr(p, d, (size_t)(e - p))) != nullptr) {
      n++;
      p++;
    }
    return n;
  }
  while (e - p >= 64) {
    uint8_t block = 0;  // at most 64: bytes add without widening
    for (int i = 0; i < 64; i++)
      block += p[i] == d;
    n += block;
    p += 64;
  }
  for (; p < e; p++)
    n += *p == d;
  return n;
}

// 1 + the delimiters that are not the run's last character.
static uint32_t countdelimited(char delim, const char *sptr, const char *eptr) {
  uint64_t n = util_count_byte(sptr, eptr, delim);
  if (eptr > sptr && eptr[-1] == delim)
    n--;
  return (uint32_t)(n + 1);
}

uint32_t util_count_lines(DzValueHolder &ep, const char *sptr,
                          const char *eptr) {
  return countdelimited(ep.linedelimiter, sptr, eptr);
}

uint32_t util_count_items(DzValueHolder &ep, const char *sptr,
                          const char *eptr) {
  return countdelimited(ep.itemdelimiter, sptr, eptr);
}

uint32_t util_count_words(DzValueHolder &ep, const char *sptr,
                          const char *eptr) {
  uint32_t n = 0;
  const char *p = sptr;
  for (;;) {
    while (p < eptr && util_is_word_space(*p))
      p++;
    if (p >= eptr)
      return n;
    n++;
    if (*p == '"') {
      p++;
      while (p < eptr && *p != '"' && *p != ep.linedelimiter)
        p++;
      if (p < eptr && *p == '"')
        p++;
    } else {
      while (p < eptr && !util_is_word_space(*p))
        p++;
    }
  }
}

uint32_t util_count_tokens(DzValueHolder &, const char *sptr,
                           const char *eptr) {
  DzScanner sc(DzSlice(sptr, (uint32_t)(eptr - sptr)));
  uint32_t n = 0;
  DzErrorLock quiet;
  DzCharClass cl;
  while (sc.nextacrosslines(cl) == PS_NORMAL)
    n++;
  return n;
}

uint32_t util_count_chars(DzValueHolder &, const char *sptr, const char *eptr) {
  return (uint32_t)(eptr - sptr);
}
