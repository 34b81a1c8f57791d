// The pattern cache: one pixmap of an image's picture for every object
// that names the image as a pattern, made when the first asks and freed
// when the last gives it back.
#ifndef DZ_IMAGES_PATTERNCACHE_H
#define DZ_IMAGES_PATTERNCACHE_H

#include <cstddef>
#include <cstdint>

#include "interpreter/dllist.h"
#include "platform/globaltable.h"

struct DzDrawable;
class DzObject;

class DzPatternCacheEntry : public DzDLList {
public:
  explicit DzPatternCacheEntry(uint32_t i) : id(i) {}
  DzPatternCacheEntry *nextentry() const {
    return static_cast<DzPatternCacheEntry *>(getnext());
  }

  uint32_t id;                   // the image's id
  DzDrawable *pixmap = nullptr;  // the pattern
  uint16_t refs = 0;             // objects holding it
};

class DzPatternCache {
public:
  virtual ~DzPatternCache();
  // The pixmap of the image of the id: an entry of that id gains a
  // reference, else a new entry is made when makepattern gives a pixmap;
  // none otherwise (and no entry).
  DzDrawable *get(uint32_t id, DzObject *asking);
  // Drops one reference of the entry holding the pixmap (deleting it at
  // none left) and clears the pointer; nothing for none or a pixmap that
  // no entry holds.
  void release(DzDrawable *&pixmap);
  size_t count() const;

protected:
  // The picture of the image of the id as a new pixmap, or none; and its
  // freeing.
  virtual DzDrawable *makepattern(uint32_t id, DzObject *asking);
  virtual void freepattern(DzDrawable *pixmap);

private:
  DzPatternCacheEntry *entries = nullptr;
};

// Installs the pattern and image-cursor services and registers their
// table (called by image_register).
void patterncache_register();
// The table holds only file-private rows: the cache the objects' patterns
// use and the last cursor made from an image.
DZ_GLOBALS_DECLARE(patterncache, DZ_GLOBALS_NONE)

#endif
