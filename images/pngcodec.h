// PNG files through libpng, which is opened on first use: the glue that
// turns a file into a DzDecodedImage (colour table and indices for palette
// and grey files, a mask for a transparent entry or grey, alpha for the
// rest) and a picture back into a file.
#ifndef DZ_IMAGES_PNGCODEC_H
#define DZ_IMAGES_PNGCODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/decodedimage.h"

// The screen gamma the engine starts with (its screenGamma property).
constexpr double IMG_SCREENGAMMA = 1.7;

// Decodes the PNG file data[0..size). gamma is the screen gamma: samples are
// corrected from the file's gamma (0.45 when the file names none) to it; a
// gamma of 0 takes the samples as they stand. IMG_DONE, or IMG_FAILED with
// the image cleared; the library's messages are dropped.
int img_decodepng(const uint8_t *data, size_t size, double gamma,
                  DzDecodedImage &image);
// The same with the pixels of an opaque RGB file written into the sink's
// memory (the image then gets the size and the format only); the other
// files decode into the image as above.
int img_decodepng(const uint8_t *data, size_t size, double gamma,
                  DzDecodedImage &image, DzPixelSink &sink);

// Reads the whole file as the decode would, every row into one buffer of a
// row: IMG_DONE with the picture's size when it decodes, else IMG_FAILED.
int img_checkpng(const uint8_t *data, size_t size, uint16_t &width,
                 uint16_t &height);

// Encodes the picture as PNG after what out already holds: a palette file
// when the picture has a colour table with indices and no partial alpha
// (a masked picture gets one more entry, white and transparent), else RGB
// from its pixels when all are opaque, else RGBA. The file records the gamma 1 / gamma. Answers the bytes
// written, 0 on failure (out then as it was).
size_t img_encodepng(const DzDecodedImage &image, double gamma,
                     std::vector<uint8_t> &out);

// The same for an opaque picture of width x height whose rows come from
// the source: an RGB file.
size_t img_encodepng(DzRowSource &source, uint32_t width, uint32_t height,
                     double gamma, std::vector<uint8_t> &out);

// True when libpng can be opened.
bool img_pngavailable();

#endif
