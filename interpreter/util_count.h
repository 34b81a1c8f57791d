// Counting the units of a run of text: lines, items, words, tokens and
// characters, as chunks, "the number of" and "repeat for each" count them.
#ifndef DZ_INTERPRETER_UTIL_COUNT_H
#define DZ_INTERPRETER_UTIL_COUNT_H

#include <cstdint>

class DzValueHolder;

// The number of bytes equal to d in [p, e), in vector compares.
uint64_t util_count_byte(const char *p, const char *e, char d);
// 1 + the line (item) delimiters that are not the run's last character; an
// empty run counts 1.
uint32_t util_count_lines(DzValueHolder &ep, const char *sptr,
                          const char *eptr);
uint32_t util_count_items(DzValueHolder &ep, const char *sptr,
                          const char *eptr);
// Words: runs of non-white space; a word that begins with a double quote
// ends after the next double quote or at the next line delimiter.
uint32_t util_count_words(DzValueHolder &ep, const char *sptr,
                          const char *eptr);
// Script tokens, read until the end or a scanner error.
uint32_t util_count_tokens(DzValueHolder &ep, const char *sptr,
                           const char *eptr);
uint32_t util_count_chars(DzValueHolder &ep, const char *sptr,
                          const char *eptr);

#endif
