// The paint selection: a rectangle of an image outlined with the select
// tool and shown with a dashed outline. A press inside it lifts its pixels
// out of the picture (a command-press leaves a copy behind) and the drag
// moves them; a press outside, another tool or the end of editing drops
// them back into the picture where they are.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "images/bitmapops.h"
#include "images/decodedimage.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/pending.h"
#include "objects/stack.h"

namespace {

enum : uint16_t { MOD_SHIFT = 1, MOD_COMMAND = 2 };
// Stands in picture pixels wherever nothing shows, while the mask bit there is 0. Lifting, turning
// and pasting all leave this colour under hidden pixels.
constexpr uint32_t WHITE = 0xffffffffu;

// One instance serves every image, so at most one image holds a selection, and a null image means
// there is none. The S_FLOATING and S_LIFTED bits live in the image's own state and have to be
// changed together with this record. A selection starts in startselection or pasteimage, and ends
// in dropselection.
struct DzSelection {
  DzImage *image = nullptr;
  // An outlined selection is kept on the picture, but a pasted one larger than the image has a
  // negative corner and reaches past the edges until it is dropped or moved.
  DzRect rect;  // relative to the image
  // The lifted pixels and their mask, the selection's size.
  DzDrawable *mask = nullptr, *pixels = nullptr;
  // While a selection is moved this point advances with the rect, see selectdrag. While a
  // rectangle is outlined it stays at the first corner.
  int16_t startx = 0, starty = 0;  // outline start, or the last drag point
  // A lasso's outline: image coordinates while it is drawn, then relative
  // to the selection's corner. Empty for a rectangle.
  std::vector<DzPoint> outline;
  // The tool a paste replaced with the select tool, or 0 when there is none to go back to.
  uint16_t returntool = 0;
  // Offset into the dash pattern, from 0 to 7.
  uint8_t phase = 0;
};
}  // namespace

// The paint selection: its image, area, lifted pixels and the tool to
// return to. Kept by resets, as the images it names are.
#define PAINTSELECT_PRIVATE(V, O, K) K(DzSelection, Dzpaintselection, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(paintselect, DZ_GLOBALS_NONE,
                               PAINTSELECT_PRIVATE, nullptr)

namespace {
// Four pixels on and four off repeat after eight, which is why marqueetick wraps the phase with &
// 7.
const uint8_t marqueedashes[2] = {4, 4};

// Callers either create new pixmaps straight afterwards or clear S_LIFTED, so that the lifted
// state doesn't outlast the pixmaps it speaks of.
void freelifted() {
  Dzscreen->freepixmap(Dzpaintselection.mask);
  Dzscreen->freepixmap(Dzpaintselection.pixels);
}

// On a one-bit mask white is the clear bit, so the same call that whitens pixels makes a mask area
// transparent. Nothing happens without a drawable or a context.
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
  return util_make_rect(0, 0, image.getpixelwidth(), image.getpixelheight());
}

// The selection's area (image coordinates) with its outline.
DzRect outlined(const DzRect &r) { return util_inset_rect(r, -1); }

// Pixels and mask over the selection: the lifted ones, or the picture's.
bool readselection(DzImage &image, DzBitmap *&pixels, DzBitmap *&mask) {
  // Lifted pixmaps have the selection's size and are read from 0, 0. The picture has to be read at
  // the selection's corner instead.
  const DzRect &r = Dzpaintselection.rect;
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    pixels = Dzscreen->getimage(Dzpaintselection.pixels, 0, 0, r.width,
                                r.height);
    mask = Dzscreen->getimage(Dzpaintselection.mask, 0, 0, r.width, r.height);
  } else {
    pixels = Dzscreen->getimage(image.getimagepixmap(), r.x, r.y, r.width,
                                r.height);
    mask = Dzscreen->getimage(DzImagePaint::maskpix(image), r.x, r.y, r.width,
                              r.height);
  }
  // Both bitmaps belong to the caller even on false, since one may have been obtained when the
  // other failed.
  return pixels != nullptr && mask != nullptr;
}

// The outline's next step. Without a user interface nobody sees it march,
// and a waiting step would keep a script that left a selection from ending.
void queuemarquee(DzImage &image) {
  if (!Dznoui)
    Dzscreen->delaymessage(&image, DZ_MARQUEE_MESSAGE, (int32_t)Dzmovespeed);
}

}  // namespace

DzImage *DzImagePaint::selectionimage() { return Dzpaintselection.image; }

namespace {

// A press of the select tool or the lasso while the image holds the
// selection: inside it grabs it, outside it drops it (and goes back to the
// tool a paste left, if any). True when nothing more is to be done.
bool pressonselection(DzImage &image, DzPoint at) {
  // Without a floating selection there is nothing to grab or drop, and the caller starts a new
  // one.
  if (!(DzImagePaint::stateof(image) & S_FLOATING))
    return false;
  if (util_point_in_rect(Dzpaintselection.rect, at.x, at.y)) {
    DzImagePaint::grabselection(image);
    return true;
  }
  // Read before the drop, because dropselection sets it back to 0.
  uint16_t returntool = Dzpaintselection.returntool;
  DzImagePaint::dropselection(image);
  // After a paste, the press outside just lays the picture down and restores the former tool; no
  // new selection begins.
  if (returntool != 0) {
    Dztool = returntool;
    return true;
  }
  // A press outside starts a new selection: a new action.
  DzImagePaint::beginedit(image);
  // Taken after the drop, so the undo copy includes the pixels just laid back into the picture.
  DzImagePaint::saveundo(image);
  return false;
}

// A new selection starts at the point.
void startselection(DzImage &image, int32_t x, int32_t y) {
  // A selection begins as a single pixel kept on the picture. The anchor is then read back from
  // the kept rect and not from the arguments, so the two agree even if the point had to be
  // shifted.
  Dzpaintselection.rect = util_keep_rect_inside(util_make_rect(x, y, 1, 1), 0,
                                                0, image.getpixelwidth(),
                                                image.getpixelheight());
  Dzpaintselection.startx = Dzpaintselection.rect.x;
  Dzpaintselection.starty = Dzpaintselection.rect.y;
  Dzpaintselection.outline.clear();
  Dzpaintselection.image = &image;
  // S_POLYGON says the outline is still being drawn. Until selectup or lassoup clears it,
  // drawselection takes the outline's points as image coordinates.
  DzImagePaint::stateof(image) |= S_FLOATING | S_POLYGON;
  queuemarquee(image);
}

}  // namespace

void DzImagePaint::selectdown(DzImage &image) {
  // The test for a press inside uses the exact pointer position; snapping to the grid applies just
  // to the corner of a new rectangle.
  DzPoint at = toimage(image, Dzmousex, Dzmousey);
  if (pressonselection(image, at))
    return;
  startselection(image, util_snap_to_grid(at.x), util_snap_to_grid(at.y));
}

void DzImagePaint::lassodown(DzImage &image) {
  DzPoint at = toimage(image, Dzmousex, Dzmousey);
  if (pressonselection(image, at))
    return;
  // Unlike the rectangle, a free outline isn't snapped to the grid.
  startselection(image, at.x, at.y);
  DzPoint first;
  first.x = Dzpaintselection.rect.x;
  first.y = Dzpaintselection.rect.y;
  // This has to follow startselection, which empties the outline. The first point comes from the
  // kept rect, so it lies on the picture.
  Dzpaintselection.outline.assign(1, first);
}

// The outline follows the pointer (kept on the picture); the selection's
// rect is the outline's bounds.
void DzImagePaint::lassodrag(DzImage &image) {
  // An empty outline means that the selection is a rectangle or that no lasso was started, so
  // there is no line to extend.
  if (Dzpaintselection.image != &image || Dzpaintselection.outline.empty())
    return;
  DzPoint at = toimage(image, Dzmousex, Dzmousey);
  // Clamped to the last pixel and not to the width: on a picture 100 wide, a pointer at 130 gives
  // 99. Each point added thus names a real pixel.
  at.x = (int16_t)std::min<int32_t>(std::max<int32_t>(at.x, 0),
                                    image.getpixelwidth() - 1);
  at.y = (int16_t)std::min<int32_t>(std::max<int32_t>(at.y, 0),
                                    image.getpixelheight() - 1);
  DzPoint last = Dzpaintselection.outline.back();
  // A pointer that stays on the same pixel adds no point, so the count tested in lassoup isn't
  // raised by repeats.
  if (at.x == last.x && at.y == last.y)
    return;
  Dzpaintselection.outline.push_back(at);
  DzRect old = Dzpaintselection.rect;
  // The rect of the newest segment is enough, as the bounds only grow while drawing. The extra
  // pixel each way takes in the far end of the segment.
  DzRect r = util_rect_from_corners(last.x, last.y, at.x, at.y);
  r.width++;
  r.height++;
  Dzpaintselection.rect = util_union_rects(Dzpaintselection.rect, r);
  redrawarea(image, outlined(util_union_rects(old, Dzpaintselection.rect)));
}

// The pixels inside the outline (and on it) are lifted out of the picture,
// which keeps transparent white there: the selection's mask is the
// picture's mask inside the outline.
void DzImagePaint::lassoup(DzImage &image) {
  // Cleared first, even if the selection belongs to another image, so the stroke doesn't stay
  // open.
  DzImagePaint::stateof(image) &= ~S_POLYGON;
  if (Dzpaintselection.image != &image)
    return;
  DzRect r = Dzpaintselection.rect;
  // Fewer than three points enclose nothing, and an area two pixels or less across is taken as a
  // click. Nothing is lifted yet, so the drop leaves the picture as it is.
  if (Dzpaintselection.outline.size() < 3 || r.width <= 2 || r.height <= 2) {
    Dzpaintselection.outline.clear();
    dropselection(image);
    return;
  }
  // From here on the points are relative to the selection's corner, so moving the rect carries the
  // outline along without touching the points.
  for (DzPoint &p : Dzpaintselection.outline) {
    p.x = (int16_t)(p.x - r.x);
    p.y = (int16_t)(p.y - r.y);
  }
  // A one-bit stencil of the selection's size. Filling sets the interior, and drawing the closed
  // line as well makes the pixels under the outline count as inside.
  DzDrawable *inside = Dzscreen->createpixmap(r.width, r.height, 1, false);
  if (DzDrawContext *dc = opencontext(inside)) {
    // Closing is done on a copy: the stored outline stays open, and drawselection closes it again
    // when it draws.
    std::vector<DzPoint> closed = Dzpaintselection.outline;
    closed.push_back(closed.front());
    dc->setforeground(DzDrawContext::Dzblackcolour);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    dc->setlineatts(1, 1, 0, 0);
    dc->fillpolygon(closed.data(), (uint16_t)closed.size());
    dc->drawlines(closed.data(), (uint16_t)closed.size());
    Dzscreen->freecontext(dc);
  }
  DzBitmap *in = Dzscreen->getimage(inside, 0, 0, r.width, r.height);
  DzBitmap *ip = Dzscreen->getimage(pixmap(image), r.x, r.y, r.width, r.height);
  DzBitmap *im = Dzscreen->getimage(maskpix(image), r.x, r.y, r.width,
                                    r.height);
  DzBitmap *sm = Dzscreen->createimage(1, r.width, r.height, true, 0);
  freelifted();
  Dzpaintselection.mask = Dzscreen->createpixmap(r.width, r.height, 1, false);
  Dzpaintselection.pixels = Dzscreen->createpixmap(r.width, r.height, 32,
                                                   false);
  // Everything needed must exist before the picture is touched, so a failed allocation leaves it
  // whole.
  if (in != nullptr && ip != nullptr && im != nullptr && sm != nullptr &&
      Dzpaintselection.mask != nullptr && Dzpaintselection.pixels != nullptr) {
    // Copies the full rectangle, including pixels outside the outline, which the selection's mask
    // hides later. It has to come before the whitened pixels are written back below.
    Dzscreen->copyarea(pixmap(image), Dzpaintselection.pixels, 0, r.x, r.y,
                       r.width, r.height, 0, 0, 3);
    // The pixels are written as 32-bit words, so a row advances by bytesperrow / 4. With 40 bytes
    // per row, x 3 in row 2 is word 2 * 10 + 3 = 23.
    uint32_t *rows = (uint32_t *)ip->data;
    for (int16_t y = 0; y < (int16_t)r.height; y++)
      for (int16_t x = 0; x < (int16_t)r.width; x++)
        if (DzDisplay::getpixel(in, x, y)) {
          // The picture's mask bit is copied before the next line clears it. A pixel that was
          // already transparent stays transparent in the selection.
          DzDisplay::setpixel(sm, x, y, DzDisplay::getpixel(im, x, y));
          DzDisplay::setpixel(im, x, y, 0);
          rows[(size_t)y * (ip->bytesperrow / 4) + x] = WHITE;
        }
    // The selection gets the stencilled mask, and the picture gets its pixels and mask back with
    // the hole in them.
    Dzscreen->putimage(Dzpaintselection.mask, sm, 0, 0, 0, 0, r.width,
                       r.height);
    Dzscreen->putimage(pixmap(image), ip, 0, 0, r.x, r.y, r.width, r.height);
    Dzscreen->putimage(maskpix(image), im, 0, 0, r.x, r.y, r.width, r.height);
    DzImagePaint::stateof(image) |= S_LIFTED;
  }
  Dzscreen->destroyimage(in);
  Dzscreen->destroyimage(ip);
  Dzscreen->destroyimage(im);
  Dzscreen->destroyimage(sm);
  Dzscreen->freepixmap(inside);
  // The mask pixmap was changed behind the image's mask bitmap, which must be read again to match.
  readmask(image);
  // S_LIFTED is set just on success, so its absence marks a failure. Dropping then pastes nothing
  // back, and the picture is as before.
  if (!(DzImagePaint::stateof(image) & S_LIFTED)) {
    Dzpaintselection.outline.clear();
    dropselection(image);
  }
  // Uses the local copy of the rect, which holds good whether or not the selection was dropped.
  redrawarea(image, outlined(r));
}

void DzImagePaint::marqueetick(DzImage &image) {
  // Returning without queueing ends the chain of timer messages, once the selection has gone
  // elsewhere or the image is closed.
  if (Dzpaintselection.image != &image || image.getopencount() == 0)
    return;
  // Counts 0 to 7 and starts again, one full period of the dashes.
  Dzpaintselection.phase = (uint8_t)((Dzpaintselection.phase + 1) & 7);
  redrawarea(image, outlined(Dzpaintselection.rect));
  queuemarquee(image);
}

void DzImagePaint::selectdrag(DzImage &image) {
  if (Dzpaintselection.image != &image)
    return;
  int32_t x = util_snap_to_grid(Dzmousex - DzImagePaint::rectof(image).x);
  int32_t y = util_snap_to_grid(Dzmousey - DzImagePaint::rectof(image).y);
  DzRect old = Dzpaintselection.rect;
  // Moving adds the pointer's travel since the last drag to the rect, then keeps the rect on the
  // picture.
  if (DzImagePaint::stateof(image) & S_SELMOVE) {
    DzRect moved = Dzpaintselection.rect;
    moved.x = (int16_t)(moved.x + x - Dzpaintselection.startx);
    moved.y = (int16_t)(moved.y + y - Dzpaintselection.starty);
    Dzpaintselection.rect = util_keep_rect_inside(
        moved, 0, 0, image.getpixelwidth(), image.getpixelheight());
    // The anchor advances by the distance the rect really moved. With a picture 60 wide, a rect at
    // 30 of width 20 and the anchor at 50, a pointer at 80 moves the rect to 40 and the anchor to
    // 60. The rect then stays at the edge until the pointer comes back below 60.
    Dzpaintselection.startx = (int16_t)(Dzpaintselection.startx +
                                        Dzpaintselection.rect.x - old.x);
    Dzpaintselection.starty = (int16_t)(Dzpaintselection.starty +
                                        Dzpaintselection.rect.y - old.y);
  } else {
    // Local copies, so centring below doesn't shift the stored anchor from one drag to the next.
    int32_t sx = Dzpaintselection.startx, sy = Dzpaintselection.starty;
    // Shift makes a square from the shorter distance, keeping the direction on each axis. From 10,
    // 10 with the pointer at 30, 18 the side is 8 and the corner becomes 18, 18.
    if (Dzmodifierstate & MOD_SHIFT) {
      int32_t side = std::min(std::abs(x - sx), std::abs(y - sy));
      x = sx + (x < sx ? -side : side);
      y = sy + (y < sy ? -side : side);
    }
    // The anchor becomes the centre: with the anchor at 10 and the pointer at 18, the opposite
    // side is 2 * 10 - 18 = 2. Done after the Shift step, so a square stays a square.
    if (Dzcentered) {
      sx = 2 * sx - x;
      sy = 2 * sy - y;
    }
    DzRect r = util_rect_from_corners((int16_t)sx, (int16_t)sy, (int16_t)x,
                                      (int16_t)y);
    // Mirroring or snapping can put a corner off the picture, so the result is cut to it.
    Dzpaintselection.rect = util_intersect_rects(r, imagebounds(image));
  }
  // The old area is included so that the former outline is erased when the selection shrinks or
  // moves.
  redrawarea(image, outlined(util_union_rects(old, Dzpaintselection.rect)));
}

// Ends both a move and an outline. A selection two pixels or less in either direction is dropped,
// so a plain click leaves none behind.
void DzImagePaint::selectup(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_SELMOVE)
    DzImagePaint::stateof(image) &= ~S_SELMOVE;
  DzImagePaint::stateof(image) &= ~S_POLYGON;
  if (Dzpaintselection.image == &image &&
      (Dzpaintselection.rect.width <= 2 || Dzpaintselection.rect.height <= 2))
    dropselection(image);
}

// Copies mask and pixels out of the picture before anything is cleared. With clear the area left
// behind turns transparent white; without it the picture keeps its own copy.
void DzImagePaint::liftselection(DzImage &image, bool clear) {
  const DzRect &r = Dzpaintselection.rect;
  freelifted();
  Dzpaintselection.mask = Dzscreen->createpixmap(r.width, r.height, 1, false);
  Dzpaintselection.pixels = Dzscreen->createpixmap(r.width, r.height, 32,
                                                   false);
  Dzscreen->copyarea(DzImagePaint::maskpix(image), Dzpaintselection.mask, 0,
                     r.x, r.y, r.width, r.height, 0, 0, 3);
  Dzscreen->copyarea(DzImagePaint::pixmap(image), Dzpaintselection.pixels, 0,
                     r.x, r.y, r.width, r.height, 0, 0, 3);
  // S_LIFTED must still be unset here: clearselection looks at that bit, and with it set would
  // wipe the new copies instead of the picture.
  if (clear)
    clearselection(image);
  DzImagePaint::stateof(image) |= S_LIFTED;
}

void DzImagePaint::grabselection(DzImage &image) {
  DzImagePaint::stateof(image) |= S_SELMOVE;
  // Snapped in the same way as in selectdrag, so a drag that hasn't left the grid step moves
  // nothing.
  Dzpaintselection.startx = (int16_t)util_snap_to_grid(
      Dzmousex - DzImagePaint::rectof(image).x);
  Dzpaintselection.starty = (int16_t)util_snap_to_grid(
      Dzmousey - DzImagePaint::rectof(image).y);
  // The first grab lifts the pixels, leaving a copy behind with Command. On a later grab they are
  // already lifted, and Command stamps a copy into the picture at the present place before the
  // drag goes on.
  if (!(DzImagePaint::stateof(image) & S_LIFTED))
    liftselection(image, !(Dzmodifierstate & MOD_COMMAND));
  else if (Dzmodifierstate & MOD_COMMAND)
    pastedown(image);
}

// The lifted pixels laid into the picture where the selection is, through
// their mask; a part that lies off the picture is lost.
void DzImagePaint::pastedown(DzImage &image) {
  // The lifted pixmaps aren't changed or freed here, so the same selection can be stamped several
  // times and still be dropped later.
  const DzRect on = util_intersect_rects(Dzpaintselection.rect,
                                         imagebounds(image));
  if (on.width != 0 && on.height != 0) {
    // Offset of the visible part within the lifted pixels. A selection at x -20, 100 wide, on a
    // picture 60 wide meets it from 0 to 60, so reading starts at column 20.
    int16_t ox = (int16_t)(on.x - Dzpaintselection.rect.x),
            oy = (int16_t)(on.y - Dzpaintselection.rect.y);
    DzBitmap *sp = Dzscreen->getimage(Dzpaintselection.pixels, ox, oy, on.width,
                                      on.height);
    DzBitmap *sm = Dzscreen->getimage(Dzpaintselection.mask, ox, oy, on.width,
                                      on.height);
    DzBitmap *ip = Dzscreen->getimage(pixmap(image), on.x, on.y, on.width,
                                      on.height);
    DzBitmap *im = Dzscreen->getimage(maskpix(image), on.x, on.y, on.width,
                                      on.height);
    // Pixels are laid where the selection's mask is set, and the picture's mask is set there too
    // so that they show. Elsewhere the picture keeps what it had.
    if (sp != nullptr && sm != nullptr && ip != nullptr && im != nullptr) {
      for (int16_t y = 0; y < (int16_t)on.height; y++)
        for (int16_t x = 0; x < (int16_t)on.width; x++)
          if (DzDisplay::getpixel(sm, x, y)) {
            DzDisplay::setpixel(ip, x, y, DzDisplay::getpixel(sp, x, y));
            DzDisplay::setpixel(im, x, y, 1);
          }
      Dzscreen->putimage(pixmap(image), ip, 0, 0, on.x, on.y, on.width,
                         on.height);
      Dzscreen->putimage(maskpix(image), im, 0, 0, on.x, on.y, on.width,
                         on.height);
    }
    Dzscreen->destroyimage(sp);
    Dzscreen->destroyimage(sm);
    Dzscreen->destroyimage(ip);
    Dzscreen->destroyimage(im);
  }
  readmask(image);
  image.freedata(false);
  DzImagePaint::stateof(image) |= S_EDITED;
}

// Clears wherever the pixels are at present. For a lifted selection that is the lifted copy, so a
// later drop lays nothing down. Otherwise it is the picture itself, whose mask bitmap then has to
// be read again.
void DzImagePaint::clearselection(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    fillwhite(Dzpaintselection.mask,
              util_make_rect(0, 0, Dzpaintselection.rect.width,
                             Dzpaintselection.rect.height));
    fillwhite(Dzpaintselection.pixels,
              util_make_rect(0, 0, Dzpaintselection.rect.width,
                             Dzpaintselection.rect.height));
  } else {
    fillwhite(DzImagePaint::maskpix(image), Dzpaintselection.rect);
    fillwhite(DzImagePaint::pixmap(image), Dzpaintselection.rect);
    readmask(image);
  }
}

// Does nothing for an image that doesn't hold the selection, so it may be called for any image.
void DzImagePaint::dropselection(DzImage &image) {
  if (Dzpaintselection.image != &image)
    return;
  if (DzImagePaint::stateof(image) & S_LIFTED) {
    // Pasting needs the lifted pixmaps and the rect, so it comes before the pixmaps are freed and
    // the state is reset.
    pastedown(image);
    freelifted();
  }
  DzImagePaint::stateof(image) &= ~(S_LIFTED | S_FLOATING | S_SELMOVE);
  // Reset before the redraw, as drawselection draws nothing for an image that isn't the holder.
  // The rect keeps its value, which the redraw below still needs.
  Dzpaintselection.image = nullptr;
  Dzpaintselection.returntool = 0;
  Dzpaintselection.outline.clear();
  redrawarea(image, outlined(Dzpaintselection.rect));
}

void DzImagePaint::drawselection(DzImage &image, DzDrawContext *dc) {
  if (Dzpaintselection.image != &image)
    return;
  // The context draws in card coordinates, while the rect is relative to the image.
  int16_t x = (int16_t)(DzImagePaint::rectof(image).x +
                        Dzpaintselection.rect.x);
  int16_t y = (int16_t)(DzImagePaint::rectof(image).y +
                        Dzpaintselection.rect.y);
  // Pixels still in the picture are drawn with it; lifted ones have to be laid over it through
  // their mask.
  if ((DzImagePaint::stateof(image) & S_LIFTED) &&
      Dzpaintselection.pixels != nullptr) {
    DzBitmap *bits = Dzscreen->getimage(Dzpaintselection.mask, 0, 0,
                                        Dzpaintselection.rect.width,
                                        Dzpaintselection.rect.height);
    dc->drawimage(bits, nullptr, Dzpaintselection.mask, Dzpaintselection.pixels,
                  0, 0, Dzpaintselection.rect.width,
                  Dzpaintselection.rect.height, x, y);
    Dzscreen->destroyimage(bits);
  }
  // With this set the lifted pixels are drawn but the outline is left out.
  if (Dzredrawselection)
    return;
  dc->setlineatts(0, DZ_LINE_DOUBLEDASHED, 0, 0);
  dc->setforeground(dc->getblack());
  dc->setbackground(dc->getwhite());
  dc->setdashes(Dzpaintselection.phase, marqueedashes, 2);
  // A lasso with a single point falls through to the rectangle, as one point makes no line.
  if (Dzpaintselection.outline.size() > 1) {
    // The lasso's outline where the selection is now; closed once drawn.
    std::vector<DzPoint> pts = Dzpaintselection.outline;
    bool drawing = (DzImagePaint::stateof(image) & S_POLYGON) != 0;
    // While the lasso is being drawn its points are relative to the image, afterwards to the
    // selection's corner, so the origin added differs.
    int16_t ox = drawing ? DzImagePaint::rectof(image).x : x;
    int16_t oy = drawing ? DzImagePaint::rectof(image).y : y;
    for (DzPoint &p : pts) {
      p.x = (int16_t)(p.x + ox);
      p.y = (int16_t)(p.y + oy);
    }
    // The line under way stays open; the finished outline is joined back to its first point.
    if (!drawing)
      pts.push_back(pts.front());
    dc->drawlines(pts.data(), (uint16_t)pts.size());
  } else {
    dc->drawrect(util_make_rect(x, y, Dzpaintselection.rect.width,
                                Dzpaintselection.rect.height));
  }
  // The context belongs to the caller, so it isn't handed back with a dashed line and a black
  // foreground.
  dc->setlineatts(0, 1, 0, 0);
  dc->setforeground(dc->getwhite());
}

// Works on the one shared selection without checking its holder, so the image passed must be the
// one selectionimage gives. The size doesn't change, so the flipped bitmaps go back exactly where
// they were read.
bool DzImagePaint::flipselection(DzImage &image, bool horizontal) {
  DzBitmap *pixels = nullptr, *mask = nullptr;
  bool done = false;
  if (readselection(image, pixels, mask)) {
    DzBitmap *fp = bmp_flip(pixels, horizontal);
    DzBitmap *fm = bmp_flip(mask, horizontal);
    // Both flips must succeed before either is written, or pixels and mask would no longer match.
    if (fp != nullptr && fm != nullptr) {
      const DzRect &r = Dzpaintselection.rect;
      bool lifted = DzImagePaint::stateof(image) & S_LIFTED;
      Dzscreen->putimage(
          lifted ? Dzpaintselection.pixels : DzImagePaint::pixmap(image), fp, 0,
          0, lifted ? 0 : r.x, lifted ? 0 : r.y, r.width, r.height);
      Dzscreen->putimage(
          lifted ? Dzpaintselection.mask : DzImagePaint::maskpix(image), fm, 0,
          0, lifted ? 0 : r.x, lifted ? 0 : r.y, r.width, r.height);
      done = true;
    }
    Dzscreen->destroyimage(fp);
    Dzscreen->destroyimage(fm);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  if (done) {
    // The outline is mirrored with the pixels: in a selection 10 wide, x 0 becomes 9 and x 3
    // becomes 6. A finished lasso is lifted, so its points are relative to the corner, as this sum
    // needs.
    for (DzPoint &p : Dzpaintselection.outline) {
      if (horizontal)
        p.x = (int16_t)(Dzpaintselection.rect.width - 1 - p.x);
      else
        p.y = (int16_t)(Dzpaintselection.rect.height - 1 - p.y);
    }
    readmask(image);
    image.freedata(false);
    DzImagePaint::stateof(image) |= S_EDITED;
    redrawarea(image, outlined(Dzpaintselection.rect));
  }
  return done;
}

// The selection turned about its centre and cut to the picture; the
// selection takes the turned size.
bool DzImagePaint::rotateselection(DzImage &image, int32_t degrees) {
  // As with flipping, the image must be the holder of the selection. The bitmaps are read before
  // clearing, so a failure up to the turned bitmaps leaves everything unchanged.
  DzBitmap *pixels = nullptr, *mask = nullptr;
  if (!readselection(image, pixels, mask)) {
    Dzscreen->destroyimage(pixels);
    Dzscreen->destroyimage(mask);
    return false;
  }
  // Corners that the turned picture doesn't cover become white in the pixels and 0 in the mask,
  // and so stay transparent.
  DzBitmap *tp = bmp_rotate(pixels, degrees, WHITE);
  DzBitmap *tm = bmp_rotate(mask, degrees, 0);
  bool done = tp != nullptr && tm != nullptr;
  if (done) {
    // The outline isn't turned; the selection is shown as a rectangle from now on, and the mask
    // alone keeps its shape.
    Dzpaintselection.outline.clear();
    DzRect old = Dzpaintselection.rect;
    // Clears the old area while the rect still describes it, since the turned shape may not cover
    // all of it.
    clearselection(image);
    // Keeps the centre: an area at 10, 30 of 40 by 20 that turns into 20 by 40 goes to 10 + 20 / 2
    // = 20 and 30 - 20 / 2 = 20.
    DzRect r = util_make_rect(old.x + ((int32_t)old.width - tp->width) / 2,
                              old.y + ((int32_t)old.height - tp->height) / 2,
                              tp->width, tp->height);
    // The part of the turned pixels that lies on the picture.
    DzRect on = util_intersect_rects(r, imagebounds(image));
    // Where the visible part begins inside the turned bitmaps; not 0 when the turned area sticks
    // out past the left or top edge.
    int16_t ox = (int16_t)(on.x - r.x), oy = (int16_t)(on.y - r.y);
    Dzpaintselection.rect = on;
    // The lifted pixmaps are made anew because the size may have changed. What lies off the
    // picture isn't kept.
    if (DzImagePaint::stateof(image) & S_LIFTED) {
      freelifted();
      Dzpaintselection.mask = Dzscreen->createpixmap(on.width, on.height, 1,
                                                     false);
      Dzpaintselection.pixels = Dzscreen->createpixmap(on.width, on.height, 32,
                                                       false);
      Dzscreen->putimage(Dzpaintselection.pixels, tp, ox, oy, 0, 0, on.width,
                         on.height);
      Dzscreen->putimage(Dzpaintselection.mask, tm, ox, oy, 0, 0, on.width,
                         on.height);
    } else {
      // Laid through the turned mask onto the cleared area.
      DzBitmap *ip = Dzscreen->getimage(DzImagePaint::pixmap(image), on.x, on.y,
                                        on.width, on.height);
      DzBitmap *im = Dzscreen->getimage(DzImagePaint::maskpix(image), on.x,
                                        on.y, on.width, on.height);
      // Going through the mask spares the picture under the uncovered corners, which may lie
      // outside the old area.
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
    redrawarea(image, outlined(util_union_rects(old, Dzpaintselection.rect)));
  }
  // The turned bitmap may be the very one passed in, and must then not be destroyed twice.
  if (tp != pixels)
    Dzscreen->destroyimage(tp);
  if (tm != mask)
    Dzscreen->destroyimage(tm);
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  return done;
}

// ---- the clipboard --------------------------------------------------------------

// A new image of the selection's pixels (transparent where its mask is
// clear) at its place on the card goes onto the clipboard.
void DzImagePaint::copyimage(DzImage &image) {
  DzBitmap *pixels = nullptr, *mask = nullptr;
  // If the image isn't the holder, readselection isn't run and both pointers are still null.
  if (Dzpaintselection.image != &image || !readselection(image, pixels, mask)) {
    Dzscreen->destroyimage(pixels);
    Dzscreen->destroyimage(mask);
    return;
  }
  DzDecodedImage d;
  bool made = d.allocate(Dzpaintselection.rect.width,
                         Dzpaintselection.rect.height);
  // A pixel becomes either fully opaque or 0, which is already valid premultiplied data. For
  // instance 0x00102030 is stored as 0xff102030 where the mask is set.
  for (int16_t y = 0; made && y < (int16_t)Dzpaintselection.rect.height; y++)
    for (int16_t x = 0; x < (int16_t)Dzpaintselection.rect.width; x++)
      d.pixels[(size_t)y * Dzpaintselection.rect.width + x] =
          DzDisplay::getpixel(mask, x, y)
              ? 0xff000000u | DzDisplay::getpixel(pixels, x, y)
              : 0;
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  if (!made)
    return;
  img_maskfromalpha(d);
  // Starts as a copy of the image, so its other properties come along; the picture and the rect
  // are then replaced by the selection's.
  DzImage *copy = new DzImage(image);
  copy->setparent(image.getstack());
  // The location lock is off while the new picture and rect are set, and is taken over again from
  // the source image afterwards.
  copy->flags &= ~F_LOCK_LOCATION;
  copy->setdecoded(d);
  // Back to card coordinates: an image at 100 with a selection at 20 gives a copy at 120.
  copy->rect.x = (int16_t)(image.rect.x + Dzpaintselection.rect.x);
  copy->rect.y = (int16_t)(image.rect.y + Dzpaintselection.rect.y);
  copy->rect.width = Dzpaintselection.rect.width;
  copy->rect.height = Dzpaintselection.rect.height;
  copy->flags |= image.flags & F_LOCK_LOCATION;
  Dzclipboarddata.clear();
  // The clipboard is given the new image, which isn't freed here.
  Dzclipboarddata.addimage(copy);
}

// The selection's area cleared to transparent white; a selection still
// in place clears as a new paint action that undo takes back.
void DzImagePaint::delimage(DzImage &image) {
  if (Dzpaintselection.image != &image)
    return;
  // A lifted selection gets no new undo record: its pixels may already be missing from the
  // picture, and a record made now would replace the earlier one that still has them.
  if (!(stateof(image) & S_LIFTED)) {
    beginedit(image);
    saveundo(image);
  }
  // The selection itself remains, empty, with its outline still shown.
  clearselection(image);
  image.freedata(false);
  stateof(image) |= S_EDITED;
  redrawarea(image, outlined(Dzpaintselection.rect));
}

void DzImagePaint::cutimage(DzImage &image) {
  // Copying comes first, as delimage wipes the pixels that the copy reads.
  copyimage(image);
  delimage(image);
}

// The pasted picture, with its mask, becomes a lifted selection centred on
// the image; the select tool is chosen until a press outside drops it.
void DzImagePaint::pasteimage(DzImage &image, DzImage &pasted) {
  DzDecodedImage d;
  // Tested before anything changes, so an image without a picture leaves the present selection and
  // tool alone.
  if (!pasted.getdecoded(d) || d.width == 0 || d.height == 0)
    return;
  // The holder may be a different image. Dropping it first also puts its pixels into the picture
  // before the undo copy is taken, in case it is the same one.
  if (Dzpaintselection.image != nullptr)
    dropselection(*Dzpaintselection.image);
  beginedit(image);
  saveundo(image);
  // Stays 0 if the select tool was already chosen; a press outside then begins a new selection
  // instead of changing the tool.
  uint16_t returntool = 0;
  if (Dztool != PT_SELECT) {
    returntool = Dztool;
    Dztool = PT_SELECT;
  }
  DzBitmap *pixels = Dzscreen->createimage(32, d.width, d.height, true, 0);
  DzBitmap *mask = Dzscreen->createimage(1, d.width, d.height, true, 0);
  freelifted();
  Dzpaintselection.pixels = Dzscreen->createpixmap(d.width, d.height, 32,
                                                   false);
  Dzpaintselection.mask = Dzscreen->createpixmap(d.width, d.height, 1, false);
  if (pixels != nullptr && mask != nullptr &&
      Dzpaintselection.pixels != nullptr && Dzpaintselection.mask != nullptr) {
    for (int16_t y = 0; y < (int16_t)d.height; y++)
      for (int16_t x = 0; x < (int16_t)d.width; x++) {
        uint32_t p = d.pixels[(size_t)y * d.width + x];
        // Without a mask, any alpha above 0 counts as showing. The mask is packed eight pixels to
        // a byte, leftmost in the top bit: at width 20 a row has 3 bytes, so x 10 in row 2 is byte
        // 2 * 3 + 1 = 7, bit 0x20.
        bool shows = d.mask.empty()
                         ? (p >> 24) != 0
                         : (d.mask[(size_t)y * ((d.width + 7) / 8) + (x >> 3)] &
                            (0x80 >> (x & 7))) != 0;
        // The picture being painted has no alpha, so a half transparent pixel gets its full colour
        // back and becomes opaque.
        DzDisplay::setpixel(pixels, x, y,
                            shows ? 0xff000000u | img_unpremultiply(p) : WHITE);
        DzDisplay::setpixel(mask, x, y, shows ? 1 : 0);
      }
    Dzscreen->putimage(Dzpaintselection.pixels, pixels, 0, 0, 0, 0, d.width,
                       d.height);
    Dzscreen->putimage(Dzpaintselection.mask, mask, 0, 0, 0, 0, d.width,
                       d.height);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
  // Not cut to the image: a picture 100 wide on an image 60 wide starts at -20. The whole of it
  // can still be dragged, and pastedown cuts it when it is laid down.
  Dzpaintselection.rect = util_make_rect(
      ((int32_t)image.rect.width - d.width) / 2,
      ((int32_t)image.rect.height - d.height) / 2, d.width, d.height);
  Dzpaintselection.outline.clear();
  Dzpaintselection.image = &image;
  Dzpaintselection.returntool = returntool;
  // Already lifted, so a press inside moves it at once, and dropping it is what puts it into the
  // picture.
  stateof(image) |= S_FLOATING | S_LIFTED;
  queuemarquee(image);
  redrawarea(image, outlined(util_union_rects(Dzpaintselection.rect,
                                              imagebounds(image))));
}

namespace {

// Connects the clipboard to the paint selection, so that the code behind the service interface
// needs to know nothing of the selection's state.
class DzPaintClipboard : public DzClipboardImageService {
public:
  bool editselection(uint16_t action) override {
    DzImage *image = Dzpaintselection.image;
    if (image == nullptr)
      return false;
    // An action other than copy or cut deletes. The result tells whether a selection was there to
    // act on, not whether the copy succeeded.
    if (action == SEL_COPY)
      DzImagePaint::copyimage(*image);
    else if (action == SEL_CUT)
      DzImagePaint::cutimage(*image);
    else
      DzImagePaint::delimage(*image);
    return true;
  }
  DzObject *selectionimage() override { return Dzpaintselection.image; }
  bool pasteimage(DzObject *object) override {
    if (object == nullptr || object->gettype() != CT_IMAGE)
      return false;
    DzImage *pasted = static_cast<DzImage *>(object);
    // Dropped before the target is looked up, so the old selection ends even when the paste then
    // finds no card.
    if (Dzpaintselection.image != nullptr)
      DzImagePaint::dropselection(*Dzpaintselection.image);
    DzCard *card = Dzdefaultstack != nullptr ? Dzdefaultstack->getcurcard()
                                             : nullptr;
    if (card == nullptr)
      return false;
    // The last image on the current card receives the paste.
    DzControl *target = card->getchild(CT_LAST, DzSlice(), CT_IMAGE, 0);
    if (target != nullptr && target->gettype() == CT_IMAGE) {
      DzImagePaint::pasteimage(*static_cast<DzImage *>(target), *pasted);
      return true;
    }
    // No image to paste into: the picture becomes one, where it was cut.
    DzObject *owner = pasted->getparent();
    // The clone is made while the card is the parent, then the former owner is put back, so the
    // pasted object itself stays where it belonged.
    pasted->setparent(card);
    DzControl *made = pasted->clone(true, PLACE_AS_IS);
    pasted->setparent(owner);
    return made != nullptr;
  }
  DzObject *makeimage(DzSlice file) override {
    DzControl *templ = DzControl::ascontrol(controlkinds_template(CT_IMAGE));
    if (templ == nullptr || file.len == 0)
      return nullptr;
    // Held by the pointer until the import succeeds, so a failed import frees the clone. On
    // success the caller takes ownership.
    std::unique_ptr<DzImage> image(
        static_cast<DzImage *>(templ->clone(false, 0)));
    if (!image->importimage(file, DzSlice()))
      return nullptr;
    return image.release();
  }
  bool exportpng(DzObject *object, std::string &out) override {
    if (object == nullptr || object->gettype() != CT_IMAGE)
      return false;
    // Emptied before the export, so nothing from an earlier use remains in front of the data.
    out.clear();
    return static_cast<DzImage *>(object)->exportimage(7, out, nullptr);
  }
};
// Static, so the pointer handed to the service stays good as long as the program runs.
DzPaintClipboard paintclipboard;

}  // namespace

// Until this has run, the clipboard service doesn't reach the paint selection.
void paintclipboard_register() {
  Dzclipboardimageservice.install(&paintclipboard);
}
