// The HyperCard importer on a thousand damaged copies of real and written
// stacks: every copy is read or refused, and what is read converts into a
// stack, without a fault, a hang or a sanitizer report.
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

TEST(HcImport, DamagedCopies) {
  const std::vector<uint8_t> seeds[] = {readfile("StyleDecoder.stak"),
                                        readfile("cards.stack"),
                                        readfile("picture.stack")};
  for (const auto &s : seeds)
    ASSERT_GT(s.size(), 2048u);
  Random r{12345};
  int read = 0, built = 0;
  for (int i = 0; i < 1000; i++) {
    std::vector<uint8_t> copy = damage(seeds[i % 3], r);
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
