// Conversion between the engine's 8-bit text (Mac OS Roman) and UTF-8, the
// encoding of the system's paths, arguments, environment and terminals.
#ifndef DZ_PLATFORM_MACROMAN_H
#define DZ_PLATFORM_MACROMAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point of one Mac OS Roman byte (bytes below 0x80 are ASCII).
uint32_t sys_macromantounicode(uint8_t c);

// Mac OS Roman byte of a code point, or -1 when Mac OS Roman lacks it. A few
// look-alikes map loosely (U+0394 Delta, U+2126 Ohm, U+00A4 currency sign,
// U+03BC mu) to the character Mac OS Roman has for them.
int sys_unicodetomacroman(uint32_t cp);

// Converts n Mac OS Roman bytes into UTF-8 at dst, which holds cap bytes.
// Answers the bytes written; when dst is too small the output stops before
// the first character that does not fit whole. No terminator is written.
size_t sys_macromantoutf8(const char *src, size_t n, char *dst, size_t cap);

// Converts n UTF-8 bytes into Mac OS Roman at dst (cap bytes). Characters
// Mac OS Roman lacks and every byte of a malformed sequence become "?".
// Answers the bytes written (at most cap); no terminator is written.
size_t sys_utf8tomacroman(const char *src, size_t n, char *dst, size_t cap);

// The same conversions into a new string.
std::string sys_macromantoutf8(std::string_view text);
std::string sys_utf8tomacroman(std::string_view text);

#endif
