// The page sink: a drawing context that writes PDF drawing operators for
// one printed card into a content stream of a document. Coordinates are
// the card's (y down, one point a pixel); the printer places the stream
// on its page. Shapes stay vectors, drawn as the pixel context draws them
// (the classic square pen, or anti-aliased strokes with quality on), text
// stays text in the embedded fonts, images become image objects. Inks do
// not exist in PDF: a printed card's groups go through off-screens
// instead (gfx_playpage).
#ifndef DZ_GRAPHICS_PDFCONTEXT_H
#define DZ_GRAPHICS_PDFCONTEXT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/drawoperations.h"
#include "graphics/pdfdocument.h"
#include "graphics/recordingcontext.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"

class DzPdfContext : public DzDrawContext {
public:
  // A context over the card rectangle of the document; with blackandwhite
  // (printColors off) images print as one-bit pictures.
  DzPdfContext(DzPdfDocument &document, const DzRect &rect,
               const DzRecordingDevice &device = {});
  ~DzPdfContext() override;

  // The operators written so far, handed over (the context is done).
  std::string takecontent() {
    closetext();
    return std::move(out);
  }

  // Draws 32-bit premultiplied pixels (stride in bytes) as an image over
  // the rectangle, with the coverage (one byte a pixel) as its soft mask.
  void drawpixels(const uint32_t *pixels, int32_t stride, const DzRect &where,
                  const uint8_t *coverage);

  // An off-screen context with alpha for a group, and its release: the
  // engine's display makes it when it has pixels, else a plain one.
  virtual DzDrawContext *newoffscreen(uint16_t width, uint16_t height);
  virtual void freeoffscreen(DzDrawContext *context);

  void beginlayer(bool force) override;
  void endlayer() override;
  uint16_t gettype() override { return DZ_DEVICE_PRINT; }
  DZ_DRAWCONTEXT_PEN_STATE
  void clearclip() override { clip = rect; }
  void setforeground(const DzColor &c) override { foreground = c; }
  void setbackground(const DzColor &c) override { background = c; }
  // The drawing operations (graphics/drawoperations.h).
  // drawpict makes a picture's shapes and text the page's own.
  DZ_DRAWCONTEXT_OPERATIONS
  DZ_DRAWCONTEXT_DEVICE_COLOURS

protected:
  // The 32-bit pixels of a pixmap: the engine's display's, here.
  virtual bool pixmappixels(DzDrawable *pixmap, DzPatternPixels &out);

private:
  // q, the clip (and the shape's own clip), the colour.
  bool begin();
  void end() { out += "Q\n"; }
  // Ends the state that the last line of text left open, if any.
  void closetext() {
    if (textopen)
      end();
    textopen = false;
  }
  static bool sameclip(const DzRect &a, const DzRect &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
  }
  void colour(const DzColor &c, bool stroke);
  void num(double v) { DzPdfDocument::number(out, v); }
  void point(double x, double y);
  // The path's operators; its box into the bounds.
  void path(const DzPath *p, double bounds[4]);
  // Fills what was just drawn as a path (even-odd or not) in the fill
  // style; releases the path.
  void fillshape(DzPath *p, bool evenodd);
  // Strokes the path with the line width (round joins and ends, the dash
  // of a dashed style); releases the path.
  void strokeshape(DzPath *p, double width);
  // The classic pen: the square's hull moved from one point to the other.
  void penline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void penrect(int32_t x, int32_t y, int32_t w, int32_t h);
  // A tiled fill: the pattern's pixels repeated over the bounds, clipped
  // by the path just written.
  void tile(double bounds[4], bool evenodd);
  uint16_t penwidth() const { return linewidth ? linewidth : 1; }

  DzPdfDocument &doc;
  DzRect rect;
  DzRecordingDevice device;
  std::string out;
  DzRect clip;
  bool quality = false;
  uint8_t ink = 3, opacity = 255;
  DzFont *font = nullptr;
  DzColor foreground, background;
  uint16_t fillstyle = DZ_FILL_SOLID;
  DzDrawable *pattern = nullptr;
  int16_t patternx = 0, patterny = 0;
  uint16_t linewidth = 0, linestyle = 0, linecap = 0, linejoin = 0;
  int32_t layers = 0;  // beginlayer calls open
  // Text leaves its state open (q, clip, colours) for the next line.
  bool textopen = false;
  DzRect textclip;
  DzColor textcolour;
  std::map<DzDrawable *, std::unique_ptr<DzSurface>> copies;  // 1-bit ones
};

// Plays a printed card's recording into the page: plain nodes as vectors,
// each group rendered in an off-screen over what lies beneath it (so that
// its ink and opacity combine as on screen) and put on the page as an
// image limited to the pixels the group painted.
void gfx_playpage(DzPdfContext &page, const DzRecordingContext &recording);

#endif
