// Character classes of the engine's 8-bit text (Mac OS Roman) for word
// boundaries and line breaks: fixed tables, never the C library's locale,
// so that a byte above 127 is classed the same on every machine.
#ifndef DZ_TEXT_CHARCLASS_H
#define DZ_TEXT_CHARCLASS_H

#include <cstdint>

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool text_isspace(uint8_t c);
// Punctuation: the C locale's below 128 and the Mac OS Roman signs and
// marks above; letters, digits, the apostrophe and the curly single quotes
// (212, 213) are word characters.
bool text_ispunct(uint8_t c);

#endif
