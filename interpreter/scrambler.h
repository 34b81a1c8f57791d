// Stack-password scrambler: derives a stack key from a password and scrambles
// the strings of a password-protected stack file with it, and gives the
// printable, keyless form used by the dzencrypt function.
//
// This is obfuscation kept for the stack-file format only: the key is stored
// in the same file it guards, so it offers no secrecy and must never be used
// where real protection is wanted (the OpenSSL ciphers serve that).
#ifndef DZ_INTERPRETER_SCRAMBLER_H
#define DZ_INTERPRETER_SCRAMBLER_H

#include <cstddef>

#include "interpreter/types.h"

// Length of a stack key in letters; its buffer holds one more byte, a NUL.
constexpr size_t DZ_CIPHER_KEY_LENGTH = 8;

// The one place of the scheme's fixed texts. They are format constants, not
// secrets: files written with them read back only with the same values.
//
// The password seed used when the root object holds none (8 characters).
constexpr char DZ_CIPHER_DEFAULT_SEED[] = "dzseed01";
// The fixed stack key with which a stack record scrambles a key seed of 9
// characters (8 lower-case letters, like any stack key).
constexpr char DZ_CIPHER_SEED_KEY[] = "kqdmwzhu";

// Derives the stack key of a password and a password seed (NUL-terminated,
// only its first 9 bytes count; nullptr counts as empty). The result is a new
// buffer of 8 lower-case letters and a NUL, owned by the caller (delete[]).
// The same password and seed always give the same key.
char *cipher_make_stack_key(DzSlice password, const char *seed);

// Scrambles the n bytes of the slice into a new buffer of n + 1 bytes ending
// in a plain NUL, owned by the caller (delete[]). With a key (NUL-terminated,
// its first 8 bytes are used, a shorter key counts as padded with NUL bytes)
// any bytes are scrambled reversibly; without a key (nullptr) the printable
// form is used, which maps printable ASCII (32-126) to printable ASCII.
char *cipher_scramble(DzSlice text, const char *key);

// Unscrambles the first length - 1 bytes of buf in place (length counts a
// terminator; 0 or 1 does nothing); key as for cipher_scramble. In the
// printable form only bytes 32-126 have a defined inverse; other bytes are
// folded into that range rather than read outside the tables.
void cipher_unscramble(char *buf, const char *key, size_t length);

// The printable, keyless form of a NUL-terminated text (nullptr counts as
// empty): a new NUL-terminated buffer owned by the caller (delete[]).
char *cipher_scramble_text(const char *text);

#endif
