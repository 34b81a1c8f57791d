// The engine's utility library for numbers and text: start-up, the
// per-event reset of the lock settings, the random generator, conversions
// between text and numbers, points, rectangles and booleans, real
// formatting, numberFormat pictures, text search, chunk offsets, string
// building, line splitting, a stable merge sort and array resizing.
#ifndef DZ_INTERPRETER_UTIL_H
#define DZ_INTERPRETER_UTIL_H

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "platform/attention.h"
#include "platform/globaltable.h"

class DzValueHolder;
class DzObject;
class DzCard;
class DzStack;

// ---- Engine globals kept here ------------------------------------------
// The per-event lock settings. They are engine-wide properties and will
// sit with the rest of them once those exist; util_reset_locks and the
// lock-state record need them now.
// Dzrandomseed is the randomSeed property; util_seed_random seeds the
// generator from it. Dzquartercircle: sin(i*pi/20)*32767 and
// 32767 - cos(i*pi/20)*32767 for i = 0..9, filled by util_init, the corners
// of rounded rectangles (kept filled once filled). The random state is
// file-private and reset with the rest.
#define DZ_UTIL_GLOBALS(V, O, K)                                               \
  V(uint16_t, Dzlockscreen, 0) /* nesting count of lockScreen */               \
  V(bool, Dzlockcursor, false)                                                 \
  V(bool, Dzlockmenus, false)                                                  \
  V(bool, Dzlockrecent, false)                                                 \
  V(bool, Dzlockmoves, false)                                                  \
  V(bool, Dzlockmessages, false)                                               \
  V(bool, Dzlockerrordialogs, false)                                           \
  V(bool, Dzinterrupt, false) /* the user asked to interrupt */                \
  V(uint16_t, Dzdragspeed, 0)                                                  \
  V(bool, Dzcursorchanged, false)    /* a script changed the cursor */         \
  V(bool, Dzredrawselection, false)  /* handles wait for a redraw */           \
  V(DzAlert<bool>, Dzexitall, false) /* "exit to top": every handler ends */   \
  V(DzCard *, Dzdynamiccard, nullptr)                                          \
  V(DzObject *, Dzerrorobject, nullptr) /* the last execution error's */       \
  V(DzObject *, Dzerrordialogtarget, nullptr)                                  \
  V(int32_t, Dzrandomseed, 0)                                                  \
  K(DzType<int16_t[10][2]>, Dzquartercircle, {})
DZ_GLOBALS_DECLARE(util, DZ_UTIL_GLOBALS)

// A buffer of n bytes for a script's text, from malloc: a large one can
// then grow in place (util_resizetext keeps the first bytes, as realloc),
// and a holder's buffer can become a variable's without a copy. Freed
// only by util_freetext. A failure is always std::bad_alloc (the
// statement that asked for it fails with "out of memory"), also in the
// sanitizer build, whose malloc gives none under allocator_may_return_null.
// A large buffer gets huge pages unless hugepages is false: for one written
// whole at once (a file read, a codec's output), where a huge page the
// virtual machine's host has taken back costs far more to fault in than
// its small pages do.
char *util_newtext(size_t n, bool hugepages = true);
char *util_resizetext(char *p, size_t n);
void util_freetext(char *p);

// ---- Start-up and per-event state --------------------------------------

// Saved copy of the per-event settings (util_save_locks/util_restore_locks).
struct DzLockState {
  uint16_t lockscreen = 0;
  uint16_t errorlock = 0;
  bool cursorchanged = false;
  bool lockerrordialogs = false;
  bool lockmessages = false;
  bool lockmoves = false;
  bool lockrecent = false;
  bool interrupt = false;
  uint16_t dragspeed = 0;
  DzCard *dynamiccard = nullptr;
  DzObject *errorobject = nullptr;
  DzObject *errordialogtarget = nullptr;
  bool exitall = false;
};

// Fills the quarter-circle table, sets Dzrandomseed from the process id,
// the time and an address, and seeds the generator.
void util_init();
// Shows again the cursor of the stack given (else the stack under the
// pointer, else the default stack), as the tool and a script's cursor
// properties now call for.
void util_reset_cursor(DzStack *stack);
// Unless lockCursor is set, marks the cursor changed (the busy cursor shows
// until the handler ends) and resets it as util_reset_cursor does.
void util_update_cursor(DzStack *stack, bool force);
// The reset after each event (see util.cpp for what it clears).
void util_reset_locks(bool update);
// Copies the settings into ls and clears the cursor-changed flag.
void util_save_locks(DzLockState &ls);
// Restores them; a lockScreen that ends here redraws every stack.
void util_restore_locks(const DzLockState &ls);

// ---- Random numbers: the drand48 generator -----------------------------

// Loads the state as srand48(Dzrandomseed) does.
void util_seed_random();
// The next double in [0, 1), as drand48.
double util_random_unit();
// The next double times n, truncated: 0 to n - 1.
int32_t util_random(int32_t n);

// ---- Numbers -------------------------------------------------------------

// Writes the numberFormat picture of the three values as the holder's text.
void util_numberformat_to_text(DzValueHolder &ep, uint16_t width,
                               uint16_t maxdecimals, uint16_t mindecimals);
// Reads a picture: width its length, minimum the characters after the
// point before the first "#", maximum that plus the run of "#".
void util_numberformat_from_text(DzSlice picture, uint16_t &width,
                                 uint16_t &maxdecimals, uint16_t &mindecimals);
// The value of a big-endian IEEE 754 80-bit extended real.
double util_extended_to_double(const uint8_t bytes[10]);
// n / 65535.0, and x * 65535 truncated (clamped to 0..65535).
double util_ratio_from_uint16(uint16_t n);
uint16_t util_ratio_to_uint16(double x);

// isspace of the byte. The printable ASCII characters are no blanks in any
// locale: digits and delimiters spare the call into the C library.
inline bool util_is_blank(char c) {
  unsigned char u = (unsigned char)c;
  return !(u > ' ' && u < 0x80) && isspace(u) != 0;
}

// The end of the word that starts at p (before end, not blank): a word
// in quotes runs to its closing quote, taken in, or to the line's end;
// any other to the next blank.
template <typename IsBlank>
const char *util_word_end(const char *p, const char *end, IsBlank isblank) {
  if (*p != '"') {
    while (p < end && !isblank(*p))
      p++;
    return p;
  }
  p++;
  while (p < end && *p != '"' && *p != '\n')
    p++;
  return p < end && *p == '"' ? p + 1 : p;
}

// Reads an integer at p (len bytes left), advancing both. Blanks before and
// after are skipped; "0x" selects hexadecimal (wrapping modulo 2^32), with
// octal a leading 0 selects octal. A delimiter (0: none) or a blank ends
// the number and is consumed; at a point only zeros may follow (any digits
// with anyfraction). ok is false when the text is no such integer; the
// result then is the value as far as it was read.
int32_t util_scan_integer(const char *&p, uint32_t &len, char delimiter,
                          bool &ok, bool anyfraction, bool octal);
// Writes v in decimal ("%lld") into buf (21 bytes at least) and a NUL
// after it; returns the length.
uint32_t util_format_integer(char *buf, int64_t v);
// Cuts trailing zeros of the NUL-terminated number text s in place while
// more than mindecimals decimals remain, and then a bare point. Nothing
// happens when maxdecimals is 0. Returns the new length.
size_t util_trim_zeros(char *s, uint16_t maxdecimals, uint16_t mindecimals);
// Writes "%0*.*f" of value into buf (65 bytes at least) for magnitudes
// below 2^53 whose scaled value fits 64 bits, at most nine decimals and
// widths up to 64.
// Returns the length (NUL written after the text), or -1 (nothing
// written) for other values and for values that round to a negative zero.
int util_format_fixed(char *buf, double value, uint16_t width,
                      uint16_t decimals);
// Formats value "%0*.*f" into buf (a new[] buffer of size bytes, replaced
// by a 384-byte one when absent or smaller; both updated) and trims zeros.
// Output longer than 383 characters is cut to 383. Returns the length.
uint32_t util_format_real(char *&buf, uint32_t &size, double value,
                          uint16_t width, uint16_t maxdecimals,
                          uint16_t mindecimals);
// True when the whole slice is a number: an integer first, else strtod.
bool util_text_to_real(DzSlice s, double &d, bool convertoctals);
// True when the whole slice is a number; the fraction is dropped and the
// value cut to 16 bits.
bool util_text_to_int16(DzSlice s, int16_t &v);
bool util_text_to_uint16(DzSlice s, uint16_t &v);
// The same for a value set into a 16-bit field (a coordinate, a size): a
// number beyond the field's range becomes its nearest end, never wraps.
bool util_text_to_int16_clamped(DzSlice s, int16_t &v);
bool util_text_to_uint16_clamped(DzSlice s, uint16_t &v);
int16_t util_clamp_int16(int32_t v);
// A real truncated to a 32-bit integer, a value beyond the range its
// nearest end and NaN 0 (the cast alone is undefined there).
int32_t util_real_to_int32(double d);
uint32_t util_real_to_uint32(double d);
// True when the whole slice is an integer (only zeros after a point).
bool util_text_to_int32(DzSlice s, int32_t &v);
bool util_text_to_uint32(DzSlice s, uint32_t &v);
// "x,y": two 16-bit values separated by a comma (each clamped to the
// 16-bit range).
bool util_text_to_point(DzSlice s, int16_t &x, int16_t &y);
// Exactly four comma-separated 16-bit values (clamped likewise).
bool util_text_to_rect(DzSlice s, int16_t &a, int16_t &b, int16_t &c,
                       int16_t &d);
// "true" or "false" in any case.
bool util_text_to_boolean(DzSlice s, bool &b);
// Sets the mask bits of flags for "true", clears them for "false" (any
// case); changed tells whether flags changed. Other text: false.
bool util_set_flag_from_text(DzSlice s, uint32_t &flags, uint32_t mask,
                             bool &changed);
// "down" for true, "up" for false.
const char *util_updown_name(bool down);

// ---- Text ------------------------------------------------------------------

// Case folding of the C locale, which the engine never changes: only A-Z
// fold. Names, array keys and text comparisons fold byte by byte on hot
// paths, and a table lookup is much cheaper than a library call per byte.
struct DzLowerTable {
  unsigned char map[256];
  constexpr DzLowerTable() : map() {
    for (int i = 0; i < 256; i++)
      map[i] = (unsigned char)(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
};
inline constexpr DzLowerTable Dzlowercase{};
inline unsigned char util_lower(unsigned char c) { return Dzlowercase.map[c]; }

// Whether two texts are equal, ASCII letters folded unless casesensitive
// (the comparison of "is" and switch on texts).
inline bool util_sametext(DzSlice a, DzSlice b, bool casesensitive) {
  if (a.len != b.len)
    return false;
  // a short text (a state's name) that matches byte for byte, as most
  // do: two loads of each side that may overlap, no loop
  uint32_t n = a.len;
  if (n >= 4 && n <= 8) {
    uint32_t a0, a1, b0, b1;
    memcpy(&a0, a.ptr, 4);
    memcpy(&a1, a.ptr + n - 4, 4);
    memcpy(&b0, b.ptr, 4);
    memcpy(&b1, b.ptr + n - 4, 4);
    if (((a0 ^ b0) | (a1 ^ b1)) == 0)
      return true;
    if (casesensitive)
      return false;
  }
  for (uint32_t i = 0; i < a.len; i++) {
    unsigned char x = (unsigned char)a.ptr[i], y = (unsigned char)b.ptr[i];
    if (x != y && (casesensitive || util_lower(x) != util_lower(y)))
      return false;
  }
  return true;
}

// Copies s into dest (at least s.len bytes; no NUL added) through the C
// locale's tolower / toupper.
void util_lower_copy(char *dest, DzSlice s);
void util_upper_copy(char *dest, DzSlice s);
// First occurrence of needle in text; false when either is empty or the
// needle is longer. Without casesensitive bytes compare through tolower.
bool util_find_text(DzSlice needle, DzSlice text, uint32_t &offset,
                    bool casesensitive);
// lineOffset / itemOffset / wordOffset: the number of the line (57), item
// (58) or word (59) of text where the holder's text first occurs, 0 when
// absent; also stored as the holder's number (state number). When found,
// text is advanced to start at the occurrence (the word, for words).
uint32_t util_chunk_offset(DzValueHolder &ep, DzSlice &text, bool wholematches,
                           int chunktype);
// The holder's text copied, a number formatted first; an array or no value
// gives the empty text.
std::string util_holder_text(DzValueHolder &vh);
// Appends text (none: nothing but the separator) to dest, preceded by ","
// or a line feed unless first.
void util_append_comma(std::string &dest, const char *text, bool first);
void util_append_line(std::string &dest, const char *text, bool first);
// Splits at line feeds into slices of s (the line feeds left out; a final
// line feed makes no empty line). With twobyte, characters are two bytes
// (an odd last byte is dropped) and a line feed is the pair 0,10 in the
// platform's byte order. Returns the count.
size_t util_split_lines(DzSlice s, std::vector<DzSlice> &lines, bool twobyte);

// ---- Sorting and arrays ---------------------------------------------------

// A record that util_sort orders: text key, number key and the item sorted.
struct DzSortKey {
  char *text = nullptr;  // NUL-terminated; owned by the caller
  // A text sort (SORT_TEXT) writes the text's first eight bytes over the
  // number, which it does not use, and the next eight in rest: most pairs
  // are told apart by them without reading the texts, which lie all over
  // memory (keys often share a word, or a word and the first digits).
  union {
    double number = 0.0;
    uint64_t prefix;
  };
  void *item = nullptr;
  uint64_t rest = 0;
};

enum : int {
  SORT_ASCENDING = 11,
  SORT_DESCENDING = 12,
  SORT_TEXT = 7,           // byte order of the text keys
  SORT_INTERNATIONAL = 9,  // Mac OS Roman collation of the text keys
  SORT_NUMERIC = 8,        // the number keys (any other kind too)
};

// Stable top-down merge sort in place; descending with SORT_DESCENDING.
void util_sort(DzSortKey *keys, size_t count, int direction, int kind);

// Replaces *array (malloc'd, oldcount items) by a malloc'd array of
// newcount items; the items that fit are copied, the rest zeroed, the old
// array freed. For plain records only.
void util_resize_array(void **array, size_t oldcount, size_t newcount,
                       size_t itemsize);

#endif
