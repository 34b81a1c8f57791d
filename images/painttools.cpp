// The paint tools on an image: a press, the moves and the release of the
// pointer paint into the image's pixmaps (the picture and its 1-bit mask)
// through drawing contexts of the display, so shapes come from the same
// rasteriser as every other drawing. Strokes of the brush, eraser and spray
// stamp a shape into a 1-bit stroke bitmap first, as the bucket fills one;
// the stroke is then laid on the pixels. Every action records the pixmaps
// before it as the one paint undo record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "images/bitmapops.h"
#include "images/brushes.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/util_points.h"
#include "interpreter/util_rect.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/undo.h"

namespace {

enum : uint16_t { MOD_SHIFT = 1, MOD_COMMAND = 2, MOD_OPTION = 4 };
constexpr uint32_t WHITE = 0xffffffffu;

// Painting state: one image paints at a time.
struct DzPaintState {
  DzImage *editing = nullptr;
  // Copies of the pixmaps a rubber-band shape is drawn over again at each
  // move.
  DzDrawable *basemask = nullptr, *baseimage = nullptr;
  DzBitmap *stroke = nullptr;
  std::vector<DzPoint> points;     // polygon and curve vertices (image)
  DzRect shaperect;                // image coordinates
  int16_t startx = 0, starty = 0;  // start point of a shape (card)
  int16_t lastx = 0, lasty = 0;    // previous point of a stroke (card)
  bool erase = false;              // the third button paints white
  DzImage *undoimage = nullptr;
  DzDrawable *undomask = nullptr, *undopixels = nullptr;
};
}  // namespace

// The paint tools' state: the image being painted, the rubber-band
// copies and the undo pixels. Kept by resets, as the images it names are.
#define PAINTTOOLS_PRIVATE(V, O, K) K(DzPaintState, Dzpaintstate, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(painttools, DZ_GLOBALS_NONE, PAINTTOOLS_PRIVATE,
                               nullptr)

namespace {

void freebase() {
  Dzscreen->freepixmap(Dzpaintstate.basemask);
  Dzscreen->freepixmap(Dzpaintstate.baseimage);
}

// Half the pen's width and one more: how far a stroke reaches past its
// points.
int16_t penreach() {
  return (int16_t)((Dzlinesize == 0 ? 1 : Dzlinesize) / 2 + 1);
}

bool isshape(uint16_t tool) {
  return tool == PT_LINE || tool == PT_OVAL || tool == PT_RECTANGLE ||
         tool == PT_REGULAR_POLYGON || tool == PT_ROUND_RECT;
}

// The pen of a shape. On the mask the pen is opaque black, or while
// erasing white (transparent); on the picture the pen colour or pattern,
// with the option key the brush, or while erasing white.
void setpen(DzDrawContext *dc, bool mask, bool closed) {
  uint16_t style = 1;
  if (!Dzdashes.empty()) {
    dc->setdashes(0, Dzdashes.data(), (uint16_t)Dzdashes.size());
    style = DZ_LINE_DASHED;
  }
  uint16_t width = Dzlinesize == 0 ? 1 : Dzlinesize;
  if (Dzroundends)
    dc->setlineatts(width, style, 1, 0);
  else
    dc->setlineatts(width, style, 2, closed ? 1 : 2);
  if (Dzpaintstate.erase || mask) {
    dc->setforeground(Dzpaintstate.erase ? DzDrawContext::Dzwhitecolour
                                         : DzDrawContext::Dzblackcolour);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    return;
  }
  if (Dzmodifierstate & MOD_OPTION)
    brush_setfill(dc, false);
  else
    brush_setfill(dc, true);
}

// The fill of a filled shape: opaque on the mask, the brush on the picture
// (white while erasing).
void setfill(DzDrawContext *dc, bool mask) {
  if (Dzpaintstate.erase || mask) {
    dc->setforeground(Dzpaintstate.erase ? DzDrawContext::Dzwhitecolour
                                         : DzDrawContext::Dzblackcolour);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    return;
  }
  brush_setfill(dc, false);
}

DzRect imagerect(DzImage &image) { return DzImagePaint::bounds(image); }

// ---- shapes -----------------------------------------------------------------

// The end point of a shape from the mouse: snapped to the grid; with shift
// a line keeps to multiples of 360 / slices degrees and other shapes
// become squares.
void shapeend(bool line, int32_t &ex, int32_t &ey) {
  ex = util_snap_to_grid(Dzmousex);
  ey = util_snap_to_grid(Dzmousey);
  if (!(Dzmodifierstate & MOD_SHIFT))
    return;
  int32_t dx = ex - Dzpaintstate.startx, dy = ey - Dzpaintstate.starty;
  if (line) {
    double step = 360.0 / (Dzslices == 0 ? 16 : Dzslices);
    double angle = atan2(-(double)dy, (double)dx) * 180 / M_PI;
    double dir = floor((angle + step / 2) / step) * step * M_PI / 180;
    double dist = sqrt((double)dx * dx + (double)dy * dy);
    ex = Dzpaintstate.startx + (int32_t)(dist * cos(dir));
    ey = Dzpaintstate.starty - (int32_t)(dist * sin(dir));
  } else {
    int32_t side = std::min(std::abs(dx), std::abs(dy));
    ex = Dzpaintstate.startx + (dx < 0 ? -side : side);
    ey = Dzpaintstate.starty + (dy < 0 ? -side : side);
  }
}

void startshape(DzImage &image) {
  DzImagePaint::stateof(image) |= S_POLYGON;
  Dzpaintstate.startx = (int16_t)util_snap_to_grid(Dzmousex);
  Dzpaintstate.starty = (int16_t)util_snap_to_grid(Dzmousey);
  DzPoint at = DzImagePaint::toimage(image, Dzpaintstate.startx,
                                     Dzpaintstate.starty);
  Dzpaintstate.shaperect = util_make_rect(at.x, at.y, 1, 1);
  DzImagePaint::keepcopy(image, Dzpaintstate.basemask, Dzpaintstate.baseimage);
}

// Puts back the pixels under the old shape and spans the new one; the
// area to redraw (image coordinates) covers both.
DzRect shapebounds(DzImage &image, bool line, int32_t &sx, int32_t &sy,
                   int32_t &ex, int32_t &ey) {
  shapeend(line, ex, ey);
  sx = Dzpaintstate.startx;
  sy = Dzpaintstate.starty;
  if (Dzcentered) {
    sx = 2 * Dzpaintstate.startx - ex;
    sy = 2 * Dzpaintstate.starty - ey;
  }
  DzPoint s = DzImagePaint::toimage(image, sx, sy);
  DzPoint e = DzImagePaint::toimage(image, ex, ey);
  sx = s.x;
  sy = s.y;
  ex = e.x;
  ey = e.y;
  DzRect old = Dzpaintstate.shaperect;
  Dzpaintstate.shaperect = util_rect_from_corners(s.x, s.y, e.x, e.y);
  DzRect area = util_inset_rect(util_union_rects(old, Dzpaintstate.shaperect),
                                (int16_t)-penreach());
  area.width++;
  area.height++;
  area = util_intersect_rects(area, imagerect(image));
  DzImagePaint::putback(image, Dzpaintstate.basemask, Dzpaintstate.baseimage,
                        area);
  return area;
}

// Vertices of the regular polygon from the start point to the end point.
void regularpoints(int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
  double r = sqrt((double)(ex - sx) * (ex - sx) +
                  (double)(ey - sy) * (ey - sy));
  double a = (ex == sx && ey == sy)
                 ? 0
                 : atan2((double)(ey - sy), (double)(ex - sx));
  uint16_t n = std::max<uint16_t>(Dzpolysides, 3);
  Dzpaintstate.points.assign(n + 1, DzPoint());
  for (uint16_t i = 0; i < n; i++) {
    double t = a + i * 2 * M_PI / n;
    Dzpaintstate.points[i].x = (int16_t)(i == 0 ? ex
                                                : sx + (int32_t)(r * cos(t)));
    Dzpaintstate.points[i].y = (int16_t)(i == 0 ? ey
                                                : sy + (int32_t)(r * sin(t)));
  }
  Dzpaintstate.points[n] = Dzpaintstate.points[0];
}

// Draws the tool's shape at the mouse over the restored pixels; the area
// changed (image coordinates).
DzRect drawshape(DzImage &image, uint16_t tool) {
  int32_t sx, sy, ex, ey;
  bool line = tool == PT_LINE || tool == PT_REGULAR_POLYGON;
  DzRect area = shapebounds(image, line, sx, sy, ex, ey);
  if (tool == PT_REGULAR_POLYGON) {
    // The polygon turns about the pressed point.
    DzPoint centre = DzImagePaint::toimage(image, Dzpaintstate.startx,
                                           Dzpaintstate.starty);
    sx = centre.x;
    sy = centre.y;
    regularpoints(sx, sy, ex, ey);
    int32_t l = sx, t = sy, r = sx, b = sy;
    for (const DzPoint &p : Dzpaintstate.points) {
      l = std::min<int32_t>(l, p.x);
      t = std::min<int32_t>(t, p.y);
      r = std::max<int32_t>(r, p.x);
      b = std::max<int32_t>(b, p.y);
    }
    DzRect old = area;
    Dzpaintstate.shaperect = util_make_rect(l, t, r - l + 1, b - t + 1);
    area = util_intersect_rects(
        util_union_rects(
            old, util_inset_rect(Dzpaintstate.shaperect, (int16_t)-penreach())),
        imagerect(image));
  }
  DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
    const DzRect &r = Dzpaintstate.shaperect;
    switch (tool) {
    case PT_LINE:
      setpen(dc, mask, false);
      dc->drawline((int16_t)sx, (int16_t)sy, (int16_t)ex, (int16_t)ey);
      break;
    case PT_RECTANGLE:
      if (Dzfilled) {
        setfill(dc, mask);
        dc->fillrect(r);
      }
      setpen(dc, mask, true);
      dc->drawrect(r);
      break;
    case PT_OVAL:
      if (Dzfilled) {
        setfill(dc, mask);
        dc->fillarc(r, Dzstartangle, Dzarcangle);
      }
      setpen(dc, mask, true);
      dc->drawarc(r, Dzstartangle, Dzarcangle);
      break;
    case PT_ROUND_RECT: {
      std::vector<DzPoint> pts;
      util_roundrect_points(pts, r, Dzroundradius);
      if (Dzfilled) {
        setfill(dc, mask);
        dc->fillpolygon(pts.data(), (uint16_t)pts.size());
      }
      setpen(dc, mask, true);
      dc->drawlines(pts.data(), (uint16_t)pts.size());
      break;
    }
    case PT_REGULAR_POLYGON:
      if (Dzfilled) {
        setfill(dc, mask);
        dc->fillpolygon(Dzpaintstate.points.data(),
                        (uint16_t)Dzpaintstate.points.size());
      }
      setpen(dc, mask, true);
      dc->drawlines(Dzpaintstate.points.data(),
                    (uint16_t)Dzpaintstate.points.size());
      break;
    default:
      break;
    }
  });
  return area;
}

// ---- polygons and curves ----------------------------------------------------

void drawsegment(DzImage &image, DzPoint a, DzPoint b) {
  DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
    setpen(dc, mask, false);
    dc->drawline(a.x, a.y, b.x, b.y);
  });
}

DzRect segmentarea(DzPoint a, DzPoint b) {
  DzRect r = util_rect_from_corners(a.x, a.y, b.x, b.y);
  return util_inset_rect(r, (int16_t)-penreach());
}

DzPoint mousepoint(DzImage &image) {
  return DzImagePaint::toimage(image, Dzmousex, Dzmousey);
}

size_t maxpoints() {
  uint16_t m = Dzscreen->getmaxpoints();
  return m == 0 ? 65535 : m;
}

// Closes (when filled) and fills the outline, then draws it with the pen.
void finishpolygon(DzImage &image) {
  std::vector<DzPoint> &pts = Dzpaintstate.points;
  if (Dzfilled && pts.size() > 2) {
    if (pts.back().x != pts.front().x || pts.back().y != pts.front().y)
      pts.push_back(pts.front());
    DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
      setfill(dc, mask);
      dc->fillpolygon(pts.data(), (uint16_t)pts.size());
    });
  }
  if (pts.size() > 1)
    DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
      setpen(dc, mask, Dzfilled);
      dc->drawlines(pts.data(), (uint16_t)pts.size());
    });
  pts.clear();
}

// ---- strokes ----------------------------------------------------------------

// Within the area, the stroke's pixels become opaque and take the brush
// (paint) or transparent and white (erase); other pixels stay.
void applystroke(DzImage &image, const DzRect &area, bool erase) {
  if (area.width == 0 || area.height == 0 || Dzpaintstate.stroke == nullptr)
    return;
  DzBitmap *pixels = Dzscreen->getimage(DzImagePaint::pixmap(image), area.x,
                                        area.y, area.width, area.height);
  DzBitmap *mask = Dzscreen->getimage(DzImagePaint::maskpix(image), area.x,
                                      area.y, area.width, area.height);
  if (pixels != nullptr && mask != nullptr) {
    for (int32_t y = 0; y < area.height; y++) {
      uint32_t *row = (uint32_t *)(pixels->data +
                                   (size_t)y * pixels->bytesperrow);
      for (int32_t x = 0; x < area.width; x++) {
        int32_t ix = area.x + x, iy = area.y + y;
        if (!DzDisplay::getpixel(Dzpaintstate.stroke, (int16_t)ix, (int16_t)iy))
          continue;
        row[x] = erase ? WHITE : brush_pixel(ix, iy);
        DzDisplay::setpixel(mask, (int16_t)x, (int16_t)y, erase ? 0 : 1);
      }
    }
    Dzscreen->putimage(DzImagePaint::pixmap(image), pixels, 0, 0, area.x,
                       area.y, area.width, area.height);
    Dzscreen->putimage(DzImagePaint::maskpix(image), mask, 0, 0, area.x, area.y,
                       area.width, area.height);
  }
  Dzscreen->destroyimage(pixels);
  Dzscreen->destroyimage(mask);
}

// Stamps the tool's shape along the line from the previous point to the
// mouse (the spray once at the mouse) and lays the stroke on the pixels.
DzRect brushline(DzImage &image, uint16_t tool) {
  const DzBrushShape &shape = brush_shape(tool);
  DzPoint from = DzImagePaint::toimage(image, Dzpaintstate.lastx,
                                       Dzpaintstate.lasty);
  DzPoint to = mousepoint(image);
  int32_t x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
  if (tool == PT_SPRAY) {
    x1 = x2;
    y1 = y2;
    brush_spray(Dzpaintstate.stroke, x2, y2, shape);
  } else {
    int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int32_t n = std::max(dx, dy);
    int32_t sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    int32_t x = x1, y = y1, err = 0;
    for (int32_t i = 0; i <= n; i++) {
      bmp_stampbrush(Dzpaintstate.stroke, x, y, shape);
      if (dx >= dy) {
        x += sx;
        err += dy;
        if (2 * err >= dx) {
          y += sy;
          err -= dx;
        }
      } else {
        y += sy;
        err += dx;
        if (2 * err >= dy) {
          x += sx;
          err -= dy;
        }
      }
    }
  }
  DzRect area = util_rect_from_corners((int16_t)x1, (int16_t)y1, (int16_t)x2,
                                       (int16_t)y2);
  area.x = (int16_t)(area.x - shape.xhot);
  area.y = (int16_t)(area.y - shape.yhot);
  area.width = (uint16_t)(area.width + shape.width + 2);
  area.height = (uint16_t)(area.height + shape.height + 2);
  area = util_intersect_rects(area, imagerect(image));
  applystroke(image, area, tool == PT_ERASER || Dzpaintstate.erase);
  return area;
}

DzRect pencilline(DzImage &image) {
  DzPoint from = DzImagePaint::toimage(image, Dzpaintstate.lastx,
                                       Dzpaintstate.lasty);
  DzPoint to = mousepoint(image);
  int32_t x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
  DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
    dc->setlineatts(1, 1, 0, 2);
    dc->setforeground(Dzpaintstate.erase ? DzDrawContext::Dzwhitecolour
                      : mask             ? DzDrawContext::Dzblackcolour
                                         : Dzpencolor.color);
    dc->drawline((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
    if (x1 == x2 && y1 == y2)
      dc->fillrect(util_make_rect(x1, y1, 1, 1));
  });
  return util_rect_from_corners((int16_t)x1, (int16_t)y1, (int16_t)x2,
                                (int16_t)y2);
}

void newstroke(DzImage &image) {
  Dzscreen->destroyimage(Dzpaintstate.stroke);
  Dzpaintstate.stroke = Dzscreen->createimage(1, image.getpixelwidth(),
                                              image.getpixelheight(), true, 0);
}

void endstroke() {
  Dzscreen->destroyimage(Dzpaintstate.stroke);
  Dzpaintstate.stroke = nullptr;
}

// The region under the point: of the pixel's colour where the point is
// opaque, else the transparent region of the mask.
void bucketclick(DzImage &image, int32_t x, int32_t y) {
  DzRect all = imagerect(image);
  DzBitmap *pixels = Dzscreen->getimage(DzImagePaint::pixmap(image), 0, 0,
                                        all.width, all.height);
  newstroke(image);
  if (pixels != nullptr && Dzpaintstate.stroke != nullptr) {
    DzBitmap *mask = DzImagePaint::maskbits(image);
    bool opaque = mask == nullptr ||
                  DzDisplay::getpixel(mask, (int16_t)x, (int16_t)y) != 0;
    if (opaque)
      bmp_bucketfill(pixels,
                     DzDisplay::getpixel(pixels, (int16_t)x, (int16_t)y),
                     Dzpaintstate.stroke, x, y);
    else
      bmp_bucketfill(mask, 0, Dzpaintstate.stroke, x, y);
    applystroke(image, all, Dzpaintstate.erase);
  }
  Dzscreen->destroyimage(pixels);
  endstroke();
}

}  // namespace

// ---- shared -----------------------------------------------------------------

bool DzImagePaint::ispainttool(uint16_t tool) {
  switch (tool) {
  case PT_BRUSH:
  case PT_BUCKET:
  case PT_CURVE:
  case PT_DROPPER:
  case PT_ERASER:
  case PT_LASSO:
  case PT_LINE:
  case PT_OVAL:
  case PT_PENCIL:
  case PT_POLYGON:
  case PT_RECTANGLE:
  case PT_REGULAR_POLYGON:
  case PT_ROUND_RECT:
  case PT_SELECT:
  case PT_SPRAY:
  case PT_TEXT:
    return true;
  default:
    return false;
  }
}

DzDrawContext *DzImagePaint::opencontext(DzDrawable *d) {
  DzDrawContext *dc = d != nullptr ? Dzscreen->createcontext(d, false)
                                   : nullptr;
  if (dc != nullptr)
    dc->setquality(false);
  return dc;
}

void DzImagePaint::keepcopy(DzImage &image, DzDrawable *&mask,
                            DzDrawable *&pixels) {
  uint16_t w = image.getpixelwidth(), h = image.getpixelheight(), cw, ch, cd;
  if (pixels != nullptr &&
      (!Dzscreen->getpixmapsize(pixels, cw, ch, cd) || cw != w || ch != h)) {
    Dzscreen->freepixmap(mask);
    Dzscreen->freepixmap(pixels);
  }
  if (pixels == nullptr) {
    Dzscreen->freepixmap(mask);
    mask = Dzscreen->createpixmap(w, h, 1, false);
    pixels = Dzscreen->createpixmap(w, h, 32, false);
  }
  Dzscreen->copyarea(image.maskpixmap, mask, 0, 0, 0, w, h, 0, 0, 3);
  Dzscreen->copyarea(image.imagepixmap, pixels, 0, 0, 0, w, h, 0, 0, 3);
}

void DzImagePaint::putback(DzImage &image, DzDrawable *mask, DzDrawable *pixels,
                           const DzRect &area) {
  if (mask == nullptr || pixels == nullptr || area.width == 0 ||
      area.height == 0)
    return;
  Dzscreen->copyarea(mask, image.maskpixmap, 0, area.x, area.y, area.width,
                     area.height, area.x, area.y, 3);
  Dzscreen->copyarea(pixels, image.imagepixmap, 0, area.x, area.y, area.width,
                     area.height, area.x, area.y, 3);
}

void DzImagePaint::beginedit(DzImage &image) {
  if (DzImagePaint::pixmap(image) == nullptr)
    image.openimage();
  // The pixels painted are the ones shown: a scaled picture is painted at
  // its shown size.
  if (image.baseimagepixmap != nullptr || image.basemaskpixmap != nullptr) {
    Dzscreen->freepixmap(image.basemaskpixmap);
    Dzscreen->freepixmap(image.baseimagepixmap);
    uint16_t w, h, d;
    if (DzImagePaint::pixmap(image) != nullptr &&
        Dzscreen->getpixmapsize(DzImagePaint::pixmap(image), w, h, d)) {
      image.pixelwidth = w;
      image.pixelheight = h;
    }
  }
  image.freealpha();
  image.ensurepixmaps();
  image.angle = 0;
  image.freedata(false);
  DzImagePaint::stateof(image) |= S_EDITED;
  Dzpaintstate.editing = &image;
}

void DzImagePaint::readmask(DzImage &image) {
  Dzscreen->destroyimage(DzImagePaint::maskbits(image));
  DzImagePaint::maskbits(image) = Dzscreen->getimage(
      DzImagePaint::maskpix(image), 0, 0, image.getpixelwidth(),
      image.getpixelheight());
}

void DzImagePaint::redrawarea(DzImage &image, const DzRect &area) {
  DzRect r = area;
  r.x = (int16_t)(r.x + DzImagePaint::rectof(image).x);
  r.y = (int16_t)(r.y + DzImagePaint::rectof(image).y);
  image.redrawrect(r, true);
  magnifyarea(image, area);
}

void DzImagePaint::saveundo(DzImage &image) {
  Dzundolist.freestate();
  keepcopy(image, Dzpaintstate.undomask, Dzpaintstate.undopixels);
  if (Dzpaintstate.undomask == nullptr || Dzpaintstate.undopixels == nullptr)
    return;
  Dzpaintstate.undoimage = &image;
  DzUndostate *s = new DzUndostate;
  s->kind = UK_PAINT;
  Dzundolist.savestate(&image, s);
}

// Undo swaps the pixmaps with the copies, so that a second undo redoes.
void DzImagePaint::undo(DzImage &image, DzUndostate *state) {
  (void)state;
  if (typing(image))
    endtext();
  if (Dzpaintstate.undoimage != &image || Dzpaintstate.undopixels == nullptr)
    return;
  if (DzImagePaint::stateof(image) & S_FLOATING)
    dropselection(image);
  uint16_t w = image.getpixelwidth(), h = image.getpixelheight(), uw, uh, ud;
  if (!Dzscreen->getpixmapsize(Dzpaintstate.undopixels, uw, uh, ud) ||
      uw != w || uh != h)
    return;
  std::swap(DzImagePaint::maskpix(image), Dzpaintstate.undomask);
  std::swap(DzImagePaint::pixmap(image), Dzpaintstate.undopixels);
  readmask(image);
  image.freedata(false);
  DzImagePaint::stateof(image) |= S_EDITED;
  redrawarea(image, imagerect(image));
}

void DzImagePaint::freeundo(DzImage &image, DzUndostate *state) {
  (void)state;
  if (Dzpaintstate.undoimage != &image)
    return;
  Dzscreen->freepixmap(Dzpaintstate.undomask);
  Dzscreen->freepixmap(Dzpaintstate.undopixels);
  Dzpaintstate.undoimage = nullptr;
}

void DzImagePaint::forget(DzImage &image) {
  if (typing(image))
    endtext();
  if (DzImagePaint::stateof(image) & S_FLOATING)
    dropselection(image);
  DzImagePaint::stateof(image) &= ~(S_PAINT_DRAG | S_FLOATING | S_LIFTED);
  if (Dzpaintstate.editing == &image) {
    Dzpaintstate.editing = nullptr;
    freebase();
    endstroke();
    Dzpaintstate.points.clear();
  }
  if (Dzpaintstate.undoimage == &image) {
    Dzundolist.freeobject(&image);
    freeundo(image, nullptr);
  }
  if (magnifyimage() == &image)
    endmagnify(image, false);
}

// ---- the pointer --------------------------------------------------------------

namespace {

// A press while a polygon is under way adds a vertex, or ends it on the
// first vertex (or with the other button).
void polygonpress(DzImage &image, uint16_t which) {
  DzPoint p = mousepoint(image);
  DzPoint first = Dzpaintstate.points.empty() ? p : Dzpaintstate.points.front();
  if (Dzpaintstate.points.size() < maxpoints() - 1)
    Dzpaintstate.points.push_back(p);
  if ((p.x == first.x && p.y == first.y && Dzpaintstate.points.size() > 1) ||
      (which == 1 && Dzpaintstate.erase) ||
      (which == 3 && !Dzpaintstate.erase)) {
    DzImagePaint::paintup(image);
    return;
  }
  // The outline so far is the new base of the rubber band.
  DzImagePaint::keepcopy(image, Dzpaintstate.basemask, Dzpaintstate.baseimage);
  Dzpaintstate.startx = Dzmousex;
  Dzpaintstate.starty = Dzmousey;
  Dzpaintstate.shaperect = util_make_rect(p.x, p.y, 1, 1);
}

// The tool's part of a press, a move and a release; each gives the area
// changed (image coordinates).
DzRect toolpress(DzImage &image, uint16_t tool) {
  DzPoint p = mousepoint(image);
  if (isshape(tool)) {
    startshape(image);
    return drawshape(image, tool);
  }
  switch (tool) {
  case PT_BRUSH:
  case PT_ERASER:
  case PT_SPRAY:
    newstroke(image);
    DzImagePaint::stateof(image) |= S_POLYGON;
    return brushline(image, tool);
  case PT_BUCKET:
    if (!util_point_in_rect(imagerect(image), p.x, p.y))
      return DzRect();
    bucketclick(image, p.x, p.y);
    return imagerect(image);
  case PT_PENCIL:
    DzImagePaint::stateof(image) |= S_POLYGON;
    return pencilline(image);
  case PT_POLYGON: {
    startshape(image);
    DzRect area = drawshape(image, PT_LINE);
    Dzpaintstate.points.assign(1, p);
    return area;
  }
  case PT_CURVE:
    Dzpaintstate.points.assign(1, p);
    DzImagePaint::stateof(image) |= S_POLYGON;
    return DzRect();
  case PT_SELECT:
    DzImagePaint::selectdown(image);
    return DzRect();
  case PT_LASSO:
    DzImagePaint::lassodown(image);
    return DzRect();
  case PT_TEXT:
    DzImagePaint::textdown(image);
    return DzRect();
  default:
    return DzRect();
  }
}

DzRect toolmove(DzImage &image, uint16_t tool) {
  if (isshape(tool))
    return drawshape(image, tool);
  DzRect area;
  switch (tool) {
  case PT_BRUSH:
  case PT_ERASER:
  case PT_SPRAY:
    if (Dzpaintstate.stroke == nullptr)
      break;
    area = brushline(image, tool);
    Dzpaintstate.lastx = Dzmousex;
    Dzpaintstate.lasty = Dzmousey;
    break;
  case PT_POLYGON: {
    // The rubber band from the last vertex to the mouse.
    DzPoint last = Dzpaintstate.points.back();
    Dzpaintstate.startx = (int16_t)(last.x + DzImagePaint::rectof(image).x);
    Dzpaintstate.starty = (int16_t)(last.y + DzImagePaint::rectof(image).y);
    bool centred = Dzcentered;
    Dzcentered = false;
    area = drawshape(image, PT_LINE);
    Dzcentered = centred;
    break;
  }
  case PT_PENCIL:
    area = pencilline(image);
    Dzpaintstate.lastx = Dzmousex;
    Dzpaintstate.lasty = Dzmousey;
    break;
  case PT_CURVE:
    if (Dzpaintstate.points.size() < maxpoints() - 1) {
      DzPoint a = Dzpaintstate.points.back(), b = mousepoint(image);
      Dzpaintstate.points.push_back(b);
      drawsegment(image, a, b);
      area = util_intersect_rects(segmentarea(a, b), imagerect(image));
    }
    break;
  case PT_SELECT:
    DzImagePaint::selectdrag(image);
    break;
  case PT_LASSO:
    DzImagePaint::lassodrag(image);
    break;
  default:
    break;
  }
  return area;
}

void toolrelease(DzImage &image, uint16_t tool) {
  if (isshape(tool)) {
    drawshape(image, tool);
    freebase();
    return;
  }
  switch (tool) {
  case PT_POLYGON:
    // The rubber band goes; the outline is drawn whole.
    DzImagePaint::putback(image, Dzpaintstate.basemask, Dzpaintstate.baseimage,
                          imagerect(image));
    freebase();
    Dzscreen->releasemouse();
    finishpolygon(image);
    break;
  case PT_CURVE:
    finishpolygon(image);
    break;
  case PT_SELECT:
    DzImagePaint::selectup(image);
    break;
  case PT_LASSO:
    DzImagePaint::lassoup(image);
    break;
  default:
    endstroke();
    break;
  }
}

// The area painted shown, in the picture's and the readable mask.
void showchange(DzImage &image, const DzRect &area) {
  DzImagePaint::readmask(image);
  if (area.width != 0 && area.height != 0)
    DzImagePaint::redrawarea(image, area);
}

}  // namespace

void DzImagePaint::paintdown(DzImage &image, uint16_t which) {
  uint16_t tool = image.gettool();
  if ((DzImagePaint::stateof(image) & S_EXT_IMAGE) || !ispainttool(tool))
    return;
  if ((DzImagePaint::stateof(image) & S_POLYGON) && tool == PT_POLYGON &&
      Dzpaintstate.editing == &image) {
    polygonpress(image, which);
    return;
  }
  bool selecting = tool == PT_SELECT || tool == PT_LASSO;
  if (DzImage *other = selectionimage())
    if (other != &image || !selecting)
      dropselection(*other);
  if (selecting && (DzImagePaint::stateof(image) & S_FLOATING)) {
    // Grabbing or dropping the selection is no new action.
    if (tool == PT_SELECT)
      selectdown(image);
    else
      lassodown(image);
    return;
  }
  endtext();
  if (Dzpaintstate.editing != nullptr && Dzpaintstate.editing != &image) {
    DzImage *old = Dzpaintstate.editing;
    Dzpaintstate.editing = nullptr;
    freebase();
    old->state &= ~S_PAINT_DRAG;
  }
  if (framedown(image))
    return;
  // The command key with a tool that paints by the pixel turns the
  // magnifier on at the point, or off.
  if ((Dzmodifierstate & MOD_COMMAND) &&
      (tool == PT_BRUSH || tool == PT_ERASER || tool == PT_SPRAY ||
       tool == PT_PENCIL)) {
    Dzpaintstate.erase = false;
    if (magnifyimage() == &image) {
      endmagnify(image, true);
    } else {
      DzPoint at = mousepoint(image);
      startmagnify(image, at.x, at.y);
    }
    return;
  }
  Dzpaintstate.erase = which == 3;
  brush_reset();
  beginedit(image);
  Dzpaintstate.lastx = Dzmousex;
  Dzpaintstate.lasty = Dzmousey;
  saveundo(image);
  showchange(image, toolpress(image, tool));
}

void DzImagePaint::paintdrag(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_FRAMEMOVE) {
    framedrag(image);
    return;
  }
  if (DzImagePaint::stateof(image) & S_SELMOVE) {
    selectdrag(image);
    return;
  }
  if (!(DzImagePaint::stateof(image) & S_POLYGON) ||
      Dzpaintstate.editing != &image)
    return;
  showchange(image, toolmove(image, image.gettool()));
}

void DzImagePaint::paintup(DzImage &image) {
  if (DzImagePaint::stateof(image) & S_FRAMEMOVE) {
    frameup(image);
    return;
  }
  if (DzImagePaint::stateof(image) & S_SELMOVE) {
    selectup(image);
    return;
  }
  if (!(DzImagePaint::stateof(image) & S_POLYGON) ||
      Dzpaintstate.editing != &image)
    return;
  toolrelease(image, image.gettool());
  DzImagePaint::stateof(image) &= ~S_POLYGON;
  Dzpaintstate.erase = false;
  showchange(image, imagerect(image));
}

bool DzImagePaint::paintdouble(DzImage &image, uint16_t which) {
  if (!(DzImagePaint::stateof(image) & S_POLYGON) ||
      image.gettool() != PT_POLYGON ||
      !(which == 1 || (which == 3 && Dzpaintstate.erase)))
    return false;
  paintup(image);
  return true;
}
