#include "functions/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/functionbase.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/scrambler.h"
#include "interpreter/statement.h"
#include "interpreter/textcodecs.h"
#include "interpreter/util.h"
#include "interpreter/util_count.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

namespace {

// The holder's value as text: a number is formatted first, an array reads
// as the empty text.
DzSlice holdertext(DzValueHolder &ep) {
  switch (ep.state) {
  case VS_NUMBER:
    if (!ep.numbertostring())
      return DzSlice();
    return ep.text;
  case VS_STRING:
  case VS_BOTH:
    return ep.text;
  default:
    return DzSlice();
  }
}

bool iswhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// The rest of s after count occurrences of the delimiter (empty when there
// are fewer).
DzSlice skipdelimited(DzSlice s, size_t count, char delimiter) {
  const char *p = s.ptr;
  const char *end = s.ptr + s.len;
  // a block with fewer delimiters than are left to skip is passed whole,
  // counted in vector compares rather than searched delimiter by delimiter;
  // first in spans of up to count bytes (which hold fewer unless every
  // byte is one), then of 64
  while (count >= 64 && end - p >= 64) {
    size_t span = std::min(count, (size_t)(end - p)) & ~(size_t)63;
    uint64_t n = util_count_byte(p, p + span, delimiter);
    if (n >= count)
      break;
    count -= n;
    p += span;
  }
  while (count != 0 && end - p >= 64) {
    uint64_t n = util_count_byte(p, p + 64, delimiter);
    if (n >= count)
      break;
    count -= n;
    p += 64;
  }
  for (; count != 0; count--) {
    if (p == end)
      return DzSlice(end, 0);
    const char *d = (const char *)memchr(p, delimiter, (size_t)(end - p));
    if (d == nullptr)
      return DzSlice(end, 0);
    p = d + 1;
  }
  return DzSlice(p, (uint32_t)(end - p));
}

}  // namespace

DzSlice util_skip_words(DzSlice s, size_t skip) {
  const char *p = s.ptr;
  const char *end = s.ptr + s.len;
  for (size_t i = 0; i < skip; i++) {
    while (p < end && iswhite(*p))
      p++;
    if (p == end)
      break;
    p = util_word_end(p, end, iswhite);
  }
  return DzSlice(p, (uint32_t)(end - p));
}

// ---- offset, wordOffset, itemOffset, lineOffset -------------------------------

// "f(find, text [, skip])": the number of the first character, word, item
// or line (counted after the skipped ones) where find occurs; 0 when absent.
template <int chunktype>
static bool evaloffset(DzRowFunction &node, DzValueHolder &ep) {
  DzExpression *findtext = node.params[0], *searchtext = node.params[1],
               *skip = node.params[2];
  size_t nskip = 0;
  // a character looked for in a text, both at hand (a variable's text, a
  // literal): found where they lie, nothing copied
  DzSlice find, text;
  if (chunktype == CT_CHARACTER && skip == nullptr &&
      findtext->peektext(ep, find) && searchtext->peektext(ep, text)) {
    uint32_t at;
    ep.setnumber(util_find_text(find, text, at, ep.casesensitive) ? at + 1 : 0);
    return true;
  }
  if (skip != nullptr) {
    double d;
    if (!util_eval_real(skip, ep, d))
      return fn_execfail(node, EE_OFFSET_SKIP);
    if (d > 0) {  // negative and NaN count as 0
      d = std::floor(d + 0.5);
      nskip = d >= 4294967295.0 ? (size_t)4294967295u : (size_t)d;
    }
  }
  if (!findtext->eval(ep))
    return fn_execfail(node, EE_OFFSET_FIND);
  // The find text must survive the evaluation of the text to search.
  find = holdertext(ep);
  ep.copystring(find.ptr, find.len);
  DzValueHolder searched;
  searched.copycontext(ep);
  if (!searchtext->eval(searched))
    return fn_execfail(node, EE_OFFSET_TEXT);
  text = holdertext(searched);

  uint32_t result = 0;
  switch (chunktype) {
  case CT_CHARACTER:
    if (nskip <= text.len) {
      DzSlice rest(text.ptr + nskip, (uint32_t)(text.len - nskip));
      uint32_t at;
      if (util_find_text(ep.text, rest, at, ep.casesensitive))
        result = at + 1;
    }
    break;
  default: {
    DzSlice rest;
    if (chunktype == CT_WORD)
      rest = util_skip_words(text, nskip);
    else
      rest = skipdelimited(text, nskip,
                           chunktype == CT_ITEM ? ep.itemdelimiter : '\n');
    result = util_chunk_offset(ep, rest, ep.wholematches, chunktype);
    break;
  }
  }
  ep.setnumber(result);
  return true;
}

// ---- length, isNumber, dzEncrypt ------------------------------------------------

// The length of a plain variable's text where it lies, when it holds a
// text (a number's text depends on the number format): a loop's bound
// then compares with its counter without a holder. A variable whose text
// has a chunk edit's gap open is measured where it lies too: reading it
// would close the gap, moving the rest of the text.
bool DzLength::peeknumber(double &d) {
  DzVariable *v = params[0]->getvar();
  if (v == nullptr ||
      (!v->gapopen() && v->cell.state != VS_STRING && v->cell.state != VS_BOTH))
    return false;
  d = v->cell.text.len;
  return true;
}

// The number of bytes of the text (a number formatted first).
static bool evallength(DzRowFunction &node, DzValueHolder &ep) {
  double d;
  if (node.peeknumber(d)) {
    ep.setnumber(d);
    return true;
  }
  // an object's text, measured where it lies when it may be
  auto *c = dynamic_cast<DzChunk *>(node.params[0]);
  bool ok;
  if (c != nullptr && c->objectlength(ep, d, ok)) {
    if (!ok)
      return fn_execfail(node, EE_LENGTH);
    ep.setnumber(d);
    return true;
  }
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_LENGTH);
  ep.setnumber(holdertext(ep).len);
  return true;
}

// "true" when the whole text (blanks around allowed) is a number.
static bool evalisnumber(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_ISNUMBER);
  bool isnumber;
  double d;
  if (ep.state == VS_NUMBER)
    isnumber = true;
  else if (ep.state == VS_STRING || ep.state == VS_BOTH)
    isnumber = util_text_to_real(ep.text, d, false);
  else
    isnumber = false;
  ep.setstring(isnumber ? Dztruestring : Dzfalsestring);
  return true;
}

// The printable scrambled form of the text up to its first NUL byte.
static bool evaldzencrypt(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_DZENCRYPT);
  DzSlice s = holdertext(ep);
  std::string plain(s.ptr != nullptr ? s.ptr : "", s.len);
  char *scrambled = cipher_scramble_text(plain.c_str());  // to the first NUL
  ep.copystring(scrambled, (uint32_t)strlen(scrambled));
  delete[] scrambled;
  return true;
}

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef lengthdef = {PE_LENGTH, 1,          1,   FF_FACTOR,
                                        false,     evallength, true};

DzLength::DzLength() : DzRowFunction(lengthdef) {}

// ---- format -------------------------------------------------------------------------

namespace {

// The largest field width or precision a conversion may ask for; larger
// ones fail rather than allocate without bound.
constexpr long FORMAT_MAX_FIELD = 1L << 24;

// Backslash escapes of one character.
struct DzEscapeRow {
  char escape;
  char byte;
};
const DzEscapeRow escaperows[] = {
    {'"', '"'}, {'\'', '\''}, {'?', '?'}, {'\\', '\\'}, {'a', 7},  {'b', 8},
    {'f', 12},  {'n', 10},    {'r', 13},  {'t', 9},     {'v', 11},
};

bool isdigit8(char c) { return c >= '0' && c <= '9'; }

// Reads the escape after a backslash at f[i] (i past the backslash) and
// appends its byte; i moves past it.
void appendescape(const char *f, size_t n, size_t &i, std::string &out) {
  char e = f[i++];
  for (const DzEscapeRow &r : escaperows)
    if (r.escape == e) {
      out += r.byte;
      return;
    }
  unsigned value = 0;
  if (e == 'x') {
    for (int k = 0; k < 2 && i < n && util_hexvalue(f[i]) >= 0; k++)
      value = value * 16 + (unsigned)util_hexvalue(f[i++]);
  } else if (isdigit8(e)) {
    // Octal by place; 8 and 9 count at face value.
    value = (unsigned)(e - '0');
    for (int k = 0; k < 2 && i < n && isdigit8(f[i]); k++)
      value = value * 8 + (unsigned)(f[i++] - '0');
  }
  out += (char)(value & 0xFF);
}

// Appends the C library's formatting of one value under a printf directive.
template <class T>
bool appendf(std::string &out, const std::string &directive, T value) {
  int len = snprintf(nullptr, 0, directive.c_str(), value);
  if (len < 0)
    return false;
  size_t old = out.size();
  out.resize(old + (size_t)len + 1);
  snprintf(&out[old], (size_t)len + 1, directive.c_str(), value);
  out.resize(old + (size_t)len);
  return true;
}

// Appends a conversion's text padded to width: spaces after it when
// left-justified, zeros after its sign when zeros are asked, else spaces
// before it.
void appendfield(std::string &out, const char *body, size_t len, long width,
                 bool left, bool zeros) {
  size_t pad = width > (long)len ? (size_t)width - len : 0;
  if (left) {
    out.append(body, len);
    out.append(pad, ' ');
  } else if (zeros) {
    size_t sign = len != 0 && body[0] == '-' ? 1 : 0;
    out.append(body, sign);
    out.append(pad, '0');
    out.append(body + sign, len - sign);
  } else {
    out.append(pad, ' ');
    out.append(body, len);
  }
}

// Writes v in decimal with its sign into buf (12 bytes); returns the length.
size_t writeint(char *buf, int32_t v) {
  char digits[12];
  size_t n = 0;
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u != 0);
  size_t len = 0;
  if (v < 0)
    buf[len++] = '-';
  while (n != 0)
    buf[len++] = digits[--n];
  return len;
}

// Decimal digits at f[i] into value; false when they pass the limit.
bool readdecimal(const char *f, size_t n, size_t &i, long &value) {
  while (i < n && isdigit8(f[i])) {
    value = value * 10 + (f[i++] - '0');
    if (value > FORMAT_MAX_FIELD)
      return false;
  }
  return true;
}

// Where a format call's values come from, one at a time.
struct FormatValues {
  bool (*next)(void *context, DzValueHolder &ep);
  void *context;
  DzValueHolder &ep;

  // The next value into ep; false when there is none or it fails.
  bool value() { return next(context, ep); }
  // The next value as a number; false when there is none or it is no number.
  bool real(double &d) { return next(context, ep) && util_holder_real(ep, d); }
};

// One directive after its '%': flags, field width, precision, the h or l
// size and the conversion letter.
struct FormatSpec {
  DzSlice flags;          // as written, borrowed from the format
  bool starleft = false;  // a negative '*' width adds a '-' after them
  long width = 0;
  long precision = 0;
  bool left = false;   // '-'
  bool zeros = false;  // '0'
  bool other = false;  // '#', ' ' or '+'
  bool hasprecision = false;
  bool shortint = false;  // 'h'
  char conversion = 0;
};

// The C library's directive for what is not written here: the directive's
// flags, width and precision before tail.
std::string cdirective(const FormatSpec &directive, const char *tail) {
  std::string d = "%";
  d.append(directive.flags.ptr, directive.flags.len);
  if (directive.starleft)
    d += '-';
  if (directive.width != 0)
    d += std::to_string(directive.width);
  if (directive.hasprecision)
    d += "." + std::to_string(directive.precision);
  return d + tail;
}

// Reads the flags at f[i] into directive; i moves past them.
void readflags(const char *f, size_t n, size_t &i, FormatSpec &directive) {
  size_t start = i;
  while (i < n && f[i] != '\0' && strchr("-#0 +", f[i]) != nullptr) {
    directive.left |= f[i] == '-';
    directive.zeros |= f[i] == '0';
    directive.other |= f[i] != '-' && f[i] != '0';
    i++;
  }
  directive.flags = DzSlice(f + start, (uint32_t)(i - start));
}

// Reads the field width at f[i], a '*' taking it from the next value (a
// negative one left-justifies); false when it is bad or too large.
bool readwidth(const char *f, size_t n, size_t &i, FormatSpec &directive,
               FormatValues &values) {
  if (i < n && f[i] == '*') {
    i++;
    double d;
    if (!values.real(d))
      return false;
    int32_t w = util_round_to_int32(d);
    if (w < 0) {  // left-justified in a field of its absolute value
      directive.starleft = true;
      directive.left = true;
      directive.width = -(long)w;
    } else {
      directive.width = w;
    }
    return true;
  }
  return readdecimal(f, n, i, directive.width);
}

// Reads the precision after a '.' at f[i], a '*' taking it from the next
// value (a negative one is none, as in C); false when it is bad.
bool readprecision(const char *f, size_t n, size_t &i, FormatSpec &directive,
                   FormatValues &values) {
  if (i >= n || f[i] != '.')
    return true;
  i++;
  directive.hasprecision = true;
  if (i < n && f[i] == '*') {
    i++;
    double d;
    if (!values.real(d))
      return false;
    int32_t p = util_round_to_int32(d);
    if (p < 0)
      directive.hasprecision = false;
    else
      directive.precision = p;
    return true;
  }
  return readdecimal(f, n, i, directive.precision);
}

// Reads a directive at f[i] (i past its '%') up to and with its conversion
// letter; false when it is bad, cut short or asks for too large a field.
bool readspec(const char *f, size_t n, size_t &i, FormatSpec &directive,
              FormatValues &values) {
  readflags(f, n, i, directive);
  if (!readwidth(f, n, i, directive, values) ||
      !readprecision(f, n, i, directive, values))
    return false;
  if (directive.width > FORMAT_MAX_FIELD ||
      directive.precision > FORMAT_MAX_FIELD)
    return false;
  if (i < n && f[i] == 'l') {
    i++;
  } else if (i < n && f[i] == 'h') {
    directive.shortint = true;
    i++;
  }
  if (i >= n)
    return false;
  directive.conversion = f[i++];
  return true;
}

// %d %i %o %u %x %X %c: the next value rounded to a 32-bit integer (16 bits
// under h); plain decimals are written here, the rest by the C library.
bool formatinteger(const FormatSpec &directive, FormatValues &values,
                   std::string &out) {
  double d;
  if (!values.real(d))
    return false;
  int32_t v = util_round_to_int32(d);
  char conversion = directive.conversion;
  if (conversion == 'c')
    return appendf(out, cdirective(directive, "c"), (int)(unsigned char)v);
  char tail[3] = {conversion == 'i' ? 'd' : conversion, '\0', '\0'};
  if (directive.shortint) {
    v = (int16_t)v;
    tail[0] = 'h';
    tail[1] = conversion == 'i' ? 'd' : conversion;
  }
  bool issigned = conversion == 'd' || conversion == 'i';
  if (issigned && !directive.other && !directive.hasprecision) {
    char buf[12];
    appendfield(out, buf, writeint(buf, v), directive.width, directive.left,
                directive.zeros);
    return true;
  }
  return issigned ? appendf(out, cdirective(directive, tail), (int)v)
                  : appendf(out, cdirective(directive, tail), (unsigned)v);
}

// %e %E %f %g %G: the next value as a number; plain fixed decimals (up to
// nine places) are written here, the rest by the C library.
bool formatreal(const FormatSpec &directive, FormatValues &values,
                std::string &out) {
  double d;
  if (!values.real(d))
    return false;
  long decimals = directive.hasprecision ? directive.precision : 6;
  if (directive.conversion == 'f' && !directive.other && decimals <= 9) {
    char buf[72];
    int len = util_format_fixed(buf, d, 0, (uint16_t)decimals);
    if (len >= 0) {
      appendfield(out, buf, (size_t)len, directive.width, directive.left,
                  directive.zeros);
      return true;
    }
  }
  const char tail[2] = {directive.conversion, '\0'};
  return appendf(out, cdirective(directive, tail), d);
}

// %s: the next value's text up to its first NUL byte.
bool formatstring(const FormatSpec &directive, FormatValues &values,
                  std::string &out) {
  if (!values.value())
    return false;
  DzSlice s = holdertext(values.ep);
  if (!directive.hasprecision && !directive.other && !directive.zeros) {
    size_t len = s.ptr != nullptr ? strnlen(s.ptr, s.len) : 0;
    appendfield(out, len != 0 ? s.ptr : "", len, directive.width,
                directive.left, false);
    return true;
  }
  std::string value(s.ptr != nullptr ? s.ptr : "", s.len);
  return appendf(out, cdirective(directive, "s"), value.c_str());
}

}  // namespace

bool util_format(DzSlice format, DzValueHolder &ep,
                 bool (*next)(void *context, DzValueHolder &ep), void *context,
                 std::string &out) {
  const char *f = format.ptr;
  size_t n = format.len;
  size_t i = 0;
  FormatValues values{next, context, ep};
  while (i < n) {
    char c = f[i];
    if (c == '\\') {
      if (++i >= n)
        break;  // a backslash at the very end ends the format
      appendescape(f, n, i, out);
      continue;
    }
    if (c != '%') {
      size_t start = i;
      while (i < n && f[i] != '%' && f[i] != '\\')
        i++;
      out.append(f + start, i - start);
      continue;
    }
    if (i + 1 < n && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    i++;
    FormatSpec directive;
    if (!readspec(f, n, i, directive, values))
      return false;
    bool ok;
    switch (directive.conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
      ok = formatinteger(directive, values, out);
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      ok = formatreal(directive, values, out);
      break;
    case 's':
      ok = formatstring(directive, values, out);
      break;
    default:
      ok = false;
    }
    if (!ok)
      return false;
  }
  return true;
}

namespace {

// Walks the value parameters of a format call.
bool nextparameter(void *context, DzValueHolder &ep) {
  DzParameter *&p = *static_cast<DzParameter **>(context);
  if (p == nullptr)
    return false;
  DzParameter *current = p;
  p = p->next;
  return current->eval(ep);
}

}  // namespace

// format(formatText, value, ...): C-style conversions and backslash
// escapes (the list is read with the scanner's backslash escapes on). The
// output grows as needed; any failure is error 218.
static bool evalformat(DzRowFunction &node, DzValueHolder &ep) {
  DzParameter *params = node.chain;
  if (!params->eval(ep))
    return fn_execfail(node, EE_FORMAT);
  DzSlice f = holdertext(ep);
  std::string format(f.ptr != nullptr ? f.ptr : "", f.len);
  std::string out;
  DzParameter *cursor = params->next;
  if (!util_format(DzSlice(format.data(), (uint32_t)format.size()), ep,
                   nextparameter, &cursor, out) ||
      out.size() >= UINT32_MAX)
    return fn_execfail(node, EE_FORMAT);
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// ---- Factory rows -----------------------------------------------------------------

namespace {

template <int chunktype>
const DzFunctionDef offsetdef = {PE_CHUNK_OFFSET,       2,   3, FF_LIST, false,
                                 evaloffset<chunktype>, true};
const DzFunctionDef formatdef = {PE_FORMAT,   1,     0,
                                 FF_ESCCHAIN, false, evalformat};
const DzFunctionDef isnumberdef = {PE_ISNUMBER, 1,     1,
                                   FF_FACTOR,   false, evalisnumber};
const DzFunctionDef dzencryptdef = {PE_DZENCRYPT, 1,     1,
                                    FF_FACTOR,    false, evaldzencrypt};

const DzFunctionRow rows[] = {
    {F_DZENCRYPT, fn_makerow<dzencryptdef>},
    {F_FORMAT, fn_makerow<formatdef>},
    {F_ISNUMBER, fn_makerow<isnumberdef>},
    {F_ITEMOFFSET, fn_makerow<offsetdef<CT_ITEM>>},
    {F_LENGTH, factory_makefunction<DzLength>},
    {F_LINEOFFSET, fn_makerow<offsetdef<CT_LINE>>},
    {F_OFFSET, fn_makerow<offsetdef<CT_CHARACTER>>},
    {F_WORDOFFSET, fn_makerow<offsetdef<CT_WORD>>},
};

}  // namespace

const DzFunctionTable Dztextfunctions = {rows, sizeof rows / sizeof rows[0]};
