// Character sets: the engine's numbers for its text encodings, the tables
// that map language names and Windows font character sets to them, and
// the conversions between Unicode (UTF-16 in host order) and UTF-8 or the
// 8-bit and multibyte encodings.
#ifndef DZ_INTERPRETER_CHARSETS_H
#define DZ_INTERPRETER_CHARSETS_H

#include <cstddef>
#include <cstdint>

// The engine's character-set numbers.
enum DzCharset : uint16_t {
  CHARSET_ANSI = 0,
  CHARSET_ROMAN = 1,  // Mac OS Roman
  CHARSET_JAPANESE = 2,
  CHARSET_CHINESE = 3,  // traditional
  CHARSET_KOREAN = 4,
  CHARSET_ARABIC = 5,
  CHARSET_HEBREW = 6,
  CHARSET_RUSSIAN = 7,
  CHARSET_TURKISH = 8,
  CHARSET_BULGARIAN = 9,
  CHARSET_UKRAINIAN = 10,
  CHARSET_POLISH = 11,
  CHARSET_GREEK = 12,
  CHARSET_SIMPLECHINESE = 13,
  CHARSET_THAI = 14,
  CHARSET_VIETNAMESE = 15,
  CHARSET_LITHUANIAN = 16,
  CHARSET_UNICODE = 17,  // UTF-16
  CHARSET_UTF8 = 18,
};

// The engine set of the first Windows-charset row with that Windows set,
// else 0; and the reverse.
uint16_t util_charset_from_wincharset(uint16_t wincharset);
uint16_t util_charset_to_wincharset(uint16_t charset);
// The set of the first language row whose name begins with the text
// (case-insensitive; "" matches the first row); 0 when none does.
uint16_t util_charset_from_language(const char *name);
// The name of the first language row with that set; none (nullptr) when
// no row has it. Static text.
const char *util_charset_to_language(uint16_t charset);
// The set whose script the code point belongs to (2 for everything the
// table does not name).
uint16_t util_charset_of_codepoint(uint32_t codepoint);

// The Mac OS Roman byte of a code point, or -1 when Mac OS Roman lacks it;
// the look-alikes the platform's converter gives for Roman bytes (Greek
// delta, mu, the ohm sign, another Apple logo) count as those bytes.
int util_roman_byte(uint32_t codepoint);
// The byte a field keeps for a character of Latin-1 that Mac OS Roman has;
// -1 for every other character, which the field keeps as two-byte text.
int util_field_byte(uint32_t codepoint);

// UTF-8 to UTF-16 units in host order. Code points above U+FFFF become
// surrogate pairs; malformed bytes (stray continuations, overlong forms,
// encoded surrogates, truncated sequences) become U+FFFD. With destsize 0
// only measures. With a destination, stops when it is full and answers 0
// when input was left over; otherwise the bytes of UTF-16 produced.
size_t util_utf8_to_utf16(const char *src, size_t srclen, uint16_t *dest,
                          size_t destsize);
// UTF-16 (host order, srclen in bytes; an odd last byte is ignored) to
// UTF-8. Surrogate pairs become four-byte sequences, a lone surrogate
// U+FFFD. A character that does not fit the destination ends the
// conversion with the answer 0; otherwise the bytes produced (destsize 0:
// measure only).
size_t util_utf16_to_utf8(const uint16_t *src, size_t srclen, char *dest,
                          size_t destsize);

// Text of an engine set to UTF-16: set 18 through util_utf8_to_utf16, any
// other through iconv (set 0 is taken as Mac OS Roman). outlen gets the
// bytes written (destsize 0: measured). False when the set has no
// converter or the destination is too small.
bool util_multibyte_to_unicode(const char *src, size_t srclen, uint16_t *dest,
                               size_t destsize, size_t &outlen,
                               uint16_t charset);
// UTF-16 (srclen in bytes) to text of an engine set; destsize counts
// characters (bytes). Set 18 through util_utf16_to_utf8, other nonzero
// sets through iconv (characters the set lacks become "?"), set 0 as Mac
// OS Roman (a character it lacks, a surrogate pair counting as one, becomes
// "?"), as many as fit. outlen gets the bytes written.
bool util_unicode_to_multibyte(const uint16_t *src, size_t srclen, char *dest,
                               size_t destsize, size_t &outlen,
                               uint16_t charset);

#endif
