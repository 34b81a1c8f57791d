// The graphic's geometry and drawing: how its rect and its points relate,
// how the points follow a new rect and a flip, how a polygon is closed,
// the hit test, and the drawing of every style with its fill, outline,
// dashes, arrowheads, markers and label through the drawing context.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/graphic.h"
#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "interpreter/util_points.h"
#include "interpreter/util_rect.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "objects/group.h"
#include "objects/textattrs.h"

namespace {

// Ties a graphic's points to its rect, tests hits and draws. outerrect grows the point area by
// what line, arrowheads and markers need, and innerrect takes the same off again, so the two must
// change together: computerect uses the first, setrect the second. Resizing scales from relpoints
// and relrect rather than from the last result, so rounding does not pile up. draw and within
// share the vertices makevertices produces, and setrect drops them. Point lists may hold several
// runs parted by separators, which eachrun splits for the line and fill calls.
bool isseparator(const DzPoint &p) { return p.x == DZ_POINT_SEPARATOR; }

// A rectangle in 32-bit arithmetic while it is grown or shrunk.
struct Box {
  int32_t x, y, w, h;
  explicit Box(const DzRect &r) : x(r.x), y(r.y), w(r.width), h(r.height) {}
  // A negative n grows the box. Shrinking stops at 0 while the corner still moves: w = 5 with n =
  // 3 gives w = 0 and x + 3.
  void inset(int32_t n) {
    x += n;
    y += n;
    w = std::max<int32_t>(0, w - 2 * n);
    h = std::max<int32_t>(0, h - 2 * n);
  }
  DzRect rect() const { return util_clamped_rect(x, y, w, h); }
};

// Calls f(first, count) for each run of points between separators.
template <class F> void eachrun(const std::vector<DzPoint> &list, F f) {
  // The index goes one past the end so that the last run is closed without a trailing separator.
  // A, B, separator, C gives a run of 2 and a run of 1; neighbouring separators give no call. The
  // count is capped because the callers pass it on in 16 bits.
  size_t start = 0;
  for (size_t i = 0; i <= list.size(); i++)
    if (i == list.size() || isseparator(list[i])) {
      if (i > start)
        f(&list[start], std::min<size_t>(i - start, 65535));
      start = i + 1;
    }
}

}  // namespace

// ---- Geometry --------------------------------------------------------------

uint16_t DzGraphic::arrowlength() const {
  // Grows with the line: arrowsize 3 and linesize 4 give 3 + (4 * 11 >> 3) + 2 = 3 + 5 + 2 = 10.
  return (uint16_t)(arrowsize + (((uint32_t)linesize * (arrowsize + 8u)) >> 3) +
                    2);
}

void DzGraphic::getbounds(const std::vector<DzPoint> &list, int32_t &minx,
                          int32_t &miny, int32_t &maxx, int32_t &maxy) {
  // Starting inverted lets callers recognise a list without real points by minx > maxx.
  minx = miny = 32767;
  maxx = maxy = -32768;
  for (const DzPoint &p : list) {
    if (isseparator(p))
      continue;
    minx = std::min<int32_t>(minx, p.x);
    miny = std::min<int32_t>(miny, p.y);
    maxx = std::max<int32_t>(maxx, p.x);
    maxy = std::max<int32_t>(maxy, p.y);
  }
}

// What the outline (and the arrowheads) of a pointed style add on every
// side of the point area.
static int32_t lineallowance(uint16_t a) {
  // The halving drops the odd pixel before the factor: a line of 5 gives 1.5 * 2 + 1 = 4, a line
  // of 1 gives 1.
  return (int32_t)(1.5 * (a >> 1) + 1);
}

DzRect DzGraphic::outerrect(const DzRect &area) const {
  uint16_t a = linesize;
  // In these cases the rect and the point area are the same, here and in innerrect.
  if ((flags & F_DONT_RESIZE) || a == 0)
    return area;
  Box b(area);
  uint32_t style = getstyle();
  if (style == GS_RECTANGLE || style == GS_ROUNDRECT || style == GS_OVAL) {
    // A line of 4 adds 3 pixels on each side.
    b.inset(-((a >> 1) + 1));
    return b.rect();
  }
  b.inset(-lineallowance(a));
  // An arrowhead reaches past its end point, so it needs room on top of the line's. With a length
  // of 10 and arrowsize 3 that is 5 + 4 = 9 pixels per side, even when only one end has an arrow.
  if (flags & (F_START_ARROW | F_END_ARROW))
    b.inset(-((arrowlength() >> 1) + 2 * (arrowsize - 1)));
  if (style != GS_POLYGON)
    return b.rect();
  if (flags & F_MARKER_DRAWN) {
    int32_t minx, miny, maxx, maxy;
    getbounds(markerpoints, minx, miny, maxx, maxy);
    if (minx <= maxx && miny <= maxy) {
      // Marker points are relative to the vertex they are drawn at, so a marker spanning -3 to 4
      // widens the box by 3 on the left and 4 on the right. One lying wholly on one side adds
      // nothing on the other.
      if (minx < 0) {
        b.x += minx;
        b.w -= minx;
      }
      if (miny < 0) {
        b.y += miny;
        b.h -= miny;
      }
      if (maxx > 0)
        b.w += maxx;
      if (maxy > 0)
        b.h += maxy;
      b.inset(-((markerlinesize >> 1) + 1));
    }
  } else {
    // A polygon without markers gets at least 8 pixels each way, spread round its middle: a width
    // of 4 moves x left by 2.
    if (b.w < 8) {
      b.x -= (8 - b.w) >> 1;
      b.w = 8;
    }
    if (b.h < 8) {
      b.y -= (8 - b.h) >> 1;
      b.h = 8;
    }
  }
  return b.rect();
}

DzRect DzGraphic::innerrect(const DzRect &r) const {
  uint16_t a = linesize;
  if ((flags & F_DONT_RESIZE) || a == 0)
    return r;
  Box b(r);
  uint32_t style = getstyle();
  if (style == GS_RECTANGLE || style == GS_ROUNDRECT || style == GS_OVAL) {
    b.inset(a / 2 + 1);
    return b.rect();
  }
  b.inset(lineallowance(a));
  // The same amount as in outerrect, written differently: 2 * arrowsize - 2 is 2 * (arrowsize -
  // 1).
  if (flags & (F_START_ARROW | F_END_ARROW))
    b.inset((arrowlength() >> 1) + 2 * arrowsize - 2);
  if (style == GS_POLYGON && (flags & F_MARKER_DRAWN)) {
    int32_t minx, miny, maxx, maxy;
    getbounds(markerpoints, minx, miny, maxx, maxy);
    if (minx <= maxx && miny <= maxy) {
      if (minx < 0) {
        b.x -= minx;
        b.w += minx;
      }
      if (miny < 0) {
        b.y -= miny;
        b.h += miny;
      }
      if (maxx > 0)
        b.w -= maxx;
      if (maxy > 0)
        b.h -= maxy;
      b.w = std::max<int32_t>(0, b.w);
      b.h = std::max<int32_t>(0, b.h);
      b.inset(markerlinesize / 2 + 1);
    }
    // setrect multiplies by this size; at 0 it would put the whole polygon on one line.
    if (b.w == 0)
      b.w = 1;
    if (b.h == 0)
      b.h = 1;
  }
  return b.rect();
}

void DzGraphic::computerect() {
  uint32_t style = getstyle();
  if ((flags & F_DONT_RESIZE) ||
      (style != GS_POLYGON && style != GS_CURVE && style != GS_LINE))
    return;
  int32_t minx, miny, maxx, maxy;
  getbounds(points, minx, miny, maxx, maxy);
  // Without a real point the bounds are inverted, and the rect is left as it is.
  if (minx > maxx || miny > maxy)
    return;
  DzRect area;
  area.x = (int16_t)minx;
  area.y = (int16_t)miny;
  // A distance, not a pixel count: x from 10 to 30 gives 20, and a straight vertical line gives 0.
  // The largest distance, 65535, still fits.
  area.width = (uint16_t)(maxx - minx);
  area.height = (uint16_t)(maxy - miny);
  // Written directly: the relative points stay as they are.
  rect = outerrect(area);
}

void DzGraphic::setrect(const DzRect &n) {
  if (!points.empty()) {
    // A pure move shifts the points. The relative points need no change, since they are measured
    // from relrect's corner and not from the card.
    if (n.width == rect.width && n.height == rect.height) {
      util_offset_points(points.data(), points.size(), (int16_t)(n.x - rect.x),
                         (int16_t)(n.y - rect.y));
    } else {
      DzRect p = innerrect(n);
      // The relative points are taken at the first resize and reused after that. The count is the
      // only test, so code that puts in other points of the same number has to clear relpoints
      // itself.
      if (relpoints.size() != points.size()) {
        relpoints = points;
        // rect still holds the old rect here, the one the current points belong to.
        relrect = innerrect(rect);
        util_offset_points(relpoints.data(), relpoints.size(),
                           (int16_t)-relrect.x, (int16_t)-relrect.y);
        if (relpoints.size() == 2 && !isseparator(relpoints[0]) &&
            !isseparator(relpoints[1])) {
          // A straight line keeps a width or height to spread over.
          if (relpoints[0].x == relpoints[1].x) {
            // A vertical line has a relrect width of 0, which the scaling below would skip. With
            // the end point at 1 of 1, it spreads over the full new width: an area 10 wide puts
            // the ends at p.x and p.x + 10.
            relpoints[1].x++;
            relrect.width++;
          }
          if (relpoints[0].y == relpoints[1].y) {
            relpoints[1].y++;
            relrect.height++;
          }
        }
      }
      for (size_t i = 0; i < points.size(); i++) {
        const DzPoint &rel = relpoints[i];
        if (isseparator(rel)) {
          points[i] = rel;
          continue;
        }
        // For example, 30 of 100 in an area at 5 with width 50 gives 5 + 30 * 50 / 100 = 20. The
        // product of a 16-bit coordinate and a 16-bit size, at most 32767 * 65535, stays within 32
        // bits. A zero width would divide by 0, so the coordinate is kept instead.
        if (relrect.width != 0)
          points[i].x = (int16_t)(p.x + (int32_t)rel.x * p.width /
                                            (int32_t)relrect.width);
        if (relrect.height != 0)
          points[i].y = (int16_t)(p.y + (int32_t)rel.y * p.height /
                                            (int32_t)relrect.height);
      }
    }
  }
  // Comes last because the code above compares with, and measures from, the old rect. The vertices
  // were made for that rect, so they go too.
  DzControl::setrect(n);
  freevertices();
}

void DzGraphic::fliphorizontal() {
  // Mirrored within relrect: with a width of 100, 30 becomes 70, and a second flip brings 30 back.
  // Separators must keep their x, which is what marks them.
  for (DzPoint &p : relpoints)
    if (!isseparator(p))
      p.x = (int16_t)(relrect.width - p.x);
}

void DzGraphic::flipvertical() {
  for (DzPoint &p : relpoints)
    if (!isseparator(p))
      p.y = (int16_t)(relrect.height - p.y);
}

void DzGraphic::closepolygon(std::vector<DzPoint> &list) const {
  // The upper limit leaves room for the added point: 65534 points become 65535, the most a 16-bit
  // count can hold.
  if (getstyle() != GS_POLYGON || list.size() < 2 || list.size() >= 65535)
    return;
  const DzPoint &first = list.front(), &last = list.back();
  // first refers into the list itself, which push_back allows even when it has to move the
  // elements.
  if (last.x != first.x || last.y != first.y)
    list.push_back(first);
}

const char *DzGraphic::getlabel(size_t &length) const {
  // A label that is present but empty still hides the name, and nothing is drawn then.
  if (label != nullptr) {
    length = labellength;
    return label.get();
  }
  const char *n = getname();
  length = n != nullptr ? strlen(n) : 0;
  return n;
}

// ---- Hit test --------------------------------------------------------------

bool DzGraphic::within(const DzRect &hit) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  DzRect i = util_intersect_rects(hit, rect);
  if (i.width == 0 || i.height == 0)
    return false;
  // What follows runs just for an unselected graphic whose overlap is at most 2 by 2 pixels.
  if ((state & CS_SELECTED) || i.width > 2 || i.height > 2)
    return true;
  int16_t px = hit.x, py = hit.y;
  bool filled = (flags & F_OPAQUE) != 0;
  switch (getstyle()) {
  case GS_RECTANGLE:
  case GS_ROUNDRECT: {
    if (filled)
      return true;
    // An unfilled shape is hit only in its frame: with 3 pixels of frame, a rect of 40 by 40
    // misses in its inner 34 by 34.
    int32_t in = focusborder() + linesize +
                 ((flags & F_SHOW_BORDER) ? borderwidth : 0);
    Box b(rect);
    b.inset(in);
    return !util_point_in_rect(b.rect(), px, py);
  }
  case GS_POLYGON:
  case GS_CURVE:
    // Too few points for an outline, so the whole rect counts as the shape.
    if (points.size() < 2)
      return true;
    if (filled && util_point_in_polygon(points.data(), points.size(), px, py))
      return true;
    return util_point_near_polyline(points.data(), points.size(), px, py,
                                    linesize);
  case GS_LINE:
    return util_point_near_polyline(points.data(), points.size(), px, py,
                                    linesize);
  case GS_OVAL: {
    // The added 1 keeps both radii above 0 for the divisions below; a width of 100 gives 51. A
    // point is inside when its squared distances, each in units of its radius, sum to no more than
    // 1.
    uint16_t a = (uint16_t)(rect.width / 2 + 1),
             b = (uint16_t)(rect.height / 2 + 1);
    double dx = std::abs(px - (rect.x + a)), dy = std::abs(py - (rect.y + b));
    if ((dx / a) * (dx / a) + (dy / b) * (dy / b) > 1)
      return false;
    if (filled)
      return true;
    // Radii of the hole inside the line: a width of 100 with a line of 2 gives 47. A hit lies
    // outside this inner ellipse but inside the outer one, and a radius of 0 means there is no
    // hole.
    uint16_t ia = (uint16_t)(rect.width / 2 - linesize - 1);
    uint16_t ib = (uint16_t)(rect.height / 2 - linesize - 1);
    if (ia == 0 || ib == 0)
      return true;
    return (dx / ia) * (dx / ia) + (dy / ib) * (dy / ib) > 1;
  }
  case GS_REGULAR: {
    // The vertices are made here when the graphic was not drawn yet, from
    // the area drawing would use.
    if (vertices.empty()) {
      Box b(rect);
      if (flags & F_SHOW_BORDER)
        b.inset(borderwidth);
      if (linesize > 0)
        b.inset(linesize / 2);
      makevertices(b.rect());
    }
    if (util_point_near_polyline(vertices.data(), vertices.size(), px, py,
                                 linesize))
      return true;
    return filled &&
           util_point_in_polygon(vertices.data(), vertices.size(), px, py);
  }
  default:
    return false;
  }
}

// ---- Drawing ---------------------------------------------------------------

void DzGraphic::makevertices(const DzRect &r) {
  // A count the drawing context takes: at most 65534 sides.
  uint16_t sides = std::min<uint16_t>(polysides, 65534);
  // One element more than the sides, closing the figure: 4 sides give 5 points, the last equal to
  // the first. With 0 sides the loop does not run, so nothing is divided by 0, and a single point
  // remains.
  vertices.assign((size_t)sides + 1, DzPoint());
  int32_t rx = r.width / 2 - 1, ry = r.height / 2 - 1;
  int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  for (uint16_t i = 0; i < sides; i++) {
    // The first term spaces the corners evenly, the second turns them all by angle degrees. Four
    // sides at angle 0 in a 100 by 100 rect at the origin have centre 50 and radius 49, so the
    // first corners are (99, 50) and (50, 99).
    double t = i * 2 * M_PI / sides + angle * 2 * M_PI / 360;
    vertices[i].x = util_clamp_int16(cx + (int32_t)(std::cos(t) * rx));
    vertices[i].y = util_clamp_int16(cy + (int32_t)(std::sin(t) * ry));
  }
  vertices[sides] = vertices[0];
}

void DzGraphic::drawpolylines(DzDrawContext *dc,
                              const std::vector<DzPoint> &list) {
  eachrun(list, [dc](const DzPoint *run, size_t n) {
    if (n > 1)
      dc->drawlines(run, (uint16_t)n);
  });
}

void DzGraphic::fillpolygons(DzDrawContext *dc,
                             const std::vector<DzPoint> &list) {
  eachrun(list, [dc](const DzPoint *run, size_t n) {
    // Two points enclose nothing, and neither does a run lying on one vertical or horizontal line,
    // which is checked next.
    if (n <= 2)
      return;
    bool samex = true, samey = true;
    for (size_t i = 1; i < n; i++) {
      samex = samex && run[i].x == run[0].x;
      samey = samey && run[i].y == run[0].y;
    }
    if (!samex && !samey)
      dc->fillpolygon(run, (uint16_t)n);
  });
}

void DzGraphic::drawarrowhead(DzDrawContext *dc, DzPoint from, DzPoint to) {
  // Equal points give no direction, and a separator is not a place on the card.
  if (arrowsize == 0 || (to.x == from.x && to.y == from.y) ||
      isseparator(from) || isseparator(to))
    return;
  // The tip lies the arrow length beyond the end point and the other corners 135 degrees to either
  // side. From (0, 0) to (10, 0) with a length of 10, the corners are (20, 0), (3, 7) and (3, -7).
  double a = std::atan2((double)(to.y - from.y), (double)(to.x - from.x));
  double h = arrowlength();
  DzPoint tri[3];
  const double turns[3] = {0, 3 * M_PI / 4, -3 * M_PI / 4};
  for (int i = 0; i < 3; i++) {
    tri[i].x = util_clamp_int16(to.x + (int32_t)(h * std::cos(a + turns[i])));
    tri[i].y = util_clamp_int16(to.y + (int32_t)(h * std::sin(a + turns[i])));
  }
  dc->fillpolygon(tri, 3);
}

// The inside of a filled (opaque) shape in the fill colour; a line is never
// filled.
void DzGraphic::drawfill(DzDrawContext *dc, const DzRect &r, uint32_t style) {
  setforeground(dc, 1, false);
  switch (style) {
  case GS_RECTANGLE:
    dc->fillrect(r);
    break;
  case GS_ROUNDRECT:
    dc->fillroundrect(r, roundradius);
    break;
  case GS_OVAL:
    dc->fillarc(r, startangle, arcangle);
    break;
  case GS_REGULAR:
    // Relies on the caller having made the vertices; draw does so before it calls this.
    dc->fillpolygon(vertices.data(), (uint16_t)vertices.size());
    break;
  case GS_POLYGON:
  case GS_CURVE:
    fillpolygons(dc, points);
    break;
  default:
    break;
  }
}

// The outline in the line colour, dashed when the graphic has dashes; a
// pointed style ends in its arrowheads.
void DzGraphic::drawoutline(DzDrawContext *dc, const DzRect &r,
                            uint32_t style) {
  setforeground(dc, 0, false);
  uint16_t linestyle = 1;
  if (!dashes.empty()) {
    dc->setdashes(0, reinterpret_cast<const uint8_t *>(dashes.data()),
                  (uint16_t)std::min<size_t>(dashes.size(), 65535));
    linestyle = 2;
  }
  switch (style) {
  case GS_RECTANGLE:
    dc->setlineatts(linesize, linestyle, 0, 1);
    dc->drawrect(r);
    break;
  case GS_ROUNDRECT:
    dc->setlineatts(linesize, linestyle, 0, 2);
    dc->drawroundrect(r, roundradius);
    break;
  case GS_OVAL:
    dc->setlineatts(linesize, linestyle, 1, 0);
    // A full oval has no straight edges to outline, so it takes the plain arc even when filled.
    if ((flags & F_OPAQUE) && arcangle != 360)
      dc->drawsector(r, startangle, arcangle);
    else
      dc->drawarc(r, startangle, arcangle);
    break;
  case GS_REGULAR:
    dc->setlineatts(linesize, linestyle, 0, 0);
    dc->drawlines(vertices.data(), (uint16_t)vertices.size());
    break;
  default:
    drawpointedline(dc, linestyle);
    break;
  }
}

// The line through the points of a line, polygon or curve: round ends when
// asked, else butt ends under arrowheads and square ends without; then the
// arrowheads on the first and last segments.
void DzGraphic::drawpointedline(DzDrawContext *dc, uint16_t linestyle) {
  bool arrows = (flags & (F_START_ARROW | F_END_ARROW)) != 0;
  bool round = (flags & F_ROUND_ENDS) != 0;
  dc->setlineatts(linesize, linestyle,
                  round    ? 1
                  : arrows ? 0
                           : 2,
                  round ? 0 : 2);
  drawpolylines(dc, points);
  size_t n = points.size();
  // Each head points outwards, from the neighbouring point to the end. If either of the two is a
  // separator, drawarrowhead draws nothing.
  if (n >= 2) {
    if (flags & F_START_ARROW)
      drawarrowhead(dc, points[1], points[0]);
    if (flags & F_END_ARROW)
      drawarrowhead(dc, points[n - 2], points[n - 1]);
  }
}

// The marker of a polygon drawn at each of its points: its outline in the
// marker colour, filled first in the marker fill colour when asked.
void DzGraphic::drawmarkers(DzDrawContext *dc) {
  setforeground(dc, 2, false);
  dc->setlineatts(markerlinesize, 1, 1, 0);
  std::vector<DzPoint> marker;
  for (const DzPoint &p : points) {
    if (isseparator(p))
      continue;
    // Copied afresh for each vertex, because the offset is applied in place and would otherwise
    // add up from vertex to vertex.
    marker = markerpoints;
    util_offset_points(marker.data(), marker.size(), p.x, p.y);
    if (flags & F_MARKER_FILLED) {
      setforeground(dc, 3, false);
      fillpolygons(dc, marker);
      // The fill changed the foreground, so the outline's colour has to be set again before the
      // lines.
      setforeground(dc, 2, false);
    }
    drawpolylines(dc, marker);
  }
}

// Draws the graphic in one layer: the fill, the outline, the markers, the
// name and the border, each when the graphic has it, in the shape's rect
// (inside the border and half the line).
void DzGraphic::draw(DzDrawContext *dc, const DzRect &dirty) {
  dc->setquality((flags & F_ANTIALIASED) != 0);
  // Turns percent into 0 to 255, rounding down: 50 becomes 127 and 100 becomes 255.
  dc->setopacity((uint8_t)(blendlevel * 255 / 100));
  dc->setfunction(ink);
  dc->beginlayer(false);
  Box box(rect);
  if (flags & F_SHOW_BORDER)
    box.inset(borderwidth);
  if (linesize > 0)
    box.inset(linesize / 2);
  DzRect r = box.rect();
  uint32_t style = getstyle();
  // Made from the rect inside border and line, and kept until dropped. A change to the sides,
  // angle, border or line size needs freevertices to show.
  if (style == GS_REGULAR && vertices.empty())
    makevertices(r);
  if (flags & F_OPAQUE)
    drawfill(dc, r, style);
  if (linesize > 0)
    drawoutline(dc, r, style);
  if ((flags & F_MARKER_DRAWN) && !points.empty() && !markerpoints.empty() &&
      markerlinesize > 0 && style == GS_POLYGON)
    drawmarkers(dc);
  size_t length = 0;
  if ((flags & F_SHOW_NAME) && getlabel(length) != nullptr && length != 0)
    drawlabel(dc, r);
  // The outline may have left a dashed line style behind; without this reset the border could be
  // drawn with it.
  dc->setlineatts(0, 1, 0, 2);
  dc->setquality(false);
  if (flags & F_SHOW_BORDER) {
    if (flags & F_3D)
      draw3dborder(dc, rect, 0, borderwidth);
    else
      drawborder(dc, rect, borderwidth);
  }
  // Pairs with beginlayer above; an early return added between the two would leave the layer open.
  dc->endlayer();
  dc->setquality(false);
}

void DzGraphic::drawlabelline(DzDrawContext *dc, int16_t x, int16_t y,
                              int16_t width, const char *line, uint16_t length,
                              DzFont *font, uint16_t textstyle,
                              int16_t ascent) {
  dc->drawtext(x, y, line, length, font, false);
  if (textstyle & FS_UNDERLINE)
    dc->drawline(x, (int16_t)(y + 1), (int16_t)(x + width), (int16_t)(y + 1));
  if (textstyle & FS_STRIKEOUT) {
    // Half the ascent above the baseline: with an ascent of 12, the stroke lies 6 pixels up.
    int16_t sy = (int16_t)(y - (ascent >> 1));
    dc->drawline(x, sy, (int16_t)(x + width), sy);
  }
}

void DzGraphic::drawlabel(DzDrawContext *dc, DzRect r) {
  setforeground(dc, 0, false);
  size_t length = 0;
  const char *text = getlabel(length);
  const char *fontname;
  uint16_t height, size, textstyle;
  getfontattrs(fontname, height, size, textstyle);
  DzFont *font = getfont();
  dc->setfont(fontname, size, textstyle, font);
  std::vector<DzSlice> lines;
  util_split_lines(
      DzSlice(text, (uint32_t)std::min<size_t>(length, 0xffffffff)), lines,
      font != nullptr && font->unicode);
  if (lines.empty())
    return;
  int16_t ascent = font != nullptr ? (int16_t)font->ascent : 0;
  int16_t descent = font != nullptr ? (int16_t)font->descent : 0;
  int32_t left = margins[0], right = margins[1], top = margins[2],
          bottom = margins[3];
  // A single line is centred by its ascent alone, several by the full height of their rows.
  uint16_t block = lines.size() == 1 ? (uint16_t)ascent
                                     : (uint16_t)(lines.size() * height);
  // The baseline of the first line. In a height of 100 without margins, one line with an ascent of
  // 12 gets 50 + 12 - 6 = 56 and fills 44 to 56; three rows of 16 get 50 + 12 - 24 = 38 and fill
  // 26 to 74.
  int32_t y = r.y + top + ((r.height - top - bottom) >> 1) + ascent -
              (block >> 1);
  bool shadowed = (flags & F_DISABLED) && Dzlookandfeel != 2;
  int32_t x = 0, w = 0;
  for (const DzSlice &line : lines) {
    uint16_t n = (uint16_t)std::min<uint32_t>(line.len, 65535);
    w = dc->textwidth(font, line.ptr, n);
    // With both alignment bits set neither case matches, and the line is placed at the left.
    switch (flags & (F_ALIGN_CENTER | F_ALIGN_RIGHT)) {
    case F_ALIGN_CENTER:
      x = r.x + left + ((r.width - left - right) >> 1) - w / 2;
      break;
    case F_ALIGN_RIGHT:
      x = r.x + r.width - right - w - borderwidth + 2;
      break;
    default:
      x = r.x + left + borderwidth - 2;
      break;
    }
    // A disabled label is drawn twice, first one pixel right and down, then in place on top of
    // that. The foreground goes back to colour 0 so that the next line's lower copy is right.
    if (shadowed) {
      drawlabelline(dc, util_clamp_int16(x + 1), util_clamp_int16(y + 1),
                    (int16_t)w, line.ptr, n, font, textstyle, ascent);
      setforeground(dc, 5, false);
      drawlabelline(dc, util_clamp_int16(x), util_clamp_int16(y), (int16_t)w,
                    line.ptr, n, font, textstyle, ascent);
      setforeground(dc, 0, false);
    } else {
      drawlabelline(dc, util_clamp_int16(x), util_clamp_int16(y), (int16_t)w,
                    line.ptr, n, font, textstyle, ascent);
    }
    y += height;
  }
  if (!(state & CS_KFOCUSED))
    return;
  if (lines.size() == 1) {
    // The loop has moved y one row past the text, so a row is taken off to get the baseline back.
    // x and w still hold the values of the only line, and the frame gets a pixel extra on either
    // side of it.
    int32_t baseline = y - height;
    r.x = util_clamp_int16(x - 1);
    r.y = util_clamp_int16(baseline - ascent);
    r.width = (uint16_t)std::max<int32_t>(0, w + 2);
    r.height = (uint16_t)std::max<int32_t>(0, ascent + descent);
  } else {
    Box b(r);
    b.inset(3);
    r = b.rect();
  }
  static const uint8_t dots[2] = {1, 1};
  dc->setlineatts(0, 2, 0, 2);
  dc->setdashes(0, dots, 2);
  dc->drawrect(r);
  // Leaves the context with a solid line, so the dots do not carry over into what is drawn next.
  dc->setlineatts(0, 1, 0, 2);
}
