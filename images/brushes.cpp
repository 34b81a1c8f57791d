// Brush shapes and paint fills (see the header). Shapes and patterns come
// from images looked up by id in the stacks in use; the engine's own
// shapes stand in when no stack holds the image.
#include "images/brushes.h"

#include <cstring>

#include "images/image.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/stack.h"

namespace {

constexpr uint32_t NO_PATTERN = 136;

struct DzShapeSlot {
  uint32_t id = 0;  // the image id the shape was made for; 0 none yet
  DzBrushShape shape;
  DzCursor cursor = nullptr;  // the cursor made of the shape
  uint32_t cursorid = 0;      // the image id it was made for
  uint32_t cursortable = 0;   // Dzcursortables when it was made
};

struct DzPatternSlot {
  uint32_t id = 0;
  DzImage *image = nullptr;
  DzBitmap *pixels = nullptr;  // the pattern's pixels, for strokes
};

}  // namespace

// shapes: the shapes made for the brush, eraser and spray, and their
// cursors; sprayturn: the part of the spray's dots its next stamp takes;
// patterns: the pen's and the brush's pattern made. Kept by resets, like
// the paint tools' state: a shape or pattern is made again when its id
// changes, and brush_reset forgets them when painting starts.
#define BRUSHES_PRIVATE(V, O, K)                                               \
  K(DzType<DzShapeSlot[3]>, shapes, {})                                        \
  K(uint32_t, sprayturn, 0)                                                    \
  K(DzType<DzPatternSlot[2]>, patterns, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(brushes, DZ_GLOBALS_NONE, BRUSHES_PRIVATE,
                               nullptr)

namespace {

DzControl *findin(DzObject *ring, uint32_t id) {
  if (ring == nullptr)
    return nullptr;
  DzObject *o = ring;
  do {
    if (DzControl *c = DzControl::ascontrol(o))
      if (DzControl *found = c->findid(CT_IMAGE, id, false))
        return found;
    o = static_cast<DzObject *>(o->getnext());
  } while (o != ring);
  return nullptr;
}

}  // namespace

DzImage *brush_findimage(uint32_t id) {
  DzControl *c = nullptr;
  if (Dzdefaultstack != nullptr)
    c = findin(Dzdefaultstack->getcontrols(), id);
  for (DzStack *s : Dzstacksinuse)
    if (c == nullptr && s != nullptr)
      c = findin(s->getcontrols(), id);
  return c != nullptr && c->gettype() == CT_IMAGE ? static_cast<DzImage *>(c)
                                                  : nullptr;
}

namespace {

void setbit(DzBrushShape &s, int32_t x, int32_t y) {
  s.bits[(size_t)y * s.bytesperrow + (x >> 3)] |= (uint8_t)(0x80 >> (x & 7));
}

DzBrushShape blankshape(uint16_t w, uint16_t h) {
  DzBrushShape s;
  s.width = w;
  s.height = h;
  s.bytesperrow = (uint16_t)((w + 7) / 8);
  s.bits.assign((size_t)s.bytesperrow * h, 0);
  s.xhot = (int16_t)(w / 2);
  s.yhot = (int16_t)(h / 2);
  return s;
}

// The engine's own shapes.
DzBrushShape ownshape(int which) {
  if (which == 0) {  // a disc of 8 pixels
    DzBrushShape s = blankshape(8, 8);
    for (int32_t y = 0; y < 8; y++)
      for (int32_t x = 0; x < 8; x++)
        if ((2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7) <= 64)
          setbit(s, x, y);
    return s;
  }
  if (which == 1) {  // a square of 16
    DzBrushShape s = blankshape(16, 16);
    std::fill(s.bits.begin(), s.bits.end(), 0xff);
    return s;
  }
  // scattered dots in a disc of 16
  DzBrushShape s = blankshape(16, 16);
  uint32_t seed = 12345;
  for (int i = 0; i < 48; i++) {
    seed = seed * 1103515245u + 12345u;
    int32_t x = (int32_t)((seed >> 16) % 16);
    seed = seed * 1103515245u + 12345u;
    int32_t y = (int32_t)((seed >> 16) % 16);
    if ((2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15) <= 256)
      setbit(s, x, y);
  }
  return s;
}

// The shape made from an image's mask (every pixel when it has none).
bool imageshape(DzImage *image, DzBrushShape &out) {
  if (image == nullptr)
    return false;
  if (image->getimagepixmap() == nullptr)
    image->openimage();
  uint16_t w = image->getpixelwidth(), h = image->getpixelheight();
  if (image->getimagepixmap() == nullptr || w == 0 || h == 0)
    return false;
  out = blankshape(w, h);
  const DzBitmap *mask = image->getmaskbitmap();
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      if (mask == nullptr || mask->width < w || mask->height < h ||
          DzDisplay::getpixel(mask, (int16_t)x, (int16_t)y))
        setbit(out, x, y);
  // the image's hot spot is the point of the shape under the pointer
  out.xhot = image->getxhot();
  out.yhot = image->getyhot();
  return true;
}

DzPatternSlot *pattern(bool pen) {
  DzPatternSlot &p = patterns[pen ? 0 : 1];
  uint32_t id = pen ? Dzpenpatternid : Dzbrushpatternid;
  if (id == NO_PATTERN)
    return nullptr;
  if (p.id != id || p.image == nullptr) {
    Dzscreen->destroyimage(p.pixels);
    p.pixels = nullptr;
    p.id = id;
    p.image = brush_findimage(id);
    if (p.image != nullptr && p.image->getimagepixmap() == nullptr)
      p.image->openimage();
  }
  if (p.image == nullptr || p.image->getimagepixmap() == nullptr)
    return nullptr;
  return &p;
}

}  // namespace

const DzBrushShape &brush_shape(uint16_t tool) {
  int which = tool == PT_ERASER ? 1 : tool == PT_SPRAY ? 2 : 0;
  uint32_t id = which == 0 ? Dzbrush : which == 1 ? Dzeraser : Dzspray;
  DzShapeSlot &slot = shapes[which];
  if (slot.id != id) {
    slot.id = id;
    if (!imageshape(brush_findimage(id), slot.shape))
      slot.shape = ownshape(which);
  }
  return slot.shape;
}

// The cursor of a shape: black where the shape paints, clear elsewhere.
static DzCursor shapecursor(const DzBrushShape &s) {
  DzBitmap *pixels = Dzscreen->createimage(32, s.width, s.height, true, 0);
  DzBitmap *mask = Dzscreen->createimage(1, s.width, s.height, true, 0);
  DzCursor cursor = nullptr;
  if (pixels != nullptr && mask != nullptr) {
    for (int32_t y = 0; y < s.height; y++)
      for (int32_t x = 0; x < s.width; x++)
        if (s.bits[(size_t)y * s.bytesperrow + (x >> 3)] & (0x80 >> (x & 7))) {
          DzDisplay::setpixel(pixels, (int16_t)x, (int16_t)y, 0xff000000u);
          DzDisplay::setpixel(mask, (int16_t)x, (int16_t)y, 1);
        }
    cursor = Dzscreen->createcursor(pixels, mask, s.xhot, s.yhot);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  return cursor;
}

void brush_cursors() {
  static const uint16_t tools[3] = {PT_BRUSH, PT_ERASER, PT_SPRAY};
  static const int numbers[3] = {2, 4, 3};
  for (int i = 0; i < 3; i++) {
    const DzBrushShape &shape = brush_shape(tools[i]);
    DzShapeSlot &slot = shapes[i];
    DzCursor &entry = Dzcursors[numbers[i]];
    // The display may have made its table again since, perhaps with a
    // cursor at the address of ours.
    if (slot.cursor != nullptr && entry == slot.cursor &&
        slot.cursorid == slot.id && slot.cursortable == Dzcursortables)
      continue;
    DzCursor made = shapecursor(shape);
    if (made == nullptr)
      continue;
    // A cursor set to the number follows the new shape.
    if (entry != nullptr) {
      if (Dzcursor == entry)
        Dzcursor = made;
      if (Dzdefaultcursor == entry)
        Dzdefaultcursor = made;
      Dzscreen->freecursor(entry);
    }
    entry = made;
    slot.cursor = made;
    slot.cursorid = slot.id;
    slot.cursortable = Dzcursortables;
  }
}

void brush_spray(DzBitmap *stroke, int32_t x, int32_t y,
                 const DzBrushShape &shape) {
  // Each stamp takes every third dot, from a different start each time.
  DzBrushShape part = shape;
  uint32_t n = 0;
  for (int32_t sy = 0; sy < shape.height; sy++)
    for (int32_t sx = 0; sx < shape.width; sx++) {
      uint8_t &b = part.bits[(size_t)sy * shape.bytesperrow + (sx >> 3)];
      uint8_t bit = (uint8_t)(0x80 >> (sx & 7));
      if (b & bit) {
        if ((n + sprayturn) % 3 != 0)
          b &= (uint8_t)~bit;
        n++;
      }
    }
  sprayturn++;
  bmp_stampbrush(stroke, x, y, part);
}

void brush_setfill(DzDrawContext *dc, bool pen) {
  DzPatternSlot *p = pattern(pen);
  if (p != nullptr) {
    dc->setforeground(pen ? Dzpencolor.color : Dzbrushcolor.color);
    dc->setfillstyle(DZ_FILL_TILED, p->image->getimagepixmap(), 0, 0);
    return;
  }
  dc->setforeground(pen ? Dzpencolor.color : Dzbrushcolor.color);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

uint32_t brush_pixel(int32_t x, int32_t y) {
  DzPatternSlot *p = pattern(false);
  if (p != nullptr) {
    if (p->pixels == nullptr)
      p->pixels = Dzscreen->getimage(p->image->getimagepixmap(), 0, 0,
                                     p->image->getpixelwidth(),
                                     p->image->getpixelheight());
    if (p->pixels != nullptr && p->pixels->width != 0 && p->pixels->height != 0)
      return DzDisplay::getpixel(p->pixels, (int16_t)(x % p->pixels->width),
                                 (int16_t)(y % p->pixels->height));
  }
  const DzColor &c = Dzbrushcolor.color;
  return 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
         (uint32_t)(c.green >> 8) << 8 | (uint32_t)(c.blue >> 8);
}

void brush_reset() {
  for (DzShapeSlot &s : shapes)
    s.id = 0;
  for (DzPatternSlot &p : patterns) {
    Dzscreen->destroyimage(p.pixels);
    p.pixels = nullptr;
    p.id = 0;
    p.image = nullptr;
  }
}
