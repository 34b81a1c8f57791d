// Base64 and URL encodings of plain bytes: pure functions of their text,
// with no engine state, so every layer (the platform's file listings too)
// may use them. util_encodings.h adds the same on a value holder.
#ifndef DZ_INTERPRETER_TEXTCODECS_H
#define DZ_INTERPRETER_TEXTCODECS_H

#include <cstddef>
#include <string>

#include "interpreter/types.h"

// Base64 (RFC 4648) with a line feed after every 72 characters, also after
// the last group when it completes a line.
std::string util_base64_encode(DzSlice s);
// Skips characters outside the alphabet; "=", a NUL byte or the end of the
// text completes the current group and ends decoding. Never fails.
std::string util_base64_decode(DzSlice s);
// The same written into a buffer: util_base64_size(n) bytes for the
// encoding of n bytes; at most s.len / 4 * 3 + 3 for a decoding, whose
// length is returned.
size_t util_base64_size(size_t n);
void util_base64_encode_to(char *out, DzSlice s);
size_t util_base64_decode_to(char *out, DzSlice s);
// Letters, digits and "*-._" stay; space is "+", line feed "%0D%0A", every
// other byte "%" and two upper-case hexadecimal digits.
std::string util_url_encode(DzSlice s);
// "%xx" gives the byte (a decoded carriage return is dropped), "+" a space,
// a carriage return (and a line feed right after it) one line feed.
std::string util_url_decode(DzSlice s);
// The value of a hexadecimal digit of either case, or -1.
int util_hexvalue(char c);

#endif
