/*
 * Turns drawing calls into PDF operators appended to one output string. A painting call opens a
 * saved state with the current clip through begin, writes colour, path or image, and closes it
 * with end; text alone may leave its state open, so that following lines in the same clip and
 * colour can share it. Shapes come from the path builders, and the shape helpers use up the
 * reference they are given. Pixels go through the document, which answers a name to place under a
 * matrix. At the end, a recorded page is replayed node by node, its groups first being composited
 * in off-screens.
 */
#include "graphics/pdfcontext.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/path.h"
#include "graphics/penshapes.h"
#include "graphics/pictplayer.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/softdisplay.h"
#include "objects/fonts.h"

namespace {

// Clamps before narrowing, so that a far coordinate stays at the edge instead of wrapping to the
// other side, and a negative size becomes 0, an empty rectangle.
DzRect makerect(int32_t x, int32_t y, int32_t w, int32_t h) {
  DzRect r;
  r.x = (int16_t)std::max(-32768, std::min(32767, x));
  r.y = (int16_t)std::max(-32768, std::min(32767, y));
  r.width = (uint16_t)std::max(0, std::min(65535, w));
  r.height = (uint16_t)std::max(0, std::min(65535, h));
  return r;
}

// Points each path command takes.
int commandpoints(uint8_t c) {
  // These counts must agree with the table in path.h, since path() advances through the points by
  // them; an unknown byte takes none and is skipped.
  return c == PATH_MOVE || c == PATH_LINE ? 1
         : c == PATH_QUAD                 ? 2
         : c == PATH_CUBIC                ? 3
                                          : 0;
}

}  // namespace

DzPdfContext::DzPdfContext(DzPdfDocument &document, const DzRect &r,
                           const DzRecordingDevice &d)
    : doc(document), rect(r), device(d), clip(r), foreground(d.black),
      background(d.white) {}

DzPdfContext::~DzPdfContext() {}

// ---- State --------------------------------------------------------------

void DzPdfContext::setfillstyle(uint16_t style, DzDrawable *p, int16_t x,
                                int16_t y) {
  // Only the pointer is kept. The pixmap is looked up when a shape is filled, so it must still
  // exist then.
  fillstyle = style;
  pattern = p;
  patternx = x;
  patterny = y;
}

void DzPdfContext::getfillstyle(uint16_t &style, DzDrawable *&p, int16_t &x,
                                int16_t &y) {
  style = fillstyle;
  p = pattern;
  x = patternx;
  y = patterny;
}

void DzPdfContext::setlineatts(uint16_t width, uint16_t style, uint16_t cap,
                               uint16_t join) {
  linewidth = width;
  linestyle = style;
  linecap = cap;
  linejoin = join;
}

// A group here only brackets its drawing with its opacity: the printer
// composites groups with inks through off-screens before they get here.
void DzPdfContext::beginlayer(bool force) {
  // An open text state has to end first, or the layer would nest inside it and the two would be
  // restored in the wrong order.
  closetext();
  out += "q\n";
  if (opacity < 255)
    out += doc.opacity(opacity) + " gs\n";
  layers++;
}

void DzPdfContext::endlayer() {
  closetext();
  // A surplus call writes nothing, which keeps q and Q balanced.
  if (layers > 0) {
    layers--;
    out += "Q\n";
  }
}

// ---- Writing ------------------------------------------------------------

bool DzPdfContext::begin() {
  // Text is closed even when the clip turns out empty. On false no state has been opened, so the
  // caller must not call end.
  closetext();
  if (clip.width == 0 || clip.height == 0)
    return false;
  // In PDF a clip can only shrink within a state. Saving the state first lets the next operation
  // set a larger one.
  out += "q ";
  num(clip.x);
  out += ' ';
  num(clip.y);
  out += ' ';
  num(clip.width);
  out += ' ';
  num(clip.height);
  out += " re W n\n";
  return true;
}

void DzPdfContext::colour(const DzColor &c, bool stroke) {
  // PDF keeps separate colours for stroking (RG) and filling (rg), with components from 0 to 1:
  // 65535 becomes 1.
  num(c.red / 65535.0);
  out += ' ';
  num(c.green / 65535.0);
  out += ' ';
  num(c.blue / 65535.0);
  out += stroke ? " RG\n" : " rg\n";
}

void DzPdfContext::point(double x, double y) {
  num(x);
  out += ' ';
  num(y);
  out += ' ';
}

// Writes the path's construction operators without painting, and sets b to the left, top, right
// and bottom of its points. Control points count too, so the box may be larger than the curve but
// not smaller. A path without points leaves b inverted, and each call starts b afresh.
void DzPdfContext::path(const DzPath *p, double b[4]) {
  b[0] = b[1] = 1e9;
  b[2] = b[3] = -1e9;
  if (!p)
    return;
  const int32_t *pts = p->points;
  uint32_t used = 0;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  auto take = [&](int i, double &x, double &y) {
    x = pts[2 * i] / 256.0;
    y = pts[2 * i + 1] / 256.0;
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  };
  for (uint32_t i = 0; i < p->commandcapacity; i++) {
    uint8_t c = p->commands[i];
    if (c == PATH_END)
      break;
    int n = commandpoints(c);
    // A command that asks for more points than remain ends the path as a whole, before any of its
    // points are read.
    if (used + n > p->pointcapacity)
      break;
    double x[3], y[3];
    for (int k = 0; k < n; k++)
      take(k, x[k], y[k]);
    switch (c) {
    case PATH_MOVE:
      point(x[0], y[0]);
      out += "m\n";
      sx = cx = x[0];
      sy = cy = y[0];
      break;
    case PATH_LINE:
      point(x[0], y[0]);
      out += "l\n";
      cx = x[0];
      cy = y[0];
      break;
    // PDF has no quadratic operator. Each cubic control lies two thirds of the way from an end to
    // the quadratic's control: from 0 by 3 to 6 the controls are 2 and 4.
    case PATH_QUAD:
      // The quadratic as the cubic it is.
      point(cx + 2.0 / 3 * (x[0] - cx), cy + 2.0 / 3 * (y[0] - cy));
      point(x[1] + 2.0 / 3 * (x[0] - x[1]), y[1] + 2.0 / 3 * (y[0] - y[1]));
      point(x[1], y[1]);
      out += "c\n";
      cx = x[1];
      cy = y[1];
      break;
    case PATH_CUBIC:
      point(x[0], y[0]);
      point(x[1], y[1]);
      point(x[2], y[2]);
      out += "c\n";
      cx = x[2];
      cy = y[2];
      break;
    case PATH_CLOSE:
      out += "h\n";
      // The current point returns to the subpath's start, from which a quadratic that follows
      // directly must be computed.
      cx = sx;
      cy = sy;
      break;
    default:
      break;
    }
    pts += 2 * n;
    used += n;
  }
}

// Takes over the caller's reference and releases it even when the clip is empty and nothing is
// drawn.
void DzPdfContext::fillshape(DzPath *p, bool evenodd) {
  if (!p)
    return;
  if (begin()) {
    double b[4];
    // For a tiled fill the path serves as a clip for the pattern image. Without a pattern the
    // shape falls back to the foreground colour.
    if (fillstyle == DZ_FILL_TILED && pattern) {
      path(p, b);
      tile(b, evenodd);
    } else {
      // The colour comes before the path because PDF allows no colour operator between a path's
      // construction and its painting.
      colour(foreground, false);
      path(p, b);
      out += evenodd ? "f*\n" : "f\n";
    }
    end();
  }
  gfx_releasepath(p);
}

// Uses up the caller's reference like fillshape, on an empty clip too.
void DzPdfContext::strokeshape(DzPath *p, double width) {
  if (!p)
    return;
  if (begin()) {
    colour(foreground, true);
    num(width);
    out += " w 1 J 1 j ";
    if (linestyle == DZ_LINE_DASHED || linestyle == DZ_LINE_DOUBLEDASHED) {
      // One number in the array sets dash and gap alike: width 3 gives 6 on and 6 off. The round
      // caps add 1.5 at each end, so 9 show as ink and 3 as gap.
      out += '[';
      num(width * 2);
      out += "] 0 d ";
    }
    double b[4];
    path(p, b);
    out += "S\n";
    end();
  }
  gfx_releasepath(p);
}

// Must directly follow path(), whose pending path it turns into the clip, and run between begin
// and end. On an early return the shape stays unpainted and only the clip has been set.
void DzPdfContext::tile(double b[4], bool evenodd) {
  out += evenodd ? "W* n\n" : "W n\n";
  DzPatternPixels src;
  if (!pixmappixels(pattern, src) || src.width <= 0 || src.height <= 0)
    return;
  // The box grows outwards to whole pixels and is cut to the clip, so the image holds only what
  // can show: 2.5 to 6.5 becomes 2 with width 5. The inverted box of an empty path gets size 0
  // here.
  DzRect box = gfx_intersectrects(
      clip, makerect((int32_t)std::floor(b[0]), (int32_t)std::floor(b[1]),
                     (int32_t)std::ceil(b[2]) - (int32_t)std::floor(b[0]),
                     (int32_t)std::ceil(b[3]) - (int32_t)std::floor(b[1])));
  if (box.width == 0 || box.height == 0)
    return;
  std::unique_ptr<DzSurface> s = DzSurface::create(box.width, box.height);
  if (!s)
    return;
  for (int32_t y = 0; y < box.height; y++) {
    // The remainder of a negative number is negative in C++, hence the second step: with height 8,
    // an offset of -3 gives -3, then 5, the right row of the tile.
    int32_t py = ((box.y + y - patterny) % src.height + src.height) %
                 src.height;
    const uint32_t *row = (const uint32_t *)((const char *)src.pixels +
                                             (intptr_t)py * src.stride);
    for (int32_t x = 0; x < box.width; x++) {
      int32_t px = ((box.x + x - patternx) % src.width + src.width) % src.width;
      s->row(y)[x] = row[px] | 0xff000000u;
    }
  }
  std::string name = doc.image(s->pixels(), box.width, box.height, s->stride(),
                               nullptr, device.depth == 1);
  if (name.empty())
    return;
  // PDF draws an image in a unit square with its first row at the top, where y is 1. The negative
  // height puts that row at the box's top: for y = 10 and height 4, 1 maps to 10 and 0 to 14.
  num(box.width);
  out += " 0 0 ";
  num(-(double)box.height);
  out += ' ';
  point(box.x, box.y + box.height);
  out += "cm " + name + " Do\n";
}

// ---- The classic pen ------------------------------------------------------

void DzPdfContext::penline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The classic pen draws in the plain foreground, so a tiled fill style is set aside while
  // fillshape runs.
  uint16_t saved = fillstyle;
  fillstyle = DZ_FILL_SOLID;
  fillshape(gfx_pathpenline(x1, y1, x2, y2, penwidth()), false);
  fillstyle = saved;
}

void DzPdfContext::penrect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // begin is tested last, so that an empty rectangle does not leave a state open.
  if (w <= 0 || h <= 0 || !begin())
    return;
  colour(foreground, false);
  point(x, y);
  point(w, h);
  out += "re f\n";
  end();
}

// ---- Drawing ------------------------------------------------------------------

void DzPdfContext::drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Quality lines are stroked through the pixel centres; the others are filled as the shape swept
  // by a square pen.
  if (quality)
    strokeshape(gfx_pathline(x1, y1, x2, y2, 1), penwidth());
  else
    penline(x1, y1, x2, y2);
}

void DzPdfContext::drawlines(const DzPoint *points, uint16_t count) {
  if (!points || !count)
    return;
  if (quality) {
    strokeshape(gfx_pathpolyline(points, count, 1), penwidth());
    return;
  }
  gfx_penlines(points, count,
               [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
                 penline(x1, y1, x2, y2);
               });
}

void DzPdfContext::drawsegments(const DzSegment *segments, uint16_t count) {
  for (uint16_t i = 0; segments && i < count; i++)
    drawline(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void DzPdfContext::drawrect(const DzRect &r) {
  if (quality) {
    strokeshape(gfx_pathrect(r, 1), penwidth());
    return;
  }
  gfx_penframe(r, penwidth(),
               [this](int32_t x, int32_t y, int32_t w, int32_t h) {
                 penrect(x, y, w, h);
               });
}

void DzPdfContext::fillrect(const DzRect &r) {
  if (r.width == 0 || r.height == 0)
    return;
  fillshape(gfx_pathrect(r, 0), false);
}

void DzPdfContext::fillrects(const DzRect *rects, uint16_t count) {
  for (uint16_t i = 0; rects && i < count; i++)
    fillrect(rects[i]);
}

void DzPdfContext::fillpolygon(const DzPoint *points, uint16_t count) {
  // Fewer than three points enclose no area. In quality mode the half-pixel shift lines the fill
  // up with an outline drawn by drawlines.
  if (points && count >= 3)
    fillshape(gfx_pathpolygon(points, count, quality ? 1 : 0), true);
}

void DzPdfContext::drawroundrect(const DzRect &r, uint16_t corner) {
  // An odd pen is centred on pixel centres and an even one on pixel edges, so both end on whole
  // pixels: width 3 around 10.5 covers 9 to 12, width 2 around 10 covers 9 to 11.
  strokeshape(gfx_pathroundrect(r, corner, quality ? 1 : penwidth() & 1),
              penwidth());
}

void DzPdfContext::fillroundrect(const DzRect &r, uint16_t corner) {
  fillshape(gfx_pathroundrect(r, corner, 0), false);
}

void DzPdfContext::drawarc(const DzRect &r, uint16_t start, uint16_t angle) {
  if (!quality && angle >= 360 && penwidth() > 1) {
    // The classic oval frame: the ring between the oval grown by half the
    // pen and the one inset by the pen.
    int32_t w = penwidth(), h = w / 2;
    // For an oval of 20 by 20 at 10, 10 and a pen of 3, the outer oval is 22 by 22 at 9, 9 and the
    // inner one 16 by 16 at 12, 12.
    DzRect outer = makerect(r.x - h, r.y - h, r.width + 2 * h,
                            r.height + 2 * h);
    uint16_t saved = fillstyle;
    fillstyle = DZ_FILL_SOLID;
    // The pen reaches the middle and leaves no hole, so the whole outer oval is filled.
    if (outer.width <= 2 * w || outer.height <= 2 * w) {
      fillshape(gfx_pathsector(outer, 0, 360, 0), false);
    } else if (begin()) {
      DzRect inner = makerect(outer.x + w, outer.y + w, outer.width - 2 * w,
                              outer.height - 2 * w);
      colour(foreground, false);
      double b[4];
      // Both ovals go into one path. Under the even-odd rule the ring lies inside one of them and
      // is painted, while the hole lies inside both and is not.
      DzPath *a = gfx_pathsector(outer, 0, 360, 0);
      path(a, b);
      gfx_releasepath(a);
      DzPath *c = gfx_pathsector(inner, 0, 360, 0);
      path(c, b);
      gfx_releasepath(c);
      out += "f*\n";
      end();
    }
    fillstyle = saved;
    return;
  }
  strokeshape(gfx_patharc(r, start, angle, quality ? 1 : penwidth() & 1),
              penwidth());
}

void DzPdfContext::drawsector(const DzRect &r, uint16_t start, uint16_t angle) {
  strokeshape(gfx_pathsector(r, start, angle, quality ? 1 : penwidth() & 1),
              penwidth());
}

void DzPdfContext::fillarc(const DzRect &r, uint16_t start, uint16_t angle) {
  fillshape(gfx_pathsector(r, start, angle, 0), false);
}

void DzPdfContext::drawpath(const DzPath *p) {
  // strokeshape releases a reference, so one is added first to leave the caller's own intact. The
  // cast serves only the count.
  strokeshape(gfx_retainpath(const_cast<DzPath *>(p)), penwidth());
}

void DzPdfContext::fillpath(const DzPath *p) {
  fillshape(gfx_retainpath(const_cast<DzPath *>(p)), true);
}

// ---- Text ---------------------------------------------------------------------

int32_t DzPdfContext::textwidth(DzFont *f, const char *text, uint16_t length) {
  return font_textwidth(f, text, length);
}

void DzPdfContext::drawtext(int16_t x, int16_t y, const char *text,
                            uint16_t length, DzFont *f, bool opaque) {
  if (!f)
    f = font;
  if (!f || !text || !length)
    return;
  // Lines in the same clip and colour go on in the state the first one
  // set (the operators of that state once, not once a line).
  bool goon = textopen && !opaque && sameclip(textclip, clip) &&
              foreground.red == textcolour.red &&
              foreground.green == textcolour.green &&
              foreground.blue == textcolour.blue;
  // begin ends the text state left by an earlier line, so a new clip or colour never mixes with
  // the old. Opaque text always starts anew, for its background has to be painted first.
  if (!goon) {
    if (!begin())
      return;
    if (opaque) {
      colour(background, false);
      // The background runs from the ascent above the baseline to the descent below it: y = 20
      // with ascent 9 and descent 3 gives top 11 and height 12.
      point(x, y - f->ascent);
      point(font_textwidth(f, text, length), f->ascent + f->descent);
      out += "re f\n";
    }
    colour(foreground, false);
    if (f->face)
      colour(foreground, true);
  }
  doc.showtext(out, f, x, y, text, length);
  // A synthetic bold leaves its stroke in the state: that state ends here.
  DzFontSource source;
  if (font_source(f, source) && source.embolden) {
    // The flag is cleared because the state is ended right here, and the next line must begin its
    // own.
    textopen = false;
    end();
    return;
  }
  // No end here: the state stays open for the next line. Code that writes other operators must
  // therefore close the text first, as begin and the layer calls do.
  textopen = true;
  textclip = clip;
  textcolour = foreground;
}

// ---- Images -------------------------------------------------------------------

bool DzPdfContext::pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) {
  // Pixels can be read only when the screen is the software display; with another one the caller
  // gets false and draws nothing from the pixmap.
  DzSoftDisplay *display = dynamic_cast<DzSoftDisplay *>(Dzscreen);
  DzSoftDrawable *d = display ? display->lookup(pixmap) : nullptr;
  if (!d)
    return false;
  const DzSurface *s = d->getsurface();
  if (d->depth == 1) {
    // A pixmap of depth 1 is expanded once and the copy kept in this context, so the pointers
    // handed out stay valid after the return. The caller must not free them.
    std::unique_ptr<DzSurface> &copy = copies[pixmap];
    if (!copy)
      copy = display->bitstosurface(d);
    s = copy.get();
  }
  if (!s)
    return false;
  out.pixels = s->pixels();
  out.stride = s->stride();
  out.width = s->width();
  out.height = s->height();
  return true;
}

void DzPdfContext::drawpixels(const uint32_t *pixels, int32_t stride,
                              const DzRect &where, const uint8_t *coverage) {
  if (!pixels || where.width == 0 || where.height == 0 || !begin())
    return;
  std::string name = doc.image(pixels, where.width, where.height, stride,
                               coverage, device.depth == 1);
  if (!name.empty()) {
    // Set inside the state opened by begin, so it applies to this image alone.
    if (opacity < 255)
      out += doc.opacity(opacity) + " gs ";
    num(where.width);
    out += " 0 0 ";
    num(-(double)where.height);
    out += ' ';
    point(where.x, where.y + where.height);
    out += "cm " + name + " Do\n";
  }
  end();
}

void DzPdfContext::drawimage(DzBitmap *mask, DzBitmap *alpha,
                             DzDrawable *maskpixmap, DzDrawable *image,
                             int16_t sx, int16_t sy, uint16_t width,
                             uint16_t height, int16_t dx, int16_t dy) {
  DzPatternPixels src;
  if (!image || !pixmappixels(image, src))
    return;
  // The part of the image that exists and lands in the clip.
  DzRect c = gfx_intersectrects(
      clip, makerect(dx - sx, dy - sy, src.width, src.height));
  // The first cut places the whole image so that its pixel (sx, sy) lands on (dx, dy); this one
  // keeps the part asked for. With dx = 100, sx = 10 and width 20, an image 50 wide spans 90 to
  // 140 and 100 to 120 remains.
  c = gfx_intersectrects(c, makerect(dx, dy, width, height));
  if (c.width == 0 || c.height == 0)
    return;
  // The source pixel under the corner of what is left: if the clip moved that corner from 100 to
  // 105 with sx = 10, ox is 15.
  int32_t ox = sx + c.x - dx, oy = sy + c.y - dy;
  bool masked = maskpixmap && mask && mask->data;
  bool withalpha = alpha && alpha->data;
  std::vector<uint8_t> coverage;
  if (masked || withalpha) {
    coverage.resize((size_t)c.width * c.height);
    for (int32_t y = 0; y < c.height; y++)
      for (int32_t x = 0; x < c.width; x++) {
        int32_t mx = ox + x, my = oy + y;
        uint8_t k = 255;
        // Mask bits run from the highest bit down: mx = 10 is byte 1, shifted by 5. A pixel
        // outside the mask stays at 0 whatever its alpha.
        if (masked &&
            !((mask->data[(intptr_t)my * mask->bytesperrow + (mx >> 3)] >>
               (7 - (mx & 7))) &
              1))
          k = 0;
        else if (withalpha && maskpixmap)
          k = alpha->data[(intptr_t)my * alpha->bytesperrow + mx];
        coverage[(size_t)y * c.width + x] = k;
      }
  }
  // The stride counts bytes and ox counts pixels, hence the two casts. No pixels are copied: the
  // rows are read in place with the source's own stride.
  const uint32_t *first = (const uint32_t *)((const char *)src.pixels +
                                             (intptr_t)oy * src.stride) +
                          ox;
  drawpixels(first, src.stride, c,
             coverage.empty() ? nullptr : coverage.data());
}

void DzPdfContext::drawpixmap(DzDrawable *fullpixmap, DzDrawable *pixmap,
                              int16_t sx, int16_t sy, uint16_t width,
                              uint16_t height, int16_t dx, int16_t dy,
                              uint16_t shownwidth, uint16_t shownheight,
                              uint16_t fullwidth, uint16_t fullheight) {
  DzPatternPixels src;
  bool scaled = fullpixmap &&
                (shownwidth != fullwidth || shownheight != fullheight);
  // Without a different full size, readable pixels or a shown size, the shown pixmap itself is
  // drawn.
  if (!scaled || !pixmappixels(fullpixmap, src) || shownwidth == 0 ||
      shownheight == 0) {
    drawimage(nullptr, nullptr, nullptr, pixmap, sx, sy, width, height, dx, dy);
    return;
  }
  // The full-size pixels, scaled onto the shown size: the page gets the
  // image at its own resolution.
  DzRect saved = clip;
  // The whole image is placed below at its shown size, and this clip limits it to the part asked
  // for. With dx = 50 and sx = 20 the image starts at 30 but shows only from 50.
  clip = gfx_intersectrects(clip, makerect(dx, dy, width, height));
  if (begin()) {
    std::string name = doc.image(src.pixels, src.width, src.height, src.stride,
                                 nullptr, device.depth == 1);
    if (!name.empty()) {
      num(shownwidth);
      out += " 0 0 ";
      num(-(double)shownheight);
      out += ' ';
      point(dx - sx, dy - sy + shownheight);
      out += "cm " + name + " Do\n";
    }
    end();
  }
  clip = saved;
}

void DzPdfContext::copypixmap(DzDrawable *pixmap, int16_t dx, int16_t dy,
                              int16_t sx, int16_t sy, uint16_t width,
                              uint16_t height) {
  uint8_t saved = opacity;
  // A copy replaces what is beneath it, so the context's opacity must not apply.
  opacity = 255;
  drawimage(nullptr, nullptr, nullptr, pixmap, sx, sy, width, height, dx, dy);
  opacity = saved;
}

// ---- Off-screens and the page ------------------------------------------------

DzDrawContext *DzPdfContext::newoffscreen(uint16_t width, uint16_t height) {
  if (DzSoftDisplay *d = dynamic_cast<DzSoftDisplay *>(Dzscreen))
    return d->createoffscreencontext(width, height, true);
  return gfx_newoffscreencontext(width, height, true);
}

void DzPdfContext::freeoffscreen(DzDrawContext *context) {
  // Repeats the choice made in newoffscreen, so the screen must be of the same kind at both calls.
  if (DzSoftDisplay *d = dynamic_cast<DzSoftDisplay *>(Dzscreen))
    d->freecontext(context);
  else
    delete context;
}

// Nodes directly under the root are drawn in order. A group is played twice in an off-screen:
// alone, to learn which pixels it touches, and then over everything before it, to get their final
// colours. The result goes onto the page as an image covering only those pixels.
void gfx_playpage(DzPdfContext &page, const DzRecordingContext &recording) {
  const DzGroupNode *root = recording.root();
  if (!root)
    return;
  for (const DzDisplayNode *n = root->first; n; n = n->next) {
    if (n->kind != DZ_NODE_GROUP) {
      gfx_playnode(&page, n, root->clip);
      continue;
    }
    DzRect g = gfx_intersectrects(n->clip, root->clip);
    if (g.width == 0 || g.height == 0)
      continue;
    DzDrawContext *off = page.newoffscreen(g.width, g.height);
    if (!off)
      continue;  // no memory: the group is not printed
    off->setorigin(g.x, g.y);
    off->setclip(g);
    gfx_playnode(off, n, g);
    // The pixels the group painted...
    std::vector<uint8_t> coverage((size_t)g.width * g.height, 0);
    bool painted = false;
    if (DzBitmap *b = off->lockpixels()) {
      for (int32_t y = 0; y < g.height; y++) {
        const uint32_t *row = (const uint32_t *)(b->data +
                                                 (intptr_t)y * b->bytesperrow);
        for (int32_t x = 0; x < g.width; x++)
          if (row[x] >> 24) {
            coverage[(size_t)y * g.width + x] = 255;
            painted = true;
          }
      }
      off->unlockpixels(b);
    }
    if (painted) {
      // ... show it combined by its ink over the paper and what lies
      // beneath it.
      off->clear();
      // Playing the group may have changed the off-screen's state, so it is set again before the
      // paper is painted.
      off->setclip(g);
      off->setquality(false);
      off->setfunction(3);
      off->setopacity(255);
      off->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
      off->setforeground(page.getwhite());
      off->fillrect(g);
      // Replays up to and including this group. With nodes A, G, B the off-screen for G gets A and
      // G; B is drawn over the result later by the outer loop.
      for (const DzDisplayNode *m = root->first; m; m = m->next) {
        gfx_playnode(off, m, g);
        if (m == n)
          break;
      }
      if (DzBitmap *b = off->lockpixels()) {
        // drawpixels cuts to the page's clip, so that clip has to be the group's own.
        page.setclip(g);
        page.drawpixels((const uint32_t *)b->data, (int32_t)b->bytesperrow, g,
                        coverage.data());
        off->unlockpixels(b);
      }
    }
    page.freeoffscreen(off);
  }
}

// The picture is played back into this same context. The parameter clip hides the member of that
// name here.
void DzPdfContext::drawpict(const uint8_t *picture, uint32_t size,
                            const DzRect &dest, const DzRect &clip) {
  gfx_playpicture(this, picture, size, dest, clip);
}
