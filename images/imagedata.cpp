// The image's pixel data: the run-length forms of the stored data, storing
// pixels (compress) and restoring them (decompress), the colour reduction
// that reads the pixmaps back, and the open, close and reopen steps that
// move an image between stored data and pixmaps.
//
// Pixmaps of the display hold one host-order word per pixel, 0xFFRRGGBB;
// the stored true-colour runs hold 0xAARRGGBB most significant byte first.
#include <algorithm>
#include <cstring>

#include "images/decodedimage.h"
#include "images/gifdecoder.h"
#include "images/gifencoder.h"
#include "images/image.h"
#include "images/imageimport.h"
#include "images/jpegcodec.h"
#include "images/pngcodec.h"
#include "interpreter/globalprops.h"
#include "objects/app.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace {

constexpr uint32_t WHITE = 0xffffffffu;
// The compression codes of paintCompression (GIF, 4, is told by its flag).
constexpr uint16_t RLE = 6, JPEG = 5, PNG = 7;

DzBitmap *newbitmap(uint16_t depth, uint16_t w, uint16_t h, uint8_t fill) {
  return Dzscreen->createimage(depth, w, h, true, fill);
}

uint32_t *row32(DzBitmap *b, uint32_t y) {
  return (uint32_t *)(b->data + (size_t)y * b->bytesperrow);
}

const uint32_t *row32(const DzBitmap *b, uint32_t y) {
  return (const uint32_t *)(b->data + (size_t)y * b->bytesperrow);
}

bool bit(const DzBitmap *b, uint32_t x, uint32_t y) {
  return (b->data[(size_t)y * b->bytesperrow + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void setbit(DzBitmap *b, uint32_t x, uint32_t y) {
  b->data[(size_t)y * b->bytesperrow + (x >> 3)] |= (uint8_t)(0x80 >> (x & 7));
}

// The row length of the stored 1-bit runs: whole 32-bit words.
size_t paddedrow(uint32_t width) { return ((size_t)width + 31) / 32 * 4; }

uint32_t rgbof(const DzColor &c) {
  return (uint32_t)(c.red >> 8) << 16 | (uint32_t)(c.green >> 8) << 8 |
         (c.blue >> 8);
}

}  // namespace

// ---- Run-length forms --------------------------------------------------------

void DzImage::rleencode(const uint8_t *in, size_t length,
                        std::vector<uint8_t> &out) {
  out.clear();
  out.reserve(length + length / 2 + 2);
  size_t i = 0;
  while (i < length) {
    if (i + 1 < length && in[i] == in[i + 1]) {
      size_t n = 2;
      while (i + n < length && n < 127 && in[i + n] == in[i])
        n++;
      out.push_back((uint8_t)(0x80 | n));
      out.push_back(in[i]);
      i += n;
      continue;
    }
    size_t n = 1;
    while (i + n < length && n < 127 &&
           !(i + n + 1 < length && in[i + n] == in[i + n + 1]))
      n++;
    out.push_back((uint8_t)n);
    out.insert(out.end(), in + i, in + i + n);
    i += n;
  }
}

void DzImage::rledecode(const uint8_t *block, size_t size, uint8_t *dest,
                        size_t destsize) {
  size_t i = 0, o = 0;
  while (i < size && o < destsize) {
    uint8_t c = block[i++];
    size_t n = c & 0x7f;
    if (c & 0x80) {
      if (i >= size)
        break;
      uint8_t v = block[i++];
      n = std::min(n, destsize - o);
      memset(dest + o, v, n);
      o += n;
    } else {
      n = std::min({n, size - i, destsize - o});
      memcpy(dest + o, block + i, n);
      i += c & 0x7f;
      o += n;
    }
  }
}

namespace {

// The 32-bit runs of count words, written from o on when o is set; answers
// their length.
size_t rle32(const uint8_t *in, size_t count, uint8_t *o) {
  size_t length = 0;
  auto word = [in](size_t k) {
    uint32_t v;
    memcpy(&v, in + k * 4, 4);
    return v;
  };
  auto put = [&o](uint32_t v) {
    if (o == nullptr)
      return;
    o[0] = (uint8_t)(v >> 24);
    o[1] = (uint8_t)(v >> 16);
    o[2] = (uint8_t)(v >> 8);
    o[3] = (uint8_t)v;
    o += 4;
  };
  auto counter = [&o](size_t n) {
    if (o != nullptr)
      *o++ = (uint8_t)n;
  };
  size_t i = 0;
  while (i < count) {
    if (i + 1 < count && word(i) == word(i + 1)) {
      size_t n = 2;
      uint32_t v = word(i);
      while (i + n < count && n < 127 && word(i + n) == v)
        n++;
      counter(0x80 | n);
      put(v);
      length += 5;
      i += n;
      continue;
    }
    // A literal never takes the last pixel of the input.
    size_t n = 1;
    while (i + n < count - 1 && n < 127 && word(i + n) != word(i + n + 1))
      n++;
    counter(n);
    for (size_t k = 0; k < n; k++)
      put(word(i + k));
    length += 1 + 4 * n;
    i += n;
  }
  return length;
}

}  // namespace

void DzImage::rleencode32(const uint8_t *in, size_t length,
                          std::vector<uint8_t> &out) {
  // Measured first, then written into a buffer of that size.
  size_t count = length / 4;
  out.clear();
  out.resize(rle32(in, count, nullptr));
  rle32(in, count, out.data());
}

// A 32-bit picture's rows as one run-length block, the rows joined first
// where the picture pads them.
std::vector<uint8_t> DzImage::encoderows32(const DzBitmap *screen) {
  uint32_t w = screen->width, h = screen->height;
  std::vector<uint8_t> block;
  if (screen->bytesperrow == w * 4) {
    rleencode32(screen->data, (size_t)w * h * 4, block);
    return block;
  }
  std::vector<uint8_t> words((size_t)w * h * 4);
  for (uint32_t y = 0; y < h; y++)
    memcpy(&words[(size_t)y * w * 4], row32(screen, y), (size_t)w * 4);
  rleencode32(words.data(), words.size(), block);
  return block;
}

void DzImage::rledecode32(const uint8_t *block, size_t size, uint32_t *dest,
                          size_t count) {
  size_t i = 0, o = 0;
  auto get = [block](size_t k) {
    return (uint32_t)block[k] << 24 | (uint32_t)block[k + 1] << 16 |
           (uint32_t)block[k + 2] << 8 | block[k + 3];
  };
  while (i < size && o < count) {
    uint8_t c = block[i++];
    size_t n = c & 0x7f;
    if (c & 0x80) {
      if (i + 4 > size)
        break;
      uint32_t v = get(i);
      i += 4;
      for (; n > 0 && o < count; n--)
        dest[o++] = v;
    } else {
      for (; n > 0 && o < count && i + 4 <= size; n--, i += 4)
        dest[o++] = get(i);
      if (n > 0)
        break;
    }
  }
}

void DzImage::compressbitmap(const DzBitmap *b, std::vector<uint8_t> &out) {
  size_t row = paddedrow(b->width);
  std::vector<uint8_t> rows(row * b->height, 0);
  size_t take = std::min<size_t>(row, b->bytesperrow);
  for (uint32_t y = 0; y < b->height; y++)
    memcpy(&rows[y * row], b->data + (size_t)y * b->bytesperrow, take);
  // Bits beyond the width are never stored.
  if (b->width % 8 != 0)
    for (uint32_t y = 0; y < b->height; y++)
      rows[y * row + b->width / 8] &= (uint8_t)(0xff00 >> (b->width % 8));
  for (uint32_t y = 0; y < b->height; y++)
    for (size_t k = (b->width + 7) / 8; k < row; k++)
      rows[y * row + k] = 0;
  rleencode(rows.data(), rows.size(), out);
}

void DzImage::rledecodebitmap(const uint8_t *block, size_t size, DzBitmap *b) {
  size_t row = paddedrow(b->width);
  std::vector<uint8_t> rows(row * b->height, 0);
  rledecode(block, size, rows.data(), rows.size());
  size_t take = std::min<size_t>(row, b->bytesperrow);
  for (uint32_t y = 0; y < b->height; y++)
    memcpy(b->data + (size_t)y * b->bytesperrow, &rows[y * row], take);
}

// ---- Colour reduction ----------------------------------------------------------

namespace {

// Whether the pixels shown (where the mask, when given, is set) hold more
// than 256 colours.
bool manycolours(const DzBitmap *source, const DzBitmap *mask) {
  uint32_t seen[512];
  bool used[512] = {false};
  uint32_t distinct = 0;
  for (uint32_t y = 0; y < source->height && distinct <= 256; y++) {
    const uint32_t *src = row32(source, y);
    for (uint32_t x = 0; x < source->width && distinct <= 256; x++) {
      if (mask != nullptr && !bit(mask, x, y))
        continue;
      uint32_t v = src[x] & 0xffffff, k = (v * 2654435761u) >> 23;
      while (used[k] && seen[k] != v)
        k = (k + 1) & 511;
      if (!used[k]) {
        used[k] = true;
        seen[k] = v;
        distinct++;
      }
    }
  }
  return distinct > 256;
}

// The colour table of the pixels shown, each colour in the order first
// met, and (into indices when given) each pixel's index, 0 where hidden;
// false at the 257th colour.
bool indexcolours(const DzBitmap *source, const DzBitmap *mask,
                  DzBitmap *indices, DzColor *table, uint16_t &count) {
  count = 0;
  std::vector<std::vector<std::pair<uint32_t, uint8_t>>> chains(719);
  for (uint32_t y = 0; y < source->height; y++) {
    const uint32_t *src = row32(source, y);
    for (uint32_t x = 0; x < source->width; x++) {
      uint32_t index = 0;
      if (mask == nullptr || bit(mask, x, y)) {
        uint32_t v = src[x] & 0xffffff;
        auto &chain = chains[v % 719];
        auto it = std::find_if(chain.begin(), chain.end(),
                               [v](const std::pair<uint32_t, uint8_t> &n) {
                                 return n.first == v;
                               });
        if (it != chain.end()) {
          index = it->second;
        } else if (count < 256) {
          DzColor &c = table[count];
          c.pixel = v;
          c.red = (uint16_t)(((v >> 16) & 0xff) * 257);
          c.green = (uint16_t)(((v >> 8) & 0xff) * 257);
          c.blue = (uint16_t)((v & 0xff) * 257);
          c.flags = DZ_COLOR_RGB;
          chain.insert(chain.begin(), {v, (uint8_t)count});
          index = count++;
        } else {
          return false;
        }
      }
      if (indices != nullptr)
        row32(indices, y)[x] = index;
    }
  }
  return true;
}

}  // namespace

void DzImage::takesize(uint16_t w, uint16_t h) {
  pixelwidth = w;
  pixelheight = h;
  if (!(flags & F_LOCK_LOCATION)) {
    rect.width = w;
    rect.height = h;
  }
}

void DzImage::maketruecolor() {
  flags |= F_TRUE_COLOR;
  colors.reset();
  colornames.reset();
  ncolors = 0;
  colormask = 0;
}

// Indices are given in the order colours are first met; at the 257th
// colour the image becomes true colour and the source itself is answered.
DzBitmap *DzImage::reducecolors(DzBitmap *source, bool make) {
  uint16_t w = source->width, h = source->height;
  const DzBitmap *mask = maskbitmap != nullptr && maskbitmap->width >= w &&
                                 maskbitmap->height >= h
                             ? maskbitmap
                             : nullptr;
  // More than 256 colours shown make a true-colour image: found first,
  // before anything is made for the indices.
  if (manycolours(source, mask)) {
    if (make)
      takesize(w, h);
    maketruecolor();
    return source;
  }
  DzBitmap *r = nullptr;
  if (make) {
    takesize(w, h);
    r = newbitmap(32, w, h, 0);
    if (r == nullptr)
      return nullptr;
  }
  std::unique_ptr<DzColor[]> table(new DzColor[256]);
  uint16_t count = 0;
  if (!indexcolours(source, mask, r, table.get(), count)) {
    maketruecolor();
    Dzscreen->destroyimage(r);
    return source;
  }
  flags &= ~F_TRUE_COLOR;
  colors.reset(new DzColor[count + 1]);
  for (uint16_t i = 0; i < count; i++)
    colors[i] = table[i];
  colornames.reset(count != 0 ? new std::unique_ptr<char[]>[count] : nullptr);
  ncolors = count;
  return r;
}

DzBitmap *DzImage::readpixmap(bool force) {
  if (imagepixmap == nullptr)
    return nullptr;
  uint16_t w = rect.width, h = rect.height;
  uint16_t pw, ph, depth;
  if (Dzscreen->getpixmapsize(imagepixmap, pw, ph, depth)) {
    w = pw;
    h = ph;
  }
  if (maskpixmap != nullptr) {
    Dzscreen->destroyimage(maskbitmap);
    maskbitmap = Dzscreen->getimage(maskpixmap, 0, 0, w, h);
  }
  DzBitmap *s = Dzscreen->getimage(imagepixmap, 0, 0, w, h);
  if (s == nullptr || s->bitsperpixel != 32) {
    Dzscreen->destroyimage(s);
    return nullptr;
  }
  colors.reset();
  colornames.reset();
  ncolors = 0;
  colormask = 0;
  DzBitmap *r = nullptr;
  if (force || Dzscreen->getdepth() <= 15)
    r = reducecolors(s, force);
  if (r != s)
    Dzscreen->destroyimage(s);
  colormask = (uint16_t)((1u << std::min<uint16_t>(ncolors, 7)) - 1);
  return r;
}

// ---- Storing ---------------------------------------------------------------------

const char *DzImage::compressionname() const {
  switch (flags & F_COMPRESSION) {
  case F_GIF:
    return "gif";
  case F_JPEG:
    return "jpeg";
  case F_PNG:
    return "png";
  case F_PICT:
    return "pict";
  default:
    return "rle";
  }
}

bool DzImage::issingleblock() const {
  return (flags & (F_TRUE_COLOR | F_COMPRESSION)) || ncolors > 8;
}

uint32_t DzImage::datasize() const {
  uint32_t n = 0;
  for (const auto &b : datablocks)
    n += (uint32_t)b.size();
  return n;
}

bool DzImage::hasnoblack() const {
  for (uint16_t i = 0; i < ncolors; i++)
    if (colors[i].red == 0 && colors[i].green == 0 && colors[i].blue == 0)
      return false;
  return true;
}

// The codecs' picture of a screen image with the image's mask and alpha.
static bool todecoded(const DzImage &img, const DzBitmap *screen,
                      const DzColor *table, uint16_t ncolors, bool truecolor,
                      DzDecodedImage &out) {
  // a picture larger than the codecs take has no decoded form
  if (!out.allocate(screen->width, screen->height))
    return false;
  const DzBitmap *mask = img.getmaskbitmap(), *alpha = img.getalphabitmap();
  if (mask != nullptr &&
      (mask->width < screen->width || mask->height < screen->height))
    mask = nullptr;
  if (alpha != nullptr &&
      (alpha->width < screen->width || alpha->height < screen->height))
    alpha = nullptr;
  if (!truecolor && ncolors != 0) {
    out.colors.resize(ncolors);
    for (uint16_t i = 0; i < ncolors; i++)
      out.colors[i] = DzImageColor{table[i].red, table[i].green, table[i].blue};
    out.indices.resize(out.count());
  }
  if (mask == nullptr && alpha == nullptr && out.indices.empty()) {
    // Every pixel shows whole: the words are the colours, made opaque.
    for (uint32_t y = 0; y < screen->height; y++) {
      const uint32_t *row = (const uint32_t *)(screen->data +
                                               (size_t)y * screen->bytesperrow);
      uint32_t *to = out.pixels.data() + (size_t)y * screen->width;
      for (uint32_t x = 0; x < screen->width; x++)
        to[x] = row[x] | 0xff000000u;
    }
    return true;
  }
  size_t k = 0;
  for (uint32_t y = 0; y < screen->height; y++) {
    const uint32_t *row = (const uint32_t *)(screen->data +
                                             (size_t)y * screen->bytesperrow);
    for (uint32_t x = 0; x < screen->width; x++, k++) {
      uint32_t rgb;
      if (!out.indices.empty()) {
        uint32_t i = std::min<uint32_t>(row[x], ncolors - 1);
        out.indices[k] = (uint8_t)i;
        rgb = rgbof(table[i]);
      } else {
        rgb = row[x] & 0xffffff;
      }
      uint32_t a = 255;
      if (mask != nullptr && !bit(mask, x, y))
        a = 0;
      else if (alpha != nullptr)
        a = alpha->data[(size_t)y * alpha->bytesperrow + x];
      out.pixels[k] = img_premultiply(rgb, a);
    }
  }
  img_maskfromalpha(out);
  return true;
}

void DzImage::settruecolorsize(uint16_t width, uint16_t height) {
  takesize(width, height);
  colors.reset();
  colornames.reset();
  ncolors = 0;
  colormask = 0;
  flags |= F_TRUE_COLOR;
}

void DzImage::compress(DzBitmap *screen, bool setsize, bool forcepng) {
  if (screen == nullptr)
    return;
  if (setsize)
    settruecolorsize(screen->width, screen->height);
  bool truecolor = (flags & F_TRUE_COLOR) != 0;
  datablocks.clear();
  imported.reset();
  maskdata.clear();
  flags &= ~(F_COMPRESSION | F_WIDE_INDEX);
  uint16_t setting = Dzpaintcompression;
  DzDecodedImage d;
  // a picture too large for the codecs is kept run-length encoded
  if ((setting != RLE || alphabitmap != nullptr || forcepng) &&
      todecoded(*this, screen, colors.get(), ncolors, truecolor, d)) {
    std::vector<uint8_t> block;
    if (alphabitmap != nullptr || setting == PNG || forcepng) {
      img_encodepng(d, Dzscreengamma, block);
      flags |= F_PNG;
    } else if (setting == JPEG) {
      img_encodejpeg(d, Dzjpegquality, block);
      flags |= F_JPEG;
    } else {
      img_encodegif(d, !(flags & F_DONT_DITHER), block);
      flags |= F_GIF;
    }
    datablocks.push_back(std::move(block));
    angle = 0;
    return;
  }
  uint32_t w = screen->width, h = screen->height;
  std::vector<uint8_t> block;
  if (truecolor) {
    datablocks.push_back(encoderows32(screen));
  } else if (ncolors >= 1 && ncolors <= 8) {
    datablocks.resize(ncolors);
    for (int c = ncolors - 1; c >= 0; c--) {
      DzBitmap *plane = newbitmap(1, (uint16_t)w, (uint16_t)h, 0);
      if (plane == nullptr)
        continue;
      for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
          if (row32(screen, y)[x] == (uint32_t)c &&
              (maskbitmap == nullptr || bit(maskbitmap, x, y)))
            setbit(plane, x, y);
      compressbitmap(plane, datablocks[c]);
      Dzscreen->destroyimage(plane);
    }
    colormask = (uint16_t)((1u << std::min<uint16_t>(ncolors, 7)) - 1);
  } else if (ncolors > 8) {
    bool four = ncolors <= 16;
    size_t row = four ? (w + 1) / 2 : w;
    std::vector<uint8_t> packed(row * h, 0);
    for (uint32_t y = 0; y < h; y++)
      for (uint32_t x = 0; x < w; x++) {
        uint8_t i = (uint8_t)row32(screen, y)[x];
        if (four)
          packed[y * row + x / 2] |= (uint8_t)((i & 0xf) << (x % 2 ? 4 : 0));
        else
          packed[y * row + x] = i;
      }
    rleencode(packed.data(), packed.size(), block);
    datablocks.push_back(std::move(block));
  }
  if (maskbitmap != nullptr)
    compressbitmap(maskbitmap, maskdata);
  angle = 0;
}

void DzImage::takescreen(DzBitmap *&screen) {
  // Without pixmaps (the inert display) the pixels can only live stored.
  DzDrawable *probe = Dzpaintcompression == RLE
                          ? Dzscreen->createpixmap(1, 1, 32, false)
                          : nullptr;
  if (probe == nullptr) {
    compress(screen, false, false);
    Dzscreen->destroyimage(screen);
    screen = nullptr;
    return;
  }
  Dzscreen->freepixmap(probe);
  // What compress would have done to the record, without the runs.
  datablocks.clear();
  imported.reset();
  maskdata.clear();
  flags &= ~(F_COMPRESSION | F_WIDE_INDEX);
  angle = 0;
  imagepixmap = Dzscreen->pixmapfromimage(screen);
  if (imagepixmap != nullptr)
    state |= S_UNSTORED;
}

void DzImage::storeunstored() {
  state &= ~S_UNSTORED;
  // A turned or resized picture keeps its own pixels in the base pixmap.
  DzDrawable *source = baseimagepixmap != nullptr ? baseimagepixmap
                                                  : imagepixmap;
  uint16_t w = pixelwidth, h = pixelheight, depth = 32;
  if (source == nullptr || !Dzscreen->getpixmapsize(source, w, h, depth) ||
      depth != 32)
    return;
  DzBitmap *screen = Dzscreen->getimage(source, 0, 0, w, h);
  if (screen == nullptr || screen->bitsperpixel != 32) {
    Dzscreen->destroyimage(screen);
    return;
  }
  datablocks.clear();
  imported.reset();
  maskdata.clear();
  flags &= ~(F_COMPRESSION | F_WIDE_INDEX);
  flags |= F_TRUE_COLOR;
  datablocks.push_back(encoderows32(screen));
  Dzscreen->destroyimage(screen);
}

void DzImage::recompress() {
  if (imagepixmap == nullptr || !unstored())
    return;
  // Pixels taken whole and not edited since keep their true colours.
  if (!(state & S_EDITED)) {
    storeunstored();
    return;
  }
  state &= ~(S_EDITED | S_UNSTORED);
  flags &= ~F_WIDE_INDEX;
  DzBitmap *screen = readpixmap(true);
  if (screen != nullptr && (ncolors != 0 || (flags & F_TRUE_COLOR)))
    compress(screen, false, false);
  Dzscreen->destroyimage(screen);
}

// ---- Restoring ------------------------------------------------------------------

// The pixmaps from pixel words (0xRRGGBB), a mask bitmap (or none: all
// opaque) and an alpha bitmap taken over by the image.
void DzImage::putpixels(const uint32_t *pixels, const uint8_t *mask,
                        const uint8_t *alpha) {
  uint16_t w = pixelwidth, h = pixelheight;
  DzBitmap *screen = newbitmap(32, w, h, 0);
  if (screen == nullptr)
    return;
  for (uint32_t y = 0; y < h; y++) {
    uint32_t *row = row32(screen, y);
    for (uint32_t x = 0; x < w; x++) {
      size_t k = (size_t)y * w + x;
      bool shows = mask == nullptr ||
                   (mask[y * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
      row[x] = shows ? 0xff000000u | (pixels[k] & 0xffffff) : WHITE;
    }
  }
  imagepixmap = Dzscreen->pixmapfromimage(screen);
  putmaskalpha(mask, alpha);
}

void DzImage::putmaskalpha(const uint8_t *mask, const uint8_t *alpha) {
  uint16_t w = pixelwidth, h = pixelheight;
  if (mask != nullptr) {
    DzBitmap *m = newbitmap(1, w, h, 0);
    if (m != nullptr)
      for (uint32_t y = 0; y < h; y++)
        memcpy(m->data + (size_t)y * m->bytesperrow, mask + y * ((w + 7) / 8),
               (w + 7) / 8);
    Dzscreen->destroyimage(maskbitmap);
    maskbitmap = m;
    maskpixmap = Dzscreen->createpixmap(w, h, 1, false);
    if (maskpixmap != nullptr && m != nullptr)
      Dzscreen->putimage(maskpixmap, m, 0, 0, 0, 0, w, h);
  }
  if (alpha != nullptr) {
    DzBitmap *a = newbitmap(8, w, h, 0);
    if (a != nullptr)
      for (uint32_t y = 0; y < h; y++)
        memcpy(a->data + (size_t)y * a->bytesperrow, alpha + (size_t)y * w, w);
    Dzscreen->destroyimage(alphabitmap);
    alphabitmap = a;
  }
}

void DzImage::putdecoded(DzDecodedImage &d) {
  pixelwidth = d.width;
  pixelheight = d.height;
  // every word is written below: the bitmap is not cleared first
  DzBitmap *screen = Dzscreen->createimage(32, d.width, d.height, false, 0);
  if (screen == nullptr)
    return;
  size_t row = d.maskrow();
  const uint8_t *mask = d.mask.empty() ? nullptr : d.mask.data();
  const uint32_t *in = d.pixels.data();
  for (uint32_t y = 0; y < d.height; y++, in += d.width) {
    uint32_t *out = row32(screen, y);
    for (uint32_t x = 0; x < d.width; x++) {
      uint32_t p = in[x];
      if (mask != nullptr && !img_maskbit(mask, y * row, x))
        out[x] = WHITE;
      else
        out[x] = p >> 24 == 255 ? p : 0xff000000u | img_unpremultiply(p);
    }
  }
  // the words are the pixmap's now: the decoded copy goes before the
  // pixmap is made
  std::vector<uint32_t>().swap(d.pixels);
  imagepixmap = Dzscreen->pixmapfromimage(screen);
  putmaskalpha(mask, d.alpha.empty() ? nullptr : d.alpha.data());
}

namespace {

// A sink that gives the codecs the memory of a new 32-bit bitmap, so that
// an opaque picture is decoded straight into the pixmap's words.
class ScreenSink : public DzPixelSink {
public:
  DzBitmap *bitmap = nullptr;
  ~ScreenSink() override { Dzscreen->destroyimage(bitmap); }
  uint32_t *take(uint32_t w, uint32_t h) override {
    Dzscreen->destroyimage(bitmap);
    bitmap = nullptr;
    if (w == 0 || h == 0 || w > IMG_MAXSIZE || h > IMG_MAXSIZE ||
        (uint64_t)w * h > IMG_MAXPIXELS)
      return nullptr;
    bitmap = Dzscreen->createimage(32, (uint16_t)w, (uint16_t)h, false, 0);
    if (bitmap != nullptr && bitmap->bytesperrow != w * 4) {
      Dzscreen->destroyimage(bitmap);
      bitmap = nullptr;
    }
    return bitmap != nullptr ? (uint32_t *)bitmap->data : nullptr;
  }
};

// A GIF, PNG or JPEG block (kind its flag) through its codec, an opaque
// picture into the sink's bitmap.
bool decodeblock(uint32_t kind, const uint8_t *data, size_t size,
                 DzDecodedImage &d, ScreenSink &sink) {
  int status = kind == F_PNG ? img_decodepng(data, size, Dzscreengamma, d, sink)
               : kind == F_JPEG ? img_decodejpeg(data, size, d, sink)
                                : img_decodegif(data, size, d, sink);
  return status == IMG_DONE && d.width != 0 && d.height != 0;
}

}  // namespace

struct DzImportedPicture {
  DzDecodedImage d;
  ScreenSink sink;
  uint32_t kind = 0;
  double gamma = 0;
  // The stored block it was decoded from.
  const uint8_t *block = nullptr;
  size_t size = 0;
};

void DzImportedDrop::operator()(DzImportedPicture *picture) const {
  delete picture;
}

// The image whose import decode waits, if any: one picture waits at a
// time, so that a run that imports many and shows none holds one.
#define IMAGEDATA_PRIVATE(V, O, K) V(DzImage *, Dzwaitingimport, nullptr)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(imagedata, DZ_GLOBALS_NONE, IMAGEDATA_PRIVATE,
                               nullptr)

bool DzImage::decodeimport(uint32_t kind, const uint8_t *data, size_t size,
                           uint16_t &width, uint16_t &height) {
  if (Dzwaitingimport != nullptr)
    Dzwaitingimport->imported.reset();
  Dzwaitingimport = this;
  imported.reset(new DzImportedPicture);
  DzImportedPicture &p = *imported;
  if (!decodeblock(kind, data, size, p.d, p.sink)) {
    imported.reset();
    return false;
  }
  p.kind = kind;
  p.gamma = Dzscreengamma;
  width = p.d.width;
  height = p.d.height;
  return true;
}

void DzImage::forgetimport() {
  imported.reset();
  if (Dzwaitingimport == this)
    Dzwaitingimport = nullptr;
}

void DzImage::keepimport(const std::vector<uint8_t> &block) {
  if (imported == nullptr)
    return;
  imported->block = block.data();
  imported->size = block.size();
}

void DzImage::decompress() {
  uint32_t kind = flags & F_COMPRESSION;
  if (datablocks.empty() || kind == F_PICT) {
    imported.reset();
    return;
  }
  if (kind == F_PNG || kind == F_JPEG || kind == F_GIF)
    decompressfile(kind);
  else
    decompressruns();
  imported.reset();
}

void DzImage::decompressfile(uint32_t kind) {
  ScreenSink sink;
  DzDecodedImage d;
  const std::vector<uint8_t> &b = datablocks[0];
  // The picture decoded at import, when it is still this block's at the
  // same screen gamma; else the block is decoded now.
  DzImportedPicture *p = imported.get();
  if (p != nullptr && p->kind == kind && p->block == b.data() &&
      p->size == b.size() && p->gamma == Dzscreengamma) {
    d = std::move(p->d);
    std::swap(sink.bitmap, p->sink.bitmap);
  } else if (!decodeblock(kind, b.data(), b.size(), d, sink)) {
    return;
  }
  if (sink.bitmap != nullptr && d.pixels.empty()) {
    pixelwidth = d.width;
    pixelheight = d.height;
    imagepixmap = Dzscreen->pixmapfromimage(sink.bitmap);
    return;
  }
  // An animation keeps a pair of pixmaps per frame.
  if (d.frames.size() > 1) {
    takeframes(d);
    if (imagepixmap != nullptr)
      return;
  }
  putdecoded(d);
}

void DzImage::decompressruns() {
  uint32_t w = pixelwidth, h = pixelheight;
  if (w == 0 || h == 0)
    return;
  size_t n = (size_t)w * h;
  // A size the stored bytes cannot fill is refused before anything is
  // allocated: no run form gives more than 127 x 8 pixels per byte.
  uint64_t stored = (uint64_t)datasize() + maskdata.size() + 1;
  if (n > IMG_MAXPIXELS || n > stored * 127 * 8)
    return;
  std::vector<uint32_t> pixels(n, 0xffffff);
  std::vector<uint8_t> mask;
  if (!maskdata.empty())
    decodemask(mask);
  const std::vector<uint8_t> &first = datablocks[0];
  if (flags & F_TRUE_COLOR) {
    rledecode32(first.data(), first.size(), pixels.data(), n);
  } else if (ncolors >= 1 && ncolors <= 8) {
    if (!decodeplanes(pixels.data()))
      return;
  } else if (ncolors > 8) {
    decodeindices(pixels.data());
  } else {
    return;
  }
  putpixels(pixels.data(), mask.empty() ? nullptr : mask.data(), nullptr);
}

void DzImage::decodemask(std::vector<uint8_t> &mask) {
  uint32_t w = pixelwidth, h = pixelheight;
  DzBitmap *m = newbitmap(1, (uint16_t)w, (uint16_t)h, 0);
  if (m == nullptr)
    return;
  rledecodebitmap(maskdata.data(), maskdata.size(), m);
  size_t row = (w + 7) / 8;
  mask.resize(row * h);
  for (uint32_t y = 0; y < h; y++)
    memcpy(&mask[y * row], m->data + (size_t)y * m->bytesperrow, row);
  Dzscreen->destroyimage(m);
}

bool DzImage::decodeplanes(uint32_t *pixels) {
  uint32_t w = pixelwidth, h = pixelheight;
  DzBitmap *plane = newbitmap(1, (uint16_t)w, (uint16_t)h, 0);
  if (plane == nullptr)
    return false;
  for (int c = std::min<int>(ncolors, (int)datablocks.size()) - 1; c >= 0;
       c--) {
    memset(plane->data, 0, (size_t)plane->bytesperrow * h);
    rledecodebitmap(datablocks[c].data(), datablocks[c].size(), plane);
    uint32_t rgb = rgbof(colors[c]);
    for (uint32_t y = 0; y < h; y++)
      for (uint32_t x = 0; x < w; x++)
        if (bit(plane, x, y))
          pixels[(size_t)y * w + x] = rgb;
  }
  Dzscreen->destroyimage(plane);
  return true;
}

void DzImage::decodeindices(uint32_t *pixels) {
  uint32_t w = pixelwidth, h = pixelheight;
  unsigned bits = ncolors > 256 || (ncolors == 256 && (flags & F_WIDE_INDEX))
                      ? 16
                  : ncolors > 16 || (ncolors == 16 && (flags & F_WIDE_INDEX))
                      ? 8
                      : 4;
  size_t row = bits == 4 ? (w + 1) / 2 : bits == 8 ? w : 2 * (size_t)w;
  std::vector<uint8_t> packed(row * h, 0);
  const std::vector<uint8_t> &first = datablocks[0];
  rledecode(first.data(), first.size(), packed.data(), packed.size());
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t *r = &packed[y * row];
      uint32_t i = bits == 4   ? (x % 2 ? r[x / 2] >> 4 : r[x / 2] & 0xf)
                   : bits == 8 ? r[x]
                               : (uint32_t)r[2 * x] << 8 | r[2 * x + 1];
      pixels[(size_t)y * w + x] = i < ncolors ? rgbof(colors[i]) : 0;
    }
}

// ---- Open, close, reopen ----------------------------------------------------------

bool DzImage::importbytes(const uint8_t *data, size_t size, const uint8_t *mask,
                          size_t masksize, std::vector<uint8_t> *owned,
                          DzImport &in) {
  in = DzImport();
  DzImageFormat format = img_recognise(data, size);
  uint32_t kind = 0;
  if (format == IMG_GIF || format == IMG_PNG || format == IMG_JPEG)
    kind = format == IMG_GIF ? F_GIF : format == IMG_PNG ? F_PNG : F_JPEG;
  // One that does not decode so is left to the import's own check.
  if (kind != 0 &&
      decodeimport(kind, data, size, in.pixelwidth, in.pixelheight)) {
    in.format = format;
    if (owned != nullptr)
      in.stored = std::move(*owned);
    else
      in.stored.assign(data, data + size);
    return true;
  }
  forgetimport();
  return img_importdata(data, size, mask, masksize, in) == IMG_DONE;
}

// A referenced file is read now: GIF, PNG and JPEG files are kept as the
// stored block (their first decode waits for the first showing), the
// other formats decoded and stored as pixels.
void DzImage::takehotspot(const DzImport &in) {
  if (in.format != IMG_BMP && in.format != IMG_XBM)
    return;
  xhot = in.image.xhot;
  yhot = in.image.yhot;
}

bool DzImage::importfile(const char *path, DzImport &out) {
  DzStream *s = sys_open(path, "rb", true, false, 0);
  if (s == nullptr)
    return false;
  std::vector<uint8_t> bytes;
  bool ok = img_readall(s, bytes);
  sys_close(&s);
  return ok && importbytes(bytes.data(), bytes.size(), nullptr, 0, &bytes, out);
}

void DzImage::openimage() {
  if (imagepixmap != nullptr)
    return;
  // Secure mode reads no file, not even one a saved stack names.
  if ((flags & F_HAS_FILENAME) && filename != nullptr && !Dzsecuremode) {
    DzImport in;
    if (importfile(filename.get(), in)) {
      datablocks.clear();
      flags &= ~(F_COMPRESSION | F_TRUE_COLOR);
      if (in.format == IMG_GIF || in.format == IMG_PNG ||
          in.format == IMG_JPEG) {
        flags |= in.format == IMG_GIF   ? F_GIF
                 : in.format == IMG_PNG ? F_PNG
                                        : F_JPEG;
        datablocks.push_back(std::move(in.stored));
        keepimport(datablocks[0]);
      } else if (in.format != IMG_PICT && in.image.width != 0) {
        takehotspot(in);
        putdecoded(in.image);
      }
    }
  }
  if (imagepixmap == nullptr)
    decompress();
  if (imagepixmap != nullptr &&
      (pixelwidth != rect.width || pixelheight != rect.height)) {
    if (flags & F_LOCK_LOCATION) {
      fittorect();
    } else {
      int32_t dx = ((int32_t)rect.width - pixelwidth) >> 1;
      int32_t dy = ((int32_t)rect.height - pixelheight) >> 1;
      rect.x = (int16_t)(rect.x + dx);
      rect.y = (int16_t)(rect.y + dy);
      rect.width = pixelwidth;
      rect.height = pixelheight;
    }
  }
  // A turned picture shows its pixels turned (a locked one was turned by
  // the fit above).
  if (imagepixmap != nullptr && angle != 0 && baseimagepixmap == nullptr)
    applyangle(0);
  if ((flags & F_HAS_FILENAME) && imagepixmap != nullptr) {
    datablocks.clear();
    imported.reset();
  }
}

void DzImage::closeimage() {
  // Pixels taken whole keep their pixmaps until their stored form is
  // needed (their runs give the same pixels back).
  // Edited pixels are stored for later use, unless the run ends: a stack
  // saved then has stored them itself.
  if (!Dzshuttingdown)
    recompress();
  freepixmaps();
  if ((flags & F_HAS_FILENAME) || (flags & F_COMPRESSION) == F_GIF ||
      (flags & F_COMPRESSION) == F_PNG) {
    colors.reset();
    colornames.reset();
    ncolors = 0;
    colormask = 0;
  }
}

void DzImage::reopen(bool setformat) {
  DzRect old = rect;
  uint8_t n = opened;
  uint32_t kept = state & (CS_SELECTED | CS_KFOCUSED | S_MOUSE_DOWN);
  while (opened != 0)
    close();
  // The colour table is the palette of the run-length forms: it stays with
  // them.
  if (!hasdata() || (flags & (F_COMPRESSION | F_TRUE_COLOR)) || setformat) {
    colors.reset();
    colornames.reset();
    ncolors = 0;
    colormask = 0;
  }
  if (setformat)
    flags &= ~(F_COMPRESSION | F_TRUE_COLOR);
  bool buffered = flags & F_ALWAYS_BUFFER;
  flags |= F_ALWAYS_BUFFER;
  for (uint8_t i = 0; i < n; i++)
    open();
  if (!buffered)
    flags &= ~F_ALWAYS_BUFFER;
  state |= kept;
  if (n != 0) {
    DzRect u = old;
    int32_t l = std::min(old.x, rect.x), t = std::min(old.y, rect.y);
    int32_t r = std::max(old.x + old.width, rect.x + rect.width);
    int32_t b = std::max(old.y + old.height, rect.y + rect.height);
    u.x = (int16_t)l;
    u.y = (int16_t)t;
    u.width = (uint16_t)(r - l);
    u.height = (uint16_t)(b - t);
    redrawrect(u, false);
  }
}

// ---- The codecs' picture -------------------------------------------------------------

bool DzImage::getdecoded(DzDecodedImage &out) {
  bool wasopen = opened != 0;
  if (imagepixmap == nullptr)
    openimage();
  if (imagepixmap == nullptr)
    ensurepixmaps();
  std::unique_ptr<DzColor[]> savecolors(std::move(colors));
  std::unique_ptr<std::unique_ptr<char[]>[]> savenames(std::move(colornames));
  uint16_t savecount = ncolors, savemask = colormask;
  uint32_t saveflags = flags;
  DzRect saverect = rect;
  uint16_t pw = pixelwidth, ph = pixelheight;
  ncolors = 0;
  DzBitmap *screen = readpixmap(true);
  bool ok = screen != nullptr && todecoded(*this, screen, colors.get(), ncolors,
                                           (flags & F_TRUE_COLOR) != 0, out);
  Dzscreen->destroyimage(screen);
  colors = std::move(savecolors);
  colornames = std::move(savenames);
  ncolors = savecount;
  colormask = savemask;
  flags = saveflags;
  rect = saverect;
  pixelwidth = pw;
  pixelheight = ph;
  // edited pixels not yet stored stay until they are
  if (!wasopen && !unstored())
    closeimage();
  return ok;
}

void DzImage::setdecoded(const DzDecodedImage &in) {
  freedata(true);
  filename.reset();
  flags &= ~(F_HAS_FILENAME | F_TRUE_COLOR);
  pixelwidth = in.width;
  pixelheight = in.height;
  std::vector<uint32_t> rgb(in.count());
  for (size_t i = 0; i < rgb.size(); i++)
    rgb[i] = img_unpremultiply(in.pixels[i]);
  putpixels(rgb.data(), in.mask.empty() ? nullptr : in.mask.data(),
            in.alpha.empty() ? nullptr : in.alpha.data());
  DzBitmap *screen = readpixmap(true);
  if (screen != nullptr)
    compress(screen, false, false);
  Dzscreen->destroyimage(screen);
  if (!(flags & F_LOCK_LOCATION)) {
    rect.width = in.width;
    rect.height = in.height;
  }
  reopen(false);
}
