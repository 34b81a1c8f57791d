// Single-image GIF files: LZW through a hash table of 5003 slots, data in
// sub-blocks of 254 bytes.
#ifndef DZ_IMAGES_GIFENCODER_H
#define DZ_IMAGES_GIFENCODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/decodedimage.h"

// Encodes the picture as a GIF file after what out holds. A picture with a
// colour table and indices is written through its table; any other (or one
// of 256 colours with a mask, which leaves no entry for transparency) is
// mapped to the system palette's colour cube, dithered unless dither is
// false. A masked picture gets one more entry, white, as its transparent
// colour ("GIF89a"); others are "GIF87a". Answers the bytes written (0 for
// an empty picture).
size_t img_encodegif(const DzDecodedImage &image, bool dither,
                     std::vector<uint8_t> &out);

#endif
