// The scanner: character classes, skipping blanks and comments, reading
// tokens, stepping back, and keyword lookups over the static tables.
#include "interpreter/scanner.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "interpreter/errorlist.h"

// Character class of every byte value (Mac OS Roman).
const uint32_t Dzcharclasses[256] = {
    1,  14, 14, 14, 14, 14, 14, 14, 14, 3,  2,  14, 14, 3,  14, 14,  // 0x00
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0x10
    3,  5,  16, 4,  14, 5,  5,  14, 8,  9,  5,  5,  12, 6,  7,  5,   // 0x20
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  5,  13, 5,  5,  5,  14,  // 0x30
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0x40
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10, 15, 11, 5,  14,  // 0x50
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0x60
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10, 5,  11, 5,  14,  // 0x70
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0x80
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0x90
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 15, 5,  14, 14,  // 0xA0
    14, 14, 5,  5,  14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0xB0
    14, 14, 15, 14, 14, 14, 14, 14, 14, 14, 3,  14, 14, 14, 14, 14,  // 0xC0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0xD0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0xE0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 0xF0
};

static inline DzCharClass classof(const char *p) {
  return (DzCharClass)Dzcharclasses[(uint8_t)*p];
}

// The token buffer starts at 64 bytes and grows by 64 when a token fills it.
enum : size_t { TOKEN_BUFFER_STEP = 64 };

DzScanner::DzScanner(DzObject *o, DzHandlerList *hl, const char *text)
    : object(o), hlist(hl) {
  position = tokenstart = prevstart = text ? text : "";
  token = DzSlice(position, 0);
}

DzScanner::DzScanner(const DzScanner &other)
    : object(other.object), hlist(other.hlist), handler(other.handler),
      position(other.position), tokenstart(other.tokenstart),
      prevstart(other.prevstart), token(other.token), line(other.line),
      column(other.column), tokenline(other.tokenline),
      tokencolumn(other.tokencolumn), prevline(other.prevline),
      prevcolumn(other.prevcolumn), escapes(other.escapes) {}

DzScanner::DzScanner(DzSlice text) { settext(text.ptr, text.len, 0); }

DzScanner::~DzScanner() {
  delete[] textcopy;
  free(tokenbuffer);
}

// Takes an owned, NUL-terminated copy of len bytes as the text.
void DzScanner::settext(const char *t, size_t len, uint16_t startline) {
  textcopy = new char[len + 1];
  if (len > 0)
    memcpy(textcopy, t, len);
  textcopy[len] = '\0';
  position = tokenstart = prevstart = textcopy;
  token = DzSlice(position, 0);
  line = tokenline = prevline = startline;
  column = tokencolumn = prevcolumn = 0;
}

void DzScanner::restore(const DzScanner &saved) {
  object = saved.object;
  hlist = saved.hlist;
  handler = saved.handler;
  position = saved.position;
  tokenstart = saved.tokenstart;
  prevstart = saved.prevstart;
  token = saved.token;
  line = saved.line;
  column = saved.column;
  tokenline = saved.tokenline;
  tokencolumn = saved.tokencolumn;
  prevline = saved.prevline;
  prevcolumn = saved.prevcolumn;
  escapes = saved.escapes;
  // Rebuild the working copy so that a lookup sees the restored token.
  if (tokenbuffer == nullptr)
    return;
  size_t n = 0;
  DzCharClass cl = classof(tokenstart);
  if (token.len > 0 && cl != CC_QUOTE && cl != CC_NUMBER) {
    for (; n < token.len; n++) {
      uint8_t c = (uint8_t)token.ptr[n];
      puttoken(n, cl == CC_ID ? (char)tolower(c) : (char)c);
    }
  }
  tokenbuffer[n] = '\0';
}

// Consumes n characters of the current line.
inline void DzScanner::advance(size_t n) {
  position += n;
  column = (uint16_t)(column + n);
}

// Passes the line end at position. The end of the text after it begins no
// line: what is reported there stands at the end of the last line.
void DzScanner::passlineend() {
  position++;
  if (*position == '\0') {
    column++;
    return;
  }
  line++;
  column = 1;
}

// Writes one character of the token buffer, growing it so that a NUL
// still fits after it.
void DzScanner::puttoken(size_t index, char c) {
  if (index + 1 >= buffersize) {
    size_t size = buffersize + TOKEN_BUFFER_STEP;
    while (index + 1 >= size)
      size += TOKEN_BUFFER_STEP;
    tokenbuffer = (char *)realloc(tokenbuffer, size);
    if (tokenbuffer == nullptr)
      abort();
    buffersize = size;
  }
  tokenbuffer[index] = c;
}

// Length of a comment to the end of its line (the line end excluded) in n:
// 2, or 3 when the text ends first.
static DzParseStatus passcomment(const char *p, size_t &n) {
  n = 0;
  while (p[n] != '\0' && p[n] != '\n')
    n++;
  return p[n] == '\0' ? PS_EOF : PS_EOL;
}

// Passes a block comment starting at "/*". The closing "*/" may begin at
// the opening "*", so "/*/" is complete. When the text ends first,
// position, line and column are left at the opening "/" and 0 is given.
DzParseStatus DzScanner::skipcomment() {
  const char *p = position + 1;
  uint16_t l = line;
  uint16_t c = (uint16_t)(column + 1);
  for (;;) {
    if (*p == '\0')
      return PS_ERROR;
    if (*p == '*' && p[1] == '/') {
      position = p + 2;
      line = l;
      column = (uint16_t)(c + 2);
      return PS_NORMAL;
    }
    if (*p == '\n') {
      l++;
      c = 1;
    } else {
      c++;
    }
    p++;
  }
}

DzParseStatus DzScanner::skipspace() {
  for (;;) {
    while (classof(position) == CC_SPACE)
      advance(1);
    size_t n;
    switch (classof(position)) {
    case CC_EOF:
      return PS_EOF;
    case CC_EOL:
    case CC_SEMICOLON:
      return PS_EOL;
    case CC_COMMENT: {
      DzParseStatus st = passcomment(position, n);
      advance(n);
      return st;
    }
    case CC_MINUS:
      if (position[1] == '-') {
        DzParseStatus st = passcomment(position, n);
        advance(n);
        return st;
      }
      return PS_NORMAL;
    case CC_OPERATOR:
      if (position[0] == '/' && position[1] == '/') {
        DzParseStatus st = passcomment(position, n);
        advance(n);
        return st;
      }
      if (position[0] == '/' && position[1] == '*') {
        if (skipcomment() == PS_ERROR)
          return PS_ERROR;
        continue;
      }
      return PS_NORMAL;
    case CC_ESCAPE:
      // A continuation joins the next line to this statement.
      while (*position != '\0' && *position != '\n')
        advance(1);
      if (*position == '\0')
        return PS_EOF;
      passlineend();
      continue;
    default:
      return PS_NORMAL;
    }
  }
}

DzParseStatus DzScanner::next(DzCharClass &cl) {
  token = DzSlice(position, 0);
  DzParseStatus st = skipspace();
  if (st == PS_ERROR) {
    Dzparseerrors.adderror(PE_BLOCK_COMMENT, *this);
    return PS_ERROR;
  }
  if (st != PS_NORMAL) {
    token = DzSlice(position, 0);
    return st;
  }
  cl = classof(position);
  if (position != tokenstart) {
    prevstart = tokenstart;
    prevline = tokenline;
    prevcolumn = tokencolumn;
    tokenstart = position;
    tokenline = line;
    tokencolumn = column;
  }
  if (cl == CC_QUOTE)
    advance(1);
  if (tokenbuffer == nullptr)
    puttoken(0, '\0');

  const char *p = position;
  size_t n = 0;
  switch (cl) {
  case CC_ID:
    while (classof(p + n) == CC_ID || classof(p + n) == CC_NUMBER) {
      puttoken(n, (char)tolower((uint8_t)p[n]));
      n++;
    }
    tokenbuffer[n] = '\0';
    break;
  case CC_OPERATOR:
    while (classof(p + n) == CC_OPERATOR) {
      puttoken(n, p[n]);
      n++;
    }
    tokenbuffer[n] = '\0';
    break;
  case CC_NUMBER:
    // Digits, points, hex letters, "x", and an exponent sign after "e".
    for (;;) {
      char c = p[n];
      if (classof(p + n) == CC_NUMBER || c == 'x' || c == 'X' ||
          (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        n++;
        if ((c == 'e' || c == 'E') && (p[n] == '+' || p[n] == '-'))
          n++;
      } else {
        break;
      }
    }
    tokenbuffer[0] = '\0';  // numbers are read from the slice, never looked up
    break;
  case CC_QUOTE:
    tokenbuffer[0] = '\0';
    for (;;) {
      char c = p[n];
      if (c == '"')
        break;
      if (c == '\0' || c == '\n') {
        token = DzSlice(p, (uint32_t)n);
        advance(n);
        Dzparseerrors.adderror(PE_QUOTED_STRING, *this);
        return PS_ERROR;
      }
      if (escapes && classof(p + n) == CC_ESCAPE && p[n + 1] != '\0')
        n += 2;
      else
        n++;
    }
    token = DzSlice(p, (uint32_t)n);
    advance(n + 1);
    return PS_NORMAL;
  default:
    n = 1;
    puttoken(0, p[0]);
    puttoken(1, '\0');
    break;
  }
  token = DzSlice(p, (uint32_t)n);
  advance(n);
  return PS_NORMAL;
}

DzParseStatus DzScanner::nextacrosslines(DzCharClass &cl) {
  DzParseStatus st;
  while ((st = next(cl)) == PS_EOL)
    skipline();
  return st;
}

DzParseStatus DzScanner::skipline() {
  bool inquote = false;
  for (;;) {
    char c = *position;
    if (c == '\0')
      return PS_EOF;
    if (c == '\n') {
      passlineend();
      tokenstart = position;
      tokenline = line;
      tokencolumn = column;
      return PS_NORMAL;
    }
    advance(1);
    if (c == '"')
      inquote = !inquote;
    else if (c == ';' && !inquote)
      return PS_NORMAL;
  }
}

DzParseStatus DzScanner::backup() {
  // A first backup returns to the token start; standing there already, to
  // the start of the token before it, with the line and column kept with
  // that start (a continuation may lie between it and here).
  if (position != tokenstart) {
    position = tokenstart;
    line = tokenline;
    column = tokencolumn;
  } else {
    position = prevstart;
    line = prevline;
    column = prevcolumn;
  }
  token = DzSlice(position, 0);
  return PS_NORMAL;
}

DzParseStatus DzScanner::lookup(DzKeywordTable table,
                                const DzKeywordEntry *&entry) const {
  if (token.len == 0)
    return PS_NO_MATCH;
  const DzKeywordEntry *e = scr_findkeyword(table, gettokenbuffer());
  if (e == nullptr)
    return PS_NO_MATCH;
  entry = e;
  return PS_NORMAL;
}

DzParseStatus DzScanner::findconstant(const DzConstantEntry *&entry) const {
  if (token.len == 0)
    return PS_NO_MATCH;
  const DzConstantEntry *e = scr_findconstant(gettokenbuffer());
  if (e == nullptr)
    return PS_NO_MATCH;
  entry = e;
  return PS_NORMAL;
}

DzParseStatus DzScanner::skip(DzKeywordTable table, DzTokenType type,
                              uint16_t code) {
  DzCharClass cl;
  DzParseStatus st = next(cl);
  if (st != PS_NORMAL)
    return st;
  const DzKeywordEntry *e = nullptr;
  if (lookup(table, e) == PS_NORMAL && e->type == type &&
      (code == 0 || e->code == code))
    return PS_NORMAL;
  backup();
  return PS_NO_MATCH;
}

// Looks for c from *text on; see the header for the wide form.
int util_findchar(const char **text, uint32_t *len, uint32_t c, uint16_t wide) {
  const char *p = *text;
  uint32_t n = *len;
  if (wide) {
    uint16_t want = (uint16_t)c;
    for (uint32_t i = 0; i + 1 < n; i += 2) {
      uint16_t unit;
      memcpy(&unit, p + i, 2);
      if (unit == want) {
        *text = p + i;
        *len = n - i;
        return 1;
      }
    }
    return 0;
  }
  const void *hit = n ? memchr(p, (uint8_t)c, n) : nullptr;
  if (hit == nullptr)
    return 0;
  *text = (const char *)hit;
  *len = n - (uint32_t)(*text - p);
  return 1;
}

bool cmd_tokenis(const DzScanner &sp, const char *word) {
  return strcmp(sp.gettokenbuffer(), word) == 0 && sp.gettoken().len != 0;
}

bool cmd_skipword(DzScanner &sp, const char *word) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return false;
  if (cl == CC_ID && cmd_tokenis(sp, word))
    return true;
  sp.backup();
  return false;
}
