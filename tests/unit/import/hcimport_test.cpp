// The HyperCard importer: the resource fork of a wrapped stack; and a
// thousand damaged copies of real and written stacks, every one read or
// refused, and what is read converted into a stack, without a fault, a hang
// or a sanitizer report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/hypercard/hcbuild.h"
#include "import/hypercard/hcstack.h"
#include "objects/stack.h"

namespace {

std::vector<uint8_t> readfile(const std::string &name) {
  std::ifstream f(std::string(DZ_TEST_DATA) + "/hypercard/" + name,
                  std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A small generator of its own, so every run damages the same way.
struct Random {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(state >> 33);
  }
  uint32_t below(uint32_t n) { return n == 0 ? 0 : next() % n; }
};

// One damaged copy: bytes flipped, numbers made extreme, the file cut, or
// a piece of it repeated.
std::vector<uint8_t> damage(const std::vector<uint8_t> &good, Random &r) {
  std::vector<uint8_t> d = good;
  static const uint32_t extremes[] = {0,          1,     0xFFFF,     0x7FFF,
                                      0x8000,     30000, 0xFFFFFFFF, 0x7FFFFFFF,
                                      0x80000000, 8};
  uint32_t kind = r.below(4), times = 1 + r.below(6);
  for (uint32_t t = 0; t < times && !d.empty(); t++) {
    size_t at = r.below((uint32_t)d.size());
    switch (kind) {
    case 0:
      d[at] ^= (uint8_t)(1 + r.below(255));
      break;
    case 1: {
      uint32_t v = extremes[r.below(sizeof extremes / sizeof extremes[0])];
      bool wide = r.below(2) != 0;
      at &= ~(size_t)1;
      for (int i = wide ? 3 : 1; i >= 0 && at < d.size(); i--, at++)
        d[at] = (uint8_t)(v >> (8 * i));
      break;
    }
    case 2:
      d.resize(at);
      break;
    default: {
      size_t length = r.below(64);
      if (at + length <= d.size())
        d.insert(d.begin() + (long)at, d.begin() + (long)at,
                 d.begin() + (long)(at + length));
    }
    }
  }
  return d;
}

// The resource fork of a MacBinary stack: icons and a cursor on their
// grids, and a sound of base note 72 at half its stored rate, its 8-bit
// offset-binary samples made signed.
TEST(HcImport, ResourceFork) {
  std::vector<uint8_t> file = readfile("icons.stack");
  DzHcStack hc;
  ASSERT_EQ(hc.read(file.data(), file.size(), "icons"), DzHcStack::HC_DONE);
  EXPECT_EQ(hc.name, "Icon Cards");
  ASSERT_EQ(hc.icons.size(), 2u);
  EXPECT_EQ(hc.icons[0].id, 2000);
  EXPECT_EQ(hc.icons[0].name, "Smile");
  EXPECT_EQ(hc.icons[1].left, 32);
  ASSERT_EQ(hc.cursors.size(), 1u);
  EXPECT_EQ(hc.cursors[0].xhot, 5);
  EXPECT_EQ(hc.cursors[0].yhot, 3);
  ASSERT_EQ(hc.sounds.size(), 1u);
  EXPECT_EQ(hc.sounds[0].rate, 11127);
  EXPECT_EQ(hc.sounds[0].samples, std::string("\x00\x10\xf0\x7f\x80", 5));
  EXPECT_EQ(hc.status, "Not converting PICT id   300 \"Logo\"");
}

TEST(HcImport, DamagedCopies) {
  const std::vector<uint8_t> seeds[] = {
      readfile("StyleDecoder.stak"), readfile("cards.stack"),
      readfile("picture.stack"), readfile("icons.stack")};
  for (const auto &s : seeds)
    ASSERT_GT(s.size(), 2048u);
  Random r{12345};
  int read = 0, built = 0;
  for (int i = 0; i < 1000; i++) {
    std::vector<uint8_t> copy = damage(seeds[i % 4], r);
    DzHcStack hc;
    if (hc.read(copy.data(), copy.size(), "damaged") != DzHcStack::HC_DONE)
      continue;
    read++;
    DzStack *stack = hc_buildstack(hc);
    built += stack != nullptr;
    delete stack;
  }
  // Most copies are still stacks: the conversion was exercised.
  EXPECT_GT(read, 300);
  EXPECT_EQ(built, read);
}

}  // namespace
