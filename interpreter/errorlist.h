// Lists of script errors. Each error is one line of numbers,
// "code,line,column,token"; the texts for the codes live outside the
// engine (in the scripts of the error-report stack).
#ifndef DZ_INTERPRETER_ERRORLIST_H
#define DZ_INTERPRETER_ERRORLIST_H

#include <cassert>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzScanner;

class DzErrorList {
public:
  DzErrorList() = default;

  // Records a parse error at the scanner's position: its line, the column
  // where the previous token starts (1 when that is not positive) and the
  // current token.
  void adderror(uint16_t code, const DzScanner &scanner);

  // The arithmetic of adderror on plain values: column is the scanner's
  // column, prevstart the start of the previous token and position the
  // current character (both pointers into the same text).
  void addatscan(uint16_t code, uint16_t line, uint16_t column,
                 const char *prevstart, const char *position, DzSlice token);

  // Records an execution error with an empty token.
  void addexecerror(uint16_t code, uint16_t line, uint16_t column);

  // Appends "code,line,column,token" (the token cut at its first LF;
  // without ",token" when it is empty), one LF between lines. Does
  // nothing while Dzerrorlock is nonzero or the text was set fixed.
  void add(uint16_t code, uint16_t line, uint16_t column, DzSlice token);

  // Drops the text from byte len on (the errors added since the text was
  // that long); the first position is that of what remains.
  void cut(size_t len);

  // The list's text; borrowed, valid until the list changes.
  DzSlice gettext() const;

  // Replaces the text by a copy of the given one; with fixed set no
  // further errors are added until clear.
  void settext(DzSlice text, bool fixed);

  // Empties the text and forgets the first position and the fixed flag.
  // Clearing Dzexecerrors also tells the message path
  // (DzMessagePathService::execerrorscleared).
  void clear();

  // Position of the first error recorded with a nonzero line (0, 0: none).
  void getfirstpos(uint16_t &line, uint16_t &column) const;

  // Attaches a remark for people to the error last added (nothing when
  // that was held back): a sentence the report shows under it, such as
  // which statement a missing "end" belongs to. It stays outside the text
  // that scripts read, and outlives clear, as a report is often made from
  // a copy of the text after the list was emptied; one remark, the last,
  // is kept.
  void remark(const std::string &sentence);

  // The remark for an error of this code and position, or nullptr.
  const char *remarkfor(unsigned long code, unsigned long line,
                        unsigned long column) const;

  bool isempty() const { return text.empty(); }
  bool isfixed() const { return fixed; }

  bool operator==(const DzErrorList &o) const {
    return text == o.text && firstline == o.firstline &&
           firstcolumn == o.firstcolumn && fixed == o.fixed;
  }

private:
  std::string text;  // lines separated by LF, no final LF
  uint16_t firstline = 0;
  uint16_t firstcolumn = 0;
  bool fixed = false;
  // The code and position of the last error added (code 0: held back),
  // and the remark and the error it was attached to.
  uint16_t lastcode = 0, lastline = 0, lastcolumn = 0;
  uint16_t remarkcode = 0, remarkline = 0, remarkcolumn = 0;
  std::string remarktext;
};

// The engine's parse-error and execution-error lists (emptied with clear,
// so that the hook below runs). Dzerrorlock: while nonzero, no error is
// added to either list; raised around attempts that may fail without being
// an error, reset after each event.
#define DZ_ERRORLIST_GLOBALS(V, O, K)                                          \
  O(DzErrorList, Dzparseerrors, {}, dz_clear)                                  \
  O(DzErrorList, Dzexecerrors, {}, dz_clear)                                   \
  V(uint16_t, Dzerrorlock, 0)
DZ_GLOBALS_DECLARE(errorlist, DZ_ERRORLIST_GLOBALS)

// Raises Dzerrorlock for its scope: errors of an attempt that may fail
// are held back on every way out.
class DzErrorLock {
public:
  DzErrorLock() { Dzerrorlock++; }
  ~DzErrorLock() {
    assert(Dzerrorlock != 0);
    Dzerrorlock--;
  }
  DzErrorLock(const DzErrorLock &) = delete;
  DzErrorLock &operator=(const DzErrorLock &) = delete;
};

// Error codes the interpreter core raises itself. Parse codes go to
// Dzparseerrors, execution codes to Dzexecerrors; some numbers are used
// in both lists with different meanings.
enum DzParseErrorCode : uint16_t {
  PE_NESTING = 2,         // nested deeper than the machine stack allows
  PE_CHUNK = 109,         // a chunk expression fails
  PE_THE_FUNCTION = 110,  // a function keyword after "the" fails
  PE_BINARY_AS_OPERAND =
      112,  // binary operator or list comma where an operand is expected
  PE_UNARY_AFTER_OPERAND = 113,
  PE_MISSING_OPERAND = 114,  // before the end or before ")"
  PE_BINARY_NO_LEFT = 115,
  PE_OPEN_PAREN_AT_EOL = 116,
  PE_BAD_OPERAND = 117,  // a token that cannot begin an operand
  PE_BAD_NUMBER_OR_NAME = 118,
  PE_UNCLOSED_PAREN = 119,
  PE_PARAMETER = 122,
  PE_MISSING_OF = 123,
  PE_MISSING_LIST_OPEN = 124,
  PE_LIST_NOT_CLOSED = 125,
  PE_BAD_SEPARATOR = 126,
  PE_USER_FUNCTION = 143,
  PE_SCRIPT_SCAN = 163,  // unterminated string or comment at script level
  PE_SCRIPT_EOF = 164,
  PE_HANDLER = 165,
  PE_STATEMENT = 166,
  PE_END_NAME = 167,  // "end" names another handler
  PE_HANDLER_EOF = 168,
  PE_HANDLER_NAME = 169,
  PE_HANDLER_PARAM = 170,
  PE_HEADER_EOL = 171,
  PE_DECLARATION = 172,
  PE_NOT_A_WORD = 173,
  PE_END_NO_NAME = 174,
  PE_NO_HANDLER_NAME = 175,
  PE_CONTROL_WORD = 176,
  PE_NOT_BUILT = 700,  // token: a command or function word without a node yet
  PE_NO_SUCH_NAME = 701,   // token: "the" and a word that names nothing
  PE_BLOCK_COMMENT = 267,  // unterminated block comment
  PE_QUOTED_STRING = 268,  // unterminated quoted string
};

enum DzExecErrorCode : uint16_t {
  EE_NO_MEMORY = 1,  // an allocation failed; token "out of memory"
  EE_DO_INTERRUPT = 160,
  EE_DO_PARSE = 161,
  EE_DO_STATEMENT = 162,
  EE_DO_EOF = 165,
  EE_DO_NOT_A_WORD = 166,
  EE_DO_NOT_A_COMMAND = 167,
  EE_COMPARE_LEFT = 198,
  EE_COMPARE_RIGHT = 199,
  EE_NO_FUNCTION_HANDLER = 219,
  EE_FUNCTION_PARAMETER = 220,
  EE_FUNCTION_INTERRUPT = 240,
  EE_HANDLER_STATEMENT = 241,
  EE_HANDLER_PARAMS = 242,
  EE_ARRAY_INTO_ELEMENT = 620,  // an array stored into an element
  // token: the word of "the <word> of" where neither the word names a
  // property or function nor the rest an object
  EE_NO_SUCH_NAME = 701,
};

#endif
