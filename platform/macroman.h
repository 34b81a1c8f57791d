// Conversion between the engine's 8-bit text (Mac OS Roman) and UTF-8, the
// encoding of the system's paths, arguments, environment and terminals.
#ifndef DZ_PLATFORM_MACROMAN_H
#define DZ_PLATFORM_MACROMAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/types.h"

class DzValueHolder;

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

// ---- The text rule ----------------------------------------------------
// Text meets the system as UTF-8 wherever it is exchanged in text mode:
// paths, arguments, the environment, script files, standard input, output
// and error, files and "file:" URLs read or written as text, the shell and
// processes opened for text. Binary modes, sockets and stack files stay
// bytes. Every such edge goes through the functions below and no other.

// True when the n bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool sys_isutf8(const char *s, size_t n);

// Text from the system into engine text, in place: bytes that are valid
// UTF-8 as a whole become Mac OS Roman (a character it lacks becomes "?");
// anything else is taken byte for byte. Answers the new length, never more
// than n.
size_t sys_textfromsystem(char *text, size_t n);
void sys_textfromsystem(std::string &text);
// The same on a holder's text (arrays and numbers are left alone).
void sys_textfromsystem(DzValueHolder &holder);

// Engine text out to the system: Mac OS Roman becomes UTF-8.
std::string sys_texttosystem(std::string_view text);
// The same without a copy for ASCII: answers text itself when it has
// nothing to convert, else the converted text, kept in store.
DzSlice sys_texttosystem(DzSlice text, std::string &store);

// For readers that count characters of system text: scans s[0..n) and
// adds to chars the whole UTF-8 characters found (a byte that begins no
// valid sequence counts as one). A valid but unfinished sequence at the
// end is left out: the answer is the bytes scanned (its start), and
// pending the continuation bytes it still lacks (0 when there is none).
size_t sys_utf8scan(const char *s, size_t n, size_t &chars, size_t &pending);

// Lower and upper case of a Mac OS Roman byte: A-Z and the accented
// capitals and small letters that Mac OS Roman has in both cases; other
// bytes are unchanged.
uint8_t sys_macromanlower(uint8_t c);
uint8_t sys_macromanupper(uint8_t c);

// Compares two Mac OS Roman texts as an international sort orders them:
// by letter first (an accented letter counts as its base letter, digits
// before letters, signs before digits), then by accent, then by case (a
// small letter first), then byte by byte. Answers <0, 0 or >0.
int sys_macromancompare(const char *a, size_t na, const char *b, size_t nb);

#endif
