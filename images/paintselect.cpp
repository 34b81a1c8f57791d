// The paint selection: a rectangle of an image outlined with the select
// tool and shown with a dashed outline. A press inside it lifts its pixels
// out of the picture (a command-press leaves a copy behind) and the drag
// moves them; a press outside, another tool or the end of editing drops
// them back into the picture where they are.
#include <algorithm>
#include <cstring>

#include "images/bitmapops.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/util_geometry.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/pending.h"

namespace {

enum : uint16_t { MOD_SHIFT = 1, MOD_COMMAND = 2 };
constexpr uint32_t WHITE = 0xffffffffu;

struct DzSelection {
  DzImage *image = nullptr;
  DzRect rect;  // relative to the image
  // The lifted pixels and their mask, the selection's size.
  DzDrawable *mask = nullptr, *pixels = nullptr;
  int16_t startx = 0, starty = 0;  // outline start, or the last drag point
  uint16_t returntool = 0;
  uint8_t phase = 0;
};
DzSelection S;
const uint8_t marqueedashes[2] = {4, 4};

DzRect makerect(int32_t x, int32_t y, int32_t w, int32_t h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)std::max(w, 0);
  r.height = (uint16_t)std::max(h, 0);
  return r;
}

void freelifted() {
  Dzscreen->freepixmap(S.mask);
  Dzscreen->freepixmap(S.pixels);
}

void fillwhite(DzDrawable *d, const DzRect &r) {
  DzDrawContext *dc = d != nullptr ? Dzscreen->createcontext(d, false)
                                   : nullptr;
  if (dc == nullptr)
    return;
  dc->setforeground(DzDrawContext::Dzwhitecolour);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  dc->fillrect(r);
  Dzscreen->freecontext(dc);
}

DzRect imagebounds(DzImage &image) {
  return makerect(0, 0, image.getpixelwidth(), image.getpixelheight());
}

// The selection's area (image coordinates) with its outline.
DzRect outlined(const DzRect &r) { return util_inset_rect(r, -1); }

// Pixels and mask over the selection: the lifted ones, or the picture's.
bool readselection(DzImage &image, DzBitmap *&pixels, DzBitmap *&mask) {
  const DzRect &r = S.rect;
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    pixels = Dzscreen->getimage(S.pixels, 0, 0, r.width, r.height);
    mask = Dzscreen->getimage(S.mask, 0, 0, r.width, r.height);
  } else {
    pixels = Dzscreen->getimage(image.getimagepixmap(), r.x, r.y, r.width,
                                r.height);
    mask = Dzscreen->getimage(DzImagePaint::maskpix(image), r.x, r.y, r.width,
                              r.height);
  }
  return pixels != nullptr && mask != nullptr;
}

// The outline's next step. Without a user interface nobody sees it march,
// and a waiting step would keep a script that left a selection from ending.
void queuemarquee(DzImage &image) {
  if (!Dznoui)
    Dzscreen->delaymessage(&image, DZ_MARQUEE_MESSAGE, (int32_t)Dzmovespeed);
}

}  // namespace

DzImage *DzImagePaint::selectionimage() { return S.image; }

void DzImagePaint::selectdown(DzImage &image) {
  int16_t mx = (int16_t)(Dzmousex - DzImagePaint::rectof(image).x);
  int16_t my = (int16_t)(Dzmousey - DzImagePaint::rectof(image).y);
  if (DzImagePaint::stateof(image) & S_FLOATING) {
    if (util_point_in_rect(S.rect, mx, my)) {
      grabselection(image);
      return;
    }
    dropselection(image);
    if (S.returntool != 0) {
      Dztool = S.returntool;
      S.returntool = 0;
      return;
    }
    // A press outside starts a new selection: a new action.
    beginedit(image);
    saveundo(image);
  }
  int32_t x = util_snap_to_grid(mx), y = util_snap_to_grid(my);
  S.rect = util_keep_rect_inside(makerect(x, y, 1, 1), 0, 0,
                                 image.getpixelwidth(), image.getpixelheight());
  S.startx = S.rect.x;
  S.starty = S.rect.y;
  S.image = &image;
  DzImagePaint::stateof(image) |= S_FLOATING | S_POLYGON;
  queuemarquee(image);
}

void DzImagePaint::marqueetick(DzImage &image) {
  if (S.image != &image || image.getopencount() == 0)
    return;
  S.phase = (uint8_t)((S.phase + 1) & 7);
  redrawarea(image, outlined(S.rect));
  queuemarquee(image);
}

void DzImagePaint::selectdrag(DzImage &image) {
  if (S.image != &image)
    return;
  int32_t x = util_snap_to_grid(Dzmousex - DzImagePaint::rectof(image).x);
  int32_t y = util_snap_to_grid(Dzmousey - DzImagePaint::rectof(image).y);
  DzRect old = S.rect;
  if (DzImagePaint::stateof(image) & S_SELMOVE) {
    DzRect moved = S.rect;
    moved.x = (int16_t)(moved.x + x - S.startx);
    moved.y = (int16_t)(moved.y + y - S.starty);
    S.rect = util_keep_rect_inside(moved, 0, 0, image.getpixelwidth(),
                                   image.getpixelheight());
    S.startx = (int16_t)(S.startx + S.rect.x - old.x);
    S.starty = (int16_t)(S.starty + S.rect.y - old.y);
  } else {
    int32_t sx = S.startx, sy = S.starty;
    if (Dzmodifierstate & MOD_SHIFT) {
      int32_t side = std::min(std::abs(x - sx), std::abs(y - sy));
      x = sx + (x < sx ? -side : side);
      y = sy + (y < sy ? -side : side);
    }
    if (Dzcentered) {
      sx = 2 * sx - x;
      sy = 2 * sy - y;
    }
    DzRect r = util_rect_from_corners((int16_t)sx, (int16_t)sy, (int16_t)x,
                                      (int16_t)y);
    S.rect = util_intersect_rects(r, imagebounds(image));
  }
  redrawarea(image, outlined(util_union_rects(old, S.rect)));
}

void DzImagePaint::selectup(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_SELMOVE)
    DzImagePaint::stateof(image) &= ~S_SELMOVE;
  DzImagePaint::stateof(image) &= ~S_POLYGON;
  if (S.image == &image && (S.rect.width <= 2 || S.rect.height <= 2))
    dropselection(image);
}

void DzImagePaint::liftselection(DzImage &image, bool clear) {
  const DzRect &r = S.rect;
  freelifted();
  S.mask = Dzscreen->createpixmap(r.width, r.height, 1, false);
  S.pixels = Dzscreen->createpixmap(r.width, r.height, 32, false);
  Dzscreen->copyarea(DzImagePaint::maskpix(image), S.mask, 0, r.x, r.y, r.width,
                     r.height, 0, 0, 3);
  Dzscreen->copyarea(DzImagePaint::pixmap(image), S.pixels, 0, r.x, r.y,
                     r.width, r.height, 0, 0, 3);
  if (clear)
    clearselection(image);
  DzImagePaint::stateof(image) |= S_LIFTED;
}

void DzImagePaint::grabselection(DzImage &image) {
  DzImagePaint::stateof(image) |= S_SELMOVE;
  S.startx = (int16_t)util_snap_to_grid(Dzmousex -
                                        DzImagePaint::rectof(image).x);
  S.starty = (int16_t)util_snap_to_grid(Dzmousey -
                                        DzImagePaint::rectof(image).y);
  if (!(DzImagePaint::stateof(image) & S_LIFTED))
    liftselection(image, !(Dzmodifierstate & MOD_COMMAND));
  else if (Dzmodifierstate & MOD_COMMAND)
    pastedown(image);
}

// The lifted pixels laid into the picture where the selection is, through
// their mask.
void DzImagePaint::pastedown(DzImage &image) {
  const DzRect &r = S.rect;
  DzBitmap *sp = Dzscreen->getimage(S.pixels, 0, 0, r.width, r.height);
  DzBitmap *sm = Dzscreen->getimage(S.mask, 0, 0, r.width, r.height);
  DzBitmap *ip = Dzscreen->getimage(DzImagePaint::pixmap(image), r.x, r.y,
                                    r.width, r.height);
  DzBitmap *im = Dzscreen->getimage(DzImagePaint::maskpix(image), r.x, r.y,
                                    r.width, r.height);
  if (sp != nullptr && sm != nullptr && ip != nullptr && im != nullptr) {
    for (int16_t y = 0; y < (int16_t)r.height; y++)
      for (int16_t x = 0; x < (int16_t)r.width; x++)
        if (DzDisplay::getpixel(sm, x, y)) {
          DzDisplay::setpixel(ip, x, y, DzDisplay::getpixel(sp, x, y));
          DzDisplay::setpixel(im, x, y, 1);
        }
    Dzscreen->putimage(DzImagePaint::pixmap(image), ip, 0, 0, r.x, r.y, r.width,
                       r.height);
    Dzscreen->putimage(DzImagePaint::maskpix(image), im, 0, 0, r.x, r.y,
                       r.width, r.height);
  }
  Dzscreen->destroyimage(sp);
  Dzscreen->destroyimage(sm);
  Dzscreen->destroyimage(ip);
  Dzscreen->destroyimage(im);
  readmask(image);
  image.freedata(false);
  DzImagePaint::stateof(image) |= S_EDITED;
}

void DzImagePaint::clearselection(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    fillwhite(S.mask, makerect(0, 0, S.rect.width, S.rect.height));
    fillwhite(S.pixels, makerect(0, 0, S.rect.width, S.rect.height));
  } else {
    fillwhite(DzImagePaint::maskpix(image), S.rect);
    fillwhite(DzImagePaint::pixmap(image), S.rect);
    readmask(image);
  }
}

void DzImagePaint::dropselection(DzImage &image) {
  if (S.image != &image)
    return;
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    pastedown(image);
    freelifted();
  }
  DzImagePaint::stateof(image) &= ~(S_LIFTED | S_FLOATING | S_SELMOVE);
  S.image = nullptr;
  S.returntool = 0;
  redrawarea(image, outlined(S.rect));
}

void DzImagePaint::drawselection(DzImage &image, DzDrawContext *dc) {
  if (S.image != &image)
    return;
  int16_t x = (int16_t)(DzImagePaint::rectof(image).x + S.rect.x);
  int16_t y = (int16_t)(DzImagePaint::rectof(image).y + S.rect.y);
  if ((DzImagePaint::stateof(image) & S_LIFTED) && S.pixels != nullptr) {
    DzBitmap *bits = Dzscreen->getimage(S.mask, 0, 0, S.rect.width,
                                        S.rect.height);
    dc->drawimage(bits, nullptr, S.mask, S.pixels, 0, 0, S.rect.width,
                  S.rect.height, x, y);
    Dzscreen->destroyimage(bits);
  }
  if (Dzredrawselection)
    return;
  dc->setlineatts(0, DZ_LINE_DOUBLEDASHED, 0, 0);
  dc->setforeground(dc->getblack());
  dc->setbackground(dc->getwhite());
  dc->setdashes(S.phase, marqueedashes, 2);
  dc->drawrect(makerect(x, y, S.rect.width, S.rect.height));
  dc->setlineatts(0, 1, 0, 0);
  dc->setforeground(dc->getwhite());
}

bool DzImagePaint::flipselection(DzImage &image, bool horizontal) {
  DzBitmap *pixels = nullptr, *mask = nullptr;
  bool done = false;
  if (readselection(image, pixels, mask)) {
    DzBitmap *fp = bmp_flip(pixels, horizontal);
    DzBitmap *fm = bmp_flip(mask, horizontal);
    if (fp != nullptr && fm != nullptr) {
      const DzRect &r = S.rect;
      bool lifted = DzImagePaint::stateof(image) & S_LIFTED;
      Dzscreen->putimage(lifted ? S.pixels : DzImagePaint::pixmap(image), fp, 0,
                         0, lifted ? 0 : r.x, lifted ? 0 : r.y, r.width,
                         r.height);
      Dzscreen->putimage(lifted ? S.mask : DzImagePaint::maskpix(image), fm, 0,
                         0, lifted ? 0 : r.x, lifted ? 0 : r.y, r.width,
                         r.height);
      done = true;
    }
    Dzscreen->destroyimage(fp);
    Dzscreen->destroyimage(fm);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  if (done) {
    readmask(image);
    image.freedata(false);
    DzImagePaint::stateof(image) |= S_EDITED;
    redrawarea(image, outlined(S.rect));
  }
  return done;
}

// The selection turned about its centre and cut to the picture; the
// selection takes the turned size.
bool DzImagePaint::rotateselection(DzImage &image, int32_t degrees) {
  DzBitmap *pixels = nullptr, *mask = nullptr;
  if (!readselection(image, pixels, mask)) {
    Dzscreen->destroyimage(pixels);
    Dzscreen->destroyimage(mask);
    return false;
  }
  DzBitmap *tp = bmp_rotate(pixels, degrees, WHITE);
  DzBitmap *tm = bmp_rotate(mask, degrees, 0);
  bool done = tp != nullptr && tm != nullptr;
  if (done) {
    DzRect old = S.rect;
    clearselection(image);
    DzRect r = makerect(old.x + ((int32_t)old.width - tp->width) / 2,
                        old.y + ((int32_t)old.height - tp->height) / 2,
                        tp->width, tp->height);
    // The part of the turned pixels that lies on the picture.
    DzRect on = util_intersect_rects(r, imagebounds(image));
    int16_t ox = (int16_t)(on.x - r.x), oy = (int16_t)(on.y - r.y);
    S.rect = on;
    if (DzImagePaint::stateof(image) & S_LIFTED) {
      freelifted();
      S.mask = Dzscreen->createpixmap(on.width, on.height, 1, false);
      S.pixels = Dzscreen->createpixmap(on.width, on.height, 32, false);
      Dzscreen->putimage(S.pixels, tp, ox, oy, 0, 0, on.width, on.height);
      Dzscreen->putimage(S.mask, tm, ox, oy, 0, 0, on.width, on.height);
    } else {
      // Laid through the turned mask onto the cleared area.
      DzBitmap *ip = Dzscreen->getimage(DzImagePaint::pixmap(image), on.x, on.y,
                                        on.width, on.height);
      DzBitmap *im = Dzscreen->getimage(DzImagePaint::maskpix(image), on.x,
                                        on.y, on.width, on.height);
      if (ip != nullptr && im != nullptr) {
        for (int16_t y = 0; y < (int16_t)on.height; y++)
          for (int16_t x = 0; x < (int16_t)on.width; x++)
            if (DzDisplay::getpixel(tm, (int16_t)(x + ox), (int16_t)(y + oy))) {
              DzDisplay::setpixel(ip, x, y,
                                  DzDisplay::getpixel(tp, (int16_t)(x + ox),
                                                      (int16_t)(y + oy)));
              DzDisplay::setpixel(im, x, y, 1);
            }
        Dzscreen->putimage(DzImagePaint::pixmap(image), ip, 0, 0, on.x, on.y,
                           on.width, on.height);
        Dzscreen->putimage(DzImagePaint::maskpix(image), im, 0, 0, on.x, on.y,
                           on.width, on.height);
      }
      Dzscreen->destroyimage(ip);
      Dzscreen->destroyimage(im);
    }
    readmask(image);
    image.freedata(false);
    DzImagePaint::stateof(image) |= S_EDITED;
    redrawarea(image, outlined(util_union_rects(old, S.rect)));
  }
  if (tp != pixels)
    Dzscreen->destroyimage(tp);
  if (tm != mask)
    Dzscreen->destroyimage(tm);
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  return done;
}
