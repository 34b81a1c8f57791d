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
  // a short run (a word or an item moved over) eight bytes at a time,
  // without the set-up of the block loop: each byte of x = w ^ d that is
  // zero leaves a one in its lane (exactly: no carry crosses a byte), and
  // the lanes, at most 7 each, are summed at the end
  if (e - p < 64) {
    const uint64_t ones = 0x0101010101010101ull, low = ones * 0x7f;
    const uint64_t dd = ones * (unsigned char)d;
    uint64_t lanes = 0;
    for (; e - p >= 8; p += 8) {
      uint64_t w;
      memcpy(&w, p, 8);
      uint64_t x = w ^ dd;
      lanes += (~(((x & low) + low) | x) & (ones << 7)) >> 7;
    }
    n = (lanes * ones) >> 56;
    for (; p < e; p++)
      n += *p == d;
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
