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

// What a PNM header says: the kind (1 to 6), the size and the largest
// value, and where the samples start.
struct PnmHeader {
  int kind = 0;
  long width = 0, height = 0, maxval = 255;
  size_t at = 3;

  bool bitmap() const { return kind == 1 || kind == 4; }
};

// Reads the header from the first HEADERBYTES of the file; false when it
// is not a PNM file or its numbers are out of bounds.
bool pnmheader(const uint8_t *data, size_t size, PnmHeader &h) {
  size_t window = size < HEADERBYTES ? size : HEADERBYTES;
  const char *text = (const char *)data;
  if (window < 2 || text[0] != 'P' || text[1] < '1' || text[1] > '6')
    return false;
  h.kind = text[1] - '0';
  // Width, height and (but for bitmaps) the largest value; a place where
  // no number stands, such as a comment, is passed over to its line's end.
  long values[3] = {0, 0, 255};
  int wanted = h.bitmap() ? 2 : 3;
  size_t at = 3;
  for (int i = 0; i < wanted; i++)
    while (!number(text, window, &at, &values[i])) {
      // The magic number alone ends past the window: nothing to search.
      if (at >= window)
        return false;
      auto *lf = (const char *)memchr(text + at, '\n', window - at);
      if (lf == nullptr)
        return false;
      at = (size_t)(lf - text) + 1;
    }
  h.width = values[0];
  h.height = values[1];
  h.maxval = values[2];
  // A largest value of 0 would divide by zero; sizes must be positive.
  if (h.width <= 0 || h.height <= 0 || h.maxval <= 0 || h.maxval > 65535)
    return false;
  if (h.kind >= 4) {
    at++;
  } else {
    while (at < window && isspace((unsigned char)text[at]))
      at++;
  }
  h.at = at;
  return true;
}

// Reads the samples: pixels into the image, a bitmap's bits into bits;
// false when the file ends early or holds a broken number.
bool pnmsamples(DzByteReader &in, const PnmHeader &h, DzDecodedImage &image,
                std::vector<uint8_t> &bits) {
  size_t row = image.maskrow();
  size_t sample = h.maxval > 255 ? 2 : 1;
  PlainText plain(in);
  bool ok = true;
  for (long y = 0; ok && y < h.height; y++) {
    uint32_t *out = image.pixels.data() + y * h.width;
    if (h.kind == 4) {
      ok = in.read(bits.data() + y * row, row);
      continue;
    }
    for (long x = 0; ok && x < h.width; x++) {
      long v[3] = {0, 0, 0};
      char c;
      switch (h.kind) {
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
        for (int ch = 0; ok && ch < (h.kind == 5 ? 1 : 3); ch++) {
          uint8_t b[2] = {0, 0};
          ok = in.read(b, sample);
          v[ch] = sample == 2 ? b[0] << 8 | b[1] : b[0];
        }
        if (h.kind == 5)
          v[2] = v[1] = v[0];
      }
      out[x] = 0xff000000u | scale(v[0], h.maxval) << 16 |
               scale(v[1], h.maxval) << 8 | scale(v[2], h.maxval);
    }
  }
  return ok;
}

// A bitmap's picture in two colours: black where a bit is set, white
// elsewhere.
void pnmtwocolours(const std::vector<uint8_t> &bits, DzDecodedImage &image) {
  size_t row = image.maskrow();
  image.twoplanes = true;
  image.colors = {{0, 0, 0}, {65535, 65535, 65535}};
  image.indices.resize(image.count());
  size_t i = 0;
  for (uint32_t y = 0; y < image.height; y++)
    for (uint32_t x = 0; x < image.width; x++, i++) {
      bool black = img_maskbit(bits.data(), y * row, x);
      image.indices[i] = black ? 0 : 1;
      image.pixels[i] = black ? 0xff000000u : 0xffffffffu;
    }
}

}  // namespace

int img_importpnm(const uint8_t *data, size_t size, bool maskmode,
                  DzDecodedImage &image) {
  image.clear();
  PnmHeader h;
  if (!pnmheader(data, size, h) || (maskmode && !h.bitmap()))
    return IMG_FAILED;
  DzByteReader in(data, size);
  in.skip(h.at < size ? h.at : size);
  // Every pixel takes at least one byte of a plain file, and a raw file
  // holds every row: nothing is made before the file shows it can be.
  size_t sample = h.maxval > 255 ? 2 : 1;
  uint64_t w = (uint64_t)h.width, n = w * (uint64_t)h.height;
  uint64_t need = h.kind == 4   ? (w + 7) / 8 * (uint64_t)h.height
                  : h.kind == 5 ? n * sample
                  : h.kind == 6 ? n * 3 * sample
                                : n;
  if (need > in.left() ||
      !image.allocate((uint32_t)h.width, (uint32_t)h.height))
    return IMG_FAILED;
  image.format = IMG_PNM;
  std::vector<uint8_t> bits;
  if (h.bitmap())
    bits.assign(image.maskrow() * h.height, 0);
  if (!pnmsamples(in, h, image, bits)) {
    image.clear();
    return IMG_FAILED;
  }
  if (!h.bitmap())
    return IMG_DONE;
  if (maskmode) {
    image.pixels.clear();
    image.mask = std::move(bits);
    return IMG_DONE;
  }
  pnmtwocolours(bits, image);
  return IMG_DONE;
}
