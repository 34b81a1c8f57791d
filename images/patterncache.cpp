// The pattern cache (see the header) and the pattern service it serves.
#include "images/patterncache.h"

#include <cstring>

#include "images/brushes.h"
#include "images/decodedimage.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/display.h"
#include "objects/patterns.h"
#include "objects/stack.h"

// lastimagecursor: the last cursor made from an image (the display owns
// it). patterncache: the cache the objects' patterns use, made at the
// first pattern; the objects give their pixmaps back before a reset
// deletes it.
#define PATTERNCACHE_PRIVATE(V, O, K)                                          \
  V(DzCursor, lastimagecursor, nullptr)                                        \
  O(DzPatternCache *, patterncache, nullptr, dz_delete)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(patterncache, DZ_GLOBALS_NONE,
                               PATTERNCACHE_PRIVATE, nullptr)

DzPatternCache::~DzPatternCache() {
  while (entries != nullptr) {
    DzPatternCacheEntry *e = entries->remove(entries);
    freepattern(e->pixmap);
    delete e;
  }
}

DzDrawable *DzPatternCache::get(uint32_t id, DzObject *asking) {
  if (entries != nullptr) {
    DzPatternCacheEntry *e = entries;
    do {
      if (e->id == id) {
        e->refs++;
        return e->pixmap;
      }
      e = e->nextentry();
    } while (e != entries);
  }
  DzDrawable *pixmap = makepattern(id, asking);
  if (pixmap == nullptr)
    return nullptr;
  DzPatternCacheEntry *e = new DzPatternCacheEntry(id);
  e->pixmap = pixmap;
  e->refs = 1;
  e->appendto(entries);
  return pixmap;
}

void DzPatternCache::release(DzDrawable *&pixmap) {
  if (pixmap == nullptr || entries == nullptr) {
    pixmap = nullptr;
    return;
  }
  DzPatternCacheEntry *e = entries;
  do {
    if (e->pixmap == pixmap) {
      pixmap = nullptr;
      if (--e->refs == 0) {
        e->remove(entries);
        freepattern(e->pixmap);
        delete e;
      }
      return;
    }
    e = e->nextentry();
  } while (e != entries);
  pixmap = nullptr;
}

size_t DzPatternCache::count() const {
  size_t n = 0;
  if (entries != nullptr) {
    const DzPatternCacheEntry *e = entries;
    do {
      n++;
      e = e->nextentry();
    } while (e != entries);
  }
  return n;
}

// The image is looked up in the asking object's stack and its family,
// then in the stacks in use; its picture is copied at the size it shows.
DzDrawable *DzPatternCache::makepattern(uint32_t id, DzObject *asking) {
  DzImage *image = nullptr;
  DzStack *stack = asking != nullptr ? asking->getstack() : nullptr;
  if (stack != nullptr) {
    DzObject *o = stack->findfamilyobjectbyid(CT_IMAGE, id);
    if (o != nullptr && o->gettype() == CT_IMAGE)
      image = static_cast<DzImage *>(o);
  }
  if (image == nullptr)
    image = brush_findimage(id);
  if (image == nullptr)
    return nullptr;
  return DzImagePaint::patternof(*image);
}

void DzPatternCache::freepattern(DzDrawable *pixmap) {
  Dzscreen->freepixmap(pixmap);
}

DzDrawable *DzImagePaint::patternof(DzImage &image) {
  bool shown = image.imagepixmap != nullptr;
  if (!shown)
    image.openimage();
  DzDrawable *pattern = nullptr;
  uint16_t w, h, d;
  if (image.imagepixmap != nullptr &&
      Dzscreen->getpixmapsize(image.imagepixmap, w, h, d)) {
    pattern = Dzscreen->createpixmap(w, h, 32, false);
    if (pattern != nullptr)
      Dzscreen->copyarea(image.imagepixmap, pattern, 0, 0, 0, w, h, 0, 0, 3);
  }
  if (!shown)
    image.closeimage();
  return pattern;
}

DzCursor DzImagePaint::cursorof(DzImage &image) {
  DzDecodedImage d;
  if (!image.getdecoded(d) || d.width == 0 || d.height == 0)
    return nullptr;
  DzBitmap *pixels = Dzscreen->createimage(32, d.width, d.height, true, 0);
  DzBitmap *mask = Dzscreen->createimage(1, d.width, d.height, true, 0);
  DzCursor cursor = nullptr;
  if (pixels != nullptr && mask != nullptr) {
    for (uint16_t y = 0; y < d.height; y++) {
      memcpy(pixels->data + (size_t)y * pixels->bytesperrow,
             d.pixels.data() + (size_t)y * d.width, (size_t)d.width * 4);
      for (uint16_t x = 0; x < d.width; x++)
        if ((d.pixels[(size_t)y * d.width + x] >> 24) != 0)
          DzDisplay::setpixel(mask, (int16_t)x, (int16_t)y, 1);
    }
    cursor = Dzscreen->createcursor(pixels, mask, image.xhot, image.yhot);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  return cursor;
}

namespace {

// Cursors made from images: the one made last is freed when the next is
// made.
class DzImageCursors : public DzImageCursorService {
public:
  DzCursor cursorof(uint32_t id) override {
    DzImage *image = brush_findimage(id);
    DzCursor cursor = image != nullptr ? DzImagePaint::cursorof(*image)
                                       : nullptr;
    if (cursor == nullptr)
      return nullptr;
    DzCursor last = lastimagecursor;
    if (last != nullptr) {
      if (last == Dzdefaultcursor)
        Dzdefaultcursorowned = true;
      else if (last != Dzcursor)
        Dzscreen->freecursor(last);
    }
    lastimagecursor = cursor;
    return cursor;
  }

  void shapecursors() override { brush_cursors(); }
};
DzImageCursors cursors;

// The pattern pixmaps, from the cache made when the first is asked for.
class DzPatternCacheService : public DzPatternService {
public:
  DzDrawable *get(uint32_t id, DzObject *asking) override {
    if (patterncache == nullptr)
      patterncache = new DzPatternCache;
    return patterncache->get(id, asking);
  }
  void release(DzDrawable *&pixmap) override {
    if (patterncache != nullptr)
      patterncache->release(pixmap);
    pixmap = nullptr;
  }
};
DzPatternCacheService service;

}  // namespace

void patterncache_register() {
  dz_register_globals(&patterncache_globals);
  Dzpatternservice.install(&service);
  Dzimagecursorservice.install(&cursors);
}
