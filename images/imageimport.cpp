/*
 * Turns the bytes of an image file into a DzImport whose picture is either kept as file bytes or
 * decoded to pixels. The stream entry reads its streams whole into memory and hands them to the
 * entry for bytes, which picks a branch by signature and clears the result on failure. A kept GIF,
 * PNG or JPEG gets its pixels later through img_decodestored. The functions share no state, and
 * one PICT frame check serves both the recognising and the importing.
 */
#include "images/imageimport.h"

#include <cstring>

#include "images/bmpreader.h"
#include "images/gifdecoder.h"
#include "images/jpegcodec.h"
#include "images/pngcodec.h"
#include "images/pnmreader.h"
#include "images/xbmreader.h"
#include "platform/streams.h"

namespace {

constexpr size_t PICTHEADER = 512;

// Compares without a length check, so callers make sure first that at least IMG_SNIFFBYTES bytes
// are there; the longest signature here takes 9.
bool begins(const uint8_t *data, const char *text) {
  return memcmp(data, text, strlen(text)) == 0;
}

}  // namespace

bool img_pictframe(const uint8_t *data, size_t size, size_t *start,
                   uint16_t *width, uint16_t *height) {
  static const uint8_t zeros[8] = {0};
  *start = size >= 8 && memcmp(data, zeros, 8) == 0 ? PICTHEADER : 0;
  // The 32 bytes are counted from the picture's start, so a file with the zero header needs 544;
  // this also covers p[13], the last byte read below.
  if (size < *start + IMG_SNIFFBYTES)
    return false;
  const uint8_t *p = data + *start;
  if (p[10] != 0x00 || p[11] != 0x11 || p[12] != 0x02 || p[13] != 0xFF)
    return false;
  // Big-endian and signed: the bytes FF F6 give -10, so a frame may start left of or above zero.
  auto be = [p](int at) { return (int16_t)(p[at] << 8 | p[at + 1]); };
  int top = be(2), left = be(4), bottom = be(6), right = be(8);
  // A frame that is empty or turned inside out is no picture.
  if (right <= left || bottom <= top)
    return false;
  *width = (uint16_t)(right - left);
  *height = (uint16_t)(bottom - top);
  return true;
}

bool img_readall(DzStream *stream, std::vector<uint8_t> &bytes) {
  uint64_t left = 0;
  bool known = sys_remaining(stream, &left);
  if (known && left > IMG_MAXFILE)
    return false;
  // One byte more than what is left lets the stream end in one round: with 1000 bytes left, 1001
  // are asked for, 1000 come, and the short count ends the loop.
  size_t chunk = known ? (size_t)left + 1 : 65536;
  for (;;) {
    size_t at = bytes.size();
    bytes.resize(at + chunk);
    size_t count = chunk;
    int status = sys_read(bytes.data() + at, 1, &count, stream);
    bytes.resize(at + count);
    if (status == IO_ERROR || bytes.size() > IMG_MAXFILE)
      return false;
    if (status == IO_EOF || count < chunk)
      return true;
  }
}

DzImageFormat img_recognise(const uint8_t *data, size_t size) {
  if (size < IMG_SNIFFBYTES)
    return IMG_NONE;
  if (begins(data, "GIF"))
    return begins(data + 3, "87a") || begins(data + 3, "89a") ? IMG_GIF
                                                              : IMG_NONE;
  if (begins(data, "\x89PNG"))
    return IMG_PNG;
  if (data[0] == 0xFF && data[1] == 0xD8)
    return IMG_JPEG;
  if (begins(data, "BM"))
    return IMG_BMP;
  if (begins(data, "#define"))
    return IMG_XBM;
  if (begins(data, "/* XPM */"))
    return IMG_XPM;
  if (data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
    return IMG_PNM;
  size_t start;
  uint16_t w, h;
  return img_pictframe(data, size, &start, &w, &h) ? IMG_PICT : IMG_NONE;
}

int img_importdata(const uint8_t *data, size_t size, const uint8_t *mask,
                   size_t masksize, DzImport &out) {
  // This clears out before data is read, so data must not point into out.stored.
  out = DzImport();
  DzImageFormat format = img_recognise(data, size);
  int status = IMG_FAILED;
  switch (format) {
  case IMG_GIF:
  case IMG_PNG:
  case IMG_JPEG:
    // Kept whole, but only once it decodes: a file that cannot be shown is
    // refused now rather than shown blank later.
    if (format == IMG_PNG)
      status = img_checkpng(data, size, out.pixelwidth, out.pixelheight);
    else if (format == IMG_JPEG)
      status = img_checkjpeg(data, size, out.pixelwidth, out.pixelheight);
    else if (img_decodegif(data, size, out.image) == IMG_DONE &&
             out.image.width != 0 && out.image.height != 0) {
      status = IMG_DONE;
      out.pixelwidth = out.image.width;
      out.pixelheight = out.image.height;
    }
    // The decoding was only a test; an empty image also keeps the size block at the end from
    // replacing the size set here.
    out.image = DzDecodedImage();
    if (status == IMG_DONE)
      out.stored.assign(data, data + size);
    break;
  case IMG_PICT: {
    size_t start = 0;
    img_pictframe(data, size, &start, &out.pixelwidth, &out.pixelheight);
    // a frame past the limits of every other picture is refused alike
    if (out.pixelwidth > IMG_MAXSIZE || out.pixelheight > IMG_MAXSIZE ||
        (uint64_t)out.pixelwidth * out.pixelheight > IMG_MAXPIXELS)
      break;
    out.stored.assign(data + start, data + size);
    status = IMG_DONE;
    break;
  }
  case IMG_BMP:
    status = img_importbmp(data, size, out.image);
    break;
  case IMG_XBM:
    status = img_importxbm(data, size, out.image);
    break;
  case IMG_XPM:
    status = img_importxpm(data, size, out.image);
    break;
  case IMG_PNM: {
    DzDecodedImage maskimage;
    // A mask that cannot be read fails the whole import, since status is still IMG_FAILED at this
    // break.
    if (mask != nullptr &&
        img_importpnm(mask, masksize, true, maskimage) != IMG_DONE)
      break;
    status = img_importpnm(data, size, false, out.image);
    if (status != IMG_DONE || mask == nullptr)
      break;
    // The mask must cover the picture exactly.
    DzDecodedImage &image = out.image;
    if (maskimage.width != image.width || maskimage.height != image.height) {
      status = IMG_FAILED;
      break;
    }
    image.mask = std::move(maskimage.mask);
    // Pixels lie row after row without gaps, so i just counts on, while a mask row starts at y *
    // row bytes.
    size_t row = image.maskrow(), i = 0;
    for (uint32_t y = 0; y < image.height; y++)
      for (uint32_t x = 0; x < image.width; x++, i++)
        if (!img_maskbit(image.mask.data(), y * row, x))
          image.pixels[i] = 0;
    break;
  }
  case IMG_NONE:
    break;
  }
  if (status != IMG_DONE) {
    out = DzImport();
    return IMG_FAILED;
  }
  out.format = format;
  if (out.image.width != 0 || out.image.height != 0) {
    out.pixelwidth = out.image.width;
    out.pixelheight = out.image.height;
  }
  return IMG_DONE;
}

int img_importstream(DzStream *stream, DzStream *maskstream, DzImport &out) {
  std::vector<uint8_t> bytes, mask;
  // Cleared here too, as a failed read returns before img_importdata gets to do it.
  out = DzImport();
  if (stream == nullptr || !img_readall(stream, bytes) ||
      (maskstream != nullptr && !img_readall(maskstream, mask)))
    return IMG_FAILED;
  return img_importdata(bytes.data(), bytes.size(),
                        maskstream ? mask.data() : nullptr, mask.size(), out);
}

int img_decodestored(DzImageFormat format, const uint8_t *data, size_t size,
                     double gamma, DzDecodedImage &image) {
  switch (format) {
  case IMG_GIF:
    return img_decodegif(data, size, image);
  case IMG_PNG:
    return img_decodepng(data, size, gamma, image);
  case IMG_JPEG:
    return img_decodejpeg(data, size, image);
  default:
    image.clear();
    return IMG_FAILED;
  }
}
