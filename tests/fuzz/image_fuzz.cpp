// Any bytes as an image file: the recogniser, then every reader (BMP, PNM,
// XBM, XPM) and every decoder of files kept whole (GIF, PNG, JPEG). The
// first byte of the input, when it is '!', makes the rest a PNM file read
// with itself as its mask.
#include <cstddef>
#include <cstdint>

#include "images/imageimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bool masked = size > 0 && data[0] == '!';
  if (masked) {
    data++;
    size--;
  }
  DzImport imp;
  if (img_importdata(data, size, masked ? data : nullptr, size, imp) !=
      IMG_DONE)
    return 0;
  if (!imp.stored.empty()) {
    DzDecodedImage image;
    img_decodestored(imp.format, imp.stored.data(), imp.stored.size(), 1.7,
                     image);
  }
  return 0;
}
