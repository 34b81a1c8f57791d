// The picture encoding of HyperCard's card and background bitmaps: each
// layer (the picture and its mask) is a one-bit image coded row by row
// with byte codes that write bytes, whole rows and row transforms.
#ifndef DZ_IMPORT_HYPERCARD_HCBITMAP_H
#define DZ_IMPORT_HYPERCARD_HCBITMAP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded layer: width (a multiple of 32) by height bits, rows of
// width / 8 bytes, bit 7 of a byte the leftmost pixel, a set bit black.
struct DzHcLayer1 {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> bits;
  size_t rowbytes() const { return width / 8; }
  bool bit(uint32_t x, uint32_t y) const {
    return (bits[(size_t)y * rowbytes() + (x >> 3)] & (0x80 >> (x & 7))) != 0;
  }
};

// Decodes data[0..size) into a layer of the width (a multiple of 32, not 0)
// and height. Problems go into status as lines ("Unknown BMAP opcode ...",
// "Error: ran off end of image ..."); what was decoded up to them stays,
// the rest white. Writes never leave the layer and its 64 rows of slack,
// and decoding stops at the end of the data.
void hc_decodebitmap(const uint8_t *data, size_t size, uint16_t width,
                     uint16_t height, DzHcLayer1 &out, std::string &status);

#endif
