// Fuzz target of the sidecar and resource-fork readers: any bytes, read as
// an AppleDouble file and its fork (and as a bare fork), must be refused
// or read without touching memory outside the input; what reads must
// write back into bytes that read as the same resources.
// fuzz-sources: platform/resourcefork.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/resourcefork.h"

static void roundtrip(const DzResourceFork &fork) {
  std::string out;
  if (!fork.serialize(out))
    return;
  DzResourceFork back;
  if (!back.parse(out.data(), out.size()) ||
      back.resources.size() != fork.resources.size())
    abort();
  // the writer groups resources by type: compare by type and id (the
  // first of each pair)
  for (size_t i = 0; i < fork.resources.size(); i++) {
    const DzResource &a = fork.resources[i];
    if (fork.findid(a.type, a.id) != (long)i)
      continue;
    long at = back.findid(a.type, a.id);
    if (at < 0)
      abort();
    const DzResource &b = back.resources[(size_t)at];
    if (b.data != a.data || b.attrs != a.attrs || b.name != a.name)
      abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // exactly size bytes on the heap, so a read past the end is seen
  std::string bytes(reinterpret_cast<const char *>(data), size);
  char *copy = static_cast<char *>(malloc(size ? size : 1));
  memcpy(copy, bytes.data(), size);
  DzAppleDouble ad;
  if (ad.parse(copy, size)) {
    DzAppleDouble::Entry *e = ad.find(AD_RESOURCE_FORK);
    DzResourceFork fork;
    if (e != nullptr && fork.parse(e->data.data(), e->data.size()))
      roundtrip(fork);
    std::string again = ad.serialize();
    DzAppleDouble back;
    if (!back.parse(again.data(), again.size()))
      abort();
  }
  DzResourceFork fork;
  if (fork.parse(copy, size))
    roundtrip(fork);
  free(copy);
  return 0;
}
