// The portable bitmap, greymap and pixmap formats P1 to P6, plain and raw,
// read as the picture of an image or as its mask.
#ifndef DZ_IMAGES_PNMREADER_H
#define DZ_IMAGES_PNMREADER_H

#include <cstddef>
#include <cstdint>

#include "images/decodedimage.h"

// Reads the PNM file data[0..size). A bitmap (P1, P4) gives a two-colour
// picture, black where its bits are set; grey and colour maps give opaque
// pixels. In mask mode only bitmaps are taken, and their bits become the
// image's mask (set where the pixel shows), with no pixels. IMG_DONE or
// IMG_FAILED (the image then cleared).
int img_importpnm(const uint8_t *data, size_t size, bool maskmode,
                  DzDecodedImage &image);

#endif
