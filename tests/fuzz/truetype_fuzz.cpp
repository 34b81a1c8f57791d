// Fuzz target of the TrueType reader that prints embed fonts with: any
// bytes, read as a font file (plain or collection), must be refused or
// read without touching memory outside them, and a subset written from
// what reads must read again with the same glyph count.
// fuzz-sources: graphics/truetype.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "graphics/truetype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DzTrueTypeMetrics m;
  bool ok = ttf_metrics(data, size, 0, m);
  std::set<uint16_t> glyphs = {0, 1, 2, 3, 36, 1000};
  std::string out;
  if (ttf_subset(data, size, 0, glyphs, out) && ok) {
    DzTrueTypeMetrics again;
    if (!ttf_metrics((const uint8_t *)out.data(), out.size(), 0, again) ||
        again.glyphcount != m.glyphcount)
      abort();
  }
  return 0;
}
