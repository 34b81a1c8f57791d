/*
 * Evaluates script functions that turn a value into converted text and leave the result in the
 * caller's holder. An evaluator takes its parameter, converts it and writes the result over it;
 * when the parameter fails, an execution error is recorded at the node's line and column and the
 * answer is false. Pairs such as encode and decode share one worker with a flag, wrapped in thin
 * evaluators because a row stores a plain function of node and holder. The table at the end links
 * each function code to the maker of its node.
 */
#include "functions/textconversion.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "functions/rowfunctions.h"
#include "interpreter/charsets.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/streamio.h"
#include "interpreter/textcodecs.h"
#include "interpreter/util_encodings.h"
#include "interpreter/valueholder.h"

namespace {

// A NUL-terminated copy of the holder's text.
std::string cstringof(DzValueHolder &ep) {
  DzSlice s = fn_holdertext(ep);
  // A std::string may not be built from a null pointer, so a slice without text gets an empty
  // literal instead.
  return std::string(s.ptr ? s.ptr : "", s.len);
}

void settext(DzValueHolder &ep, const std::string &s) {
  ep.copystring(s.data(), (uint32_t)s.size());
}

}  // namespace

// Works in two passes: the first has no buffer and only measures the result in bytes, the second
// fills a buffer of that size. A failure in either pass gives an empty string, so a caller can't
// tell it from an empty text.
std::string uni_encode_text(DzSlice text, uint16_t charset) {
  if (charset == CHARSET_UNICODE)
    return std::string(text.ptr ? text.ptr : "", text.len & ~1u);
  size_t need = 0;
  if (!util_multibyte_to_unicode(text.ptr, text.len, nullptr, 0, need,
                                 charset) ||
      need == 0)
    return std::string();
  // need counts bytes and a unit holds two, so an odd size is rounded up: 5 bytes get 3 units.
  std::vector<uint16_t> units((need + 1) / 2);
  size_t got = 0;
  if (!util_multibyte_to_unicode(text.ptr, text.len, units.data(),
                                 units.size() * 2, got, charset))
    return std::string();
  std::string out;
  out.reserve(got);
  // Shifting writes the high byte first whatever the machine's own byte order: unit 0x20AC becomes
  // the bytes 20 AC.
  for (size_t k = 0; k < got / 2; k++) {
    out += (char)(units[k] >> 8);
    out += (char)units[k];
  }
  return out;
}

std::string uni_decode_text(DzSlice text, uint16_t charset) {
  size_t n = text.len / 2;
  if (charset == CHARSET_UNICODE)
    return std::string(text.ptr ? text.ptr : "", n * 2);
  // Read as unsigned, because a signed char of 0x80 or more would widen to a negative number and
  // spoil the unit built from it.
  const unsigned char *p = (const unsigned char *)text.ptr;
  std::vector<uint16_t> units(n);
  for (size_t k = 0; k < n; k++)
    units[k] = (uint16_t)(p[2 * k] << 8 | p[2 * k + 1]);
  size_t need = 0;
  if (n == 0 ||
      !util_unicode_to_multibyte(units.data(), n * 2, nullptr, 0, need,
                                 charset) ||
      need == 0)
    return std::string();
  std::string out(need, '\0');
  size_t got = 0;
  if (!util_unicode_to_multibyte(units.data(), n * 2, &out[0], need, got,
                                 charset))
    return std::string();
  // got is what the second pass reported, so unused zero bytes of the measured size don't stay in
  // the result.
  out.resize(got);
  return out;
}

void uni_url_decode(DzValueHolder &ep) {
  DzSlice s = fn_holdertext(ep);
  // Where an escape is cut short by the end of the text, if anywhere.
  uint32_t cut = s.len;
  // A whole escape takes three characters and is stepped over; a '%' with fewer left sets the cut.
  // In "a%20b%4" the length is 7 and the last '%' is at 5, which leaves 2, so "a%20b" is decoded
  // and "%4" is appended unchanged.
  for (uint32_t i = 0; i < s.len; i++)
    if (s.ptr[i] == '%') {
      if (s.len - i < 3) {
        cut = i;
        break;
      }
      i += 2;
    }
  std::string out = util_url_decode(DzSlice(s.ptr, cut));
  out.append(s.ptr + cut, s.len - cut);
  settext(ep, out);
}

// ---- toLower and toUpper -----------------------------------------------------------

static bool casechange(DzRowFunction &node, DzValueHolder &ep, bool upper) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *source = node.params[0];
  if (!source->eval(ep)) {
    Dzexecerrors.addexecerror(upper ? EE_TOUPPER_PARAM : EE_TOLOWER_PARAM, line,
                              column);
    return false;
  }
  // A number stays that number.
  if (ep.state == VS_NUMBER || ep.state == VS_BOTH)
    return true;
  // An array as a whole counts as empty text here, not as an error.
  if (ep.state == VS_ARRAY)
    ep.setempty();
  if (upper)
    ep.uppercase();
  else
    ep.lowercase();
  return true;
}

// ---- numToChar and macToISO ----------------------------------------------------------

static bool numtochar(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  double x;
  // arithmetic gives its number without a holder
  int st = node.params[0]->evalnumber(ep, x);
  if (st == NR_ERROR)
    return fn_execfail(node, EE_NUMTOCHAR_PARAM);
  // NR_HOLDER means the value is in ep and has yet to be read as a number. getreal receives the
  // position and the error code, so this path adds no error itself.
  if (st == NR_HOLDER && !ep.getreal(x, line, column, EE_NUMTOCHAR_PARAM))
    return false;
  // Nearest integer, halves away from zero; only the low bits count. A
  // character code (a whole number below 65536) is taken as it is.
  uint64_t v;
  if (x >= 0.0 && x < 65536.0 && x == (double)(uint32_t)x) {
    v = (uint32_t)x;
  } else {
    double r = std::round(x);
    // The limit keeps the cast within the signed 64-bit range; NaN, infinities and larger values
    // become code 0. Going through the signed type lets negative numbers wrap, so -1 ends in the
    // low byte 255.
    v = std::isfinite(r) && std::fabs(r) < 9.0e18 ? (uint64_t)(int64_t)r : 0;
  }
  // 321 is 0x0141: in Unicode mode the result is the bytes 01 41, otherwise only 41, the letter A.
  char bytes[2] = {(char)(v >> 8), (char)v};
  if (ep.useunicode)
    ep.copystring(bytes, 2);
  else
    ep.copystring(bytes + 1, 1);
  return true;
}

static bool mactoiso(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_MACTOISO_PARAM);
  if (ep.state == VS_ARRAY)
    ep.setempty();
  // The conversion changes the bytes where they lie, so the holder must have its own buffer first.
  ep.ownstring();
  ep.state = VS_STRING;
  io_macroman_to_latin1(ep.buffer, ep.text.len);
  return true;
}

// ---- uniEncode and uniDecode -------------------------------------------------------

static bool uniconvert(DzRowFunction &node, DzValueHolder &ep, bool encode) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *source = node.params[0];
  DzExpression *language = node.params[1];
  uint16_t charset = CHARSET_ANSI;
  // The language shares the holder with the source, so it is evaluated first and its text copied
  // into name before the source overwrites ep.
  if (language) {
    if (!language->eval(ep)) {
      Dzexecerrors.addexecerror(
          encode ? EE_UNIENCODE_LANGUAGE : EE_UNIDECODE_LANGUAGE, line, column);
      return false;
    }
    std::string name = cstringof(ep);
    charset = util_charset_from_language(name.c_str());
  }
  if (!source->eval(ep)) {
    Dzexecerrors.addexecerror(encode ? EE_UNIENCODE_TEXT : EE_UNIDECODE_TEXT,
                              line, column);
    return false;
  }
  DzSlice text = fn_holdertext(ep);
  // text may still point into the holder; the conversion therefore builds a separate string before
  // settext writes to ep.
  settext(ep, encode ? uni_encode_text(text, charset)
                     : uni_decode_text(text, charset));
  return true;
}

// ---- urlEncode and urlDecode ---------------------------------------------------------

static bool urlconvert(DzRowFunction &node, DzValueHolder &ep, bool encode) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *source = node.params[0];
  if (!source->eval(ep)) {
    Dzexecerrors.addexecerror(encode ? EE_URLENCODE_PARAM : EE_URLDECODE_PARAM,
                              line, column);
    return false;
  }
  if (ep.state == VS_ARRAY)
    ep.setempty();
  if (encode)
    util_url_encode(ep);
  else
    uni_url_decode(ep);
  return true;
}

static bool evaltolower(DzRowFunction &node, DzValueHolder &ep) {
  return casechange(node, ep, false);
}
static bool evaltoupper(DzRowFunction &node, DzValueHolder &ep) {
  return casechange(node, ep, true);
}
static bool evaluniencode(DzRowFunction &node, DzValueHolder &ep) {
  return uniconvert(node, ep, true);
}
static bool evalunidecode(DzRowFunction &node, DzValueHolder &ep) {
  return uniconvert(node, ep, false);
}
static bool evalurlencode(DzRowFunction &node, DzValueHolder &ep) {
  return urlconvert(node, ep, true);
}
static bool evalurldecode(DzRowFunction &node, DzValueHolder &ep) {
  return urlconvert(node, ep, false);
}

// {parse error, fewest, most, "the f of x", error at the token, evaluator}
const DzFunctionDef Dztolowerrow = {PE_TOLOWER, 1,    1,
                                    FF_FACTOR,  true, evaltolower};
const DzFunctionDef Dztoupperrow = {PE_TOUPPER, 1,    1,
                                    FF_FACTOR,  true, evaltoupper};
const DzFunctionDef Dznumtocharrow = {PE_NUMTOCHAR, 1,    1,
                                      FF_FACTOR,    true, numtochar};
// Static because the header doesn't declare this row. The other rows are declared extern there,
// which gives them external linkage although they are const.
static const DzFunctionDef mactoisodef = {PE_MACTOISO, 1,    1,
                                          FF_FACTOR,   true, mactoiso};
// Encode and decode share one parse error. uniconvert finds a null second parameter when the
// language is left out.
const DzFunctionDef Dzuniencoderow = {PE_UNICODE, 1,    2,
                                      FF_FACTOR,  true, evaluniencode};
const DzFunctionDef Dzunidecoderow = {PE_UNICODE, 1,    2,
                                      FF_FACTOR,  true, evalunidecode};
const DzFunctionDef Dzurlencoderow = {PE_URLENCODE, 1,    1,
                                      FF_FACTOR,    true, evalurlencode};
const DzFunctionDef Dzurldecoderow = {PE_URLDECODE, 1,    1,
                                      FF_FACTOR,    true, evalurldecode};

static const DzFunctionRow rows[] = {
    {F_TOLOWER, fn_makerow<Dztolowerrow>},
    {F_TOUPPER, fn_makerow<Dztoupperrow>},
    {F_NUMTOCHAR, fn_makerow<Dznumtocharrow>},
    {F_MACTOISO, fn_makerow<mactoisodef>},
    {F_UNIENCODE, fn_makerow<Dzuniencoderow>},
    {F_UNIDECODE, fn_makerow<Dzunidecoderow>},
    {F_URLENCODE, fn_makerow<Dzurlencoderow>},
    {F_URLDECODE, fn_makerow<Dzurldecoderow>},
};
// The count comes from the array itself, so a row added above is included without further change.
const DzFunctionTable Dztextconversionfunctions = {rows, sizeof rows /
                                                             sizeof rows[0]};
