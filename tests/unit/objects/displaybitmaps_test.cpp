// Geometry texts, single pixels and scaling of bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "objects/display.h"

namespace {

// A display whose screen is 1024 by 768.
class WideDisplay : public DzDisplay {
public:
  // Offsets from the right and bottom edges are measured against this size, so the expected
  // numbers below depend on it.
  uint16_t getwidth() override { return 1024; }
  uint16_t getheight() override { return 768; }
};

// The rectangle is compared for refused texts too, since parsing may have changed part of it by
// then.
struct GeometryCase {
  const char *text;
  bool ok;
  int16_t x, y;
  uint16_t width, height;
};

TEST(DisplayGeometry, Forms) {
  // A negative offset counts from the far edge: 1024 - 100 - 10 = 914 for the first row, and --5
  // gives 1024 - 100 + 5 = 929. Parts read before an error stay: "100x" keeps the width of 100,
  // and "+32767+99999" keeps x.
  const GeometryCase cases[] = {
      {"=100x50-10+20", true, 914, 20, 100, 50},
      {"100x50", true, 5, 6, 100, 50},
      {"+1+2", true, 1, 2, 7, 8},
      {"x30", true, 5, 6, 7, 30},
      {"-0-0", true, 1017, 760, 7, 8},
      {"100x", false, 5, 6, 100, 8},
      {"100x50+", false, 5, 6, 100, 50},
      {"100y", false, 5, 6, 100, 8},
      // numbers beyond a size or a coordinate
      {"99999x5", false, 5, 6, 7, 8},
      {"5x-5", false, 5, 6, 5, 8},
      {"10x10-40000+0", false, 5, 6, 10, 10},
      {"+32767+99999", false, 32767, 6, 7, 8},
      // an edge's integer takes a sign of its own
      {"100x50+-5+20", true, -5, 20, 100, 50},
      {"100x50--5+-0", true, 929, 0, 100, 50},
      {"100x50+--5+0", false, 5, 6, 100, 50},
      // a size of 0 shows nothing
      {"0x0", false, 5, 6, 7, 8},
      {"10x0+1+1", false, 5, 6, 10, 8},
      {"", false, 5, 6, 7, 8},
  };
  WideDisplay d;
  for (const GeometryCase &c : cases) {
    // Starts each case from 5, 6, 7, 8, so a value left alone can be recognised.
    DzRect r;
    r.x = 5;
    r.y = 6;
    r.width = 7;
    r.height = 8;
    EXPECT_EQ(d.parsegeometry(DzSlice::fromcstr(c.text), r), c.ok) << c.text;
    EXPECT_EQ(r.x, c.x) << c.text;
    EXPECT_EQ(r.y, c.y) << c.text;
    EXPECT_EQ(r.width, c.width) << c.text;
    EXPECT_EQ(r.height, c.height) << c.text;
  }
}

// An 8-bit bitmap whose pixels are given.
struct Bits {
  DzBitmap b;
  Bits(uint16_t w, uint16_t h, uint8_t bpp) {
    b.width = w;
    b.height = h;
    b.bitsperpixel = bpp;
    b.depth = bpp;
    // Rows are rounded up to whole bytes: 4 pixels of 4 bits take 2 bytes.
    b.bytesperrow = (uint32_t)((w * bpp + 7) / 8);
    b.data = (uint8_t *)calloc(b.bytesperrow * h + 1, 1);
  }
  ~Bits() { free(b.data); }
};

TEST(DisplayBitmaps, PixelsByDepth) {
  Bits one(16, 2, 1);
  DzDisplay::setpixel(&one.b, 9, 1, 1);
  // Column 9 is the second pixel of the row's second byte; the highest bit comes first, so it is
  // 0x40.
  EXPECT_EQ(one.b.data[one.b.bytesperrow + 1], 0x40);
  EXPECT_EQ(DzDisplay::getpixel(&one.b, 9, 1), 1u);
  EXPECT_EQ(DzDisplay::getpixel(&one.b, 8, 1), 0u);
  Bits wide(3, 1, 32);
  DzDisplay::setpixel(&wide.b, 2, 0, 0x11223344);
  EXPECT_EQ(DzDisplay::getpixel(&wide.b, 2, 0), 0x11223344u);
  Bits four(4, 1, 4);
  // Byte 1 holds pixels 2 and 3. At 4 bits the low half comes first, unlike the order at 1 bit.
  four.b.data[1] = 0xa5;
  EXPECT_EQ(DzDisplay::getpixel(&four.b, 2, 0), 0x5u);
  EXPECT_EQ(DzDisplay::getpixel(&four.b, 3, 0), 0xau);
}

TEST(DisplayBitmaps, ScalingKeepsAndRepeatsPixels) {
  Bits src(4, 1, 8), half(2, 1, 8), twice(8, 1, 8);
  for (int i = 0; i < 4; i++)
    src.b.data[i] = (uint8_t)(10 + i);
  DzDisplay::scalebitmap(&src.b, &half.b);
  EXPECT_EQ(half.b.data[0], 10);
  // Halving picks pixels and does not average: target 1 takes source 1 * 4 / 2 = 2, which holds
  // 12.
  EXPECT_EQ(half.b.data[1], 12);
  Bits two(2, 2, 8), four(4, 4, 8);
  two.b.data[0] = 1;
  two.b.data[1] = 2;
  two.b.data[2] = 3;
  two.b.data[3] = 4;
  DzDisplay::scalebitmap(&two.b, &four.b);
  // Each source pixel fills a block of 2 by 2. Rows of four bytes have no padding, so all 16 bytes
  // can be compared at once.
  const uint8_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  EXPECT_EQ(memcmp(four.b.data, expected, 16), 0);
  Bits bits(8, 1, 1), morebits(16, 1, 1);
  bits.b.data[0] = 0xa0;  // 1010 0000
  DzDisplay::scalebitmap(&bits.b, &morebits.b);
  // Each bit is doubled: 1010 becomes 1100 1100, and the four zeros after it fill the second byte.
  EXPECT_EQ(morebits.b.data[0], 0xcc);
  EXPECT_EQ(morebits.b.data[1], 0x00);
  (void)twice;
}

}  // namespace
