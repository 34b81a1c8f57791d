// What objects take from images besides their own pictures.
//
// Pattern pixmaps shared between objects: a colour slot of an object may
// name an image by id as its pattern. While the object is open it holds
// the pattern's pixmap, which the image layer makes once for every object
// that names the same image and frees when the last gives it back. The
// base makes none.
#ifndef DZ_OBJECTS_PATTERNS_H
#define DZ_OBJECTS_PATTERNS_H

#include <cstdint>

#include "objects/display.h"
#include "platform/service.h"

struct DzDrawable;
class DzObject;

class DzPatternService {
public:
  // The pixmap of the image of the id, looked up from the asking object's
  // stack; none when there is no such image.
  virtual DzDrawable *get(uint32_t id, DzObject *asking) { return nullptr; }
  // Gives back a pixmap get gave; the pointer is cleared.
  virtual void release(DzDrawable *&pixmap) { pixmap = nullptr; }
};
extern DzService<DzPatternService> Dzpatternservice;

// Cursors made from images: the cursor of the image of the id, kept as
// the last image cursor (the one before is freed unless it is in use as
// the cursor or the default cursor); none when no stack in use holds such
// an image, and in the base.
class DzImageCursorService {
public:
  virtual DzCursor cursorof(uint32_t id) { return nullptr; }
  // Makes the built-in cursors of the brush, eraser and spray (2, 4 and 3)
  // the shapes those tools paint with; nothing in the base.
  virtual void shapecursors() {}
};
extern DzService<DzImageCursorService> Dzimagecursorservice;

// An object's pattern slot (a pixmap kept untyped) given back and cleared.
inline void patterns_release(void *&slot) {
  DzDrawable *pixmap = static_cast<DzDrawable *>(slot);
  Dzpatternservice->release(pixmap);
  slot = nullptr;
}

#endif
