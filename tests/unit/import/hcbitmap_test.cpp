// The HyperCard picture decoder: a card picture taken from a real stack
// decodes to the picture HyperCard shows, bit for bit; and the codes whose
// rules are easy to get wrong (repeat counts, the pattern table, which
// rows the row transforms change, a code it does not know).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/hypercard/hcbitmap.h"

namespace {

std::vector<uint8_t> readfile(const std::string &name) {
  std::ifstream f(std::string(DZ_TEST_DATA) + "/hypercard/" + name,
                  std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint16_t be16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

TEST(HcBitmap, RealPictureBitForBit) {
  // The block without its length, type and id: its fields sit 12 bytes
  // earlier than in the block.
  std::vector<uint8_t> raw = readfile("BMAP_2238.raw");
  std::vector<uint8_t> pbm = readfile("BMAP_2238.expected.pbm");
  ASSERT_GT(raw.size(), 64u);
  const uint8_t *block = raw.data() - 12;
  int top = (int16_t)be16(block + 40), left = (int16_t)be16(block + 42);
  int bottom = (int16_t)be16(block + 44), right = (int16_t)be16(block + 46);
  left &= ~31;
  int width = (right - left + 31) & ~31, height = bottom - top;
  size_t mask = (size_t)be16(block + 56) << 16 | be16(block + 58);
  size_t length = (size_t)be16(block + 60) << 16 | be16(block + 62);
  ASSERT_EQ(mask, 0u);
  ASSERT_LE(64 + length, raw.size() + 12);
  DzHcLayer1 out;
  std::string status;
  hc_decodebitmap(block + 64, length, (uint16_t)width, (uint16_t)height, out,
                  status);
  EXPECT_EQ(status, "");
  // The expected file holds two pictures of the whole card, 512 x 342:
  // the picture, then its mask (without mask data, the picture itself).
  const std::string header = "P4\n512 342\n";
  const size_t size = header.size() + 64 * 342;
  ASSERT_EQ(pbm.size(), 2 * size + 1);
  for (size_t image = 0; image < 2; image++) {
    const uint8_t *start = pbm.data() + image * (size + 1);
    ASSERT_EQ(std::string(start, start + header.size()), header);
    const uint8_t *bits = start + header.size();
    int wrong = 0;
    for (int y = 0; y < 342; y++)
      for (int x = 0; x < 512; x++) {
        bool want = bits[y * 64 + x / 8] & (0x80 >> (x % 8));
        int px = x - left, py = y - top;
        bool got = px >= 0 && py >= 0 && px < width && py < height &&
                   out.bit((uint32_t)px, (uint32_t)py);
        wrong += want != got;
      }
    EXPECT_EQ(wrong, 0) << "image " << image;
  }
}

struct Case {
  const char *what;
  std::vector<uint8_t> data;
  uint16_t height;
  std::vector<uint8_t> rows;  // 4 bytes a row
  const char *status;
};

TEST(HcBitmap, Codes) {
  const Case cases[] = {
      {"one zero byte, two copied",
       {0x21, 0xAB, 0xCD, 0x01},
       1,
       {0x00, 0xAB, 0xCD, 0x00},
       ""},
      {"repeat count, then reset",
       {0xA3, 0x82, 0x81},
       4,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0, 0, 0, 0},
       ""},
      {"pattern byte, then the next pattern",
       {0x83, 0x0F, 0x84},
       2,
       {0x0F, 0x0F, 0x0F, 0x0F, 0x55, 0x55, 0x55, 0x55},
       ""},
      {"a row of bytes: kept as written",
       {0x82, 0x8A, 0x80, 0, 0, 0, 0},
       2,
       {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       ""},
      {"a row copied from above: kept as written",
       {0x80, 1, 2, 3, 4, 0x8A, 0x85},
       2,
       {1, 2, 3, 4, 1, 2, 3, 4},
       ""},
      {"a row of byte codes: each row xor the row above",
       {0x82, 0x8A, 0x40, 0, 0, 0, 0},
       2,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       ""},
      {"a pattern byte fills all its rows",
       {0xA2, 0x83, 0x0F, 0xA2, 0x84},
       4,
       {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xAA, 0xAA, 0xAA, 0xAA,
        0x55, 0x55, 0x55, 0x55},
       ""},
      {"the pattern of the row, modulo 8",
       {0x80, 1, 2, 3, 4, 0x83, 0x3C, 0xA6, 0x81, 0x84, 0x84},
       10,
       {1, 2, 3, 4, 0x3C, 0x3C, 0x3C, 0x3C, 0,    0,    0,    0,   0, 0,
        0, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0,   0, 0,
        0, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0x3C, 0x3C, 0x3C, 0x3C},
       ""},
      {"running xor carried between bytes",
       {0x8C, 0x40, 0x01, 0x40, 0, 0},
       1,
       {0x01, 0x80, 0x00, 0x00},
       ""},
      {"rows copied from above",
       {0x80, 1, 2, 3, 4, 0xA2, 0x85},
       3,
       {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4},
       ""},
      {"unknown code: the rest white",
       {0x82, 0x87, 0x82},
       2,
       {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       "Unknown BMAP opcode 87 at offset 2, line 1"},
      {"data ends early",
       {0x82},
       2,
       {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       "Error: BMAP data ended at offset 1 line 1"},
      {"ran off the end",
       {0xE1},
       2,
       {0, 0, 0, 0, 0, 0, 0, 0},
       "Error: ran off end of image at offset 1 line 4"},
  };
  for (const Case &c : cases) {
    DzHcLayer1 out;
    std::string status;
    hc_decodebitmap(c.data.data(), c.data.size(), 32, c.height, out, status);
    EXPECT_EQ(out.bits, c.rows) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
  // Every picture starts from the same pattern table, whatever the
  // pictures before it set.
  DzHcLayer1 out;
  std::string status;
  const uint8_t first[] = {0x83, 0x3C}, second[] = {0x84};
  hc_decodebitmap(first, sizeof first, 32, 1, out, status);
  hc_decodebitmap(second, sizeof second, 32, 1, out, status);
  EXPECT_EQ(out.bits[0], 0xAA);
}

}  // namespace
