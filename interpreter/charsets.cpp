/*
 * Maps the engine's charset numbers to Windows charsets, language names and scripts, and converts
 * text between them and UTF-16 in host byte order. The two conversion functions at the end choose
 * the path: UTF-8 goes through the coders written here, Unicode is copied, and other sets go
 * through iconv by way of a temporary string, except that writing ANSI uses the Mac Roman byte
 * lookup. Lengths are in bytes throughout, also for UTF-16, and a destination size of 0 asks only
 * for the length needed.
 */
#include "interpreter/charsets.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/macroman.h"

struct DzLanguageRow {
  const char *name;
  uint16_t charset;
};

// Searched in order: a prefix finds the first row it begins.
static const DzLanguageRow languages[] = {
    {"ANSI", 0},        {"Arabic", 5},         {"Bulgarian", 9},
    {"Chinese", 3},     {"English", 0},        {"Greek", 12},
    {"Hebrew", 6},      {"Japanese", 2},       {"Korean", 4},
    {"Lithuanian", 16}, {"Polish", 11},        {"Roman", 1},
    {"Russian", 7},     {"SimpleChinese", 13}, {"Thai", 14},
    {"Turkish", 8},     {"Ukrainian", 10},     {"Unicode", 17},
    {"UTF8", 18},       {"Vietnamese", 15},    {"w", 17},
    {"*", 0},
};

struct DzWincharsetRow {
  uint16_t charset;
  uint16_t wincharset;
};

// Both directions take the first matching row, so the order matters where a number repeats: 178,
// 179 and 180 all read as charset 5, but charset 5 is written as 178.
static const DzWincharsetRow wincharsets[] = {
    {0, 0},   {0, 1},   {2, 128},  {3, 136}, {5, 178},  {5, 179}, {5, 180},
    {6, 177}, {6, 181}, {12, 161}, {4, 129}, {14, 222}, {7, 204}, {13, 134},
};

// Code-point ranges, first match wins; below 256 is 0, the rest 2.
struct DzScriptRange {
  // Both ends belong to the range.
  uint32_t first, last;
  uint16_t charset;
};

// U+0416 lies in 0x400 to 0x4FF and gives 7; U+0250 lies in no range and gives 2.
static const DzScriptRange scriptranges[] = {
    {0x100, 0x24F, 12},   {0x600, 0x6FF, 5},   {0x400, 0x4FF, 7},
    {0x370, 0x3FF, 12},   {0x590, 0x5FF, 6},   {0xE00, 0xE7F, 14},
    {0x1F00, 0x1FFF, 12}, {0xAC00, 0xD7A3, 4},
};

// iconv names of the engine sets (none: no converter).
static const char *const iconvnames[] = {
    "MACINTOSH", "MACINTOSH", "SHIFT_JIS", "BIG5",   "CP949",
    "CP1256",    "CP1255",    "CP1251",    "CP1254", "CP1251",
    "CP1251",    "CP1250",    "CP1253",    "GBK",    "TIS-620",
    "CP1258",    "CP1257",    nullptr,     "UTF-8",
};

uint16_t util_charset_from_wincharset(uint16_t wincharset) {
  for (const DzWincharsetRow &r : wincharsets)
    if (r.wincharset == wincharset)
      return r.charset;
  // An unknown number is not told apart from charset 0.
  return 0;
}

// Charsets without a row, such as 8, give 0.
uint16_t util_charset_to_wincharset(uint16_t charset) {
  for (const DzWincharsetRow &r : wincharsets)
    if (r.charset == charset)
      return r.wincharset;
  return 0;
}

uint16_t util_charset_from_language(const char *name) {
  if (name == nullptr)
    return 0;
  size_t n = strlen(name);
  // The length compared is that of the given name, without regard to case: "jap" finds Japanese.
  // Among several matches the earlier row wins, so "u" finds Ukrainian and not Unicode, while a
  // name longer than the row's never matches it.
  for (const DzLanguageRow &r : languages)
    if (strncasecmp(r.name, name, n) == 0)
      return r.charset;
  return 0;
}

// Aliases stand later in the table, so 0 gives "ANSI" and 17 gives "Unicode", not "*" or "w". The
// result is null for a number without a row.
const char *util_charset_to_language(uint16_t charset) {
  for (const DzLanguageRow &r : languages)
    if (r.charset == charset)
      return r.name;
  return nullptr;
}

uint16_t util_charset_of_codepoint(uint32_t codepoint) {
  if (codepoint < 256)
    return 0;
  for (const DzScriptRange &r : scriptranges)
    if (codepoint >= r.first && codepoint <= r.last)
      return r.charset;
  return 2;
}

// Gives -1 when there is no byte for the character, so callers must test the sign before narrowing
// to char.
int util_roman_byte(uint32_t codepoint) {
  // The currency sign was the old meaning of the byte that is the euro
  // sign now: taking it would change the character.
  return codepoint == 0xA4 ? -1 : sys_unicodetomacroman(codepoint);
}

int util_field_byte(uint32_t codepoint) {
  // The euro sign, U+20AC, gives -1 here although util_roman_byte has a byte for it.
  return codepoint < 256 ? util_roman_byte(codepoint) : -1;
}

// Decodes one UTF-8 character at src (n bytes left, n > 0): the code point
// (U+FFFD for malformed input) and the bytes it takes (at least 1).
static uint32_t decodeutf8(const uint8_t *src, size_t n, size_t &used) {
  uint8_t b = src[0];
  used = 1;
  if (b < 0x80)
    return b;
  size_t more;
  uint32_t cp, min;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. min is the
  // smallest code point that needs the length at hand.
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3, cp = b & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;  // a stray continuation or a byte UTF-8 never uses
  }
  for (size_t i = 1; i <= more; i++) {
    if (i >= n || (src[i] & 0xC0) != 0x80)
      return 0xFFFD;  // truncated: the bytes read so far are one bad char
    // E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
    cp = (cp << 6) | (src[i] & 0x3F);
    // Only accepted bytes are counted, so the byte that breaks a sequence is decoded afresh: E2 82
    // 41 gives one U+FFFD for two bytes, then "A".
    used = i + 1;
  }
  // Rejects overlong forms, values beyond Unicode and encoded surrogates; the whole sequence then
  // becomes a single U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  return cp;
}

size_t util_utf8_to_utf16(const char *src, size_t srclen, uint16_t *dest,
                          size_t destsize) {
  const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
  // An odd last byte of the destination stays unused.
  size_t units = 0, maxunits = destsize / 2;
  size_t i = 0;
  while (i < srclen) {
    size_t used;
    uint32_t cp = decodeutf8(s + i, srclen - i, used);
    size_t need = cp > 0xFFFF ? 2 : 1;
    if (destsize != 0) {
      // Units written earlier stay in dest, but the result 0 says that the conversion is not
      // complete. Empty input gives 0 too, so callers who need the difference measure first.
      if (units + need > maxunits)
        return 0;  // input left over
      if (need == 2) {
        // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
        cp -= 0x10000;
        dest[units] = (uint16_t)(0xD800 | (cp >> 10));
        dest[units + 1] = (uint16_t)(0xDC00 | (cp & 0x3FF));
      } else {
        dest[units] = (uint16_t)cp;
      }
    }
    units += need;
    i += used;
  }
  return units * 2;
}

size_t util_utf16_to_utf8(const uint16_t *src, size_t srclen, char *dest,
                          size_t destsize) {
  // srclen counts bytes, so an odd last byte is ignored.
  size_t nunits = srclen / 2, out = 0;
  for (size_t i = 0; i < nunits; i++) {
    uint32_t cp = src[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < nunits &&
        src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i consumes the
      // second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      i++;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a surrogate without its partner
    }
    uint8_t b[4];
    size_t n;
    if (cp < 0x80) {
      b[0] = (uint8_t)cp, n = 1;
    } else if (cp < 0x800) {
      // U+00E9 becomes C3 A9.
      b[0] = (uint8_t)(0xC0 | cp >> 6), b[1] = (uint8_t)(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      b[0] = (uint8_t)(0xE0 | cp >> 12);
      b[1] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
      b[2] = (uint8_t)(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      b[0] = (uint8_t)(0xF0 | cp >> 18);
      b[1] = (uint8_t)(0x80 | ((cp >> 12) & 0x3F));
      b[2] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
      b[3] = (uint8_t)(0x80 | (cp & 0x3F));
      n = 4;
    }
    if (destsize != 0) {
      if (out + n > destsize)
        return 0;
      memcpy(dest + out, b, n);
    }
    out += n;
  }
  return out;
}

// The iconv name of UTF-16 in host order.
static const char *hostutf16() {
  uint16_t probe = 1;
  uint8_t first;
  memcpy(&first, &probe, 1);
  // Naming the byte order also keeps iconv from putting a byte order mark before its output.
  return first == 1 ? "UTF-16LE" : "UTF-16BE";
}

// Converts through iconv into out; characters the target lacks become the
// substitute (when given) one at a time. False when there is no converter.
static bool iconvert(const char *from, const char *to, const char *src,
                     size_t srclen, std::string &out, const char *subst,
                     size_t substlen, size_t unit) {
  // iconv_open takes the target first, the reverse of this function's parameters.
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1)
    return false;
  out.clear();
  char buf[4096];
  char *in = const_cast<char *>(src);
  size_t left = srclen;
  while (left > 0) {
    char *o = buf;
    size_t room = sizeof buf;
    // iconv moves in forward and lowers left itself, so the next round continues where this one
    // stopped.
    size_t r = iconv(cd, &in, &left, &o, &room);
    out.append(buf, (size_t)(o - buf));
    // E2BIG only means that buf is full; what it holds has been appended, and the loop goes on
    // with an empty buffer. The skipped unit is 1 byte for multibyte sources and 2 for UTF-16, so
    // the input stays aligned to its code units.
    if (r == (size_t)-1 && errno != E2BIG) {
      // an unconvertible or malformed piece: substitute one unit, go on
      size_t skip = unit < left ? unit : left;
      in += skip;
      left -= skip;
      out.append(subst, substlen);
    }
  }
  char *o = buf;
  size_t room = sizeof buf;
  // A call without input makes iconv write out the closing shift sequence that a stateful encoding
  // may need.
  iconv(cd, nullptr, nullptr, &o, &room);
  out.append(buf, (size_t)(o - buf));
  iconv_close(cd);
  return true;
}

// The converted bytes into dest, their count out (with no dest, only the
// count); false, with none, when they do not fit.
static bool copyout(const std::string &out, void *dest, size_t destsize,
                    size_t &outlen) {
  outlen = out.size();
  if (destsize == 0)
    return true;
  if (out.size() > destsize) {
    outlen = 0;
    return false;
  }
  memcpy(dest, out.data(), out.size());
  return true;
}

bool util_multibyte_to_unicode(const char *src, size_t srclen, uint16_t *dest,
                               size_t destsize, size_t &outlen,
                               uint16_t charset) {
  outlen = 0;
  if (charset == CHARSET_UTF8) {
    // Measuring first lets a short destination be reported as false; the converter's own 0 would
    // look like empty text.
    size_t need = util_utf8_to_utf16(src, srclen, nullptr, 0);
    if (destsize != 0 && need > destsize)
      return false;
    outlen = destsize == 0 ? need
                           : util_utf8_to_utf16(src, srclen, dest, destsize);
    return true;
  }
  std::string out;
  if (charset == CHARSET_UNICODE) {
    out.assign(src, srclen & ~(size_t)1);
  } else {
    // iconvnames is indexed by charset number, so numbers past its end and entries without a name
    // are refused before iconv is tried.
    if (charset >= sizeof iconvnames / sizeof iconvnames[0] ||
        iconvnames[charset] == nullptr)
      return false;
    // The substitute must be in host order like the rest of the output, so it is passed as the two
    // bytes of a uint16_t.
    uint16_t fffd = 0xFFFD;
    if (!iconvert(iconvnames[charset], hostutf16(), src, srclen, out,
                  reinterpret_cast<const char *>(&fffd), 2, 1))
      return false;
  }
  return copyout(out, dest, destsize, outlen);
}

bool util_unicode_to_multibyte(const uint16_t *src, size_t srclen, char *dest,
                               size_t destsize, size_t &outlen,
                               uint16_t charset) {
  outlen = 0;
  if (charset == CHARSET_UTF8) {
    size_t need = util_utf16_to_utf8(src, srclen, nullptr, 0);
    if (destsize != 0 && need > destsize)
      return false;
    outlen = destsize == 0 ? need
                           : util_utf16_to_utf8(src, srclen, dest, destsize);
    return true;
  }
  if (charset == CHARSET_ANSI) {
    size_t n = srclen / 2, made = 0;
    // Unlike the other charsets, a full destination ends the loop with success, and outlen tells
    // how many characters were written.
    for (size_t i = 0; i < n && (destsize == 0 || made < destsize); i++) {
      int b = util_roman_byte(src[i]);
      // both halves of a surrogate pair make one character
      if (src[i] >= 0xD800 && src[i] <= 0xDBFF && i + 1 < n &&
          src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF)
        i++;
      // Without a destination the loop still runs through the text, so that pairs are counted as
      // one.
      if (destsize != 0)
        dest[made] = b < 0 ? '?' : (char)b;
      made++;
    }
    outlen = made;
    return true;
  }
  std::string out;
  if (charset == CHARSET_UNICODE) {
    out.assign(reinterpret_cast<const char *>(src), srclen & ~(size_t)1);
  } else {
    if (charset >= sizeof iconvnames / sizeof iconvnames[0] ||
        iconvnames[charset] == nullptr)
      return false;
    // The odd last byte is cut off, and each unit that cannot be converted is replaced by "?".
    if (!iconvert(hostutf16(), iconvnames[charset],
                  reinterpret_cast<const char *>(src), srclen & ~(size_t)1, out,
                  "?", 1, 2))
      return false;
  }
  return copyout(out, dest, destsize, outlen);
}
