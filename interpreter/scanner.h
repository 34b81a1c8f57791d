// The tokenizer of the script language and the parse position that every
// parse operation takes. Text is 8-bit Mac OS Roman and NUL-terminated.
#ifndef DZ_INTERPRETER_SCANNER_H
#define DZ_INTERPRETER_SCANNER_H

#include <cstddef>
#include <cstdint>

#include "interpreter/keywords.h"
#include "interpreter/types.h"

class DzObject;
class DzHandlerList;
class DzHandler;
class DzExpression;
class DzValueHolder;

// Character classes of the 256 byte values.
enum DzCharClass : uint32_t {
  CC_UNDEFINED = 0,
  CC_EOF = 1,       // NUL
  CC_EOL = 2,       // LF
  CC_SPACE = 3,     // TAB, CR, space, 0xCA
  CC_COMMENT = 4,   // "#"
  CC_OPERATOR = 5,  // ! % & * + / : < = > ^ | ~ 0xAD 0xB2 0xB3
  CC_MINUS = 6,     // "-"
  CC_NUMBER = 7,    // "." and digits
  CC_LPAREN = 8,
  CC_RPAREN = 9,
  CC_LBRACKET = 10,  // "[" "{"
  CC_RBRACKET = 11,  // "]" "}"
  CC_COMMA = 12,
  CC_SEMICOLON = 13,
  CC_ID = 14,      // every other byte
  CC_ESCAPE = 15,  // line continuation: backslash, 0xAC, 0xC2
  CC_QUOTE = 16,
};

// The class of each byte value.
extern const uint32_t Dzcharclasses[256];

class DzScanner {
public:
  // A scanner over the text itself (no copy): line 1, column 1, no
  // handler, escapes off. The text must be NUL-terminated and outlive the
  // scanner and every node parsed from it.
  DzScanner(DzObject *object, DzHandlerList *hlist, const char *text);

  // Copies the parse position and context of another scanner (position,
  // token start, previous start, token slice, object, handler list,
  // handler, line, column, escapes); no token buffer and no text copy, so
  // it must not outlive the other scanner's text. Used to save a position;
  // restore() puts it back.
  DzScanner(const DzScanner &other);
  DzScanner &operator=(const DzScanner &) = delete;

  // A scanner over an owned NUL-terminated copy of the holder's text (a
  // number formatted by its numberFormat); object, handler list and
  // handler come from the holder; line 0, column 0.
  explicit DzScanner(DzValueHolder &ep);

  // A scanner over an owned NUL-terminated copy of the slice; no object,
  // handler list or handler; line 0, column 0. A NUL inside the slice ends
  // the script there.
  explicit DzScanner(DzSlice text);

  ~DzScanner();

  // Puts the fields that the copy constructor copies back from a saved
  // scanner (which must be over the same text). The token buffer is kept.
  void restore(const DzScanner &saved);

  // Moves to the start of the next token, passing blanks, comments and
  // continued lines. 1: a token is next; 2: a line end or ";" is next (not
  // consumed); 3: end of script; 0: an unclosed block comment (position
  // left at its opening "/").
  DzParseStatus skipspace();

  // Reads one token: 1 with the class of its first character; 2 or 3 as
  // skipspace, with an empty token; 0 after recording parse error 267
  // (unclosed block comment) or 268 (unclosed string).
  DzParseStatus next(DzCharClass &cl);

  // next(), passing over line ends and ";" until a token or the end.
  DzParseStatus nextacrosslines(DzCharClass &cl);

  // Passes the rest of the statement: up to and including the next line
  // end, or the next ";" outside quotes. 3 at the end of the script, else 1.
  DzParseStatus skipline();

  // Steps back over the token just read; a second backup steps back to the
  // token before it. Empties the token. Always 1.
  DzParseStatus backup();

  // 1 and the entry whose token equals the token buffer (the lower-cased
  // identifier, or the operator run or punctuation as written); 4 when the
  // token is empty or not in the sub-table. The entry is static data.
  DzParseStatus lookup(DzKeywordTable table,
                       const DzKeywordEntry *&entry) const;

  // 1 and a new constant node for the token (a constant declared in the
  // handler or its script, else a built-in one); 4 when it is no constant.
  // The caller owns the node. Defined by the expression module, which
  // makes the nodes; it uses findconstant for the built-in part.
  DzParseStatus lookupconstant(DzExpression *&node);

  // 1 and the built-in constant named by the token buffer; else 4.
  DzParseStatus findconstant(const DzConstantEntry *&entry) const;

  // Reads a token and keeps it when it is a keyword of the sub-table with
  // that type and (unless code is 0) that code: 1. Otherwise steps back
  // and gives 4; 0, 2 and 3 of next() are handed on without stepping back.
  DzParseStatus skip(DzKeywordTable table, DzTokenType type, uint16_t code = 0);

  // The last token as it stands in the text (a quoted string without its
  // quotes); empty when no token is held. Borrows the scanner's text.
  const DzSlice &gettoken() const { return token; }
  // NUL-terminated working copy of the last identifier (lower-cased),
  // operator run or punctuation; "" for numbers and strings.
  const char *gettokenbuffer() const { return tokenbuffer ? tokenbuffer : ""; }

  uint16_t getline() const { return line; }
  // Sets the line number counted from here on (do counts the lines of its
  // text from the line of the do statement).
  void setline(uint16_t l) { line = tokenline = prevline = l; }
  uint16_t getcolumn() const { return column; }
  const char *getposition() const { return position; }
  const char *gettokenstart() const { return tokenstart; }
  const char *getprevstart() const { return prevstart; }

  DzObject *getobject() const { return object; }
  DzHandlerList *gethlist() const { return hlist; }
  DzHandler *gethandler() const { return handler; }
  void setobject(DzObject *o) { object = o; }
  void sethlist(DzHandlerList *h) { hlist = h; }
  void sethandler(DzHandler *h) { handler = h; }

  // While set, a continuation character inside a quoted string escapes the
  // character after it (format and the pattern functions set it around
  // their parameter lists).
  bool getescapes() const { return escapes; }
  void setescapes(bool on) { escapes = on; }

private:
  void settext(const char *t, size_t len, uint16_t startline);
  void advance(size_t n);
  void passlineend();
  DzParseStatus skipcomment();
  void puttoken(size_t index, char c);

  char *textcopy = nullptr;  // owned copy, or none
  DzObject *object = nullptr;
  DzHandlerList *hlist = nullptr;
  DzHandler *handler = nullptr;
  const char *position = nullptr;  // current character
  const char *tokenstart = nullptr;
  const char *prevstart = nullptr;
  char *tokenbuffer = nullptr;  // owned, allocated at the first token
  DzSlice token;
  size_t buffersize = 0;
  uint16_t line = 1;
  uint16_t column = 1;
  // where tokenstart and prevstart stand, so that stepping back over a
  // continuation counts its line once
  uint16_t tokenline = 1, tokencolumn = 1;
  uint16_t prevline = 1, prevcolumn = 1;
  bool escapes = false;
};

// Word tests of the parsers of commands and functions.
// Whether the token just read is the word (compared with the lower-cased
// token buffer of an identifier).
bool cmd_tokenis(const DzScanner &sp, const char *word);
// Reads the next token and keeps it when it is the identifier word;
// otherwise steps back (nothing is consumed at a line end). True when kept.
bool cmd_skipword(DzScanner &sp, const char *word);

// Looks for the character from *text on within *len bytes (with wide set,
// 16-bit units two bytes apart, compared with the character's low 16 bits
// in host byte order). Found: *text moves to the match, *len becomes the
// bytes left from there, 1. Not found: both unchanged, 0.
int util_findchar(const char **text, uint32_t *len, uint32_t c, uint16_t wide);

#endif
