#include "images/bmpreader.h"

#include <vector>

#include "images/bytereader.h"

namespace {

constexpr uint32_t FILEHEADER = 14;
enum BmpForm { WINDOWS = 1, OS2 = 2 };

// Bytes of the colour table: none above 23 bits a pixel.
uint64_t img_bmpheaderssize(BmpForm form, uint32_t bits, uint32_t used) {
  if (bits > 23)
    return 0;
  uint64_t entries = used != 0 ? used : (uint64_t)1 << bits;
  return entries * (form == WINDOWS ? 4 : 3);
}

// The colour table: for at most 15 bits a pixel, the colours used or
// 2^bits entries; for 16 to 23 bits the colours used; none beyond.
bool img_bmpreadpalette(DzByteReader &in, BmpForm form, uint32_t bits,
                        uint32_t used, std::vector<uint32_t> &table) {
  uint64_t entries = 0;
  if (bits <= 15)
    entries = used != 0 ? used : (uint64_t)1 << bits;
  else if (bits <= 23)
    entries = used;
  for (uint64_t i = 0; i < entries; i++) {
    uint8_t bgr[4];
    if (!in.read(bgr, form == WINDOWS ? 4 : 3))
      return false;
    table.push_back((uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0]);
  }
  return true;
}

uint32_t entry(const std::vector<uint32_t> &table, uint32_t index) {
  // An index beyond the entries read shows black.
  return index < table.size() ? table[index] : 0;
}

// One row of the file into a row of pixels; rows end on 4 bytes.
bool img_bmpreadrow(DzByteReader &in, uint32_t bits, uint32_t width,
                    const std::vector<uint32_t> &table, uint32_t *out) {
  size_t rowstart = in.position();
  uint8_t b = 0, c[4];
  for (uint32_t x = 0; x < width; x++) {
    uint32_t colour = 0;
    switch (bits) {
    case 1:
      if ((x & 7) == 0 && !in.u8(b))
        return false;
      colour = entry(table, b >> (7 - (x & 7)) & 1);
      break;
    case 4:
      if ((x & 1) == 0 && !in.u8(b))
        return false;
      colour = entry(table, (x & 1) ? b & 15 : b >> 4);
      break;
    case 8:
      if (!in.u8(b))
        return false;
      colour = entry(table, b);
      break;
    case 16: {
      uint16_t v;
      if (!in.u16le(v))
        return false;
      colour = entry(table, v);
      break;
    }
    default:
      if (!in.read(c, bits / 8))
        return false;
      colour = (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
    }
    out[x] = 0xff000000u | colour;
  }
  size_t used = in.position() - rowstart;
  return in.skip((4 - used % 4) % 4);
}

}  // namespace

int img_importbmp(const uint8_t *data, size_t size, DzDecodedImage &image) {
  image.clear();
  DzByteReader in(data, size);
  uint16_t type, reserved1, reserved2, planes, bits16;
  uint32_t filesize, offset, headersize;
  if (!in.u16le(type) || !in.u32le(filesize) || !in.u16le(reserved1) ||
      !in.u16le(reserved2) || !in.u32le(offset) || !in.u32le(headersize))
    return IMG_FAILED;
  BmpForm form;
  int64_t width, height;
  uint32_t used = 0, compression = 0;
  if (headersize == 12) {
    form = OS2;
    uint16_t w, h;
    if (!in.u16le(w) || !in.u16le(h) || !in.u16le(planes) || !in.u16le(bits16))
      return IMG_FAILED;
    width = w;
    height = h;
  } else if (headersize == 40) {
    form = WINDOWS;
    uint32_t w, h, ignored;
    if (!in.u32le(w) || !in.u32le(h) || !in.u16le(planes) ||
        !in.u16le(bits16) || !in.u32le(compression) || !in.u32le(ignored) ||
        !in.u32le(ignored) || !in.u32le(ignored) || !in.u32le(used) ||
        !in.u32le(ignored))
      return IMG_FAILED;
    // Whole 32-bit sizes: a negative (top-down) height or one beyond the
    // 16-bit pixel size is refused rather than cut to its low bits.
    width = (int32_t)w;
    height = (int32_t)h;
    used &= 0xffff;
  } else {
    return IMG_FAILED;
  }
  uint32_t bits = bits16;
  // Compressed pixels would be read as if they were not: refused instead.
  // A picture of no width or no height shows nothing: refused.
  if (planes != 1 || compression != 0 || width <= 0 || height <= 0 ||
      width > IMG_MAXSIZE || height > IMG_MAXSIZE ||
      !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
        bits == 32))
    return IMG_FAILED;
  uint64_t tablesize = img_bmpheaderssize(form, bits, used);
  if (FILEHEADER + headersize + tablesize != offset)
    return IMG_FAILED;
  std::vector<uint32_t> table;
  size_t tablestart = in.position();
  if (!img_bmpreadpalette(in, form, bits, used, table) ||
      in.position() - tablestart != tablesize)
    return IMG_FAILED;
  uint64_t rowsize = ((uint64_t)width * bits + 31) / 32 * 4;
  // The pixels must all be in the file before any memory is taken for them.
  if ((uint64_t)offset + (uint64_t)height * rowsize > size ||
      !image.allocate((uint32_t)width, (uint32_t)height))
    return IMG_FAILED;
  image.format = IMG_BMP;
  // The reserved words hold a cursor's hot spot, kept inside the picture.
  image.sethotspot(reserved1, reserved2);
  in.next = in.start + offset;
  for (int64_t y = height - 1; y >= 0; y--)
    if (!img_bmpreadrow(in, bits, (uint32_t)width, table,
                        image.pixels.data() + y * width)) {
      image.clear();
      return IMG_FAILED;
    }
  if (in.position() != offset + height * rowsize) {
    image.clear();
    return IMG_FAILED;
  }
  return IMG_DONE;
}
