#include "functions/encoding.h"

#include <cmath>
#include <cstring>
#include <string>

#include "functions/rowfunctions.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/statement.h"
#include "interpreter/streamio.h"
#include "interpreter/textcodecs.h"
#include "interpreter/util_encodings.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

namespace {

// Largest count a format item may give; larger counts are refused rather
// than allowed to wrap.
constexpr uint64_t MAX_COUNT = INT32_MAX;
// Largest result binaryEncode builds (a holder's text is 32-bit).
constexpr size_t MAX_RESULT = UINT32_MAX - 1;

const char HEXDIGITS[] = "0123456789abcdef";

// The holder's number, a text converted first; false when it is none.
bool numberof(DzValueHolder &ep, double &x) {
  if (ep.state == VS_NUMBER || ep.state == VS_BOTH) {
    x = ep.number;
    return true;
  }
  if (ep.state == VS_ARRAY || !ep.stringtonumber())
    return false;
  x = ep.number;
  return true;
}

// One item of a binary format: a letter and its count ("*": star).
struct FormatItem {
  char letter;
  uint32_t count;
  bool star;
};

// Reads the item at pos and moves past it. False at the end of the format;
// ok turns false when a count is too large.
bool nextitem(const std::string &format, size_t &pos, FormatItem &item,
              bool &ok) {
  if (pos >= format.size())
    return false;
  item.letter = format[pos++];
  item.count = 1;
  item.star = false;
  if (pos < format.size() && format[pos] == '*') {
    item.star = true;
    pos++;
  } else if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    uint64_t n = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
      n = n * 10 + (uint64_t)(format[pos++] - '0');
      if (n > MAX_COUNT)
        ok = false;
      if (n > MAX_COUNT)
        n = MAX_COUNT;
    }
    item.count = (uint32_t)n;
  }
  return true;
}

// Size in bytes of a numeric letter, 0 for the others.
size_t numericsize(char letter) {
  switch (letter) {
  case 'c':
  case 'C':
    return 1;
  case 's':
  case 'n':
  case 'S':
    return 2;
  case 'i':
  case 'N':
  case 'I':
  case 'f':
    return 4;
  case 'd':
    return 8;
  default:
    return 0;
  }
}

void putbe(std::string &out, uint64_t v, size_t size) {
  for (size_t k = size; k-- > 0;)
    out += (char)(v >> (8 * k));
}

uint64_t getbe(const unsigned char *p, size_t size) {
  uint64_t v = 0;
  for (size_t k = 0; k < size; k++)
    v = v << 8 | p[k];
  return v;
}

// The bytes of one numeric value: signed letters round half away from zero
// within the signed 32-bit range, unsigned ones within 0..2^32-1; both keep
// the low bits of their size.
void encodenumber(std::string &out, char letter, double x) {
  size_t size = numericsize(letter);
  if (letter == 'f') {
    float f = (float)x;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    putbe(out, bits, 4);
  } else if (letter == 'd') {
    uint64_t bits;
    memcpy(&bits, &x, 8);
    putbe(out, bits, 8);
  } else if (letter == 'C' || letter == 'S' || letter == 'I') {
    double r = x > 0 ? std::trunc(x + 0.5) : 0.0;
    uint32_t v = r >= 4294967295.0 ? UINT32_MAX : (uint32_t)r;
    putbe(out, v, size);
  } else {
    double r = std::isnan(x) ? 0.0 : std::trunc(x < 0 ? x - 0.5 : x + 0.5);
    int32_t v = r >= 2147483647.0    ? INT32_MAX
                : r <= -2147483648.0 ? INT32_MIN
                                     : (int32_t)r;
    putbe(out, (uint32_t)v, size);
  }
}

// Bits of a b or B item: ceil(count / 8) bytes from at most count
// characters "0" and "1". False on another character.
bool encodebits(std::string &out, DzSlice src, uint32_t count, bool msbfirst) {
  size_t used = std::min<size_t>(count, src.len);
  size_t start = out.size();
  out.append(((size_t)count + 7) / 8, '\0');
  for (size_t i = 0; i < used; i++) {
    char c = src.ptr[i];
    if (c != '0' && c != '1')
      return false;
    if (c == '1') {
      int bit = msbfirst ? 7 - (int)(i % 8) : (int)(i % 8);
      out[start + i / 8] = (char)(out[start + i / 8] | 1 << bit);
    }
  }
  return true;
}

// Hexadecimal digits of an h or H item: ceil(count / 2) bytes from at most
// count digits. False on a character that is no hexadecimal digit.
bool encodehex(std::string &out, DzSlice src, uint32_t count, bool highfirst) {
  size_t used = std::min<size_t>(count, src.len);
  size_t start = out.size();
  out.append(((size_t)count + 1) / 2, '\0');
  for (size_t i = 0; i < used; i++) {
    int v = util_hexvalue(src.ptr[i]);
    if (v < 0)
      return false;
    bool high = (i % 2 == 0) == highfirst;
    out[start + i / 2] = (char)(out[start + i / 2] | (high ? v << 4 : v));
  }
  return true;
}

// Stores the holder's value into a variable.
void store(DzVariable *v, DzValueHolder &value) {
  v->set(value, DzSlice(), false, false, false);
}

void storetext(DzVariable *v, const char *p, size_t n) {
  DzValueHolder h;
  h.setstring(DzSlice(p, (uint32_t)n));
  store(v, h);
}

void empty(DzVariable *v) {
  DzValueHolder h;
  h.setempty();
  store(v, h);
}

}  // namespace

// ---- Base64 -------------------------------------------------------------------

static bool base64encode(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_BASE64ENCODE_PARAM);
  if (ep.state == VS_ARRAY)
    ep.setempty();
  util_base64_encode(ep);
  return true;
}

static bool base64decode(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_BASE64DECODE_PARAM);
  if (ep.state == VS_ARRAY)
    ep.setempty();
  util_base64_decode(ep);
  return true;
}

// ---- baseConvert ----------------------------------------------------------------

// A base: a number from 2 to 36, rounded; false after recording code.
static bool evalbase(DzExpression *e, DzValueHolder &ep, uint16_t line,
                     uint16_t column, uint16_t code, uint32_t &base) {
  double x;
  if (!e->eval(ep) || !numberof(ep, x) || !(x >= 2.0 && x <= 36.0)) {
    Dzexecerrors.addexecerror(code, line, column);
    return false;
  }
  base = (uint32_t)(x + 0.5);
  return true;
}

static bool baseconvert(DzRowFunction &node, DzValueHolder &ep) {
  DzExpression *source = node.params[0], *sourcebase = node.params[1],
               *destbase = node.params[2];
  const uint16_t line = node.line, column = node.column;
  uint32_t to, from;
  if (!evalbase(destbase, ep, line, column, EE_BASECONVERT_DEST, to) ||
      !evalbase(sourcebase, ep, line, column, EE_BASECONVERT_SOURCE, from))
    return false;
  if (!source->eval(ep))
    return fn_execfail(node, EE_BASECONVERT_VALUE);
  DzSlice text = fn_holdertext(ep);
  uint64_t value = 0;
  bool negative = false;
  for (uint32_t i = 0; i < text.len; i++) {
    value *= from;
    char c = (char)toupper((unsigned char)text.ptr[i]);
    if (c >= '0' && c <= '9') {
      value += (uint64_t)(c - '0');
    } else if (c >= 'A' && (uint32_t)(c - 'A') + 10 < from) {
      value += (uint64_t)(c - 'A' + 10);
    } else if (from == 10) {
      if (c == '-') {
        negative = true;
      } else if (c != '+') {
        Dzexecerrors.add(EE_BASECONVERT_CHAR, line, column, text);
        return false;
      }
    }
    // The value is read into 32 bits: report a value that does not fit
    // instead of wrapping it.
    if (value > UINT32_MAX)
      return fn_execfail(node, EE_BASECONVERT_VALUE);
  }
  char digits[40];
  size_t n = 0;
  do {
    uint32_t d = (uint32_t)(value % to);
    digits[n++] = (char)(d < 10 ? '0' + d : 'A' + d - 10);
    value /= to;
  } while (value != 0);
  std::string out = negative ? "-" : "";
  while (n > 0)
    out += digits[--n];
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// ---- binaryEncode ------------------------------------------------------------------

static bool evalbinaryencode(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzParameter *params = node.chain;
  DzValueHolder fv;
  fv.copycontext(ep);
  if (!params->eval(fv))
    return fn_execfail(node, EE_BINARYENCODE_FORMAT);
  DzSlice fs = fn_holdertext(fv);
  std::string format(fs.ptr ? fs.ptr : "", fs.len);
  std::string out;
  DzParameter *param = params->next;
  size_t pos = 0;
  FormatItem item;
  bool ok = true;
  DzValueHolder pv;
  pv.copycontext(ep);

  // Evaluates the next parameter into pv; false after recording 50.
  auto nextvalue = [&]() {
    if (!param || !param->eval(pv))
      return fn_execfail(node, EE_BINARYENCODE_PARAM);
    param = param->next;
    return true;
  };
  auto invalid = [&](DzSlice token) {
    Dzexecerrors.add(EE_BINARYENCODE_LETTER, line, column, token);
    return false;
  };

  while (nextitem(format, pos, item, ok)) {
    if (!ok)
      return invalid(DzSlice());
    if (item.count == 0 && !item.star && item.letter != '@') {
      if (param)
        param = param->next;
      continue;
    }
    if (!nextvalue())
      return false;
    size_t numsize = numericsize(item.letter);
    if (numsize) {
      uint32_t values = item.star ? 1 : item.count;
      for (uint32_t k = 0; k < values; k++) {
        if (k > 0 && !nextvalue())
          return false;
        double x;
        if (!numberof(pv, x))
          return invalid(fn_holdertext(pv));
        encodenumber(out, item.letter, x);
        if (out.size() > MAX_RESULT)
          return invalid(DzSlice());
      }
      continue;
    }
    DzSlice src = fn_holdertext(pv);
    uint32_t count = item.star ? src.len : item.count;
    if ((uint64_t)out.size() + count > MAX_RESULT)
      return invalid(DzSlice());
    switch (item.letter) {
    case 'a':
    case 'A': {
      size_t copied = std::min<size_t>(count, src.len);
      out.append(src.ptr ? src.ptr : "", copied);
      out.append(count - copied, item.letter == 'a' ? '\0' : ' ');
      break;
    }
    case 'b':
    case 'B':
      if (!encodebits(out, src, count, item.letter == 'B'))
        return invalid(src);
      break;
    case 'h':
    case 'H':
      if (!encodehex(out, src, count, item.letter == 'H'))
        return invalid(src);
      break;
    case 'x':
      out.append(count, '\0');
      break;
    default:
      return invalid(DzSlice());
    }
  }
  if (!ok)
    return invalid(DzSlice());
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// ---- binaryDecode ------------------------------------------------------------------

namespace {

// Where one binaryDecode stands: its copy of the data, the bytes read so
// far, the values converted and the parameter of the next variable.
struct DecodeState {
  const unsigned char *bytes;
  size_t len;
  size_t at;
  int32_t converted;
  DzParameter *param;
};

// The value of a numeric letter's big-endian bytes.
void decodednumber(char letter, uint64_t raw, DzValueHolder &value) {
  switch (letter) {
  case 'c':
    value.setinteger((int8_t)raw);
    break;
  case 'C':
    value.setinteger((int32_t)raw);
    break;
  case 's':
  case 'n':
    value.setinteger((int16_t)raw);
    break;
  case 'S':
    value.setinteger((int32_t)raw);
    break;
  case 'i':
  case 'N':
    value.setinteger((int32_t)(uint32_t)raw);
    break;
  case 'I':
    value.setunsigned((uint32_t)raw);
    break;
  case 'f': {
    float f;
    uint32_t b = (uint32_t)raw;
    memcpy(&f, &b, 4);
    value.setnumber(f);
    break;
  }
  default: {
    double d;
    memcpy(&d, &raw, 8);
    value.setnumber(d);
    break;
  }
  }
}

// The values of a numeric item, the first into var and each further one
// into the next parameter's variable; data too short for a value empties
// its variable and ends the data. 0, or the error code.
uint16_t decodenumbers(DecodeState &d, const FormatItem &item, size_t numsize,
                       DzVariable *var) {
  uint32_t values = item.star ? 1 : item.count;
  for (uint32_t k = 0; k < values; k++) {
    if (k > 0) {
      d.param = d.param->next;
      var = d.param ? d.param->getvar() : nullptr;
      if (!var)
        return EE_BINARYDECODE_PARAM;
    }
    if (d.len - d.at < numsize) {
      empty(var);
      d.at = d.len;
      break;
    }
    DzValueHolder value;
    decodednumber(item.letter, getbe(d.bytes + d.at, numsize), value);
    store(var, value);
    d.at += numsize;
    d.converted++;
  }
  return 0;
}

// An a or A item: count bytes (star: the rest) as they are, A without its
// trailing NULs and spaces; nothing when fewer bytes are left.
void decodechars(DecodeState &d, const FormatItem &item, DzVariable *var) {
  size_t left = d.len - d.at;
  size_t n = item.star ? left : item.count;
  if (n > left)
    return;
  size_t keep = n;
  if (item.letter == 'A')
    while (keep > 0 && (d.bytes[d.at + keep - 1] == '\0' ||
                        d.bytes[d.at + keep - 1] == ' '))
      keep--;
  storetext(var, (const char *)d.bytes + d.at, keep);
  d.at += n;
  d.converted++;
}

// A b, B, h or H item: count digits (star: all of the rest), perbyte to a
// byte (8 bits, 2 hexadecimal digits); nothing when fewer bytes are left.
void decodedigits(DecodeState &d, const FormatItem &item, DzVariable *var,
                  unsigned perbyte) {
  size_t left = d.len - d.at;
  uint64_t digits = item.star ? (uint64_t)left * perbyte : item.count;
  size_t nbytes = (size_t)((digits + perbyte - 1) / perbyte);
  if (nbytes > left)
    return;
  // Bits with each byte's lowest first (b) or highest first (B);
  // hexadecimal digits with each byte's low half first (h) or high half
  // first (H).
  const unsigned char *p = d.bytes + d.at;
  bool highfirst = item.letter == 'B' || item.letter == 'H';
  std::string text((size_t)digits, '0');
  for (size_t i = 0; i < digits; i++) {
    if (perbyte == 8) {
      int bit = highfirst ? 7 - (int)(i % 8) : (int)(i % 8);
      text[i] = (char)('0' + (p[i / 8] >> bit & 1));
    } else {
      bool high = (i % 2 == 0) == highfirst;
      text[i] = HEXDIGITS[high ? p[i / 2] >> 4 : p[i / 2] & 15];
    }
  }
  storetext(var, text.data(), text.size());
  d.at += nbytes;
  d.converted++;
}

}  // namespace

static bool evalbinarydecode(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzParameter *params = node.chain;
  DzValueHolder hv;
  hv.copycontext(ep);
  if (!params->eval(hv))
    return fn_execfail(node, EE_BINARYDECODE_FORMAT);
  DzSlice fs = fn_holdertext(hv);
  std::string format(fs.ptr ? fs.ptr : "", fs.len);
  if (!params->next || !params->next->eval(hv))
    return fn_execfail(node, EE_BINARYDECODE_PARAM);
  // A copy: storing into a variable may change the text the data came from.
  DzSlice ds = fn_holdertext(hv);
  std::string data(ds.ptr ? ds.ptr : "", ds.len);
  DecodeState d{(const unsigned char *)data.data(), data.size(), 0, 0,
                params->next->next};
  size_t pos = 0;
  FormatItem item;
  bool ok = true;

  auto fail = [&](uint16_t code) {
    Dzexecerrors.addexecerror(code, line, column);
    return false;
  };

  while (d.at < d.len && nextitem(format, pos, item, ok)) {
    if (!ok)
      return fail(EE_BINARYDECODE_LETTER);
    if (item.count == 0 && !item.star && item.letter != '@')
      continue;
    DzVariable *var = nullptr;
    if (item.letter != 'x') {
      var = d.param ? d.param->getvar() : nullptr;
      if (!var)
        return fail(EE_BINARYDECODE_NOVAR);
    }
    size_t numsize = numericsize(item.letter);
    if (numsize) {
      if (uint16_t code = decodenumbers(d, item, numsize, var))
        return fail(code);
    } else {
      switch (item.letter) {
      case 'a':
      case 'A':
        decodechars(d, item, var);
        break;
      case 'b':
      case 'B':
        decodedigits(d, item, var, 8);
        break;
      case 'h':
      case 'H':
        decodedigits(d, item, var, 2);
        break;
      case 'x':
        d.at = item.star || item.count > d.len - d.at ? d.len
                                                      : d.at + item.count;
        break;
      default:
        return fail(EE_BINARYDECODE_LETTER);
      }
    }
    if (d.param)
      d.param = d.param->next;
  }
  if (!ok)
    return fail(EE_BINARYDECODE_LETTER);
  // Variables the format did not reach are emptied.
  for (DzParameter *param = d.param; param; param = param->next) {
    DzVariable *var = param->getvar();
    if (!var)
      return fail(EE_BINARYDECODE_PARAM);
    empty(var);
  }
  ep.setinteger(d.converted);
  return true;
}

// ---- charToNum and isoToMac -----------------------------------------------------------

DzCharToNum::~DzCharToNum() { delete source; }

DzParseStatus DzCharToNum::parse(DzScanner &sp, bool the) {
  if (get1param(sp, source, the) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_CHARTONUM, sp);
    return PS_ERROR;
  }
  sourcevar = dynamic_cast<DzVariableRef *>(source);
  return PS_NORMAL;
}

bool DzCharToNum::eval(DzValueHolder &ep) {
  // a character at hand (a loop's character, char i of a variable) is
  // read where it lies, without a copy into the holder
  DzSlice text;
  if (!(sourcevar != nullptr ? sourcevar->peektexthere(text)
                             : source->peektext(ep, text))) {
    if (!source->eval(ep)) {
      Dzexecerrors.addexecerror(EE_CHARTONUM_PARAM, line, column);
      return false;
    }
    text = fn_holdertext(ep);
  }
  const unsigned char *p = (const unsigned char *)text.ptr;
  if (ep.useunicode) {
    if (text.len < 2)
      ep.setempty();
    else
      ep.setinteger(p[0] << 8 | p[1]);
  } else {
    if (text.len < 1)
      ep.setempty();
    else
      ep.setinteger(p[0]);
  }
  return true;
}

static bool isotomac(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_ISOTOMAC_PARAM);
  if (ep.state == VS_ARRAY)
    ep.setempty();
  ep.ownstring();
  ep.state = VS_STRING;
  io_latin1_to_macroman(ep.buffer, ep.text.len);
  return true;
}

// {parse error, fewest, most, "the f of x", error at the token, evaluator}
const DzFunctionDef Dzbinaryencoderow = {PE_BINARYENCODE, 1, 0, FF_CHAIN, false,
                                         evalbinaryencode};
const DzFunctionDef Dzbinarydecoderow = {PE_BINARYDECODE, 1, 0, FF_CHAIN, false,
                                         evalbinarydecode};
const DzFunctionDef Dzbase64encoderow = {PE_BASE64ENCODE, 1,    1,
                                         FF_FACTOR,       true, base64encode};
const DzFunctionDef Dzbase64decoderow = {PE_BASE64DECODE, 1,    1,
                                         FF_FACTOR,       true, base64decode};
const DzFunctionDef Dzbaseconvertrow = {PE_BASECONVERT, 3,    3,
                                        FF_LIST,        true, baseconvert};
const DzFunctionDef Dzisotomacrow = {PE_ISOTOMAC, 1,    1,
                                     FF_FACTOR,   true, isotomac};

static const DzFunctionRow rows[] = {
    {F_BASE64ENCODE, fn_makerow<Dzbase64encoderow>},
    {F_BASE64DECODE, fn_makerow<Dzbase64decoderow>},
    {F_BASECONVERT, fn_makerow<Dzbaseconvertrow>},
    {F_BINARYENCODE, fn_makerow<Dzbinaryencoderow>},
    {F_BINARYDECODE, fn_makerow<Dzbinarydecoderow>},
    {F_CHARTONUM, factory_makefunction<DzCharToNum>},
    {F_ISOTOMAC, fn_makerow<Dzisotomacrow>},
};
const DzFunctionTable Dzencodingfunctions = {rows,
                                             sizeof rows / sizeof rows[0]};
