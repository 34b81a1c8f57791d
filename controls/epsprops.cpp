// The EPS object's properties: its PostScript and prolog, its box, scales,
// rotation and pages. Every accepted set redraws the object; the other
// codes go to the control's and the object's rows.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/eps.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/objectprops.h"

// Serves the rows of the EPS property table below: a getter puts a field into the value holder, a
// setter parses the holder's text, stores the result and returns false with an error set when the
// text does not fit. The box, the offsets, the extents and the two scales describe one fit and are
// kept in step here. Setting the box or an extent calls computescale to derive the scales, while
// setting one axis' scale derives that axis' extent instead. Where both happen, the fields are
// stored first, then the fit is made, then redraw is called.
struct DzEPSProps {
  using Call = DzObjectPropCall<DzEPS>;

  // A finite number other than 0 (a scale of 0 divides by it).
  static bool number(DzValueHolder &vh, double &d, bool nonzero) {
    // The finite check stops infinities and NaN before they reach the extent arithmetic. With
    // nonzero set, "-0" is turned away too, since -0.0 compares equal to 0.0.
    if (!util_text_to_real(objectprops_text(vh), d, false) ||
        !std::isfinite(d) || (nonzero && d == 0.0))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    return true;
  }
  static bool int16(DzValueHolder &vh, int16_t &v) {
    return objectprops_int16(vh, v);
  }

  static bool getsize(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.size);
    return true;
  }
  static bool getbox(Call &c, DzValueHolder &vh) {
    DzEPS &e = c.object;
    // Left, top, right, bottom: offsets 10 and 20 with extents 100 and 50 give "10,20,110,70". The
    // sums are made in int, so they cannot wrap at 16 bits.
    std::string t = std::to_string(e.xoffset) + "," +
                    std::to_string(e.yoffset) + "," +
                    std::to_string(e.xoffset + e.xextent) + "," +
                    std::to_string(e.yoffset + e.yextent);
    vh.copystring(t.data(), (uint32_t)t.size());
    return true;
  }
  static bool setbox(Call &c, DzValueHolder &vh) {
    DzEPS &e = c.object;
    int16_t a, b, cc, d;
    if (!util_text_to_rect(objectprops_text(vh), a, b, cc, d))
      return objectprops_error(EE_OBJECT_NOT_RECT, &vh);
    // Setting the box it already has leaves the scales alone and draws nothing.
    if (a == e.xoffset && b == e.yoffset && cc == e.xoffset + e.xextent &&
        d == e.yoffset + e.yextent)
      return true;
    e.xoffset = a;
    e.yoffset = b;
    // The difference is taken in int and is at most 32767 + 32768 = 65535, which still fits the
    // field. An empty or reversed box gets an extent of 1: "10,20,5,70" gives xextent 1 and
    // yextent 50.
    e.xextent = (uint16_t)std::max(cc - a, 1);
    e.yextent = (uint16_t)std::max(d - b, 1);
    e.computescale();
    e.redraw();
    return true;
  }
  // The renderer is looked for when a text is set, so that its absence
  // shows in the result rather than as an empty picture.
  static void checkrenderer() {
    const char *path = getenv("PATH");
    std::string all = path != nullptr ? path : "";
    size_t start = 0;
    // Walks the entries between colons; "/usr/bin:/bin" tries /usr/bin/gs, then /bin/gs, and ends
    // when start (14) passes the size (13).
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos)
        end = all.size();
      std::string file = all.substr(start, end - start) + "/gs";
      if (access(file.c_str(), X_OK) == 0)
        return;
      start = end + 1;
    }
    // Only the result text is set: the PostScript has been stored by then and the set still
    // succeeds.
    handlerlist_setresult("can't find the PostScript renderer (gs)");
  }
  static bool getpostscript(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.gettext());
    return true;
  }
  static bool setpostscript(Call &c, DzValueHolder &vh) {
    DzEPS &e = c.object;
    DzSlice text = objectprops_text(vh);
    // The slice carries a length, not a promise of a closing NUL, so the bytes are copied and one
    // is added. The sizes passed on count it: 5 bytes of text go in as 6.
    std::string bytes(text.ptr, text.len);
    bytes += '\0';
    e.settext(bytes.data(), bytes.size(), (uint32_t)bytes.size());
    // Scanning has to follow settext, so that it meets the new text, and the fit comes after the
    // scan.
    e.scanheader();
    e.computescale();
    checkrenderer();
    e.redraw();
    return true;
  }
  static bool getangle(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.angle);
    return true;
  }
  static bool setangle(Call &c, DzValueHolder &vh) {
    if (!int16(vh, c.object.angle))
      return false;
    c.object.redraw();
    return true;
  }
  static bool getprolog(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.prolog.c_str());
    return true;
  }
  static bool setprolog(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    // Kept up to the first NUL, because the getter hands the prolog out as a C string; the slice's
    // length bounds the search when there is no NUL.
    c.object.prolog.assign(text.ptr, strnlen(text.ptr, text.len));
    c.object.redraw();
    return true;
  }
  static bool setretainimage(Call &c, DzValueHolder &vh) {
    bool changed;
    // The helper wants somewhere to report a change, but nothing here depends on it: no refit or
    // redraw is asked for.
    return objectprops_flag(vh, c.object.flags, DzEPS::F_RETAIN_IMAGE, changed);
  }
  static bool setretainpostscript(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, DzEPS::F_RETAIN_POSTSCRIPT,
                          changed))
      return false;
    c.object.redraw();
    return true;
  }
  static bool getscale(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.xscale);
    return true;
  }
  static bool getyscale(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.yscale);
    return true;
  }
  static bool setscale(Call &c, DzValueHolder &vh) {
    double d;
    if (!number(vh, d, true))
      return false;
    // One value for both axes; the extents and F_SCALE_INDEPENDENTLY stay as they were.
    c.object.xscale = c.object.yscale = d;
    c.object.redraw();
    return true;
  }
  static bool setindependently(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, DzEPS::F_SCALE_INDEPENDENTLY,
                          changed))
      return false;
    // A set to the value the flag already has skips the refit, so scales set earlier survive it.
    if (changed) {
      c.object.computescale();
      c.object.redraw();
    }
    return true;
  }
  // The extent follows from the rect and the new scale.
  static bool setxscale(Call &c, DzValueHolder &vh) {
    DzEPS &e = c.object;
    double d;
    if (!number(vh, d, true))
      return false;
    e.xscale = d;
    // Giving one axis a scale of its own implies independent scaling, so the flag is turned on
    // with it.
    e.flags |= DzEPS::F_SCALE_INDEPENDENTLY;
    // Adding 0.5 before truncating rounds to the nearest unit: 301 page units at a scale of 2 give
    // 150.5 + 0.5 = 151. The clamp must come before the cast, as converting a double outside the
    // 16-bit range is undefined; a negative scale therefore ends at 1 and a tiny one at 65535.
    e.xextent = (uint16_t)std::max(
        1.0,
        std::min(65535.0, std::trunc(e.rect.width * DzEPS::xpp() / d + 0.5)));
    e.redraw();
    return true;
  }
  static bool setyscale(Call &c, DzValueHolder &vh) {
    DzEPS &e = c.object;
    double d;
    if (!number(vh, d, true))
      return false;
    e.yscale = d;
    e.flags |= DzEPS::F_SCALE_INDEPENDENTLY;
    // Rounded and clamped as for the x axis: 100 units at a scale of 3 give 33.33 + 0.5, cut to
    // 33.
    e.yextent = (uint16_t)std::max(
        1.0,
        std::min(65535.0, std::trunc(e.rect.height * DzEPS::ypp() / d + 0.5)));
    e.redraw();
    return true;
  }
  static bool getxoffset(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.xoffset);
    return true;
  }
  static bool setxoffset(Call &c, DzValueHolder &vh) {
    if (!int16(vh, c.object.xoffset))
      return false;
    c.object.redraw();
    return true;
  }
  static bool getyoffset(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.yoffset);
    return true;
  }
  static bool setyoffset(Call &c, DzValueHolder &vh) {
    if (!int16(vh, c.object.yoffset))
      return false;
    c.object.redraw();
    return true;
  }
  static bool getxextent(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.xextent);
    return true;
  }
  static bool getyextent(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.yextent);
    return true;
  }
  // An extent of 0 would divide the fitting by it: it becomes 1.
  static bool setextent(Call &c, DzValueHolder &vh, uint16_t &extent) {
    int16_t v;
    if (!int16(vh, v))
      return false;
    // The signed value is reinterpreted as unsigned, so -1 is stored as 65535.
    extent = (uint16_t)v != 0 ? (uint16_t)v : 1;
    c.object.computescale();
    c.object.redraw();
    return true;
  }
  static bool setxextent(Call &c, DzValueHolder &vh) {
    return setextent(c, vh, c.object.xextent);
  }
  static bool setyextent(Call &c, DzValueHolder &vh) {
    return setextent(c, vh, c.object.yextent);
  }
  static uint16_t pagecount(const DzEPS &e) {
    // Capped in size_t before the cast; otherwise 65536 offsets would come out as 0 pages.
    return (uint16_t)std::min<size_t>(e.pageoffsets.size(), 65535);
  }
  static bool getcurrentpage(Call &c, DzValueHolder &vh) {
    // A stored 0 means no page was chosen; rendering shows the first page then, so 1 is reported.
    vh.setnumber(std::max<uint16_t>(c.object.currentpage, 1));
    return true;
  }
  static bool setcurrentpage(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!int16(vh, v))
      return false;
    // The cast comes before the clamp, so a negative number lands on the last page: with 5 pages,
    // 9 and -1 (65535) both become 5. 0 is kept, and is what any value becomes without page
    // offsets.
    c.object.currentpage = std::min<uint16_t>((uint16_t)v, pagecount(c.object));
    c.object.redraw();
    return true;
  }
  static bool getpagecount(Call &c, DzValueHolder &vh) {
    // A text without page offsets is shown whole and counts as one page.
    vh.setnumber(std::max<uint16_t>(pagecount(c.object), 1));
    return true;
  }
  // The border and the focus room change the inner rect: the box is
  // fitted again.
  static bool setrefit(Call &c, DzValueHolder &vh) {
    if (!objectprops_passset(c, vh))
      return false;
    // Must follow the control's own set: fitted earlier, the box would be fitted to the inner rect
    // of the old border.
    c.object.computescale();
    return true;
  }
};

namespace {

using Props = DzEPSProps;
using Row = DzObjectPropRow<DzEPS>;

// Rows for size and page count pair a getter of this object with the general passset. P_SCALE and
// P_XSCALE share a getter, as the x scale stands for both while the axes scale together.
const Row epsrows[] = {
    {P_SIZE, Props::getsize, objectprops_passset<DzEPS>, 0},
    {P_BOUNDINGRECT, Props::getbox, Props::setbox, 0},
    {P_POSTSCRIPT, Props::getpostscript, Props::setpostscript, 0},
    {P_ANGLE, Props::getangle, Props::setangle, 0},
    {P_PROLOG, Props::getprolog, Props::setprolog, 0},
    {P_RETAINIMAGE, objectprops_getflag<DzEPS, DzEPS::F_RETAIN_IMAGE>,
     Props::setretainimage, 0},
    {P_RETAINPOSTSCRIPT, objectprops_getflag<DzEPS, DzEPS::F_RETAIN_POSTSCRIPT>,
     Props::setretainpostscript, 0},
    {P_SCALE, Props::getscale, Props::setscale, 0},
    {P_SCALEINDEPENDENTLY,
     objectprops_getflag<DzEPS, DzEPS::F_SCALE_INDEPENDENTLY>,
     Props::setindependently, 0},
    {P_XSCALE, Props::getscale, Props::setxscale, 0},
    {P_YSCALE, Props::getyscale, Props::setyscale, 0},
    {P_XOFFSET, Props::getxoffset, Props::setxoffset, 0},
    {P_YOFFSET, Props::getyoffset, Props::setyoffset, 0},
    {P_XEXTENT, Props::getxextent, Props::setxextent, 0},
    {P_YEXTENT, Props::getyextent, Props::setyextent, 0},
    {P_CURRENTPAGE, Props::getcurrentpage, Props::setcurrentpage, 0},
    {P_PAGECOUNT, Props::getpagecount, objectprops_passset<DzEPS>, 0},
    {P_SHOWBORDER, objectprops_passget<DzEPS>, Props::setrefit, 0},
    {P_TRAVERSALON, objectprops_passget<DzEPS>, Props::setrefit, 0},
};

// Listing is separate from having a row: P_ANGLE has one above, yet no angle is listed here. A new
// property needs its row, and its name here only if it is to be listed.
const char epslisted[] =
    "altId,borderWidth,boundingBox,cantSelect,colors,currentPage,disabled,id,"
    "layer,lockLoc,name,opaque,pageCount,patterns,postScript,prolog,rect,"
    "retainImage,retainPostScript,scale,scaleIndependently,showBorder,"
    "showFocusBorder,threeD,toolTip,traversalOn,visible,xExtent,xOffset,"
    "xScale,yExtent,yOffset,yScale";

}  // namespace

const DzPropLink *eps_proplink() {
  // Built at the first call and kept for the life of the program, so the returned pointer stays
  // valid and callers must not delete it.
  static const DzObjectPropLink<DzEPS> link(epsrows, control_proplink(),
                                            epslisted);
  return &link;
}
