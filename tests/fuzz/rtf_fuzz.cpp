// Fuzz target of the RTF reader of styled text: any bytes must read into
// at least one paragraph without touching memory outside the input, and
// what was read must write out as RTF and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/paragraph.h"
#include "text/paragraphowner.h"
#include "text/styledtext.h"

namespace {
void freering(DzParagraph *ring) {
  while (ring != nullptr) {
    DzParagraph *p = ring;
    p->remove(ring);
    delete p;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // exactly size bytes on the heap, so a read past the end is seen
  char *copy = static_cast<char *>(malloc(size > 0 ? size : 1));
  if (size > 0)
    memcpy(copy, data, size);
  DzParagraphOwner *owner = text_defaultowner();
  std::string title;
  bool hastitle = false;
  (void)hastitle;
  for (int round = 0; round < 2; round++) {
    DzSlice text(copy, (uint32_t)size);
    DzParagraph *ring = rtf_import(owner, text);
    std::string out;
    rtf_export(owner, ring, ring->prev(), out);
    freering(ring);
    free(copy);
    size = out.size();
    copy = static_cast<char *>(malloc(size > 0 ? size : 1));
    if (size > 0)
      memcpy(copy, out.data(), size);
  }
  free(copy);
  return 0;
}
