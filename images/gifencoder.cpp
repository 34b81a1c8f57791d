/*
 * Appends an image to a byte vector as a GIF file of one picture. img_encodegif first settles one
 * index a pixel, from the image's own colour table when that fits and through dithered otherwise,
 * and gives masked-out pixels an index just past the table. It writes the header, table and
 * descriptor, then hands the indices to GifWriter, which turns strings of them into codes, codes
 * into bytes and bytes into sub-blocks. The writer's pixels and left must be set, with at least
 * one pixel, before it compresses.
 */
#include "images/gifencoder.h"

#include <cstdlib>
#include <memory>

#include "graphics/softdisplay.h"

namespace {

// A prime above the 4096 possible codes: some slots stay empty and a probe of any step reaches
// every slot, so each search ends.
constexpr int HSIZE = 5003;
constexpr int MAXBITS = 12;
constexpr int SUBBLOCK = 254;

// Bits a pixel for a number of colour entries.
int img_gifbits(size_t entries) {
  // The smallest width that holds the entries, at most 8: 5 entries give 3 bits, 255 give 8.
  int bits = 1;
  while (bits < 8 && ((size_t)1 << bits) < entries)
    bits++;
  return bits;
}

struct GifWriter {
  std::vector<uint8_t> &out;
  // LZW state.
  int initbits = 0, nbits = 0, maxcode = 0, clearcode = 0, endcode = 0;
  int freecode = 0;
  bool clearpending = false;
  int32_t htab[HSIZE];
  uint16_t codetab[HSIZE];
  uint32_t accum = 0;
  int accumbits = 0;
  uint8_t block[SUBBLOCK];
  int blockfill = 0;
  // Pixel source.
  const uint8_t *pixels = nullptr;
  size_t left = 0;

  explicit GifWriter(std::vector<uint8_t> &o) : out(o) {}

  void img_gifputbyte(uint8_t b) { out.push_back(b); }
  void img_gifputword(uint16_t w) {
    out.push_back((uint8_t)w);
    out.push_back((uint8_t)(w >> 8));
  }
  void img_gifcharout(uint8_t c) {
    block[blockfill++] = c;
    if (blockfill == SUBBLOCK)
      flushblock();
  }
  // A sub-block is its length, then its bytes. An empty one is not written, since a zero length
  // ends the image's data.
  void flushblock() {
    if (blockfill == 0)
      return;
    out.push_back((uint8_t)blockfill);
    out.insert(out.end(), block, block + blockfill);
    blockfill = 0;
  }
  void img_gifclearhash() {
    for (int32_t &h : htab)
      h = -1;
  }
  int img_gifnextpixel() {
    if (left == 0)
      return -1;
    left--;
    return *pixels++;
  }

  // Puts the code above the bits still waiting and passes on whole bytes. At most 7 bits wait
  // between calls, so a 12-bit code fits accum easily.
  void img_gifoutputcode(int code) {
    accum &= (1u << accumbits) - 1;
    accum = accumbits > 0 ? accum | (uint32_t)code << accumbits
                          : (uint32_t)code;
    accumbits += nbits;
    while (accumbits >= 8) {
      img_gifcharout((uint8_t)accum);
      accum >>= 8;
      accumbits -= 8;
    }
    // The width changes only after the code is out, so a clear code still has the old width.
    // Starting at 3 bits with freecode 6, the third string's code has 3 bits; freecode is then 8,
    // above maxcode 7, and the next code has 4.
    if (freecode > maxcode || clearpending) {
      if (clearpending) {
        nbits = initbits;
        maxcode = (1 << nbits) - 1;
        clearpending = false;
      } else {
        nbits++;
        // At 12 bits the limit is 4096, which freecode never passes, so codes grow no wider.
        maxcode = nbits == MAXBITS ? 1 << MAXBITS : (1 << nbits) - 1;
      }
    }
    if (code == endcode) {
      while (accumbits > 0) {
        img_gifcharout((uint8_t)accum);
        accum >>= 8;
        accumbits -= 8;
      }
      flushblock();
    }
  }

  void img_gifclearblock() {
    img_gifclearhash();
    freecode = clearcode + 2;
    clearpending = true;
    img_gifoutputcode(clearcode);
  }

  void img_giflzwcompress(int firstbits) {
    initbits = nbits = firstbits;
    maxcode = (1 << nbits) - 1;
    clearcode = 1 << (firstbits - 1);
    endcode = clearcode + 1;
    freecode = clearcode + 2;
    clearpending = false;
    int ent = img_gifnextpixel();
    img_gifclearhash();
    img_gifoutputcode(clearcode);
    int c;
    while ((c = img_gifnextpixel()) >= 0) {
      // ent is below 4096, so each pair of string and next pixel has its own key: pixel 2 after
      // code 5 gives key 8197, sought first in slot 37.
      int32_t key = (c << MAXBITS) + ent;
      int i = (c << 4) ^ ent;
      if (htab[i] == key) {
        ent = codetab[i];
        continue;
      }
      if (htab[i] >= 0) {
        // From slot 100 the step back of 4903 wraps to 200, then 300. Slot 0 takes step 1, as
        // HSIZE would lead back to itself.
        int d = i == 0 ? 1 : HSIZE - i;
        bool found = false;
        do {
          if ((i -= d) < 0)
            i += HSIZE;
          if (htab[i] == key) {
            found = true;
            break;
          }
        } while (htab[i] > 0);
        if (found) {
          ent = codetab[i];
          continue;
        }
      }
      img_gifoutputcode(ent);
      ent = c;
      // Code 4095 is the last one given out. After that the table is cleared instead, and ent,
      // already the new pixel, starts the next string.
      if (freecode < 1 << MAXBITS) {
        codetab[i] = (uint16_t)freecode++;
        htab[i] = key;
      } else {
        img_gifclearblock();
      }
    }
    img_gifoutputcode(ent);
    img_gifoutputcode(endcode);
  }
};

// The nearest of the system palette's first 255 colours to each cell of the
// colour cube, then the pixels dithered to the cube.
std::vector<uint8_t> dithered(const DzDecodedImage &image, bool dither,
                              std::vector<DzImageColor> &colors) {
  // 255 colours leave index 255 free for masked pixels.
  colors.resize(255);
  for (uint32_t j = 0; j < 255; j++) {
    uint32_t p = gfx_palettecolour(j);
    colors[j] = {(uint16_t)((p >> 16 & 0xff) * 257),
                 (uint16_t)((p >> 8 & 0xff) * 257),
                 (uint16_t)((p & 0xff) * 257)};
  }
  int cells[216];
  for (int cell = 0; cell < 216; cell++) {
    int level[3] = {cell / 36, cell / 6 % 6, cell % 6};
    int best = 0, bestdistance = -1;
    for (int j = 0; j < 255 && bestdistance != 0; j++) {
      const DzImageColor &c = colors[j];
      int comp[3] = {c.red, c.green, c.blue};
      int distance = 0;
      for (int k = 0; k < 3; k++) {
        int d = abs(comp[k] - level[k] * 51 * 257) >> 8;
        distance += d * d;
      }
      if (bestdistance < 0 || distance < bestdistance) {
        best = j;
        bestdistance = distance;
      }
    }
    cells[cell] = best;
  }
  std::vector<uint8_t> indices(image.count());
  for (uint32_t y = 0; y < image.height; y++) {
    int error[3] = {0, 0, 0};
    // When dithering, odd rows run right to left. The error passes along one row only and starts
    // again at zero on the next.
    bool back = dither && (y & 1);
    for (uint32_t n = 0; n < image.width; n++) {
      uint32_t x = back ? image.width - 1 - n : n;
      size_t i = (size_t)y * image.width + x;
      uint32_t rgb = img_unpremultiply(image.pixels[i]);
      int level[3];
      for (int k = 0; k < 3; k++) {
        int v = (int)(rgb >> (16 - 8 * k) & 0xff) + error[k];
        // The nearest of six levels 51 apart: 130 gives level 3 (153) and error -23, so a
        // following 130 counts as 107 and gives level 2.
        int l = (5 * v + 128) >> 8;
        level[k] = l < 0 ? 0 : l > 5 ? 5 : l;
        if (dither)
          error[k] = v - level[k] * 255 / 5;
      }
      indices[i] = (uint8_t)cells[level[0] * 36 + level[1] * 6 + level[2]];
    }
  }
  return indices;
}

}  // namespace

// Returns the number of bytes appended, or 0 with out untouched when the pixels don't match the
// image's size.
size_t img_encodegif(const DzDecodedImage &image, bool dither,
                     std::vector<uint8_t> &out) {
  size_t n = image.count();
  if (n == 0 || image.pixels.size() != n)
    return 0;
  bool masked = !image.mask.empty();
  std::vector<DzImageColor> truecolors;
  std::vector<uint8_t> indices;
  const std::vector<DzImageColor> *colors = &image.colors;
  if (!image.colors.empty() && image.indices.size() == n &&
      image.colors.size() + (masked ? 1 : 0) <= 256) {
    indices = image.indices;
    for (uint8_t &i : indices)
      if (i >= image.colors.size())
        i = 0;
  } else {
    indices = dithered(image, dither, truecolors);
    colors = &truecolors;
  }
  size_t count = colors->size();
  if (masked) {
    size_t row = image.maskrow(), i = 0;
    for (uint32_t y = 0; y < image.height; y++)
      for (uint32_t x = 0; x < image.width; x++, i++)
        if (!img_maskbit(image.mask.data(), y * row, x))
          indices[i] = (uint8_t)count;
  }
  int bits = img_gifbits(count + (masked ? 1 : 0));
  size_t start = out.size();
  auto w = std::make_unique<GifWriter>(out);
  const char *signature = masked ? "GIF89a" : "GIF87a";
  out.insert(out.end(), signature, signature + 6);
  w->img_gifputword(image.width);
  w->img_gifputword(image.height);
  // The flag for a global table, then its size as bits - 1: 3 bits give 0xA2, a table of 8
  // entries, all of which must follow.
  w->img_gifputbyte((uint8_t)(0x80 | (bits - 1) << 4 | (bits - 1)));
  w->img_gifputbyte(0);
  w->img_gifputbyte(0);
  for (size_t i = 0; i < ((size_t)1 << bits); i++) {
    if (i < count) {
      const DzImageColor &c = (*colors)[i];
      w->img_gifputbyte((uint8_t)(c.red >> 8));
      w->img_gifputbyte((uint8_t)(c.green >> 8));
      w->img_gifputbyte((uint8_t)(c.blue >> 8));
    } else {
      uint8_t v = masked && i == count ? 255 : 0;
      out.insert(out.end(), 3, v);
    }
  }
  if (masked) {
    const uint8_t extension[] = {0x21, 0xF9, 0x04,           0x01,
                                 0x00, 0x00, (uint8_t)count, 0x00};
    out.insert(out.end(), extension, extension + sizeof extension);
  }
  w->img_gifputbyte(0x2C);
  w->img_gifputword(0);
  w->img_gifputword(0);
  w->img_gifputword(image.width);
  w->img_gifputword(image.height);
  w->img_gifputbyte(0);
  // LZW codes need a code size of at least 2, even for a two-colour table; the first codes are one
  // bit wider, leaving room for the clear and end codes.
  int codesize = bits < 2 ? 2 : bits;
  w->img_gifputbyte((uint8_t)codesize);
  w->pixels = indices.data();
  w->left = n;
  w->img_giflzwcompress(codesize + 1);
  w->img_gifputbyte(0);
  w->img_gifputbyte(0x3B);
  return out.size() - start;
}
