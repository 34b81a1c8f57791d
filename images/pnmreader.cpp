#include "images/pnmreader.h"

#include <cctype>
#include <cstring>
#include <string>

#include "images/bytereader.h"

namespace {

constexpr size_t HEADERBYTES = 256;
// Plain pixels are read a whole line at a time: a line cut short would
// split a number in two.
constexpr size_t LINEBYTES = SIZE_MAX;

// A base-10 number at text[*at..end) after white space, as strtol reads
// one; false when there is none (nothing moves then).
bool number(const char *text, size_t end, size_t *at, long *value) {
  size_t i = *at;
  while (i < end && isspace((unsigned char)text[i]))
    i++;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  if (i >= end || !isdigit((unsigned char)text[i]))
    return false;
  long v = 0;
  for (; i < end && isdigit((unsigned char)text[i]); i++)
    v = v > 100000000 ? v : v * 10 + (text[i] - '0');
  *value = negative ? -v : v;
  *at = i;
  return true;
}

// The numbers of the pixels of plain files, taken line by line.
struct PlainText {
  DzByteReader &in;
  std::string line;
  size_t at = 0;

  explicit PlainText(DzByteReader &r) : in(r) {}

  // The next character that is not white space; false at the end.
  bool character(char *c) {
    for (;;) {
      while (at < line.size() && isspace((unsigned char)line[at]))
        at++;
      if (at < line.size()) {
        *c = line[at++];
        return true;
      }
      if (!in.line(line, LINEBYTES))
        return false;
      at = 0;
    }
  }
  // The next number; a line without one is passed over.
  bool next(long *value) {
    for (;;) {
      if (number(line.data(), line.size(), &at, value))
        return true;
      if (!in.line(line, LINEBYTES))
        return false;
      at = 0;
    }
  }
};

uint32_t scale(long v, long maxval) {
  if (v <= 0)
    return 0;
  long g = v * 255 / maxval;
  return g > 255 ? 255 : (uint32_t)g;
}

}  // namespace

int img_importpnm(const uint8_t *data, size_t size, bool maskmode,
                  DzDecodedImage &image) {
  image.clear();
  size_t window = size < HEADERBYTES ? size : HEADERBYTES;
  const char *text = (const char *)data;
  if (window < 2 || text[0] != 'P' || text[1] < '1' || text[1] > '6')
    return IMG_FAILED;
  int kind = text[1] - '0';
  bool bitmap = kind == 1 || kind == 4;
  if (maskmode && !bitmap)
    return IMG_FAILED;
  // Width, height and (but for bitmaps) the largest value; a place where
  // no number stands, such as a comment, is passed over to its line's end.
  long values[3] = {0, 0, 255};
  int wanted = bitmap ? 2 : 3;
  size_t at = 3;
  for (int i = 0; i < wanted; i++)
    while (!number(text, window, &at, &values[i])) {
      auto *lf = (const char *)memchr(text + at, '\n', window - at);
      if (at >= window || lf == nullptr)
        return IMG_FAILED;
      at = (size_t)(lf - text) + 1;
    }
  long width = values[0], height = values[1], maxval = values[2];
  // A largest value of 0 would divide by zero; sizes must be positive.
  if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 65535)
    return IMG_FAILED;
  if (kind >= 4) {
    at++;
  } else {
    while (at < window && isspace((unsigned char)text[at]))
      at++;
  }
  DzByteReader in(data, size);
  in.skip(at < size ? at : size);
  // Every pixel takes at least one byte of a plain file, and a raw file
  // holds every row: nothing is made before the file shows it can be.
  size_t sample = maxval > 255 ? 2 : 1;
  uint64_t need = kind == 4   ? ((uint64_t)width + 7) / 8 * height
                  : kind == 5 ? (uint64_t)width * height * sample
                  : kind == 6 ? (uint64_t)width * height * 3 * sample
                              : (uint64_t)width * height;
  if (need > in.left() || !image.allocate((uint32_t)width, (uint32_t)height))
    return IMG_FAILED;
  image.format = IMG_PNM;
  size_t row = image.maskrow();
  std::vector<uint8_t> bits;
  if (bitmap)
    bits.assign(row * height, 0);
  PlainText plain(in);
  bool ok = true;
  for (long y = 0; ok && y < height; y++) {
    uint32_t *out = image.pixels.data() + y * width;
    if (kind == 4) {
      ok = in.read(bits.data() + y * row, row);
      continue;
    }
    for (long x = 0; ok && x < width; x++) {
      long v[3] = {0, 0, 0};
      char c;
      switch (kind) {
      case 1:
        ok = plain.character(&c);
        if (ok && c == '1')
          img_setmaskbit(bits.data(), y * row, (uint32_t)x, true);
        break;
      case 2:
        ok = plain.next(&v[0]);
        v[2] = v[1] = v[0];
        break;
      case 3:
        ok = plain.next(&v[0]) && plain.next(&v[1]) && plain.next(&v[2]);
        break;
      default:
        for (int ch = 0; ok && ch < (kind == 5 ? 1 : 3); ch++) {
          uint8_t b[2] = {0, 0};
          ok = in.read(b, sample);
          v[ch] = sample == 2 ? b[0] << 8 | b[1] : b[0];
        }
        if (kind == 5)
          v[2] = v[1] = v[0];
      }
      out[x] = 0xff000000u | scale(v[0], maxval) << 16 |
               scale(v[1], maxval) << 8 | scale(v[2], maxval);
    }
  }
  if (!ok) {
    image.clear();
    return IMG_FAILED;
  }
  if (!bitmap)
    return IMG_DONE;
  if (maskmode) {
    image.pixels.clear();
    image.mask = std::move(bits);
    return IMG_DONE;
  }
  // Two colours: black where a bit is set, white elsewhere.
  image.twoplanes = true;
  image.colors = {{0, 0, 0}, {65535, 65535, 65535}};
  image.indices.resize(image.count());
  size_t i = 0;
  for (long y = 0; y < height; y++)
    for (long x = 0; x < width; x++, i++) {
      bool black = img_maskbit(bits.data(), y * row, (uint32_t)x);
      image.indices[i] = black ? 0 : 1;
      image.pixels[i] = black ? 0xff000000u : 0xffffffffu;
    }
  return IMG_DONE;
}
