/*
 * Appends a picture to the caller's buffer as a raw portable map. Both writers note the buffer's
 * size, add the shared header, then the samples, and return the growth.
 */
#include "images/pnmwriter.h"

#include <cstdio>

// The header of the kind ("P6", "P4") for the image's size, with maxval
// when one is given.
static void appendheader(std::vector<uint8_t> &out, const char *magic,
                         const DzDecodedImage &image, const char *maxval) {
  // The longest header takes 32 bytes: 3 of magic line, two numbers of up to 11, two separators,
  // "255\n" and the terminator.
  char header[40];
  int h = snprintf(header, sizeof header, "%s\n%d %d\n%s", magic, image.width,
                   image.height, maxval);
  out.insert(out.end(), header, header + h);
}

size_t img_encodeppm(const DzDecodedImage &image, std::vector<uint8_t> &out) {
  size_t start = out.size();
  appendheader(out, "P6", image, "255\n");
  size_t n = image.count();
  bool indexed = !image.colors.empty() && image.indices.size() == n;
  out.reserve(out.size() + n * 3);
  for (size_t i = 0; i < n; i++) {
    uint32_t rgb = 0;
    if (indexed) {
      // An index past the table takes entry 0, which exists because indexed requires a non-empty
      // table.
      const DzImageColor &c =
          image.colors[image.indices[i] < image.colors.size() ? image.indices[i]
                                                              : 0];
      rgb = (uint32_t)(c.red >> 8) << 16 | (uint32_t)(c.green >> 8) << 8 |
            (uint32_t)(c.blue >> 8);
    } else if (i < image.pixels.size()) {
      // Pixels beyond the end of the array stay black, so the body still has n * 3 bytes.
      rgb = img_unpremultiply(image.pixels[i]);
    }
    out.push_back((uint8_t)(rgb >> 16));
    out.push_back((uint8_t)(rgb >> 8));
    out.push_back((uint8_t)rgb);
  }
  return out.size() - start;
}

size_t img_encodepbm(const DzDecodedImage &image, std::vector<uint8_t> &out) {
  size_t start = out.size();
  appendheader(out, "P4", image, "");
  size_t bytes = image.maskrow() * image.height;
  // A mask of any other size counts as none.
  if (image.mask.size() == bytes)
    out.insert(out.end(), image.mask.begin(), image.mask.end());
  else
    out.insert(out.end(), bytes, 0xFF);
  return out.size() - start;
}
