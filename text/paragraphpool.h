// Memory for the many small nodes of a field's text (paragraphs, their text
// buffers, style runs, laid-out lines): fixed-size cells carved out of
// slabs. A field of 100,000 lines makes some 400,000 of them at once; taken
// one by one from the heap, each fresh page costs a page fault, while the
// slabs of a large field are asked for huge pages and faulted in a huge page
// at a time as they fill (page by page, a huge page's fault may wait on
// compaction). Freed
// cells go back to their size's free list for the next node. Engine thread
// only. Under AddressSanitizer every node is an ordinary heap block, so that
// its checks still see them.
#ifndef DZ_TEXT_PARAGRAPHPOOL_H
#define DZ_TEXT_PARAGRAPHPOOL_H

#include <cstddef>

void *text_poolalloc(size_t size);
void text_poolfree(void *cell, size_t size);
// Whether the cell made for `had` bytes is the one `want` bytes would get,
// so that it can be kept for them (given back as either size).
bool text_poolsamecell(size_t had, size_t want);

// Class-wide allocation through the pool, for a class's public section.
#define DZ_TEXT_POOLED                                                         \
  static void *operator new(size_t size) { return text_poolalloc(size); }      \
  static void operator delete(void *cell, size_t size) {                       \
    text_poolfree(cell, size);                                                 \
  }

#endif
