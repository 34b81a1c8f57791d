#include "platform/cellpool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/files.h"

#if defined(__SANITIZE_ADDRESS__)
#define DZ_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DZ_POOL_PLAIN 1
#endif
#endif

#ifdef DZ_POOL_PLAIN

void *sys_cellalloc(size_t size) { return ::operator new(size); }
void sys_cellfree(void *cell, size_t) { ::operator delete(cell); }
bool sys_samecell(size_t had, size_t want) { return had == want; }

DZ_GLOBALS_DEFINE(cellpool, DZ_GLOBALS_NONE, nullptr)

#else

namespace {

// Cells come in steps of 8 bytes, the alignment of every pooled node (a
// pointer's): steps of 16 gave a 200-byte card or a 72-byte run record 8
// bytes it never used.
constexpr size_t GRAIN = DZ_CELL_ALIGN;
constexpr size_t CLASSES = 256 / GRAIN;  // cells of up to 256 bytes
// The first slab is 64 KB, so that a small stack's text takes little; the
// rest are 8 MB, the least that is advised for huge pages. A large slab is
// faulted in one huge page at a time as its cells reach it: all at once, a
// thousand small texts (a field on each card) held 8 MB to use 2.
constexpr size_t FIRSTSLAB = 64 << 10;
constexpr size_t LASTSLAB = 8 << 20;
constexpr size_t HUGEPAGE = 2 << 20;

struct FreeCell {
  FreeCell *next;
};

struct Pool {
  FreeCell *freelist[CLASSES] = {};
  char *next = nullptr;  // the unused rest of the newest slab's faulted part
  char *end = nullptr;
  char *slabend = nullptr;  // the end of the newest slab
  size_t slabsize = FIRSTSLAB;

  bool grow() {
    size_t size = slabsize;
    void *slab = size >= LASTSLAB ? aligned_alloc(HUGEPAGE, size)
                                  : malloc(size);
    if (slab == nullptr)
      return false;
    slabsize = LASTSLAB;
    next = end = (char *)slab;
    slabend = next + size;
    if (size >= LASTSLAB) {
      sys_advisehugepages(next, size);
      faultinmore();
    } else {
      end = slabend;
    }
    return true;
  }

  // The next huge page of the newest slab, faulted in with one call (page
  // by page, a huge page's fault may wait on compaction each time).
  void faultinmore() {
    size_t step = std::min<size_t>(HUGEPAGE, (size_t)(slabend - end));
    sys_prefault(end, step);
    end += step;
  }
};

}  // namespace

// cellpool: the free lists and the newest slab. Built at compile time and
// never destroyed (nothing to do at static teardown), so cells freed then
// still find it. Kept by resets, as the cells in use are.
#define CELLPOOL_PRIVATE(V, O, K) K(Pool, cellpool, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(cellpool, DZ_GLOBALS_NONE, CELLPOOL_PRIVATE,
                               nullptr)

void *sys_cellalloc(size_t size) {
  size_t c = (size + GRAIN - 1) / GRAIN - 1;
  if (size == 0 || c >= CLASSES)
    return ::operator new(size);
  Pool &p = cellpool;
  if (FreeCell *cell = p.freelist[c]) {
    p.freelist[c] = cell->next;
    return cell;
  }
  size_t bytes = (c + 1) * GRAIN;
  while ((size_t)(p.end - p.next) < bytes && p.end < p.slabend)
    p.faultinmore();
  if ((size_t)(p.end - p.next) < bytes) {
    // The slab's tail goes to the free lists of the sizes it holds.
    while ((size_t)(p.end - p.next) >= GRAIN) {
      size_t k = std::min<size_t>((size_t)(p.end - p.next) / GRAIN, CLASSES);
      auto *cell = (FreeCell *)p.next;
      cell->next = p.freelist[k - 1];
      p.freelist[k - 1] = cell;
      p.next += k * GRAIN;
    }
    if (!p.grow())
      throw std::bad_alloc();
  }
  void *cell = p.next;
  p.next += bytes;
  return cell;
}

bool sys_samecell(size_t had, size_t want) {
  if (had == want)
    return true;
  size_t a = (had + GRAIN - 1) / GRAIN, b = (want + GRAIN - 1) / GRAIN;
  return a == b && a != 0 && a <= CLASSES;
}

void sys_cellfree(void *cell, size_t size) {
  if (cell == nullptr)
    return;
  size_t c = (size + GRAIN - 1) / GRAIN - 1;
  if (size == 0 || c >= CLASSES) {
    ::operator delete(cell);
    return;
  }
  Pool &p = cellpool;
  auto *f = (FreeCell *)cell;
  f->next = p.freelist[c];
  p.freelist[c] = f;
}

#endif
