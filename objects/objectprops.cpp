/*
 * Reads and writes the properties that objects have in common, and keeps the colour, pattern and
 * font data behind them. DzObject::getprop and setprop pack a request into DzPropArgs and walk a
 * chain of row tables; the first link that knows the property runs its getter or setter, while
 * P_CUSTOM bypasses the chain. Setters convert the value through the objectprops_ helpers, which
 * log to Dzexecerrors and return false on bad input, and the dispatcher turns that into ES_ERROR.
 * Redrawing is left to the dispatcher, driven by PF_REDRAW. Colours and patterns sit in packed
 * arrays indexed by counting bits in colormask, so creating or destroying a slot shifts the
 * indices after it.
 */
#include "objects/objectprops.h"
#include "objects/controlkinds.h"
#include "objects/patterns.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/property.h"
#include "interpreter/util.h"
#include "interpreter/util_color.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/colors.h"
#include "objects/customprops.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/errorreport.h"
#include "objects/inknames.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/textattrs.h"

// ---- Conversions ----------------------------------------------------------

bool objectprops_error(uint16_t code, DzValueHolder *vh) {
  // The result is false in every case, so a caller can log and fail in one return statement.
  // Without a holder the logged text is empty.
  Dzexecerrors.add(code, 0, 0,
                   vh != nullptr ? objectprops_text(*vh) : DzSlice());
  return false;
}

void objectprops_empty(DzValueHolder &vh) { vh.setempty(); }

// Converts the holder in place: a number becomes its text, and an unset value or an array becomes
// empty. The slice is the holder's own text, so leave the holder alone while the slice is in use.
DzSlice objectprops_text(DzValueHolder &vh) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  else if (vh.state == VS_NONE || vh.state == VS_ARRAY)
    vh.setempty();
  return vh.text;
}

void objectprops_setboolean(DzValueHolder &vh, bool b) {
  vh.setstring(b ? Dztruestring : Dzfalsestring);
}

void objectprops_setcstring(DzValueHolder &vh, const char *s) {
  // A null pointer is stored as empty text, which lets getscript pass on a missing script
  // directly.
  if (s == nullptr)
    s = "";
  vh.copystring(s, (uint32_t)strlen(s));
}

// On false the error is already logged and b must not be used; the numeric converters below follow
// the same contract.
bool objectprops_boolean(DzValueHolder &vh, bool &b, uint16_t code) {
  if (!util_text_to_boolean(objectprops_text(vh), b))
    return objectprops_error(code, &vh);
  return true;
}

bool objectprops_int16(DzValueHolder &vh, int16_t &v, uint16_t code) {
  if (!util_text_to_int16_clamped(objectprops_text(vh), v))
    return objectprops_error(code, &vh);
  return true;
}

bool objectprops_uint16(DzValueHolder &vh, uint16_t &v, uint16_t code) {
  if (!util_text_to_uint16_clamped(objectprops_text(vh), v))
    return objectprops_error(code, &vh);
  return true;
}

bool objectprops_uint32(DzValueHolder &vh, uint32_t &v, uint16_t code) {
  if (!util_text_to_uint32(objectprops_text(vh), v))
    return objectprops_error(code, &vh);
  return true;
}

bool objectprops_flag(DzValueHolder &vh, uint32_t &word, uint32_t mask,
                      bool &changed, uint16_t code) {
  bool on;
  if (!objectprops_boolean(vh, on, code))
    return false;
  // With word 5 and mask 2, switching on gives 7 and changed is true; switching on again leaves 7
  // and changed is false.
  uint32_t old = word;
  word = on ? word | mask : word & ~mask;
  changed = word != old;
  return true;
}

// ---- The rows of every object ---------------------------------------------

namespace {

// How many colour and pattern slots an object has.
enum : uint16_t { NSLOTS = 8 };

// The text of a rectangle's corners and points.
void setpoint(DzValueHolder &vh, int32_t x, int32_t y) {
  // Two 32-bit numbers with signs, a comma and the terminator need at most 24 characters.
  char buf[32];
  snprintf(buf, sizeof buf, "%d,%d", x, y);
  objectprops_setcstring(vh, buf);
}

// Half of d, rounded toward minus infinity.
int32_t floorhalf(int32_t d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); }

// Compares position and size exactly; moveto uses it to skip a store, and the dispatcher to see
// whether an object left its old area.
bool samerect(const DzRect &a, const DzRect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// The accessors of the base's rows. A friend of DzObject: the rows read
// and write its fields.
struct DzObjectProps {
  using Call = DzObjectPropCall<DzObject>;

  // ---- Names and identity ----
  static bool getname(Call &c, DzValueHolder &vh) {
    // One getter serves all the name and id rows; c.which tells getnameprop which form is wanted.
    c.object.getnameprop(c.which, vh);
    return true;
  }
  static bool setname(Call &c, DzValueHolder &vh) {
    DzObject &o = c.object;
    DzSlice text = objectprops_text(vh);
    const char *old = o.name.get();
    // Setting the identical name, case included, changes nothing and sends no nameChanged message.
    if (old != nullptr && strlen(old) == text.len &&
        memcmp(old, text.ptr, text.len) == 0)
      return true;
    // Both names are copied before o.setname runs: old points into the object's own name, which
    // that call replaces.
    std::string oldname = old != nullptr ? old : "";
    std::string newname(text.ptr != nullptr ? text.ptr : "", text.len);
    o.setname(newname.c_str());
    // The message carries the name as the object now holds it, read back after the call, with
    // empty text for no name.
    const char *now = o.name.get();
    o.messagewithstrings("nameChanged", DzSlice::fromcstr(oldname.c_str()),
                         DzSlice::fromcstr(now != nullptr ? now : ""));
    return true;
  }
  static bool getaltid(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.altid);
    return true;
  }
  static bool setaltid(Call &c, DzValueHolder &vh) {
    return objectprops_uint16(vh, c.object.altid);
  }
  // The position among the controls of the parent card; 0 elsewhere.
  static uint32_t controlnumber(DzObject &o, bool sametype) {
    if (o.parent == nullptr || o.parent->gettype() != CT_CARD)
      return 0;
    DzCard *card = static_cast<DzCard *>(o.parent);
    DzControlRef *head = card->getrefs();
    if (head == nullptr)
      return 0;
    // The card's references form a ring, so the walk starts at head and ends on coming back to it.
    // Counting starts at 1 and skips references without a control. With controls of types A, B, A
    // on the card, the last one has number 2 (same type) and layer 3 (all types).
    uint32_t n = 0;
    DzControlRef *ref = head;
    do {
      DzObject *control = ref->getcontrol();
      if (control != nullptr &&
          (!sametype || control->gettype() == o.gettype())) {
        n++;
        if (control == &o)
          return n;
      }
      ref = ref->nextref();
    } while (ref != head);
    // The object is not among the card's references, which gives 0 just as having no parent card
    // does.
    return 0;
  }
  static bool getnumber(Call &c, DzValueHolder &vh) {
    vh.setunsigned(controlnumber(c.object, true));
    return true;
  }
  static bool getlayer(Call &c, DzValueHolder &vh) {
    vh.setunsigned(controlnumber(c.object, false));
    return true;
  }
  // Relayering needs the card's control list: without a parent card (or
  // until controls can move) the card refuses.
  static bool setlayer(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    int16_t layer;
    if (!util_text_to_int16(text, layer) &&
        strncasecmp(text.ptr != nullptr ? text.ptr : "", "top", text.len) !=
            0 &&
        strncasecmp(text.ptr != nullptr ? text.ptr : "", "bottom", text.len) !=
            0)
      return objectprops_error(EE_OBJECT_BAD_LAYER, &vh);
    return objectprops_error(EE_OBJECT_CANT_LAYER);
  }
  static bool getowner(Call &c, DzValueHolder &vh) {
    DzObject *p = c.object.parent;
    if (p == nullptr) {
      vh.setempty();
      return true;
    }
    // The four owner codes run parallel to P_NAME and the three codes after it: P_OWNER + 2 asks
    // the parent for P_NAME + 2. Both groups must therefore stay consecutive and in the same
    // order.
    uint16_t form = (uint16_t)(P_NAME + (c.which - P_OWNER));
    return p->getprop(0, form, vh, DzSlice(), false) == ES_NORMAL;
  }

  // ---- Geometry ----
  // The rectangle the properties see: shrunk by the focus border unless
  // the effective form asks for the whole.
  static DzRect workrect(Call &c) {
    DzRect r = c.object.rect;
    if (!c.effective) {
      uint16_t fb = c.object.focusborder();
      // Positive insets shrink the rectangle here; moveto and setshowfocusborder pass the negated
      // border to grow it back.
      r = util_inset_rect(r, fb);
    }
    return r;
  }
  static bool getgeometry(Call &c, DzValueHolder &vh) {
    DzRect r = workrect(c);
    int32_t left = r.x, top = r.y;
    // Right and bottom lie one past the last pixel: x 10 with width 100 gives 110.
    int32_t right = r.x + r.width, bottom = r.y + r.height;
    char buf[64];
    switch (c.which) {
    case P_BOTTOM:
      vh.setinteger(bottom);
      return true;
    case P_BOTTOMLEFT:
      setpoint(vh, left, bottom);
      return true;
    case P_BOTTOMRIGHT:
      setpoint(vh, right, bottom);
      return true;
    case P_HEIGHT:
      vh.setinteger(r.height);
      return true;
    case P_LEFT:
      vh.setinteger(left);
      return true;
    case P_LOCATION: {
      // The centre comes from the full rectangle, since a border of equal width on all sides does
      // not move it.
      const DzRect &o = c.object.rect;
      setpoint(vh, o.x + o.width / 2, o.y + o.height / 2);
      return true;
    }
    case P_RECTANGLE:
      snprintf(buf, sizeof buf, "%d,%d,%d,%d", left, top, right, bottom);
      objectprops_setcstring(vh, buf);
      return true;
    case P_RIGHT:
      vh.setinteger(right);
      return true;
    case P_TOP:
      vh.setinteger(top);
      return true;
    case P_TOPLEFT:
      setpoint(vh, left, top);
      return true;
    case P_TOPRIGHT:
      setpoint(vh, right, top);
      return true;
    default:  // P_WIDTH
      vh.setinteger(r.width);
      return true;
    }
  }
  // Stores a new working rectangle (the row redraws the old and new areas).
  static bool moveto(Call &c, const DzRect &old, DzRect r) {
    // Both rectangles are in the form workrect gives, so they can be compared directly. The focus
    // border is added back only after that, because the object stores its full rectangle.
    if (samerect(old, r))
      return true;
    DzObject &o = c.object;
    if (!c.effective)
      r = util_inset_rect(r, -(int16_t)o.focusborder());
    o.setrect(r);
    return true;
  }
  static bool setsize(Call &c, DzValueHolder &vh) {
    uint16_t size;
    if (!objectprops_uint16(vh, size))
      return false;
    DzRect old = workrect(c), r = old;
    // Zero is raised to 1, so neither side can vanish through these two properties.
    if (size < 2)
      size = 1;
    bool lock = (c.object.flags & F_LOCK_LOCATION) != 0;
    if (c.which == P_WIDTH) {
      // An unlocked object keeps its centre. Going from width 100 to 61 moves x right by
      // floorhalf(39) = 19; going from 100 to 103 moves it left by 2, as floorhalf(-3) is -2. With
      // the location locked the left or top edge stays put.
      if (!lock)
        r.x = util_clamp_int16(r.x + floorhalf((int32_t)r.width - size));
      r.width = size;
    } else {
      if (!lock)
        r.y = util_clamp_int16(r.y + floorhalf((int32_t)r.height - size));
      r.height = size;
    }
    return moveto(c, old, r);
  }
  static bool setedge(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v))
      return false;
    DzRect old = workrect(c), r = old;
    // Setting an edge moves the object and keeps its size: width 100 with right set to 300 gives x
    // 200. The subtraction is clamped because x and y are 16-bit fields.
    switch (c.which) {
    case P_LEFT:
      r.x = v;
      break;
    case P_TOP:
      r.y = v;
      break;
    case P_RIGHT:
      r.x = util_clamp_int16(v - r.width);
      break;
    default:  // P_BOTTOM
      r.y = util_clamp_int16(v - r.height);
      break;
    }
    return moveto(c, old, r);
  }
  static bool setpointprop(Call &c, DzValueHolder &vh) {
    int16_t px, py;
    if (!util_text_to_point(objectprops_text(vh), px, py))
      return objectprops_error(EE_OBJECT_NOT_POINT, &vh);
    DzRect old = workrect(c), r = old;
    int32_t w = r.width, h = r.height, x = px, y = py;
    // Each case works back from the given point to the top-left corner. For a location with px 200
    // and width 101, x is 200 - 50 = 150.
    switch (c.which) {
    case P_TOPRIGHT:
      x = px - w;
      break;
    case P_BOTTOMLEFT:
      y = py - h;
      break;
    case P_BOTTOMRIGHT:
      x = px - w;
      y = py - h;
      break;
    case P_LOCATION:
      x = px - w / 2;
      y = py - h / 2;
      break;
    default:  // P_TOPLEFT
      break;
    }
    r.x = util_clamp_int16(x);
    r.y = util_clamp_int16(y);
    return moveto(c, old, r);
  }
  static bool setrectprop(Call &c, DzValueHolder &vh) {
    int16_t l, t, ri, b;
    if (!util_text_to_rect(objectprops_text(vh), l, t, ri, b))
      return objectprops_error(EE_OBJECT_NOT_RECT, &vh);
    DzRect old = workrect(c), r;
    r.x = l;
    r.y = t;
    // A right edge at or left of the left edge gives width 1, and the height follows the same
    // rule.
    r.width = ri - l < 1 ? 1 : (uint16_t)(ri - l);
    r.height = b - t < 1 ? 1 : (uint16_t)(b - t);
    return moveto(c, old, r);
  }

  // ---- Flags ----
  template <uint32_t F> static bool getnotflag(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.flags & F) == 0);
    return true;
  }
  static bool settraversal(Call &c, DzValueHolder &vh) {
    if (!objectprops_setflag<DzObject, F_TRAVERSAL_ON>(c, vh))
      return false;
    // An object taken out of traversal also loses its focused mark, here by clearing the state bit
    // rather than through the card as dropfocus does.
    if (!(c.object.flags & F_TRAVERSAL_ON))
      c.object.state &= ~CS_KFOCUSED;
    return true;
  }
  // The focused object gives up the focus through its card.
  static void dropfocus(Call &c) {
    // Does nothing unless the object has the focus, so the setters can call it freely. A parid of
    // 0 makes getcard pick the stack's current card.
    if (!(c.object.state & CS_KFOCUSED))
      return;
    if (DzCard *card = c.object.getcard(c.parid))
      card->focusout();
  }
  static bool setdisabled(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    // Two opposite properties share this setter, so the value is turned into the disabled sense
    // before the flag is set.
    if (c.which == P_ENABLED)
      on = !on;
    c.object.setflag(on, F_DISABLED);
    if (on)
      dropfocus(c);
    return true;
  }
  static bool setvisible(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    if (c.which == P_INVISIBLE)
      on = !on;
    uint32_t old = c.object.flags;
    c.object.setflag(on, F_VISIBLE);
    // The focus is given up only when visibility really changes, whether the object is being shown
    // or hidden; repeating the present value leaves it alone.
    if (old == c.object.flags)
      return true;
    dropfocus(c);
    return true;
  }
  static bool getextraflag(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.extraflags & EF_CANT_SELECT) != 0);
    return true;
  }
  static bool setcantselect(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    c.object.setextraflag(on, EF_CANT_SELECT);
    return true;
  }
  static bool getshowfocusborder(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.extraflags & EF_NO_FOCUS_BORDER) == 0);
    return true;
  }
  static bool setshowfocusborder(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    DzObject &o = c.object;
    // The inner rectangle must be taken before the flag changes and the outer one after, so that
    // each uses the border width then in force. If focusborder() falls from 3 to 0, a full width
    // of 106 becomes 100 and the inside stays where it was. In the effective form the inner
    // rectangle becomes the full one.
    DzRect r = util_inset_rect(o.rect, o.focusborder());
    o.setextraflag(!on, EF_NO_FOCUS_BORDER);
    if (!c.effective)
      r = util_inset_rect(r, -(int16_t)o.focusborder());
    o.setrect(r);
    return true;
  }
  static bool setshadow(Call &c, DzValueHolder &vh) {
    bool on;
    DzSlice text = objectprops_text(vh);
    // A value that is no boolean but a number sets the offset and turns the shadow on in the same
    // step.
    if (util_text_to_boolean(text, on)) {
      c.object.setflag(on, F_SHADOW);
    } else {
      int16_t offset;
      if (!util_text_to_int16(text, offset))
        return objectprops_error(EE_OBJECT_NOT_BOOLEAN, &vh);
      c.object.shadowoffset = (int8_t)offset;
      c.object.flags |= F_SHADOW;
    }
    return true;
  }
  static bool getselected(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, (c.object.state & CS_SELECTED) != 0);
    return true;
  }
  static bool setselected(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    // Returning early keeps an object that is already selected from being added to Dzselected
    // again, and an unselected one from being removed.
    if (on == ((c.object.state & CS_SELECTED) != 0))
      return true;
    if (on)
      Dzselected.add(&c.object);
    else
      Dzselected.remove(&c.object);
    return true;
  }

  // ---- Numbers ----
  static bool getborderwidth(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.borderwidth);
    return true;
  }
  static bool setborderwidth(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v))
      return false;
    // The clamp must come before the cast: 300 becomes 255, while a bare cast to 8 bits would give
    // 44.
    v = v < 0 ? 0 : v > 255 ? 255 : v;  // an 8-bit field
    if ((uint8_t)v != c.object.borderwidth) {
      c.object.borderwidth = (uint8_t)v;
    }
    return true;
  }
  static bool getshadowoffset(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.shadowoffset);
    return true;
  }
  static bool setshadowoffset(Call &c, DzValueHolder &vh) {
    int16_t v;
    if (!objectprops_int16(vh, v))
      return false;
    // The field is signed, so 200 becomes 127 here instead of wrapping to -56.
    v = v < -128 ? -128 : v > 127 ? 127 : v;  // an 8-bit field
    if ((int8_t)v != c.object.shadowoffset) {
      c.object.shadowoffset = (int8_t)v;
    }
    return true;
  }
  static bool getblendlevel(Call &c, DzValueHolder &vh) {
    vh.setinteger(100 - c.object.blendlevel);
    return true;
  }
  static bool setblendlevel(Call &c, DzValueHolder &vh) {
    uint16_t v;
    if (!objectprops_uint16(vh, v))
      return false;
    if (v > 100)
      v = 100;
    // The field holds the complement of the property: setting 30 stores 70, and the getter returns
    // 100 - 70 = 30. The cap at 100 keeps the subtraction from going below zero.
    uint8_t blend = (uint8_t)(100 - v);
    if (blend != c.object.blendlevel) {
      c.object.blendlevel = blend;
    }
    return true;
  }
  static bool getink(Call &c, DzValueHolder &vh) {
    // An ink number outside the table reads the entry at index Dzinkcount, so Dzinknames must have
    // one more entry than Dzinkcount.
    objectprops_setcstring(
        vh, Dzinknames[c.object.ink < Dzinkcount ? c.object.ink : Dzinkcount]);
    return true;
  }
  // An unknown ink name changes nothing and is no error.
  static bool setink(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    // Comparing lengths first makes this a match of the whole name, ignoring case, and not of a
    // prefix.
    for (uint8_t i = 0; i < Dzinkcount; i++)
      if (strlen(Dzinknames[i]) == text.len &&
          strncasecmp(Dzinknames[i], text.ptr, text.len) == 0) {
        c.object.ink = i;
        break;
      }
    return true;
  }

  // ---- Colours and patterns ----
  static uint16_t slotof(uint16_t which) {
    // The pixel, color and pattern codes are three runs in slot order, so subtracting the start of
    // a run gives the slot: P_FORECOLOR + 2 is slot 2. Brush properties use the background slot,
    // and anything else, such as the pen, uses the foreground slot.
    if (which >= P_FOREPIXEL && which <= P_FOCUSPIXEL)
      return (uint16_t)(which - P_FOREPIXEL);
    if (which >= P_FORECOLOR && which <= P_FOCUSCOLOR)
      return (uint16_t)(which - P_FORECOLOR);
    if (which >= P_FOREPATTERN && which <= P_FOCUSPATTERN)
      return (uint16_t)(which - P_FOREPATTERN);
    return which == P_BRUSHCOLOR || which == P_BRUSHPATTERN ? DZ_SLOT_BACK
                                                            : DZ_SLOT_FORE;
  }
  // Unset: the parent's effective value, or empty.
  static bool inherit(Call &c, DzValueHolder &vh) {
    // The parent is asked for the same property in the effective form, so the question climbs
    // until an owner has a value or no parent is left.
    if (c.effective && c.object.parent != nullptr)
      return c.object.parent->getprop(c.parid, c.which, vh, c.key, true) ==
             ES_NORMAL;
    vh.setempty();
    return true;
  }
  static bool getpixel(Call &c, DzValueHolder &vh) {
    // An object that is not open is treated as having no pixel of its own, because colours are
    // allocated on the display only while it is open.
    uint16_t index;
    if (c.object.opened == 0 || !c.object.getcolorindex(slotof(c.which), index))
      return inherit(c, vh);
    vh.setunsigned(c.object.colors[index].pixel & 0xffffff);
    return true;
  }
  static bool setpixel(Call &c, DzValueHolder &vh) {
    uint32_t pixel;
    if (!objectprops_uint32(vh, pixel, EE_OBJECT_BAD_PIXEL))
      return false;
    DzObject &o = c.object;
    uint16_t slot = slotof(c.which), index;
    // A slot holds a colour or a pattern, not both, so the pattern goes before the colour is
    // stored. The index is looked up again afterwards, since colours and patterns are numbered
    // separately.
    if (o.getpatternindex(slot, index))
      o.destroypattern(slot, index);
    if (!o.getcolorindex(slot, index))
      index = o.createcolor(slot);
    o.colors[index].pixel = pixel;
    // The pixel is stored first because querycolor works from that entry. The old colour name is
    // dropped, as it no longer describes the colour.
    Dzscreen->querycolor(o.colors[index]);
    o.colornames[index].reset();
    return true;
  }
  static bool getcolor(Call &c, DzValueHolder &vh) {
    uint16_t index;
    if (!c.object.getcolorindex(slotof(c.which), index))
      return inherit(c, vh);
    util_color_to_text(vh, c.object.colornames[index].get(),
                       c.object.colors[index]);
    return true;
  }
  static bool setcolor(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    if (!c.object.setcolor(slotof(c.which), text))
      return false;
    return true;
  }
  // The eight slots' values of one getter, one a line.
  static bool getslots(Call &c, DzValueHolder &vh, uint16_t first,
                       bool (*get)(Call &, DzValueHolder &)) {
    std::string text;
    for (uint16_t slot = 0; slot < NSLOTS; slot++) {
      DzValueHolder one;
      one.copycontext(vh);
      // Each slot is read through a Call of its own with the code first + slot, so the codes of a
      // group must be consecutive. An unset slot still gives its line, empty or inherited, which
      // keeps line numbers and slots in step; setcolors and setpatterns take the list slot by slot
      // too. One failing getter fails the whole list.
      Call each{c.object, c.parid, (uint16_t)(first + slot),
                c.name,   c.key,   c.effective};
      if (!get(each, one))
        return false;
      DzSlice s = objectprops_text(one);
      if (slot != 0)
        text += '\n';
      text.append(s.ptr != nullptr ? s.ptr : "", s.len);
    }
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  static bool getcolors(Call &c, DzValueHolder &vh) {
    return getslots(c, vh, P_FORECOLOR, getcolor);
  }
  static bool setcolors(Call &c, DzValueHolder &vh) {
    if (!c.object.setcolors(objectprops_text(vh)))
      return false;
    return true;
  }
  static bool getpattern(Call &c, DzValueHolder &vh) {
    uint16_t index;
    if (!c.object.getpatternindex(slotof(c.which), index))
      return inherit(c, vh);
    uint32_t id = c.object.patternids[index];
    // This undoes the shift made by DzObject::setpattern: a stored 140 is reported as 4, while 300
    // and above are reported unchanged.
    vh.setunsigned(id > 136 && id < 300 ? id - 136 : id);
    return true;
  }
  static bool setpattern(Call &c, DzValueHolder &vh) {
    if (!c.object.setpattern(slotof(c.which), objectprops_text(vh)))
      return false;
    return true;
  }
  static bool getpatterns(Call &c, DzValueHolder &vh) {
    return getslots(c, vh, P_FOREPATTERN, getpattern);
  }
  static bool setpatterns(Call &c, DzValueHolder &vh) {
    if (!c.object.setpatterns(objectprops_text(vh)))
      return false;
    return true;
  }

  // ---- Text attributes ----
  static bool gettextalign(Call &c, DzValueHolder &vh) {
    // Alignment is kept in the flags word, so the font arguments are mere fillers here.
    text_formatattribute(P_TEXTALIGN, vh, c.object.flags, "", 0, 0, 0);
    return true;
  }
  static bool settextalign(Call &c, DzValueHolder &vh) {
    // The parser writes into four more variables, which are discarded; just the flags are kept.
    std::string font;
    int16_t height;
    uint16_t size, style;
    if (!text_parseattribute(P_TEXTALIGN, objectprops_text(vh), c.object.flags,
                             font, height, size, style))
      return false;
    return true;
  }
  static bool gettextattr(Call &c, DzValueHolder &vh) {
    DzObject &o = c.object;
    // Unset: the owner's, or at the top of the path the engine's default.
    bool top = o.parent == nullptr || o.parent->gettype() == 0;
    // Without a font of its own the object reports its owner's in the effective form and empty
    // text otherwise. The object at the top of the path answers for itself when the effective
    // value is asked, which brings in the defaults from getfontattrs.
    if (!(o.flags & F_FONT) && !(c.effective && top))
      return inherit(c, vh);
    const char *font;
    uint16_t height, size, style;
    o.getfontattrs(font, height, size, style);
    text_formatattribute(c.which, vh, o.flags, font, height, size, style);
    return true;
  }
  static bool settextattr(Call &c, DzValueHolder &vh) {
    DzObject &o = c.object;
    const char *curfont;
    uint16_t height, size, style;
    // Starts from the attributes now in effect, inherited or not, so that setting one of them
    // keeps the other values when the font is added to the stack again.
    o.getfontattrs(curfont, height, size, style);
    std::string font = curfont != nullptr ? curfont : "";
    DzSlice text = objectprops_text(vh);
    DzStack *stack = o.getstack();
    if (text.len == 0) {
      // Back to what the parent (or the default stack) gives.
      DzObject *from = o.parent != nullptr ? o.parent : Dzdefaultstack;
      const char *pfont = Dzdefaultfontname;
      uint16_t pheight = 0, psize = STACK_DEFAULT_SIZE,
               pstyle = STACK_DEFAULT_STYLE;
      if (from != nullptr && from != &o)
        from->getfontattrs(pfont, pheight, psize, pstyle);
      switch (c.which) {
      case P_TEXTFONT:
        // Clearing the font drops F_FONT, so the block that adds a font to the stack is skipped
        // and the font, size and style come from the owner again.
        o.flags &= ~F_FONT;
        font = pfont;
        size = psize;
        style = pstyle;
        o.textheight = (uint16_t)(psize * 4 / 3);
        break;
      case P_TEXTHEIGHT:
        // The line height goes back to four thirds of the present size: 12 gives 16.
        o.textheight = (uint16_t)(size * 4 / 3);
        break;
      case P_TEXTSIZE:
        size = psize;
        break;
      default:
        style = pstyle;
        break;
      }
    } else {
      // Parsing works on copies of the flags and the height, so a bad value returns before the
      // object has changed. Of the results, the height is stored only when that is the property
      // being set.
      int16_t newheight = (int16_t)height;
      uint32_t flags = o.flags;
      if (!text_parseattribute(c.which, text, flags, font, newheight, size,
                               style))
        return false;
      if (c.which == P_TEXTHEIGHT)
        o.textheight = (uint16_t)newheight;
      o.flags |= F_FONT;
    }
    // Fonts live in the stack's table and the object keeps an index to one, so without a stack
    // there is nothing to update here. A new size also resets the line height, replacing one set
    // earlier: 18 gives 24.
    if ((o.flags & F_FONT) && stack != nullptr) {
      o.fontindex = stack->addfont(font.c_str(), size, style);
      if (c.which == P_TEXTSIZE)
        o.textheight = (uint16_t)(size * 4 / 3);
    }
    o.recompute();
    return true;
  }

  // ---- Script ----
  static bool locked(DzObject &o) {
    // An object outside any stack counts as unlocked.
    DzStack *stack = o.getstack();
    return stack != nullptr && !stack->isunlocked();
  }
  static bool getscript(Call &c, DzValueHolder &vh) {
    if (locked(c.object))
      return objectprops_error(EE_OBJECT_PROTECTED);
    objectprops_setcstring(vh, c.object.script.get());
    return true;
  }
  static bool setscript(Call &c, DzValueHolder &vh) {
    DzObject &o = c.object;
    if (locked(o))
      return objectprops_error(EE_OBJECT_PROTECTED);
    // A script with handlers still running must not have its text replaced under them.
    if (o.scriptdepth != 0)
      return objectprops_error(EE_OBJECT_SCRIPT_RUNNING);
    DzSlice text = objectprops_text(vh);
    // Empty text removes the script. It also has to be ruled out here because s.back() below needs
    // at least one character.
    if (text.len == 0) {
      o.setscript(nullptr);
      return true;
    }
    std::string s(text.ptr, text.len);
    if (s.back() != '\n')
      s += '\n';
    o.setscript(s.c_str());
    // The script is parsed only for an object with an id. The outcome goes into the result
    // variable instead of failing the call, so a script with errors is still stored and the setter
    // returns true.
    if (o.id != 0) {
      o.parsescript(false, true);
      if (Dzresultvar != nullptr) {
        if (!Dzparseerrors.isempty()) {
          // The list as numbers, then the same entries in words.
          DzSlice list = Dzparseerrors.gettext();
          // The list is copied and put into words before Dzparseerrors is cleared, because the
          // slice refers to that list.
          std::string result(list.ptr, list.len);
          result += '\n' + object_errorwords(list, true, o.getscript());
          Dzresultvar->setstring(
              DzSlice(result.data(), (uint32_t)result.size()));
          Dzparseerrors.clear();
        } else {
          // Empty text tells the caller that parsing succeeded, and overwrites a message left by
          // an earlier command.
          Dzresultvar->setstring(DzSlice());
        }
      }
    }
    return true;
  }

  // ---- Custom properties and the properties array ----
  static bool getcustom(Call &c, DzValueHolder &vh) {
    return customprops_get(c.object, c.parid, c.which, vh, c.key, c.effective);
  }
  static bool setcustom(Call &c, DzValueHolder &vh) {
    return customprops_set(c.object, c.parid, c.which, vh, c.name, c.key,
                           c.effective);
  }
};

namespace {

using Props = DzObjectProps;
using Row = DzObjectPropRow<DzObject>;

// The geometry rows share one getter and differ only in their setter; both pick their case from
// the property code.
#define DZ_GEOMETRY(code, setter)                                              \
  { code, Props::getgeometry, Props::setter, PF_REDRAW }
#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzObject, code, bit, PF_REDRAW)

// Each row gives a code, a getter, a setter and flags. Many functions serve several codes and
// branch on c.which, often with a default case, so a new row needs a matching case in the
// functions it names. Rows marked PF_READONLY can have a null setter because the dispatcher
// refuses them before calling it. PF_REDRAW belongs on properties that change the object's look,
// as the setters themselves do not redraw.
const Row objectrows[] = {
    {P_PENWIDTH, Props::getborderwidth, Props::setborderwidth, PF_REDRAW},
    {P_PENHEIGHT, Props::getborderwidth, Props::setborderwidth, PF_REDRAW},
    {P_BORDERWIDTH, Props::getborderwidth, Props::setborderwidth, PF_REDRAW},
    {P_LINESIZE, Props::getborderwidth, Props::setborderwidth, PF_REDRAW},
    {P_NAME, Props::getname, Props::setname, 0},
    {P_SHORTNAME, Props::getname, nullptr, PF_READONLY},
    {P_ABBREVNAME, Props::getname, nullptr, PF_READONLY},
    {P_LONGNAME, Props::getname, nullptr, PF_READONLY},
    {P_ID, Props::getname, nullptr, PF_READONLY},
    {P_SHORTID, Props::getname, nullptr, PF_READONLY},
    {P_ABBREVID, Props::getname, nullptr, PF_READONLY},
    {P_LONGID, Props::getname, nullptr, PF_READONLY},
    {P_ALTID, Props::getaltid, Props::setaltid, 0},
    {P_NUMBER, Props::getnumber, nullptr, PF_READONLY},
    DZ_FLAG(P_SHOWBORDER, F_SHOW_BORDER),
    DZ_GEOMETRY(P_BOTTOM, setedge),
    DZ_GEOMETRY(P_BOTTOMLEFT, setpointprop),
    DZ_GEOMETRY(P_BOTTOMRIGHT, setpointprop),
    {P_FOREPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_BACKPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_HILITEPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_FOURTHPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_TOPPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_BOTTOMPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_SHADOWPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_FOCUSPIXEL, Props::getpixel, Props::setpixel, PF_REDRAW},
    {P_FORECOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_BACKCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_HILITECOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_BORDERCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_TOPCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_BOTTOMCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_SHADOWCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_FOCUSCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_COLORS, Props::getcolors, Props::setcolors, PF_REDRAW},
    {P_FOREPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_BACKPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_HILITEPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_BORDERPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_TOPPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_BOTTOMPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_SHADOWPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_FOCUSPATTERN, Props::getpattern, Props::setpattern, PF_REDRAW},
    {P_PATTERNS, Props::getpatterns, Props::setpatterns, PF_REDRAW},
    DZ_GEOMETRY(P_HEIGHT, setsize),
    DZ_GEOMETRY(P_LEFT, setedge),
    DZ_GEOMETRY(P_LOCATION, setpointprop),
    DZ_FLAG(P_LOCKLOC, F_LOCK_LOCATION),
    {P_DISABLED, objectprops_getflag<DzObject, F_DISABLED>, Props::setdisabled,
     PF_REDRAW},
    {P_ENABLED, Props::getnotflag<F_DISABLED>, Props::setdisabled, PF_REDRAW},
    DZ_FLAG(P_OPAQUE, F_OPAQUE),
    DZ_GEOMETRY(P_RECTANGLE, setrectprop),
    DZ_GEOMETRY(P_RIGHT, setedge),
    {P_SHADOW, objectprops_getflag<DzObject, F_SHADOW>, Props::setshadow,
     PF_REDRAW},
    {P_SHADOWOFFSET, Props::getshadowoffset, Props::setshadowoffset, PF_REDRAW},
    DZ_FLAG(P_THREED, F_3D),
    DZ_GEOMETRY(P_TOP, setedge),
    DZ_GEOMETRY(P_TOPLEFT, setpointprop),
    DZ_GEOMETRY(P_TOPRIGHT, setpointprop),
    {P_INVISIBLE, Props::getnotflag<F_VISIBLE>, Props::setvisible, PF_REDRAW},
    {P_VISIBLE, objectprops_getflag<DzObject, F_VISIBLE>, Props::setvisible,
     PF_REDRAW},
    DZ_GEOMETRY(P_WIDTH, setsize),
    {P_SELECTED, Props::getselected, Props::setselected, 0},
    {P_BRUSHCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_BRUSHPATTERN, nullptr, Props::setpattern, PF_REDRAW},
    {P_FILLBACK, nullptr, nullptr, 0},
    DZ_FLAG(P_FILLED, F_OPAQUE),
    {P_PENCOLOR, Props::getcolor, Props::setcolor, PF_REDRAW},
    {P_PENPATTERN, nullptr, Props::setpattern, PF_REDRAW},
    {P_PENBACK, nullptr, nullptr, 0},
    {P_INK, Props::getink, Props::setink, PF_REDRAW},
    {P_TEXTALIGN, Props::gettextalign, Props::settextalign, PF_REDRAW},
    {P_TEXTFONT, Props::gettextattr, Props::settextattr, PF_REDRAW},
    {P_TEXTHEIGHT, Props::gettextattr, Props::settextattr, PF_REDRAW},
    {P_TEXTSIZE, Props::gettextattr, Props::settextattr, PF_REDRAW},
    {P_TEXTSTYLE, Props::gettextattr, Props::settextattr, PF_REDRAW},
    {P_CANTSELECT, Props::getextraflag, Props::setcantselect, 0},
    {P_SCRIPT, Props::getscript, Props::setscript, 0},
    {P_OWNER, Props::getowner, nullptr, PF_READONLY},
    {P_OWNER + 1, Props::getowner, nullptr, PF_READONLY},
    {P_OWNER + 2, Props::getowner, nullptr, PF_READONLY},
    {P_OWNER + 3, Props::getowner, nullptr, PF_READONLY},
    // also taken by DzObject::getprop and setprop before the chain
    {P_CUSTOM, Props::getcustom, Props::setcustom, 0},
    {P_VARIABLE, Props::getcustom, Props::setcustom, 0},
    {P_CUSTOMKEYS, Props::getcustom, Props::setcustom, 0},
    {P_CUSTOMPROPERTIES, Props::getcustom, Props::setcustom, 0},
    {P_CUSTOMPROPERTYSET, Props::getcustom, Props::setcustom, 0},
    {P_CUSTOMPROPERTYSETS, Props::getcustom, Props::setcustom, 0},
    {P_PROPERTIES, Props::getcustom, Props::setcustom, 0},
    {P_LAYER, Props::getlayer, Props::setlayer, 0},
    {P_TRAVERSALON, objectprops_getflag<DzObject, F_TRAVERSAL_ON>,
     Props::settraversal, PF_REDRAW},
    {P_SHOWFOCUSBORDER, Props::getshowfocusborder, Props::setshowfocusborder,
     PF_REDRAW},
    {P_BLENDLEVEL, Props::getblendlevel, Props::setblendlevel, PF_REDRAW},
};

#undef DZ_GEOMETRY
#undef DZ_FLAG

}  // namespace

const DzPropLink *object_proplink() {
  // Built on the first call and shared by all objects from then on, so it must hold nothing that
  // belongs to one object.
  static const DzObjectPropLink<DzObject> link(objectrows, nullptr);
  return &link;
}

// ---- The dispatcher ----------------------------------------------------------

DzExecStatus objectprops_getprop(const DzPropLink *chain, DzObject &o,
                                 const DzPropArgs &a, DzValueHolder &vh) {
  // The first link that has the row decides, and a failure there is not retried further on. An
  // earlier link can thus replace a property of a later one.
  for (const DzPropLink *link = chain; link != nullptr; link = link->next) {
    uint8_t flags = 0;
    if (const void *row = link->find(a.which, flags))
      return link->get(row, o, a, vh) ? ES_NORMAL : ES_ERROR;
  }
  objectprops_error(EE_OBJECT_NO_PROPERTY);
  return ES_ERROR;
}

DzExecStatus objectprops_setprop(const DzPropLink *chain, DzObject &o,
                                 const DzPropArgs &a, DzValueHolder &vh) {
  for (const DzPropLink *link = chain; link != nullptr; link = link->next) {
    uint8_t flags = 0;
    const void *row = link->find(a.which, flags);
    if (row == nullptr)
      continue;
    // A read-only row ends the search: a later link with a writable row for the same property is
    // not consulted.
    if (flags & PF_READONLY) {
      objectprops_error(EE_OBJECT_CANT_SET);
      return ES_ERROR;
    }
    // Taken by value before the setter runs, since the setter may move the object.
    DzRect before = o.getrect();
    if (!link->set(row, o, a, vh))
      return ES_ERROR;
    if (flags & PF_REDRAW) {
      // A move or resize also redraws the area the object left.
      if (!samerect(before, o.getrect()))
        o.redraw(before);
      // Redraws after each successful set of such a property, even if the value came out the same.
      o.redraw();
    }
    return ES_NORMAL;
  }
  objectprops_error(EE_OBJECT_CANT_SET);
  return ES_ERROR;
}

// ---- The base's getprop and setprop -----------------------------------------

const DzPropLink *DzObject::propchain() const { return object_proplink(); }

// A custom property is a row of the object's link alone, with no flags,
// whatever the kind: it is read and set without walking the chain.
DzExecStatus DzObject::getprop(uint32_t parid, uint16_t which,
                               DzValueHolder &vh, DzSlice key, bool effective) {
  if (which == P_CUSTOM)
    return customprops_get(*this, parid, which, vh, key, effective) ? ES_NORMAL
                                                                    : ES_ERROR;
  // Reading needs no property name, so an empty slice fills that place.
  DzPropArgs a{parid, which, DzSlice(), key, effective};
  return objectprops_getprop(propchain(), *this, a, vh);
}

DzExecStatus DzObject::setprop(uint32_t parid, uint16_t which,
                               DzValueHolder &vh, DzSlice name, DzSlice key,
                               bool effective) {
  if (which == P_CUSTOM)
    return customprops_set(*this, parid, which, vh, name, key, effective)
               ? ES_NORMAL
               : ES_ERROR;
  // By this route a set gains the read-only test and the redraw, both of which a direct call of a
  // setter would miss.
  DzPropArgs a{parid, which, name, key, effective};
  return objectprops_setprop(propchain(), *this, a, vh);
}

DzExecStatus DzObject::setstringprop(uint16_t which, DzSlice text) {
  // Wraps the text in a holder and goes through setprop, with no card id and not in the effective
  // form, so the usual checks and redraw apply.
  DzValueHolder vh(this);
  vh.setstring(text);
  return setprop(0, which, vh, DzSlice(), DzSlice(), false);
}

// ---- Colour and pattern slots ------------------------------------------------

bool DzObject::getcolorindex(uint16_t slot, uint16_t &index) const {
  if (!(colormask & (1u << slot)))
    return false;
  // The low eight bits of colormask mark the slots that have a colour, and a slot's index is the
  // number of marked slots below it. With mask 0x25 (slots 0, 2 and 5), slot 5 has index 2.
  index = (uint16_t)__builtin_popcount(colormask & ((1u << slot) - 1) & 0xff);
  return true;
}

bool DzObject::getpatternindex(uint16_t slot, uint16_t &index) const {
  // Patterns use the high eight bits in the same way. With mask 0x0500 (slots 0 and 2), slot 2
  // tests bit 0x0400 and gets index 1. The final 0xff00 keeps colour bits out of the count.
  uint16_t bit = (uint16_t)(1u << (slot + 8));
  if (!(colormask & bit))
    return false;
  index = (uint16_t)__builtin_popcount(colormask & (bit - 1) & 0xff00);
  return true;
}

uint16_t DzObject::createcolor(uint16_t slot) {
  // Call this only for a slot without a colour, otherwise a second entry would be inserted for the
  // same bit. The index is the place that keeps the array in slot order.
  uint16_t index = (uint16_t)__builtin_popcount(colormask & ((1u << slot) - 1) &
                                                0xff);
  std::unique_ptr<DzColor[]> grown(new DzColor[ncolors + 1]);
  std::unique_ptr<std::unique_ptr<char[]>[]> names(
      new std::unique_ptr<char[]>[ncolors + 1]);
  // Copies the old entries around a gap at index: with two colours and index 1, the old entry 1
  // moves to 2. The caller must fill the gap, and indices fetched earlier for higher slots are no
  // longer valid.
  for (uint16_t i = 0, j = 0; i <= ncolors; i++) {
    if (i == index)
      continue;
    grown[i] = colors[j];
    names[i] = std::move(colornames[j]);
    j++;
  }
  colors = std::move(grown);
  colornames = std::move(names);
  ncolors++;
  colormask |= (uint16_t)(1u << slot);
  // The new entry is allocated at once in an open object, which pairs with the freecolor that
  // setcolor and setcolors make before they overwrite it.
  if (opened != 0)
    Dzscreen->alloccolor(colors[index], false);
  return index;
}

void DzObject::destroycolor(uint16_t slot, uint16_t index) {
  // The display's colour is released first, while the entry is still in place; the shift below
  // overwrites it.
  if (opened != 0)
    Dzscreen->freecolor(colors[index]);
  for (uint16_t i = index; i + 1 < ncolors; i++) {
    colors[i] = colors[i + 1];
    colornames[i] = std::move(colornames[i + 1]);
  }
  ncolors--;
  // Needed when the last entry is the one destroyed: the loop then moves nothing and its name
  // would remain. The array keeps its length, and ncolors alone says how much is in use.
  colornames[ncolors].reset();
  colormask &= (uint16_t) ~(1u << slot);
}

uint16_t DzObject::createpattern(uint16_t slot) {
  uint16_t bit = (uint16_t)(1u << (slot + 8));
  uint16_t index = (uint16_t)__builtin_popcount(colormask & (bit - 1) & 0xff00);
  std::unique_ptr<uint32_t[]> ids(new uint32_t[npatterns + 1]);
  // The trailing parentheses set the pointers to null, so the new slot starts without a pixmap,
  // and releasing or drawing it before one is loaded meets a null and not a stray value.
  std::unique_ptr<void *[]> pixmaps(new void *[npatterns + 1]());
  for (uint16_t i = 0, j = 0; i <= npatterns; i++) {
    if (i == index) {
      ids[i] = 0;
      continue;
    }
    ids[i] = patternids[j];
    pixmaps[i] = patternpixmaps[j];
    j++;
  }
  patternids = std::move(ids);
  patternpixmaps = std::move(pixmaps);
  // The count grows after the copy loop, whose bound is the old count, and the bit is set last,
  // once the arrays match it.
  npatterns++;
  colormask |= bit;
  return index;
}

void DzObject::destroypattern(uint16_t slot, uint16_t index) {
  // The pixmap is given up before the shift, as its pointer is overwritten there. The array is not
  // shortened; npatterns marks its end.
  patterns_release(patternpixmaps[index]);
  for (uint16_t i = index; i + 1 < npatterns; i++) {
    patternids[i] = patternids[i + 1];
    patternpixmaps[i] = patternpixmaps[i + 1];
  }
  npatterns--;
  colormask &= (uint16_t) ~(1u << (slot + 8));
}

bool DzObject::setcolor(uint16_t slot, DzSlice text) {
  uint16_t index;
  // Empty text unsets the slot's colour, so the object inherits again; a pattern in that slot is
  // left in place.
  if (text.len == 0) {
    if (getcolorindex(slot, index))
      destroycolor(slot, index);
    return true;
  }
  DzColor color;
  std::string name;
  // Parsing comes before any change, so a bad colour leaves the slot as it was.
  if (!DzDisplay::parsecolor(text, color, &name)) {
    Dzexecerrors.add(EE_OBJECT_BAD_COLOR, 0, 0, text);
    return false;
  }
  // The pattern is removed first, as geteffectivecolor and the getters expect a slot to hold one
  // kind of value. createcolor then makes room if the slot had no colour yet.
  if (getpatternindex(slot, index))
    destroypattern(slot, index);
  if (!getcolorindex(slot, index))
    index = createcolor(slot);
  if (opened != 0) {
    // While the object is open, the old entry is freed before it is overwritten, and the new
    // colour is allocated before it is copied in, so that the stored entry is the allocated one.
    Dzscreen->freecolor(colors[index]);
    Dzscreen->alloccolor(color, controlkinds_can(this, KC_COLOR_PALETTE));
  }
  colors[index] = color;
  setcolorname(index, name);
  return true;
}

void DzObject::setcolorname(uint16_t index, const std::string &name) {
  // An empty name leaves the pointer null, and getcolor then passes null to util_color_to_text in
  // place of a name.
  colornames[index].reset();
  if (name.empty())
    return;
  colornames[index].reset(new char[name.size() + 1]);
  memcpy(colornames[index].get(), name.c_str(), name.size() + 1);
}

bool DzObject::setcolors(DzSlice text) {
  DzColor parsed[8];
  std::string names[8];
  // All eight colours are parsed before the first slot is touched, so a bad list changes nothing.
  if (!DzDisplay::parsecolors(text, parsed, names, 8)) {
    Dzexecerrors.add(EE_OBJECT_BAD_COLORS, 0, 0, text);
    return false;
  }
  for (uint16_t slot = 0; slot < 8; slot++) {
    uint16_t index;
    // Indices are fetched afresh for each slot, because the creations and removals of earlier
    // rounds shift them. A pattern is removed even where the list has no colour for the slot.
    if (getpatternindex(slot, index))
      destroypattern(slot, index);
    bool has = getcolorindex(slot, index);
    // Flags of 0 mark a slot that the list left blank, and its colour is removed.
    if (parsed[slot].flags == 0) {
      if (has)
        destroycolor(slot, index);
      continue;
    }
    if (!has)
      index = createcolor(slot);
    if (opened != 0) {
      Dzscreen->freecolor(colors[index]);
      Dzscreen->alloccolor(parsed[slot],
                           controlkinds_can(this, KC_COLOR_PALETTE));
    }
    colors[index] = parsed[slot];
    setcolorname(index, names[slot]);
  }
  return true;
}

bool DzObject::setpattern(uint16_t slot, DzSlice text) {
  uint16_t index;
  if (text.len == 0) {
    if (getpatternindex(slot, index))
      destroypattern(slot, index);
    return true;
  }
  uint32_t id;
  if (!util_text_to_uint32(text, id)) {
    Dzexecerrors.add(EE_OBJECT_BAD_PATTERN, 0, 0, text);
    return false;
  }
  if (!getpatternindex(slot, index))
    index = createpattern(slot);
  // Numbers up to 135 are stored shifted by 136, so 4 becomes 140; larger ones are stored as
  // given. The getter takes the shift off again.
  patternids[index] = id <= 135 ? id + 136 : id;
  // While the object is closed just the number is kept and no pixmap is fetched. In an open one
  // the old pixmap is released before its pointer is replaced.
  if (opened != 0) {
    patterns_release(patternpixmaps[index]);
    patternpixmaps[index] = Dzpatternservice->get(patternids[index], this);
  }
  // The colour gives way to the new pattern, the reverse of what setcolor does.
  if (getcolorindex(slot, index))
    destroycolor(slot, index);
  return true;
}

bool DzObject::setpatterns(DzSlice text) {
  const char *p = text.ptr != nullptr ? text.ptr : "";
  const char *end = p + text.len;
  // One line for each slot. When the text runs out, the remaining slots get empty text and lose
  // their patterns. A bad line stops the loop, and the slots before it keep their new values,
  // unlike setcolors, which checks the whole list first.
  for (uint16_t slot = 0; slot < 8; slot++) {
    const char *eol = p < end ? (const char *)memchr(p, '\n', (size_t)(end - p))
                              : nullptr;
    if (eol == nullptr)
      eol = end;
    if (!setpattern(slot, DzSlice(p, (uint32_t)(eol - p))))
      return false;
    // Steps over the newline, or stays at the end so that p never passes it.
    p = eol < end ? eol + 1 : end;
  }
  return true;
}

// ---- Visibility and the object's card -------------------------------------------

bool DzObject::isvisible() const {
  if (!(flags & F_VISIBLE))
    return false;
  // Only enclosing groups can hide an object here: the climb stops at the first parent that is not
  // a group, so the card's own flag is not looked at.
  for (const DzObject *p = parent; p != nullptr && p->gettype() == CT_GROUP;
       p = p->parent)
    if (!(p->flags & F_VISIBLE))
      return false;
  return true;
}

void DzObject::positionrel(const DzRect &r, uint16_t hcode, uint16_t vcode) {
  int32_t w = rect.width, h = rect.height;
  int32_t x = rect.x, y = rect.y;
  // Codes 1 to 5 place the object left of r, at its left edge, centred, at its right edge and
  // right of it. With r at x 100 and 200 wide, an object 50 wide lands at 50, 100, 175, 250 and
  // 300. Other codes keep x.
  switch (hcode) {
  case 1:
    x = r.x - w;
    break;
  case 2:
    x = r.x;
    break;
  case 3:
    x = r.x - floorhalf(w - r.width);
    break;
  case 4:
    x = r.x + r.width - w;
    break;
  case 5:
    x = r.x + r.width;
    break;
  default:
    break;
  }
  // Codes 6 to 10 do the same vertically, from above r to below it; other codes keep y.
  switch (vcode) {
  case 6:
    y = r.y - h;
    break;
  case 7:
    y = r.y;
    break;
  case 8:
    y = r.y - floorhalf(h - r.height);
    break;
  case 9:
    y = r.y + r.height - h;
    break;
  case 10:
    y = r.y + r.height;
    break;
  default:
    break;
  }
  // Works on a copy and passes it to setrect, so the move goes the same way as any other change of
  // the rectangle.
  DzRect moved = rect;
  moved.x = (int16_t)x;
  moved.y = (int16_t)y;
  setrect(moved);
}

DzCard *DzObject::getcard(uint32_t cardid) {
  DzStack *stack = getstack();
  if (stack == nullptr)
    return nullptr;
  // An id of 0 means the stack's current card. The result can be null, without a stack for
  // instance, so callers such as dropfocus test it.
  return cardid != 0 ? stack->findcardbyid(cardid) : stack->getcurcard();
}

// ---- Fonts ---------------------------------------------------------------------

DzFont *DzObject::getfont() {
  // A font of its own comes from the stack's table; otherwise the parent is asked, and so on
  // upward. If F_FONT is set but there is no stack, the default font is loaded.
  if (flags & F_FONT) {
    if (DzStack *stack = getstack())
      return stack->getfont(fontindex);
  } else {
    DzObject *from = parent;
    // An object without a parent borrows from the default stack. The test against this keeps a
    // parentless default stack from calling itself without end.
    if (from == nullptr && Dzdefaultstack != nullptr && Dzdefaultstack != this)
      from = Dzdefaultstack;
    if (from != nullptr && from->gettype() != 0)
      return from->getfont();
  }
  return Dzdispatcher != nullptr
             ? Dzdispatcher->loadfont(DzSlice::fromcstr(Dzdefaultfontname),
                                      STACK_DEFAULT_SIZE, STACK_DEFAULT_STYLE)
             : nullptr;
}

void DzObject::getfontattrs(const char *&fontname, uint16_t &height,
                            uint16_t &size, uint16_t &style) {
  // Follows the same path as getfont, so the attributes reported match the font used for drawing.
  if (flags & F_FONT) {
    DzStack *stack = getstack();
    if (stack != nullptr) {
      stack->getfontattrs(fontindex, fontname, size, style);
    } else {
      fontname = Dzdefaultfontname;
      size = STACK_DEFAULT_SIZE;
      style = STACK_DEFAULT_STYLE;
    }
  } else {
    DzObject *from = parent;
    if (from == nullptr && Dzdefaultstack != nullptr && Dzdefaultstack != this)
      from = Dzdefaultstack;
    if (from == nullptr || from->gettype() == 0) {
      fontname = Dzdefaultfontname;
      size = STACK_DEFAULT_SIZE;
      style = STACK_DEFAULT_STYLE;
    } else {
      from->getfontattrs(fontname, height, size, style);
    }
  }
  // The height is worked out at each level from the object's own textheight, overwriting what the
  // parent's call returned. So a font is inherited but an owner's explicit line height is not;
  // without one of its own, size 14 gives 18.
  height = textheight != 0 ? textheight : (uint16_t)(size * 4 / 3);
}
