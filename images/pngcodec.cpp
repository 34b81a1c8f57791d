#include "images/pngcodec.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/libraries.h"

// libpng is opened by the first PNG read or written; its entry points are
// called through these pointers.
// clang-format off
#define DZ_PNG_ENTRIES(X) \
  X(png_create_read_struct) X(png_create_write_struct) \
  X(png_create_info_struct) X(png_destroy_read_struct) \
  X(png_destroy_write_struct) X(png_set_longjmp_fn) X(png_longjmp) \
  X(png_set_read_fn) X(png_set_write_fn) X(png_get_io_ptr) X(png_error) \
  X(png_set_user_limits) X(png_read_info) X(png_get_IHDR) \
  X(png_get_channels) X(png_get_valid) X(png_get_tRNS) X(png_get_PLTE) \
  X(png_get_gAMA) X(png_set_gamma) X(png_set_interlace_handling) \
  X(png_set_strip_16) X(png_set_swap_alpha) X(png_set_filler) X(png_set_bgr) X(png_set_packing) \
  X(png_set_palette_to_rgb) X(png_set_tRNS_to_alpha) X(png_set_gray_to_rgb) \
  X(png_read_update_info) X(png_get_rowbytes) X(png_read_row) \
  X(png_read_end) X(png_set_IHDR) X(png_set_gAMA) X(png_set_PLTE) \
  X(png_set_tRNS) X(png_write_info) X(png_write_row) X(png_write_end) \
  X(png_set_compression_level) X(png_set_compression_strategy) \
  X(png_set_filter) X(png_set_option) X(png_set_read_user_transform_fn) \
  X(png_set_user_transform_info) X(png_get_user_transform_ptr)
// clang-format on

namespace pn {
DZ_PNG_ENTRIES(DZ_LIBRARY_POINTER)

bool loaded() {
  static const bool ok = [] {
    void *const slots[] = {DZ_PNG_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const names[] = {DZ_PNG_ENTRIES(DZ_LIBRARY_NAME)};
    return sys_bindlibrary("libpng16.so.16", slots, names,
                           sizeof names / sizeof *names);
  }();
  return ok;
}
}  // namespace pn

bool img_pngavailable() { return pn::loaded(); }

namespace {

// Input cursor over the file in memory.
struct PngInput {
  const uint8_t *next;
  size_t left;
};

void img_pngread(png_structp png, png_bytep out, size_t n) {
  auto *in = (PngInput *)pn::png_get_io_ptr(png);
  if (n > in->left)
    pn::png_error(png, "read past the data");
  memcpy(out, in->next, n);
  in->next += n;
  in->left -= n;
}

void img_pngwrite(png_structp png, png_bytep data, size_t n) {
  auto *out = (std::vector<uint8_t> *)pn::png_get_io_ptr(png);
  if (out->capacity() - out->size() < n) {
    // Grown as the vector would grow, the new buffer advised first.
    std::vector<uint8_t> grown;
    grown.reserve(std::max(out->capacity() * 2, out->size() + n));
    img_advisehuge(grown.data(), grown.capacity());
    grown.assign(out->begin(), out->end());
    out->swap(grown);
  }
  out->insert(out->end(), data, data + n);
}

void img_pngflush(png_structp) {}

// Errors go back to the recovery point of the running read or write;
// warnings are dropped.
[[noreturn]] void img_pngerror(png_structp png, png_const_charp) {
  pn::png_longjmp(png, 1);
  __builtin_unreachable();
}
void img_pngwarning(png_structp, png_const_charp) {}

constexpr bool LITTLE_ENDIAN_HOST = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Makes the rows 32-bit words 0xAARRGGBB in memory.
void wordrows(png_structp png, bool alpha) {
  if (LITTLE_ENDIAN_HOST) {
    if (!alpha)
      pn::png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    pn::png_set_bgr(png);
  } else if (alpha) {
    pn::png_set_swap_alpha(png);
  } else {
    pn::png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
  }
}

// The largest raw rows a file of that size can inflate to, and a picture
// within the pixel budget; false otherwise.
bool sizeallowed(uint32_t w, uint32_t h, uint32_t pixeldepth, size_t filesize) {
  // Deflate expands at most 1032 times: a file can hold no more rows than
  // that, so a small file never buys a big allocation.
  uint64_t raw = (uint64_t)h * (((uint64_t)w * pixeldepth + 7) / 8 + 1);
  return w != 0 && h != 0 && w <= IMG_MAXSIZE && h <= IMG_MAXSIZE &&
         raw <= (uint64_t)filesize * 1032 + 4096 &&
         (uint64_t)w * h <= IMG_MAXPIXELS;
}

// libpng's fixed-point form of a gamma (units of 1 / 100000).
double fixedgamma(double g) { return std::floor(g * 100000 + .5); }

// The table libpng corrects 8-bit samples through for a file of filegamma
// shown on a screen of gamma, value for value: none (each sample itself)
// when gamma is 0 or the two cancel within 5%.
void gammatable(double gamma, double filegamma, uint8_t table[256]) {
  for (int i = 0; i < 256; i++)
    table[i] = (uint8_t)i;
  if (gamma <= 0 || filegamma <= 0)
    return;
  double screen = fixedgamma(gamma), file = fixedgamma(filegamma);
  double product = std::floor(screen * 1e-5 * file + .5);
  if (product >= 95000 && product <= 105000)
    return;
  double exponent = std::floor(1e15 / file / screen + .5);
  if (exponent <= 0 || exponent > 2147483647. ||
      (exponent >= 95000 && exponent <= 105000))
    return;
  for (int i = 1; i < 255; i++)
    table[i] = (uint8_t)std::floor(255 * std::pow(i / 255., exponent * 1e-5) +
                                   .5);
}

// The rows of an opaque 8-bit RGB file as they come out of libpng's
// filters, made words in the sink's memory.
struct PngRgbRows {
  uint32_t red[256], green[256], blue[256];
  uint32_t *next;  // the next row's words
  uint32_t width;
};

void img_pngrgbrow(png_structp png, png_row_infop, png_bytep row) {
  auto *r = (PngRgbRows *)pn::png_get_user_transform_ptr(png);
  uint32_t *out = r->next;
  const uint8_t *in = row;
  for (uint32_t x = 0; x < r->width; x++, in += 3)
    out[x] = r->red[in[0]] | r->green[in[1]] | r->blue[in[2]];
  r->next += r->width;
}

// Reads an opaque 8-bit RGB file without interlace: libpng hands each row
// over where it unfilters it, and no copy of the row is made.
void readrgbrows(png_structp png, png_infop info, double gamma,
                 double filegamma, DzDecodedImage &image, DzPixelSink &sink,
                 uint32_t w, uint32_t h) {
  uint8_t table[256];
  gammatable(gamma, filegamma, table);
  // Each sample's corrected value already in its place in the word.
  PngRgbRows rows;
  for (int i = 0; i < 256; i++) {
    rows.red[i] = 0xff000000u | (uint32_t)table[i] << 16;
    rows.green[i] = (uint32_t)table[i] << 8;
    rows.blue[i] = table[i];
  }
  pn::png_set_read_user_transform_fn(png, img_pngrgbrow);
  pn::png_set_user_transform_info(png, &rows, 0, 0);
  pn::png_read_update_info(png, info);
  if (pn::png_get_rowbytes(png, info) != (size_t)w * 3)
    pn::png_error(png, "unexpected row size");
  rows.next = sink.take(w, h);
  rows.width = w;
  if (rows.next == nullptr)
    pn::png_error(png, "too large");
  // Huge pages under the picture before its first touch.
  img_advisehuge(rows.next, (size_t)w * h * 4);
  image.width = (uint16_t)w;
  image.height = (uint16_t)h;
  for (uint32_t y = 0; y < h; y++)
    pn::png_read_row(png, nullptr, nullptr);
}

// What a file's header and the chunks before its rows say.
struct PngHeader {
  png_uint_32 w = 0, h = 0;
  int depth = 0, colortype = 0, passes = 1;
  uint32_t pixeldepth = 0;
  bool palette = false, hastrns = false;
  // The palette's alphas; partial when one is neither 0 nor 255.
  png_bytep trans = nullptr;
  int ntrans = 0;
  bool partial = false;
};

// Reads rows of more than 8 bits a pixel, or with alpha, as 32-bit words:
// opaque ones where the sink wants them, the others into the image,
// premultiplied and masked.
void readwords(png_structp png, png_infop info, const PngHeader &f,
               DzDecodedImage &image, DzPixelSink &sink) {
  uint32_t w = f.w, h = f.h;
  if (f.palette)
    pn::png_set_palette_to_rgb(png);
  if (f.hastrns)
    pn::png_set_tRNS_to_alpha(png);
  pn::png_set_strip_16(png);
  if (!(f.colortype & PNG_COLOR_MASK_COLOR))
    pn::png_set_gray_to_rgb(png);
  bool alpha = f.hastrns || (f.colortype & PNG_COLOR_MASK_ALPHA);
  wordrows(png, alpha);
  pn::png_read_update_info(png, info);
  if (pn::png_get_rowbytes(png, info) != (size_t)w * 4)
    pn::png_error(png, "unexpected row size");
  // Opaque words go where the sink wants them, as they are.
  uint32_t *pixels = nullptr;
  if (!alpha) {
    pixels = sink.take(w, h);
    if (pixels != nullptr)
      img_advisehuge(pixels, (size_t)w * h * 4);
    image.width = (uint16_t)w;
    image.height = (uint16_t)h;
  } else if (image.allocate(w, h)) {
    pixels = image.pixels.data();
  }
  if (pixels == nullptr)
    pn::png_error(png, "too large");
  for (int pass = 0; pass < f.passes; pass++)
    for (uint32_t y = 0; y < h; y++)
      pn::png_read_row(png, (png_bytep)(pixels + (size_t)y * w), nullptr);
  if (!alpha)
    return;
  for (uint32_t &p : image.pixels)
    p = img_premultiply(p, p >> 24);
  img_maskfromalpha(image);
}

// The colour table of a palette or grey file; the palette's entry of alpha
// 0 (the last such) as transparent, else -1.
void indexcolours(png_structp png, png_infop info, const PngHeader &f,
                  DzDecodedImage &image, int &transparent) {
  transparent = -1;
  if (f.palette) {
    png_colorp entries = nullptr;
    int count = 0;
    pn::png_get_PLTE(png, info, &entries, &count);
    image.colors.resize((size_t)count);
    for (int i = 0; i < count; i++)
      image.colors[i] = {(uint16_t)(entries[i].red * 257),
                         (uint16_t)(entries[i].green * 257),
                         (uint16_t)(entries[i].blue * 257)};
    for (int i = 0; f.hastrns && i < f.ntrans && i < count; i++)
      if (f.trans[i] == 0)
        transparent = i;
  } else {
    size_t count = (size_t)1 << f.depth;
    image.colors.resize(count);
    for (size_t i = 0; i < count; i++) {
      auto g = (uint16_t)(i * 255 / (count - 1) * 257);
      image.colors[i] = {g, g, g};
    }
  }
  if (image.colors.empty())
    pn::png_error(png, "no palette");
}

// Reads palette and grey rows: one index a pixel into the colour table,
// the pixels made from the indices, a transparent entry kept out of the
// mask.
void readindices(png_structp png, png_infop info, const PngHeader &f,
                 DzDecodedImage &image) {
  uint32_t w = f.w, h = f.h;
  if (!image.allocate(w, h))
    pn::png_error(png, "too large");
  if (f.depth < 8)
    pn::png_set_packing(png);
  pn::png_read_update_info(png, info);
  if (pn::png_get_rowbytes(png, info) != (size_t)w)
    pn::png_error(png, "unexpected row size");
  img_fill<uint8_t>(image.indices, image.count(), 0);
  for (int pass = 0; pass < f.passes; pass++)
    for (uint32_t y = 0; y < h; y++)
      pn::png_read_row(png, image.indices.data() + (size_t)y * w, nullptr);
  int transparent;
  indexcolours(png, info, f, image, transparent);
  size_t row = image.maskrow();
  if (transparent >= 0)
    image.mask.assign(row * h, 0);
  size_t i = 0;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++, i++) {
      uint8_t &index = image.indices[i];
      // An index beyond the table shows its first colour.
      if (index >= image.colors.size())
        index = 0;
      if ((int)index == transparent) {
        index = 0;
        continue;
      }
      if (transparent >= 0)
        img_setmaskbit(image.mask.data(), y * row, x, true);
      const DzImageColor &c = image.colors[index];
      image.pixels[i] = 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
                        (uint32_t)(c.green >> 8) << 8 | (uint32_t)(c.blue >> 8);
    }
}

// The read once the header is known; the caller holds the recovery point.
void readpng(png_structp png, png_infop info, double gamma,
             DzDecodedImage &image, size_t filesize, DzPixelSink &sink) {
  PngHeader f;
  int interlace;
  pn::png_read_info(png, info);
  pn::png_get_IHDR(png, info, &f.w, &f.h, &f.depth, &f.colortype, &interlace,
                   nullptr, nullptr);
  f.pixeldepth = (uint32_t)f.depth * pn::png_get_channels(png, info);
  if (!sizeallowed(f.w, f.h, f.pixeldepth, filesize))
    pn::png_error(png, "too large");
  image.format = IMG_PNG;
  f.passes = pn::png_set_interlace_handling(png);

  png_color_16p transcolor = nullptr;
  f.hastrns = pn::png_get_valid(png, info, PNG_INFO_tRNS) &&
              pn::png_get_tRNS(png, info, &f.trans, &f.ntrans, &transcolor) &&
              f.ntrans > 0;
  f.palette = f.colortype == PNG_COLOR_TYPE_PALETTE;
  if (f.palette && f.hastrns)
    for (int i = 0; i < f.ntrans; i++)
      if (f.trans[i] != 0 && f.trans[i] != 255)
        f.partial = true;
  double filegamma = 0;
  if (gamma > 0 && !pn::png_get_gAMA(png, info, &filegamma))
    filegamma = 0.45;

  // An opaque 8-bit RGB file without interlace: each row made words in
  // one pass from where libpng unfilters it, corrected through the table.
  if (f.colortype == PNG_COLOR_TYPE_RGB && f.depth == 8 && !f.hastrns &&
      f.passes == 1) {
    readrgbrows(png, info, gamma, filegamma, image, sink, f.w, f.h);
    return;
  }
  if (gamma > 0)
    pn::png_set_gamma(png, gamma, filegamma);
  // Files of more than 8 bits a pixel, and those whose transparency is
  // more than one entry of a palette, are read as 32-bit words with alpha.
  if (f.pixeldepth > 8 || f.partial || (!f.palette && f.hastrns))
    readwords(png, info, f, image, sink);
  else
    readindices(png, info, f, image);
}

}  // namespace

namespace {

// Reads every row into one buffer of a row, transformed by nothing.
void checkrows(png_structp png, png_infop info, size_t filesize,
               std::vector<uint8_t> &row, uint16_t &width, uint16_t &height) {
  png_uint_32 w, h;
  int depth, colortype, interlace;
  pn::png_read_info(png, info);
  pn::png_get_IHDR(png, info, &w, &h, &depth, &colortype, &interlace, nullptr,
                   nullptr);
  uint32_t pixeldepth = (uint32_t)depth * pn::png_get_channels(png, info);
  if (!sizeallowed(w, h, pixeldepth, filesize))
    pn::png_error(png, "too large");
  int passes = pn::png_set_interlace_handling(png);
  pn::png_read_update_info(png, info);
  row.resize(pn::png_get_rowbytes(png, info) + 1);
  for (int pass = 0; pass < passes; pass++)
    for (uint32_t y = 0; y < h; y++)
      pn::png_read_row(png, row.data(), nullptr);
  width = (uint16_t)w;
  height = (uint16_t)h;
}

}  // namespace

namespace {

// Runs read on a libpng read of the file inside the recovery point: an
// error of libpng jumps back here. False when libpng is missing or the read
// fails. What read keeps must live outside it (the jump skips destructors).
template <class Read>
bool withpngread(const uint8_t *data, size_t size, Read read) {
  if (!pn::loaded())
    return false;
  PngInput in{data, size};
  png_structp png = pn::png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                               img_pngerror, img_pngwarning);
  if (png == nullptr)
    return false;
  png_infop info = pn::png_create_info_struct(png);
  png_infop endinfo = pn::png_create_info_struct(png);
  if (info == nullptr || endinfo == nullptr ||
      setjmp(*pn::png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    pn::png_destroy_read_struct(&png, &info, &endinfo);
    return false;
  }
  pn::png_set_user_limits(png, IMG_MAXSIZE, IMG_MAXSIZE);
  pn::png_set_read_fn(png, &in, img_pngread);
  read(png, info);
  pn::png_read_end(png, endinfo);
  pn::png_destroy_read_struct(&png, &info, &endinfo);
  return true;
}

}  // namespace

int img_checkpng(const uint8_t *data, size_t size, uint16_t &width,
                 uint16_t &height) {
  std::vector<uint8_t> row;
  bool done = withpngread(data, size, [&](png_structp png, png_infop info) {
    checkrows(png, info, size, row, width, height);
  });
  return done ? IMG_DONE : IMG_FAILED;
}

int img_decodepng(const uint8_t *data, size_t size, double gamma,
                  DzDecodedImage &image) {
  DzOwnPixels own(image);
  return img_decodepng(data, size, gamma, image, own);
}

int img_decodepng(const uint8_t *data, size_t size, double gamma,
                  DzDecodedImage &image, DzPixelSink &sink) {
  image.clear();
  bool done = withpngread(data, size, [&](png_structp png, png_infop info) {
    // Each chunk's CRC guards the compressed rows: the checksum of the
    // inflated stream, which libpng only warns of, is not computed.
    pn::png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    readpng(png, info, gamma, image, size, sink);
  });
  if (done)
    return IMG_DONE;
  image.clear();
  image.indices.shrink_to_fit();
  return IMG_FAILED;
}

namespace {

// What a write takes from the picture, made before the recovery point is
// set: the palette file's entries and rows, or for RGBA one row at a time.
struct PngRows {
  bool palette = false;
  // RGB without alpha: every pixel shows whole.
  bool opaque = false;
  std::vector<png_color> entries;
  std::vector<png_byte> alphas;
  std::vector<uint8_t> bytes;  // every row of indices, or one RGBA row
};

PngRows pngrows(const DzDecodedImage &image) {
  PngRows r;
  size_t n = image.count();
  bool masked = !image.mask.empty();
  r.palette = !image.colors.empty() && image.indices.size() == n &&
              image.alpha.empty() &&
              image.colors.size() + (masked ? 1 : 0) <= 256;
  if (!r.palette) {
    r.opaque = !masked && image.alpha.empty() &&
               std::all_of(image.pixels.begin(), image.pixels.end(),
                           [](uint32_t p) { return p >> 24 == 255; });
    r.bytes.resize((size_t)image.width * 4);
    return r;
  }
  for (const DzImageColor &c : image.colors)
    r.entries.push_back({(png_byte)(c.red >> 8), (png_byte)(c.green >> 8),
                         (png_byte)(c.blue >> 8)});
  auto clear = (uint8_t)image.colors.size();
  if (masked) {
    r.entries.push_back({255, 255, 255});
    r.alphas.assign(image.colors.size(), 255);
    r.alphas.push_back(0);
  }
  img_copy(r.bytes, image.indices);
  size_t row = image.maskrow(), i = 0;
  for (uint32_t y = 0; y < image.height; y++)
    for (uint32_t x = 0; x < image.width; x++, i++)
      if (masked && !img_maskbit(image.mask.data(), y * row, x))
        r.bytes[i] = clear;
      else if (r.bytes[i] >= image.colors.size())
        r.bytes[i] = 0;
  return r;
}

// One row of premultiplied words as the file's bytes: red, green, blue and
// alpha, the colour unpremultiplied.
void rgbarow(const uint32_t *pixels, uint32_t width, uint8_t *out) {
  for (uint32_t x = 0; x < width; x++, out += 4) {
    uint32_t p = pixels[x];
    uint32_t a = p >> 24;
    uint32_t c = a == 255 ? p : img_unpremultiply(p);
    out[0] = (uint8_t)(c >> 16);
    out[1] = (uint8_t)(c >> 8);
    out[2] = (uint8_t)c;
    out[3] = (uint8_t)a;
  }
}

// The same without alpha, for a picture that is opaque throughout.
void rgbrow(const uint32_t *pixels, uint32_t width, uint8_t *out) {
  for (uint32_t x = 0; x < width; x++, out += 3) {
    uint32_t p = pixels[x];
    out[0] = (uint8_t)(p >> 16);
    out[1] = (uint8_t)(p >> 8);
    out[2] = (uint8_t)p;
  }
}

// The rows of a decoded picture as they stand.
class DecodedRows : public DzRowSource {
public:
  explicit DecodedRows(const DzDecodedImage &image) : image(image) {}
  const uint32_t *rows(uint32_t y, uint32_t &count, size_t &stride) override {
    count = image.height - y;
    stride = image.width;
    return image.pixels.data() + (size_t)y * image.width;
  }

private:
  const DzDecodedImage &image;
};

// Writes the file: the rows of indices when a palette file, else the
// source's pixels (premultiplied words unless opaque) a row at a time.
size_t writepng(PngRows &rows, DzRowSource &source, uint32_t width,
                uint32_t height, double gamma, std::vector<uint8_t> &out) {
  size_t start = out.size();
  png_structp png = pn::png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                                img_pngerror, img_pngwarning);
  if (png == nullptr)
    return 0;
  png_infop info = pn::png_create_info_struct(png);
  if (info == nullptr ||
      setjmp(*pn::png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    pn::png_destroy_write_struct(&png, &info);
    out.resize(start);
    return 0;
  }
  pn::png_set_write_fn(png, &out, img_pngwrite, img_pngflush);
  // As Pillow writes: zlib's default level and strategy, rows of palette
  // indices unfiltered, the others each with the filter that suits it.
  pn::png_set_compression_level(png, 6);
  pn::png_set_compression_strategy(png, 0);
  pn::png_set_filter(png, 0, rows.palette ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  pn::png_set_IHDR(png, info, width, height, 8,
                   rows.palette  ? PNG_COLOR_TYPE_PALETTE
                   : rows.opaque ? PNG_COLOR_TYPE_RGB
                                 : PNG_COLOR_TYPE_RGB_ALPHA,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
  if (gamma > 0)
    pn::png_set_gAMA(png, info, 1 / gamma);
  if (rows.palette) {
    pn::png_set_PLTE(png, info, rows.entries.data(), (int)rows.entries.size());
    if (!rows.alphas.empty())
      pn::png_set_tRNS(png, info, rows.alphas.data(), (int)rows.alphas.size(),
                       nullptr);
  }
  pn::png_write_info(png, info);
  const uint32_t *strip = nullptr;
  uint32_t left = 0;
  size_t stride = 0;
  for (uint32_t y = 0; y < height; y++) {
    if (rows.palette) {
      pn::png_write_row(png, rows.bytes.data() + (size_t)y * width);
      continue;
    }
    if (left == 0) {
      strip = source.rows(y, left, stride);
      if (strip == nullptr || left == 0)
        pn::png_error(png, "no rows");
    } else {
      strip += stride;
    }
    left--;
    if (rows.opaque)
      rgbrow(strip, width, rows.bytes.data());
    else
      rgbarow(strip, width, rows.bytes.data());
    pn::png_write_row(png, rows.bytes.data());
  }
  pn::png_write_end(png, info);
  pn::png_destroy_write_struct(&png, &info);
  return out.size() - start;
}

}  // namespace

size_t img_encodepng(const DzDecodedImage &image, double gamma,
                     std::vector<uint8_t> &out) {
  if (!pn::loaded() || image.width == 0 || image.height == 0 ||
      image.pixels.size() != image.count())
    return 0;
  PngRows rows = pngrows(image);
  DecodedRows source(image);
  return writepng(rows, source, image.width, image.height, gamma, out);
}

size_t img_encodepng(DzRowSource &source, uint32_t width, uint32_t height,
                     double gamma, std::vector<uint8_t> &out) {
  if (!pn::loaded() || width == 0 || height == 0 || width > IMG_MAXSIZE ||
      height > IMG_MAXSIZE)
    return 0;
  PngRows rows;
  rows.opaque = true;
  rows.bytes.resize((size_t)width * 4);
  return writepng(rows, source, width, height, gamma, out);
}
