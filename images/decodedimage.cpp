/*
 * Sizes and empties decoded pictures and does the alpha arithmetic on their pixels. allocate comes
 * before any pixel is written, because it drops what the picture held. img_maskfromalpha comes
 * after the pixels are final, because it derives mask and alpha from their top bytes.
 */
#include "images/decodedimage.h"

#include "platform/files.h"

void img_advisehuge(void *buffer, size_t bytes) {
  sys_advisehugepages((char *)buffer, bytes);
}

bool DzDecodedImage::allocate(uint32_t w, uint32_t h) {
  clear();
  // The sides are checked first, then the product in 64 bits. A refused size leaves the picture
  // empty.
  if (w > IMG_MAXSIZE || h > IMG_MAXSIZE || (uint64_t)w * h > IMG_MAXPIXELS)
    return false;
  width = (uint16_t)w;
  height = (uint16_t)h;
  img_fill<uint32_t>(pixels, count(), 0);
  return true;
}

void DzDecodedImage::clear() {
  width = height = 0;
  pixels.clear();
  mask.clear();
  alpha.clear();
  colors.clear();
  indices.clear();
  frames.clear();
  twoplanes = false;
}

uint32_t img_premultiply(uint32_t rgb, uint32_t alpha) {
  if (alpha >= 255)
    return 0xff000000u | (rgb & 0xffffff);
  if (alpha == 0)
    return 0;
  // Rounded division by 255 of each channel.
  auto mul = [alpha](uint32_t c) {
    // Rounds without dividing: c = 200 with alpha 128 gives t = 25728, then 25828 >> 8 = 100.
    uint32_t t = c * alpha + 128;
    return (t + (t >> 8)) >> 8;
  };
  return alpha << 24 | mul(rgb >> 16 & 0xff) << 16 | mul(rgb >> 8 & 0xff) << 8 |
         mul(rgb & 0xff);
}

uint32_t img_unpremultiply(uint32_t pixel) {
  uint32_t a = pixel >> 24;
  if (a == 255)
    return pixel & 0xffffff;
  if (a == 0)
    return 0;
  auto div = [a](uint32_t c) {
    // Adding a / 2 rounds to nearest. The round trip can lose a little: 100 at alpha 128 comes
    // back as 199, not 200.
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return div(pixel >> 16 & 0xff) << 16 | div(pixel >> 8 & 0xff) << 8 |
         div(pixel & 0xff);
}

void img_maskfromalpha(DzDecodedImage &image) {
  image.mask.clear();
  image.alpha.clear();
  bool partial = false, hidden = false;
  for (uint32_t p : image.pixels) {
    uint32_t a = p >> 24;
    if (a != 255) {
      hidden = true;
      if (a != 0)
        partial = true;
    }
  }
  if (!hidden)
    return;
  size_t row = image.maskrow();
  img_fill<uint8_t>(image.mask, row * image.height, 0);
  if (partial)
    img_fill<uint8_t>(image.alpha, image.count(), 0);
  size_t i = 0;
  for (uint32_t y = 0; y < image.height; y++)
    for (uint32_t x = 0; x < image.width; x++, i++) {
      uint32_t a = image.pixels[i] >> 24;
      if (a != 0)
        img_setmaskbit(image.mask.data(), y * row, x, true);
      if (partial)
        image.alpha[i] = (uint8_t)a;
    }
}
