#include "interpreter/textcodecs.h"

#include <algorithm>

namespace {

constexpr char BASE64[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t BASE64_LINE = 72;

// The value of each base64 character, -1 for any other byte.
struct DzBase64Values {
  int8_t value[256];
  constexpr DzBase64Values() : value() {
    for (int i = 0; i < 256; i++)
      value[i] = -1;
    for (int i = 0; i < 64; i++)
      value[(unsigned char)BASE64[i]] = (int8_t)i;
  }
};
constexpr DzBase64Values BASE64_VALUES;

}  // namespace

size_t util_base64_size(size_t n) {
  size_t chars = (n + 2) / 3 * 4;
  return chars + chars / BASE64_LINE;
}

void util_base64_encode_to(char *out, DzSlice s) {
  const unsigned char *p = (const unsigned char *)s.ptr;
  size_t column = 0;
  size_t whole = s.len - s.len % 3;
  for (size_t i = 0; i < whole; i += 3) {
    uint32_t group = (uint32_t)p[i] << 16 | (uint32_t)p[i + 1] << 8 | p[i + 2];
    out[0] = BASE64[group >> 18];
    out[1] = BASE64[(group >> 12) & 63];
    out[2] = BASE64[(group >> 6) & 63];
    out[3] = BASE64[group & 63];
    out += 4;
    column += 4;
    if (column == BASE64_LINE) {
      *out++ = '\n';
      column = 0;
    }
  }
  if (whole == s.len)
    return;
  // One or two bytes left: padded to four characters.
  bool two = s.len - whole == 2;
  uint32_t group = (uint32_t)p[whole] << 16;
  if (two)
    group |= (uint32_t)p[whole + 1] << 8;
  *out++ = BASE64[group >> 18];
  *out++ = BASE64[(group >> 12) & 63];
  *out++ = two ? BASE64[(group >> 6) & 63] : '=';
  *out++ = '=';
  if (column + 4 == BASE64_LINE)
    *out++ = '\n';
}

size_t util_base64_decode_to(char *out, DzSlice s) {
  char *start = out;
  uint32_t group = 0;
  int have = 0;
  const unsigned char *p = (const unsigned char *)s.ptr;
  const int8_t *values = BASE64_VALUES.value;
  for (size_t i = 0;; i++) {
    // Four valid characters at a group's start: three bytes at once.
    while (have == 0 && i + 4 <= s.len) {
      int a = values[p[i]], b = values[p[i + 1]], c = values[p[i + 2]],
          d = values[p[i + 3]];
      if ((a | b | c | d) < 0)
        break;
      uint32_t g = (uint32_t)a << 18 | (uint32_t)b << 12 | (uint32_t)c << 6 |
                   (uint32_t)d;
      out[0] = (char)(g >> 16);
      out[1] = (char)(g >> 8);
      out[2] = (char)g;
      out += 3;
      i += 4;
    }
    unsigned char c = i < s.len ? p[i] : 0;
    bool last = i >= s.len || c == '=' || c == 0;
    if (!last) {
      int v = values[c];
      if (v < 0)
        continue;
      group = group << 6 | (uint32_t)v;
      if (++have < 4)
        continue;
    } else {
      if (have == 0)
        break;
      group <<= 6 * (4 - have);
    }
    // Four characters give 3 bytes, three 2, two 1, a lone one none.
    if (have > 1)
      *out++ = (char)(group >> 16);
    if (have > 2)
      *out++ = (char)(group >> 8);
    if (have > 3)
      *out++ = (char)group;
    group = 0;
    have = 0;
    if (last)
      break;
  }
  return (size_t)(out - start);
}

std::string util_base64_encode(DzSlice s) {
  std::string out(util_base64_size(s.len), '\0');
  util_base64_encode_to(&out[0], s);
  return out;
}

std::string util_base64_decode(DzSlice s) {
  std::string out((size_t)s.len / 4 * 3 + 3, '\0');
  out.resize(util_base64_decode_to(&out[0], s));
  return out;
}

std::string util_url_encode(DzSlice s) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.len + s.len / 4 + 1);
  for (uint32_t i = 0; i < s.len; i++) {
    unsigned char c = (unsigned char)s.ptr[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' ||
                 c == '_';
    if (plain) {
      out += (char)c;
    } else if (c == ' ') {
      out += '+';
    } else if (c == '\n') {
      out += "%0D%0A";
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::string util_url_decode(DzSlice s) {
  std::string out;
  out.reserve(s.len);
  for (uint32_t i = 0; i < s.len; i++) {
    char c = s.ptr[i];
    if (c == '%') {
      int v = 0;
      for (int k = 0; k < 2; k++) {
        v <<= 4;
        if (i + 1 < s.len)
          v |= std::max(util_hexvalue(s.ptr[++i]), 0);  // a non-digit counts 0
      }
      if (v != '\r')
        out += (char)v;
    } else if (c == '+') {
      out += ' ';
    } else if (c == '\r') {
      out += '\n';
      if (i + 1 < s.len && s.ptr[i + 1] == '\n')
        i++;
    } else {
      out += c;
    }
  }
  return out;
}

int util_hexvalue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
