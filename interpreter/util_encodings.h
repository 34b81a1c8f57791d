// Base64 and URL encodings of a holder's text.
#ifndef DZ_INTERPRETER_UTIL_ENCODINGS_H
#define DZ_INTERPRETER_UTIL_ENCODINGS_H

class DzValueHolder;

// The encodings of textcodecs.h on the holder's text (a number formatted
// first); the result is the holder's text.
void util_base64_encode(DzValueHolder &ep);
void util_base64_decode(DzValueHolder &ep);
void util_url_encode(DzValueHolder &ep);
void util_url_decode(DzValueHolder &ep);

#endif
