#include "graphics/softdisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/pngwriter.h"
#include "graphics/transfermodes.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/fonts.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/sysservices.h"

namespace {
// Desktop colour behind the windows in screen pictures.
const uint32_t DESKTOP = 0xff6f7f8f;
// Window contents start white, as an empty card is.
const uint32_t PAPER = 0xffffffff;
const uint32_t OPAQUE_BLACK = 0xff000000;

// The channel value of a 1-bit pixel (1 black).
inline uint32_t bitcolour(uint8_t b) { return b ? OPAQUE_BLACK : PAPER; }

// A 1-bit pixel from a 32-bit one: anything but white is black.
inline uint8_t pixelbit(uint32_t p) { return (p & 0xffffff) != 0xffffff; }

inline uint8_t getbit(const DzSoftDrawable *d, int32_t x, int32_t y) {
  return (d->bits[(size_t)y * d->bitstride + (size_t)(x >> 3)] >>
          (7 - (x & 7))) &
         1;
}

inline void setbit(DzSoftDrawable *d, int32_t x, int32_t y, uint8_t b) {
  uint8_t &byte = d->bits[(size_t)y * d->bitstride + (size_t)(x >> 3)];
  uint8_t m = (uint8_t)(0x80 >> (x & 7));
  byte = b ? (uint8_t)(byte | m) : (uint8_t)(byte & ~m);
}

// The pixel at (x, y) of any drawable as a 32-bit pixel; pixels is the
// drawable's surface, none for a 1-bit one.
inline uint32_t readpixel(const DzSoftDrawable *d, const DzSurface *pixels,
                          int32_t x, int32_t y) {
  return pixels == nullptr ? bitcolour(getbit(d, x, y)) : pixels->at(x, y);
}

// A negative start moves to 0: the size shrinks and the other side's start
// moves on by as much.
inline void clipstart(int32_t &start, int32_t &size, int32_t &other) {
  if (start < 0) {
    size += start;
    other -= start;
    start = 0;
  }
}

// Clips a copy of width x height from (sx, sy) in a source of sw x sh to
// (dx, dy) in a destination of dw x dh; false when nothing is left.
bool clipcopy(int32_t &sx, int32_t &sy, int32_t &width, int32_t &height,
              int32_t &dx, int32_t &dy, int32_t sw, int32_t sh, int32_t dw,
              int32_t dh) {
  clipstart(sx, width, dx);
  clipstart(sy, height, dy);
  clipstart(dx, width, sx);
  clipstart(dy, height, sy);
  width = std::min({width, sw - sx, dw - dx});
  height = std::min({height, sh - sy, dh - dy});
  return width > 0 && height > 0;
}
}  // namespace

DzSoftDisplay::DzSoftDisplay() {
  screen.index = 0;
  setscreensize(1024, 768);
}

DzSoftDisplay::~DzSoftDisplay() {
  if (Dzmousestack != nullptr || Dzclickstack != nullptr) {
    Dzmousestack = nullptr;
    Dzclickstack = nullptr;
  }
}

void DzSoftDisplay::setscreensize(uint16_t width, uint16_t height) {
  screenwidth = width != 0 ? width : 1;
  screenheight = height != 0 ? height : 1;
  screen.bounds = DzRect{0, 0, screenwidth, screenheight};
  screen.workarea = screen.bounds;
}

// ---- Opening --------------------------------------------------------------

int32_t DzSoftDisplay::textwidth(DzFont *font, const char *text,
                                 uint32_t length) {
  return font_textwidth(font, text, length);
}

bool DzSoftDisplay::open() {
  redshift = 16;
  greenshift = 8;
  blueshift = 0;
  redbits = greenbits = bluebits = 8;
  white.pixel = 0xffffff;
  white.red = white.green = white.blue = 0xffff;
  black = DzColor();
  gray.red = gray.green = gray.blue = 0x8888;
  alloccolor(gray, false);
  background.red = background.green = background.blue = 0xdcdc;
  alloccolor(background, false);
  unsigned w = 0, h = 0;
  const char *size = getenv("DZSCREEN");
  if (size != nullptr && sscanf(size, "%ux%u", &w, &h) == 2 && w > 0 && h > 0 &&
      w <= 32767 && h <= 32767 && (uint64_t)w * h <= MAXWINDOWPIXELS)
    setscreensize((uint16_t)w, (uint16_t)h);
  resetcursors();
  const char *folder = getenv("DZSNAPSHOTS");
  snapshotfolder = folder != nullptr ? folder : "";
  const char *eventfile = getenv("DZEVENTS");
  std::string error;
  if (eventfile != nullptr && *eventfile != '\0' &&
      !readevents(eventfile, error)) {
    events.clear();
    fprintf(stderr, "%s: %s\n", Dzcommandname, error.c_str());
  }
  for (DzSoftEvent &e : events)
    e.scripted = true;
  return true;
}

bool DzSoftDisplay::close(bool force) { return true; }

const char *DzSoftDisplay::getdisplayname() { return "soft"; }

// ---- Cursors ---------------------------------------------------------------

// The shapes of the standard cursors 1-15; 16-28 are the busy cursor's
// frames, all the watch.
static const DzSoftDisplay::Shape standardshapes[16] = {
    DzSoftDisplay::NOSHAPE, DzSoftDisplay::ARROW, DzSoftDisplay::ARROW,
    DzSoftDisplay::ARROW,   DzSoftDisplay::ARROW, DzSoftDisplay::WATCH,
    DzSoftDisplay::WATCH,   DzSoftDisplay::CROSS, DzSoftDisplay::ARROW,
    DzSoftDisplay::IBEAM,   DzSoftDisplay::ARROW, DzSoftDisplay::ARROW,
    DzSoftDisplay::ARROW,   DzSoftDisplay::CROSS, DzSoftDisplay::WATCH,
    DzSoftDisplay::ARROW,
};

void DzSoftDisplay::resetcursors() {
  Dzcursortables++;
  for (int i = 1; i < DZ_NCURSORS; i++) {
    if (Dzcursors[i] != nullptr)
      freecursor(Dzcursors[i]);
    Dzcursors[i] = createcursor(nullptr, nullptr, 0, 0);
    cursors[Dzcursors[i]]->shape = i < 16 ? standardshapes[i] : WATCH;
  }
}

void DzSoftDisplay::setcursor(DzDrawable *window, DzCursor cursor) {
  if (lookup(window) != nullptr)
    current = cursor;
}

// One bit of a 16 x 16 shape from a bitmap scaled to it: a dark pixel, or a
// set bit of a 1-bit bitmap.
static bool cursorbit(const DzBitmap *bm, int32_t x, int32_t y) {
  int32_t sx = x * bm->width / 16, sy = y * bm->height / 16;
  const uint8_t *row = bm->data + (size_t)sy * bm->bytesperrow;
  if (bm->depth == 1)
    return (row[sx >> 3] >> (7 - (sx & 7))) & 1;
  if (bm->depth != 32)
    return false;
  uint32_t p;
  memcpy(&p, row + (size_t)sx * 4, 4);
  return (p >> 24) != 0 && pixelbit(p);
}

// A shape made from an image keeps its 16 x 16 picture and mask; an image
// of no size gives the arrow.
DzCursor DzSoftDisplay::createcursor(DzBitmap *image, DzBitmap *mask,
                                     int16_t hotx, int16_t hoty) {
  auto c = std::make_unique<Cursor>();
  // The hot spot scales with the image to the 16 x 16 shape.
  if (image != nullptr && image->width != 0 && image->height != 0 &&
      image->data != nullptr) {
    c->shape = IMAGE;
    c->hotx = (int16_t)((hotx * 16 - 16) / image->width);
    c->hoty = (int16_t)((hoty * 16 - 16) / image->height);
    bool masked = mask != nullptr && mask->data != nullptr &&
                  mask->width != 0 && mask->height != 0;
    for (int32_t y = 0; y < 16; y++)
      for (int32_t x = 0; x < 16; x++) {
        uint16_t bit = (uint16_t)(0x8000 >> x);
        if (cursorbit(image, x, y))
          c->image[y] |= bit;
        if (masked ? cursorbit(mask, x, y) : true)
          c->mask[y] |= bit;
      }
  }
  DzCursor handle = c.get();
  cursors[handle] = std::move(c);
  return handle;
}

void DzSoftDisplay::freecursor(DzCursor cursor) {
  if (current == cursor)
    current = nullptr;
  for (DzCursor &entry : Dzcursors)
    if (entry == cursor)
      entry = nullptr;
  cursors.erase(cursor);
}

// ---- Screen ----------------------------------------------------------------

uint16_t DzSoftDisplay::getwidth() { return screenwidth; }
uint16_t DzSoftDisplay::getheight() { return screenheight; }
// 72 pixels to the inch.
uint16_t DzSoftDisplay::getwidthmm() {
  return (uint16_t)(screenwidth * 254 / 720);
}
uint16_t DzSoftDisplay::getheightmm() {
  return (uint16_t)(screenheight * 254 / 720);
}
uint16_t DzSoftDisplay::getmaxpoints() { return 32767; }
uint16_t DzSoftDisplay::getscreentype() { return SCREEN_DIRECTCOLOR; }
uint16_t DzSoftDisplay::getdepth() { return 32; }

uint32_t DzSoftDisplay::getscreens(const DzScreenRec *&screens) {
  screens = &screen;
  return 1;
}

// Keeps at least the window's top-left corner on the screen and no more of
// it off the right and bottom edges than fits.
void DzSoftDisplay::constrainwindowrect(DzRect &rect) {
  int32_t x = rect.x, y = rect.y;
  if (x + rect.width > screenwidth)
    x = screenwidth - rect.width;
  if (y + rect.height > screenheight)
    y = screenheight - rect.height;
  rect.x = (int16_t)std::max(x, 0);
  rect.y = (int16_t)std::max(y, 0);
}

// ---- Drawables --------------------------------------------------------------

DzSoftDrawable *DzSoftDisplay::lookup(DzDrawable *drawable) {
  if (drawable == nullptr)
    return nullptr;
  // Only records this display made are followed: the engine may hold a
  // record of another display, or one already freed.
  return live.count(drawable) != 0 ? static_cast<DzSoftDrawable *>(drawable)
                                   : nullptr;
}

DzSoftDrawable *DzSoftDisplay::findwindow(uint32_t id) {
  auto it = drawables.find(id);
  if (it == drawables.end() || it->second->kind != DRAWABLE_WINDOW)
    return nullptr;
  return it->second.get();
}

void DzSoftDisplay::freedrawable(DzSoftDrawable *d) {
  removefromorder(d);
  if (mousewindow == d)
    mousewindow = nullptr;
  if (activewindow == d)
    activewindow = nullptr;
  if (focuswindow == d)
    focuswindow = nullptr;
  for (auto it = events.begin(); it != events.end();)
    it = it->window == d->id ? events.erase(it) : it + 1;
  live.erase(d);
  drawables.erase(d->id);
}

DzDrawable *DzSoftDisplay::createpixmap(uint16_t width, uint16_t height,
                                        uint16_t depth, bool flag) {
  if (width == 0 || height == 0 || width > DzSurface::MAXSIZE ||
      height > DzSurface::MAXSIZE)
    return nullptr;
  auto d = std::make_unique<DzSoftDrawable>();
  d->kind = DRAWABLE_PIXMAP;
  d->width = width;
  d->height = height;
  if (depth == 1) {
    d->depth = 1;
    d->bitstride = (width + 7) / 8;
    d->bits.assign((size_t)d->bitstride * height, 0);
  } else {
    d->setsurface(DzSurface::create(width, height));
    if (d->getsurface() == nullptr)
      return nullptr;
  }
  return keep(std::move(d));
}

DzSoftDrawable *DzSoftDisplay::keep(std::unique_ptr<DzSoftDrawable> drawable) {
  DzSoftDrawable *record = drawable.get();
  record->id = nextid++;
  record->handle = record;
  live.insert(record);
  drawables[record->id] = std::move(drawable);
  return record;
}

// A 32-bit bitmap of unpadded rows is already a surface's memory: it is
// taken over, not copied.
DzDrawable *DzSoftDisplay::pixmapfromimage(DzBitmap *&bitmap) {
  if (bitmap == nullptr || bitmap->depth != 32 || bitmap->bitsperpixel != 32 ||
      bitmap->bytesperrow != (uint32_t)bitmap->width * 4 ||
      bitmap->width == 0 || bitmap->height == 0)
    return DzDisplay::pixmapfromimage(bitmap);
  DzDrawable *pixmap = createpixmap(1, 1, 32, false);
  DzSoftDrawable *d = lookup(pixmap);
  if (d == nullptr) {
    destroyimage(bitmap);
    bitmap = nullptr;
    return nullptr;
  }
  std::unique_ptr<DzSurface> s = DzSurface::adopt(bitmap->width, bitmap->height,
                                                  (uint32_t *)bitmap->data);
  bitmap->data = nullptr;
  d->width = bitmap->width;
  d->height = bitmap->height;
  destroyimage(bitmap);
  bitmap = nullptr;
  if (s == nullptr) {
    freepixmap(pixmap);
    return nullptr;
  }
  d->setsurface(std::move(s));
  return pixmap;
}

DzBitmap *DzSoftDisplay::imagefrompixmap(DzDrawable *&pixmap) {
  DzSoftDrawable *d = lookup(pixmap);
  if (d == nullptr || d->kind != DRAWABLE_PIXMAP || d->depth == 1 ||
      d->getsurface() == nullptr)
    return DzDisplay::imagefrompixmap(pixmap);
  DzBitmap *b = createimage(32, 1, 1, false, 0);
  if (b == nullptr)
    return DzDisplay::imagefrompixmap(pixmap);
  free(b->data);
  b->width = (uint16_t)d->width;
  b->height = (uint16_t)d->height;
  b->bytesperrow = (uint32_t)d->width * 4;
  b->data = (uint8_t *)d->getsurface()->release();
  freepixmap(pixmap);
  return b;
}

void DzSoftDisplay::freepixmap(DzDrawable *&pixmap) {
  DzSoftDrawable *d = lookup(pixmap);
  if (d != nullptr && d->kind == DRAWABLE_PIXMAP)
    freedrawable(d);
  pixmap = nullptr;
}

bool DzSoftDisplay::getpixmapsize(DzDrawable *pixmap, uint16_t &width,
                                  uint16_t &height, uint16_t &depth) {
  DzSoftDrawable *d = lookup(pixmap);
  if (d == nullptr)
    return false;
  width = (uint16_t)d->width;
  height = (uint16_t)d->height;
  depth = d->depth;
  return true;
}

uint32_t DzSoftDisplay::getdrawableid(DzDrawable *drawable) {
  DzSoftDrawable *d = lookup(drawable);
  return d != nullptr ? d->id : 0;
}

// Identifiers are looked up, never taken as addresses: an id this display
// did not hand out gives none.
bool DzSoftDisplay::makepixmapref(uint32_t id, DzDrawable *&pixmap) {
  auto it = drawables.find(id);
  pixmap = it != drawables.end() && it->second->kind == DRAWABLE_PIXMAP
               ? it->second.get()
               : nullptr;
  return pixmap != nullptr;
}

bool DzSoftDisplay::makewindowref(uint32_t id, DzDrawable *&window) {
  window = findwindow(id);
  return window != nullptr;
}

// ---- Drawing contexts ---------------------------------------------------------

std::unique_ptr<DzSurface> DzSoftDisplay::bitstosurface(DzSoftDrawable *d) {
  if (d == nullptr || d->depth != 1)
    return nullptr;
  std::unique_ptr<DzSurface> s = DzSurface::create(d->width, d->height);
  if (s == nullptr)
    return nullptr;
  for (int32_t y = 0; y < d->height; y++)
    for (int32_t x = 0; x < d->width; x++)
      s->row(y)[x] = bitcolour(getbit(d, x, y));
  return s;
}

bool DzSoftContext::pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) {
  DzSoftDrawable *d = display->lookup(pixmap);
  if (d == nullptr)
    return false;
  const DzSurface *s = d->getsurface();
  if (d->depth == 1) {
    std::unique_ptr<DzSurface> &copy = copies[d->id];
    if (copy == nullptr)
      copy = display->bitstosurface(d);
    s = copy.get();
  }
  if (s == nullptr)
    return false;
  out.pixels = s->pixels();
  out.stride = s->stride();
  out.width = s->width();
  out.height = s->height();
  return true;
}

namespace {
// The open stack whose window it is; none for a window of no stack's.
DzStack *stackof(const DzSoftDrawable *w) {
  if (Dzstacks == nullptr)
    return nullptr;
  for (DzStack *stack : Dzstacks->stacks())
    if (stack->getwindow() == w)
      return stack;
  return nullptr;
}
}  // namespace

DzDrawContext *DzSoftDisplay::createcontext(DzDrawable *drawable, bool alpha) {
  DzSoftDrawable *d = lookup(drawable);
  if (d == nullptr)
    return nullptr;
  auto c = std::make_unique<DzSoftContext>(this);
  bool made;
  if (d->depth == 1) {
    c->bitcopy = bitstosurface(d);
    c->bitpixmap = d->id;
    made = c->bitcopy != nullptr && c->init(c->bitcopy.get(), false, nullptr);
  } else if (d->kind == DRAWABLE_WINDOW && !d->haspixels() &&
             d->mode != STACK_MODE_TOOLTIP && deferspaint() &&
             stackof(d) != nullptr) {
    // A stack's window nothing read yet: the drawing runs as ever (what it
    // works out on the way, a field's layout, stays the same), into one
    // pixel of its own; the card is drawn into the window's own pixels
    // when they are first read. (A tooltip's label is drawn once, not by
    // its card.)
    d->oweredraw();
    std::unique_ptr<DzSurface> scratch = DzSurface::create(1, 1);
    DzSurface *one = scratch.get();
    made = one != nullptr && c->init(one, alpha, std::move(scratch));
  } else {
    made = c->init(d->getsurface(), alpha, nullptr);
  }
  if (!made)
    return nullptr;
  contexts.insert(c.get());
  return c.release();
}

// An opaque off-screen starts white, as a card; a transparent one clear.
DzDrawContext *DzSoftDisplay::createoffscreencontext(uint16_t width,
                                                     uint16_t height,
                                                     bool transparent) {
  std::unique_ptr<DzSurface> s = DzSurface::create(width, height);
  if (s == nullptr || width == 0 || height == 0)
    return nullptr;
  if (!transparent)
    s->fill(PAPER);
  auto c = std::make_unique<DzSoftContext>(this);
  DzSurface *raw = s.get();
  if (!c->init(raw, transparent, std::move(s)))
    return nullptr;
  contexts.insert(c.get());
  return c.release();
}

// What was drawn into a 1-bit pixmap's copy goes back into its bits:
// anything but white sets a bit. A pixmap freed meanwhile gets nothing.
void DzSoftDisplay::freecontext(DzDrawContext *context) {
  if (context == nullptr || contexts.erase(context) == 0)
    return;
  DzSoftContext *c = static_cast<DzSoftContext *>(context);
  auto it = drawables.find(c->bitpixmap);
  if (c->bitpixmap != 0 && it != drawables.end() && c->bitcopy != nullptr) {
    DzSoftDrawable *d = it->second.get();
    for (int32_t y = 0; y < d->height; y++)
      for (int32_t x = 0; x < d->width; x++)
        setbit(d, x, y, pixelbit(c->bitcopy->at(x, y)));
  }
  delete c;
}

// ---- Scaled images ------------------------------------------------------------

DzDrawable *DzSoftDisplay::scaledpixmap(DzDrawable *source, uint16_t oldwidth,
                                        uint16_t oldheight, uint16_t width,
                                        uint16_t height) {
  DzSoftDrawable *s = lookup(source);
  if (s == nullptr)
    return nullptr;
  uint16_t depth = s->depth == 1 ? 1 : 32;
  DzBitmap *from = getimage(source, 0, 0, oldwidth, oldheight);
  DzBitmap *to = createimage(depth, width, height, true, 0);
  DzDrawable *pixmap = nullptr;
  if (from != nullptr && to != nullptr) {
    scalebitmap(from, to);
    pixmap = createpixmap(width, height, depth, false);
    if (pixmap != nullptr)
      putimage(pixmap, to, 0, 0, 0, 0, width, height);
  }
  destroyimage(from);
  destroyimage(to);
  return pixmap;
}

// The unscaled pixmaps are kept aside the first time, so every size is
// made from them; back at the unscaled size they become current again.
void DzSoftDisplay::scaleimage(DzDrawable *&imagepixmap,
                               DzDrawable *&maskpixmap, uint16_t width,
                               uint16_t height, DzDrawable *&basemaskpixmap,
                               DzDrawable *&baseimagepixmap,
                               uint16_t pixelwidth, uint16_t pixelheight,
                               DzBitmap *&maskbitmap, DzBitmap *&alphabitmap,
                               DzBitmap *&basealphabitmap, bool best) {
  if (best) {
    DzDisplay::scaleimage(imagepixmap, maskpixmap, width, height,
                          basemaskpixmap, baseimagepixmap, pixelwidth,
                          pixelheight, maskbitmap, alphabitmap, basealphabitmap,
                          best);
    return;
  }
  if (imagepixmap == nullptr || width == 0 || height == 0)
    return;
  DzPixmapPair pixmaps{imagepixmap,    maskpixmap,      maskbitmap,
                       alphabitmap,    baseimagepixmap, basemaskpixmap,
                       basealphabitmap};
  if (baseimagepixmap != nullptr) {
    // A shown alpha goes even when the base has none.
    destroyimage(alphabitmap);
    alphabitmap = nullptr;
  }
  pixmaps.keepbase(*this);
  if (width == pixelwidth && height == pixelheight) {
    pixmaps.restorebase(*this, width, height);
    return;
  }
  imagepixmap = scaledpixmap(baseimagepixmap, pixelwidth, pixelheight, width,
                             height);
  if (basealphabitmap != nullptr) {
    alphabitmap = createimage(8, width, height, true, 0);
    if (alphabitmap != nullptr)
      scalebitmap(basealphabitmap, alphabitmap);
  }
  if (basemaskpixmap != nullptr) {
    maskpixmap = scaledpixmap(basemaskpixmap, pixelwidth, pixelheight, width,
                              height);
    if (maskpixmap != nullptr)
      maskbitmap = getimage(maskpixmap, 0, 0, width, height);
  }
}

// ---- Windows ---------------------------------------------------------------

bool DzSoftDrawable::packsurface() {
  if (surface == nullptr)
    return false;
  const uint32_t *p = surface->pixels();
  size_t n = (size_t)width * height, i = 0;
  std::vector<uint32_t> runs;
  while (i < n) {
    // Pixels that pack to more than half their size are kept as they are.
    if (runs.size() > n / 2)
      return false;
    uint32_t v = p[i];
    size_t j = i + 1;
    while (j < n && p[j] == v && j - i < UINT32_MAX)
      j++;
    runs.push_back((uint32_t)(j - i));
    runs.push_back(v);
    i = j;
  }
  runs.shrink_to_fit();
  packed = std::move(runs);
  surface.reset();
  return true;
}

DzSurface *DzSoftDrawable::makesurface() {
  surface = DzSurface::create(width, height);
  if (surface == nullptr)
    return nullptr;
  std::vector<uint32_t> runs;
  runs.swap(packed);
  if (!runs.empty() && !owed) {
    // The pixels given up, as they were.
    uint32_t *p = surface->pixels();
    for (size_t k = 0; k + 1 < runs.size(); k += 2)
      p = std::fill_n(p, runs[k], runs[k + 1]);
    return surface.get();
  }
  surface->fill(PAPER);
  // The whole card, for the redraws skipped.
  DzStack *stack = owed ? stackof(this) : nullptr;
  owed = false;
  if (stack != nullptr)
    stack->updatewindow(DzRect{0, 0, (uint16_t)width, (uint16_t)height});
  return surface.get();
}

bool DzSoftDrawable::sizewindow(int32_t newwidth, int32_t newheight) {
  newwidth = std::max(newwidth, 1);
  newheight = std::max(newheight, 1);
  if (newwidth > DzSurface::MAXSIZE || newheight > DzSurface::MAXSIZE ||
      (uint64_t)newwidth * (uint64_t)newheight > DzDisplay::MAXWINDOWPIXELS)
    return false;
  // Pixels given up keep their place in the new size.
  if (!packed.empty() && makesurface() == nullptr)
    oweredraw();
  if (surface != nullptr) {
    std::unique_ptr<DzSurface> s = DzSurface::create(newwidth, newheight);
    if (s == nullptr)
      return false;
    // Each pixel written once: the old rows' part, then paper around it.
    int32_t cw = std::min(newwidth, surface->width());
    int32_t ch = std::min(newheight, surface->height());
    for (int32_t y = 0; y < newheight; y++) {
      uint32_t *row = s->row(y);
      int32_t x = 0;
      if (y < ch) {
        memcpy(row, surface->row(y), (size_t)cw * 4);
        x = cw;
      }
      std::fill(row + x, row + newwidth, PAPER);
    }
    surface = std::move(s);
  }
  width = newwidth;
  height = newheight;
  return true;
}

DzDrawable *DzSoftDisplay::createwindow(const DzRect &rect, uint16_t mode,
                                        const char *title) {
  auto w = std::make_unique<DzSoftDrawable>();
  w->kind = DRAWABLE_WINDOW;
  w->rect = rect;
  w->mode = mode;
  w->title = title != nullptr ? title : "";
  if (!w->sizewindow(rect.width, rect.height))
    return nullptr;
  DzSoftDrawable *record = keep(std::move(w));
  order.push_back(record);
  return record;
}

void DzSoftDisplay::setwindowrect(DzDrawable *window, const DzRect &rect) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW)
    return;
  w->rect = rect;
  if (rect.width != w->width || rect.height != w->height)
    w->sizewindow(rect.width, rect.height);
}

void DzSoftDisplay::removefromorder(DzSoftDrawable *w) {
  order.erase(std::remove(order.begin(), order.end(), w), order.end());
}

void DzSoftDisplay::bringtofront(DzSoftDrawable *w) {
  removefromorder(w);
  order.push_back(w);
}

DzSoftDrawable *DzSoftDisplay::frontwindow() {
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->shown && !(*it)->iconic && !(*it)->floating)
      return *it;
  return nullptr;
}

void DzSoftDisplay::openwindow(DzDrawable *window, bool floating) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW)
    return;
  w->shown = true;
  w->floating = floating;
  bringtofront(w);
  // Palettes, menus and tips float without taking the keyboard.
  if (!floating)
    activewindow = w;
}

void DzSoftDisplay::closewindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW)
    return;
  w->shown = false;
  if (activewindow == w)
    activewindow = frontwindow();
  if (mousewindow == w) {
    mousewindow = nullptr;
    Dzmousestack = nullptr;
  }
}

void DzSoftDisplay::destroywindow(DzDrawable *&window) {
  DzSoftDrawable *w = lookup(window);
  if (w != nullptr && w->kind == DRAWABLE_WINDOW)
    freedrawable(w);
  window = nullptr;
}

// With raisePalettes, the palettes, dialogs and menus stay in front of a
// stack raised: the list puts them first and the windows follow its order.
void DzSoftDisplay::raisewindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW)
    return;
  bringtofront(w);
  if (w->shown && !w->iconic && !w->floating)
    activewindow = w;
  if (restacking || !Dzraisepalettes || Dzstacks == nullptr ||
      Dzdispatcher == nullptr)
    return;
  if (Dzstacks->toppalette(Dzdispatcher->findstackwindow(window)) == nullptr)
    return;
  std::vector<DzStack *> stacks = Dzstacks->stacks();
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
    DzSoftDrawable *f = lookup((*it)->getwindow());
    if (f != nullptr && (*it)->getmode() > STACK_MODE_MODELESS)
      bringtofront(f);
  }
}

void DzSoftDisplay::suspend(bool suspended) {
  if (suspended) {
    if (activewindow != nullptr && Dzdispatcher != nullptr)
      Dzdispatcher->wkunfocus(activewindow);
    activewindow = focuswindow = nullptr;
  }
  if (Dzstacks != nullptr)
    Dzstacks->hidepalettes(suspended);
  if (Dzdefaultstack != nullptr && Dzdefaultstack->getopencount() != 0)
    Dzdefaultstack->getcurcard()->message(
        nt_message(suspended ? MN_SUSPEND : MN_RESUME));
  if (!suspended) {
    if (backdrop && Dzstacks != nullptr) {
      restacking = true;
      Dzstacks->restack();  // the windows in the list's order over it
      restacking = false;
    }
    activewindow = frontwindow();
    syncfocus();
  }
}

// Collapsing by a script tells the stack as the user's collapse would.
void DzSoftDisplay::iconifywindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW || w->iconic)
    return;
  w->iconic = true;
  if (activewindow == w)
    activewindow = frontwindow();
  if (Dzdispatcher != nullptr)
    Dzdispatcher->wiconify(w, true);
}

void DzSoftDisplay::uniconifywindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW || !w->iconic)
    return;
  w->iconic = false;
  bringtofront(w);
  activewindow = w;
  if (Dzdispatcher != nullptr)
    Dzdispatcher->wiconify(w, false);
}

void DzSoftDisplay::setwindowtitle(DzDrawable *window, const char *title) {
  DzSoftDrawable *w = lookup(window);
  if (w != nullptr && w->kind == DRAWABLE_WINDOW)
    w->title = title != nullptr ? title : "";
}

void DzSoftDisplay::flushwindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  // A redraw owed is no picture yet.
  DzSurface *pixels = w != nullptr && w->kind == DRAWABLE_WINDOW &&
                              (w->haspixels() || !w->owed)
                          ? w->getsurface()
                          : nullptr;
  if (pixels == nullptr)
    return;
  w->redraws++;
  if (snapshotfolder.empty())
    return;
  std::string path = snapshotfolder + "/window" + std::to_string(w->id) + "-" +
                     std::to_string(w->redraws) + ".png";
  if (!gfx_writepng(path.c_str(), *pixels))
    fprintf(stderr, "%s: can't write %s\n", Dzcommandname, path.c_str());
}

// A collapsed window has no content on the screen: -1, -1 and height 0.
bool DzSoftDisplay::getwindowframe(DzDrawable *window, DzRect &frame) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr || w->kind != DRAWABLE_WINDOW)
    return false;
  frame = w->rect;
  if (w->iconic) {
    frame.x = frame.y = -1;
    frame.height = 0;
  }
  return true;
}

void DzSoftDisplay::beep() { beepcount++; }

// The beep's loudness, pitch and duration before they are set.
static const int32_t initialbeep[3] = {100, 1440, 500};

void DzSoftDisplay::getbeep(uint16_t which, DzValueHolder &holder) {
  if (which < P_BEEPLOUDNESS || which > P_BEEPDURATION)
    return;
  int32_t value = beepsettings[which - P_BEEPLOUDNESS];
  holder.setinteger(value == -1 ? initialbeep[which - P_BEEPLOUDNESS] : value);
}

void DzSoftDisplay::setbeep(uint16_t which, int32_t value) {
  if (which >= P_BEEPLOUDNESS && which <= P_BEEPDURATION)
    beepsettings[which - P_BEEPLOUDNESS] = value;
}

void DzSoftDisplay::createbackdrop(const DzColor *color, DzDrawable *pattern) {
  backdrop = true;
  backdropcolour = 0xff000000 |
                   (color != nullptr ? (color->pixel & 0xffffff) : 0);
  DzSoftDrawable *p = lookup(pattern);
  backdroppattern = p != nullptr && p->depth != 1 ? p->id : 0;
}

void DzSoftDisplay::destroybackdrop() {
  backdrop = false;
  backdroppattern = 0;
}

// ---- Clipboard (in the process) ----------------------------------------------

// Formats in the order the best one is chosen.
static const uint16_t clipformats[] = {6, 5, 4, 3, 2, 1, 7};

uint16_t DzSoftDisplay::getbestclipboardformat(uint16_t selection) {
  for (uint16_t f : clipformats)
    if (clipboard.count(f))
      return f;
  return 4;
}

bool DzSoftDisplay::hasclipboardformat(uint16_t selection, uint16_t format) {
  return selection == 1 && clipboard.count(format) != 0;
}

bool DzSoftDisplay::getclipboarddata(char *&data, uint32_t &length,
                                     DzDrawable *window, uint16_t selection,
                                     uint16_t format) {
  auto it = selection == 1 ? clipboard.find(format) : clipboard.end();
  const std::string empty;
  const std::string &bytes = it != clipboard.end() ? it->second : empty;
  data = new char[bytes.size() + 1];
  memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
  length = (uint32_t)bytes.size();
  return it != clipboard.end();
}

bool DzSoftDisplay::writeclipboarddata(uint16_t format, DzSlice data,
                                       bool drag) {
  if (drag)
    return false;
  clipboard[format].assign(data.ptr != nullptr ? data.ptr : "", data.len);
  return true;
}

// ---- Drag and drop (in the process) -------------------------------------------

bool DzSoftDisplay::takeselection(DzObject *object, uint16_t selection,
                                  bool drag, char *data) {
  delete[] data;
  if (selection == 0)
    return false;
  if (selection == 2) {
    dragging = 1;
    owndrag = true;
  }
  return true;
}

void DzSoftDisplay::releaseselection(DzDrawable *window, uint16_t selection) {
  if (selection == 2)
    dragging = 0;
}

void DzSoftDisplay::dragtrack(int16_t x, int16_t y) {
  pointerx = x;
  pointery = y;
  DzSoftDrawable *w = windowat(x, y);
  DzStack *stack = w != nullptr ? Dzdispatcher->findstackwindow(w) : nullptr;
  if (stack != Dzmousestack) {
    if (Dzmousestack != nullptr)
      Dzmousestack->mouseleave();
    Dzmousestack = stack;
  }
  mousewindow = stack != nullptr ? w : nullptr;
  if (stack == nullptr)
    return;
  Dzmousex = (int16_t)(x - w->rect.x);
  Dzmousey = (int16_t)(y - w->rect.y);
  stack->mousemove(Dzmousex, Dzmousey);
}

// A drop counts only where a stack accepted it during this drag: a new drag
// starts with nothing accepted.
void DzSoftDisplay::dodragdrop(DzDrawable *window) {
  if (dragrunning || Dzdispatcher == nullptr)
    return;
  dragrunning = true;
  dropaccepted = 0;
  if (Dzdragsource == nullptr) {
    DzControl *pressed = Dzmousestack != nullptr
                             ? Dzmousestack->controlunder(Dzmousex, Dzmousey)
                             : nullptr;
    if (pressed != nullptr)
      Dzdragsource = pressed;
    else if (Dzmousestack != nullptr)
      Dzdragsource = Dzmousestack->getcurcard();
  }
  bool cancelled = true;
  DzSoftEvent e;
  while (dragging && nextdragevent(e)) {
    if (e.kind == DzSoftEvent::MOVE) {
      dragmoved(e.x, e.y);
    } else if (e.kind == DzSoftEvent::KEY_DOWN && e.key == 0xff1b) {
      break;
    } else if (e.kind == DzSoftEvent::UP) {
      setmodifiers(e.modifiers);
      Dzbuttonstate = 0;
      mousedownpending = false;
      lastup = sys_time();
      cancelled = false;
      if (!droppedoutside() && dropaccepted && Dzmousestack != nullptr)
        handledrop(Dzmousestack);
      break;
    }
  }
  if (cancelled)
    dragcancelled();
  else
    dropaccepted = 1;
  // A cancelled drag still ends the press: its release is not a click,
  // and the card where it began no longer holds it.
  if (Dzclickstack != nullptr && Dzclickstack->getcurcard() != nullptr)
    Dzclickstack->getcurcard()->droppress();
  Dzbuttonstate = 0;
  mousedownpending = false;
  owndrag = false;
  if (dragging)
    handledrop(nullptr);
  dragrunning = false;
  // The pointer rests where the drag ended, in the window it was over.
  (void)window;
}

bool DzSoftDisplay::nextdragevent(DzSoftEvent &e) {
  if (events.empty())
    return false;
  e = std::move(events.front());
  events.pop_front();
  return true;
}

void DzSoftDisplay::injectdrag(int16_t x, int16_t y, uint16_t phase,
                               uint32_t drag) {
  if (phase == 1 && !events.empty() &&
      events.back().kind == DzSoftEvent::DRAG && events.back().button == 1 &&
      events.back().key == drag) {
    events.back().x = x;
    events.back().y = y;
    return;
  }
  DzSoftEvent e;
  e.kind = DzSoftEvent::DRAG;
  e.x = x;
  e.y = y;
  e.button = phase;
  e.key = drag;
  events.push_back(e);
}

// Between its events another application's drag leaves the engine as it
// was: the dragging flag is set only while one is taken up, and the drag
// has no source in the engine. A drop the stack did not accept, or a drag
// that went, leaves the control under it (its drop caret goes).
void DzSoftDisplay::outsidedrag(const DzSoftEvent &e) {
  if (dragrunning || Dzdispatcher == nullptr) {
    outsidedragresult(e, false);
    return;
  }
  // A new drag starts afresh: the control the pointer was over before it
  // (where the last one dropped, say) loses the pointer, so that the
  // control under the new drag hears it enter.
  if (e.key != outsidedragnumber) {
    outsidedragnumber = e.key;
    if (Dzmousestack != nullptr)
      Dzmousestack->mouseleave();
    Dzmousestack = nullptr;
    mousewindow = nullptr;
  }
  outsidedragging = true;
  Dzdragsource = nullptr;
  dragging = 1;
  bool accepted = false;
  if (e.button != 0) {
    dragtrack(e.x, e.y);
    DzStack *stack = Dzmousestack;
    accepted = dropaccepted && stack != nullptr;
    if (e.button == 2 && accepted)
      handledrop(stack);
  }
  if (e.button == 0 || (e.button == 2 && !accepted)) {
    if (Dzmousestack != nullptr)
      Dzmousestack->mouseleave();
    Dzmousestack = nullptr;
    mousewindow = nullptr;
  }
  if (e.button != 1)
    dropaccepted = 0;
  dragging = 0;
  outsidedragging = false;
  outsidedragresult(e, accepted);
}

// ---- Copying ------------------------------------------------------------------

// A window scrolled onto itself (the scroll-copy flag) is a plain copy
// here: the pixels move in memory and the strip left behind is the
// caller's to draw, as after any scroll.
void DzSoftDisplay::copyarea(DzDrawable *source, DzDrawable *destination,
                             int32_t planes, int16_t sx16, int16_t sy16,
                             uint16_t width16, uint16_t height16, int16_t dx16,
                             int16_t dy16, uint16_t ink) {
  DzSoftDrawable *s = lookup(source), *d = lookup(destination);
  if (s == nullptr || d == nullptr)
    return;
  int32_t sx = sx16, sy = sy16, w = width16, h = height16, dx = dx16, dy = dy16;
  if (!clipcopy(sx, sy, w, h, dx, dy, s->width, s->height, d->width, d->height))
    return;
  const DzSurface *from = s->depth == 1 ? nullptr : s->getsurface();
  if (s->depth != 1 && from == nullptr)
    return;
  DzTransferMode mode = gfx_inkmode(ink);
  if (d->depth == 1) {
    // Read the source area first: it may be the destination itself.
    std::vector<uint8_t> src((size_t)w * h);
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++)
        src[(size_t)y * w + x] = from == nullptr
                                     ? getbit(s, sx + x, sy + y)
                                     : pixelbit(from->at(sx + x, sy + y));
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++)
        setbit(d, dx + x, dy + y,
               gfx_transfer1(mode, src[(size_t)y * w + x],
                             getbit(d, dx + x, dy + y)));
    return;
  }
  DzSurface *to = d->getsurface();
  if (to == nullptr)
    return;
  std::vector<uint32_t> src((size_t)w * h);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      src[(size_t)y * w + x] = readpixel(s, from, sx + x, sy + y);
  gfx_transfer32(to->row(dy) + dx, to->stride(), src.data(), w * 4, w, h, mode);
}

// A 1-bit source draws its set pixels in the colour and its clear ones
// white; a 32-bit source copies as copyarea does.
void DzSoftDisplay::copycolorarea(DzDrawable *source, DzDrawable *destination,
                                  int16_t sx16, int16_t sy16, uint16_t width16,
                                  uint16_t height16, int16_t dx16, int16_t dy16,
                                  uint16_t ink, uint32_t pixel) {
  DzSoftDrawable *s = lookup(source), *d = lookup(destination);
  if (s == nullptr || d == nullptr)
    return;
  if (s->depth != 1 || d->depth == 1) {
    copyarea(source, destination, 0, sx16, sy16, width16, height16, dx16, dy16,
             ink);
    return;
  }
  int32_t sx = sx16, sy = sy16, w = width16, h = height16, dx = dx16, dy = dy16;
  if (!clipcopy(sx, sy, w, h, dx, dy, s->width, s->height, d->width, d->height))
    return;
  DzSurface *to = d->getsurface();
  if (to == nullptr)
    return;
  uint32_t ink32 = 0xff000000 | (pixel & 0xffffff);
  std::vector<uint32_t> src((size_t)w * h);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      src[(size_t)y * w + x] = getbit(s, sx + x, sy + y) ? ink32 : PAPER;
  gfx_transfer32(to->row(dy) + dx, to->stride(), src.data(), w * 4, w, h,
                 gfx_inkmode(ink));
}

// ---- Images --------------------------------------------------------------------

// 32-bit images hold one host-order word per pixel, 1-bit ones their rows
// of bits, most significant first.
void DzSoftDisplay::putimage(DzDrawable *destination, DzBitmap *bitmap,
                             int16_t sx16, int16_t sy16, int16_t dx16,
                             int16_t dy16, uint16_t width16,
                             uint16_t height16) {
  DzSoftDrawable *d = lookup(destination);
  if (d == nullptr || bitmap == nullptr || bitmap->data == nullptr)
    return;
  int32_t sx = sx16, sy = sy16, w = width16, h = height16, dx = dx16, dy = dy16;
  if (!clipcopy(sx, sy, w, h, dx, dy, bitmap->width, bitmap->height, d->width,
                d->height))
    return;
  DzSurface *to = d->depth == 1 ? nullptr : d->getsurface();
  if (d->depth != 1 && to == nullptr)
    return;
  for (int32_t y = 0; y < h; y++) {
    const uint8_t *row = bitmap->data + (size_t)(sy + y) * bitmap->bytesperrow;
    for (int32_t x = 0; x < w; x++) {
      uint32_t p;
      if (bitmap->depth == 1)
        p = bitcolour((row[(sx + x) >> 3] >> (7 - ((sx + x) & 7))) & 1);
      else if (bitmap->depth == 32)
        memcpy(&p, row + (size_t)(sx + x) * 4, 4);
      else
        return;
      if (to == nullptr)
        setbit(d, dx + x, dy + y, pixelbit(p));
      else
        to->row(dy + y)[dx + x] = p;
    }
  }
}

const uint32_t *DzSoftDisplay::pixmapwords(DzDrawable *pixmap, size_t &stride) {
  DzSoftDrawable *s = lookup(pixmap);
  if (s == nullptr || s->depth == 1 || s->kind == DRAWABLE_WINDOW)
    return nullptr;
  const DzSurface *from = s->getsurface();
  if (from == nullptr)
    return nullptr;
  stride = (size_t)from->width();
  return from->row(0);
}

DzBitmap *DzSoftDisplay::getimage(DzDrawable *source, int16_t x, int16_t y,
                                  uint16_t width, uint16_t height) {
  DzSoftDrawable *s = lookup(source);
  if (s == nullptr) {
    // The screen, composed straight into the picture.
    int32_t left = std::max<int32_t>(x, 0), top = std::max<int32_t>(y, 0);
    int32_t right = std::min<int32_t>(x + width, screenwidth);
    int32_t bottom = std::min<int32_t>(y + height, screenheight);
    bool covered = left == x && top == y && right == x + width &&
                   bottom == y + height;
    DzBitmap *bm = createimage(32, width, height, !covered, 0);
    if (bm == nullptr)
      return nullptr;
    if (right > left && bottom > top)
      composearea(left, top, right - left, bottom - top,
                  (uint32_t *)(bm->data + (size_t)(top - y) * bm->bytesperrow) +
                      (left - x),
                  bm->bytesperrow / 4);
    return bm;
  }
  uint16_t depth = s->depth == 1 ? 1 : 32;
  const DzSurface *from = s->depth != 1 ? s->getsurface() : nullptr;
  int32_t srcw = depth == 1 ? s->width : from != nullptr ? from->width() : 0;
  int32_t srch = depth == 1 ? s->height : from != nullptr ? from->height() : 0;
  // A 32-bit picture the source covers whole needs no clearing first.
  bool covered = depth == 32 && x >= 0 && y >= 0 &&
                 x + (int32_t)width <= srcw && y + (int32_t)height <= srch;
  DzBitmap *bm = createimage(depth, width, height, !covered, 0);
  if (bm == nullptr)
    return nullptr;
  // Each row copies the span the source covers; the rest stays clear.
  int32_t first = std::max(0, -(int32_t)x);
  int32_t last = std::min((int32_t)width, srcw - x);
  for (int32_t row = 0; row < height && first < last; row++) {
    int32_t py = y + row;
    if (py < 0 || py >= srch)
      continue;
    uint8_t *out = bm->data + (size_t)row * bm->bytesperrow;
    if (depth == 32) {
      memcpy(out + (size_t)first * 4, from->row(py) + x + first,
             (size_t)(last - first) * 4);
      continue;
    }
    const uint8_t *in = s->bits.data() + (size_t)py * s->bitstride;
    if ((x & 7) == 0 && first == 0) {
      // Byte-aligned: whole bytes, the last one masked to the span.
      size_t bytes = (size_t)(last + 7) / 8;
      memcpy(out, in + x / 8, bytes);
      if (last & 7)
        out[bytes - 1] &= (uint8_t)(0xff00 >> (last & 7));
      continue;
    }
    for (int32_t col = first; col < last; col++)
      if (getbit(s, x + col, py))
        out[col >> 3] |= (uint8_t)(0x80 >> (col & 7));
  }
  return bm;
}

std::unique_ptr<DzSurface> DzSoftDisplay::composescreen() {
  std::unique_ptr<DzSurface> s = DzSurface::create(screenwidth, screenheight);
  if (s != nullptr)
    composearea(0, 0, screenwidth, screenheight, s->pixels(), screenwidth);
  return s;
}

void DzSoftDisplay::composearea(int32_t ax, int32_t ay, int32_t width,
                                int32_t height, uint32_t *out, size_t stride) {
  auto tile = drawables.find(backdroppattern);
  DzSoftDrawable *t = backdrop && tile != drawables.end() ? tile->second.get()
                                                          : nullptr;
  const DzSurface *tilepixels = t != nullptr ? t->getsurface() : nullptr;
  if (t != nullptr && (t->depth != 1 && tilepixels == nullptr))
    t = nullptr;
  uint32_t desktop = backdrop ? backdropcolour : DESKTOP;
  for (int32_t y = 0; y < height; y++) {
    uint32_t *row = out + (size_t)y * stride;
    if (t == nullptr) {
      std::fill(row, row + width, desktop);
      continue;
    }
    for (int32_t x = 0; x < width; x++)
      row[x] = readpixel(t, tilepixels, (ax + x) % t->width,
                         (ay + y) % t->height);
  }
  bool unseen = deferspaint();
  for (DzSoftDrawable *w : order) {
    if (!w->shown || w->iconic)
      continue;
    int32_t sx = 0, sy = 0, cw = w->width, ch = w->height;
    int32_t dx = w->rect.x - ax, dy = w->rect.y - ay;
    if (!clipcopy(sx, sy, cw, ch, dx, dy, w->width, w->height, width, height))
      continue;
    bool had = w->haspixels();
    const DzSurface *pixels = w->getsurface();
    if (pixels == nullptr)
      continue;
    for (int32_t y = 0; y < ch; y++)
      memcpy(out + (size_t)(dy + y) * stride + dx, pixels->row(sy + y) + sx,
             (size_t)cw * 4);
    if (!had && unseen && w->mode != STACK_MODE_TOOLTIP &&
        stackof(w) != nullptr && !drawninto(pixels))
      w->packsurface();
  }
}

bool DzSoftDisplay::drawninto(const DzSurface *surface) const {
  for (DzDrawContext *c : contexts)
    for (const DzLayer *l = static_cast<DzSoftContext *>(c)->currentlayer();
         l != nullptr; l = l->below)
      if (l->surface == surface)
        return true;
  return false;
}

// A window's picture, or a rectangle of the screen. Without a window and
// without a rectangle the user would draw one; nobody can here: none.
DzBitmap *DzSoftDisplay::snapshot(const DzRect &rect, uint32_t windowid,
                                  const char *displayname) {
  // What the handler changed since the last wait is drawn first: the
  // picture shows the cards as they are now (unless the screen is locked).
  if (Dzdirtywindows && Dzstacks != nullptr)
    Dzstacks->redrawall();
  if (windowid != 0) {
    DzSoftDrawable *w = findwindow(windowid);
    if (w == nullptr)
      return nullptr;
    DzRect r = rect;
    if (r.width == 0 || r.height == 0)
      r = DzRect{0, 0, (uint16_t)w->width, (uint16_t)w->height};
    int32_t left = std::max<int32_t>(r.x, 0), top = std::max<int32_t>(r.y, 0);
    int32_t right = std::min<int32_t>(r.x + r.width, w->width);
    int32_t bottom = std::min<int32_t>(r.y + r.height, w->height);
    if (right <= left || bottom <= top)
      return nullptr;
    return getimage(w, (int16_t)left, (int16_t)top, (uint16_t)(right - left),
                    (uint16_t)(bottom - top));
  }
  if (rect.width == 0 || rect.height == 0)
    return nullptr;
  int32_t left = std::max<int32_t>(rect.x, 0),
          top = std::max<int32_t>(rect.y, 0);
  int32_t right = std::min<int32_t>(rect.x + rect.width, screenwidth);
  int32_t bottom = std::min<int32_t>(rect.y + rect.height, screenheight);
  if (right <= left || bottom <= top)
    return nullptr;
  return getimage(nullptr, (int16_t)left, (int16_t)top,
                  (uint16_t)(right - left), (uint16_t)(bottom - top));
}

// ---- Regions ----------------------------------------------------------------------

DzMaskRegion *DzSoftDisplay::lookupregion(DzRegion region) {
  auto it = regions.find(region);
  return it != regions.end() ? it->second.get() : nullptr;
}

DzRegion DzSoftDisplay::createregion() {
  auto r = std::make_unique<DzMaskRegion>();
  DzRegion handle = r.get();
  regions[handle] = std::move(r);
  return handle;
}

void DzSoftDisplay::destroyregion(DzRegion region) { regions.erase(region); }

DzRegion DzSoftDisplay::addrecttoregion(DzRegion region, const DzRect &rect) {
  if (DzMaskRegion *r = lookupregion(region))
    r->unite(DzMaskRegion(rect.x, rect.y, rect.width, rect.height));
  return region;
}

DzRegion DzSoftDisplay::subtractregion(DzRegion a, DzRegion b) {
  DzMaskRegion *ra = lookupregion(a), *rb = lookupregion(b);
  if (ra != nullptr && rb != nullptr)
    ra->subtract(*rb);
  return a;
}

// ---- Colours -----------------------------------------------------------------------

// The 256 colours of palette indices: 16 fixed ones, the 6 x 6 x 6 cube
// from 10, twenty grays from 226, ten more at the end.
uint32_t gfx_palettecolour(uint32_t index) {
  static const uint32_t first[10] = {0x000000, 0x800000, 0x008000, 0x808000,
                                     0x000080, 0x800080, 0x008080, 0xc0c0c0,
                                     0xc0dcc0, 0xa6caf0};
  static const uint32_t last[10] = {0xfff6f0, 0xa0a0a4, 0x808080, 0xff0000,
                                    0x00ff00, 0xffff00, 0x0000ff, 0xff00ff,
                                    0x00ffff, 0xffffff};
  if (index < 10)
    return first[index];
  if (index < 226) {
    uint32_t i = index - 10, r = i / 36, g = i / 6 % 6, b = i % 6;
    return (r * 0x33) << 16 | (g * 0x33) << 8 | b * 0x33;
  }
  if (index < 246) {
    uint32_t v = 0x10 + 12 * (index - 226);
    return v << 16 | v << 8 | v;
  }
  return last[index - 246];
}

void DzSoftDisplay::indextocolor(uint32_t index, DzColor &color) {
  if (index > 255) {
    color.pixel = index;
    return;
  }
  uint32_t p = gfx_palettecolour(index);
  color.pixel = p;
  color.red = (uint16_t)((p >> 16 & 0xff) << 8);
  color.green = (uint16_t)((p >> 8 & 0xff) << 8);
  color.blue = (uint16_t)((p & 0xff) << 8);
}

void DzSoftDisplay::alloccolor(DzColor &color, bool image) {
  color.pixel = (uint32_t)(color.red >> 8) << 16 |
                (uint32_t)(color.green >> 8) << 8 | (uint32_t)(color.blue >> 8);
}

void DzSoftDisplay::querycolor(DzColor &color) {
  color.red = (uint16_t)((color.pixel >> 16 & 0xff) * 257);
  color.green = (uint16_t)((color.pixel >> 8 & 0xff) * 257);
  color.blue = (uint16_t)((color.pixel & 0xff) * 257);
}

// The system appearance this display stands in for: one fixed grey theme
// (so troughs, shadows and disabled labels are grey in every look), with
// the hilite and accent colours the scripts set.
const DzColor *DzSoftDisplay::getthemecolors(uint16_t &scrollstyle) {
  static const uint32_t greys[DZ_THEME_COUNT] = {
      0xdddddd, 0xffffff, 0x888888, 0, 0, 0, 0x888888, 0x000000};
  for (uint16_t i = 0; i < DZ_THEME_COUNT; i++) {
    theme[i].pixel = greys[i];
    querycolor(theme[i]);
  }
  theme[DZ_THEME_FOCUS] = Dzaccentcolor.color;
  theme[DZ_THEME_ACCENT] = Dzaccentcolor.color;
  theme[DZ_THEME_HILITE] = Dzhilitecolor.color;
  return theme;
}

void DzSoftDisplay::querypixelcolor(uint32_t pixel, DzColor &color) {
  color.pixel = pixel;
  querycolor(color);
}

// Red, blue, green: the order the masks are asked for.
void DzSoftDisplay::getpixelmasks(uint32_t &red, uint32_t &green,
                                  uint32_t &blue) {
  red = 0xff0000;
  green = 0x0000ff;
  blue = 0x00ff00;
}

// ---- Installation ---------------------------------------------------------------------------

namespace {
class DzSoftDisplayMaker : public DzDisplayMaker {
public:
  DzDisplay *make() override { return new DzSoftDisplay; }
};
DzSoftDisplayMaker softmaker;

// What the object base draws itself, through a context of the display.
class DzContextDrawService : public DzDrawService {
public:
  void drawlabel(DzDrawable *window, const DzRect &area, const DzColor &back,
                 const char *text, DzFont *font, int16_t x,
                 int16_t baseline) override {
    if (text == nullptr)
      return;
    DzDrawContext *c = Dzscreen->createcontext(window, false);
    if (c == nullptr)
      return;
    c->setclip(area);
    c->setforeground(back);
    c->fillrect(area);
    c->setforeground(Dzscreen->black);
    c->setfont(nullptr, 0, 0, font);
    c->drawtext((int16_t)(area.x + x), (int16_t)(area.y + baseline), text,
                (uint16_t)std::min<size_t>(strlen(text), 65535), font, false);
    Dzscreen->freecontext(c);
  }
};
DzContextDrawService drawservice;
}  // namespace

void softdisplay_install() {
  Dzdisplaymaker.install(&softmaker);
  Dzdrawservice.install(&drawservice);
}
