// The graphic: a control that draws a vector shape on its card (a
// rectangle, a rounded rectangle, an oval or arc, a regular polygon, an
// open or closed polygon, a freehand curve or a line), with an optional
// label, arrowheads, dashes and markers at its vertices.
//
// The class, its construction, events and stack-file record are in
// controls/graphic.cpp, its property rows in controls/graphicprops.cpp, its
// geometry (points and rect), hit test and drawing in
// controls/graphicdraw.cpp.
#ifndef DZ_CONTROLS_GRAPHIC_H
#define DZ_CONTROLS_GRAPHIC_H

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/control.h"

class DzPropLink;

class DzGraphic : public DzControl {
public:
  // Styles: the three low bits of the flags word.
  enum : uint32_t {
    GS_RECTANGLE = 0,
    GS_ROUNDRECT = 1,
    GS_POLYGON = 2,
    GS_CURVE = 3,
    GS_OVAL = 4,
    GS_REGULAR = 5,
    GS_LINE = 6,
    F_STYLE = 0x7,
  };
  // The graphic's own bits of the flags word (saved).
  enum : uint32_t {
    F_ROUND_ENDS = 0x4000,
    F_MARKER_DRAWN = 0x20000,
    F_MARKER_FILLED = 0x40000,
    F_DONT_RESIZE = 0x80000,
    F_HAS_DASHES = 0x100000,  // exactly while there are dashes
    F_START_ARROW = 0x200000,
    F_END_ARROW = 0x400000,
    F_SHOW_NAME = 0x800000,
    F_ANTIALIASED = 0x1000000,
    F_LABEL_SET = 0x2000000,  // exactly while there is a label
  };
  // Execution error of a value that is not an integer.
  enum : uint16_t { EE_GRAPHIC_NOT_INTEGER = 233 };

  // A new rectangle with the defaults.
  DzGraphic();
  // The control part, the values, dashes, points, marker points and
  // label of the source; no vertices and no relative points.
  DzGraphic(const DzGraphic &src);
  ~DzGraphic() override;
  DzGraphic &operator=(const DzGraphic &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // Presses and releases are the control's: the hit test below decides
  // which control they go to.
  bool mousemove(int16_t x, int16_t y) override;
  // Moves or scales the points with the rect.
  void setrect(const DzRect &r) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Whether the hit rect's top-left point hits the shape (its overlap with
  // the rect counts as a hit when wider or taller than 2 pixels).
  bool within(const DzRect &hit) override;
  // Mirror the relative points; the points follow at the next setrect.
  void fliphorizontal() override;
  void flipvertical() override;

  uint32_t getstyle() const { return flags & F_STYLE; }

  // ---- Geometry (controls/graphicdraw.cpp) ----
  // Length of an arrowhead.
  uint16_t arrowlength() const;
  // The rect round a point area, and the point area of a rect.
  DzRect outerrect(const DzRect &area) const;
  DzRect innerrect(const DzRect &r) const;
  // Sets the rect from the points (polygons, curves and lines).
  void computerect();
  void freevertices() { vertices.clear(); }
  // Appends the first point when a polygon's last point differs from it.
  void closepolygon(std::vector<DzPoint> &list) const;
  // Bounds over the non-separator points; none leaves min 32767 and max
  // -32768.
  static void getbounds(const std::vector<DzPoint> &list, int32_t &minx,
                        int32_t &miny, int32_t &maxx, int32_t &maxy);
  // The label, else the name; none when both are missing.
  const char *getlabel(size_t &length) const;

private:
  friend struct DzGraphicProps;

  void drawfill(DzDrawContext *dc, const DzRect &r, uint32_t style);
  void drawoutline(DzDrawContext *dc, const DzRect &r, uint32_t style);
  void drawpointedline(DzDrawContext *dc, uint16_t linestyle);
  void drawmarkers(DzDrawContext *dc);
  void drawarrowhead(DzDrawContext *dc, DzPoint from, DzPoint to);
  void drawpolylines(DzDrawContext *dc, const std::vector<DzPoint> &list);
  void fillpolygons(DzDrawContext *dc, const std::vector<DzPoint> &list);
  void drawlabel(DzDrawContext *dc, DzRect r);
  void drawlabelline(DzDrawContext *dc, int16_t x, int16_t y, int16_t width,
                     const char *line, uint16_t length, DzFont *font,
                     uint16_t textstyle, int16_t ascent);
  void makevertices(const DzRect &r);

  uint16_t linesize = 1;
  uint16_t angle = 0;
  uint16_t startangle = 0;
  uint16_t arcangle = 360;
  uint16_t roundradius = 15;
  uint16_t arrowsize = 3;
  uint16_t polysides = 4;
  uint16_t markerlinesize = 1;
  std::vector<int8_t> dashes;
  std::vector<DzPoint> vertices;  // of a regular polygon, made when drawn
  std::vector<DzPoint> points;
  std::vector<DzPoint> markerpoints;
  std::vector<DzPoint> relpoints;  // the points relative to relrect
  DzRect relrect;
  std::unique_ptr<char[]> label;  // labellength bytes and a NUL
  uint16_t labellength = 0;
};

// The kind's property rows (controls/graphicprops.cpp).
const DzPropLink *graphic_proplink();

#endif
