// JPEG files through the IJG interface of libjpeg-turbo, opened on first
// use: a source over memory, a destination that grows a byte buffer, and
// errors that come back to the running decode or encode.
#ifndef DZ_IMAGES_JPEGCODEC_H
#define DZ_IMAGES_JPEGCODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/decodedimage.h"

// The quality the engine starts with (its jpegQuality property).
constexpr int IMG_JPEGQUALITY = 100;

// Decodes the JPEG file data[0..size) into opaque pixels. IMG_DONE, or
// IMG_FAILED (also for colour spaces that do not convert to RGB, such as
// CMYK) with the image cleared; the library's messages are dropped.
int img_decodejpeg(const uint8_t *data, size_t size, DzDecodedImage &image);
// The same with the pixels written into the sink's memory; the image gets
// the size and the format only.
int img_decodejpeg(const uint8_t *data, size_t size, DzDecodedImage &image,
                   DzPixelSink &sink);

// Decodes the whole file as img_decodejpeg would, a row at a time into one
// buffer: IMG_DONE with the picture's size, else IMG_FAILED.
int img_checkjpeg(const uint8_t *data, size_t size, uint16_t &width,
                  uint16_t &height);

// Encodes the picture's colours (alpha is dropped) as a baseline JPEG of the
// quality (1 to 100) after what out holds. Answers the bytes written, 0 on
// failure (out then as it was).
size_t img_encodejpeg(const DzDecodedImage &image, int quality,
                      std::vector<uint8_t> &out);

// The same for an opaque picture of width x height whose rows come from
// the source, each written as it stands.
size_t img_encodejpeg(DzRowSource &source, uint32_t width, uint32_t height,
                      int quality, std::vector<uint8_t> &out);
// The same into a sink, 64 KB at a time as the library fills them: on
// failure what the sink took is no file.
size_t img_encodejpeg(DzRowSource &source, uint32_t width, uint32_t height,
                      int quality, DzByteSink &out);

bool img_jpegavailable();

#endif
