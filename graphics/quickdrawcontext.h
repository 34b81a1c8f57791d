// The pixel context: draws into a 32-bit surface. Plain shapes come out
// aliased like the classic pen (square pen, whole pixels); with quality on
// they go through the anti-aliasing rasteriser. Anything drawn with an ink
// other than srcCopy, an opacity below 255 or anti-aliasing goes into a
// layer of its own, which endlayer combines through the ink tables.
#ifndef DZ_GRAPHICS_QUICKDRAWCONTEXT_H
#define DZ_GRAPHICS_QUICKDRAWCONTEXT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/drawoperations.h"
#include "graphics/path.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"
#include "objects/drawcontext.h"

// The pixel word of a colour, opaque.
inline uint32_t gfx_colourword(const DzColor &c) {
  return 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
         (uint32_t)(c.green >> 8) << 8 | (c.blue >> 8);
}

// Layer flags.
enum : uint32_t {
  DZ_LAYER_SURFACEALPHA = 0x40000000,  // gettype answers 1
  DZ_LAYER_OWNSURFACE = 0x20000000,
  DZ_LAYER_ALPHA = 0x10000000,  // combine into it with the alpha inks
  DZ_LAYER_PRINTING = 0x08000000,
};

// One level of the layer stack.
struct DzLayer {
  DzLayer *below = nullptr;
  uint32_t flags = 0;
  DzRect clip;
  int16_t originx = 0, originy = 0;  // drawing point of the first pixel
  uint8_t ink = 3;
  uint8_t opacity = 255;
  int32_t nesting = 0;  // beginlayer calls that made no layer
  DzSurface *surface = nullptr;
  std::unique_ptr<DzSurface> owned;
};

class DzQuickDrawContext : public DzDrawContext {
public:
  ~DzQuickDrawContext() override;

  void beginlayer(bool force) override;
  void endlayer() override;
  uint16_t gettype() override;
  void setclip(const DzRect &rect) override;
  const DzRect &getclip() override { return layer->clip; }
  void clearclip() override;
  void setorigin(int16_t x, int16_t y) override;
  void setquality(bool antialiased) override { quality = antialiased; }
  void setfunction(uint8_t ink) override;
  uint8_t getfunction() override { return layer->ink; }
  void setopacity(uint8_t opacity) override { layer->opacity = opacity; }
  uint8_t getopacity() override { return layer->opacity; }
  void setfont(const char *name, uint16_t size, uint16_t style,
               DzFont *f) override {
    font = f;
  }
  void setforeground(const DzColor &colour) override { foreground = colour; }
  void setbackground(const DzColor &colour) override { background = colour; }
  // The drawing operations (graphics/drawoperations.h). drawtext lays
  // antialiased glyphs in the foreground colour over what is there; the
  // pen moves by the characters' widths, so the text is as long as
  // textwidth says.
  DZ_DRAWCONTEXT_OPERATIONS
  // Anti-aliased dashed lines follow the lengths; plain ones keep the
  // pen's stripes.
  void setdashes(uint16_t offset, const uint8_t *dashes,
                 uint16_t count) override;
  void applymask(const DzAlphaMask *mask, uint32_t widthlimit,
                 uint32_t heightlimit) override;
  // Through the engine's display: none without one.
  DzRegion getmaskregion() override;
  DzBitmap *lockpixels() override;
  void unlockpixels(DzBitmap *bitmap) override;
  void clear() override;

  // The layer drawn into now (the base layer outside any group).
  const DzLayer *currentlayer() const { return layer; }

protected:
  DzQuickDrawContext();
  // Attaches the base layer over the surface (owned when own is set);
  // false when memory is missing. Called once, by the factories.
  bool attach(DzSurface *surface, bool alpha, std::unique_ptr<DzSurface> own);
  // The 32-bit pixels of a pixmap, for images and patterns: a display
  // derives from the context to answer for its own drawables. None here.
  virtual bool pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) {
    return false;
  }

private:
  DzLayer *poplayer(DzLayer *l);
  // The clip within the layer's pixels, in drawing coordinates.
  DzRect drawclip() const;
  // The painter of the fill style, or none.
  DzSpanPainter *painter();
  // Quality off: fills the path by the rule, or strokes it when width is
  // above 0, whole pixels only, with the pen's dashes when pen is set.
  void plainfill(DzPath *path, bool pen, int rule, double width);
  // The classic square pen moved from (x1, y1) to (x2, y2).
  void penline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // A whole-pixel rectangle in the solid foreground, unless the fill style
  // or (for the pen) the dashes need a painter: then false.
  bool solidrect(int32_t x, int32_t y, int32_t w, int32_t h, bool pen);
  // A whole-pixel rectangle drawn with the pen.
  void penrect(int32_t x, int32_t y, int32_t w, int32_t h);
  // The anti-aliased frame of a rectangle: the rows of its top and bottom
  // sides through the rasteriser, the left and right sides between them
  // painted directly; false when the sides would meet, so that the frame
  // takes the general way.
  bool smoothframe(const DzRect &rect);
  // The columns and rows of a frame's corners, where the sides' round
  // ends overlap, for the pen width: [side][first, last].
  struct FrameCorners {
    int32_t cols[2][2];
    int32_t rows[2][2];
  };
  static FrameCorners framecorners(const DzRect &rect, int32_t w);
  // The coverage of the top and bottom sides' rows of a frame drawn by
  // the pen width, from the rasteriser once per width over a frame of
  // its own: every frame's rows are those, moved to its place, the
  // columns between the corners alike. False when it cannot be made.
  bool makeframesides(int32_t w);
  // Fills (by the rule) or strokes a shape, anti-aliased or plain, then
  // releases it.
  void drawshape(DzPath *path, bool fill, int rule);
  uint16_t penwidth() const { return linewidth ? linewidth : 1; }
  // Whether strokes are dashed by the dash lengths now.
  bool dashedpen() const;
  // Strokes the path anti-aliased along the dash lengths.
  void dashedstroke(const DzPath *path);

  uint16_t fillstyle = 0;
  DzColor foreground;
  DzDrawable *pattern = nullptr;
  int16_t patternx = 0, patterny = 0;
  uint16_t linestyle = 0, linewidth = 0, linecap = 0, linejoin = 0;
  DzColor background;
  DzFont *font = nullptr;
  std::vector<uint8_t> dashlist;
  uint16_t dashoffset = 0;
  bool quality = false;
  DzLayer *layer = nullptr;
  // The surface of the layer ended last, kept for the next of its size.
  std::unique_ptr<DzSurface> sparesurface;
  DzPainters painters;
  // What makeframesides made: the pen width (0 nothing yet), the corners
  // of its frame, the first column and the columns of each row, and the
  // cells of the top (0) and bottom (1) rows.
  struct FrameSides {
    int32_t pen = 0;
    FrameCorners corners{};
    int32_t left = 0, width = 0;
    std::vector<uint16_t> cells[2];
  } framesides;
};

// A context over the surface, which the caller keeps alive and owns; with
// alpha the base layer carries alpha. None when memory is missing.
DzQuickDrawContext *gfx_newsurfacecontext(DzSurface *surface, bool alpha);
// A context over a new surface of its own, cleared to 0. None when the size
// is out of range or memory is missing.
DzQuickDrawContext *gfx_newoffscreencontext(int32_t width, int32_t height,
                                            bool alpha);

// Pixel rows of 32-bit words, strides in bytes: each destination pixel
// becomes the source pixel multiplied by the alpha byte (0 gives 0, 255 the
// pixel made opaque). Source and destination may be the same.
void gfx_premultiplyrows(uint32_t *dst, int32_t dststride, const uint32_t *src,
                         int32_t srcstride, const uint8_t *alpha,
                         int32_t alphastride, int32_t width, int32_t height);

#endif
