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
#include "interpreter/util_rect.h"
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

bool DzImagePaint::takeshown(DzImage &image, Shown &out) {
  if (image.state & S_FLOATING)
    dropselection(image);
  if (image.imagepixmap == nullptr)
    image.openimage();
  if (image.imagepixmap == nullptr || (image.flags & F_COMPRESSION) == F_PICT ||
      (image.state & (S_EXT_IMAGE | S_EXT_MASK)))
    return false;
  out.pixels = Dzscreen->imagefrompixmap(image.imagepixmap);
  if (out.pixels == nullptr || out.pixels->bitsperpixel != 32) {
    Dzscreen->destroyimage(out.pixels);
    out.pixels = nullptr;
    image.freepixmaps();
    return false;
  }
  // the mask pixmap is what paint tools drew into: it, not the bitmap read
  // back from it at some earlier time, is the mask shown
  if (image.maskpixmap != nullptr)
    out.mask = Dzscreen->imagefrompixmap(image.maskpixmap);
  if (out.mask != nullptr && (out.mask->width != out.pixels->width ||
                              out.mask->height != out.pixels->height)) {
    Dzscreen->destroyimage(out.mask);
    out.mask = nullptr;
  }
  DzBitmap *a = image.alphabitmap;
  if (a != nullptr && a->width == out.pixels->width &&
      a->height == out.pixels->height) {
    out.alpha = a;
    image.alphabitmap = nullptr;
  }
  return true;
}

void DzImagePaint::putshown(DzImage &image, Shown &in, const DzRect &r) {
  DzRect old = image.rect;
  image.freepixmaps();
  image.datablocks.clear();
  image.imported.reset();
  image.maskdata.clear();
  image.filename.reset();
  image.flags &= ~(F_COMPRESSION | F_HAS_FILENAME | F_ANGLE | F_WIDE_INDEX);
  image.angle = 0;
  image.pixelwidth = in.pixels->width;
  image.pixelheight = in.pixels->height;
  image.imagepixmap = Dzscreen->pixmapfromimage(in.pixels);
  if (in.mask != nullptr) {
    image.maskbitmap = in.mask;
    image.maskpixmap = Dzscreen->createpixmap(in.mask->width, in.mask->height,
                                              1, false);
    if (image.maskpixmap != nullptr)
      Dzscreen->putimage(image.maskpixmap, in.mask, 0, 0, 0, 0, in.mask->width,
                         in.mask->height);
  }
  image.alphabitmap = in.alpha;
  in = Shown();
  image.state |= S_EDITED;
  image.rect = r;
  if (image.pixelwidth != r.width || image.pixelheight != r.height)
    image.fittorect();
  if (image.opened != 0)
    image.redrawrect(util_union_rects(old, image.rect), true);
}

namespace {

void freeshown(DzImagePaint::Shown &s) {
  Dzscreen->destroyimage(s.pixels);
  Dzscreen->destroyimage(s.mask);
  Dzscreen->destroyimage(s.alpha);
  s = DzImagePaint::Shown();
}

// Each bitmap of the picture through the move; false (the picture freed)
// when one cannot be made.
template <class F> bool moveshown(DzImagePaint::Shown &s, F move) {
  for (DzBitmap **b : {&s.pixels, &s.mask, &s.alpha}) {
    if (*b == nullptr)
      continue;
    DzBitmap *moved = move(*b);
    if (moved == nullptr) {
      freeshown(s);
      return false;
    }
    if (moved != *b)
      Dzscreen->destroyimage(*b);
    *b = moved;
  }
  return true;
}

// A bitmap of width x height, what is not covered clear, with b at (dx, dy).
DzBitmap *placed(const DzBitmap *b, uint32_t width, uint32_t height, int32_t dx,
                 int32_t dy, uint32_t clear) {
  DzBitmap *out = Dzscreen->createimage(b->depth, (uint16_t)width,
                                        (uint16_t)height, true, 0);
  if (out == nullptr)
    return nullptr;
  bool words = b->bitsperpixel == 32, bytes = b->bitsperpixel == 8;
  if (words && clear != 0)
    for (uint32_t y = 0; y < height; y++) {
      auto *row = (uint32_t *)(out->data + (size_t)y * out->bytesperrow);
      std::fill(row, row + width, clear);
    }
  int32_t x0 = std::max(0, dx), x1 = std::min<int32_t>(width, dx + b->width);
  for (int32_t y = std::max(0, dy);
       y < std::min<int32_t>(height, dy + b->height) && x0 < x1; y++) {
    const uint8_t *from = b->data + (size_t)(y - dy) * b->bytesperrow;
    uint8_t *to = out->data + (size_t)y * out->bytesperrow;
    if (words)
      memcpy(to + (size_t)x0 * 4, from + (size_t)(x0 - dx) * 4,
             (size_t)(x1 - x0) * 4);
    else if (bytes)
      memcpy(to + x0, from + (x0 - dx), (size_t)(x1 - x0));
    else
      for (int32_t x = x0; x < x1; x++)
        DzDisplay::setpixel(
            out, (int16_t)x, (int16_t)y,
            DzDisplay::getpixel(b, (int16_t)(x - dx), (int16_t)(y - dy)));
  }
  return out;
}

// The picture put at (dx, dy) in one of width x height: what it does not
// cover is hidden (a mask is made when there was none).
bool placeshown(DzImagePaint::Shown &s, uint32_t width, uint32_t height,
                int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0 && s.pixels->width == width &&
      s.pixels->height == height)
    return true;
  if (s.mask == nullptr) {
    s.mask = Dzscreen->createimage(1, s.pixels->width, s.pixels->height, true,
                                   0xff);
    if (s.mask == nullptr) {
      freeshown(s);
      return false;
    }
  }
  const uint32_t hidden = 0xffffffffu;
  for (DzBitmap **b : {&s.pixels, &s.mask, &s.alpha}) {
    if (*b == nullptr)
      continue;
    DzBitmap *p = placed(*b, width, height, dx, dy,
                         b == &s.pixels ? hidden : 0);
    Dzscreen->destroyimage(*b);
    *b = p;
    if (p == nullptr) {
      freeshown(s);
      return false;
    }
  }
  return true;
}

}  // namespace

// The picture's words (d) and a bitmap of them, which the caller frees;
// false, nothing made, without pixels.
static bool picturebitmap(DzImage &image, DzDecodedImage &d, DzBitmap *&b) {
  if (!DzImagePaint::getpicture(image, d))
    return false;
  b = tobitmap(d);
  return b != nullptr;
}

bool DzImagePaint::flipwhole(DzImage &image, bool horizontal) {
  Shown s;
  if (takeshown(image, s)) {
    if (!moveshown(
            s, [horizontal](DzBitmap *b) { return bmp_flip(b, horizontal); }))
      return false;
    putshown(image, s, image.rect);
    return true;
  }

  DzDecodedImage d;
  DzBitmap *b;
  if (!picturebitmap(image, d, b))
    return false;
  DzBitmap *f = bmp_flip(b, horizontal);
  bool done = f != nullptr && frombitmap(f, d.width, d.height, 0, 0, d);
  Dzscreen->destroyimage(b);
  Dzscreen->destroyimage(f);
  if (done)
    setpicture(image, d, image.rect);
  return done;
}

// The canvas a picture of w x h turned into tw x th is placed on: its own
// size when the location is locked, else grown to hold the result
// with its centre kept (r moves and grows to match).
static void turnedcanvas(bool locked, int32_t w, int32_t h, int32_t tw,
                         int32_t th, DzRect &r, int32_t &cw, int32_t &ch) {
  cw = w;
  ch = h;
  if (locked)
    return;
  cw = std::max(w, tw);
  ch = std::max(h, th);
  r.x = (int16_t)(r.x - (cw - w) / 2);
  r.y = (int16_t)(r.y - (ch - h) / 2);
  r.width = (uint16_t)cw;
  r.height = (uint16_t)ch;
}

bool DzImagePaint::rotatewhole(DzImage &image, int32_t degrees) {
  bool locked = (image.flags & F_LOCK_LOCATION) != 0;
  DzRect r = image.rect;
  int32_t cw, ch;
  Shown s;
  // Quarter turns move whole pixels: the shown pixels are turned as they
  // are. Other angles blend neighbours, which needs premultiplied words.
  if (degrees % 90 == 0 && takeshown(image, s)) {
    int32_t w = s.pixels->width, h = s.pixels->height;
    if (!moveshown(
            s, [degrees](DzBitmap *b) { return bmp_rotate(b, degrees, 0); }))
      return false;
    int32_t tw = s.pixels->width, th = s.pixels->height;
    turnedcanvas(locked, w, h, tw, th, r, cw, ch);
    if (!placeshown(s, (uint32_t)cw, (uint32_t)ch, (cw - tw) / 2,
                    (ch - th) / 2))
      return false;
    putshown(image, s, r);
    return true;
  }
  DzDecodedImage d;
  DzBitmap *b;
  if (!picturebitmap(image, d, b))
    return false;
  DzBitmap *turned = bmp_rotate(b, degrees, 0);
  if (turned == nullptr) {
    Dzscreen->destroyimage(b);
    return false;
  }
  int32_t tw = turned->width, th = turned->height;
  turnedcanvas(locked, d.width, d.height, tw, th, r, cw, ch);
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
  DzRect to = r;
  to.width = std::max<uint16_t>(to.width, 1);
  to.height = std::max<uint16_t>(to.height, 1);
  int32_t dx = image.rect.x - to.x, dy = image.rect.y - to.y;
  uint16_t oldw, oldh;
  Shown s;
  DzDecodedImage d;
  bool shown = takeshown(image, s);
  if (shown) {
    oldw = s.pixels->width;
    oldh = s.pixels->height;
    if (!placeshown(s, to.width, to.height, dx, dy))
      return false;
  } else {
    DzBitmap *b;
    if (!picturebitmap(image, d, b))
      return false;
    oldw = d.width;
    oldh = d.height;
    bool done = frombitmap(b, to.width, to.height, dx, dy, d);
    Dzscreen->destroyimage(b);
    if (!done)
      return false;
  }
  // A hot spot at the centre stays at the centre.
  if (image.xhot == oldw / 2)
    image.xhot = (int16_t)(to.width / 2);
  if (image.yhot == oldh / 2)
    image.yhot = (int16_t)(to.height / 2);
  if (shown)
    putshown(image, s, to);
  else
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
