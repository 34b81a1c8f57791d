#include "interpreter/valueholder.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interpreter/errorlist.h"
#include "interpreter/util.h"
#include "interpreter/variable.h"

#include <sanitizer/asan_interface.h>

namespace {
const uint32_t SMALL_BUFFER = 512;  // at least a number's 384 bytes
const int SPARE_BUFFERS = 32;
}  // namespace

// Holders are made and dropped for nearly every operand, and most of them
// hold a short text (a formatted number, a key, a word). Buffers of the
// smallest size (SMALL_BUFFER) are recycled through sparebuffers, of which
// nsparebuffers are free, rather than the heap. Kept by resets: they hold
// no text.
#define VALUEHOLDER_PRIVATE(V, O, K)                                           \
  K(DzType<char *[SPARE_BUFFERS]>, sparebuffers, {})                           \
  K(int, nsparebuffers, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(valueholder, DZ_GLOBALS_NONE,
                               VALUEHOLDER_PRIVATE, nullptr)

namespace {

// A buffer of cap bytes (huge pages as util_newtext's).
char *newbuffer(uint32_t cap, bool hugepages = true) {
  if (cap == SMALL_BUFFER && nsparebuffers > 0) {
    char *b = sparebuffers[--nsparebuffers];
    ASAN_UNPOISON_MEMORY_REGION(b, SMALL_BUFFER);
    return b;
  }
  return util_newtext(cap, hugepages);
}

// Ends a buffer made by newbuffer (or by util_newtext elsewhere). A
// kept buffer is poisoned, so that the sanitizer build still catches a
// text slice that outlives its holder.
void freebuffer(char *b, uint32_t cap) {
  if (b != nullptr && cap == SMALL_BUFFER && nsparebuffers < SPARE_BUFFERS) {
    ASAN_POISON_MEMORY_REGION(b, SMALL_BUFFER);
    sparebuffers[nsparebuffers++] = b;
  } else {
    util_freetext(b);
  }
}

// Frees the buffer and puts the new one of cap bytes in its place.
void setbuffer(char *&buffer, uint32_t &capacity, char *nb, uint32_t cap) {
  freebuffer(buffer, capacity);
  buffer = nb;
  capacity = cap;
}

// The next multiple of 256 strictly above n.
uint32_t roundup256(uint64_t n) {
  uint64_t r = (n + 256) & ~(uint64_t)255;
  return r > UINT32_MAX ? UINT32_MAX : (uint32_t)r;
}

// Whether p lies within [base, base + size).
bool within(const char *p, const char *base, uint32_t size) {
  if (!p || !base)
    return false;
  uintptr_t a = (uintptr_t)p, b = (uintptr_t)base;
  return a >= b && a < b + size;
}

// The capacity for a buffer that must hold n bytes: the next multiple of
// 256 above n, and at least half as much again as before, so that a loop
// of appends copies each byte a bounded number of times. Short texts get
// the small size, whose buffers are recycled.
uint32_t newcapacity(uint32_t old, uint64_t n) {
  if (n < SMALL_BUFFER && old < SMALL_BUFFER)
    return SMALL_BUFFER;
  uint32_t byrule = roundup256(n);
  uint32_t bygrowth = roundup256((uint64_t)old + old / 2);
  return byrule > bygrowth ? byrule : bygrowth;
}

}  // namespace

void DzValueHolder::takebuffer(char *b, uint32_t cap, uint32_t len) {
  droparray();
  setbuffer(buffer, capacity, b, cap);
  text = DzSlice(buffer, len);
  state = VS_STRING;
}

void DzValueHolder::release() {
  setbuffer(buffer, capacity, nullptr, 0);
  droparray();
}

void DzValueHolder::droparray() {
  if (ownsarray)
    delete array;
  array = nullptr;
  ownsarray = false;
}

void DzValueHolder::copyvalue(const DzValueHolder &other) {
  if (&other == this)
    return;
  droparray();
  text = other.text;
  number = other.number;
  state = other.state;
  if (state == VS_ARRAY)
    array = other.array;
}

void DzValueHolder::setempty() {
  droparray();
  text = DzSlice(buffer, 0);
  state = VS_STRING;
}

void DzValueHolder::setarray(DzVariable *a, bool owns) {
  if (a == array && ownsarray)
    ownsarray = false;  // keep it alive
  setempty();
  array = a;
  state = VS_ARRAY;
  ownsarray = owns;
}

char *DzValueHolder::reservebuffer(uint32_t n, bool hugepages) {
  if (capacity < n) {
    uint32_t cap = newcapacity(capacity, n);
    freebuffer(buffer, capacity);
    buffer = newbuffer(cap, hugepages);
    capacity = cap;
  }
  return buffer;
}

void DzValueHolder::growbuffer(uint32_t n, uint32_t keep) {
  if (keep > text.len)
    keep = text.len;
  if (capacity >= n) {
    if (keep && text.ptr != buffer)
      memmove(buffer, text.ptr, keep);
    text.ptr = buffer;
    return;
  }
  uint32_t cap = newcapacity(capacity, n);
  if (buffer != nullptr && text.ptr == buffer && capacity != SMALL_BUFFER) {
    // the kept text is where it stays: the buffer grows in place
    buffer = util_resizetext(buffer, cap);
  } else {
    char *nb = newbuffer(cap);
    if (keep)
      memcpy(nb, text.ptr, keep);
    freebuffer(buffer, capacity);
    buffer = nb;
  }
  capacity = cap;
  text.ptr = buffer;
}

void DzValueHolder::copystring(const char *bytes, uint32_t n) {
  // one character (numToChar's, a loop's) without the call of a copy
  if (n == 1 && capacity != 0 && array == nullptr && !ownsarray) {
    buffer[0] = bytes[0];
    text = DzSlice(buffer, 1);
    state = VS_STRING;
    return;
  }
  copystringfull(bytes, n);
}

void DzValueHolder::copystringfull(const char *bytes, uint32_t n) {
  droparray();
  if (capacity >= n) {
    if (n)
      memmove(buffer, bytes, n);  // the bytes may lie in the buffer
  } else {
    uint32_t cap = newcapacity(capacity, n);
    char *nb = newbuffer(cap);
    memcpy(nb, bytes, n);
    setbuffer(buffer, capacity, nb, cap);
  }
  text = DzSlice(buffer, n);
  state = VS_STRING;
}

void DzValueHolder::ownstring() {
  if (state == VS_NUMBER)
    numbertostring();
  if (text.ptr == buffer)
    return;
  growbuffer(text.len, text.len);
}

void DzValueHolder::ownarray() {
  if (state == VS_ARRAY && array && !ownsarray) {
    array = new DzVariable(*array);
    ownsarray = true;
  }
}

uint32_t DzValueHolder::setinteger(int32_t n) {
  // a character code, a count: its digits written in place, when there is
  // no array to drop and room for them
  uint32_t u = (uint32_t)n;
  if (u >= 1000 || capacity < 16 || array != nullptr || ownsarray)
    return setintegerfull(n);
  char *b = buffer;
  uint32_t len;
  if (u < 10) {
    b[0] = (char)('0' + u);
    len = 1;
  } else if (u < 100) {
    uint32_t tens = u / 10;
    b[0] = (char)('0' + tens);
    b[1] = (char)('0' + (u - tens * 10));
    len = 2;
  } else {
    uint32_t hundreds = u / 100, rest = u - hundreds * 100, tens = rest / 10;
    b[0] = (char)('0' + hundreds);
    b[1] = (char)('0' + tens);
    b[2] = (char)('0' + (rest - tens * 10));
    len = 3;
  }
  text = DzSlice(b, len);
  number = n;
  state = VS_BOTH;
  return len;
}

uint32_t DzValueHolder::setintegerfull(int32_t n) {
  droparray();
  if (capacity < 16)
    reservebuffer(16);
  text = DzSlice(buffer, util_format_integer(buffer, n));
  number = n;
  state = VS_BOTH;
  return text.len;
}

uint32_t DzValueHolder::setunsigned(uint32_t n) {
  droparray();
  reservebuffer(16);
  text = DzSlice(buffer, util_format_integer(buffer, n));
  number = n;
  state = VS_BOTH;
  return text.len;
}

void DzValueHolder::setreal(double x, uint16_t width, uint16_t maxdecimals,
                            uint16_t mindecimals) {
  droparray();
  numberbuffer();
  uint32_t len = util_format_real(buffer, capacity, x, width, maxdecimals,
                                  mindecimals);
  text = DzSlice(buffer, len);
  number = x;
  state = VS_BOTH;
}

void DzValueHolder::numberbuffer() {
  if (capacity < SMALL_BUFFER) {
    freebuffer(buffer, capacity);
    buffer = newbuffer(SMALL_BUFFER);
    capacity = SMALL_BUFFER;
  }
}

bool DzValueHolder::numbertostring() {
  if (number == DBL_MAX)
    return false;  // the no-number marker
  numberbuffer();
  // util_format_real would write such a whole number's digits alone
  uint32_t len, k;
  if (writesdigits(number, k)) {
    len = util_format_integer(buffer, k);
  } else {
    len = util_format_real(buffer, capacity, number, nfwidth, nfmaxdecimals,
                           nfmindecimals);
  }
  text = DzSlice(buffer, len);
  state = VS_BOTH;
  return true;
}

bool DzValueHolder::stringtonumber() {
  if (text.len == 0) {
    number = 0.0;
    state = VS_BOTH;
    return true;
  }
  double d;
  if (!util_text_to_real(text, d, convertoctals))
    return false;
  number = d;
  state = VS_BOTH;
  return true;
}

bool DzValueHolder::fail622(uint16_t ln, uint16_t column, uint16_t errcode) {
  Dzexecerrors.add(EE_HOLDER_NOT_A_NUMBER, ln, column, text);
  Dzexecerrors.add(errcode, ln, column, text);
  return false;
}

bool DzValueHolder::getreal(double &d, uint16_t ln, uint16_t column,
                            uint16_t errcode) {
  if (state == VS_STRING && !stringtonumber())
    return fail622(ln, column, errcode);
  d = number;
  return true;
}

namespace {

// Rounds half away from zero into the signed 32-bit range (NaN gives 0).
int32_t roundtoint32(double x) {
  if (std::isnan(x))
    return 0;
  double r = x < 0.0 ? x - 0.5 : x + 0.5;
  if (r >= 2147483647.0)
    return INT32_MAX;
  if (r <= -2147483648.0)
    return INT32_MIN;
  return (int32_t)r;
}

}  // namespace

bool DzValueHolder::getinteger(int32_t &d, uint16_t ln, uint16_t column,
                               uint16_t errcode) {
  double x;
  if (!getreal(x, ln, column, errcode))
    return false;
  d = roundtoint32(x);
  return true;
}

bool DzValueHolder::getuint16(uint16_t &d, uint16_t ln, uint16_t column,
                              uint16_t errcode) {
  int32_t v;
  if (!getinteger(v, ln, column, errcode))
    return false;
  d = (uint16_t)(uint32_t)v;  // the low 16 bits, as a wrapped integer
  return true;
}

bool DzValueHolder::getunsigned(uint32_t &d, uint16_t ln, uint16_t column,
                                uint16_t errcode) {
  double x;
  if (!getreal(x, ln, column, errcode))
    return false;
  if (std::isnan(x)) {
    d = 0;
    return true;
  }
  double r = x < 0.0 ? x - 0.5 : x + 0.5;
  if (r >= 2147483648.0)
    d = r >= 4294967295.0 ? UINT32_MAX : (uint32_t)r;
  else
    d = (uint32_t)roundtoint32(x);
  return true;
}

bool DzValueHolder::getboolean(bool &b, uint16_t ln, uint16_t column,
                               uint16_t errcode) {
  if ((state == VS_STRING || state == VS_BOTH || state == VS_ARRAY) &&
      util_text_to_boolean(text, b))
    return true;
  if (state == VS_NONE)
    setempty();
  else if (state == VS_NUMBER)
    numbertostring();
  Dzexecerrors.add(errcode, ln, column, text);
  return false;
}

template <class Convert> void DzValueHolder::convertbytes(Convert convert) {
  if (state == VS_NUMBER)
    numbertostring();
  const char *src = text.ptr;
  uint32_t n = text.len;
  // Copying forward is safe when the text already lies in the buffer.
  char *dst = within(src, buffer, capacity) ? buffer : reservebuffer(n);
  for (uint32_t i = 0; i < n; i++)
    dst[i] = (char)convert((unsigned char)src[i]);
  text = DzSlice(dst, n);
}

void DzValueHolder::lowercase() {
  convertbytes([](unsigned char c) { return util_lower(c); });
}

void DzValueHolder::uppercase() {
  convertbytes([](unsigned char c) { return toupper(c); });
}

namespace {

bool setdelimiter(DzValueHolder &ep, char &delim, uint16_t ln,
                  uint16_t column) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.text.len != 1) {
    Dzexecerrors.add(EE_HOLDER_BAD_DELIMITER, ln, column, ep.text);
    return false;
  }
  delim = ep.text.ptr[0];
  return true;
}

}  // namespace

bool DzValueHolder::setitemdelimiter(uint16_t ln, uint16_t column) {
  return setdelimiter(*this, itemdelimiter, ln, column);
}

bool DzValueHolder::setcolumndelimiter(uint16_t ln, uint16_t column) {
  return setdelimiter(*this, columndelimiter, ln, column);
}

bool DzValueHolder::setlinedelimiter(uint16_t ln, uint16_t column) {
  return setdelimiter(*this, linedelimiter, ln, column);
}

void DzValueHolder::setnumberformat() {
  if (state == VS_NUMBER)
    numbertostring();
  util_numberformat_from_text(text, nfwidth, nfmaxdecimals, nfmindecimals);
}

void DzValueHolder::append(DzSlice s, int separator, bool first) {
  if (state == VS_NUMBER)
    numbertostring();
  if (state == VS_ARRAY)
    droparray();
  static const char seps[] = {0, ' ', ',', '\0', '\n'};
  bool writesep = !first && separator > SEP_NONE && separator <= SEP_LINE;
  uint32_t oldlen = text.len;
  uint64_t newlen = (uint64_t)oldlen + s.len + (writesep ? 1 : 0);
  if (newlen > UINT32_MAX)
    return;  // beyond what a slice can hold
  uint32_t at = oldlen + (writesep ? 1 : 0);
  bool sinbuffer = within(s.ptr, buffer, capacity);
  if (capacity >= newlen && (text.ptr == buffer || !sinbuffer)) {
    // In place: the text moves to the buffer's start only when the slice
    // does not lie in the buffer, so the move cannot clobber it.
    if (oldlen && text.ptr != buffer)
      memmove(buffer, text.ptr, oldlen);
    if (s.len)
      memmove(buffer + at, s.ptr, s.len);
    if (writesep)
      buffer[oldlen] = seps[separator];
  } else if (buffer != nullptr && text.ptr == buffer && !sinbuffer &&
             capacity != SMALL_BUFFER) {
    // the text stays at the buffer's start: the buffer grows in place
    uint32_t cap = newcapacity(capacity, newlen);
    buffer = util_resizetext(buffer, cap);
    capacity = cap;
    if (writesep)
      buffer[oldlen] = seps[separator];
    if (s.len)
      memcpy(buffer + at, s.ptr, s.len);
  } else {
    uint32_t cap = newcapacity(capacity, newlen);
    char *nb = newbuffer(cap);
    if (oldlen)
      memcpy(nb, text.ptr, oldlen);
    if (writesep)
      nb[oldlen] = seps[separator];
    if (s.len)
      memcpy(nb + at, s.ptr, s.len);
    // only now: the slice may have lain in the old buffer
    setbuffer(buffer, capacity, nb, cap);
  }
  text = DzSlice(buffer, (uint32_t)newlen);
  state = VS_STRING;
}

void DzValueHolder::appendinteger(int32_t n, int separator, bool first) {
  char tmp[16];
  int len = snprintf(tmp, sizeof tmp, "%d", n);
  append(DzSlice(tmp, (uint32_t)len), separator, first);
}

void DzValueHolder::replacerange(DzSlice s, uint32_t start, uint32_t end) {
  if (state == VS_NUMBER)
    numbertostring();
  if (state == VS_ARRAY)
    droparray();
  uint32_t oldlen = text.len;
  if (end > oldlen)
    end = oldlen;
  if (start > end)
    start = end;
  uint32_t taillen = oldlen - end;
  uint64_t newlen = (uint64_t)start + s.len + taillen;
  if (newlen > UINT32_MAX)
    return;
  bool sinbuffer = within(s.ptr, buffer, capacity);
  bool textinbuffer = within(text.ptr, buffer, capacity);
  if (capacity >= newlen && !sinbuffer &&
      (text.ptr == buffer || !textinbuffer)) {
    if (text.ptr == buffer) {
      if (taillen)
        memmove(buffer + start + s.len, buffer + end, taillen);
    } else {
      if (start)
        memcpy(buffer, text.ptr, start);
      if (taillen)
        memcpy(buffer + start + s.len, text.ptr + end, taillen);
    }
    if (s.len)
      memcpy(buffer + start, s.ptr, s.len);
  } else {
    uint32_t cap = newcapacity(capacity, newlen);
    char *nb = newbuffer(cap);
    if (start)
      memcpy(nb, text.ptr, start);
    if (s.len)
      memcpy(nb + start, s.ptr, s.len);
    if (taillen)
      memcpy(nb + start + s.len, text.ptr + end, taillen);
    setbuffer(buffer, capacity, nb, cap);
  }
  text = DzSlice(buffer, (uint32_t)newlen);
  state = VS_STRING;
}

char *DzValueHolder::appendfill(char fill, uint32_t n) {
  uint32_t oldlen = text.len;
  if ((uint64_t)oldlen + n > UINT32_MAX)
    n = UINT32_MAX - oldlen;
  growbuffer(oldlen + n, oldlen);
  memset(buffer + oldlen, fill, n);
  text = DzSlice(buffer, oldlen + n);
  return buffer + oldlen;
}

void DzValueHolder::insertfill(uint32_t offset, char fill, uint32_t n) {
  uint32_t oldlen = text.len;
  if (offset > oldlen)
    offset = oldlen;
  if ((uint64_t)oldlen + n > UINT32_MAX)
    n = UINT32_MAX - oldlen;
  growbuffer(oldlen + n, oldlen);
  if (oldlen > offset)
    memmove(buffer + offset + n, buffer + offset, oldlen - offset);
  memset(buffer + offset, fill, n);
  text = DzSlice(buffer, oldlen + n);
}

void DzValueHolder::setsubrange(uint32_t start, uint32_t end) {
  if (end > text.len)
    end = text.len;
  if (start > end)
    start = end;
  text = DzSlice(text.ptr ? text.ptr + start : nullptr, end - start);
  state = VS_STRING;
}

void DzValueHolder::dropprefix(uint32_t n) {
  if (n > text.len)
    n = text.len;
  text = DzSlice(text.ptr ? text.ptr + n : nullptr, text.len - n);
  state = VS_STRING;
}

bool DzValueHolder::inbuffer() const {
  return within(text.ptr, buffer, capacity);
}

void DzValueHolder::crtolf() {
  // Most text has neither a CR nor a NUL: nothing to change.
  if ((state == VS_STRING || state == VS_BOTH) &&
      (text.len == 0 || (memchr(text.ptr, '\r', text.len) == nullptr &&
                         memchr(text.ptr, '\0', text.len) == nullptr)))
    return;
  ownstring();
  uint32_t out = 0;
  for (uint32_t i = 0; i < text.len; i++) {
    char c = buffer[i];
    if (c == '\r') {
      if (i + 1 < text.len && buffer[i + 1] == '\n')
        i++;
      c = '\n';
    } else if (c == '\0') {
      c = ' ';
    }
    buffer[out++] = c;
  }
  text.len = out;
}

void DzValueHolder::lftocr() {
  if (state == VS_NUMBER)
    numbertostring();
  ownstring();
  for (uint32_t i = 0; i < text.len; i++)
    if (buffer[i] == '\n')
      buffer[i] = '\r';
  state = VS_STRING;
}
