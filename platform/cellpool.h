// Memory for the many small nodes of the engine (a field's paragraphs,
// their text buffers, style runs and laid-out lines; cards and custom
// property sets): fixed-size cells carved out of slabs. A field of 100,000
// lines makes some 400,000 of them at once; taken one by one from the heap,
// each fresh page costs a page fault, and a block from the heap's top costs
// several times a cell from a free list. The slabs of a large field are
// asked for huge pages and faulted in a huge page at a time as they fill
// (page by page, a huge page's fault may wait on compaction). Freed cells go
// back to their size's free list for the next node. Engine thread only.
// Under AddressSanitizer every node is an ordinary heap block, so that its
// checks still see them.
#ifndef DZ_PLATFORM_CELLPOOL_H
#define DZ_PLATFORM_CELLPOOL_H

#include <cstddef>
#include <type_traits>

#include "platform/globaltable.h"

void *sys_cellalloc(size_t size);
void sys_cellfree(void *cell, size_t size);
// Whether the cell made for `had` bytes is the one `want` bytes would get,
// so that it can be kept for them (given back as either size).
bool sys_samecell(size_t had, size_t want);

// Cells are aligned to 8 bytes only.
enum : size_t { DZ_CELL_ALIGN = 8 };

// Class-wide allocation through the pool, for a class's public section.
// The class may need no more than the cells' alignment (checked when the
// class is complete).
#define DZ_CELL_POOLED                                                         \
  static void *operator new(size_t size) { return sys_cellalloc(size); }       \
  static void operator delete(void *cell, size_t size) {                       \
    sys_cellfree(cell, size);                                                  \
  }                                                                            \
  void cellalignmentcheck() const {                                            \
    static_assert(alignof(std::remove_reference_t<decltype(*this)>) <=         \
                      DZ_CELL_ALIGN,                                           \
                  "a pooled class needs more than the cells' alignment");      \
  }

// The pool's table holds only file-private rows (the free lists and the
// newest slab), kept by resets: the cells in use stay where they are.
DZ_GLOBALS_DECLARE(cellpool, DZ_GLOBALS_NONE)

#endif
