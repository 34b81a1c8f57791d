// Scrollbars: the kind's registry row and the property rows of its values,
// range, style and numberFormat. Every other property goes to the
// control's and the object's rows.
#include "controls/scrollbarregister.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "controls/scrollbar.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/controlkinds.h"
#include "objects/nametable.h"
#include "objects/objectprops.h"
#include "objects/stacktags.h"

// Connects script properties of a scrollbar to its fields and enters the kind in the control
// registry. A row table pairs each property key with a getter and a setter; a setter reads the
// holder's text, changes the object and finishes in accepted(), while input it rejects returns
// false before that point. Setters that alter the thumb or the range also push the current
// position through setposition() again. Values go out in the scrollbar's own number format, except
// the two range ends, which are kept as text.
struct DzScrollbarProps {
  using Call = DzObjectPropCall<DzScrollbar>;

  // The holder's text as a finite number; else error 354 with the text.
  static bool number(DzValueHolder &vh, double &d) {
    // The finite check keeps infinity and NaN out of the fields; NaN would also defeat comparisons
    // such as the one in setthumbsize(), since it differs from every number.
    if (!util_text_to_real(objectprops_text(vh), d, false) || !std::isfinite(d))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    return true;
  }
  // After every accepted set: the record carries the values; an open
  // scrollbar measures its bar again (the row redraws it).
  static bool accepted(DzScrollbar &sb) {
    sb.flags |= F_HAS_VALUES;
    if (sb.opened != 0)
      sb.computethickness();
    return true;
  }
  // Thumb size, thumb position and both increments are read through here, so a change of
  // numberFormat alters how they read without touching the stored doubles.
  static void setvalue(DzScrollbar &sb, DzValueHolder &vh, double v) {
    vh.setreal(v, sb.nfwidth, sb.nfmaxdecimals, sb.nfmindecimals);
  }

  static bool getnumberformat(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    util_numberformat_to_text(vh, sb.nfwidth, sb.nfmaxdecimals,
                              sb.nfmindecimals);
    return true;
  }
  static bool setnumberformat(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    uint16_t w, maxd, mind;
    util_numberformat_from_text(objectprops_text(vh), w, maxd, mind);
    // F_HAS_RANGE, the flag setrange() also raises, is set only when one of the three parts
    // differs, so setting the same format again leaves it as it was.
    if (w != sb.nfwidth || maxd != sb.nfmaxdecimals ||
        mind != sb.nfmindecimals) {
      sb.nfwidth = w;
      sb.nfmaxdecimals = maxd;
      sb.nfmindecimals = mind;
      sb.flags |= F_HAS_RANGE;
    }
    return accepted(sb);
  }
  static bool getstyle(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    objectprops_setcstring(vh, sb.isscale()      ? "scale"
                               : sb.isprogress() ? "progress"
                                                 : "scrollbar");
    return true;
  }
  static bool setstyle(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    DzSlice text = objectprops_text(vh);
    // Both style bits go first, so at most one is set afterwards. Text that matches neither word,
    // empty text included, gives the plain scrollbar and raises no error.
    sb.flags &= ~(F_SCALE | F_PROGRESS);
    // The length is tested as well because strncasecmp alone would accept a longer word: "scaled"
    // matches "scale" in its first 5 characters. Case is ignored.
    if (text.len == 5 && strncasecmp(text.ptr, "scale", 5) == 0)
      sb.flags |= F_SCALE;
    else if (text.len == 8 && strncasecmp(text.ptr, "progress", 8) == 0)
      sb.flags |= F_PROGRESS;
    // The value is shown only by a scale. Going from scale to progress drops the flag, and going
    // back to scale does not restore it.
    if (!sb.isscale())
      sb.flags &= ~F_SHOW_VALUE;
    return accepted(sb);
  }
  static bool getthumbsize(Call &c, DzValueHolder &vh) {
    setvalue(c.object, vh, c.object.thumbsize);
    return true;
  }
  static bool setthumbsize(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    double n;
    if (!number(vh, n))
      return false;
    // A new size overwrites both increments, so a script that wants its own must set them after
    // thumbSize. A size of 160 gives a page increment of 160 and a line increment of 10; setting
    // 160 again leaves custom increments alone.
    if (n != sb.thumbsize) {
      sb.thumbsize = n;
      sb.updatedisabled();
      // The position is set to itself only after the new size is stored, so setposition() works
      // with the new size.
      sb.setposition(sb.thumbpos, nt_message(MN_SCROLLBAR_DRAG));
      sb.pageinc = sb.thumbsize;
      sb.lineinc = sb.thumbsize / 16;
    }
    return accepted(sb);
  }
  static bool getthumbpos(Call &c, DzValueHolder &vh) {
    setvalue(c.object, vh, c.object.thumbpos);
    return true;
  }
  static bool setthumbpos(Call &c, DzValueHolder &vh) {
    double n;
    if (!number(vh, n))
      return false;
    c.object.setposition(n, nt_message(MN_SCROLLBAR_DRAG));
    return accepted(c.object);
  }
  static bool getincrement(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    setvalue(sb, vh, c.which == P_LINEINCREMENT ? sb.lineinc : sb.pageinc);
    return true;
  }
  // Stored with the sign of the range's direction.
  static bool setincrement(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    double n;
    if (!number(vh, n))
      return false;
    // The script's own sign is ignored. With a range of 0 to 100, -5 is stored as 5; with 100 to
    // 0, 5 is stored as -5. Equal ends count as a descending range.
    n = sb.startvalue < sb.endvalue ? std::fabs(n) : -std::fabs(n);
    (c.which == P_LINEINCREMENT ? sb.lineinc : sb.pageinc) = n;
    return accepted(sb);
  }
  static bool getorientation(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh,
                           c.object.isvertical() ? "vertical" : "horizontal");
    return true;
  }
  static bool getrange(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    bool start = c.which == P_STARTVALUE;
    const char *text = start ? sb.startstring.get() : sb.endstring.get();
    // A null string means this end has no text of its own, so the default is reported in its
    // place.
    objectprops_setcstring(vh, text != nullptr ? text : start ? "0" : "65535");
    return true;
  }
  // Empty restores 0..65535; a number keeps the text as the script gave
  // it.
  static bool setrange(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    bool start = c.which == P_STARTVALUE;
    DzSlice text = objectprops_text(vh);
    // Empty text for either end resets the whole range, not just the end being set.
    if (text.len == 0) {
      sb.resetrange();
    } else {
      // A bad number leaves here before either end or its text has changed.
      double n;
      if (!number(vh, n))
        return false;
      (start ? sb.startvalue : sb.endvalue) = n;
      // Tested after the new end is stored and by number, not by text: with the end at 65535, a
      // start of "0.0" also counts as the default range and its text is not kept.
      if (sb.startvalue == 0 && sb.endvalue == 65535) {
        sb.resetrange();
      } else {
        sb.flags |= F_HAS_RANGE;
        // The slice carries its own length, while scrollbar_copytext() is given a C string, so a
        // terminated copy is made first.
        std::string copy(text.ptr, text.len);
        (start ? sb.startstring
               : sb.endstring) = scrollbar_copytext(copy.c_str());
        sb.updatedisabled();
      }
    }
    // Both paths come here, so the present position is applied again under the new range.
    sb.setposition(sb.thumbpos, nt_message(MN_SCROLLBAR_DRAG));
    return accepted(sb);
  }
  static bool getshowvalue(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.flags & F_SHOW_VALUE) != 0);
    return true;
  }
  static bool setshowvalue(Call &c, DzValueHolder &vh) {
    DzScrollbar &sb = c.object;
    bool changed;
    if (!objectprops_flag(vh, sb.flags, F_SHOW_VALUE, changed))
      return false;
    // Done after the flag is parsed, so a bad value still fails. On a scrollbar that is not a
    // scale, true is accepted without error but the flag stays clear.
    if (!sb.isscale())
      sb.flags &= ~F_SHOW_VALUE;
    return accepted(sb);
  }
};

namespace {

using Props = DzScrollbarProps;
using Row = DzObjectPropRow<DzScrollbar>;

// Where two keys share a getter and setter, as the increments and the range ends do, the function
// picks the field by c.which. A new key sharing them needs its own test there, or it falls into
// the else branch.
const Row scrollbarrows[] = {
    {P_NUMBERFORMAT, Props::getnumberformat, Props::setnumberformat, PF_REDRAW},
    {P_STYLE, Props::getstyle, Props::setstyle, PF_REDRAW},
    {P_THUMBSIZE, Props::getthumbsize, Props::setthumbsize, PF_REDRAW},
    {P_THUMBPOSITION, Props::getthumbpos, Props::setthumbpos, PF_REDRAW},
    {P_LINEINCREMENT, Props::getincrement, Props::setincrement, PF_REDRAW},
    {P_PAGEINCREMENT, Props::getincrement, Props::setincrement, PF_REDRAW},
    {P_ORIENTATION, Props::getorientation, nullptr, PF_READONLY},
    {P_STARTVALUE, Props::getrange, Props::setrange, PF_REDRAW},
    {P_ENDVALUE, Props::getrange, Props::setrange, PF_REDRAW},
    {P_SHOWVALUE, Props::getshowvalue, Props::setshowvalue, PF_REDRAW},
};

// The keys of a scrollbar's properties array.
const char scrollbarlisted[] =
    "altId,borderWidth,cantSelect,colors,disabled,endValue,id,layer,lineInc,"
    "lockLoc,name,numberFormat,opaque,orientation,pageInc,patterns,rect,"
    "showBorder,showFocusBorder,showValue,startValue,style,textFont,textSize,"
    "textStyle,threeD,thumbPosition,toolTip,traversalOn,visible,thumbSize";

DzObject *makescrollbar() { return new DzScrollbar; }

}  // namespace

const DzPropLink *scrollbar_proplink() {
  // Built on the first call and kept until the program ends, so the returned pointer can be
  // stored. Keys without a row here go on to control_proplink().
  static const DzObjectPropLink<DzScrollbar> link(
      scrollbarrows, control_proplink(), scrollbarlisted);
  return &link;
}

DzScrollbar *scrollbar_template() {
  // The cast is unchecked; it relies on the CT_SCROLLBAR row having makescrollbar() as its maker.
  return static_cast<DzScrollbar *>(controlkinds_template(CT_SCROLLBAR));
}

void scrollbar_register() {
  // The row itself is a local, but its words are literals and its property link is static, so
  // those pointers outlive this call.
  DzControlKind row;
  row.type = CT_SCROLLBAR;
  row.word = "scrollbar";
  row.plural = "scrollbars";
  row.shortword = "sb";
  row.shortplural = "sbs";
  row.tag = TAG_SCROLLBAR;
  row.make = makescrollbar;
  row.templateword = F_TEMPLATESCROLLBAR;
  row.tool = 21;  // the scrollbar tool
  row.newmessage = "newScrollbar";
  row.deletemessage = "deleteScrollbar";
  row.caps = KC_GROUP_SCROLLBAR;
  row.props = scrollbar_proplink();
  controlkinds_register(row);
  dz_register_globals(&scrollbar_globals);
}
