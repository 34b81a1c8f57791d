// The raw portable-map writers of export: PPM for the pixels, PBM for the
// mask.
#ifndef DZ_IMAGES_PNMWRITER_H
#define DZ_IMAGES_PNMWRITER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/decodedimage.h"

// "P6\n<width> <height>\n255\n", then red, green and blue of each pixel
// (through the colour table when the picture has one with indices), rows
// top first. Appends to out and answers the bytes written.
size_t img_encodeppm(const DzDecodedImage &image, std::vector<uint8_t> &out);

// "P4\n<width> <height>\n", then the mask's rows (a set bit for a pixel that
// shows), or bytes 0xFF when the picture has no mask. Appends to out and
// answers the bytes written.
size_t img_encodepbm(const DzDecodedImage &image, std::vector<uint8_t> &out);

#endif
