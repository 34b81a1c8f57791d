#include "images/xbmreader.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "images/bytereader.h"
#include "objects/colors.h"

namespace {

constexpr size_t XBMLINE = 128;
constexpr size_t XPMLINE = 2048;

uint8_t reversebits(uint8_t b) {
  b = (uint8_t)((b & 0xf0) >> 4 | (b & 0x0f) << 4);
  b = (uint8_t)((b & 0xcc) >> 2 | (b & 0x33) << 2);
  return (uint8_t)((b & 0xaa) >> 1 | (b & 0x55) << 1);
}

int hexdigit(uint8_t c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = (uint8_t)(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The next number of the bits at in (hexadecimal, "0x" allowed, white
// space, line ends and an opening brace before it, one separator after
// it); what stands where a number should is passed over to the end of its
// line. False when the data end first.
bool nextbyte(DzByteReader &in, uint8_t &value) {
  while (in.next < in.end) {
    const uint8_t *p = in.next;
    while (p < in.end && (isspace(*p) || *p == '{'))
      p++;
    const uint8_t *q = p;
    bool negative = false;
    if (q < in.end && (*q == '-' || *q == '+'))
      negative = *q++ == '-';
    if (in.end - q >= 3 && q[0] == '0' && (q[1] | 0x20) == 'x' &&
        hexdigit(q[2]) >= 0)
      q += 2;
    uint64_t v = 0;
    const uint8_t *digits = q;
    for (int d; q < in.end && (d = hexdigit(*q)) >= 0; q++)
      v = v >= 0xffffffffu ? v : v * 16 + (uint64_t)d;
    if (q == digits) {
      const void *lf = memchr(p, '\n', (size_t)(in.end - p));
      in.next = lf != nullptr ? (const uint8_t *)lf + 1 : in.end;
      continue;
    }
    // the separator, unless the line ends there
    in.next = q < in.end && *q != '\n' ? q + 1 : q;
    value = (uint8_t)(negative ? 0 - v : v);
    return true;
  }
  return false;
}

}  // namespace

int img_importxbm(const uint8_t *data, size_t size, DzDecodedImage &image) {
  image.clear();
  DzByteReader in(data, size);
  std::string line;
  // A hot spot the file leaves out (or gives as -1) is the centre's.
  constexpr long NOHOT = LONG_MIN;
  long width = 0, height = 0, xhot = NOHOT, yhot = NOHOT;
  std::string name;
  for (;;) {
    size_t linestart = in.position();
    if (!in.line(line, XBMLINE) || (line[0] != '#' && width == 0))
      return IMG_FAILED;
    size_t space = line.rfind(' '), under = line.rfind('_');
    if (space == std::string::npos || under == std::string::npos)
      return IMG_FAILED;
    long value = atol(line.c_str() + space + 1);
    std::string suffix = line.substr(under + 1);
    if (suffix.compare(0, 5, "width") == 0) {
      width = value;
      std::string head = line.substr(0, under);
      size_t sp = head.rfind(' ');
      name = sp == std::string::npos ? head : head.substr(sp + 1);
    } else if (suffix.compare(0, 6, "height") == 0) {
      height = value;
    } else if (suffix.compare(0, 3, "hot") == 0) {
      if (value != -1) {
        std::string head = line.substr(0, under);
        size_t back = head.rfind('_');
        if (back != std::string::npos && head[back + 1] == 'x')
          xhot = value;
        else
          yhot = value;
      }
    } else if (suffix.compare(0, 3, "bit") == 0) {
      // The bits may begin on this line, after its brace.
      const uint8_t *from = data + linestart;
      const void *lf = memchr(from, '\n', size - linestart);
      size_t linelen = lf != nullptr ? (size_t)((const uint8_t *)lf - from)
                                     : size - linestart;
      const void *brace = memchr(from, '{', linelen);
      in.next = brace != nullptr ? (const uint8_t *)brace + 1
                : lf != nullptr  ? (const uint8_t *)lf + 1
                                 : in.end;
      break;
    }
  }
  size_t bytes = ((size_t)width + 7) / 8;
  // Every byte of the bits takes a character of the file at least.
  if (width <= 0 || height <= 0 || width > IMG_MAXSIZE ||
      height > IMG_MAXSIZE || bytes * (uint64_t)height > in.left() ||
      !image.allocate((uint32_t)width, (uint32_t)height))
    return IMG_FAILED;
  image.format = IMG_XBM;
  image.name = name;
  image.sethotspot(xhot != NOHOT ? xhot : width / 2,
                   yhot != NOHOT ? yhot : height / 2);
  std::vector<uint8_t> bits(bytes * height);
  for (uint8_t &b : bits) {
    uint8_t v;
    if (!nextbyte(in, v)) {
      image.clear();
      return IMG_FAILED;
    }
    // The file holds the leftmost pixel of a byte in its lowest bit.
    b = reversebits(v);
  }
  image.twoplanes = true;
  image.colors = {{0, 0, 0}, {65535, 65535, 65535}};
  image.indices.resize(image.count());
  size_t i = 0;
  for (long y = 0; y < height; y++)
    for (long x = 0; x < width; x++, i++) {
      bool black = img_maskbit(bits.data(), y * bytes, (uint32_t)x);
      image.indices[i] = black ? 0 : 1;
      image.pixels[i] = black ? 0xff000000u : 0xffffffffu;
    }
  return IMG_DONE;
}

bool img_parsexpmcolor(const std::string &text, uint32_t &rgb) {
  if (!text.empty() && text[0] == '#') {
    size_t digits = text.size() - 1;
    if (digits == 0 || digits % 3 != 0 || digits > 12)
      return false;
    for (size_t i = 1; i < text.size(); i++)
      if (!isxdigit((unsigned char)text[i]))
        return false;
    size_t n = digits / 3;
    rgb = 0;
    for (int c = 0; c < 3; c++) {
      unsigned long v = strtoul(text.substr(1 + c * n, n).c_str(), nullptr, 16);
      // Scaled to 8 bits from n hexadecimal digits.
      unsigned long most = (1ul << (4 * n)) - 1;
      rgb = rgb << 8 | (uint32_t)((v * 255 + most / 2) / most);
    }
    return true;
  }
  // A colour name, with or without its spaces.
  std::string key;
  for (char c : text)
    if (c != ' ')
      key += c;
  size_t lo = 0, hi = Dzncolornames;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int cmp = strcasecmp(Dzcolornames[mid].name, key.c_str());
    if (cmp == 0) {
      const DzColorNameRow &r = Dzcolornames[mid];
      rgb = (uint32_t)r.red << 16 | (uint32_t)r.green << 8 | r.blue;
      return true;
    }
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

namespace {

// The next line that does not begin a comment ("/*"); false at the end.
bool xpmline(DzByteReader &in, std::string &line) {
  if (!in.line(line, XPMLINE))
    return false;
  if (line.compare(0, 2, "/*") == 0 && !in.line(line, XPMLINE))
    return false;
  return true;
}

// Context keys from the lowest priority to the highest.
const char *const XPMKEYS[] = {"s", "m", "g4", "g", "c"};
int keyrank(const std::string &word) {
  for (int i = 0; i < 5; i++)
    if (word == XPMKEYS[i])
      return i;
  return -1;
}

// Pixels without a colour: the picture keeps them out of its mask.
constexpr uint32_t XPM_NONE = 0xffffffffu;

// The numbers an XPM file's values line gives.
struct XpmValues {
  long width = 0, height = 0, ncolors = 0, cpp = 0;

  // Keys of one to eight characters fold into a 64-bit number.
  uint64_t keyof(const char *p) const {
    uint64_t k = 0;
    for (long i = 0; i < cpp; i++)
      k = k << 8 | (uint8_t)p[i];
    return k;
  }
};

// The comment naming the format, the C declaration, an optional comment
// and the values line; false when any is missing or the values are out of
// bounds for the file.
bool xpmheader(DzByteReader &in, std::string &line, XpmValues &v) {
  char word[64];
  if (!in.line(line, XPMLINE) ||
      sscanf(line.c_str(), "/* %63s */", word) != 1 ||
      strncmp(word, "XPM", 3) != 0)
    return false;
  // The C declaration, const or not.
  if (!in.line(line, XPMLINE) ||
      (line.compare(0, 11, "static char") != 0 &&
       line.compare(0, 17, "static const char") != 0))
    return false;
  if (!in.line(line, XPMLINE))
    return false;
  if (line.compare(0, 2, "/*") == 0) {
    while (line.find("*/") == std::string::npos)
      if (!in.line(line, XPMLINE))
        return false;
    if (!in.line(line, XPMLINE))
      return false;
  }
  if (sscanf(line.c_str(), "\"%ld %ld %ld %ld", &v.width, &v.height, &v.ncolors,
             &v.cpp) != 4)
    return false;
  return v.width > 0 && v.height > 0 && v.ncolors > 0 && v.cpp >= 1 &&
         v.cpp <= 8 && v.width <= IMG_MAXSIZE && v.height <= IMG_MAXSIZE &&
         (uint64_t)v.ncolors <= in.left() &&
         (uint64_t)v.width * v.height * v.cpp <= in.left();
}

// The colour of a colour line's definition (the text after its key): the
// one of the highest-ranked kind it gives, XPM_NONE for None; false when
// the definition is broken or gives a symbolic name alone.
bool xpmdefinition(const std::string &definition, uint32_t &rgb) {
  std::string texts[5];
  int current = -1, best = -1;
  size_t at = 0;
  while (at < definition.size()) {
    while (at < definition.size() &&
           (definition[at] == ' ' || definition[at] == '\t'))
      at++;
    size_t end = at;
    while (end < definition.size() && definition[end] != ' ' &&
           definition[end] != '\t')
      end++;
    if (end == at)
      break;
    std::string w = definition.substr(at, end - at);
    at = end;
    int rank = keyrank(w);
    if (rank >= 0 && (current < 0 || !texts[current].empty())) {
      current = rank;
      best = rank > best ? rank : best;
      continue;
    }
    if (current < 0)
      return false;
    if (!texts[current].empty())
      texts[current] += ' ';
    texts[current] += w;
  }
  // A symbolic name alone gives no colour.
  if (best <= 0 || texts[best].empty())
    return false;
  if (strcasecmp(texts[best].c_str(), "None") == 0) {
    rgb = XPM_NONE;
    return true;
  }
  return img_parsexpmcolor(texts[best], rgb);
}

// The colour lines: each key's colour; transparent when one is None.
bool xpmcolours(DzByteReader &in, std::string &line, const XpmValues &v,
                std::unordered_map<uint64_t, uint32_t> &colours,
                bool &transparent) {
  for (long n = 0; n < v.ncolors; n++) {
    if (!xpmline(in, line))
      return false;
    size_t quote = line.find('"');
    size_t close = quote == std::string::npos ? std::string::npos
                                              : line.find('"', quote + 1);
    // The key, then the definition up to the closing quote.
    if (close == std::string::npos || close < quote + 1 + (size_t)v.cpp)
      return false;
    uint64_t key = v.keyof(line.c_str() + quote + 1);
    uint32_t rgb;
    if (!xpmdefinition(
            line.substr(quote + 1 + v.cpp, close - (quote + 1 + v.cpp)), rgb))
      return false;
    if (rgb == XPM_NONE)
      transparent = true;
    colours[key] = rgb;
  }
  return true;
}

// The pixel rows, each pixel's key looked up in the colours; false when a
// row is missing or a key names no colour.
bool xpmpixels(DzByteReader &in, std::string &line, const XpmValues &v,
               const std::unordered_map<uint64_t, uint32_t> &colours,
               bool transparent, DzDecodedImage &image) {
  size_t row = image.maskrow();
  size_t at = 0, close = 0;
  line.clear();
  for (long y = 0; y < v.height; y++)
    for (long x = 0; x < v.width; x++) {
      if (at + v.cpp > close) {
        size_t quote;
        if (!xpmline(in, line) ||
            (quote = line.find('"')) == std::string::npos ||
            (close = line.find('"', quote + 1)) == std::string::npos)
          return false;
        at = quote + 1;
      }
      auto found = colours.find(v.keyof(line.c_str() + at));
      at += v.cpp;
      // A key that names no colour fails the file.
      if (found == colours.end())
        return false;
      if (found->second == XPM_NONE)
        continue;
      image.pixels[y * v.width + x] = 0xff000000u | found->second;
      if (transparent)
        img_setmaskbit(image.mask.data(), y * row, (uint32_t)x, true);
    }
  return true;
}

}  // namespace

int img_importxpm(const uint8_t *data, size_t size, DzDecodedImage &image) {
  image.clear();
  DzByteReader in(data, size);
  std::string line;
  XpmValues v;
  std::unordered_map<uint64_t, uint32_t> colours;
  bool transparent = false;
  if (!xpmheader(in, line, v) ||
      !xpmcolours(in, line, v, colours, transparent) ||
      !image.allocate((uint32_t)v.width, (uint32_t)v.height))
    return IMG_FAILED;
  image.format = IMG_XPM;
  if (transparent)
    image.mask.assign(image.maskrow() * v.height, 0);
  if (!xpmpixels(in, line, v, colours, transparent, image)) {
    image.clear();
    return IMG_FAILED;
  }
  return IMG_DONE;
}
