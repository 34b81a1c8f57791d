/*
 * Converts a surface's premultiplied pixels to plain RGBA bytes in memory, then passes the whole
 * buffer to libpng's one-call writer. The library's functions are reached through pointers bound
 * on the first call, so loaded() must come before either is used.
 */
#include "graphics/pngwriter.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/libraries.h"

// clang-format off
#define DZ_PNG_ENTRIES(X) \
  X(png_image_write_to_file) \
  X(png_image_free)
// clang-format on

namespace pw {
DZ_PNG_ENTRIES(DZ_LIBRARY_POINTER)

// Opens the library once; true when pictures can be written.
static bool loaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_PNG_ENTRIES, "libpng16.so.16");
  return ok;
}
}  // namespace pw

bool gfx_writepng(const char *path, const DzSurface &surface) {
  if (!pw::loaded() || surface.width() == 0 || surface.height() == 0)
    return false;
  // Widened before multiplying, so a large surface does not overflow 32 bits.
  std::vector<uint8_t> bytes((size_t)surface.width() * surface.height() * 4);
  uint8_t *o = bytes.data();
  for (int32_t y = 0; y < surface.height(); y++) {
    const uint32_t *row = surface.row(y);
    for (int32_t x = 0; x < surface.width(); x++) {
      // Dividing by alpha undoes the premultiplying: channel 64 at alpha 128 gives 64 * 255 / 128
      // = 127.
      uint32_t p = row[x], a = p >> 24;
      for (int shift : {16, 8, 0}) {
        uint32_t c = (p >> shift) & 0xff;
        *o++ = (uint8_t)(a == 0 ? 0 : c * 255 / a > 255 ? 255 : c * 255 / a);
      }
      *o++ = (uint8_t)a;
    }
  }
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)surface.width();
  image.height = (png_uint_32)surface.height();
  image.format = PNG_FORMAT_RGBA;
  // The row stride 0 means tightly packed rows.
  bool ok = pw::png_image_write_to_file(&image, path, 0, bytes.data(), 0,
                                        nullptr) != 0;
  pw::png_image_free(&image);
  return ok;
}
