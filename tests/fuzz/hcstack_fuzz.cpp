// Fuzz target of the HyperCard stack reader and its picture decoder: any
// bytes, read as a stack file (plain, MacBinary or BinHex), must be read
// or refused without touching memory outside the input, without a hang
// and without memory beyond what a picture of the largest size needs. The
// first byte, when the input is long enough, also picks a picture size
// for a decode of the rest as picture data.
// fuzz-sources: import/hypercard/hcstack.cpp import/hypercard/hcbitmap.cpp
// fuzz-sources: platform/resourcefork.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "import/hypercard/hcbitmap.h"
#include "import/hypercard/hcstack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Exactly the bytes on the heap, so a read past the end is seen.
  uint8_t *copy = static_cast<uint8_t *>(malloc(size > 0 ? size : 1));
  if (size > 0)
    memcpy(copy, data, size);
  DzHcStack stack;
  hc_recognise(copy, size);
  stack.read(copy, size, "fuzz");
  if (size > 2) {
    uint16_t width = (uint16_t)(32 * (1 + (copy[0] & 7)));
    uint16_t height = (uint16_t)(1 + copy[1]);
    DzHcLayer1 layer;
    std::string status;
    hc_decodebitmap(copy + 2, size - 2, width, height, layer, status);
  }
  free(copy);
  return 0;
}
