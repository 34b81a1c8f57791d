#include "interpreter/util.h"

#include <malloc.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <ctime>

#include <new>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/util_count.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/visualeffects.h"
#include "platform/files.h"
#include "platform/macroman.h"

// ---- Globals ---------------------------------------------------------------

namespace {

// The drand48 generator: 48-bit state, multiplier and addend.
const uint64_t RAND_MASK = (1ULL << 48) - 1;
const uint64_t RAND_INITIAL_STATE = 0x1234ABCD330EULL;
const uint64_t RAND_MULTIPLIER = 0x5DEECE66DULL;
const uint64_t RAND_ADDEND = 11;

// Longest number text: a 384-byte buffer with its NUL.
const uint32_t NUMBER_BUFSIZE = 384;
const double TINY_NEGATIVE = -2.220446049250313e-15;

bool isblank8(char c) { return util_is_blank(c); }
int lower8(char c) { return util_lower((unsigned char)c); }

}  // namespace

namespace {

// Texts of 8 MB and more are asked for huge pages, and one that grows
// past that size moves into a mapping of its own. A page fault costs
// tens of microseconds on a virtual machine: a 50 MB text built by
// appends, or the result of a replace over it, spent more time faulting
// in 4 KB pages than copying bytes, and every time realloc moved the
// heap block it faulted in all the new pages again. The C library maps
// every block of 32 MB or more (its largest mmap threshold, the one
// main.cpp sets) and grows a mapped block with mremap, which copies
// nothing and keeps the advice; pages never touched cost nothing, so a
// mapping may be larger than its text.
const size_t BIG_TEXT = (size_t)8 << 20;
const size_t MAPPED_TEXT = (size_t)32 << 20;

// Huge pages for the whole mapping of a mapped block: from the page that
// holds the block's header, just before p, to the end of its usable
// bytes (advice on part of a mapping splits it, and mremap cannot grow a
// split mapping).
void advisemapping(char *p) {
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  char *start = (char *)((uintptr_t)p & ~(page - 1));
  sys_advisehugepages(start, malloc_usable_size(p) + (size_t)(p - start));
}

char *checked(void *p) {
  if (p == nullptr)
    throw std::bad_alloc();
  return static_cast<char *>(p);
}

}  // namespace

char *util_newtext(size_t n, bool hugepages) {
  char *p = checked(malloc(n != 0 ? n : 1));
  if (!hugepages)
    return p;
  if (n >= MAPPED_TEXT)
    advisemapping(p);
  else if (n >= BIG_TEXT)
    sys_advisehugepages(p, n);  // a heap block: the huge pages inside it
  return p;
}

char *util_resizetext(char *p, size_t n) {
  size_t old = n >= BIG_TEXT && p != nullptr ? malloc_usable_size(p) : 0;
  // (a heap block that is large enough shrinks in place below)
  if (old != 0 && (old < n || old >= MAPPED_TEXT)) {
    size_t want = n > MAPPED_TEXT ? n : MAPPED_TEXT;
    if (old >= want && old / 2 <= want)
      return p;  // room enough already
    if (old < MAPPED_TEXT) {
      // a heap block: copied once into a mapping advised before it is
      // touched (realloc would copy it into plain pages)
      char *q = checked(malloc(want));
      advisemapping(q);
      memcpy(q, p, old < n ? old : n);
      free(p);
      return q;
    }
    n = want;  // a mapped block: grown or shrunk by mremap
  }
  char *q = checked(realloc(p, n != 0 ? n : 1));
  if (n >= MAPPED_TEXT)
    advisemapping(q);
  return q;
}

void util_freetext(char *p) { free(p); }

// The drand48 generator's state, multiplier and addend.
#define UTIL_PRIVATE(V, O, K)                                                  \
  V(uint64_t, randstate, RAND_INITIAL_STATE)                                   \
  V(uint64_t, randmultiplier, RAND_MULTIPLIER)                                 \
  V(uint64_t, randaddend, RAND_ADDEND)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(util, DZ_UTIL_GLOBALS, UTIL_PRIVATE, nullptr)

// ---- Start-up and per-event state --------------------------------------

void util_init() {
  for (int i = 0; i < 10; i++) {
    double a = i * M_PI / 20.0;
    Dzquartercircle[i][0] = (int16_t)(sin(a) * 32767.0);
    Dzquartercircle[i][1] = (int16_t)(32767.0 - cos(a) * 32767.0);
  }
  // Unsigned arithmetic: the sum is meant to wrap.
  uint32_t seed = (uint32_t)getpid() + (uint32_t)time(nullptr) +
                  (uint32_t)(uintptr_t)&Dzrandomseed;
  Dzrandomseed = (int32_t)seed;
  util_seed_random();
}

// The cursor shown over the stack (else the one under the pointer, else
// the default stack) follows the tool and the cursor properties.
void util_reset_cursor(DzStack *stack) {
  if (stack == nullptr)
    stack = Dzmousestack != nullptr ? Dzmousestack : Dzdefaultstack;
  if (stack != nullptr)
    stack->resetcursor();
}

// Long work shows the busy cursor until the handler ends.
void util_update_cursor(DzStack *stack, bool force) {
  if (Dzlockcursor)
    return;
  Dzcursorchanged = true;
  util_reset_cursor(stack);
}

// Run when execution returns to the event loop. With update, the deferred
// display work is done (cursor, lockScreen redraw, menu bar, selection);
// the lock flags and per-message state always return to their start values.
void util_reset_locks(bool update) {
  if (update) {
    if (Dzcursorchanged || Dzcursorset) {
      // The cursor a handler set lasts until the engine waits again, unless
      // lockCursor keeps it.
      if (!Dzlockcursor) {
        Dzcursorset = false;
        Dzcursor = nullptr;
      }
      Dzcursorchanged = false;
      util_reset_cursor(nullptr);
    }
    if (Dzlockscreen != 0) {
      Dzlockscreen = 0;
      fx_showscreen(true);
    }
    if (Dzlockmenus) {
      // Next, with the display: Dzscreen's updatemenubar(1).
      Dzlockmenus = false;
    }
    if (Dzredrawselection) {
      Dzredrawselection = false;
      // Next, with the selection: DzSellist::redraw of Dzselected.
    }
  }
  Dzdynamiccard = nullptr;
  Dzexitall = false;
  Dzerrorlock = 0;
  Dzlockrecent = false;
  Dzlockmoves = false;
  Dzlockmessages = false;
  Dzlockerrordialogs = false;
  Dzerrordialogtarget = nullptr;
  Dzinterrupt = false;
  Dzdragspeed = 0;
}

// Hands each saved lock with its global to visit.
template <typename State, typename Visit>
static void eachlock(State &ls, Visit visit) {
  visit(ls.lockscreen, Dzlockscreen);
  visit(ls.errorlock, Dzerrorlock);
  visit(ls.cursorchanged, Dzcursorchanged);
  visit(ls.lockerrordialogs, Dzlockerrordialogs);
  visit(ls.lockmessages, Dzlockmessages);
  visit(ls.lockmoves, Dzlockmoves);
  visit(ls.lockrecent, Dzlockrecent);
  visit(ls.interrupt, Dzinterrupt);
  visit(ls.dragspeed, Dzdragspeed);
  visit(ls.dynamiccard, Dzdynamiccard);
  visit(ls.errorobject, Dzerrorobject);
  visit(ls.errordialogtarget, Dzerrordialogtarget);
  visit(ls.exitall, Dzexitall);
}

void util_save_locks(DzLockState &ls) {
  eachlock(ls, [](auto &saved, const auto &global) { saved = global; });
  Dzcursorchanged = false;
}

void util_restore_locks(const DzLockState &ls) {
  bool redraw = Dzlockscreen != 0 && ls.lockscreen == 0;
  eachlock(ls, [](const auto &saved, auto &global) { global = saved; });
  if (redraw && Dzstacks != nullptr)
    Dzstacks->redrawall();
}

// ---- Random numbers ----------------------------------------------------------

void util_seed_random() {
  randstate = ((uint64_t)(uint32_t)Dzrandomseed << 16) | 0x330E;
  randmultiplier = RAND_MULTIPLIER;
  randaddend = RAND_ADDEND;
}

double util_random_unit() {
  randstate = (randstate * randmultiplier + randaddend) & RAND_MASK;
  return ldexp((double)randstate, -48);
}

int32_t util_random(int32_t n) { return (int32_t)(util_random_unit() * n); }

// ---- Numbers -------------------------------------------------------------

void util_numberformat_to_text(DzValueHolder &ep, uint16_t width,
                               uint16_t maxdecimals, uint16_t mindecimals) {
  if (mindecimals > maxdecimals)
    mindecimals = maxdecimals;
  int places = maxdecimals ? (int)width - maxdecimals - 1 : width;
  std::string pic;
  if (places > 0)
    pic.append((size_t)places, '0');
  if (maxdecimals) {
    pic += '.';
    pic.append(mindecimals, '0');
    pic.append((size_t)(maxdecimals - mindecimals), '#');
  }
  ep.copystring(pic.data(), (uint32_t)pic.size());
}

void util_numberformat_from_text(DzSlice pic, uint16_t &width,
                                 uint16_t &maxdecimals, uint16_t &mindecimals) {
  width = (uint16_t)pic.len;
  maxdecimals = mindecimals = 0;
  const char *dot = pic.len ? (const char *)memchr(pic.ptr, '.', pic.len)
                            : nullptr;
  if (!dot)
    return;
  const char *end = pic.end();
  if (dot + 1 == end) {
    width = (uint16_t)(pic.len - 1);
    return;
  }
  const char *p = dot + 1;
  while (p < end && *p != '#')
    p++;
  mindecimals = (uint16_t)(p - dot - 1);
  const char *q = p;
  while (q < end && *q == '#')
    q++;
  maxdecimals = (uint16_t)(mindecimals + (q - p));
}

double util_extended_to_double(const uint8_t b[10]) {
  uint32_t exponent = ((uint32_t)(b[0] & 0x7F) << 8) | b[1];
  uint32_t hi = ((uint32_t)b[2] << 24) | ((uint32_t)b[3] << 16) |
                ((uint32_t)b[4] << 8) | b[5];
  uint32_t lo = ((uint32_t)b[6] << 24) | ((uint32_t)b[7] << 16) |
                ((uint32_t)b[8] << 8) | b[9];
  double v;
  if (exponent == 0 && hi == 0 && lo == 0)
    v = 0.0;
  else if (exponent == 0x7FFF)
    v = HUGE_VAL;
  else
    v = ldexp((double)hi, (int)exponent - 16414) +
        ldexp((double)lo, (int)exponent - 16446);
  return (b[0] & 0x80) ? -v : v;
}

double util_ratio_from_uint16(uint16_t n) { return n / 65535.0; }

uint16_t util_ratio_to_uint16(double x) {
  double v = x * 65535.0;
  if (!(v > 0.0))
    return 0;  // also NaN
  if (v >= 65535.0)
    return 65535;
  return (uint16_t)v;
}

int32_t util_scan_integer(const char *&p, uint32_t &len, char delimiter,
                          bool &ok, bool anyfraction, bool octal) {
  ok = false;
  while (len && isblank8(*p))
    p++, len--;
  if (!len)
    return 0;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    p++, len--;
    if (!len)
      return 0;
  }
  uint32_t base = 10;
  if (len > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2, len -= 2;
  } else if (octal && p[0] == '0') {
    base = 8;
    p++, len--;
  }
  const char *digits = p;
  uint32_t value = 0;
  const int64_t maxbefore = (int64_t)(2147483647 / base);  // hoisted
  while (len) {
    char c = *p;
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d >= 0) {
      if (base != 16 && (int64_t)value > maxbefore - d)
        return (int32_t)value;
      value = value * base + (uint32_t)d;  // hexadecimal wraps mod 2^32
      p++, len--;
      continue;
    }
    if (isblank8(c)) {
      while (len && isblank8(*p))
        p++, len--;
      if (len && delimiter && *p == delimiter)
        p++, len--;
      break;
    }
    if (delimiter && c == delimiter) {
      p++, len--;
      break;
    }
    if (c == '.') {
      bool nodigits = p == digits;
      p++, len--;
      const char *fraction = p;
      if (anyfraction)
        while (len && *p >= '0' && *p <= '9')
          p++, len--;
      else
        while (len && *p == '0')
          p++, len--;
      if (nodigits && p == fraction)
        return (int32_t)value;  // a point alone
      if (len) {
        if ((delimiter && *p == delimiter) || isblank8(*p))
          p++, len--;
        else
          return (int32_t)value;
      }
      break;
    }
    return (int32_t)value;
  }
  if (negative)
    value = 0u - value;
  while (len && isblank8(*p))
    p++, len--;
  ok = true;
  return (int32_t)value;
}

size_t util_trim_zeros(char *s, uint16_t maxdecimals, uint16_t mindecimals) {
  size_t len = strlen(s);
  if (maxdecimals == 0)
    return len;
  char *dot = strchr(s, '.');
  if (!dot)
    return len;
  size_t keep = (size_t)(dot - s) + mindecimals;  // last index never cut
  while (len > keep + 1 && s[len - 1] == '0') {
    s[--len] = '\0';
    if (s[len - 1] == '.') {
      s[--len] = '\0';
      break;
    }
  }
  return len;
}

namespace {

// Writes the decimal digits of u back to front, the last one just before
// end, two at a time; returns how many were written (at most 20).
int writedigits(char *end, uint64_t u) {
  static const char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233"
      "34353637383940414243444546474849505152535455565758596061626364656667"
      "6869707172737475767778798081828384858687888990919293949596979899";
  char *p = end;
  while (u >= 100) {
    unsigned r = (unsigned)(u % 100);
    u /= 100;
    p -= 2;
    memcpy(p, PAIRS + 2 * r, 2);
  }
  if (u >= 10) {
    p -= 2;
    memcpy(p, PAIRS + 2 * u, 2);
  } else {
    *--p = (char)('0' + u);
  }
  return (int)(end - p);
}

}  // namespace

uint32_t util_format_integer(char *buf, int64_t v) {
  // The magnitude as unsigned, so that INT64_MIN keeps its digits; its
  // digits are counted first and written in place.
  uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
  uint32_t n = 1;
  for (uint64_t power = 10; n < 20 && u >= power; power *= 10)
    n++;
  uint32_t len = (v < 0 ? 1 : 0) + n;
  if (v < 0)
    buf[0] = '-';
  writedigits(buf + len, u);
  buf[len] = '\0';
  return len;
}

namespace {

// Fast path of util_format_real: "%0*.*f" of a whole number of magnitude
// below 2^53 (exact as a double), with the zeros trimmed as
// util_trim_zeros does, written without printf, whose exact decimal
// expansion is slow; counters and indexes are such numbers. The text is
// the same as the slow path's. Returns the length (NUL written after the
// text), or -1 (nothing written) for other values, negative zero and
// unusually wide formats.
int formatwhole(char *buf, double value, uint16_t width, uint16_t decimals,
                uint16_t mindecimals) {
  const double LIMIT = 9007199254740992.0;  // 2^53
  if (!(value > -LIMIT && value < LIMIT) || value != (double)(int64_t)value ||
      (value == 0.0 && std::signbit(value)) || width > 64 || decimals > 64)
    return -1;
  bool negative = value < 0.0;
  uint64_t u = (uint64_t)(negative ? -value : value);
  char digits[20];
  int ndigits = writedigits(digits + sizeof digits, u);
  const char *first = digits + sizeof digits - ndigits;
  // printf pads to the width before the zeros are trimmed.
  int body = (negative ? 1 : 0) + ndigits + (decimals ? 1 + decimals : 0);
  int pad = width > body ? width - body : 0;
  // All decimals are zeros: trimming keeps mindecimals of them, and the
  // point only when one is kept.
  int keep = decimals < mindecimals ? decimals : mindecimals;
  char *p = buf;
  if (negative)
    *p++ = '-';
  for (int i = 0; i < pad; i++)
    *p++ = '0';
  memcpy(p, first, (size_t)ndigits);
  p += ndigits;
  if (keep) {
    *p++ = '.';
    for (int i = 0; i < keep; i++)
      *p++ = '0';
  }
  *p = '\0';
  return (int)(p - buf);
}

}  // namespace

// The double's exact binary value times 10^decimals, rounded half to even
// as printf rounds, in 128-bit integers: printf's exact decimal expansion
// is slow.
int util_format_fixed(char *buf, double value, uint16_t width,
                      uint16_t decimals) {
  static const uint64_t POW10[] = {
      1ull,      10ull,      100ull,      1000ull,      10000ull,
      100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull};
  if (decimals > 9 || width > 64 || !std::isfinite(value))
    return -1;
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  bool negative = (bits >> 63) != 0;
  int biased = (int)((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((1ull << 52) - 1);
  if (biased != 0)
    mantissa |= 1ull << 52;
  else
    biased = 1;               // subnormal
  int shift = 1075 - biased;  // |value| = mantissa / 2^shift
  if (shift < 0)
    return -1;
  unsigned __int128 scaled = (unsigned __int128)mantissa * POW10[decimals];
  unsigned __int128 whole = 0;
  if (shift == 0) {
    whole = scaled;
  } else if (shift < 128) {
    whole = scaled >> shift;
    unsigned __int128 rest = scaled - (whole << shift);
    unsigned __int128 half = (unsigned __int128)1 << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0))
      whole++;
  }  // else below 2^-44 even scaled: rounds to 0
  if ((whole >> 64) != 0 || (negative && whole == 0))
    return -1;
  uint64_t q = (uint64_t)whole;
  char digits[24];
  char *end = digits + sizeof digits;
  int ndigits = writedigits(end, q);
  while (ndigits < decimals + 1)
    end[-++ndigits] = '0';
  const char *d = end - ndigits;
  int body = (negative ? 1 : 0) + ndigits + (decimals != 0 ? 1 : 0);
  int pad = width > body ? width - body : 0;
  char *p = buf;
  if (negative)
    *p++ = '-';
  for (int i = 0; i < pad; i++)
    *p++ = '0';
  int whole_digits = ndigits - decimals;
  memcpy(p, d, (size_t)whole_digits);
  p += whole_digits;
  if (decimals != 0) {
    *p++ = '.';
    memcpy(p, d + whole_digits, decimals);
    p += decimals;
  }
  *p = '\0';
  return (int)(p - buf);
}

// True when the text is a negative number that shows no digit but zeros
// ("-0", "-0.00"): such a negative zero is written as zero is.
static bool negativezero(const char *buf, uint32_t n) {
  if (n == 0 || buf[0] != '-')
    return false;
  for (uint32_t i = 1; i < n; i++)
    if (buf[i] != '0' && buf[i] != '.')
      return false;
  return true;
}

uint32_t util_format_real(char *&buf, uint32_t &size, double value,
                          uint16_t width, uint16_t maxdecimals,
                          uint16_t mindecimals) {
  if (!buf || size < NUMBER_BUFSIZE) {
    delete[] buf;
    buf = new char[NUMBER_BUFSIZE];
    size = NUMBER_BUFSIZE;
  }
  if (value <= 0.0 && value >= TINY_NEGATIVE)
    value = 0.0;  // -0.0 too
  int n = formatwhole(buf, value, width, maxdecimals, mindecimals);
  if (n >= 0)
    return (uint32_t)n;
  if (util_format_fixed(buf, value, width, maxdecimals) >= 0) {
    n = util_trim_zeros(buf, maxdecimals, mindecimals);
  } else {
    n = snprintf(buf, NUMBER_BUFSIZE, "%0*.*f", (int)width, (int)maxdecimals,
                 value);
    if (n < 0)
      n = 0;
    if (n > (int)NUMBER_BUFSIZE - 1)
      n = NUMBER_BUFSIZE - 1;  // cut, as before
    buf[n] = '\0';
    n = util_trim_zeros(buf, maxdecimals, mindecimals);
  }
  if (negativezero(buf, (uint32_t)n))
    return util_format_real(buf, size, 0.0, width, maxdecimals, mindecimals);
  return (uint32_t)n;
}

bool util_text_to_real(DzSlice s, double &d, bool convertoctals) {
  const char *p = s.ptr;
  uint32_t len = s.len;
  // A few plain digits (a character, a counter's text) need no scanner;
  // a leading zero may be octal.
  if (len != 0 && len <= 9 && !(convertoctals && p[0] == '0')) {
    uint32_t v = 0, i = 0;
    while (i < len && (unsigned)(p[i] - '0') <= 9)
      v = v * 10 + (uint32_t)(p[i++] - '0');
    if (i == len) {
      d = v;
      return true;
    }
  }
  bool ok;
  int32_t v = util_scan_integer(p, len, '\0', ok, false, convertoctals);
  if (ok) {
    if (len)
      return false;  // "12 34": a number followed by more text
    d = v;
    return true;
  }
  // Digits stopped by a comma ("2024,5,1", "10,20") within what strtod
  // would see: it stops there too, and a comma is no blank.
  if (len != 0 && *p == ',' && (uint32_t)(p - s.ptr) < NUMBER_BUFSIZE - 1)
    return false;
  uint32_t n = s.len < NUMBER_BUFSIZE - 1 ? s.len : NUMBER_BUFSIZE - 1;
  p = s.ptr;
  while (n && isblank8(*p))
    p++, n--;
  if (!n)
    return false;
  if (n >= 2 && (p[1] == 'x' || p[1] == 'X') &&
      (n < 3 || !isxdigit((unsigned char)p[2])))
    return false;
  if (n >= 2 && (p[1] == '+' || p[1] == '-'))
    return false;
  char tmp[NUMBER_BUFSIZE];
  memcpy(tmp, p, n);
  tmp[n] = '\0';
  char *end;
  double value = strtod(tmp, &end);
  if (end == tmp)
    return false;
  // strtod also reads "inf", "nan" and overflowing exponents: none of them
  // is a number of the language.
  if (!std::isfinite(value))
    return false;
  while (end < tmp + n && isblank8(*end))
    end++;
  if (end != tmp + n)
    return false;  // also a NUL byte inside the text
  d = value;
  return true;
}

namespace {

// The whole slice as one integer; anyfraction drops any fraction.
bool wholeinteger(DzSlice s, int32_t &v, bool anyfraction) {
  const char *p = s.ptr;
  uint32_t len = s.len;
  bool ok;
  v = util_scan_integer(p, len, '\0', ok, anyfraction, false);
  return ok && len == 0;
}

}  // namespace

bool util_text_to_int16(DzSlice s, int16_t &v) {
  int32_t i;
  bool ok = wholeinteger(s, i, true);
  v = (int16_t)(uint16_t)(uint32_t)i;
  return ok;
}

bool util_text_to_uint16(DzSlice s, uint16_t &v) {
  int32_t i;
  bool ok = wholeinteger(s, i, true);
  v = (uint16_t)(uint32_t)i;
  return ok;
}

int16_t util_clamp_int16(int32_t v) {
  return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

int32_t util_real_to_int32(double d) {
  if (!(d > -2147483648.0))
    return d < 0 ? INT32_MIN : 0;
  return d >= 2147483647.0 ? INT32_MAX : (int32_t)d;
}

uint32_t util_real_to_uint32(double d) {
  if (!(d > 0))
    return 0;
  return d >= 4294967295.0 ? UINT32_MAX : (uint32_t)d;
}

bool util_text_to_int16_clamped(DzSlice s, int16_t &v) {
  int32_t i;
  bool ok = wholeinteger(s, i, true);
  v = util_clamp_int16(i);
  return ok;
}

bool util_text_to_uint16_clamped(DzSlice s, uint16_t &v) {
  int32_t i;
  bool ok = wholeinteger(s, i, true);
  v = (uint16_t)(i < 0 ? 0 : i > 65535 ? 65535 : i);
  return ok;
}

bool util_text_to_int32(DzSlice s, int32_t &v) {
  return wholeinteger(s, v, false);
}

bool util_text_to_uint32(DzSlice s, uint32_t &v) {
  int32_t i;
  bool ok = wholeinteger(s, i, false);
  v = (uint32_t)i;
  return ok;
}

namespace {

// Reads count comma-separated 16-bit values that make up the whole slice,
// each clamped to the 16-bit range.
bool textto16bits(DzSlice s, int16_t *out[], int count) {
  const char *p = s.ptr;
  uint32_t len = s.len;
  for (int i = 0; i < count; i++) {
    bool ok;
    int32_t v = util_scan_integer(p, len, i + 1 < count ? ',' : '\0', ok, true,
                                  false);
    *out[i] = util_clamp_int16(v);
    if (!ok)
      return false;
  }
  return len == 0;
}

}  // namespace

bool util_text_to_point(DzSlice s, int16_t &x, int16_t &y) {
  int16_t *out[] = {&x, &y};
  return textto16bits(s, out, 2);
}

bool util_text_to_rect(DzSlice s, int16_t &a, int16_t &b, int16_t &c,
                       int16_t &d) {
  int16_t *out[] = {&a, &b, &c, &d};
  return textto16bits(s, out, 4);
}

namespace {

// Whether s equals the lower-case word w, without regard to case.
bool equalsword(DzSlice s, const char *w) {
  size_t n = strlen(w);
  if (s.len != n)
    return false;
  for (size_t i = 0; i < n; i++)
    if (lower8(s.ptr[i]) != w[i])
      return false;
  return true;
}

}  // namespace

bool util_text_to_boolean(DzSlice s, bool &b) {
  if (equalsword(s, "true")) {
    b = true;
    return true;
  }
  if (equalsword(s, "false")) {
    b = false;
    return true;
  }
  return false;
}

bool util_set_flag_from_text(DzSlice s, uint32_t &flags, uint32_t mask,
                             bool &changed) {
  bool b;
  if (!util_text_to_boolean(s, b))
    return false;
  uint32_t old = flags;
  flags = b ? (flags | mask) : (flags & ~mask);
  changed = flags != old;
  return true;
}

const char *util_updown_name(bool down) { return down ? "down" : "up"; }

// ---- Text ------------------------------------------------------------------

void util_lower_copy(char *dest, DzSlice s) {
  for (uint32_t i = 0; i < s.len; i++)
    dest[i] = (char)util_lower((unsigned char)s.ptr[i]);
}

void util_upper_copy(char *dest, DzSlice s) {
  for (uint32_t i = 0; i < s.len; i++)
    dest[i] = (char)toupper((unsigned char)s.ptr[i]);
}

// Case-sensitive searches go to memmem. Otherwise candidates are found by
// the needle's first byte in either case with memchr, and only those
// positions are compared in full. The memchr calls look through a window
// that doubles while it holds no candidate: a search costs what it passes
// over, not the whole text, even when one case of the first byte never
// occurs (offset loops with a skip count call this once per occurrence).
// The first start in [p, end) whose byte, with the fold bit set, is lo;
// none. Eight bytes at a time: a short text costs less than the calls of
// a memchr for each case.
static const char *findfolded(const char *p, const char *end, unsigned char lo,
                              unsigned char fold) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t ones = 0x0101010101010101ull;
  const uint64_t want = ones * lo, folds = ones * fold;
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    uint64_t x = (w | folds) ^ want;
    // the lowest flagged byte is always a zero one
    uint64_t zero = (x - ones) & ~x & (ones << 7);
    if (zero != 0)
      return p + (__builtin_ctzll(zero) >> 3);
  }
#endif
  for (; p < end; p++)
    if (((unsigned char)*p | fold) == lo)
      return p;
  return nullptr;
}

// The first start in [p, end) whose byte is f1 or f2 and whose byte `last`
// further on is l1 or l2; none. Sixteen starts at a time where SSE2 is
// there: where the first byte of a needle is common in the text (a field
// of the text's every line), few starts have both. Every start before end
// has its byte `last` on inside the text.
static const char *findpair(const char *p, const char *end, uint32_t last,
                            unsigned char f1, unsigned char f2,
                            unsigned char l1, unsigned char l2) {
#if defined(__SSE2__)
  const __m128i a1 = _mm_set1_epi8((char)f1), a2 = _mm_set1_epi8((char)f2);
  const __m128i b1 = _mm_set1_epi8((char)l1), b2 = _mm_set1_epi8((char)l2);
  for (; end - p >= 16; p += 16) {
    __m128i a = _mm_loadu_si128((const __m128i *)p);
    __m128i b = _mm_loadu_si128((const __m128i *)(p + last));
    __m128i first = _mm_or_si128(_mm_cmpeq_epi8(a, a1), _mm_cmpeq_epi8(a, a2));
    __m128i lastb = _mm_or_si128(_mm_cmpeq_epi8(b, b1), _mm_cmpeq_epi8(b, b2));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(first, lastb));
    if (mask != 0)
      return p + __builtin_ctz(mask);
  }
#endif
  for (; p < end; p++) {
    unsigned char c = (unsigned char)*p, d = (unsigned char)p[last];
    if ((c == f1 || c == f2) && (d == l1 || d == l2))
      return p;
  }
  return nullptr;
}

// The bytes that lower to the same byte as the needle's last, as l1 and l2
// (one twice when it is alone); false when there are more than two.
static bool lastbytes(unsigned char c, unsigned char &l1, unsigned char &l2) {
  unsigned char want = util_lower(c);
  int n = 0;
  for (int b = 0; b < 256; b++)
    if (util_lower((unsigned char)b) == want) {
      if (n == 2)
        return false;
      (n++ == 0 ? l1 : l2) = (unsigned char)b;
    }
  if (n == 1)
    l2 = l1;
  return n != 0;
}

bool util_find_text(DzSlice needle, DzSlice text, uint32_t &offset,
                    bool casesensitive) {
  if (needle.len == 0 || text.len == 0 || needle.len > text.len)
    return false;
  if (casesensitive) {
    const void *at = memmem(text.ptr, text.len, needle.ptr, needle.len);
    if (at == nullptr)
      return false;
    offset = (uint32_t)((const char *)at - text.ptr);
    return true;
  }
  const char *end = text.ptr + (text.len - needle.len) + 1;  // past last start
  unsigned char lo = util_lower((unsigned char)needle.ptr[0]);
  unsigned char up = (lo >= 'a' && lo <= 'z') ? (unsigned char)(lo - 32) : lo;
  const char *p = text.ptr;
  // a short text is searched eight bytes at a time, a long one by memchr
  // in growing windows; lo | 0x20 is lo and lo & ~0x20 is up for a letter
  bool shorttext = text.len <= 256;
  unsigned char fold = up != lo ? 0x20 : 0;
  size_t window = 256;
  // candidates that were no match: past a few, the first byte is common in
  // the text and the starts are sifted by the last byte too
  unsigned misses = 0;
  bool paired = false;
  unsigned char l1 = 0, l2 = 0;
  while (p < end) {
    const char *t;
    if (paired) {
      if ((t = findpair(p, end, needle.len - 1, lo, up, l1, l2)) == nullptr)
        return false;
    } else if (shorttext) {
      if ((t = findfolded(p, end, lo, fold)) == nullptr)
        return false;
    } else {
      const char *stop = (size_t)(end - p) > window ? p + window : end;
      t = (const char *)memchr(p, lo, (size_t)(stop - p));
      if (up != lo) {
        const char *u = (const char *)memchr(p, up,
                                             (size_t)((t ? t : stop) - p));
        if (u != nullptr)
          t = u;
      }
      if (t == nullptr) {
        p = stop;
        if (window < ((size_t)1 << 20))
          window *= 2;
        continue;
      }
    }
    uint32_t j = 1;
    while (j < needle.len && lower8(t[j]) == lower8(needle.ptr[j]))
      j++;
    if (j == needle.len) {
      offset = (uint32_t)(t - text.ptr);
      return true;
    }
    p = t + 1;
    if (!paired && !shorttext && ++misses == 8 && needle.len >= 2)
      paired = lastbytes((unsigned char)needle.ptr[needle.len - 1], l1, l2);
  }
  return false;
}

namespace {

// Number of the line or item of text where needle first occurs, 0 if none;
// found is set to the occurrence.
uint32_t delimitedoffset(DzSlice needle, DzSlice text, char delim, bool whole,
                         bool cs, const char *&found) {
  const char *end = text.end();
  const char *from = text.ptr;
  while (from && from <= end) {
    uint32_t off;
    if (!util_find_text(needle, DzSlice(from, (uint32_t)(end - from)), off, cs))
      return 0;
    const char *occ = from + off;
    const char *after = occ + needle.len;
    if (!whole || ((occ == text.ptr || occ[-1] == delim) &&
                   (after == end || *after == delim))) {
      found = occ;
      return (uint32_t)(1 + util_count_byte(text.ptr, occ, delim));
    }
    const char *next = (const char *)memchr(occ, delim, (size_t)(end - occ));
    if (!next)
      return 0;
    from = next + 1;
  }
  return 0;
}

// Number of the first word of text that equals (whole) or contains needle.
uint32_t wordoffset(DzSlice needle, DzSlice text, bool whole, bool cs,
                    const char *&found) {
  const char *p = text.ptr, *end = text.end();
  uint32_t n = 0;
  while (p && p < end) {
    while (p < end && isblank8(*p))
      p++;
    if (p == end)
      break;
    const char *start = p;
    p = util_word_end(p, end, isblank8);
    n++;
    DzSlice word(start, (uint32_t)(p - start));
    bool match;
    if (whole) {
      match = word.len == needle.len;
      for (uint32_t i = 0; match && i < word.len; i++)
        match = cs ? word.ptr[i] == needle.ptr[i]
                   : lower8(word.ptr[i]) == lower8(needle.ptr[i]);
    } else {
      uint32_t off;
      match = util_find_text(needle, word, off, cs);
    }
    if (match) {
      found = start;
      return n;
    }
  }
  return 0;
}

}  // namespace

uint32_t util_chunk_offset(DzValueHolder &ep, DzSlice &text, bool wholematches,
                           int chunktype) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice needle = ep.text;
  const char *found = nullptr;
  uint32_t n;
  if (chunktype == 59)
    n = wordoffset(needle, text, wholematches, ep.casesensitive, found);
  else
    n = delimitedoffset(needle, text,
                        chunktype == 57 ? ep.linedelimiter : ep.itemdelimiter,
                        wholematches, ep.casesensitive, found);
  if (n && found)
    text = DzSlice(found, (uint32_t)(text.end() - found));
  ep.setnumber(n);
  return n;
}

std::string util_holder_text(DzValueHolder &vh) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  if (vh.state == VS_ARRAY || vh.state == VS_NONE)
    return std::string();
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

void util_append_comma(std::string &dest, const char *text, bool first) {
  if (!first)
    dest += ',';
  if (text)
    dest += text;
}

void util_append_line(std::string &dest, const char *text, bool first) {
  if (!first)
    dest += '\n';
  if (text)
    dest += text;
}

size_t util_split_lines(DzSlice s, std::vector<DzSlice> &lines, bool twobyte) {
  lines.clear();
  uint32_t len = twobyte ? (s.len & ~1u) : s.len;
  if (len == 0)
    return 0;
  uint32_t step = twobyte ? 2 : 1;
  uint32_t start = 0;
  for (uint32_t i = 0; i < len; i += step) {
    bool lf;
    if (twobyte) {
      uint16_t c;
      memcpy(&c, s.ptr + i, 2);
      lf = c == 10;
    } else {
      lf = s.ptr[i] == '\n';
    }
    if (lf) {
      lines.emplace_back(s.ptr + start, i - start);
      start = i + step;
    }
  }
  if (start < len)
    lines.emplace_back(s.ptr + start, len - start);
  return lines.size();
}

// ---- Sorting and arrays ---------------------------------------------------

namespace {

int comparekeys(const DzSortKey &a, const DzSortKey &b, int kind) {
  const char *ta = a.text ? a.text : "";
  const char *tb = b.text ? b.text : "";
  switch (kind) {
  case SORT_TEXT:
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix ? -1 : 1;
    // the same eight bytes: the same text if it ends among them
    if ((a.prefix & 0xff) == 0)
      return 0;
    if (a.rest != b.rest)
      return a.rest < b.rest ? -1 : 1;
    return (a.rest & 0xff) == 0 ? 0 : strcmp(ta + 16, tb + 16);
  case SORT_INTERNATIONAL:
    // The keys are the engine's text: Mac OS Roman, collated by its own
    // table (the system's locales know only UTF-8).
    return sys_macromancompare(ta, strlen(ta), tb, strlen(tb));
  default:
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  }
}

// Top-down merge sort whose two arrays swap roles at each level instead of
// copying every merge back: src and dst hold the same records on entry,
// and the sorted run ends in dst. The halves and the merge decisions are
// those of the plain top-down sort, so the order is the same.
template <int KIND, bool DESCENDING>
void mergeinto(DzSortKey *src, DzSortKey *dst, size_t n) {
  if (n < 2)
    return;
  size_t half = n / 2;
  mergeinto<KIND, DESCENDING>(dst, src, half);
  mergeinto<KIND, DESCENDING>(dst + half, src + half, n - half);
  const DzSortKey *l = src, *lend = src + half, *r = lend, *rend = src + n;
  while (l < lend && r < rend) {
    bool takeleft;
    if (KIND == SORT_TEXT && l->prefix != r->prefix) {
      // the common case without a branch on the outcome, which is random
      takeleft = DESCENDING ? l->prefix > r->prefix : l->prefix < r->prefix;
    } else {
      int c = comparekeys(*l, *r, KIND);
      takeleft = DESCENDING ? c >= 0 : c <= 0;  // equal: left first
    }
    // the record picked by arithmetic: a conditional move or jump on it
    // would be mispredicted half the time
    size_t left = takeleft;
    *dst++ = r[(l - r) * (ptrdiff_t)left];
    l += left;
    r += 1 - left;
  }
  while (l < lend)
    *dst++ = *l++;
  while (r < rend)
    *dst++ = *r++;
}

// Sorts n records in place with scratch room for (n + 1) / 2: the first
// half is sorted into the scratch (the records' own room as the other
// array), the second half in place with the first half's room, and the
// two are merged back from the front, where the writes never pass the
// second half's next record. Any stable sort gives the same order.
template <int KIND, bool DESCENDING>
void sorthalves(DzSortKey *keys, DzSortKey *scratch, size_t n) {
  size_t half = (n + 1) / 2, rest = n - half;
  memcpy(static_cast<void *>(scratch), keys, half * sizeof *keys);
  mergeinto<KIND, DESCENDING>(keys, scratch, half);
  DzSortKey *right = keys + half;
  memcpy(static_cast<void *>(keys), right, rest * sizeof *keys);
  mergeinto<KIND, DESCENDING>(keys, right, rest);
  const DzSortKey *l = scratch, *lend = scratch + half, *r = right,
                  *rend = keys + n;
  DzSortKey *dst = keys;
  while (l < lend && r < rend) {
    int c = KIND == SORT_TEXT && l->prefix != r->prefix
                ? (l->prefix < r->prefix ? -1 : 1)
                : comparekeys(*l, *r, KIND);
    bool takeleft = DESCENDING ? c >= 0 : c <= 0;  // equal: left first
    *dst++ = takeleft ? *l++ : *r++;
  }
  while (l < lend)
    *dst++ = *l++;
}

template <int KIND>
void sortkind(DzSortKey *keys, DzSortKey *scratch, size_t n, bool descending) {
  if (descending)
    sorthalves<KIND, true>(keys, scratch, n);
  else
    sorthalves<KIND, false>(keys, scratch, n);
}

// The first sixteen bytes of a key's text as two big-endian numbers,
// zeros past its end: the numbers compare as the bytes do.
void textprefix(DzSortKey &k) {
  uint64_t w[2] = {0, 0};
  if (k.text != nullptr)
    memcpy(w, k.text, strnlen(k.text, sizeof w));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  w[0] = __builtin_bswap64(w[0]);
  w[1] = __builtin_bswap64(w[1]);
#endif
  k.prefix = w[0];
  k.rest = w[1];
}

}  // namespace

void util_sort(DzSortKey *keys, size_t count, int direction, int kind) {
  if (count < 2)
    return;
  if (kind == SORT_TEXT)
    for (size_t i = 0; i < count; i++)
      textprefix(keys[i]);
  std::vector<DzSortKey> scratch((count + 1) / 2);
  bool descending = direction == SORT_DESCENDING;
  if (kind == SORT_TEXT)
    sortkind<SORT_TEXT>(keys, scratch.data(), count, descending);
  else if (kind == SORT_INTERNATIONAL)
    sortkind<SORT_INTERNATIONAL>(keys, scratch.data(), count, descending);
  else
    sortkind<SORT_NUMERIC>(keys, scratch.data(), count, descending);
}

void util_resize_array(void **array, size_t oldcount, size_t newcount,
                       size_t itemsize) {
  void *fresh = newcount ? calloc(newcount, itemsize) : nullptr;
  if (newcount && !fresh)
    abort();  // allocation failure is fatal
  size_t keep = oldcount < newcount ? oldcount : newcount;
  if (keep && *array)
    memcpy(fresh, *array, keep * itemsize);
  free(*array);
  *array = fresh;
}
