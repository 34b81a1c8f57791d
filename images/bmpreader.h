// Windows and OS/2 bitmap files: the 12- and 40-byte information headers,
// uncompressed pixels of 1, 4, 8, 16, 24 and 32 bits, offsets and sizes
// that must agree exactly with what is read.
#ifndef DZ_IMAGES_BMPREADER_H
#define DZ_IMAGES_BMPREADER_H

#include <cstddef>
#include <cstdint>

#include "images/decodedimage.h"

// Reads the BMP file data[0..size) into opaque pixels, with the two reserved
// words of the file header as the hot spot. IMG_DONE or IMG_FAILED (the
// image then cleared); there are no messages.
int img_importbmp(const uint8_t *data, size_t size, DzDecodedImage &image);

#endif
