// Fuzz target of the reader of the platform's styled text: a plain text
// and the style record beside it. The first byte chooses one-byte or
// two-byte text, the next two give the length of the text, the rest is the
// record. Any bytes must read into paragraphs without touching memory
// outside the input; what was read must write a record that reads again.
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

// Exactly the bytes on the heap, so a read past the end is seen.
char *heapcopy(const void *data, size_t size) {
  char *copy = static_cast<char *>(malloc(size > 0 ? size : 1));
  if (size > 0)
    memcpy(copy, data, size);
  return copy;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3)
    return 0;
  bool unicode = (data[0] & 1) != 0;
  size_t n = (size_t)(data[1] << 8 | data[2]);
  if (n > size - 3)
    n = size - 3;
  char *text = heapcopy(data + 3, n);
  char *styles = heapcopy(data + 3 + n, size - 3 - n);
  DzParagraphOwner *owner = text_defaultowner();
  DzParagraph *ring = styl_import(owner, DzSlice(text, (uint32_t)n),
                                  DzSlice(styles, (uint32_t)(size - 3 - n)),
                                  unicode);
  std::string record, plain;
  styl_export(owner, ring, ring->prev(), unicode, record);
  if (unicode) {
    unicode_export(ring, ring->prev(), plain);
  } else {
    for (DzParagraph *p = ring;; p = p->next()) {
      if (p != ring)
        plain += '\n';
      std::string buf((size_t)p->gettextsize() * 2u + 2u, '\0');
      plain.append(buf.data(), p->copytext(&buf[0], false));
      if (p->next() == ring)
        break;
    }
  }
  freering(ring);
  free(text);
  free(styles);
  text = heapcopy(plain.data(), plain.size());
  styles = heapcopy(record.data(), record.size());
  ring = styl_import(owner, DzSlice(text, (uint32_t)plain.size()),
                     DzSlice(styles, (uint32_t)record.size()), unicode);
  freering(ring);
  free(text);
  free(styles);
  return 0;
}
