/*
 * Gives the base display, which lets the engine run without a user interface: queries answer with
 * small fixed values, and window and drawing calls have no effect. Bitmaps are the exception, as
 * they are real memory blocks that are allocated, copied and freed here. One inert instance stands
 * in as Dzscreen until display_install puts a display from the maker service in its place and
 * hands it the pending message queue. Around this sit helpers that work on whatever display is
 * current: the screen rectangles as text, the choice of a screen for a rectangle, and the keeping
 * of unscaled pixmaps.
 */
#include "objects/display.h"

#include "objects/services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "interpreter/valueholder.h"
#include "platform/sysservices.h"

// Dzinertdisplay: the display that does nothing, which stands in while no
// other is installed; the reset step below makes it afresh. The
// placeholder records it hands out for pixmaps, stipples, cursors and
// regions: nothing reads them; every operation of the base accepts them
// and does nothing, and freeing them only clears the caller's pointer.
#define DISPLAY_PRIVATE(V, O, K)                                               \
  K(DzDisplay *, Dzinertdisplay, nullptr)                                      \
  K(DzDrawable, Dzplaceholderpixmap, (DzDrawable{DRAWABLE_PIXMAP, nullptr}))   \
  K(char, Dzplaceholderhandle, 0)
// Declared ahead because the globals definition below names it as its reset step.
static void display_before_reset();
DZ_GLOBALS_DEFINE_WITH_PRIVATE(display, DZ_DISPLAY_GLOBALS, DISPLAY_PRIVATE,
                               display_before_reset)

// Before the rows return to their start: the pending queue's globals, the
// installed display goes, and the inert one starts afresh.
static void display_before_reset() {
  // The inert display is deleted on its own further down, so it is skipped here when it is also
  // the current screen; otherwise it would be deleted twice. Dzscreen is null while the inert one
  // is replaced and so does not point at the deleted object.
  pending_reset_globals();
  if (Dzscreen != Dzinertdisplay)
    delete Dzscreen;
  Dzscreen = nullptr;
  delete Dzinertdisplay;
  Dzinertdisplay = new DzDisplay;
}

// Made on first use, so it can be asked for before any reset has run. The object belongs to
// Dzinertdisplay; callers must not delete it.
DzDisplay *display_inert() {
  if (Dzinertdisplay == nullptr)
    Dzinertdisplay = new DzDisplay;
  return Dzinertdisplay;
}

// Deletes an installed display but spares the inert one, which Dzinertdisplay still owns. The
// caller's pointer is not changed.
void display_release(DzDisplay *&display) {
  if (display != Dzinertdisplay)
    delete display;
}

bool display_install() {
  // Only the inert display can be replaced. A second call finds another display installed, changes
  // nothing and answers false.
  if (Dzscreen != display_inert())
    return false;
  DzDisplay *display = display_make();
  DzDisplay *inert = Dzscreen;
  // Messages queued before the installation must not be lost, so they change owner by swapping.
  // Each entry then sits in one display only, which matters because the destructor frees what its
  // queue holds. The inert display stays alive and keeps the new one's former containers.
  display->queue.swap(inert->queue);
  display->timeline.swap(inert->timeline);
  std::swap(display->queueempty, inert->queueempty);
  // The counters are carried over with the queue, so the new display goes on from the same values
  // instead of starting again beside the entries it took over.
  display->lastorder = inert->lastorder;
  display->lastid = inert->lastid;
  Dzscreen = display;
  return true;
}

uint32_t display_bytes_per_row(uint16_t depth, uint16_t width) {
  // Rounds the row up to a multiple of four bytes. Depth 24 and width 5 need 120 bits: (120 + 31)
  // / 8 is 18, and clearing the two low bits gives 16. The cast keeps the product unsigned; even
  // 65535 times 65535 plus 31 fits in 32 bits.
  uint32_t bytes = ((uint32_t)depth * width + 31) / 8;
  return bytes & ~(uint32_t)3;
}

DzService<DzDisplayMaker> Dzdisplaymaker;

// The maker used as it stands gives the plain base display; a service put in its place decides
// which class display_make returns.
DzDisplay *DzDisplayMaker::make() { return new DzDisplay; }

DzDisplay *display_make() {
  // The display is opened before it is returned, so display_install moves the queue into one that
  // has already had its open call. The caller owns the result.
  DzDisplay *display = Dzdisplaymaker->make();
  display->open();
  return display;
}

DzDisplay::DzDisplay() {}

DzDisplay::~DzDisplay() {
  // Entries still waiting are freed, not delivered.
  for (DzPendingMessage &entry : queue)
    pending_free_entry(entry);
  queue.clear();
  // The batch being fired is freed from firingnext onwards only; the entries before that index are
  // not touched.
  for (size_t i = firingnext; i < firing.size(); i++)
    pending_free_entry(firing[i]);
  firing.clear();
}

void DzDisplay::setstatus(const char *status) {}

int32_t DzDisplay::textwidth(DzFont *font, const char *text, uint32_t length) {
  return 0;
}

bool DzDisplay::open() { return true; }
bool DzDisplay::close(bool force) { return true; }
const char *DzDisplay::getdisplayname() { return ""; }
void DzDisplay::resetcursors() {}
void DzDisplay::setcursor(DzDrawable *window, DzCursor cursor) {}
void DzDisplay::capturemouse(DzDrawable *window) {}
void DzDisplay::releasemouse() {}

// Without a user interface the screen is one pixel of depth 0, grayscale.
uint16_t DzDisplay::getwidth() { return 1; }
uint16_t DzDisplay::getheight() { return 1; }
uint16_t DzDisplay::getwidthmm() { return 1; }
uint16_t DzDisplay::getheightmm() { return 1; }
uint16_t DzDisplay::getmaxpoints() { return 1; }
uint16_t DzDisplay::getscreentype() { return SCREEN_GRAYSCALE; }
uint16_t DzDisplay::getdepth() { return 0; }

uint32_t DzDisplay::getscreens(const DzScreenRec *&screens) {
  // No screens is told by both the null pointer and the count of 0. The functions below that ask
  // for the list test the pointer before they read it.
  screens = nullptr;
  return 0;
}

// One line per screen (the main screen only unless all).
void sys_getscreenrects(DzValueHolder &ep, bool working, bool all) {
  // Emptied first, so that a display without a screen list gives empty text and not the holder's
  // old value.
  ep.setempty();
  const DzScreenRec *screens = nullptr;
  uint32_t n = Dzscreen->getscreens(screens);
  if (screens == nullptr)
    return;
  std::string text;
  for (uint32_t i = 0; i < n && (all || i == 0); i++) {
    const DzRect &r = working ? screens[i].workarea : screens[i].bounds;
    char line[64];
    // Writes the left, top, right and bottom edges, not the size: a screen at 100,50 of 800 by 600
    // gives "100,50,900,650". The newline goes in front of every line but the first, so the text
    // has none at its end. The buffer has room for the newline, three commas and four numbers of
    // up to 11 characters.
    snprintf(line, sizeof line, "%s%d,%d,%d,%d", i > 0 ? "\n" : "", r.x, r.y,
             r.x + r.width, r.y + r.height);
    text += line;
  }
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Centre of a rectangle, halves by integer division.
static void rect_centre(const DzRect &r, int32_t &cx, int32_t &cy) {
  cx = r.x + r.width / 2;
  cy = r.y + r.height / 2;
}

// The common area of two rectangles, with right and bottom edges exclusive, so rectangles that
// only touch give 0. For 0,0 of 100 by 100 and 60,80 of 100 by 100 the overlap runs from 60 to 100
// and from 80 to 100, which makes 40 * 20 = 800.
int64_t display_overlap_area(const DzRect &a, const DzRect &b) {
  int32_t left = a.x > b.x ? a.x : b.x;
  int32_t top = a.y > b.y ? a.y : b.y;
  int32_t aright = a.x + a.width, bright = b.x + b.width;
  int32_t abottom = a.y + a.height, bbottom = b.y + b.height;
  int32_t right = aright < bright ? aright : bright;
  int32_t bottom = abottom < bbottom ? abottom : bbottom;
  if (right <= left || bottom <= top)
    return 0;
  return (int64_t)(right - left) * (bottom - top);
}

// Picks the screen whose work area covers most of the rectangle, or, when none covers any of it,
// the one whose centre is nearest. The answer points into the display's own list and is null only
// when there are no screens.
const DzScreenRec *DzDisplay::getscreenforrect(const DzRect &rect) {
  const DzScreenRec *screens = nullptr;
  uint32_t n = getscreens(screens);
  if (n == 0 || screens == nullptr)
    return nullptr;
  int32_t rx, ry;
  rect_centre(rect, rx, ry);
  const DzScreenRec *largest = nullptr, *nearest = nullptr;
  int64_t bestarea = 0, bestdist = 0;
  for (uint32_t i = 0; i < n; i++) {
    const DzScreenRec &s = screens[i];
    int64_t area = display_overlap_area(rect, s.workarea);
    int32_t sx, sy;
    rect_centre(s.workarea, sx, sy);
    // The squared distance is enough for comparing, so no root is taken. The products are made in
    // 64 bits, as squares of large differences would not fit in 32.
    int64_t dist = (int64_t)(sx - rx) * (sx - rx) +
                   (int64_t)(sy - ry) * (sy - ry);
    // The null test takes the first screen whatever its area, and the strict comparison lets the
    // earlier screen win a tie. For the distance below it works the same way.
    if (largest == nullptr || area > bestarea) {
      largest = &s;
      bestarea = area;
    }
    if (nearest == nullptr || dist < bestdist) {
      nearest = &s;
      bestdist = dist;
    }
  }
  // An area of 0 means that nothing overlapped, and then the distance decides. A rectangle centred
  // on 2500,300 beyond two work areas centred on 500,300 and 1500,300 has squared distances of
  // 4000000 and 1000000, so the second is chosen.
  return bestarea > 0 ? largest : nearest;
}

DzDrawable *DzDisplay::createwindow(const DzRect &rect, uint16_t mode,
                                    const char *title) {
  // No window is made, so a caller must be ready for null.
  return nullptr;
}
void DzDisplay::setwindowrect(DzDrawable *window, const DzRect &rect) {}
void DzDisplay::openwindow(DzDrawable *window, bool floating) {}
void DzDisplay::closewindow(DzDrawable *window) {}
void DzDisplay::destroywindow(DzDrawable *&window) { window = nullptr; }
void DzDisplay::raisewindow(DzDrawable *window) {}
void DzDisplay::iconifywindow(DzDrawable *window) {}
void DzDisplay::uniconifywindow(DzDrawable *window) {}
void DzDisplay::setwindowtitle(DzDrawable *window, const char *title) {}
void DzDisplay::setwindowcolormap(DzDrawable *window) {}
void DzDisplay::flushwindow(DzDrawable *window) {}
void DzDisplay::syncwindow(DzDrawable *window) {}
void DzDisplay::beep() {}
void DzDisplay::setinputfocus(DzDrawable *window) {}
void DzDisplay::freepixmap(DzDrawable *&pixmap) { pixmap = nullptr; }

DzDrawable *DzDisplay::createpixmap(uint16_t width, uint16_t height,
                                    uint16_t depth, bool flag) {
  // Each call hands out the same static record whatever the size asked for, which is why
  // freepixmap must not delete it.
  return &Dzplaceholderpixmap;
}

// Turns a bitmap into a pixmap and uses the bitmap up: it is destroyed and the caller's pointer
// cleared even when no pixmap could be made. A null bitmap gives a null pixmap.
DzDrawable *DzDisplay::pixmapfromimage(DzBitmap *&bitmap) {
  DzDrawable *pixmap = nullptr;
  if (bitmap != nullptr) {
    pixmap = createpixmap(bitmap->width, bitmap->height, bitmap->depth, false);
    if (pixmap != nullptr)
      putimage(pixmap, bitmap, 0, 0, 0, 0, bitmap->width, bitmap->height);
  }
  destroyimage(bitmap);
  bitmap = nullptr;
  return pixmap;
}

// The reverse of pixmapfromimage: the pixmap is used up, whether or not an image came out of it.
// Its contents have to be read before it is freed. The caller owns the bitmap, which may be null.
DzBitmap *DzDisplay::imagefrompixmap(DzDrawable *&pixmap) {
  uint16_t w = 0, h = 0, depth = 0;
  DzBitmap *b = nullptr;
  if (pixmap != nullptr && getpixmapsize(pixmap, w, h, depth))
    b = getimage(pixmap, 0, 0, w, h);
  freepixmap(pixmap);
  return b;
}

DzDrawable *DzDisplay::createstipple(uint16_t width, uint16_t height,
                                     const uint32_t *bits) {
  return &Dzplaceholderpixmap;
}

void DzDisplay::scaleimage(DzDrawable *&imagepixmap, DzDrawable *&maskpixmap,
                           uint16_t width, uint16_t height,
                           DzDrawable *&basemaskpixmap,
                           DzDrawable *&baseimagepixmap, uint16_t pixelwidth,
                           uint16_t pixelheight, DzBitmap *&maskbitmap,
                           DzBitmap *&alphabitmap, DzBitmap *&basealphabitmap,
                           bool best) {
  // The work is done by the image scaling service, which gets this display as its first argument;
  // the pixmaps and bitmaps go by reference, so it can replace them.
  Dzimagescaleservice->scaleimage(*this, imagepixmap, maskpixmap, width, height,
                                  basemaskpixmap, baseimagepixmap, pixelwidth,
                                  pixelheight, maskbitmap, alphabitmap,
                                  basealphabitmap, best);
}

void DzPixmapPair::keepbase(DzDisplay &display) {
  // With a base already kept, the current image and mask are scaled copies that can be dropped.
  // Without one, the current set itself becomes the base and the current pointers are emptied, so
  // that no pixmap has two owners. Repeated scaling therefore starts from the unscaled set each
  // time.
  if (baseimage != nullptr) {
    display.freepixmap(image);
    display.freepixmap(mask);
    // The current alpha is destroyed only when the base has one of its own.
    if (basealpha != nullptr) {
      display.destroyimage(alpha);
      alpha = nullptr;
    }
  } else {
    baseimage = image;
    basemask = mask;
    basealpha = alpha;
    image = mask = nullptr;
    alpha = nullptr;
  }
  // The mask bits belong to the mask that has just been freed or moved to the base, so they go in
  // both cases.
  display.destroyimage(maskbits);
  maskbits = nullptr;
}

void DzPixmapPair::restorebase(DzDisplay &display, uint16_t width,
                               uint16_t height) {
  // The base set becomes the current one again and the base is emptied. The old current pointers
  // are overwritten, not freed, so they must hold nothing that is still owned; calling keepbase
  // while a base is held frees the current image and mask beforehand.
  image = baseimage;
  mask = basemask;
  alpha = basealpha;
  baseimage = basemask = nullptr;
  basealpha = nullptr;
  // The mask bits are not kept with the base, so they are read again from the restored mask. Width
  // and height must be those of the base, not of the scaled copy.
  if (mask != nullptr)
    maskbits = display.getimage(mask, 0, 0, width, height);
}

bool DzDisplay::getwindowframe(DzDrawable *window, DzRect &frame) {
  frame.x = 0;
  frame.y = 0;
  frame.width = 32;
  frame.height = 32;
  return true;
}

bool DzDisplay::getpixmapsize(DzDrawable *pixmap, uint16_t &width,
                              uint16_t &height, uint16_t &depth) {
  // The same size is given for any pixmap. The depth of 8 agrees with the bitmap that getimage
  // makes, so imagefrompixmap yields 32 by 32 zero bytes, 1024 in all.
  width = 32;
  height = 32;
  depth = 8;
  return true;
}

DzDrawContext *DzDisplay::createcontext(DzDrawable *drawable, bool alpha) {
  return nullptr;
}

DzDrawContext *DzDisplay::createoffscreencontext(uint16_t width,
                                                 uint16_t height,
                                                 bool transparent) {
  return nullptr;
}

void DzDisplay::freecontext(DzDrawContext *context) {}

// The base clipboard claims text as its best format but holds nothing.
uint16_t DzDisplay::getbestclipboardformat(uint16_t selection) { return 4; }
bool DzDisplay::hasclipboardformat(uint16_t selection, uint16_t format) {
  return false;
}

bool DzDisplay::getclipboarddata(char *&data, uint32_t &length,
                                 DzDrawable *window, uint16_t selection,
                                 uint16_t format) {
  // Even when the answer is false the caller receives a new[] block holding an empty text and must
  // delete[] it.
  data = new char[1];
  data[0] = '\0';
  length = 0;
  return false;
}

DzBitmap *DzDisplay::getclipboardimage(uint16_t selection) { return nullptr; }
bool DzDisplay::ownsselection(DzDrawable *window, uint16_t selection) {
  return false;
}
void DzDisplay::readclipboarddata(uint16_t format, DzValueHolder &holder) {}

bool DzDisplay::takeselection(DzObject *object, uint16_t selection, bool drag,
                              char *data) {
  // The call takes over the data in any case, so it is released here although the selection was
  // refused. It must come from new[] or be null.
  delete[] data;
  return false;
}

void DzDisplay::releaseselection(DzDrawable *window, uint16_t selection) {}
bool DzDisplay::offerformat(uint16_t selection, uint16_t format) {
  return false;
}
bool DzDisplay::writeclipboarddata(uint16_t format, DzSlice data, bool drag) {
  return false;
}
void DzDisplay::dodragdrop(DzDrawable *window) {}
void DzDisplay::setscrollcopy(bool on) {}
void DzDisplay::copyarea(DzDrawable *source, DzDrawable *destination,
                         int32_t planes, int16_t sx, int16_t sy, uint16_t width,
                         uint16_t height, int16_t dx, int16_t dy,
                         uint16_t ink) {}
void DzDisplay::copycolorarea(DzDrawable *source, DzDrawable *destination,
                              int16_t sx, int16_t sy, uint16_t width,
                              uint16_t height, int16_t dx, int16_t dy,
                              uint16_t ink, uint32_t pixel) {}

// A bitmap record with the data block allocated (height * bytesperrow
// bytes, at least one so that malloc answers with a real block).
static DzBitmap *new_bitmap(uint16_t depth, uint16_t width, uint16_t height,
                            uint32_t bytesperrow) {
  // Widened before multiplying, so a large height times a long row does not wrap at 32 bits. The
  // block is allocated before the record, so a failure leaves nothing to undo.
  size_t size = (size_t)height * bytesperrow;
  uint8_t *data = (uint8_t *)malloc(size ? size : 1);
  if (data == nullptr)
    return nullptr;
  DzBitmap *bm = new DzBitmap;
  bm->width = width;
  bm->height = height;
  // Depth is stored in one byte, so values above 255 would be cut. Bits per pixel start out equal
  // to the depth; a caller that needs another value sets it afterwards, as copyimage does.
  bm->depth = (uint8_t)depth;
  bm->bitsperpixel = (uint8_t)depth;
  bm->bytesperrow = bytesperrow;
  bm->data = data;
  return bm;
}

DzBitmap *DzDisplay::createimage(uint16_t depth, uint16_t width,
                                 uint16_t height, bool fill, uint8_t fillbyte) {
  uint32_t bpr = display_bytes_per_row(depth, width);
  DzBitmap *bm = new_bitmap(depth, width, height, bpr);
  // Without fill the pixel bytes are left uninitialised, and the caller must write them before
  // reading. With it the padding at the end of each row is filled too. Null comes back when the
  // block could not be allocated.
  if (bm != nullptr && fill)
    memset(bm->data, fillbyte, (size_t)height * bpr);
  return bm;
}

void DzDisplay::imagefilled(DzBitmap *bitmap) {}
void DzDisplay::imagetoscan(DzBitmap *bitmap) {}

void DzDisplay::destroyimage(DzBitmap *bitmap) {
  if (bitmap == nullptr)
    return;
  // The data block comes from malloc and the record from new, so each is released in its own way.
  // The pointer arrives by value, so the caller has to clear its own copy.
  free(bitmap->data);
  delete bitmap;
}

DzBitmap *DzDisplay::copyimage(const DzBitmap *source, bool invert) {
  if (source == nullptr)
    return nullptr;
  // The source's row length is used as it is, not worked out again, so both blocks have the same
  // layout and can be copied in one run, padding included.
  DzBitmap *bm = new_bitmap(source->depth, source->width, source->height,
                            source->bytesperrow);
  if (bm == nullptr)
    return nullptr;
  bm->format = source->format;
  bm->bitsperpixel = source->bitsperpixel;
  bm->byteorder = source->byteorder;
  bm->bitorder = source->bitorder;
  bm->bitmapunit = source->bitmapunit;
  bm->bitmappad = source->bitmappad;
  size_t size = (size_t)source->height * source->bytesperrow;
  if (source->data != nullptr) {
    if (invert) {
      // Inverting flips each bit, so 0x0F becomes 0xF0. The complement is computed as an int and
      // cut back to a byte.
      for (size_t i = 0; i < size; i++)
        bm->data[i] = (uint8_t)~source->data[i];
    } else {
      memcpy(bm->data, source->data, size);
    }
  } else {
    // A source without data counts as all zeros, and its inverse is all ones; the copy always has
    // a block of its own.
    memset(bm->data, invert ? 0xFF : 0, size);
  }
  return bm;
}

void DzDisplay::putimage(DzDrawable *destination, DzBitmap *bitmap, int16_t sx,
                         int16_t sy, int16_t dx, int16_t dy, uint16_t width,
                         uint16_t height) {}

DzBitmap *DzDisplay::getimage(DzDrawable *source, int16_t x, int16_t y,
                              uint16_t width, uint16_t height) {
  // One byte a pixel, rounded up to four: width 5 gives (5 + 3) with the low two bits cleared,
  // which is 8. This is the row length display_bytes_per_row gives for depth 8.
  uint32_t bpr = ((uint32_t)width + 3) & ~(uint32_t)3;
  DzBitmap *bm = new_bitmap(8, width, height, bpr);
  if (bm != nullptr)
    memset(bm->data, 0, (size_t)height * bpr);
  return bm;
}

const uint32_t *DzDisplay::pixmapwords(DzDrawable *, size_t &) {
  // The size argument is left unset, so a caller must test the pointer before using it.
  return nullptr;
}

void DzDisplay::setimageorder(DzBitmap *bitmap, uint8_t byteorder,
                              uint8_t bitorder) {}

DzCursor DzDisplay::createcursor(DzBitmap *image, DzBitmap *mask, int16_t hotx,
                                 int16_t hoty) {
  // Cursors and regions share one static byte as their handle, so it must not be freed or written
  // through; freecursor and destroyregion leave it alone.
  return &Dzplaceholderhandle;
}

void DzDisplay::freecursor(DzCursor cursor) {}
DzRegion DzDisplay::createregion() { return &Dzplaceholderhandle; }
void DzDisplay::destroyregion(DzRegion region) {}
DzRegion DzDisplay::addrecttoregion(DzRegion region, const DzRect &rect) {
  return region;
}
DzRegion DzDisplay::subtractregion(DzRegion a, DzRegion b) { return a; }
uint32_t DzDisplay::getdrawableid(DzDrawable *drawable) { return 1; }

bool DzDisplay::makepixmapref(uint32_t id, DzDrawable *&pixmap) {
  // Success is reported although the pointer is null, so a caller cannot take true to mean that
  // there is a pixmap. makewindowref does the same for windows.
  pixmap = nullptr;
  sys_setresult("1");
  return true;
}

bool DzDisplay::makewindowref(uint32_t id, DzDrawable *&window) {
  window = nullptr;
  sys_setresult("1");
  return true;
}

void DzDisplay::getbeep(uint16_t which, DzValueHolder &holder) {
  holder.setempty();
}
void DzDisplay::setbeep(uint16_t which, int32_t value) {}
void DzDisplay::getvendorname(DzValueHolder &holder) { holder.setempty(); }
uint16_t DzDisplay::getimagepad() { return 32; }
uint32_t DzDisplay::getnullrecord() { return 1; }
DzBitmap *DzDisplay::snapshot(const DzRect &rect, uint32_t window,
                              const char *displayname) {
  return nullptr;
}
void DzDisplay::createbackdrop(const DzColor *color, DzDrawable *pattern) {}
void DzDisplay::destroybackdrop() {}
void DzDisplay::hidemenubar() {}
void DzDisplay::hidetaskbar() {}
void DzDisplay::showmenubar() {}
void DzDisplay::showtaskbar() {}
void DzDisplay::applycolormaplock() {}
// Reports success and leaves the colour as the caller set it, pixel value included; matchcolor
// does likewise.
bool DzDisplay::allocatecell(DzColor &color) { return true; }
void DzDisplay::freecell(DzColor &color) {}
void DzDisplay::readcolormap(DzColor *cells, uint16_t count) {}
void DzDisplay::querypixelcolor(uint32_t pixel, DzColor &color) {}
void DzDisplay::useprivatecolormap() {}
void DzDisplay::storecolormap() {}
void DzDisplay::indextocolor(uint32_t index, DzColor &color) {}
bool DzDisplay::matchcolor(DzColor &color) { return true; }
void DzDisplay::alloccolor(DzColor &color, bool image) {}
void DzDisplay::freecolor(DzColor &color) {}
void DzDisplay::querycolor(DzColor &color) {}
const DzColor *DzDisplay::getthemecolors(uint16_t &scrollstyle) {
  // Null stands for no theme, and the scroll style keeps the value the caller gave it.
  return nullptr;
}
void DzDisplay::constrainwindowrect(DzRect &rect) {}
void DzDisplay::processupdates() {}
bool DzDisplay::checkabort() { return false; }
void DzDisplay::windowfront(DzDrawable *window) {}
void DzDisplay::windowshown(DzDrawable *window) {}
void DzDisplay::focuschanged(DzDrawable *window) {}
bool DzDisplay::hasqueuedinput() { return false; }
// The position is not written, so the caller's variables must hold a usable value before the call.
void DzDisplay::querymouse(int16_t &x, int16_t &y) {}
uint16_t DzDisplay::querymodifiers() { return 0; }
void DzDisplay::setmouse(int16_t x, int16_t y) {}
bool DzDisplay::getmousebutton(uint16_t button) { return false; }
bool DzDisplay::getmouseclick(uint16_t button) { return false; }
void DzDisplay::discardevents(uint16_t kind) {}
uint32_t DzDisplay::getinputflag() { return 0; }
void DzDisplay::getkeysdown(DzValueHolder &holder) { holder.setempty(); }
uint16_t DzDisplay::getkeyboardlanguage() { return 0; }
void DzDisplay::setkeyboardlanguage(uint16_t language) {}
uint16_t DzDisplay::getfontlanguage(const char *fontname) { return 0; }

// Answers the preferred font itself whatever the language. The copy includes the closing NUL and
// comes from malloc, so the caller releases it with free. Null comes back for a null name or when
// memory runs out.
char *DzDisplay::getfontforlanguage(uint16_t language, const char *preferred) {
  if (preferred == nullptr)
    return nullptr;
  size_t n = strlen(preferred) + 1;
  char *copy = (char *)malloc(n);
  if (copy != nullptr)
    memcpy(copy, preferred, n);
  return copy;
}

void DzDisplay::commitcomposition(DzDrawable *window) {}
void DzDisplay::openinputmethod() {}
void DzDisplay::activateinputmethod(bool on) {}
void DzDisplay::closeinputmethod() {}
// The masks are left as they were, so a caller must set them beforehand.
void DzDisplay::getpixelmasks(uint32_t &red, uint32_t &green, uint32_t &blue) {}

void DzDisplay::getcolorshifts(uint16_t &rs, uint16_t &gs, uint16_t &bs,
                               uint16_t &rb, uint16_t &gb, uint16_t &bb) const {
  // Copies out the display's own fields: the three shifts first, then the three bit counts, each
  // in the order red, green, blue.
  rs = redshift;
  gs = greenshift;
  bs = blueshift;
  rb = redbits;
  gb = greenbits;
  bb = bluebits;
}

// Rebuilding the native menu bar from the menu-bar group: the base has
// no native menus, so there is nothing to build.
void DzDisplay::updatemenubar(bool force) {}
