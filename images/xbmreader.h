// X bitmaps (#define lines for the size and hot spot, then the bits as C
// numbers) and X pixmaps in their C-source form.
#ifndef DZ_IMAGES_XBMREADER_H
#define DZ_IMAGES_XBMREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/decodedimage.h"

// Reads the XBM file data[0..size) into a two-colour picture, black where a
// bit is set, named by its defines, with their hot spot (the centre when
// they give none). IMG_DONE or IMG_FAILED (the image then cleared).
int img_importxbm(const uint8_t *data, size_t size, DzDecodedImage &image);

// Reads the XPM file data[0..size) into pixels; a colour "None" leaves its
// pixels out of the mask. IMG_DONE or IMG_FAILED (the image then cleared).
int img_importxpm(const uint8_t *data, size_t size, DzDecodedImage &image);

// The 24-bit colour of an XPM colour text: "#" and 3, 6, 9 or 12
// hexadecimal digits, or a colour name. False for anything else.
bool img_parsexpmcolor(const std::string &text, uint32_t &rgb);

#endif
