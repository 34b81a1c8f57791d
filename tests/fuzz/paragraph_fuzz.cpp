// Fuzz target of the paragraph and style-run records of stack files: any
// bytes after a version byte, read as a sequence of paragraph records, must
// load or fail cleanly, and what loads must open, lay out, measure, edit
// and close without touching memory outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "interpreter/streamio.h"
#include "platform/streams.h"
#include "text/paragraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  static const char *const versions[] = {"1.3", "1.9", "2.7", "2.9"};
  const char *version = versions[data[0] & 3];
  // exactly size - 1 bytes on the heap, so a read past the end is seen
  char *copy = static_cast<char *>(malloc(size > 1 ? size - 1 : 1));
  memcpy(copy, data + 1, size - 1);
  DzStream *stream = sys_openmemory(DzSlice(copy, (uint32_t)(size - 1)));
  for (int n = 0; n < 8; n++) {
    uint8_t tag;
    if (io_read_uint8(tag, stream) != IO_NORMAL || tag != 12)
      break;
    DzParagraph *p = new DzParagraph;
    int status = p->load(stream, version);
    p->open();
    p->flow(nullptr);
    uint16_t length = p->gettextlength();
    char *text = static_cast<char *>(malloc(2u * p->gettextsize() + 2));
    p->copytext(text, true);
    p->copytext(text, false);
    free(text);
    p->chartoindex(length / 2);
    p->focusedindex = (uint16_t)(p->gettextsize() / 2);
    p->insertstring(DzSlice("x y", 3));
    DzParagraph *gone = nullptr;
    p->deletefocus(KA_DELETE_WORD_BACK, gone);
    delete gone;
    p->movefocus(KA_RIGHT_WORD);
    p->getcursorrect(-1, 0, 0, nullptr);
    p->close();
    delete p;
    if (status != IO_NORMAL)
      break;
  }
  sys_close(&stream);
  free(copy);
  return 0;
}
