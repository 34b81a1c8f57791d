#include "platform/macroman.h"

#include "interpreter/valueholder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Code points of the Mac OS Roman bytes 0x80-0xFF (Apple's mapping: 0xDB is
// the euro sign, 0xF0 the Apple logo in the private use area).
constexpr uint16_t macroman_high[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80-87
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88-8F
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90-97
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98-9F
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0-A7
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8-AF
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0-B7
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8-BF
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0-C7
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8-CF
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0-D7
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8-DF
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0-E7
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8-EF
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0-F7
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8-FF
};

// Look-alikes taken on the way in: code point, Mac OS Roman byte.
constexpr std::pair<uint16_t, uint8_t> macroman_loose[] = {
    {0x00A4, 0xDB},  // currency sign, the old meaning of 0xDB
    {0x0394, 0xC6},  // Greek capital delta for the increment sign
    {0x03BC, 0xB5},  // Greek small mu for the micro sign
    {0x2126, 0xBD},  // ohm sign for Greek capital omega
    {0xE01E, 0xF0},  // another private-use Apple logo
};

// A code point and its Mac OS Roman byte.
struct Reverse {
  uint16_t cp;
  uint8_t byte;
};
using ReverseTable = std::array<Reverse, 128 + 5>;

// Code point to byte for the high half, sorted by code point (no code
// point is there twice).
constexpr ReverseTable makereverse() {
  ReverseTable t{};
  size_t k = 0;
  for (int i = 0; i < 128; i++)
    t[k++] = {macroman_high[i], (uint8_t)(0x80 + i)};
  for (const auto &p : macroman_loose)
    t[k++] = {p.first, p.second};
  for (size_t i = 1; i < t.size(); i++)
    for (size_t j = i; j > 0 && t[j].cp < t[j - 1].cp; j--) {
      Reverse r = t[j];
      t[j] = t[j - 1];
      t[j - 1] = r;
    }
  return t;
}
constexpr ReverseTable reversetable = makereverse();

// Decodes one UTF-8 character at s[0..n); answers its length (1 for a
// malformed byte, with cp set to -1). Overlong forms, surrogates and values
// above U+10FFFF are malformed. A sequence that is well formed as far as
// it goes but runs past n is malformed too, and *missing (when asked) says
// how many bytes it lacks.
size_t utf8_decode(const unsigned char *s, size_t n, int32_t &cp,
                   size_t *missing = nullptr) {
  unsigned char c = s[0];
  cp = -1;
  if (missing)
    *missing = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  uint32_t v, min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 1;
  }
  size_t have = len < n ? len : n;
  for (size_t i = 1; i < have; i++) {
    if ((s[i] & 0xC0) != 0x80)
      return 1;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if (have < len) {
    // The second byte of E0, ED, F0 and F4 sequences is narrower: a
    // prefix that can never finish well is malformed already.
    bool dead = have >= 2 &&
                ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F) ||
                 (c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F));
    if (missing && !dead)
      *missing = len - have;
    return 1;
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
    return 1;
  cp = (int32_t)v;
  return len;
}

// The first byte above 127, or n when the text is ASCII.
size_t firsthigh(const char *s, size_t n) {
  // Eight bytes at a time up to the word holding the first high one.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull)
      break;
  }
  for (; i < n; i++)
    if ((unsigned char)s[i] >= 0x80)
      return i;
  return n;
}

}  // namespace

uint32_t sys_macromantounicode(uint8_t c) {
  return c < 0x80 ? c : macroman_high[c - 0x80];
}

int sys_unicodetomacroman(uint32_t cp) {
  if (cp < 0x80)
    return (int)cp;
  if (cp > 0xFFFF)
    return -1;
  const ReverseTable &t = reversetable;
  auto it = std::lower_bound(
      t.begin(), t.end(), (uint16_t)cp,
      [](const Reverse &r, uint16_t c) { return r.cp < c; });
  if (it != t.end() && it->cp == cp)
    return it->byte;
  return -1;
}

size_t sys_macromantoutf8(const char *src, size_t n, char *dst, size_t cap) {
  size_t out = 0;
  for (size_t i = 0; i < n; i++) {
    uint32_t cp = sys_macromantounicode((uint8_t)src[i]);
    char tmp[3];
    size_t len;
    if (cp < 0x80) {
      tmp[0] = (char)cp, len = 1;
    } else if (cp < 0x800) {
      tmp[0] = (char)(0xC0 | (cp >> 6));
      tmp[1] = (char)(0x80 | (cp & 0x3F));
      len = 2;
    } else {
      tmp[0] = (char)(0xE0 | (cp >> 12));
      tmp[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
      tmp[2] = (char)(0x80 | (cp & 0x3F));
      len = 3;
    }
    if (cap - out < len)
      break;
    for (size_t k = 0; k < len; k++)
      dst[out++] = tmp[k];
  }
  return out;
}

size_t sys_utf8tomacroman(const char *src, size_t n, char *dst, size_t cap) {
  const unsigned char *s = (const unsigned char *)src;
  size_t out = 0, i = 0;
  while (i < n && out < cap) {
    int32_t cp;
    i += utf8_decode(s + i, n - i, cp);
    int b = cp < 0 ? -1 : sys_unicodetomacroman((uint32_t)cp);
    dst[out++] = b < 0 ? '?' : (char)b;
  }
  return out;
}

std::string sys_macromantoutf8(std::string_view text) {
  std::string out(text.size() * 3, '\0');
  out.resize(sys_macromantoutf8(text.data(), text.size(), &out[0], out.size()));
  return out;
}

std::string sys_utf8tomacroman(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(sys_utf8tomacroman(text.data(), text.size(), &out[0], out.size()));
  return out;
}

bool sys_isutf8(const char *s, size_t n) {
  const unsigned char *p = (const unsigned char *)s;
  size_t i = firsthigh(s, n);
  while (i < n) {
    if (p[i] < 0x80) {
      i++;
      continue;
    }
    int32_t cp;
    i += utf8_decode(p + i, n - i, cp);
    if (cp < 0)
      return false;
  }
  return true;
}

size_t sys_textfromsystem(char *text, size_t n) {
  size_t first = firsthigh(text, n);
  if (first == n || !sys_isutf8(text + first, n - first))
    return n;
  // Mac OS Roman never takes more bytes than UTF-8: convert in place.
  return first +
         sys_utf8tomacroman(text + first, n - first, text + first, n - first);
}

void sys_textfromsystem(std::string &text) {
  if (!text.empty())
    text.resize(sys_textfromsystem(&text[0], text.size()));
}

void sys_textfromsystem(DzValueHolder &holder) {
  if (holder.state != VS_STRING && holder.state != VS_BOTH)
    return;
  if (holder.text.len == 0 ||
      firsthigh(holder.text.ptr, holder.text.len) == holder.text.len)
    return;
  holder.ownstring();
  holder.text.len = (uint32_t)sys_textfromsystem(holder.buffer,
                                                 holder.text.len);
  holder.state = VS_STRING;
}

std::string sys_texttosystem(std::string_view text) {
  if (firsthigh(text.data(), text.size()) == text.size())
    return std::string(text);
  return sys_macromantoutf8(text);
}

DzSlice sys_texttosystem(DzSlice text, std::string &store) {
  if (text.len == 0 || firsthigh(text.ptr, text.len) == text.len)
    return text;
  store = sys_macromantoutf8(std::string_view(text.ptr, text.len));
  return DzSlice(store.data(), (uint32_t)store.size());
}

size_t sys_utf8scan(const char *s, size_t n, size_t &chars, size_t &pending) {
  const unsigned char *p = (const unsigned char *)s;
  size_t i = 0;
  pending = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      i++, chars++;
      continue;
    }
    int32_t cp;
    size_t missing;
    size_t len = utf8_decode(p + i, n - i, cp, &missing);
    if (missing != 0) {
      pending = missing;
      break;
    }
    i += len, chars++;
  }
  return i;
}

// ---- Case and collation -------------------------------------------------------

namespace {

// The letters of Mac OS Roman above 127: byte, base letter (lower case),
// accent rank (1 acute, 2 grave, 3 circumflex, 4 diaeresis, 5 tilde,
// 6 ring, 7 cedilla, 8 stroke, 9 joined letters, 10 dotless) and the byte
// of the other case (0 when none).
struct RomanLetter {
  uint8_t byte, base, accent, other;
};
constexpr RomanLetter romanletters[] = {
    {0x80, 'a', 4, 0x8a}, {0x81, 'a', 6, 0x8c}, {0x82, 'c', 7, 0x8d},
    {0x83, 'e', 1, 0x8e}, {0x84, 'n', 5, 0x96}, {0x85, 'o', 4, 0x9a},
    {0x86, 'u', 4, 0x9f}, {0x87, 'a', 1, 0xe7}, {0x88, 'a', 2, 0xcb},
    {0x89, 'a', 3, 0xe5}, {0x8a, 'a', 4, 0x80}, {0x8b, 'a', 5, 0xcc},
    {0x8c, 'a', 6, 0x81}, {0x8d, 'c', 7, 0x82}, {0x8e, 'e', 1, 0x83},
    {0x8f, 'e', 2, 0xe9}, {0x90, 'e', 3, 0xe6}, {0x91, 'e', 4, 0xe8},
    {0x92, 'i', 1, 0xea}, {0x93, 'i', 2, 0xed}, {0x94, 'i', 3, 0xeb},
    {0x95, 'i', 4, 0xec}, {0x96, 'n', 5, 0x84}, {0x97, 'o', 1, 0xee},
    {0x98, 'o', 2, 0xf1}, {0x99, 'o', 3, 0xef}, {0x9a, 'o', 4, 0x85},
    {0x9b, 'o', 5, 0xcd}, {0x9c, 'u', 1, 0xf2}, {0x9d, 'u', 2, 0xf4},
    {0x9e, 'u', 3, 0xf3}, {0x9f, 'u', 4, 0x86}, {0xa7, 's', 9, 0},
    {0xae, 'a', 9, 0xbe}, {0xaf, 'o', 8, 0xbf}, {0xbe, 'a', 9, 0xae},
    {0xbf, 'o', 8, 0xaf}, {0xcb, 'a', 2, 0x88}, {0xcc, 'a', 5, 0x8b},
    {0xcd, 'o', 5, 0x9b}, {0xce, 'o', 9, 0xcf}, {0xcf, 'o', 9, 0xce},
    {0xd8, 'y', 4, 0xd9}, {0xd9, 'y', 4, 0xd8}, {0xde, 'f', 9, 0},
    {0xdf, 'f', 9, 0},    {0xe5, 'a', 3, 0x89}, {0xe6, 'e', 3, 0x90},
    {0xe7, 'a', 1, 0x87}, {0xe8, 'e', 4, 0x91}, {0xe9, 'e', 2, 0x8f},
    {0xea, 'i', 1, 0x92}, {0xeb, 'i', 3, 0x94}, {0xec, 'i', 4, 0x95},
    {0xed, 'i', 2, 0x93}, {0xee, 'o', 1, 0x97}, {0xef, 'o', 3, 0x99},
    {0xf1, 'o', 2, 0x98}, {0xf2, 'u', 1, 0x9c}, {0xf3, 'u', 3, 0x9e},
    {0xf4, 'u', 2, 0x9d}, {0xf5, 'i', 10, 0},
};

// The capitals among those bytes.
constexpr uint8_t romancapitals[] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0xae, 0xaf, 0xcb,
    0xcc, 0xcd, 0xce, 0xd9, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xeb, 0xec, 0xed, 0xee, 0xef, 0xf1, 0xf2, 0xf3, 0xf4};

// The case and sort tables, made at compile time.
struct Collation {
  uint8_t lower[256] = {}, upper[256] = {};
  uint16_t primary[256] = {};
  uint8_t secondary[256] = {}, tertiary[256] = {};
  constexpr Collation() {
    for (int c = 0; c < 256; c++) {
      lower[c] = upper[c] = (uint8_t)c;
      secondary[c] = tertiary[c] = 0;
      // signs keep their byte order, before digits, before letters
      primary[c] = (uint16_t)c;
    }
    for (int c = '0'; c <= '9'; c++)
      primary[c] = (uint16_t)(300 + c - '0');
    for (int c = 'a'; c <= 'z'; c++) {
      primary[c] = primary[c - 32] = (uint16_t)(400 + c - 'a');
      upper[c] = (uint8_t)(c - 32);
      lower[c - 32] = (uint8_t)c;
      tertiary[c - 32] = 1;
    }
    for (const RomanLetter &l : romanletters) {
      primary[l.byte] = (uint16_t)(400 + l.base - 'a');
      secondary[l.byte] = l.accent;
    }
    for (uint8_t c : romancapitals)
      tertiary[c] = 1;
    for (const RomanLetter &l : romanletters)
      if (l.other) {
        if (tertiary[l.byte])
          lower[l.byte] = l.other;
        else
          upper[l.byte] = l.other;
      }
  }
};

constexpr Collation collation;

}  // namespace

uint8_t sys_macromanlower(uint8_t c) { return collation.lower[c]; }
uint8_t sys_macromanupper(uint8_t c) { return collation.upper[c]; }

int sys_macromancompare(const char *a, size_t na, const char *b, size_t nb) {
  const Collation &t = collation;
  const uint8_t *x = (const uint8_t *)a, *y = (const uint8_t *)b;
  size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; i++)
    if (t.primary[x[i]] != t.primary[y[i]])
      return t.primary[x[i]] < t.primary[y[i]] ? -1 : 1;
  if (na != nb)
    return na < nb ? -1 : 1;
  for (size_t i = 0; i < n; i++)
    if (t.secondary[x[i]] != t.secondary[y[i]])
      return t.secondary[x[i]] < t.secondary[y[i]] ? -1 : 1;
  for (size_t i = 0; i < n; i++)
    if (t.tertiary[x[i]] != t.tertiary[y[i]])
      return t.tertiary[x[i]] < t.tertiary[y[i]] ? -1 : 1;
  int r = n ? memcmp(a, b, n) : 0;
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
