#include "interpreter/textcodecs.h"

#include <algorithm>
#include <cstring>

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

// The two characters of each 12-bit value: half a group each.
struct DzBase64Pairs {
  char pair[4096][2];
  constexpr DzBase64Pairs() : pair() {
    for (int i = 0; i < 4096; i++) {
      pair[i][0] = BASE64[i >> 6];
      pair[i][1] = BASE64[i & 63];
    }
  }
};
constexpr DzBase64Pairs BASE64_PAIRS;

// The value of a character in each of a group's four places, shifted
// there; a byte outside the alphabet sets the top byte (INVALID).
const uint32_t INVALID = 0xFF000000u;
struct DzBase64Places {
  uint32_t place[4][256];
  constexpr DzBase64Places() : place() {
    for (int k = 0; k < 4; k++)
      for (int c = 0; c < 256; c++) {
        int v = BASE64_VALUES.value[c];
        place[k][c] = v < 0 ? INVALID : (uint32_t)v << (18 - 6 * k);
      }
  }
};
constexpr DzBase64Places BASE64_PLACES;

// The eight bytes at p as a big-endian number, and four bytes stored so.
inline uint64_t loadbe64(const unsigned char *p) {
  uint64_t w;
  memcpy(&w, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}
inline void storebe32(char *out, uint32_t w) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  w = __builtin_bswap32(w);
#endif
  memcpy(out, &w, 4);
}

// Writes the four characters of a group of three bytes.
inline void encodegroup(char *out, const unsigned char *p) {
  uint32_t group = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  memcpy(out, BASE64_PAIRS.pair[group >> 12], 2);
  memcpy(out + 2, BASE64_PAIRS.pair[group & 4095], 2);
}

// The three bytes of four characters at p, or a value with INVALID bits
// when one of them is outside the alphabet.
inline uint32_t decodegroup(const unsigned char *p) {
  const DzBase64Places &t = BASE64_PLACES;
  return t.place[0][p[0]] | t.place[1][p[1]] | t.place[2][p[2]] |
         t.place[3][p[3]];
}

// Writes the three bytes of a decoded group.
inline void putgroup(char *out, uint32_t g) {
  out[0] = (char)(g >> 16);
  out[1] = (char)(g >> 8);
  out[2] = (char)g;
}

}  // namespace

size_t util_base64_size(size_t n) {
  size_t chars = (n + 2) / 3 * 4;
  return chars + chars / BASE64_LINE;
}

void util_base64_encode_to(char *out, DzSlice s) {
  const unsigned char *p = (const unsigned char *)s.ptr;
  size_t whole = s.len - s.len % 3;
  const size_t linebytes = BASE64_LINE / 4 * 3;
  size_t i = 0;
  // Whole lines, two groups from each eight bytes read (the last two of
  // them belong to the next pair), then what is left group by group.
  for (; i + linebytes + 2 <= s.len && i + linebytes <= whole; i += linebytes) {
    for (size_t j = 0; j < linebytes; j += 6, out += 8) {
      uint64_t w = loadbe64(p + i + j);
      uint32_t a = (uint32_t)(w >> 40), b = (uint32_t)(w >> 16) & 0xFFFFFF;
      memcpy(out, BASE64_PAIRS.pair[a >> 12], 2);
      memcpy(out + 2, BASE64_PAIRS.pair[a & 4095], 2);
      memcpy(out + 4, BASE64_PAIRS.pair[b >> 12], 2);
      memcpy(out + 6, BASE64_PAIRS.pair[b & 4095], 2);
    }
    *out++ = '\n';
  }
  for (; i + linebytes <= whole; i += linebytes) {
    for (size_t j = 0; j < linebytes; j += 3, out += 4)
      encodegroup(out, p + i + j);
    *out++ = '\n';
  }
  size_t column = 0;
  for (; i < whole; i += 3, out += 4, column += 4)
    encodegroup(out, p + i);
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
  const size_t linechars = BASE64_LINE + 1;
  for (size_t i = 0;; i++) {
    // A whole line as the encoder writes it: its groups are written
    // before they are checked, and written again one by one below when
    // one is not whole. Each group stores four bytes, the last of them
    // overwritten by the next group or lying in the room a decoding has
    // beyond its bytes (three for every four characters read, and three).
    while (have == 0 && i + linechars <= s.len && p[i + BASE64_LINE] == '\n') {
      uint32_t bad = 0;
      char *o = out;
      for (const unsigned char *q = p + i; q < p + i + BASE64_LINE;
           q += 4, o += 3) {
        uint32_t g = decodegroup(q);
        bad |= g;
        storebe32(o, g << 8);
      }
      if (bad & INVALID)
        break;
      out = o;
      i += linechars;
    }
    // Four valid characters at a group's start: three bytes at once.
    while (have == 0 && i + 4 <= s.len) {
      uint32_t g = decodegroup(p + i);
      if (g & INVALID)
        break;
      putgroup(out, g);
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
