// Functions over plain text: where a text occurs counted in characters,
// words, items or lines (offset, wordOffset, itemOffset, lineOffset), the
// length of a text, printf-style formatting (format), whether a text is a
// number (isNumber) and the printable scrambled form of a text (dzEncrypt).
#ifndef DZ_FUNCTIONS_TEXT_H
#define DZ_FUNCTIONS_TEXT_H

#include <cstdint>
#include <string>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "interpreter/types.h"

// Parse and execution errors of the text functions.
enum : uint16_t {
  PE_CHUNK_OFFSET = 258,
  EE_OFFSET_SKIP = 364,  // the skip count fails or is no number
  EE_OFFSET_FIND = 365,  // the text to find fails
  EE_OFFSET_TEXT = 366,  // the text to search fails
  PE_LENGTH = 213,
  EE_LENGTH = 281,
  PE_FORMAT = 140,
  EE_FORMAT = 218,
  PE_ISNUMBER = 207,
  EE_ISNUMBER = 273,
  PE_DZENCRYPT = 96,
  EE_DZENCRYPT = 180,
};

// length(x), "the length of x": the number of bytes of the text; a plain
// variable holding a text is measured where it lies.
class DzLength : public DzRowFunction {
public:
  DzLength();
  bool peeknumber(double &d) override;
};

// The formatting of format() over values already taken: next gives the
// next value parameter into the holder, false when none is left or it
// fails. Appends to out; false at the first failing conversion.
bool util_format(DzSlice format, DzValueHolder &ep,
                 bool (*next)(void *context, DzValueHolder &ep), void *context,
                 std::string &out);

// Counts past skip words of s (blank-separated; a word that begins with a
// double quote runs to the next one or to the end of the line) and gives
// the rest.
DzSlice util_skip_words(DzSlice s, size_t skip);

// The factory rows of the text functions.
extern const DzFunctionTable Dztextfunctions;

#endif
