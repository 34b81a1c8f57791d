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

class DzParameter;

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

// "f(find, text [, skip])": the number of the first character, word, item
// or line (counted after the skipped ones) where find occurs; 0 when absent.
class DzChunkOffset : public DzFunction {
public:
  explicit DzChunkOffset(int type) : chunktype(type) {}
  ~DzChunkOffset() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  DzExpression *findtext = nullptr;    // owned
  DzExpression *searchtext = nullptr;  // owned
  DzExpression *skip = nullptr;        // owned; none when absent
  int chunktype;                       // 57 line, 58 item, 59 word, 61 char
};

class DzOffset : public DzChunkOffset {
public:
  DzOffset() : DzChunkOffset(61) {}
};
class DzWordOffset : public DzChunkOffset {
public:
  DzWordOffset() : DzChunkOffset(59) {}
};
class DzItemOffset : public DzChunkOffset {
public:
  DzItemOffset() : DzChunkOffset(58) {}
};
class DzLineOffset : public DzChunkOffset {
public:
  DzLineOffset() : DzChunkOffset(57) {}
};

// A function of one text parameter: "f(x)" or "the f of x".
class DzTextFunction1 : public DzFunction {
public:
  explicit DzTextFunction1(uint16_t parseerror) : parsecode(parseerror) {}
  ~DzTextFunction1() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;

  DzExpression *param = nullptr;  // owned
  uint16_t parsecode;
};

// The number of bytes of the text (a number formatted first).
class DzLength : public DzTextFunction1 {
public:
  DzLength() : DzTextFunction1(PE_LENGTH) {}
  bool eval(DzValueHolder &ep) override;
  bool peeknumber(double &d) override;
};

// "true" when the whole text (blanks around allowed) is a number.
class DzIsNumber : public DzTextFunction1 {
public:
  DzIsNumber() : DzTextFunction1(PE_ISNUMBER) {}
  bool eval(DzValueHolder &ep) override;
};

// The printable scrambled form of the text up to its first NUL byte.
class DzDzEncrypt : public DzTextFunction1 {
public:
  DzDzEncrypt() : DzTextFunction1(PE_DZENCRYPT) {}
  bool eval(DzValueHolder &ep) override;
};

// format(formatText, value, ...): C-style conversions and backslash
// escapes. The output grows as needed; any failure is error 218.
class DzFormat : public DzFunction {
public:
  ~DzFormat() override;
  // The list is parsed with the scanner's backslash escapes on.
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  DzParameter *params = nullptr;  // owned chain: the format, then values
};

// The formatting of DzFormat over values already taken: next gives the
// next value parameter into the holder, false when none is left or it
// fails. Appends to out; false at the first failing conversion.
bool util_format(DzSlice format, DzValueHolder &ep,
                 bool (*next)(void *context, DzValueHolder &ep), void *context,
                 std::string &out);

// Counts past skip words of s (blank-separated; a word that begins with a
// double quote runs to the next one or to the end of the line) and gives
// the rest.
DzSlice util_skip_words(DzSlice s, size_t skip);

// The factory rows of the classes above.
extern const DzFunctionTable Dztextfunctions;

#endif
