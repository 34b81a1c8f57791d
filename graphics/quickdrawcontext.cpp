/*
 * Draws lines, shapes, text and images into 32-bit surfaces held in a stack of layers. Shapes
 * become paths that drawshape sends one of two ways: smooth, with the rasteriser's coverage
 * blended in, when quality is set, or plain, where plainfill makes each pixel all or nothing.
 * beginlayer puts a fresh surface on the stack and endlayer combines it into the one below with
 * that layer's ink and opacity. Callers' coordinates are the context's own; subtracting the
 * layer's origin gives the surface pixel. A surface has to be attached before anything is drawn,
 * since the operations go straight to the current layer.
 */
#include "graphics/quickdrawcontext.h"

#include <algorithm>
#include <new>
#include <vector>

#include "graphics/inks.h"
#include "graphics/penshapes.h"
#include "graphics/pictplayer.h"
#include "graphics/rasterizer.h"
#include "objects/fonts.h"

namespace {

// Pen patterns, eight rows of eight bits, most significant bit leftmost:
// the diagonal stripes that stand for dashes, and the 50 % grey of
// stippled fills without a stipple.
const uint8_t dashbits[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
// Bit 7 is column 0, so 0xaa paints the even columns and 0x55 the odd ones. Fills, the stipple
// painter and greyed text share these rows, counted from the layer's origin, so that their dots
// fall in step.
const uint8_t graybits[8] = {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55};

// Makes the rasteriser's coverage whole pixels: a pixel more than half
// covered is painted fully, others not at all. With a pen pattern the
// pixel gets the foreground where the pattern's bit is set and the
// background where it is clear.
struct DzPlainPainter : DzSpanPainter {
  // Gets the spans at full coverage when there is no pen pattern; with one, plainspan writes the
  // pixels itself.
  DzSpanPainter *inner;
  // Eight rows of a pen pattern, or null to paint through inner.
  const uint8_t *bits;
  uint32_t fg, bg;
  // The layer's origin, taken off context coordinates to reach surface pixels and to fix the
  // pattern's phase.
  int32_t originx, originy;
  // The row being painted, in context coordinates. Spans carry no row of their own, so begin sets
  // it and row moves it on.
  int32_t y;
};

void plainbegin(DzSpanPainter *p, int32_t y) {
  DzPlainPainter *pp = static_cast<DzPlainPainter *>(p);
  pp->y = y;
  if (pp->inner)
    pp->inner->begin(pp->inner, y);
}

void plainrow(DzSpanPainter *p, int32_t dy) {
  DzPlainPainter *pp = static_cast<DzPlainPainter *>(p);
  pp->y += dy;
  if (pp->inner)
    pp->inner->row(pp->inner, dy);
}

// Coverage 128 counts as half and is dropped; 129 is the first value that paints.
void plainspan(DzSpanPainter *p, int32_t x0, int32_t x1, uint32_t coverage) {
  DzPlainPainter *pp = static_cast<DzPlainPainter *>(p);
  if (coverage <= 128)
    return;
  if (!pp->bits) {
    pp->inner->span(pp->inner, x0, x1, 255);
    return;
  }
  // From here rows and columns are the surface's. The stride counts pixels, not bytes, as
  // plainfill sets it.
  int32_t py = pp->y - pp->originy;
  uint32_t *row = pp->pixels + (intptr_t)py * pp->stride;
  uint8_t bits = pp->bits[py & 7];
  for (int32_t x = x0; x < x1; x++) {
    int32_t px = x - pp->originx;
    // Column px & 7 is read from the top bit down: for bits 0x22 and px 2, 0x22 >> 5 is 1, so the
    // pixel gets the foreground.
    row[px] = (bits >> (7 - (px & 7))) & 1 ? pp->fg : pp->bg;
  }
}

void plainend(DzSpanPainter *p) {
  DzPlainPainter *pp = static_cast<DzPlainPainter *>(p);
  if (pp->inner)
    pp->inner->end(pp->inner);
}

bool emptyrect(const DzRect &r) { return r.width == 0 || r.height == 0; }

// Works in 32 bits, so that a corner plus a size does not wrap at 16. With no common pixel it
// returns a rectangle as constructed, which callers take as empty. Columns 10 to 29 cut by x 20, w
// 40 give x 20, width 10.
DzRect intersect(const DzRect &a, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t x0 = std::max<int32_t>(a.x, x), y0 = std::max<int32_t>(a.y, y);
  int32_t x1 = std::min<int32_t>(a.x + a.width, x + w);
  int32_t y1 = std::min<int32_t>(a.y + a.height, y + h);
  DzRect r;
  if (x1 <= x0 || y1 <= y0)
    return r;
  r.x = (int16_t)x0;
  r.y = (int16_t)y0;
  r.width = (uint16_t)(x1 - x0);
  r.height = (uint16_t)(y1 - y0);
  return r;
}

// Saturates instead of wrapping: 40000 becomes 32767, not a negative position.
int16_t clamp16(int32_t v) {
  return (int16_t)std::min<int32_t>(32767, std::max<int32_t>(-32768, v));
}

}  // namespace

// Only the colours are set here; attach supplies the bottom layer that drawing needs.
DzQuickDrawContext::DzQuickDrawContext()
    : foreground(Dzblackcolour), background(Dzwhitecolour) {}

// Layers still open are dropped without being combined into the ones below.
DzQuickDrawContext::~DzQuickDrawContext() {
  while (layer)
    layer = poplayer(layer);
}

// Makes the surface the bottom layer, with a clip that covers it all. With own the layer keeps the
// surface alive; without it the surface must outlive the context. False for a null surface or when
// there is no memory.
bool DzQuickDrawContext::attach(DzSurface *surface, bool alpha,
                                std::unique_ptr<DzSurface> own) {
  DzLayer *l = surface ? new (std::nothrow) DzLayer : nullptr;
  if (!l)
    return false;
  // These flags later choose between the two tables of ink combiners, in endlayer and drawimage,
  // and decide what gettype answers.
  l->flags = alpha ? DZ_LAYER_SURFACEALPHA | DZ_LAYER_ALPHA : 0;
  if (own)
    l->flags |= DZ_LAYER_OWNSURFACE;
  l->surface = surface;
  l->owned = std::move(own);
  l->clip.width = (uint16_t)surface->width();
  l->clip.height = (uint16_t)surface->height();
  layer = l;
  return true;
}

namespace {
// The context as the factories make it.
struct DzMadeContext : DzQuickDrawContext {
  using DzQuickDrawContext::attach;
};
}  // namespace

// The caller owns the context, and still owns the surface. Null when the surface is null or memory
// runs out.
DzQuickDrawContext *gfx_newsurfacecontext(DzSurface *surface, bool alpha) {
  DzMadeContext *c = new (std::nothrow) DzMadeContext;
  if (c && !c->attach(surface, alpha, nullptr)) {
    delete c;
    c = nullptr;
  }
  return c;
}

DzQuickDrawContext *gfx_newoffscreencontext(int32_t width, int32_t height,
                                            bool alpha) {
  std::unique_ptr<DzSurface> s = DzSurface::create(width, height);
  DzMadeContext *c = s ? new (std::nothrow) DzMadeContext : nullptr;
  // Taken before the call, because the arguments may be evaluated in either order and std::move(s)
  // could leave s empty first.
  DzSurface *raw = s.get();
  if (c && !c->attach(raw, alpha, std::move(s))) {
    delete c;
    c = nullptr;
  }
  return c;
}

// Deletes the layer with any surface it still owns. The caller must store the returned layer as
// the current one, or it is left pointing at freed memory.
DzLayer *DzQuickDrawContext::poplayer(DzLayer *l) {
  DzLayer *below = l->below;
  delete l;
  return below;
}

// ---- Layers -------------------------------------------------------------

void DzQuickDrawContext::beginlayer(bool force) {
  // At full opacity, with ink 3 and quality off, no surface is made: the group draws directly and
  // only the count records it, so that endlayer knows not to pop.
  if (!force && layer->opacity == 255 && !quality && layer->ink == 3) {
    layer->nesting++;
    return;
  }
  // The new surface is only as large as what can show, so its size and place come from the clip at
  // this moment.
  DzRect clip = drawclip();
  std::unique_ptr<DzSurface> s;
  if (!emptyrect(clip)) {
    // The surface of the last layer ended serves again, cleared, when it
    // has the size: a card draws many controls of one size in turn.
    if (sparesurface && sparesurface->width() == clip.width &&
        sparesurface->height() == clip.height) {
      s = std::move(sparesurface);
      s->fill(0);
    } else {
      s = DzSurface::create(clip.width, clip.height);
    }
  }
  // An empty clip leaves s null too, so it takes the same way out as a failed allocation, and the
  // count keeps begin and end paired.
  DzLayer *l = s ? new (std::nothrow) DzLayer : nullptr;
  if (!l) {
    // Without a layer the group draws unchanged into the current one.
    layer->nesting++;
    return;
  }
  l->below = layer;
  // Printing is inherited, so gettype gives the same answer inside the group as outside.
  l->flags = DZ_LAYER_SURFACEALPHA | DZ_LAYER_OWNSURFACE | DZ_LAYER_ALPHA |
             (layer->flags & DZ_LAYER_PRINTING);
  l->clip = clip;
  // Callers keep their coordinates while the surface starts at the clip's corner: with the clip at
  // 40,30 the point 45,32 lands on surface pixel 5,2.
  l->originx = clip.x;
  l->originy = clip.y;
  // The plain pointer must be read before the next line moves s away.
  l->surface = s.get();
  l->owned = std::move(s);
  layer = l;
}

// Undoes the latest beginlayer. Counted groups come off first, because they were begun on the
// current layer after it was made.
void DzQuickDrawContext::endlayer() {
  if (layer->nesting > 0) {
    layer->nesting--;
    return;
  }
  DzLayer *top = layer, *below = top->below;
  if (!below)
    return;  // an endlayer without its beginlayer
  DzSurface *d = below->surface, *s = top->surface;
  // The place where the top surface's first pixel lies in the surface below. It comes from both
  // origins, so an origin changed inside the group has to be put back first, or the group lands
  // elsewhere.
  uint32_t *dst = d->row(top->originy - below->originy) +
                  (top->originx - below->originx);
  const DzInkCombine *table = below->flags & DZ_LAYER_ALPHA
                                  ? Dzinkcombiners
                                  : Dzinkcombinersopaque;
  // Ink and opacity come from the layer below, so they are the ones in force there when the group
  // began; those set inside the group do not count.
  table[below->ink](dst, d->stride(), s->pixels(), s->stride(), s->width(),
                    s->height(), below->opacity);
  // Taken out before poplayer deletes the layer, so that the next beginlayer of this size can have
  // it.
  if (top->owned)
    sparesurface = std::move(top->owned);
  layer = poplayer(top);
}

// Printing is tested first, so a layer with alpha on a printing context still reports a printer.
uint16_t DzQuickDrawContext::gettype() {
  if (layer->flags & DZ_LAYER_PRINTING)
    return DZ_DEVICE_PRINT;
  return layer->flags & DZ_LAYER_SURFACEALPHA ? DZ_DEVICE_ALPHA
                                              : DZ_DEVICE_SCREEN;
}

// ---- State --------------------------------------------------------------

void DzQuickDrawContext::setclip(const DzRect &rect) { layer->clip = rect; }

// Opens the clip to the whole current surface, in context coordinates. Inside a group that is the
// area the group was begun with, not the area of the layer below.
void DzQuickDrawContext::clearclip() {
  DzRect r;
  r.x = layer->originx;
  r.y = layer->originy;
  r.width = (uint16_t)layer->surface->width();
  r.height = (uint16_t)layer->surface->height();
  setclip(r);
}

// Makes x,y the context position of the surface's first pixel: with origin 100,50 the point 110,55
// is pixel 10,5. The clip is not moved along.
void DzQuickDrawContext::setorigin(int16_t x, int16_t y) {
  layer->originx = x;
  layer->originy = y;
}

void DzQuickDrawContext::setfunction(uint8_t ink) {
  if (ink < Dzinkcount)  // no such ink: keep the current one
    layer->ink = ink;
}

// Only the pointer to the pattern is kept, so the pattern must last as long as the style is in
// use. A stippled style with a null pattern means the built-in grey.
void DzQuickDrawContext::setfillstyle(uint16_t style, DzDrawable *p, int16_t x,
                                      int16_t y) {
  fillstyle = style;
  pattern = p;
  patternx = x;
  patterny = y;
}

void DzQuickDrawContext::getfillstyle(uint16_t &style, DzDrawable *&p,
                                      int16_t &x, int16_t &y) {
  style = fillstyle;
  p = pattern;
  x = patternx;
  y = patterny;
}

void DzQuickDrawContext::setlineatts(uint16_t width, uint16_t style,
                                     uint16_t cap, uint16_t join) {
  linewidth = width;
  linestyle = style;
  linecap = cap;
  linejoin = join;
}

void DzQuickDrawContext::setdashes(uint16_t offset, const uint8_t *dashes,
                                   uint16_t count) {
  dashoffset = offset;
  // With null dashes both ends of the range are null, which empties the list.
  dashlist.assign(dashes, dashes != nullptr ? dashes + count : dashes);
}

// A list without a nonzero length counts as solid. Smooth drawing asks this; plain drawing looks
// at the line style alone and never at the list.
bool DzQuickDrawContext::dashedpen() const {
  if (linestyle != DZ_LINE_DASHED && linestyle != DZ_LINE_DOUBLEDASHED)
    return false;
  for (uint8_t d : dashlist)
    if (d != 0)
      return true;
  return false;
}

// Flattens the path to polylines, cuts them into dashes and widens each dash into an outline. When
// a step fails nothing is drawn. The nonzero rule keeps outlines that overlap from cancelling each
// other out.
void DzQuickDrawContext::dashedstroke(const DzPath *path) {
  DzRect clip = drawclip();
  DzSpanPainter *p = painter();
  if (!p || emptyrect(clip))
    return;
  DzPolylines lines, dashed, capsules;
  if (gfx_flattenstroke(path, lines) &&
      gfx_dashpolylines(lines, dashlist.data(), (uint16_t)dashlist.size(),
                        dashoffset, dashed) &&
      gfx_strokepolylines(dashed, penwidth(), capsules))
    gfx_rasterize(p, clip, capsules, GFX_NONZERO);
}

// The part of the clip that has pixels. setclip takes any rectangle, so the loops that write
// pixels directly depend on this cut to stay inside the surface.
DzRect DzQuickDrawContext::drawclip() const {
  return intersect(layer->clip, layer->originx, layer->originy,
                   layer->surface->width(), layer->surface->height());
}

// Set up anew from the current style, colours and layer, in storage the context holds. Fetch it
// for each drawing and do not keep it across a change of state; callers check it for null.
DzSpanPainter *DzQuickDrawContext::painter() {
  DzSurface *s = layer->surface;
  // The context's own stipple, laid as the plain drawing lays it.
  if ((fillstyle == DZ_FILL_STIPPLED || fillstyle == DZ_FILL_OPAQUESTIPPLED) &&
      pattern == nullptr) {
    gfx_initstipplepainter(
        painters.stipple, s->pixels(), s->stride(), layer->originx,
        layer->originy, graybits, gfx_colourword(foreground),
        gfx_colourword(background), fillstyle == DZ_FILL_OPAQUESTIPPLED);
    return &painters.stipple;
  }
  DzPatternPixels tile;
  bool tiled = fillstyle == DZ_FILL_TILED && pattern &&
               pixmappixels(pattern, tile);
  return gfx_getpainter(painters, fillstyle, gfx_colourword(foreground),
                        tiled ? &tile : nullptr, patternx, patterny,
                        s->pixels(), s->stride(), layer->originx,
                        layer->originy);
}

// ---- Plain drawing ----------------------------------------------------

void DzQuickDrawContext::plainfill(DzPath *path, bool pen, int rule,
                                   double width) {
  // A width above 0 strokes the path and leaves rule unused; width 0 fills it. The path stays the
  // caller's to release.
  DzRect clip = drawclip();
  if (!path || emptyrect(clip))
    return;
  DzSurface *s = layer->surface;
  DzPlainPainter pp;
  pp.begin = plainbegin;
  pp.row = plainrow;
  pp.span = plainspan;
  pp.end = plainend;
  pp.pixels = s->pixels();
  pp.rowoffset = 0;
  pp.originoffset = 0;
  // plainspan steps through the surface by whole pixels, so this is the width and not the byte
  // stride that gfx_getpainter is given below.
  pp.stride = s->width();
  pp.bits = nullptr;
  pp.fg = gfx_colourword(foreground);
  pp.bg = gfx_colourword(background);
  pp.originx = layer->originx;
  pp.originy = layer->originy;
  pp.y = 0;
  // Before any fill style the pen paints solid.
  uint16_t style = fillstyle ? fillstyle : (uint16_t)DZ_FILL_SOLID;
  // For the pen, dashes come before any stipple and show as stripes whatever the dash list holds.
  // Fills ignore the line style.
  if (pen && (linestyle == DZ_LINE_DASHED || linestyle == DZ_LINE_DOUBLEDASHED))
    pp.bits = dashbits;
  else if ((style == DZ_FILL_STIPPLED || style == DZ_FILL_OPAQUESTIPPLED) &&
           pattern == nullptr)
    pp.bits = graybits;
  DzPatternPixels tile;
  // Tiles are looked up only when no pen pattern has been chosen; the pattern would win in
  // plainspan anyway.
  bool tiled = !pp.bits && style == DZ_FILL_TILED && pattern &&
               pixmappixels(pattern, tile);
  // A stipple of its own leaves the pen's pattern as it is: solid.
  bool solid = pp.bits || style == DZ_FILL_STIPPLED ||
               style == DZ_FILL_OPAQUESTIPPLED;
  // With a pen pattern this painter gets only begin, row and end, so plain solid will do for it.
  pp.inner = gfx_getpainter(painters, solid ? (uint16_t)DZ_FILL_SOLID : style,
                            pp.fg, tiled ? &tile : nullptr, patternx, patterny,
                            s->pixels(), s->stride(), layer->originx,
                            layer->originy);
  if (width > 0)
    gfx_strokepath(path, &pp, clip, width);
  else
    gfx_fillpath(path, &pp, clip, rule);
}

// The path is the outline of what the pen covers, its width already included, so it is filled:
// hence the 0 for the stroke width.
void DzQuickDrawContext::penline(int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) {
  DzPath *path = gfx_pathpenline(x1, y1, x2, y2, penwidth());
  plainfill(path, true, GFX_NONZERO, 0);
  gfx_releasepath(path);
}

// The short way for one solid colour. False means that nothing was drawn and the caller must go
// through a path; true also covers a rectangle clipped away entirely. Fill style 0 counts as
// solid.
bool DzQuickDrawContext::solidrect(int32_t x, int32_t y, int32_t w, int32_t h,
                                   bool pen) {
  bool dashed = pen && (linestyle == DZ_LINE_DASHED ||
                        linestyle == DZ_LINE_DOUBLEDASHED);
  if (dashed || (fillstyle != 0 && fillstyle != DZ_FILL_SOLID))
    return false;
  // Whole pixels in one colour: the rows are filled as they are.
  DzRect c = intersect(drawclip(), x, y, w, h);
  uint32_t colour = gfx_colourword(foreground);
  DzSurface *s = layer->surface;
  for (int32_t r = c.y; r < c.y + c.height; r++) {
    // Shifted by the origin so that it can be indexed with context columns: with origin 40, row +
    // 45 is the surface's pixel 5. Only columns inside the clip may be used on it.
    uint32_t *row = s->row(r - layer->originy) - layer->originx;
    std::fill(row + c.x, row + c.x + c.width, colour);
  }
  return true;
}

// Pieces without area are dropped. The rest go the short way if they can, or else as a filled path
// so that stripes, stipples and tiles apply.
void DzQuickDrawContext::penrect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || solidrect(x, y, w, h, true))
    return;
  DzRect r;
  // The path takes 16-bit corners and sizes, so values out of range are held at the limits instead
  // of wrapping round.
  r.x = clamp16(x);
  r.y = clamp16(y);
  r.width = (uint16_t)std::min<int32_t>(w, 65535);
  r.height = (uint16_t)std::min<int32_t>(h, 65535);
  DzPath *path = gfx_pathrect(r, 0);
  plainfill(path, true, GFX_NONZERO, 0);
  gfx_releasepath(path);
}

// Takes over the path and releases it, which lets callers pass a newly made one straight in, null
// included. The rule matters only for plain fills: smooth ones go through fillpath, which is
// always even-odd.
void DzQuickDrawContext::drawshape(DzPath *path, bool fill, int rule) {
  if (!path)
    return;  // no memory: nothing drawn
  if (quality) {
    if (fill)
      fillpath(path);
    else if (dashedpen())
      dashedstroke(path);
    else
      drawpath(path);
  } else {
    plainfill(path, !fill, rule, fill ? 0 : penwidth());
  }
  gfx_releasepath(path);
}

// ---- Drawing operations ---------------------------------------------------

void DzQuickDrawContext::drawline(int16_t x1, int16_t y1, int16_t x2,
                                  int16_t y2) {
  if (quality)
    drawshape(gfx_pathline(x1, y1, x2, y2, 1), false, 0);
  else
    penline(x1, y1, x2, y2);
}

void DzQuickDrawContext::drawlines(const DzPoint *points, uint16_t count) {
  if (!points || !count)
    return;
  // Smooth lines go into one path and are painted in one pass; plain ones are painted line by line
  // through penline.
  if (quality) {
    drawshape(gfx_pathpolyline(points, count, 1), false, 0);
    return;
  }
  gfx_penlines(points, count,
               [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
                 penline(x1, y1, x2, y2);
               });
}

void DzQuickDrawContext::drawsegments(const DzSegment *segments,
                                      uint16_t count) {
  if (!segments || !count)
    return;
  // All the segments share one path here, while below each is a shape of its own.
  if (quality) {
    drawshape(gfx_pathsegments(segments, count, 1), false, 0);
    return;
  }
  for (uint16_t i = 0; i < count; i++)
    penline(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

namespace {

// Keeps the coverage a rasterisation paints in a grid of cells.
struct CoverGrid : DzSpanPainter {
  // The grid's area in context coordinates; y is the row being painted.
  int32_t y = 0, left = 0, top = 0, width = 0, height = 0;
  // Width times height values, row after row, owned by whoever set the grid up.
  uint16_t *cells = nullptr;
};

void gridbegin(DzSpanPainter *p, int32_t y) {
  static_cast<CoverGrid *>(p)->y = y;
}

void gridrow(DzSpanPainter *p, int32_t dy) {
  static_cast<CoverGrid *>(p)->y += dy;
}

// Spans are cut to the grid, and each value is stored, not added, so a cell keeps the last
// coverage painted on it.
void gridspan(DzSpanPainter *p, int32_t x0, int32_t x1, uint32_t coverage) {
  CoverGrid *g = static_cast<CoverGrid *>(p);
  int32_t row = g->y - g->top;
  if (row < 0 || row >= g->height)
    return;
  x0 = std::max(x0, g->left);
  x1 = std::min(x1, g->left + g->width);
  for (int32_t x = x0; x < x1; x++)
    g->cells[(size_t)row * g->width + (x - g->left)] =
        (uint16_t)std::min<uint32_t>(coverage, 0xffff);
}

// Nothing is left to finish, but a painter is called through all four functions.
void gridend(DzSpanPainter *) {}

// The pen's stroke w wide along the outline of the rect, as capsules; false
// when it cannot be made.
bool strokedrect(const DzRect &r, int32_t w, DzPolylines &capsules) {
  // The 1 lays the pen's centre line half a pixel inside the rectangle, as framecorners reckons
  // it.
  DzPath *path = gfx_pathrect(r, 1);
  DzPolylines lines;
  bool made = path && gfx_flattenstroke(path, lines) &&
              gfx_strokepolylines(lines, w, capsules);
  gfx_releasepath(path);
  return made;
}

}  // namespace

// Finds the first and last pixel column and row that each side of the frame touches; index 0 is
// left or top, 1 right or bottom. For x 10, width 20 and pen 2, L is 1344 and r 128, so the left
// side runs from 1216 to 1472: columns 9 to 11. The right side takes columns 28 to 30.
DzQuickDrawContext::FrameCorners
DzQuickDrawContext::framecorners(const DzRect &rect, int32_t w) {
  // The pen's centre lines and half its width, in 1/128 pixel.
  int32_t r = 64 * w;
  int32_t L = 128 * rect.x + 64, R = 128 * (rect.x + rect.width) - 64;
  int32_t T = 128 * rect.y + 64, B = 128 * (rect.y + rect.height) - 64;
  FrameCorners c;
  // The shift rounds down for negative positions too, where a division would round towards zero.
  // For odd pens the last column may only be touched at its edge; its coverage is then 0 and it is
  // skipped.
  c.cols[0][0] = (L - r) >> 7;
  c.cols[0][1] = (L + r) >> 7;
  c.cols[1][0] = (R - r) >> 7;
  c.cols[1][1] = (R + r) >> 7;
  c.rows[0][0] = (T - r) >> 7;
  c.rows[0][1] = (T + r) >> 7;
  c.rows[1][0] = (B - r) >> 7;
  c.rows[1][1] = (B + r) >> 7;
  return c;
}

// Keeps the coverage of the top and bottom bands of one small frame for the pen w. Larger frames
// can reuse it, because their corners look the same and the columns between them are all alike.
// False when it cannot be made.
bool DzQuickDrawContext::makeframesides(int32_t w) {
  if (framesides.pen == w)
    return true;
  // No pen while the cells are rewritten, so a failure part of the way leaves nothing that a later
  // call would take as good.
  framesides.pen = 0;
  // A frame wide and high enough that a column and a row lie between
  // its corners.
  DzRect t;
  // For pen 2 this is 12 by 12: the corners take columns -1 to 1 and 10 to 12, which leaves 2 to 9
  // between them.
  t.width = t.height = (uint16_t)(2 * w + 8);
  FrameCorners c = framecorners(t, w);
  int32_t width = c.cols[1][1] - c.cols[0][0] + 1;
  // Counted in 64 bits, so that a very wide pen exceeds the limit instead of wrapping below it.
  uint64_t edges = 4 * (2 * (uint64_t)gfx_strokesteps(w) + 4);
  if (edges * ((uint64_t)width + t.height + 2) >= GFX_CELLLIMIT)
    return false;
  DzPolylines capsules;
  if (!strokedrect(t, w, capsules))
    return false;
  // The top band, then the bottom one, each rasterised into cells of its own with the band as the
  // clip.
  for (int j = 0; j < 2; j++) {
    int32_t height = c.rows[j][1] - c.rows[j][0] + 1;
    framesides.cells[j].assign((size_t)width * height, 0);
    CoverGrid grid;
    grid.begin = gridbegin;
    grid.row = gridrow;
    grid.span = gridspan;
    grid.end = gridend;
    grid.left = c.cols[0][0];
    grid.top = c.rows[j][0];
    grid.width = width;
    grid.height = height;
    grid.cells = framesides.cells[j].data();
    DzRect band;
    band.x = (int16_t)c.cols[0][0];
    band.y = (int16_t)c.rows[j][0];
    band.width = (uint16_t)width;
    band.height = (uint16_t)height;
    gfx_rasterize(&grid, band, capsules, GFX_NONZERO);
  }
  // Kept so that smoothframe can match a real frame's columns to those of the small one.
  framesides.corners = c;
  framesides.left = c.cols[0][0];
  framesides.width = width;
  // Set last: from here on the cells count as valid for this pen.
  framesides.pen = w;
  return true;
}

// Draws a smooth, solid frame without stroking the whole outline: the top and bottom bands from
// stored coverage, the sides between them by arithmetic. True means the frame is dealt with, even
// if nothing showed; false leaves it to the general path.
bool DzQuickDrawContext::smoothframe(const DzRect &rect) {
  if (Dzgeneralpaths || emptyrect(rect))
    return false;
  int32_t w = penwidth(), r = 64 * w;
  FrameCorners corners = framecorners(rect, w);
  const int32_t(&cols)[2][2] = corners.cols;
  const int32_t(&rows)[2][2] = corners.rows;
  int32_t L = 128 * rect.x + 64, R = 128 * (rect.x + rect.width) - 64;
  // Opposite sides must not share a pixel, since each is painted by itself. At x 10, width 2 and
  // pen 2 the left side ends in column 11 and the right one starts in 10, so the frame goes the
  // general way.
  if (cols[0][1] >= cols[1][0] || rows[0][1] >= rows[1][0])
    return false;
  DzRect clip = drawclip();
  // A frame with more cells than the rasteriser takes is not drawn at all.
  uint64_t edges = 4 * (2 * (uint64_t)gfx_strokesteps(w) + 4);
  if (edges * ((uint64_t)clip.width + clip.height + 2) >= GFX_CELLLIMIT)
    return false;
  if (emptyrect(clip) || !painter())
    return true;
  if (makeframesides(w)) {
    // The rows of the top and the bottom side, corners included, as the
    // rasteriser painted them for the frame of this pen.
    const FrameCorners &t = framesides.corners;
    // The corners name the last pixel itself, so 1 is added to make the end exclusive like the
    // clip's.
    int32_t xa = std::max<int32_t>(cols[0][0], clip.x);
    int32_t xb = std::min<int32_t>(cols[1][1] + 1, clip.x + clip.width);
    for (int j = 0; j < 2 && xa < xb; j++) {
      int32_t ya = std::max<int32_t>(rows[j][0], clip.y);
      int32_t yb = std::min<int32_t>(rows[j][1] + 1, clip.y + clip.height);
      if (ya >= yb)
        continue;
      DzSpanPainter *p = painter();
      p->begin(p, ya);
      // row is called for each further line even if no span follows, or the painter's own row
      // would fall behind y.
      for (int32_t y = ya; y < yb; y++) {
        if (y > ya)
          p->row(p, 1);
        // Shifted so that it is indexed with the small frame's columns, which begin at
        // framesides.left, a negative number for pen 2.
        const uint16_t *cells = framesides.cells[j].data() +
                                (size_t)(y - rows[j][0]) * framesides.width -
                                framesides.left;
        // The left corner, column for column: at x 10 and pen 2, column 9 reads the small frame's
        // column -1.
        for (int32_t x = xa; x < xb && x <= cols[0][1]; x++)
          if (uint32_t k = cells[x - cols[0][0] + t.cols[0][0]])
            p->span(p, x, x + 1, k);
        // Between the corners the coverage does not change along the row, so the cell just past
        // the left corner stands for them all and one span paints the stretch.
        int32_t ma = std::max(cols[0][1] + 1, xa),
                mb = std::min(cols[1][0], xb);
        if (uint32_t k = cells[t.cols[0][1] + 1]; ma < mb && k)
          p->span(p, ma, mb, k);
        // The right corner, lined up by its own first column, so the length of the frame does not
        // matter.
        for (int32_t x = std::max(cols[1][0], xa); x < xb; x++)
          if (uint32_t k = cells[x - cols[1][0] + t.cols[1][0]])
            p->span(p, x, x + 1, k);
      }
      p->end(p);
    }
  } else {
    // The small frame could not be made, so this frame's own outline is stroked and rasterised,
    // still only in the two bands.
    DzPolylines capsules;
    if (!strokedrect(rect, w, capsules))
      return true;
    // The rows of the top and the bottom side, corners included, through
    // the rasteriser.
    for (int j = 0; j < 2; j++) {
      DzRect side = intersect(clip, clip.x, rows[j][0], clip.width,
                              rows[j][1] - rows[j][0] + 1);
      if (!emptyrect(side))
        gfx_rasterize(painter(), side, capsules, GFX_NONZERO);
    }
  }
  // Between them each pixel is covered by the left or the right side
  // alone: as much as the side's band overlaps it.
  int32_t x0 = clip.x, x1 = clip.x + clip.width;
  // Starts after the top band and stops before the bottom one, so no pixel is blended twice.
  int32_t y0 = std::max<int32_t>(rows[0][1] + 1, clip.y);
  int32_t y1 = std::min<int32_t>(rows[1][0], clip.y + clip.height);
  if (y0 >= y1)
    return true;
  DzSpanPainter *p = painter();
  p->begin(p, y0);
  for (int32_t y = y0; y < y1; y++) {
    if (y > y0)
      p->row(p, 1);
    for (int i = 0; i < 2; i++) {
      int32_t centre = i ? R : L;
      for (int32_t x = std::max(cols[i][0], x0); x <= cols[i][1] && x < x1;
           x++) {
        // The overlap of side and pixel in 1/128 pixel, doubled to make coverage and held to 255.
        // With the side from 1216 to 1472, columns 9 and 11 overlap by 64 and get 128; column 10
        // overlaps by 128 and gets 255.
        int32_t a = std::max(centre - r, 128 * x);
        int32_t b = std::min(centre + r, 128 * x + 128);
        uint32_t k = (uint32_t)std::min(255, 2 * std::max(0, b - a));
        if (k)
          p->span(p, x, x + 1, k);
      }
    }
  }
  p->end(p);
  return true;
}

void DzQuickDrawContext::drawrect(const DzRect &rect) {
  if (quality) {
    // smoothframe does its drawing inside this test, so dashes have to be ruled out first; it only
    // knows solid sides.
    if (dashedpen() || !smoothframe(rect))
      drawshape(gfx_pathrect(rect, 1), false, 0);
    return;
  }
  // The plain frame arrives as rectangles, and penrect fills each of them as whole pixels.
  gfx_penframe(rect, penwidth(),
               [this](int32_t x, int32_t y, int32_t w, int32_t h) {
                 penrect(x, y, w, h);
               });
}

void DzQuickDrawContext::fillrect(const DzRect &rect) {
  // When solidrect declines, because the style is not solid, the fill goes on to the path at the
  // end.
  if (!quality && solidrect(rect.x, rect.y, rect.width, rect.height, false))
    return;
  if (quality && !Dzgeneralpaths) {
    // Its edges lie on pixel edges: every pixel inside is wholly covered.
    DzRect c = intersect(drawclip(), rect.x, rect.y, rect.width, rect.height);
    DzSpanPainter *p = emptyrect(c) ? nullptr : painter();
    if (p) {
      p->begin(p, c.y);
      for (int32_t y = c.y; y < c.y + c.height; y++) {
        if (y > c.y)
          p->row(p, 1);
        p->span(p, c.x, c.x + c.width, 255);
      }
      p->end(p);
    }
    return;
  }
  drawshape(gfx_pathrect(rect, 0), true, GFX_NONZERO);
}

void DzQuickDrawContext::fillrects(const DzRect *rects, uint16_t count) {
  for (uint16_t i = 0; rects && i < count; i++)
    fillrect(rects[i]);
}

void DzQuickDrawContext::fillpolygon(const DzPoint *points, uint16_t count) {
  // Fewer than three points enclose no area. By the even-odd rule a polygon that crosses itself
  // has holes where it covers twice, like the middle of a five-pointed star.
  if (!points || count < 3)
    return;
  drawshape(gfx_pathpolygon(points, count, quality ? 1 : 0), true, GFX_EVENODD);
}

// Plain frames of curves stroke a path on the pen's centre line: half a
// pixel in for odd widths, on the pixel edge for even ones.
void DzQuickDrawContext::drawroundrect(const DzRect &rect, uint16_t corner) {
  // The low bit of the width picks the centre line: a pen of 3 gives 1, a pen of 4 gives 0.
  drawshape(gfx_pathroundrect(rect, corner, quality ? 1 : penwidth() & 1),
            false, 0);
}

void DzQuickDrawContext::fillroundrect(const DzRect &rect, uint16_t corner) {
  drawshape(gfx_pathroundrect(rect, corner, 0), true, GFX_NONZERO);
}

namespace {

// Points each path command takes.
int commandpoints(uint8_t c) {
  // Any other command carries no points. joinpaths steps through the points by these counts, so
  // they have to agree with how paths are written.
  return c == PATH_MOVE || c == PATH_LINE ? 1
         : c == PATH_QUAD                 ? 2
         : c == PATH_CUBIC                ? 3
                                          : 0;
}

// The subpaths of a and then of b in one new path (none without memory);
// both are released.
DzPath *joinpaths(DzPath *a, DzPath *b) {
  DzPath *parts[2] = {a, b};
  // The first pass only counts, since the new path is made with room for exactly these commands
  // and points.
  uint32_t ncommands = 0, npoints = 0;
  for (DzPath *p : parts)
    for (uint32_t i = 0;
         p && i < p->commandcapacity && p->commands[i] != PATH_END; i++) {
      ncommands++;
      npoints += commandpoints(p->commands[i]);
    }
  // If either path is missing there is no result, but the other one is still released below.
  DzPath *joined = a && b ? gfx_newpath(ncommands, npoints) : nullptr;
  if (joined) {
    DzPathWriter w(joined);
    for (DzPath *p : parts) {
      // Two integers make a point, so pt moves on by 2 for each.
      const int32_t *pt = p->points;
      for (uint32_t i = 0; i < p->commandcapacity && p->commands[i] != PATH_END;
           i++) {
        *w.command++ = p->commands[i];
        for (int k = commandpoints(p->commands[i]); k > 0; k--, pt += 2)
          w.add(pt[0], pt[1]);
      }
    }
    // The copying stops before each path's own end mark, or a reader would stop after the first
    // path; this writes the one end for both.
    w.end();
  }
  gfx_releasepath(a);
  gfx_releasepath(b);
  return joined;
}

}  // namespace

void DzQuickDrawContext::drawarc(const DzRect &rect, uint16_t start,
                                 uint16_t angle) {
  if (!quality && angle >= 360 && penwidth() > 1) {
    // The classic frame of an oval: the pen runs inside the oval grown by
    // half its width, so the frame is the ring between that oval and the
    // one inset by the pen. (A one-pixel ring loses its thin diagonals to
    // whole pixels: that frame is stroked on its centre line.)
    int32_t w = penwidth(), h = w / 2;
    // For x 10, width 20 and pen 4, h is 2: outer is x 8, width 24, and inner x 12, width 16,
    // which leaves a ring 4 wide on each side.
    DzRect outer, inner;
    outer.x = clamp16(rect.x - h);
    outer.y = clamp16(rect.y - h);
    outer.width = (uint16_t)std::min<int32_t>(rect.width + 2 * h, 65535);
    outer.height = (uint16_t)std::min<int32_t>(rect.height + 2 * h, 65535);
    // No hole is left inside the pen, so the whole outer oval is filled; this also keeps the inner
    // sizes from going below zero.
    if (outer.width <= 2 * w || outer.height <= 2 * w) {
      drawshape(gfx_pathsector(outer, 0, 360, 0), true, GFX_NONZERO);
      return;
    }
    inner.x = clamp16(outer.x + w);
    inner.y = clamp16(outer.y + w);
    inner.width = (uint16_t)(outer.width - 2 * w);
    inner.height = (uint16_t)(outer.height - 2 * w);
    DzPath *ring = joinpaths(gfx_pathsector(outer, 0, 360, 0),
                             gfx_pathsector(inner, 0, 360, 0));
    if (ring) {
      // By even-odd the inner oval is enclosed twice and stays empty. plainfill does not release
      // the path, so it is done here.
      plainfill(ring, true, GFX_EVENODD, 0);
      gfx_releasepath(ring);
    }
    return;
  }
  drawshape(gfx_patharc(rect, start, angle, quality ? 1 : penwidth() & 1),
            false, 0);
}

void DzQuickDrawContext::drawsector(const DzRect &rect, uint16_t start,
                                    uint16_t angle) {
  // Strokes the outline of the sector that fillarc fills.
  drawshape(gfx_pathsector(rect, start, angle, quality ? 1 : penwidth() & 1),
            false, 0);
}

void DzQuickDrawContext::fillarc(const DzRect &rect, uint16_t start,
                                 uint16_t angle) {
  drawshape(gfx_pathsector(rect, start, angle, 0), true, GFX_NONZERO);
}

// Always blends coverage, whatever quality says, and leaves the path to its owner; drawshape
// releases it after calling here.
void DzQuickDrawContext::drawpath(const DzPath *path) {
  DzRect clip = drawclip();
  DzSpanPainter *p = painter();
  if (p && !emptyrect(clip))
    gfx_strokepath(path, p, clip, penwidth());
}

// Even-odd, so a subpath inside another makes a hole whichever way it runs. The path is not
// released.
void DzQuickDrawContext::fillpath(const DzPath *path) {
  DzRect clip = drawclip();
  DzSpanPainter *p = painter();
  if (p && !emptyrect(clip))
    gfx_fillpath(path, p, clip, GFX_EVENODD);
}

// ---- Text -----------------------------------------------------------------

namespace {

constexpr uint32_t LANES = 0x00ff00ff;

// div255(p x f) of each channel, two channels at a time.
inline uint32_t scalepixel(uint32_t p, uint32_t f) {
  // Each 16-bit lane holds at most 255 * 255 + 128 = 65153, and the next step adds at most 254, so
  // nothing carries into the other channel. Channel 200 times 128 gives 25600, which comes out as
  // 100.
  uint32_t rb = (p & LANES) * f + 0x00800080;
  uint32_t ag = ((p >> 8) & LANES) * f + 0x00800080;
  rb = ((rb + ((rb >> 8) & LANES)) >> 8) & LANES;
  ag = ((ag + ((ag >> 8) & LANES)) >> 8) & LANES;
  return rb | ag << 8;
}

}  // namespace

int32_t DzQuickDrawContext::textwidth(DzFont *f, const char *text,
                                      uint16_t length) {
  return font_textwidth(f, text, length);
}

// Here x is where the pen starts and y is the baseline. A null f means the context's own font. The
// glyphs are blended straight into the layer's surface; its ink and opacity are not applied here.
void DzQuickDrawContext::drawtext(int16_t x, int16_t y, const char *text,
                                  uint16_t length, DzFont *f, bool opaque) {
  if (!f)
    f = font;
  DzRect clip = drawclip();
  if (!f || !text || !length || emptyrect(clip))
    return;
  DzSurface *s = layer->surface;
  int32_t cx0 = clip.x, cy0 = clip.y;
  int32_t cx1 = cx0 + clip.width, cy1 = cy0 + clip.height;
  int16_t ascent = (int16_t)f->ascent, descent = (int16_t)f->descent;
  // The paper goes down for the whole text before any glyph, so a glyph that overhangs its
  // neighbour is not wiped out. With y 20, ascent 12 and descent 4 it covers rows 8 to 23.
  if (opaque) {
    DzRect box = intersect(clip, x, y - ascent, font_textwidth(f, text, length),
                           ascent + descent);
    uint32_t paper = gfx_colourword(background);
    for (int32_t r = box.y; r < box.y + box.height; r++) {
      uint32_t *row = s->row(r - layer->originy) - layer->originx;
      std::fill(row + box.x, row + box.x + box.width, paper);
    }
  }
  // Each glyph's coverage blends the colour in as the solid painter does;
  // under a stippled fill style (greyed text) only the stipple's pixels.
  uint32_t colour = gfx_colourword(foreground);
  bool stippled = (fillstyle == DZ_FILL_STIPPLED ||
                   fillstyle == DZ_FILL_OPAQUESTIPPLED) &&
                  pattern == nullptr;
  int32_t pen = x;
  // The pen may run up to one font size past the clip, since a glyph whose left is negative can
  // still reach back into view.
  for (uint32_t at = 0; at < length && pen < cx1 + f->size;) {
    // In a Unicode font a character may take several bytes, so font_nextchar moves at itself;
    // otherwise each byte is one glyph.
    const DzGlyph *g = f->unicode
                           ? font_glyph(f, font_nextchar(f, text, length, &at))
                           : font_romanglyph(f, (uint8_t)text[at++]);
    // A glyph that cannot be had ends the text here; what was drawn before it stays.
    if (!g)
      return;
    int32_t gx = pen + g->left, gy = y - g->top;
    pen += g->advance;
    int32_t x0 = std::max(gx, cx0), x1 = std::min(gx + g->width, cx1);
    int32_t y0 = std::max(gy, cy0), y1 = std::min(gy + g->rows, cy1);
    for (int32_t r = y0; r < y1; r++) {
      const uint8_t *cov = g->coverage.data() + (size_t)(r - gy) * g->width;
      uint32_t *row = s->row(r - layer->originy) - layer->originx;
      // Counted from the layer's origin like the grey of fills; 0xff lets every pixel through.
      uint8_t bits = stippled ? graybits[(r - layer->originy) & 7] : 0xff;
      for (int32_t c = x0; c < x1; c++) {
        uint32_t k = cov[c - gx];
        if (!((bits >> (7 - ((c - layer->originx) & 7))) & 1))
          continue;
        // Full coverage just stores the colour. For partial coverage the weights k and 255 - k add
        // up to 255, so the sum of the two scaled pixels cannot carry from one channel into the
        // next.
        if (k == 255)
          row[c] = colour;
        else if (k)
          row[c] = scalepixel(row[c], 255 - k) + scalepixel(colour, k);
      }
    }
  }
}

// ---- Images ---------------------------------------------------------------

void DzQuickDrawContext::drawimage(DzBitmap *mask, DzBitmap *alpha,
                                   DzDrawable *maskpixmap, DzDrawable *image,
                                   int16_t sx, int16_t sy, uint16_t width,
                                   uint16_t height, int16_t dx, int16_t dy) {
  DzPatternPixels src;
  if (!image || !pixmappixels(image, src))
    return;
  // Limit to the clip and to the source pixels, then combine row by row
  // through the ink of the current group.
  DzRect dest;
  dest.x = dx;
  dest.y = dy;
  dest.width = width;
  dest.height = height;
  // Source pixel sx,sy lands on dx,dy, so the source as a whole starts at dx - sx: with sx 5 and
  // dx 100 its column 0 lies at 95. The second cut keeps to the part asked for.
  DzRect c = intersect(drawclip(), dx - sx, dy - sy, src.width, src.height);
  c = intersect(c, dest.x, dest.y, dest.width, dest.height);
  if (emptyrect(c))
    return;
  // Follows whatever the clip took off the left and top: if c starts at 103 in that example,
  // reading begins at source column 5 + 103 - 100 = 8.
  int32_t ox = sx + c.x - dx, oy = sy + c.y - dy;  // first source pixel
  // Without maskpixmap neither the mask nor the alpha is used, even when they are given.
  bool masked = maskpixmap && mask && mask->data;
  bool withalpha = alpha && alpha->data;
  std::vector<uint32_t> buffer;
  try {
    // The masks are applied to a copy, so the image stays as it was and the ink gets finished
    // pixels.
    buffer.resize((size_t)c.width * c.height);
  } catch (const std::bad_alloc &) {
    return;  // no memory: nothing drawn
  }
  for (int32_t y = 0; y < c.height; y++) {
    // The source stride is in bytes, so the row is found before the cast back to pixels.
    const uint32_t *s = (const uint32_t *)((const char *)src.pixels +
                                           (intptr_t)(oy + y) * src.stride) +
                        ox;
    uint32_t *d = buffer.data() + (intptr_t)y * c.width;
    const uint8_t *mrow =
        masked ? mask->data + (intptr_t)(oy + y) * mask->bytesperrow : nullptr;
    const uint8_t *arow = withalpha && maskpixmap
                              ? alpha->data +
                                    (intptr_t)(oy + y) * alpha->bytesperrow
                              : nullptr;
    for (int32_t x = 0; x < c.width; x++) {
      uint32_t p = s[x];
      int32_t mx = ox + x;
      // A clear mask bit wins over any alpha and makes the pixel transparent. With alpha the pixel
      // is premultiplied by it; with the mask alone it becomes opaque. With neither it keeps its
      // own top byte.
      if (mrow && !((mrow[mx >> 3] >> (7 - (mx & 7))) & 1))
        p = 0;
      else if (arow)
        gfx_premultiplyrows(&p, 0, &p, 0, arow + mx, 0, 1, 1);
      else if (mrow)
        p |= 0xff000000u;
      d[x] = p;
    }
  }
  DzSurface *ls = layer->surface;
  const DzInkCombine *table = layer->flags & DZ_LAYER_ALPHA
                                  ? Dzinkcombiners
                                  : Dzinkcombinersopaque;
  table[layer->ink](ls->row(c.y - layer->originy) + (c.x - layer->originx),
                    ls->stride(), buffer.data(), c.width * 4, c.width, c.height,
                    layer->opacity);
}

void DzQuickDrawContext::drawpixmap(DzDrawable *fullpixmap, DzDrawable *pixmap,
                                    int16_t sx, int16_t sy, uint16_t width,
                                    uint16_t height, int16_t dx, int16_t dy,
                                    uint16_t shownwidth, uint16_t shownheight,
                                    uint16_t fullwidth, uint16_t fullheight) {
  // Only the part, its size and its destination count; the full pixmap and the shown and full
  // sizes are not used.
  drawimage(nullptr, nullptr, nullptr, pixmap, sx, sy, width, height, dx, dy);
}

void DzQuickDrawContext::copypixmap(DzDrawable *pixmap, int16_t dx, int16_t dy,
                                    int16_t sx, int16_t sy, uint16_t width,
                                    uint16_t height) {
  DzPatternPixels src;
  if (!pixmap || !pixmappixels(pixmap, src))
    return;
  // Pixels are copied as they are, top byte included: no ink, opacity or mask takes part, only the
  // clip and the bounds of the source.
  DzRect c = intersect(drawclip(), dx - sx, dy - sy, src.width, src.height);
  c = intersect(c, dx, dy, width, height);
  DzSurface *ls = layer->surface;
  for (int32_t y = 0; y < c.height; y++) {
    const uint32_t *s = (const uint32_t *)((const char *)src.pixels +
                                           (intptr_t)(sy + c.y - dy + y) *
                                               src.stride) +
                        (sx + c.x - dx);
    std::copy(s, s + c.width,
              ls->row(c.y + y - layer->originy) + (c.x - layer->originx));
  }
}

// ---- Pixels ---------------------------------------------------------------

void gfx_premultiplyrows(uint32_t *dst, int32_t dststride, const uint32_t *src,
                         int32_t srcstride, const uint8_t *alpha,
                         int32_t alphastride, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y++) {
    // Pixel strides are in bytes and rounded down to a multiple of 4, so each row starts on a
    // whole pixel. The alpha rows hold one byte per pixel and use their stride as given.
    uint32_t *d = (uint32_t *)((char *)dst + (intptr_t)y * (dststride & ~3));
    const uint32_t *s = (const uint32_t *)((const char *)src +
                                           (intptr_t)y * (srcstride & ~3));
    const uint8_t *a = alpha + (intptr_t)y * alphastride;
    for (int32_t x = 0; x < width; x++) {
      // Both values are read before the pixel is written, so dst and src may be the same rows, as
      // applymask has them.
      uint32_t m = a[x], p = s[x];
      if (m == 0) {
        d[x] = 0;
      } else if (m == 255) {
        d[x] = p | 0xff000000u;
      } else {
        // The source's own top byte is ignored and m becomes the alpha: red 200 under m 128 is
        // stored as 100.
        uint32_t r = gfx_div255(((p >> 16) & 0xff) * m);
        uint32_t g = gfx_div255(((p >> 8) & 0xff) * m);
        uint32_t b = gfx_div255((p & 0xff) * m);
        d[x] = m << 24 | r << 16 | g << 8 | b;
      }
    }
  }
}

// Mask and limits both start at the context's point 0,0, and pixels outside the limits are left
// alone. With a limit of 100 and a mask 60 wide, columns 0 to 59 take the mask's values as their
// alpha and 60 to 99 are cleared.
void DzQuickDrawContext::applymask(const DzAlphaMask *mask, uint32_t widthlimit,
                                   uint32_t heightlimit) {
  if (!mask || !mask->data)
    return;
  DzSurface *s = layer->surface;
  // Held to what a 16-bit position can reach, which also keeps large unsigned limits from turning
  // negative.
  int32_t lw = (int32_t)std::min<uint32_t>(widthlimit, 32767);
  int32_t lh = (int32_t)std::min<uint32_t>(heightlimit, 32767);
  DzRect area = intersect(drawclip(), 0, 0, lw, lh);
  if (emptyrect(area))
    return;
  // Within the limits: pixels the mask covers are multiplied by it, the
  // rest cleared.
  int32_t mw = (int32_t)std::min<uint32_t>(mask->width, 32767);
  int32_t mh = (int32_t)std::min<uint32_t>(mask->height, 32767);
  DzRect in = intersect(area, 0, 0, mw, mh);
  for (int32_t y = area.y; y < area.y + area.height; y++) {
    uint32_t *row = s->row(y - layer->originy) - layer->originx;
    bool inrow = !emptyrect(in) && y >= in.y && y < in.y + in.height;
    // On rows the mask does not reach, both ends lie at the area's right edge, so the first fill
    // clears the whole row and the second has nothing to do.
    int32_t x0 = inrow ? in.x : area.x + area.width;
    int32_t x1 = inrow ? in.x + in.width : area.x + area.width;
    std::fill(row + area.x, row + x0, 0u);
    if (inrow)
      gfx_premultiplyrows(row + x0, 0, row + x0, 0,
                          mask->data + (intptr_t)y * mask->bytesperrow + x0, 0,
                          x1 - x0, 1);
    std::fill(row + x1, row + area.x + area.width, 0u);
  }
}

DzRegion DzQuickDrawContext::getmaskregion() {
  DzRegion region = Dzscreen->createregion();
  if (!region)
    return nullptr;
  // The runs of painted pixels of each row; rows with the same runs go in
  // together, one rectangle per run.
  DzSurface *s = layer->surface;
  std::vector<int32_t> runs, previous;
  int32_t since = 0;
  // Runs one row past the end: that row has no runs, so it differs from any painted row before it
  // and the last rectangles are added.
  for (int32_t y = 0; y <= s->height(); y++) {
    runs.clear();
    const uint32_t *row = y < s->height() ? s->row(y) : nullptr;
    for (int32_t x = 0; row && x < s->width();) {
      if (!(row[x] >> 24)) {
        x++;
        continue;
      }
      // A run is kept as its first column and the column after its last; a pixel belongs to it
      // when its alpha is not zero.
      int32_t start = x;
      while (x < s->width() && row[x] >> 24)
        x++;
      runs.push_back(start);
      runs.push_back(x);
    }
    // The same runs as the row above: since stays put and the rectangles simply grow taller.
    if (runs == previous)
      continue;
    // The runs held from row since up to y - 1. Runs 2,5 from row 3, ended by a different row 7,
    // give a rectangle 3 wide and 4 high at 2,3, moved by the origin into context coordinates.
    for (size_t i = 0; i < previous.size(); i += 2) {
      DzRect r;
      r.x = clamp16(previous[i] + layer->originx);
      r.y = clamp16(since + layer->originy);
      r.width = (uint16_t)(previous[i + 1] - previous[i]);
      r.height = (uint16_t)(y - since);
      region = Dzscreen->addrecttoregion(region, r);
    }
    previous.swap(runs);
    since = y;
  }
  return region;
}

// Describes the current layer's pixels in place, without copying them: changes made through data
// show at once, and the pointer is good only while that layer lasts. Row 0 is the surface's first
// row, not the context's.
DzBitmap *DzQuickDrawContext::lockpixels() {
  DzSurface *s = layer->surface;
  DzBitmap *b = new (std::nothrow) DzBitmap;
  if (!b)
    return nullptr;
  b->width = (uint16_t)s->width();
  b->height = (uint16_t)s->height();
  b->data = (uint8_t *)s->pixels();
  b->depth = 32;
  b->bitsperpixel = 32;
  b->bytesperrow = (uint32_t)s->stride();
  b->colorwords[0] = b->colorwords[1] = b->colorwords[2] = 255;
  return b;
}

// Nothing has to be written back, since the pixels were never copied.
void DzQuickDrawContext::unlockpixels(DzBitmap *bitmap) { delete bitmap; }

// Empties the whole surface of the current layer to transparent black; clip and origin play no
// part.
void DzQuickDrawContext::clear() { layer->surface->fill(0); }

void DzQuickDrawContext::drawpict(const uint8_t *picture, uint32_t size,
                                  const DzRect &dest, const DzRect &clip) {
  // The player calls this context's own operations, so the picture follows quality and the current
  // layer. Colours and fill style have to be set again afterwards by a caller that needs them.
  gfx_playpicture(this, picture, size, dest, clip);
}
