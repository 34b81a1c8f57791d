// The image control: its lifecycle, its pixmaps, drawing, hit testing and
// the browse tool's clicks.
#include "images/image.h"

#include <cstring>

#include "images/bitmapops.h"
#include "images/decodedimage.h"
#include "images/paint.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/undo.h"

// Turns stored picture data into pixmaps when they are needed and draws, hit-tests, scales and
// turns the picture from those. The data blocks outlive the pixmaps: opening or the first draw
// makes pixmaps through openimage, and the last close hands them to closeimage. Pointer, key,
// timer and undo events are sorted here, with painting work passed to DzImagePaint and the rest
// mostly to DzControl. Bits in the state word tie the parts together, recording pixels not yet
// stored, pixmaps that are not the image's to free, a held button and an animation waiting for its
// timer.
DzImage::DzImage() { flags &= ~(F_SHOW_BORDER | F_TRAVERSAL_ON); }

DzImage::DzImage(const DzImage &src)
    : DzControl(src), datablocks(src.datablocks), maskdata(src.maskdata),
      xhot(src.xhot), yhot(src.yhot), angle(src.angle),
      pixelwidth(src.pixelwidth), pixelheight(src.pixelheight),
      repeatcount(src.repeatcount) {
  // The name is held by a unique_ptr, so the copy needs a buffer of its own; n counts the closing
  // zero.
  if (src.filename != nullptr) {
    size_t n = strlen(src.filename.get()) + 1;
    filename.reset(new char[n]);
    memcpy(filename.get(), src.filename.get(), n);
  }
  // These bits speak of the source's pixmaps, button press and animation. The copy starts without
  // pixmaps, so keeping S_UNSTORED, for example, would claim pixels that it does not have.
  state &= ~(S_EDITED | S_UNSTORED | S_EXT_IMAGE | S_EXT_MASK | S_MOUSE_DOWN |
             S_ANIMATING | S_BACKWARDS);
}

DzImage::~DzImage() {
  // Comes first, while the pixmaps and the open state that painting works on are still there.
  DzImagePaint::forget(*this);
  // Pixels not yet stored go with the image: nothing stores them now.
  state &= ~(S_EDITED | S_UNSTORED);
  while (opened != 0)
    close();
  // The users forget the image, the last first.
  while (!users.empty()) {
    // The entry leaves the list before the call, so a user that answers by removing itself does
    // not disturb the loop.
    DzObject *user = users.back();
    users.pop_back();
    user->objectdeleted(this);
  }
  forgetimport();
  freedata(true);
  freepixmaps();
}

uint16_t DzImage::gettype() const { return CT_IMAGE; }
const char *DzImage::gettypestring() const { return "image"; }

void DzImage::open() {
  // Pixels not yet stored stay pending through the first open, which
  // clears the rest of the state.
  uint32_t pending = state & (S_EDITED | S_UNSTORED);
  DzControl::open();
  state |= pending;
  // A GIF is decoded as it opens: its frames are there before it is drawn.
  if (opened == 1 &&
      ((flags & F_ALWAYS_BUFFER) || (flags & F_COMPRESSION) == F_GIF))
    openimage();
}

void DzImage::close() {
  // Opens nest, and only the close that ends the last one lets go of the paint state and the
  // pixmaps. Both happen before DzControl::close, while opened is still 1.
  if (opened == 1)
    DzImagePaint::forget(*this);
  if (opened == 1 && imagepixmap != nullptr)
    closeimage();
  DzControl::close();
}

// Browse clicks go to the script: "mouseUp" over an opaque pixel, else
// "mouseRelease".
bool DzImage::mousedown(uint16_t which) {
  if (state & S_MOUSE_DOWN)
    return false;
  if (state & CS_MENU_OPEN)
    return DzControl::mousedown(which);
  // Set before the script or the paint tool is called, so a further press is refused until mouseup
  // clears the bit.
  state |= S_MOUSE_DOWN;
  // The middle button is the script's under every tool, and buttons past
  // the third do nothing.
  if (which == 2)
    messagewithint("mouseDown", which);
  if (which < 1 || which > 3 || which == 2)
    return true;
  if (DzImagePaint::ispainttool(gettool())) {
    DzImagePaint::paintdown(*this, which);
    return true;
  }
  messagewithint("mouseDown", which);
  return true;
}

bool DzImage::mouseup(uint16_t which) {
  if (!(state & S_MOUSE_DOWN))
    return false;
  if (state & CS_MENU_OPEN)
    return DzControl::mouseup(which);
  state &= ~S_MOUSE_DOWN;
  uint16_t tool = gettool();
  if (DzImagePaint::ispainttool(tool)) {
    // A polygon goes on over several presses.
    if (tool != PT_POLYGON)
      DzImagePaint::paintup(*this);
    return true;
  }
  // A rect of 1 x 1 makes within look at the mask, so letting go over a transparent pixel inside
  // the rect counts as "mouseRelease".
  DzRect at{Dzmousex, Dzmousey, 1, 1};
  messagewithint(within(at) ? "mouseUp" : "mouseRelease", which);
  return true;
}

bool DzImage::mousemove(int16_t x, int16_t y) {
  if (!DzImagePaint::ispainttool(gettool()) || (state & CS_MENU_OPEN))
    return DzControl::mousemove(x, y);
  mx = x;
  my = y;
  if (state & S_PAINT_DRAG)
    DzImagePaint::paintdrag(*this);
  // A held button or a running drag claims the move even outside the rect, so a stroke can leave
  // the picture and come back. Otherwise the rect alone decides, not the mask.
  return (state & (S_MOUSE_DOWN | S_PAINT_DRAG)) != 0 ||
         util_point_in_rect(rect, x, y);
}

bool DzImage::doubledown(uint16_t which) {
  // Under a paint tool a double press is claimed only while a polygon is being drawn.
  if (DzImagePaint::ispainttool(gettool()))
    return (state & S_POLYGON) != 0;
  return DzControl::doubledown(which);
}

bool DzImage::doubleup(uint16_t which) {
  if (DzImagePaint::ispainttool(gettool()))
    return DzImagePaint::paintdouble(*this, which);
  return DzControl::doubleup(which);
}

bool DzImage::keydown(const char *string, uint32_t key) {
  if (!DzImagePaint::typing(*this))
    return DzControl::keydown(string, key);
  // While text is being painted, DzControl's own key handling is skipped. DzObject gets the key
  // first, and it is painted only if that call answers false.
  if (DzObject::keydown(string, key))
    return true;
  return DzImagePaint::typekey(*this, string, key);
}

void DzImage::focusout() {
  // Typing ends before the base class handles the loss of focus.
  if (DzImagePaint::typing(*this))
    DzImagePaint::endtext();
  DzControl::focusout();
}

void DzImage::timer(const char *message, DzParameter *params) {
  // "internal" marches the paint selection's outline, or else steps the
  // animation.
  if (strcmp(message, DZ_MARQUEE_MESSAGE) == 0 &&
      DzImagePaint::selectionimage() == this)
    DzImagePaint::marqueetick(*this);
  else if (strcmp(message, DZ_MARQUEE_MESSAGE) == 0)
    stepframe();
  else if (strcmp(message, DZ_MAGNIFY_MESSAGE) == 0)
    DzImagePaint::magnifytick(*this);
  else
    DzControl::timer(message, params);
}

void DzImage::undo(DzUndostate *s) {
  if (s != nullptr && s->kind == UK_PAINT)
    DzImagePaint::undo(*this, s);
  else
    DzControl::undo(s);
}

void DzImage::freeundo(DzUndostate *s) {
  // The test must match the one in undo, so that a paint record is released by the same code that
  // applies it. A null record goes to DzControl in both.
  if (s != nullptr && s->kind == UK_PAINT)
    DzImagePaint::freeundo(*this, s);
  else
    DzControl::freeundo(s);
}

bool DzImage::within(const DzRect &r) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  DzRect i = util_intersect_rects(rect, r);
  if (i.width == 0 || i.height == 0)
    return false;
  // The mask is asked only for a single point. A larger rect, a picture without a mask bitmap, or
  // an external image without an external mask counts as solid across the whole rect.
  if (r.width != 1 || r.height != 1 || maskbitmap == nullptr ||
      ((state & S_EXT_IMAGE) && !(state & S_EXT_MASK)))
    return true;
  // The overlap found above keeps x and y from being negative. The mask can be smaller than the
  // rect, and points beyond it count as transparent.
  int32_t x = r.x - rect.x, y = r.y - rect.y;
  if (x >= maskbitmap->width || y >= maskbitmap->height)
    return false;
  return DzDisplay::getpixel(maskbitmap, (int16_t)x, (int16_t)y) != 0;
}

// ---- Pixmaps ---------------------------------------------------------------

void DzImage::ensurepixmaps() {
  // A side of 0 becomes 1, so there is always something to create. The area is then multiplied in
  // 64 bits, because two sides of 65535 give 4294836225, too much for a 32-bit int.
  uint16_t w = rect.width != 0 ? rect.width : 1;
  uint16_t h = rect.height != 0 ? rect.height : 1;
  // an image larger than any picture can be (a damaged record) gets none
  if ((uint64_t)w * h > IMG_MAXPIXELS)
    return;
  // Noted before anything is made, because the fill of a new mask depends on it.
  bool hadimage = imagepixmap != nullptr;
  // A picture's pixels are what it draws, its mask where it draws.
  if (!hadimage && (flags & F_COMPRESSION) == F_PICT && !datablocks.empty() &&
      drawpicture(w, h))
    return;
  // A picture that already has pixels gets a mask of all ones, which keeps it visible. A new blank
  // one gets zeros and so starts fully transparent.
  if (maskpixmap == nullptr) {
    maskpixmap = Dzscreen->createpixmap(w, h, 1, false);
    DzBitmap *bits = Dzscreen->createimage(1, w, h, true, hadimage ? 0xff : 0);
    if (bits != nullptr && maskpixmap != nullptr)
      Dzscreen->putimage(maskpixmap, bits, 0, 0, 0, 0, w, h);
    Dzscreen->destroyimage(maskbitmap);
    maskbitmap = bits;
  }
  if (imagepixmap == nullptr) {
    // The white words become the pixmap's own (no copy where the display
    // can take them).
    DzBitmap *white = Dzscreen->createimage(32, w, h, true, 0xff);
    if (white != nullptr)
      imagepixmap = Dzscreen->pixmapfromimage(white);
    pixelwidth = w;
    pixelheight = h;
  }
}

bool DzImage::drawpicture(uint16_t w, uint16_t h) {
  DzDrawContext *dc = Dzscreen->createoffscreencontext(w, h, true);
  if (dc == nullptr)
    return false;
  const std::vector<uint8_t> &pict = datablocks[0];
  DzRect all{0, 0, w, h};
  dc->drawpict(pict.data(), (uint32_t)pict.size(), all, all);
  DzBitmap *drawn = dc->lockpixels();
  // White pixels and a clear mask are the starting point, so whatever the picture leaves
  // untouched, or everything if the pixels cannot be locked, ends up transparent.
  std::vector<uint32_t> pixels((size_t)w * h, 0xffffff);
  // Mask rows are whole bytes, the leftmost pixel in the highest bit. A width of 10 takes (10 + 7)
  // / 8 = 2 bytes, and x = 10 sets 0x80 >> 2 = 0x20 in the second.
  size_t row = ((size_t)w + 7) / 8;
  std::vector<uint8_t> mask(row * h, 0);
  if (drawn != nullptr) {
    for (uint32_t y = 0; y < h && y < drawn->height; y++) {
      const uint32_t *in = (const uint32_t *)(drawn->data +
                                              (size_t)y * drawn->bytesperrow);
      for (uint32_t x = 0; x < w && x < drawn->width; x++) {
        if ((in[x] >> 24) == 0)
          continue;
        // The mask has one bit per pixel, so a partly covered pixel becomes fully opaque. Its
        // colour is therefore brought back to full strength first.
        pixels[(size_t)y * w + x] = img_unpremultiply(in[x]);
        mask[y * row + x / 8] |= (uint8_t)(0x80 >> (x % 8));
      }
    }
    dc->unlockpixels(drawn);
  }
  Dzscreen->freecontext(dc);
  // The pixel size is set before putpixels, which builds from arrays laid out for this width and
  // height.
  pixelwidth = w;
  pixelheight = h;
  putpixels(pixels.data(), mask.data(), nullptr);
  // A false answer sends ensurepixmaps on to make blank pixmaps instead.
  return imagepixmap != nullptr;
}

void DzImage::freepixmaps() {
  // Frames go first: the pixmaps shown may belong to one of them and must be forgotten before the
  // frees below, or they would be freed twice.
  freeframes();
  // External pixmaps are only dropped, never freed here. Clearing the pointer keeps them out of
  // the freepixmap calls at the end.
  if (state & S_EXT_IMAGE) {
    imagepixmap = nullptr;
    state &= ~S_EXT_IMAGE;
  }
  if (state & S_EXT_MASK) {
    maskpixmap = nullptr;
    state &= ~S_EXT_MASK;
  }
  Dzscreen->destroyimage(maskbitmap);
  maskbitmap = nullptr;
  freealpha();
  Dzscreen->freepixmap(basemaskpixmap);
  Dzscreen->freepixmap(baseimagepixmap);
  Dzscreen->freepixmap(maskpixmap);
  Dzscreen->freepixmap(imagepixmap);
}

void DzImage::freealpha() {
  Dzscreen->destroyimage(alphabitmap);
  Dzscreen->destroyimage(basealphabitmap);
  alphabitmap = basealphabitmap = nullptr;
}

void DzImage::freedata(bool pixmaps) {
  datablocks.clear();
  imported.reset();
  maskdata.clear();
  if (pixmaps) {
    freepixmaps();
    // Without a picture the rect is the only size left to go by.
    pixelwidth = rect.width;
    pixelheight = rect.height;
  }
  flags &= ~F_COMPRESSION;
  // Pending edits are given up without being stored, so a caller that wants to keep them must call
  // recompress beforehand.
  state &= ~(S_EDITED | S_UNSTORED);
}

void DzImage::applyangle(uint16_t previous) {
  if ((angle == 0 && previous == 0) || imagepixmap == nullptr)
    return;
  DzPixmapPair pixmaps{imagepixmap,    maskpixmap,      maskbitmap,
                       alphabitmap,    baseimagepixmap, basemaskpixmap,
                       basealphabitmap};
  // A picture without a mask gets an opaque one here, so that keepbase has a mask to set aside and
  // turn along with the pixels.
  if (baseimagepixmap == nullptr)
    ensurepixmaps();
  pixmaps.keepbase(*Dzscreen);
  // Each turn starts from the base pixmaps at their unturned size. Going from 30 to 60 is thus one
  // turn by 60 of the original, and losses do not add up.
  uint16_t pw = pixelwidth, ph = pixelheight;
  int32_t w = rect.width, h = rect.height;
  bool locked = (flags & F_LOCK_LOCATION) != 0;
  // A locked image set back to 0 also takes this path, since it must be scaled to its rect. The
  // other branch gives the picture its own size again.
  if (angle != 0 || locked) {
    // A turned copy of a bitmap (which is used up), then one of the size
    // shown.
    auto turned = [this](DzBitmap *b) -> DzBitmap * {
      if (b == nullptr)
        return nullptr;
      DzBitmap *t = bmp_rotate(b, angle, 0);
      // bmp_rotate may hand back the bitmap it was given, which must then stay alive.
      if (t != b)
        Dzscreen->destroyimage(b);
      return t;
    };
    // Holds w and h by reference because they may still change below. Whichever way it ends, the
    // caller owns only the result: a bitmap of the wrong size is destroyed even if no scaled one
    // could be made.
    auto fit = [&w, &h](DzBitmap *t) -> DzBitmap * {
      if (t == nullptr || (t->width == w && t->height == h))
        return t;
      DzBitmap *s = Dzscreen->createimage(t->depth, (uint16_t)w, (uint16_t)h,
                                          true, 0);
      if (s != nullptr)
        DzDisplay::scalebitmap(t, s);
      Dzscreen->destroyimage(t);
      return s;
    };
    DzBitmap *pixels = turned(
        Dzscreen->getimage(baseimagepixmap, 0, 0, pw, ph));
    // Must come before the first call of fit, so that pixels, alpha and mask all get the same
    // final size.
    if (!locked && pixels != nullptr) {
      w = pixels->width;
      h = pixels->height;
    }
    pixels = fit(pixels);
    imagepixmap = Dzscreen->createpixmap((uint16_t)w, (uint16_t)h, 32, false);
    if (imagepixmap != nullptr && pixels != nullptr)
      Dzscreen->putimage(imagepixmap, pixels, 0, 0, 0, 0, (uint16_t)w,
                         (uint16_t)h);
    Dzscreen->destroyimage(pixels);
    if (basealphabitmap != nullptr)
      alphabitmap = fit(turned(Dzscreen->copyimage(basealphabitmap, false)));
    if (basemaskpixmap != nullptr) {
      maskbitmap = fit(
          turned(Dzscreen->getimage(basemaskpixmap, 0, 0, pw, ph)));
      maskpixmap = Dzscreen->createpixmap((uint16_t)w, (uint16_t)h, 1, false);
      if (maskpixmap != nullptr && maskbitmap != nullptr)
        Dzscreen->putimage(maskpixmap, maskbitmap, 0, 0, 0, 0, (uint16_t)w,
                           (uint16_t)h);
    }
  } else {
    pixmaps.restorebase(*Dzscreen, pw, ph);
    w = pw;
    h = ph;
  }
  if (w != rect.width || h != rect.height) {
    // The rect keeps its centre; an odd difference of an odd size moves
    // the edge one further.
    auto shift = [](int32_t old, int32_t now) {
      // From 100 to 40 the edge moves by 30: a left edge at 10 goes to 40, and the centre stays at
      // 60. From 101 to 40, d is 61 and by is 30, raised to 31 as both are odd. Going back, -61 >>
      // 1 is -31, so the rect returns exactly to where it was.
      int32_t d = old - now;
      int32_t by = d >> 1;
      if ((d & 1) && (old & 1))
        by++;
      return by;
    };
    rect.x = (int16_t)(rect.x + shift(rect.width, w));
    rect.y = (int16_t)(rect.y + shift(rect.height, h));
    rect.width = (uint16_t)w;
    rect.height = (uint16_t)h;
  }
}

void DzImage::fittorect() {
  if (imagepixmap == nullptr)
    return;
  // A turned picture is made anew from its base. Unless the location is locked, applyangle then
  // sets the rect to the turned size, so a new size given to the rect does not last.
  if (angle != 0) {
    applyangle(0);
    return;
  }
  uint16_t inset = 0;
  uint16_t w = rect.width > 2 * inset ? rect.width - 2 * inset : 1;
  uint16_t h = rect.height > 2 * inset ? rect.height - 2 * inset : 1;
  Dzscreen->scaleimage(imagepixmap, maskpixmap, w, h, basemaskpixmap,
                       baseimagepixmap, pixelwidth, pixelheight, maskbitmap,
                       alphabitmap, basealphabitmap, resizequality == 1);
}

void DzImage::setrect(const DzRect &r) {
  // The size is compared after the base class has set the rect, so a mere move does not scale
  // anything.
  DzRect old = rect;
  // An animation moves but keeps its size.
  if (frames.size() > 1) {
    DzRect moved = r;
    moved.width = rect.width;
    moved.height = rect.height;
    DzControl::setrect(moved);
    return;
  }
  DzControl::setrect(r);
  if ((old.width != rect.width || old.height != rect.height) &&
      imagepixmap != nullptr && !(state & S_EXT_IMAGE))
    fittorect();
}

// ---- Drawing ---------------------------------------------------------------

void DzImage::drawimage(DzDrawContext *dc, int16_t sx, int16_t sy,
                        uint16_t width, uint16_t height, int16_t dx,
                        int16_t dy) {
  // A picture is played, its frame on the rect, cut to the part asked for.
  if ((flags & F_COMPRESSION) == F_PICT) {
    if (datablocks.empty())
      return;
    const std::vector<uint8_t> &pict = datablocks[0];
    // The frame is placed so that the part asked for falls on the target: with dx = 30 and sx = 10
    // it starts at 20, and the clip hides everything left of 30.
    DzRect frame{(int16_t)(dx - sx), (int16_t)(dy - sy), rect.width,
                 rect.height};
    DzRect clip{dx, dy, width, height};
    dc->drawpict(pict.data(), (uint32_t)pict.size(), frame, clip);
    return;
  }
  if (imagepixmap == nullptr) {
    // Opening fits the rect to the picture and may move it, so the old position is kept for
    // comparison.
    DzRect before = rect;
    openimage();
    if (rect.x != before.x || rect.y != before.y) {
      dx += rect.x - before.x;
      dy += rect.y - before.y;
      sx = sy = 0;
    }
  }
  // Data that yield no pixmap draw nothing.
  if (imagepixmap == nullptr)
    return;
  dc->drawimage(maskbitmap, alphabitmap, maskbitmap ? maskpixmap : nullptr,
                imagepixmap, sx, sy, width, height, dx, dy);
  // The animation starts once its first frame has been shown.
  if (state & S_ANIMATING) {
    // Cleared before queueing, so drawing the same frame again does not queue a second timer.
    state &= ~S_ANIMATING;
    queueframe();
  }
}

void DzImage::drawcentered(DzDrawContext *dc, int16_t cx, int16_t cy) {
  uint8_t oldink = dc->getfunction(), oldopacity = dc->getopacity();
  dc->setfunction(ink);
  // The blend level is a percentage scaled to 0 to 255; 50 gives 127.
  dc->setopacity((uint8_t)(blendlevel * 255 / 100));
  drawimage(dc, 0, 0, rect.width, rect.height, cx - rect.width / 2,
            cy - rect.height / 2);
  dc->setopacity(oldopacity);
  dc->setfunction(oldink);
}

void DzImage::draw(DzDrawContext *dc, const DzRect &dirty) {
  setflag(alphabitmap == nullptr, F_OPAQUE);
  dc->setfunction(ink);
  dc->setopacity((uint8_t)(blendlevel * 255 / 100));
  // The dirty rect shares the coordinates of the image's rect, and the difference is the offset
  // into the picture: a rect at 100 and a dirty edge at 130 start at column 30.
  drawimage(dc, dirty.x - rect.x, dirty.y - rect.y, dirty.width, dirty.height,
            dirty.x, dirty.y);
  // The image's ink and blend must not carry over to the selection, magnifier frame and border
  // drawn next.
  dc->setfunction(3);
  dc->setopacity(255);
  if (state & S_FLOATING)
    DzImagePaint::drawselection(*this, dc);
  if (state & S_MAGNIFY)
    DzImagePaint::drawmagnifyframe(*this, dc);
  if (flags & F_SHOW_BORDER) {
    if (flags & F_3D)
      draw3dborder(dc, rect, 0, borderwidth);
    else
      drawborder(dc, rect, borderwidth);
  }
}

DzControl *DzImage::clone(bool attach, uint16_t placement) {
  // The copy constructor takes only stored data, so edits still held in the pixmaps must be stored
  // first or the copy would lack them.
  recompress();
  DzImage *copy = new DzImage(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}
