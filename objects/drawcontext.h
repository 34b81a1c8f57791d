// The drawing context: everything objects draw goes through it. It hides
// whether the pixels belong to a window, an off-screen pixmap or a printed
// page. Callers set the clip, origin and state first, then draw; an ink or
// an opacity applies to what is drawn between beginlayer and endlayer.
// The base class is the inert context: it draws nothing and answers empty
// values, so a display without pixels can still hand one out. The
// interface lives in the core so that objects draw themselves; the drawing
// layer (graphics/) derives its QuickDraw context from it.
#ifndef DZ_OBJECTS_DRAWCONTEXT_H
#define DZ_OBJECTS_DRAWCONTEXT_H

#include <cstdint>

#include "interpreter/types.h"
#include "objects/display.h"

struct DzFont;
struct DzPath;

// An 8-bit alpha mask, one byte per pixel, rows top first.
struct DzAlphaMask {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesperrow = 0;
  uint8_t *data = nullptr;
};

// Fill styles.
enum : uint16_t {
  DZ_FILL_SOLID = 1,
  DZ_FILL_TILED = 2,
  DZ_FILL_STIPPLED = 3,
  DZ_FILL_OPAQUESTIPPLED = 4
};

// Line styles that draw dashed.
enum : uint16_t { DZ_LINE_DASHED = 2, DZ_LINE_DOUBLEDASHED = 3 };

// Device kinds answered by gettype.
enum : uint16_t {
  DZ_DEVICE_SCREEN = 0,
  DZ_DEVICE_ALPHA = 1,
  DZ_DEVICE_PRINT = 2
};

class DzDrawContext {
public:
  virtual ~DzDrawContext() {}

  // Opens a compositing group; without force a context may only count
  // when the ink, opacity and quality need none. Each needs one endlayer.
  virtual void beginlayer(bool force) {}
  // Closes the innermost group and combines it onto what lies below with
  // the ink and opacity that were current when it was opened.
  virtual void endlayer() {}
  virtual uint16_t gettype() { return DZ_DEVICE_SCREEN; }
  virtual void setclip(const DzRect &rect) {}
  virtual const DzRect &getclip() { return noclip; }
  virtual void clearclip() {}
  // The drawing point (x, y) falls on the first pixel of the surface.
  virtual void setorigin(int16_t x, int16_t y) {}
  virtual void reserved1(int32_t) {}
  // Anti-aliased lines, shapes and paths when set.
  virtual void setquality(bool antialiased) {}
  virtual void setfunction(uint8_t ink) {}
  virtual uint8_t getfunction() { return 3; }
  virtual void setopacity(uint8_t opacity) {}
  virtual uint8_t getopacity() { return 255; }
  // Only the font record is kept; name, size and style are passed along.
  virtual void setfont(const char *name, uint16_t size, uint16_t style,
                       DzFont *font) {}
  virtual void setforeground(const DzColor &colour) {}
  virtual void setbackground(const DzColor &colour) {}
  virtual void setdashes(uint16_t offset, const uint8_t *dashes,
                         uint16_t count) {}
  virtual void setfillstyle(uint16_t style, DzDrawable *pattern, int16_t x,
                            int16_t y) {}
  virtual void getfillstyle(uint16_t &style, DzDrawable *&pattern, int16_t &x,
                            int16_t &y) {
    style = DZ_FILL_SOLID;
    pattern = nullptr;
    x = y = 0;
  }
  // Width 0 draws as 1; styles 2 and 3 are dashed; cap and join are kept.
  virtual void setlineatts(uint16_t width, uint16_t style, uint16_t cap,
                           uint16_t join) {}

  virtual void drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {}
  // An open polyline through the points.
  virtual void drawlines(const DzPoint *points, uint16_t count) {}
  virtual void drawsegments(const DzSegment *segments, uint16_t count) {}
  // y is the baseline; opaque paints the background behind the text.
  virtual void drawtext(int16_t x, int16_t y, const char *text, uint16_t length,
                        DzFont *font, bool opaque) {}
  // Frames the rectangle with the line width centred on its edge.
  virtual void drawrect(const DzRect &rect) {}
  virtual void fillrect(const DzRect &rect) {}
  virtual void fillrects(const DzRect *rects, uint16_t count) {}
  virtual void fillpolygon(const DzPoint *points, uint16_t count) {}
  // The corner size is the corner's diameter in pixels.
  virtual void drawroundrect(const DzRect &rect, uint16_t corner) {}
  virtual void fillroundrect(const DzRect &rect, uint16_t corner) {}
  // Angles in degrees, counter-clockwise from three o'clock.
  virtual void drawarc(const DzRect &rect, uint16_t start, uint16_t angle) {}
  virtual void drawsector(const DzRect &rect, uint16_t start, uint16_t angle) {}
  virtual void fillarc(const DzRect &rect, uint16_t start, uint16_t angle) {}
  // Strokes with the line width; fills by the even-odd rule.
  virtual void drawpath(const DzPath *path) {}
  virtual void fillpath(const DzPath *path) {}
  // Plays the PICT picture picture[0..size) with its frame on dest,
  // nothing drawn outside clip.
  virtual void drawpict(const uint8_t *picture, uint32_t size,
                        const DzRect &dest, const DzRect &clip) {}
  virtual void reserved2(int32_t) {}
  virtual void drawimage(DzBitmap *mask, DzBitmap *alpha,
                         DzDrawable *maskpixmap, DzDrawable *image, int16_t sx,
                         int16_t sy, uint16_t width, uint16_t height,
                         int16_t dx, int16_t dy) {}
  virtual void drawpixmap(DzDrawable *fullpixmap, DzDrawable *pixmap,
                          int16_t sx, int16_t sy, uint16_t width,
                          uint16_t height, int16_t dx, int16_t dy,
                          uint16_t shownwidth, uint16_t shownheight,
                          uint16_t fullwidth, uint16_t fullheight) {}
  virtual int32_t textwidth(DzFont *font, const char *text, uint16_t length) {
    return 0;
  }
  // Multiplies the surface by the mask and clears what lies outside it.
  virtual void applymask(const DzAlphaMask *mask, uint32_t widthlimit,
                         uint32_t heightlimit) {}
  virtual void drawtheme(int32_t kind, void *info) {}
  // Copies pixels unchanged within the clip, without ink or opacity.
  virtual void copypixmap(DzDrawable *pixmap, int16_t dx, int16_t dy,
                          int16_t sx, int16_t sy, uint16_t width,
                          uint16_t height) {}
  // A 32-bit bitmap over the surface, or none; give it back to
  // unlockpixels.
  virtual DzBitmap *lockpixels() { return nullptr; }
  virtual void unlockpixels(DzBitmap *bitmap) {}
  // The region of pixels whose alpha is not 0, or none; the caller frees it
  // with the display's destroyregion.
  virtual DzRegion getmaskregion() { return nullptr; }
  // Every pixel of the surface to 0 (transparent).
  virtual void clear() {}
  virtual uint16_t getdepth() { return 32; }
  virtual const DzColor &getblack() { return Dzblackcolour; }
  virtual const DzColor &getwhite() { return Dzwhitecolour; }
  virtual const DzColor &getgray() { return Dzgraycolour; }
  virtual const DzColor &getbackground() { return Dzwhitecolour; }

  // The colour records of a device without a palette.
  static const DzColor Dzblackcolour, Dzwhitecolour, Dzgraycolour;

private:
  DzRect noclip;
};

#endif
