// Import of an image file: the format is recognised from the first bytes;
// GIF, PNG, JPEG and PICT files are kept whole (the image control decodes
// them when it opens; GIF, PNG and JPEG are decoded once at import to
// refuse a file that cannot be), BMP, XBM, XPM and PBM/PGM/PPM are decoded
// at once.
#ifndef DZ_IMAGES_IMAGEIMPORT_H
#define DZ_IMAGES_IMAGEIMPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/decodedimage.h"

struct DzStream;

// Files shorter than this are no image.
constexpr size_t IMG_SNIFFBYTES = 32;
// Most bytes an import reads from a stream.
constexpr uint64_t IMG_MAXFILE = uint64_t(1) << 30;

struct DzImport {
  DzImageFormat format = IMG_NONE;
  // GIF, PNG, JPEG: the file; PICT: the picture without a 512-byte header.
  std::vector<uint8_t> stored;
  // The picture's size (of a PICT picture its frame's).
  uint16_t pixelwidth = 0, pixelheight = 0;
  // BMP, XBM, XPM, PNM: the picture, with the mask of a mask file.
  DzDecodedImage image;
};

// The format of a file by its first bytes; IMG_NONE when it is too short,
// a GIF of another version, or a PICT without the version-2 opcode.
DzImageFormat img_recognise(const uint8_t *data, size_t size);
// Where a PICT picture starts (0, or 512 after an all-zero file header)
// and its frame's size; false when the data hold no version-2 picture.
bool img_pictframe(const uint8_t *data, size_t size, size_t *start,
                   uint16_t *width, uint16_t *height);

// Imports the file data[0..size); mask (when not null) is a PBM file read
// as the mask of a PBM, PGM or PPM picture, which it must fit. IMG_DONE or
// IMG_FAILED (out then cleared).
int img_importdata(const uint8_t *data, size_t size, const uint8_t *mask,
                   size_t masksize, DzImport &out);

// The same from the rest of a stream (and a mask stream, or null).
int img_importstream(DzStream *stream, DzStream *maskstream, DzImport &out);

// The rest of a stream as bytes; false when it cannot be read or holds
// more than IMG_MAXFILE.
bool img_readall(DzStream *stream, std::vector<uint8_t> &bytes);

// Decodes a file kept whole (GIF, PNG, JPEG) as the control does when it
// opens: gamma is the screen gamma for PNG. IMG_DONE or IMG_FAILED.
int img_decodestored(DzImageFormat format, const uint8_t *data, size_t size,
                     double gamma, DzDecodedImage &image);

#endif
