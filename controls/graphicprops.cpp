// The graphic's properties: its style and shape values, points, markers,
// arrows, dashes and label. Every row redraws (the old rect too when the
// rect changed); the other codes go to the control's and the object's rows.
#include <algorithm>
#include <cstring>
#include <string>

#include "controls/graphic.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_points.h"
#include "interpreter/valueholder.h"
#include "objects/group.h"
#include "objects/objectprops.h"

namespace {

// The most points a list keeps: its count is a 16-bit field of the record.
constexpr size_t MAX_POINTS = 65535;

// Reads an integer of a shape value: error 233 with the text when it is
// none.
bool readint(DzValueHolder &vh, int16_t &v) {
  // The result is a signed 16-bit number, so whatever is built on this reader works with -32768 to
  // 32767 at most, even when the field it fills is unsigned.
  if (!util_text_to_int16_clamped(objectprops_text(vh), v))
    return objectprops_error(DzGraphic::EE_GRAPHIC_NOT_INTEGER, &vh);
  return true;
}

// A size: negative ones are 0.
bool readsize(DzValueHolder &vh, uint16_t &v) {
  int16_t n;
  if (!readint(vh, n))
    return false;
  v = (uint16_t)std::max<int16_t>(n, 0);
  return true;
}

// An angle brought into 0-359.
uint16_t normalangle(int16_t n) {
  // Widening to 32 bits first keeps the additions clear of the 16-bit limits. The loop is needed
  // because % keeps the sign of a negative number in C++: -90 becomes 270, while 725 skips the
  // loop and becomes 5. 360 itself becomes 0.
  int32_t v = n;
  while (v < 0)
    v += 360;
  return (uint16_t)(v % 360);
}

// Points past the limit are dropped without an error, so a longer text still succeeds.
void readpoints(std::vector<DzPoint> &list, DzSlice text) {
  util_text_to_points(list, text);
  if (list.size() > MAX_POINTS)
    list.resize(MAX_POINTS);
}

// Whether the text is the word, case ignored.
bool isword(DzSlice s, const char *word) {
  size_t n = strlen(word);
  if (s.len != n)
    return false;
  for (size_t i = 0; i < n; i++)
    if (util_lower((unsigned char)s.ptr[i]) != (unsigned char)word[i])
      return false;
  return true;
}

// The index of a word is the style's value in the flags: getstyle() indexes this table with it and
// setstyle() stores the index it finds. The order therefore has to stay in step with the GS_
// values, and the count with the two limits of 7 below.
const char *const stylewords[] = {"rectangle", "roundrect", "polygon", "curve",
                                  "oval",      "regular",   "line"};

}  // namespace

// The getters and setters that the row table points to. Getters leave their answer in the value
// holder and setters take the new value from it; a setter returns false once an error has been
// reported. Setters only update the graphic's state, and the redraw comes from the flag on their
// row.
struct DzGraphicProps {
  using Call = DzObjectPropCall<DzGraphic>;

  // The rect follows the points; a group round the graphic fits itself.
  static void refit(DzGraphic &g) {
    DzRect before = g.rect;
    g.computerect();
    DzGroup *group = g.getgroup();
    if (group != nullptr &&
        (before.x != g.rect.x || before.y != g.rect.y ||
         before.width != g.rect.width || before.height != g.rect.height))
      group->computeminrect();
  }

  // A flag that changes the allowance round the points.
  template <uint32_t F> static bool setfitflag(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, F, changed))
      return false;
    refit(c.object);
    return true;
  }
  static bool setfilled(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    bool was = (g.flags & F_OPAQUE) != 0, changed;
    if (!objectprops_flag(vh, g.flags, F_OPAQUE, changed))
      return false;
    // Only switching from off to on closes the polygon. Setting an already filled graphic to
    // filled leaves the list alone, and switching the fill off doesn't take the closing back.
    if (!was && (g.flags & F_OPAQUE))
      g.closepolygon(g.points);
    return true;
  }
  static bool setmarkerfilled(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    bool was = (g.flags & DzGraphic::F_MARKER_FILLED) != 0, changed;
    if (!objectprops_flag(vh, g.flags, DzGraphic::F_MARKER_FILLED, changed))
      return false;
    // Same rule as for the fill, applied to the marker's own list of points.
    if (!was && (g.flags & DzGraphic::F_MARKER_FILLED))
      g.closepolygon(g.markerpoints);
    return true;
  }

  static bool getlinesize(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.linesize);
    return true;
  }
  static bool setlinesize(Call &c, DzValueHolder &vh) {
    if (!readsize(vh, c.object.linesize))
      return false;
    // The size counts for the outline as well as for the space round the points, so the vertices
    // are dropped and the rect is fitted again.
    c.object.freevertices();
    refit(c.object);
    return true;
  }
  static bool getpolysides(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.polysides);
    return true;
  }
  static bool setpolysides(Call &c, DzValueHolder &vh) {
    int16_t n;
    if (!readint(vh, n))
      return false;
    // A polygon needs at least three sides, so 2, 0 and negative numbers all become 3.
    c.object.polysides = (uint16_t)std::max<int16_t>(n, 3);
    c.object.freevertices();
    return true;
  }
  static bool getangle(Call &c, DzValueHolder &vh) {
    const DzGraphic &g = c.object;
    // For an oval this property stands for the start angle; other styles use their own angle
    // field. The setter makes the same choice, so the two must be changed together.
    vh.setinteger(g.getstyle() == DzGraphic::GS_OVAL ? g.startangle : g.angle);
    return true;
  }
  static bool setangle(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    int16_t n;
    if (!readint(vh, n))
      return false;
    (g.getstyle() == DzGraphic::GS_OVAL ? g.startangle
                                        : g.angle) = normalangle(n);
    g.freevertices();
    return true;
  }
  static bool getstartangle(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.startangle);
    return true;
  }
  static bool setstartangle(Call &c, DzValueHolder &vh) {
    int16_t n;
    if (!readint(vh, n))
      return false;
    c.object.startangle = normalangle(n);
    return true;
  }
  static bool getarcangle(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.arcangle);
    return true;
  }
  static bool setarcangle(Call &c, DzValueHolder &vh) {
    int16_t n;
    if (!readint(vh, n))
      return false;
    // An arc angle is limited rather than wrapped, because a full turn of 360 must stay different
    // from an empty arc of 0. So 400 gives 360 and -5 gives 0, where normalangle() would give 40
    // and 355.
    c.object.arcangle = (uint16_t)(n > 359 ? 360 : n < 1 ? 0 : n);
    return true;
  }
  static bool getroundradius(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.roundradius);
    return true;
  }
  static bool setroundradius(Call &c, DzValueHolder &vh) {
    if (!readsize(vh, c.object.roundradius))
      return false;
    c.object.freevertices();
    return true;
  }
  static bool getarrowsize(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.arrowsize);
    return true;
  }
  static bool setarrowsize(Call &c, DzValueHolder &vh) {
    if (!readsize(vh, c.object.arrowsize))
      return false;
    refit(c.object);
    return true;
  }
  static bool getmarkerlinesize(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.markerlinesize);
    return true;
  }
  static bool setmarkerlinesize(Call &c, DzValueHolder &vh) {
    if (!readsize(vh, c.object.markerlinesize))
      return false;
    refit(c.object);
    return true;
  }

  static bool getstyle(Call &c, DzValueHolder &vh) {
    const DzGraphic &g = c.object;
    uint32_t style = g.getstyle();
    // There is no style value for "text": it is a rectangle with no line that shows its name. The
    // answer follows from those three conditions, so giving such a graphic a line size of 1 makes
    // it read as "rectangle".
    if (style == DzGraphic::GS_RECTANGLE && g.linesize == 0 &&
        (g.flags & DzGraphic::F_SHOW_NAME))
      objectprops_setcstring(vh, "text");
    else
      objectprops_setcstring(vh, style < 7 ? stylewords[style] : "rectangle");
    return true;
  }
  static bool setstyle(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    DzSlice word = objectprops_text(vh);
    // Clearing the style bits first makes rectangle the default. A word that matches nothing below
    // is no error and leaves the graphic a rectangle.
    g.flags &= ~DzGraphic::F_STYLE;
    // An arc is stored as an oval with an arc angle of 90, so it reads back as "oval".
    if (isword(word, "arc")) {
      g.flags |= DzGraphic::GS_OVAL;
      g.arcangle = 90;
    } else if (isword(word, "text")) {
      g.linesize = 0;
      g.flags |= DzGraphic::F_SHOW_NAME;
    } else {
      // Starts at 1 because "rectangle", at index 0, needs no bits set.
      for (uint32_t s = 1; s < 7; s++)
        if (isword(word, stylewords[s])) {
          g.flags |= s;
          break;
        }
    }
    uint32_t style = g.getstyle();
    // These are the styles whose shape comes from the list of points, so the rect has to be fitted
    // to that list when one of them is chosen.
    if (style == DzGraphic::GS_POLYGON || style == DzGraphic::GS_CURVE ||
        style == DzGraphic::GS_LINE)
      refit(g);
    g.freevertices();
    return true;
  }

  static bool getlabel(Call &c, DzValueHolder &vh) {
    size_t length = 0;
    // The effective form asks the graphic which label applies, while the plain form gives only the
    // label stored on it. In the plain form the comma operator sets length before the pointer is
    // returned; with no label the length stays 0 and the result is empty.
    const char *text = c.effective ? c.object.getlabel(length)
                       : c.object.label != nullptr
                           ? (length = c.object.labellength,
                              c.object.label.get())
                           : nullptr;
    vh.copystring(text != nullptr ? text : "", (uint32_t)length);
    return true;
  }
  static bool setlabel(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    DzSlice text = objectprops_text(vh);
    // labellength is a 16-bit field, so a longer text is cut at 65535 bytes.
    size_t n = std::min<size_t>(text.len, 0xffff);
    // An identical label ends here without a new allocation. The comparison is by bytes, so a
    // change of case counts as a new label.
    if (g.label != nullptr && n == g.labellength &&
        memcmp(g.label.get(), text.ptr, n) == 0)
      return true;
    // An empty text removes the label altogether, and F_LABEL_SET goes with it, so the pointer,
    // the length and the flag always agree after this setter.
    if (n == 0) {
      g.label.reset();
      g.labellength = 0;
      g.flags &= ~DzGraphic::F_LABEL_SET;
      return true;
    }
    // One byte more than the length, for the terminator that labellength doesn't count.
    g.label.reset(new char[n + 1]);
    memcpy(g.label.get(), text.ptr, n);
    g.label[n] = '\0';
    g.labellength = (uint16_t)n;
    g.flags |= DzGraphic::F_LABEL_SET;
    return true;
  }

  static bool getpoints(Call &c, DzValueHolder &vh) {
    // Two rows share this getter, and the property's code decides which list is written out.
    const std::vector<DzPoint> &list = c.which == P_MARKERPOINTS
                                           ? c.object.markerpoints
                                           : c.object.points;
    util_points_to_text(list.data(), list.size(), vh);
    return true;
  }
  static bool setpoints(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    // Setting the points by either property empties relpoints. The polygon is closed before the
    // rect is fitted, so that refit() works on the final list.
    g.relpoints.clear();
    readpoints(g.points, objectprops_text(vh));
    if (g.flags & F_OPAQUE)
      g.closepolygon(g.points);
    refit(g);
    return true;
  }
  static bool getrelativepoints(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    DzRect area = g.innerrect(g.rect);
    // Works on a copy, since the offset is applied in place and a getter mustn't move the
    // graphic's own points.
    std::vector<DzPoint> list = g.points;
    util_offset_points(list.data(), list.size(), (int16_t)-area.x,
                       (int16_t)-area.y);
    util_points_to_text(list.data(), list.size(), vh);
    return true;
  }
  static bool setrelativepoints(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    g.relpoints.clear();
    readpoints(g.points, objectprops_text(vh));
    // The offset comes from the rect as it was before this change, so it must be taken before
    // refit() replaces it. With the inner area at 10,20 a given point 5,5 is stored as 15,25,
    // which is the form the rest of the code uses.
    DzRect area = g.innerrect(g.rect);
    util_offset_points(g.points.data(), g.points.size(), area.x, area.y);
    if (g.flags & F_OPAQUE)
      g.closepolygon(g.points);
    refit(g);
    return true;
  }
  static bool setmarkerpoints(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    DzSlice text = objectprops_text(vh);
    // An empty text only hides the marker. Its points are kept, so switching the marker on again
    // brings the same shape back; any other text replaces the points and switches it on.
    if (text.len == 0) {
      g.flags &= ~DzGraphic::F_MARKER_DRAWN;
    } else {
      readpoints(g.markerpoints, text);
      g.flags |= DzGraphic::F_MARKER_DRAWN;
      if (g.flags & DzGraphic::F_MARKER_FILLED)
        g.closepolygon(g.markerpoints);
    }
    refit(g);
    return true;
  }

  static bool getdashes(Call &c, DzValueHolder &vh) {
    std::string text;
    for (size_t i = 0; i < c.object.dashes.size(); i++) {
      if (i != 0)
        text += ',';
      // to_string() takes the value as an int, so it is written as a number; appending the int8_t
      // itself would add a character.
      text += std::to_string(c.object.dashes[i]);
    }
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  static bool setdashes(Call &c, DzValueHolder &vh) {
    DzGraphic &g = c.object;
    DzSlice text = objectprops_text(vh);
    // The items are gathered in a separate list, so an error halfway leaves the graphic's present
    // dashes untouched.
    std::vector<int8_t> list;
    const char *p = text.ptr;
    uint32_t len = text.len;
    while (len != 0) {
      if (*p == ',') {  // an empty item is no dash
        p++;
        len--;
        continue;
      }
      bool ok = false;
      // The scan moves p and len past what it has read, which is what brings the loop to its end.
      // A text of "4,,2" gives two dashes.
      int32_t n = util_scan_integer(p, len, ',', ok, false, false);
      if (!ok)
        return objectprops_error(DzGraphic::EE_GRAPHIC_NOT_INTEGER, &vh);
      list.push_back((int8_t)(uint8_t)n);
      // Too many items are refused with the same error as a bad number, unlike points, which are
      // cut at their limit.
      if (list.size() > 0xffff)
        return objectprops_error(DzGraphic::EE_GRAPHIC_NOT_INTEGER, &vh);
    }
    g.dashes = std::move(list);
    // The flag follows the list: an empty text, or one of commas alone, leaves no dashes and
    // clears it.
    g.setflag(!g.dashes.empty(), DzGraphic::F_HAS_DASHES);
    return true;
  }
};

namespace {

using Props = DzGraphicProps;
using Row = DzObjectPropRow<DzGraphic>;

// For flags that leave the rect as it is: the bit is changed and the graphic redrawn.
#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzGraphic, code, bit, PF_REDRAW)
// For flags such as the arrows and the marker, where the setter also fits the rect again. A new
// flag that affects the space round the points belongs here, or the rect would stay at its old
// size.
#define DZ_FITFLAG(code, bit)                                                  \
  {                                                                            \
    code, objectprops_getflag<DzGraphic, bit>, Props::setfitflag<bit>,         \
        PF_REDRAW                                                              \
  }

// Several codes share one field: the pen's width and height are both the line size, so setting one
// changes the other too. Label and text are likewise one value, as are opaque and filled.
const Row graphicrows[] = {
    {P_LINESIZE, Props::getlinesize, Props::setlinesize, PF_REDRAW},
    {P_PENWIDTH, Props::getlinesize, Props::setlinesize, PF_REDRAW},
    {P_PENHEIGHT, Props::getlinesize, Props::setlinesize, PF_REDRAW},
    {P_POLYSIDES, Props::getpolysides, Props::setpolysides, PF_REDRAW},
    DZ_FLAG(P_ROUNDENDS, DzGraphic::F_ROUND_ENDS),
    {P_ANGLE, Props::getangle, Props::setangle, PF_REDRAW},
    {P_STYLE, Props::getstyle, Props::setstyle, PF_REDRAW},
    DZ_FLAG(P_SHOWNAME, DzGraphic::F_SHOW_NAME),
    {P_LABEL, Props::getlabel, Props::setlabel, PF_REDRAW},
    {P_TEXT, Props::getlabel, Props::setlabel, PF_REDRAW},
    DZ_FLAG(P_DONTRESIZE, DzGraphic::F_DONT_RESIZE),
    {P_POINTS, Props::getpoints, Props::setpoints, PF_REDRAW},
    {P_RELATIVEPOINTS, Props::getrelativepoints, Props::setrelativepoints,
     PF_REDRAW},
    {P_STARTANGLE, Props::getstartangle, Props::setstartangle, PF_REDRAW},
    {P_ARCANGLE, Props::getarcangle, Props::setarcangle, PF_REDRAW},
    {P_ROUNDRADIUS, Props::getroundradius, Props::setroundradius, PF_REDRAW},
    {P_ARROWSIZE, Props::getarrowsize, Props::setarrowsize, PF_REDRAW},
    DZ_FITFLAG(P_MARKERDRAWN, DzGraphic::F_MARKER_DRAWN),
    {P_MARKERFILLED, objectprops_getflag<DzGraphic, DzGraphic::F_MARKER_FILLED>,
     Props::setmarkerfilled, PF_REDRAW},
    {P_MARKERLINESIZE, Props::getmarkerlinesize, Props::setmarkerlinesize,
     PF_REDRAW},
    {P_MARKERPOINTS, Props::getpoints, Props::setmarkerpoints, PF_REDRAW},
    {P_DASHES, Props::getdashes, Props::setdashes, PF_REDRAW},
    DZ_FITFLAG(P_STARTARROW, DzGraphic::F_START_ARROW),
    DZ_FITFLAG(P_ENDARROW, DzGraphic::F_END_ARROW),
    DZ_FLAG(P_ANTIALIASED, DzGraphic::F_ANTIALIASED),
    {P_OPAQUE, objectprops_getflag<DzGraphic, F_OPAQUE>, Props::setfilled,
     PF_REDRAW},
    {P_FILLED, objectprops_getflag<DzGraphic, F_OPAQUE>, Props::setfilled,
     PF_REDRAW},
};

#undef DZ_FLAG
#undef DZ_FITFLAG

}  // namespace

// The keys of a graphic's properties array.
const char graphiclisted[] =
    "altId,angle,arcAngle,arrowSize,borderWidth,cantSelect,colors,dashes,"
    "disabled,dontResize,endArrow,filled,id,ink,label,layer,lineSize,lockLoc,"
    "margins,markerDrawn,markerFilled,markerPoints,name,points,polySides,"
    "opaque,patterns,rect,roundEnds,roundRadius,showBorder,showFocusBorder,"
    "showName,startArrow,style,textFont,textSize,textStyle,threeD,toolTip,"
    "traversalOn,visible,markerLineSize,startAngle";

// The link is built on the first call and the same one is returned from then on. It chains to the
// control's link, which is where codes without a row above are looked up.
const DzPropLink *graphic_proplink() {
  static const DzObjectPropLink<DzGraphic> link(graphicrows, control_proplink(),
                                                graphiclisted);
  return &link;
}
