// The value holder: the register every expression evaluates into and the
// execution context of the running handler (its object, handler list,
// handler, current line and the handler's local properties).
#ifndef DZ_INTERPRETER_VALUEHOLDER_H
#define DZ_INTERPRETER_VALUEHOLDER_H

#include <cmath>
#include <cstdint>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzObject;
class DzHandlerList;
class DzHandler;
class DzVariable;

// What the holder's value is. An empty text counts as the number 0.
enum DzValueState : int32_t {
  VS_NONE = 0,    // freshly built: reads as empty text or the number 0
  VS_STRING = 1,  // the text is the value; the number is stale
  VS_NUMBER = 2,  // only the number is valid; text made on demand
  VS_BOTH = 3,    // text and number agree
  VS_ARRAY = 4,   // the array field holds the value
};

// Separator written by DzValueHolder::append before the new piece.
enum DzSeparator : int {
  SEP_NONE = 0,
  SEP_SPACE = 1,
  SEP_COMMA = 2,
  SEP_NUL = 3,
  SEP_LINE = 4,  // line feed
};

// Default numberFormat: a zero, a point and six number signs.
enum : uint16_t {
  NF_DEFAULT_WIDTH = 8,
  NF_DEFAULT_MAXDECIMALS = 6,
  NF_DEFAULT_MINDECIMALS = 0,
};
enum : int16_t { DEFAULT_CENTURY_CUTOFF = 35 };

// Errors the holder records into Dzexecerrors.
enum : uint16_t {
  EE_HOLDER_BAD_DELIMITER = 621,  // a delimiter that is not one character
  EE_HOLDER_NOT_A_NUMBER = 622,   // a numeric getter met a non-number
};

// Built on the machine stack, one per handler run; every statement of the
// handler evaluates into it, so local properties set by one statement hold
// for the rest of the handler. A fresh holder has the default local
// properties (delimiters "," tab LF, numberFormat 8/6/0, centuryCutoff 35).
// The holder owns its buffer and, when ownsarray is set, its array; it is
// not copyable: an evaluation that needs a further operand builds a child
// and calls copycontext (and copyvalue when it starts from this value).
//
// The text slice may point into the buffer or borrow bytes of another owner
// (a variable, a constant, the script): it stays valid only while that
// owner is unchanged, so take a copy with ownstring before evaluating
// further operands that might change it.
class DzValueHolder {
public:
  // Context of the running handler.
  DzObject *object = nullptr;  // "me"; may be none
  DzHandlerList *handlerlist = nullptr;
  DzHandler *handler = nullptr;  // none outside a handler

  // The value. The fields that start as zero lie together, so that a new
  // holder clears them in a few wide stores.
  DzVariable *array = nullptr;  // the value in state VS_ARRAY
  char *buffer = nullptr;       // own text buffer (new[]); none until needed
  DzSlice text;                 // not NUL-terminated
  double number = 0.0;
  uint32_t capacity = 0;  // bytes allocated for buffer
  int32_t state = VS_NONE;

  // Local properties of the handler.
  uint16_t nfwidth = NF_DEFAULT_WIDTH;
  uint16_t nfmaxdecimals = NF_DEFAULT_MAXDECIMALS;
  uint16_t nfmindecimals = NF_DEFAULT_MINDECIMALS;
  int16_t centurycutoff = DEFAULT_CENTURY_CUTOFF;
  uint16_t line = 0;  // line of the statement being run
  bool convertoctals = false;
  bool casesensitive = false;
  bool wholematches = false;
  bool usesystemdate = false;
  bool useunicode = false;
  bool ownsarray = false;  // the holder deletes array when replaced/released
  char itemdelimiter = ',';
  char columndelimiter = '\t';
  char linedelimiter = '\n';

  explicit DzValueHolder(DzObject *obj = nullptr, DzHandlerList *hl = nullptr,
                         DzHandler *h = nullptr)
      : object(obj), handlerlist(hl), handler(h) {}
  // Frees the buffer and an owned array. Inline: a holder is made for
  // nearly every operand, and most never get either.
  ~DzValueHolder() {
    if (buffer != nullptr || ownsarray)
      release();
  }
  DzValueHolder(const DzValueHolder &) = delete;
  DzValueHolder &operator=(const DzValueHolder &) = delete;

  // Child holders: copies object, handler list, handler, numberFormat,
  // centuryCutoff, line, the five flags and the three delimiters. The
  // value, buffer and array of this holder are untouched.
  // Inline, for the same reason as the destructor.
  void copycontext(const DzValueHolder &parent) {
    object = parent.object;
    handlerlist = parent.handlerlist;
    handler = parent.handler;
    nfwidth = parent.nfwidth;
    nfmaxdecimals = parent.nfmaxdecimals;
    nfmindecimals = parent.nfmindecimals;
    centurycutoff = parent.centurycutoff;
    line = parent.line;
    convertoctals = parent.convertoctals;
    casesensitive = parent.casesensitive;
    wholematches = parent.wholematches;
    usesystemdate = parent.usesystemdate;
    useunicode = parent.useunicode;
    itemdelimiter = parent.itemdelimiter;
    columndelimiter = parent.columndelimiter;
    linedelimiter = parent.linedelimiter;
  }
  // Takes the other holder's text slice, number and state (borrowed; an
  // array is borrowed too, never owned). Frees an owned array first.
  void copyvalue(const DzValueHolder &other);

  // Text borrowed from another owner; state text. Frees an owned array.
  // Inline, as the number setter: every operator leaves its value so.
  void setstring(DzSlice s) {
    if (array != nullptr || ownsarray)
      droparray();
    text = s;
    state = VS_STRING;
  }
  // A number; its text is made on demand. Frees an owned array.
  void setnumber(double x) {
    if (array != nullptr || ownsarray)
      droparray();
    number = x;
    state = VS_NUMBER;
  }

  // Empty text at the buffer, state text; an owned array is deleted (a
  // borrowed one is left in the field and no longer read).
  void setempty();
  // setempty, then the array as value; with owns the holder deletes it.
  void setarray(DzVariable *a, bool owns);
  // Takes a buffer of cap bytes from util_newtext whose first len
  // bytes are the new text (state text); the old buffer is freed.
  void takebuffer(char *b, uint32_t cap, uint32_t len);
  // Makes the buffer hold at least n bytes; the old contents are lost. A
  // new large buffer gets huge pages unless hugepages is false (see
  // util_newtext).
  char *reservebuffer(uint32_t n, bool hugepages = true);
  // Copies n bytes into the buffer; state text. The bytes may lie in it.
  void copystring(const char *bytes, uint32_t n);
  // Makes the text start at the buffer (formatting a number first); the
  // state is kept.
  void ownstring();
  // Replaces a borrowed array by a deep copy that the holder owns.
  void ownarray();
  // "%d" / "%u" of n as text and n as number, state both; the text length.
  uint32_t setinteger(int32_t n);
  uint32_t setunsigned(uint32_t n);
  // x printed "%0*.*f" with width and maximum decimals (cut to 383
  // characters), zeros trimmed to the minimum decimals; state both.
  void setreal(double x, uint16_t width, uint16_t maxdecimals,
               uint16_t mindecimals);

  // Typed getters. A holder in state text is converted first; other states
  // use the number field. On a text that is no number, errors 622 and then
  // errcode are recorded at line/column with the text as token, and the
  // result is false. Integers round half away from zero: getinteger stops
  // at the signed 32-bit ends, getuint16 keeps the low 16 bits of the
  // 32-bit value, getunsigned gives the two's complement of negatives.
  bool getreal(double &d, uint16_t line, uint16_t column, uint16_t errcode);
  bool getuint16(uint16_t &d, uint16_t line, uint16_t column, uint16_t errcode);
  bool getinteger(int32_t &d, uint16_t line, uint16_t column, uint16_t errcode);
  bool getunsigned(uint32_t &d, uint16_t line, uint16_t column,
                   uint16_t errcode);
  // "true" or "false" in any case; anything else records errcode alone.
  bool getboolean(bool &b, uint16_t line, uint16_t column, uint16_t errcode);

  // Number to text by the numberFormat, state both. False (holder left as
  // it is) for the no-number marker, the largest finite double.
  bool numbertostring();
  // Whether numbertostring writes x as the digits of the whole number k
  // alone: k from 0 to 2^32 - 1 (negative zero keeps its sign) under a
  // numberFormat that keeps no decimals of it and pads it to no width
  // beyond its digits (the default one among them). An array index of
  // such a number names the element keyed by those digits.
  bool writesdigits(double x, uint32_t &k) const {
    if (nfmindecimals != 0 || nfmaxdecimals > 64 ||
        nfwidth > 1 + (nfmaxdecimals != 0 ? 1 + nfmaxdecimals : 0) ||
        !(x >= 0.0 && x < 4294967296.0) || std::signbit(x) ||
        x != (double)(uint32_t)x)
      return false;
    k = (uint32_t)x;
    return true;
  }
  // Text to number, state both; false and unchanged when it is no number.
  bool stringtonumber();
  // Makes the value text: a number formatted, no value the empty text.
  // False, the holder unchanged, for an array.
  bool maketext() {
    if (state == VS_ARRAY)
      return false;
    if (state == VS_NUMBER)
      numbertostring();
    else if (state == VS_NONE)
      setempty();
    return true;
  }

  // Text copied into the buffer through tolower / toupper of the C locale.
  void lowercase();
  void uppercase();

  // The value (a number formatted first) must be exactly one byte, which
  // becomes the delimiter; otherwise error 621 is recorded and false.
  bool setitemdelimiter(uint16_t line, uint16_t column);
  bool setcolumndelimiter(uint16_t line, uint16_t column);
  bool setlinedelimiter(uint16_t line, uint16_t column);
  // Reads the text as a numberFormat picture into the nf fields.
  void setnumberformat();

  // Appends s to the text, after the separator unless first; state text.
  // s may lie in this holder's own buffer.
  void append(DzSlice s, int separator = SEP_NONE, bool first = false);
  void appendinteger(int32_t n, int separator = SEP_NONE, bool first = false);
  // Replaces text bytes [start, end) by s (which may lie in the buffer).
  void replacerange(DzSlice s, uint32_t start, uint32_t end);
  // Makes the text owned and adds n fill bytes; returns the first of them,
  // valid until the buffer next changes. The state is not changed.
  char *appendfill(char fill, uint32_t n);
  // Makes the text owned and inserts n fill bytes at offset; state kept.
  void insertfill(uint32_t offset, char fill, uint32_t n);
  // Narrows the text to [start, end) without copying; state text.
  void setsubrange(uint32_t start, uint32_t end);
  // Moves the text start n bytes on without copying; state text.
  void dropprefix(uint32_t n);
  // Whether the text pointer lies within the buffer's capacity.
  bool inbuffer() const;
  // Owned text, in place: CR LF and lone CR become LF, NUL becomes space.
  void crtolf();
  // Owned text (a number formatted first), every LF becomes CR; state text.
  void lftocr();

private:
  // Makes the buffer hold at least n bytes, keeping the first keep bytes
  // of the text at its start. The text must not be read from the old
  // buffer after this unless keep covered it.
  void growbuffer(uint32_t n, uint32_t keep);
  void droparray();
  // The text copied into the buffer byte by byte through convert.
  template <class Convert> void convertbytes(Convert convert);
  // setinteger's general case: any number, any holder.
  [[gnu::noinline]] uint32_t setintegerfull(int32_t n);
  // copystring's general case.
  [[gnu::noinline]] void copystringfull(const char *bytes, uint32_t n);
  // The destructor's work: frees the buffer and an owned array.
  void release();
  // Gives the buffer room for any formatted number (util_format_real
  // would otherwise replace it by one of its own); the text is lost.
  void numberbuffer();
  bool fail622(uint16_t line, uint16_t column, uint16_t errcode);
};

// The holders' table holds only file-private rows (the spare buffers).
DZ_GLOBALS_DECLARE(valueholder, DZ_GLOBALS_NONE)

#endif
