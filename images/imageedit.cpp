// The editing commands on an image's whole picture: flip, rotate and crop.
// The picture is taken as premultiplied 32-bit words, so that the mask and
// partial alpha move with the colours, worked on as a display bitmap by the
// pixel algorithms (images/bitmapops.cpp) and stored again as the image's
// data. With no image named, flip and rotate act on the paint selection.
#include "images/imageedit.h"

#include <algorithm>
#include <cstring>

#include "images/bitmapops.h"
#include "images/decodedimage.h"
#include "images/paint.h"
#include "interpreter/util_geometry.h"
#include "objects/display.h"

namespace {

// The words of a picture as a 32-bit display bitmap, and back.
DzBitmap *tobitmap(const DzDecodedImage &d) {
  DzBitmap *b = Dzscreen->createimage(32, d.width, d.height, true, 0);
  if (b == nullptr)
    return nullptr;
  for (uint32_t y = 0; y < d.height; y++)
    memcpy(b->data + (size_t)y * b->bytesperrow,
           d.pixels.data() + (size_t)y * d.width, (size_t)d.width * 4);
  return b;
}

// The bitmap placed at (dx, dy) in a transparent picture of the size.
bool frombitmap(const DzBitmap *b, uint32_t width, uint32_t height, int32_t dx,
                int32_t dy, DzDecodedImage &d) {
  d.clear();
  if (!d.allocate(width, height))
    return false;
  for (int32_t y = 0; y < b->height; y++) {
    int32_t ty = y + dy;
    if (ty < 0 || ty >= (int32_t)height)
      continue;
    const uint32_t *row = (const uint32_t *)(b->data +
                                             (size_t)y * b->bytesperrow);
    for (int32_t x = 0; x < b->width; x++) {
      int32_t tx = x + dx;
      if (tx >= 0 && tx < (int32_t)width)
        d.pixels[(size_t)ty * width + tx] = row[x];
    }
  }
  img_maskfromalpha(d);
  return true;
}

bool editable(DzImage *image) {
  return image != nullptr && !(image->getflags() & F_HAS_FILENAME);
}

}  // namespace

bool DzImagePaint::getpicture(DzImage &image, DzDecodedImage &out) {
  if (image.state & S_FLOATING)
    dropselection(image);
  if (!image.getdecoded(out) || out.width == 0 || out.height == 0)
    return false;
  out.indices.clear();
  out.colors.clear();
  out.mask.clear();
  out.alpha.clear();
  return true;
}

void DzImagePaint::setpicture(DzImage &image, DzDecodedImage &in,
                              const DzRect &r) {
  DzRect old = image.rect;
  image.setdecoded(in);
  image.setrect(r);
  if (image.opened != 0)
    image.redrawrect(util_union_rects(old, image.rect), true);
}

bool DzImagePaint::flipwhole(DzImage &image, bool horizontal) {
  DzDecodedImage d;
  if (!getpicture(image, d))
    return false;
  DzBitmap *b = tobitmap(d);
  DzBitmap *f = b != nullptr ? bmp_flip(b, horizontal) : nullptr;
  bool done = f != nullptr && frombitmap(f, d.width, d.height, 0, 0, d);
  Dzscreen->destroyimage(b);
  Dzscreen->destroyimage(f);
  if (done)
    setpicture(image, d, image.rect);
  return done;
}

bool DzImagePaint::rotatewhole(DzImage &image, int32_t degrees) {
  DzDecodedImage d;
  if (!getpicture(image, d))
    return false;
  DzBitmap *b = tobitmap(d);
  if (b == nullptr)
    return false;
  DzBitmap *turned = bmp_rotate(b, degrees, 0);
  if (turned == nullptr) {
    Dzscreen->destroyimage(b);
    return false;
  }
  int32_t w = d.width, h = d.height, tw = turned->width, th = turned->height;
  DzRect r = image.rect;
  int32_t cw = w, ch = h;
  if (!(image.flags & F_LOCK_LOCATION)) {
    // The picture grows to hold the result and keeps its centre.
    cw = std::max(w, tw);
    ch = std::max(h, th);
    r.x = (int16_t)(r.x - (cw - w) / 2);
    r.y = (int16_t)(r.y - (ch - h) / 2);
    r.width = (uint16_t)cw;
    r.height = (uint16_t)ch;
  }
  bool done = frombitmap(turned, (uint32_t)cw, (uint32_t)ch, (cw - tw) / 2,
                         (ch - th) / 2, d);
  if (turned != b)
    Dzscreen->destroyimage(turned);
  Dzscreen->destroyimage(b);
  if (done)
    setpicture(image, d, r);
  return done;
}

bool DzImagePaint::cropwhole(DzImage &image, const DzRect &r) {
  DzDecodedImage d;
  if (!getpicture(image, d))
    return false;
  DzRect to = r;
  to.width = std::max<uint16_t>(to.width, 1);
  to.height = std::max<uint16_t>(to.height, 1);
  DzBitmap *b = tobitmap(d);
  if (b == nullptr)
    return false;
  uint16_t oldw = d.width, oldh = d.height;
  bool done = frombitmap(b, to.width, to.height, image.rect.x - to.x,
                         image.rect.y - to.y, d);
  Dzscreen->destroyimage(b);
  if (!done)
    return false;
  if (image.xhot == oldw / 2)
    image.xhot = (int16_t)(to.width / 2);
  if (image.yhot == oldh / 2)
    image.yhot = (int16_t)(to.height / 2);
  setpicture(image, d, to);
  return true;
}

bool imgedit_flip(DzImage *image, uint16_t direction) {
  if (image == nullptr) {
    DzImage *held = DzImagePaint::selectionimage();
    return held != nullptr &&
           DzImagePaint::flipselection(*held, direction == 1);
  }
  return DzImagePaint::flipwhole(*image, direction == 1);
}

bool imgedit_rotate(DzImage *image, int32_t degrees) {
  if (degrees <= 0 || degrees >= 360)
    return false;
  if (image == nullptr) {
    DzImage *held = DzImagePaint::selectionimage();
    return held != nullptr && DzImagePaint::rotateselection(*held, degrees);
  }
  return editable(image) && DzImagePaint::rotatewhole(*image, degrees);
}

bool imgedit_crop(DzImage *image, const DzRect &r) {
  return editable(image) && DzImagePaint::cropwhole(*image, r);
}
