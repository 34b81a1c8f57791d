// The group's properties: its behaviour flags, its label, its bounds and
// scroll offsets, the cards that hold it. The margins and every other code
// go to the control's and the object's rows.
#include <cstdio>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/objectprops.h"
#include "objects/stack.h"

// Holds the getters and setters that the row table below ties to property codes. Several codes
// share one function, which tells them apart by c.which. A setter returns false when the value
// cannot be used, and otherwise stores it or hands it to a group method. Those that change the
// room the group needs finish with computeminrect, and some first let the control's row do the
// setting and then act on the result.
struct DzGroupProps {
  using Call = DzObjectPropCall<DzGroup>;

  // The first is for a hilited button value that is no usable number, the second for a backSize
  // that is not a pair of numbers.
  enum : uint16_t {
    EE_GROUP_BAD_BUTTON = 237,
    EE_GROUP_BAD_SIZE = 236,
  };

  // Setting it also sets tabGroupBehavior.
  static bool setradio(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, F_GROUP_RADIO_BEHAVIOR, changed))
      return false;
    // One way only: turning radioBehavior off again leaves tabGroupBehavior on.
    if (c.object.flags & F_GROUP_RADIO_BEHAVIOR)
      c.object.flags |= F_GROUP_TAB_BEHAVIOR;
    return true;
  }
  static bool getbackground(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, c.object.isbackground());
    return true;
  }
  static bool setbackground(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    c.object.setbackground(on);
    return true;
  }
  static bool setshowname(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, F_GROUP_SHOW_NAME, changed))
      return false;
    // The rect is refitted only when the flag really changed.
    if (changed)
      c.object.computeminrect();
    return true;
  }
  static bool getlabel(Call &c, DzValueHolder &vh) {
    const std::string &l = c.object.label;
    vh.copystring(l.data(), (uint32_t)l.size());
    return true;
  }
  static bool setlabel(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    c.object.label.assign(text.ptr != nullptr ? text.ptr : "", text.len);
    // The flag follows the text: set for a label with at least one character, cleared for an empty
    // one.
    c.object.setflag(text.len != 0, F_GROUP_LABEL);
    return true;
  }
  static bool samename(DzSlice a, DzSlice b) {
    // An empty name matches nothing, not even another empty one, so setting hilitedButtonName to
    // empty unhilites every child button.
    if (a.len != b.len || a.len == 0)
      return false;
    for (uint32_t i = 0; i < a.len; i++)
      if (util_lower((unsigned char)a.ptr[i]) !=
          util_lower((unsigned char)b.ptr[i]))
        return false;
    return true;
  }
  // The child buttons in layer order, for the hilitedButton properties.
  template <class F> static void eachbutton(DzGroup &g, F f) {
    DzControl *first = g.controls, *k = first;
    uint32_t n = 0;
    if (k != nullptr)
      do {
        // n goes up only for children that can be a radio choice: in a group of field, button,
        // field, button the last one is number 2. A false from f ends the walk. f must not remove
        // children, as the walk goes on from k and ends at first.
        if (controlkinds_can(k, KC_RADIO_CHOICE) && !f(k, ++n))
          return;
        k = k->nextcontrol();
      } while (k != first);
  }
  // The first child button hilited on the card: its number, id or name.
  static bool gethilited(Call &c, DzValueHolder &vh) {
    DzControl *found = nullptr;
    uint32_t number = 0;
    eachbutton(c.object, [&](DzControl *b, uint32_t n) {
      // The hilite is asked for the card in c.parid, as it may differ between cards; anything but
      // 0 counts as hilited.
      if (b->gethilite(c.parid) == 0)
        return true;
      found = b;
      number = n;
      return false;
    });
    // With no button hilited the name reads as empty and the id and number as 0.
    if (c.which == P_HILITEDBUTTONNAME) {
      if (found == nullptr || found->getname() == nullptr)
        vh.setempty();
      else
        objectprops_setcstring(vh, found->getname());
    } else if (c.which == P_HILITEDBUTTONID)
      vh.setinteger(found != nullptr ? found->getid() : 0);
    else
      vh.setinteger(number);
    return true;
  }
  // Hilites the child button of that number, id or name on the card and
  // unhilites the others.
  static bool sethilited(Call &c, DzValueHolder &vh) {
    uint32_t want = 0;
    DzSlice name;
    if (c.which == P_HILITEDBUTTONNAME)
      name = objectprops_text(vh);
    else if (!objectprops_uint32(vh, want, EE_GROUP_BAD_BUTTON))
      return false;
    // Only the number is held to 16 bits; an id may be larger.
    if (c.which == P_HILITEDBUTTON && want > 0xffff)
      return objectprops_error(EE_GROUP_BAD_BUTTON, &vh);
    // The walk never stops early, so each button is set on or off. With three buttons and 2 as the
    // number they get 0, 1, 0. Numbers start at 1, so 0 turns all of them off, as does a value
    // that matches none, and that is no error. Buttons that share the given name are all hilited.
    eachbutton(c.object, [&](DzControl *b, uint32_t n) {
      bool on;
      if (c.which == P_HILITEDBUTTONNAME)
        on = samename(DzSlice::fromcstr(b->getname()), name);
      else
        on = (c.which == P_HILITEDBUTTONID ? b->getid() : n) == want;
      b->sethilite(c.parid, on ? 1 : 0);
      return true;
    });
    return true;
  }
  static bool gettrue(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, true);
    return true;
  }
  static bool getbacksize(Call &c, DzValueHolder &vh) {
    // Ample room: two 16-bit numbers and a comma take at most 11 characters.
    char buf[32];
    snprintf(buf, sizeof buf, "%u,%u", c.object.rect.width,
             c.object.rect.height);
    objectprops_setcstring(vh, buf);
    return true;
  }
  static bool setbacksize(Call &c, DzValueHolder &vh) {
    int16_t w, h;
    if (!util_text_to_point(objectprops_text(vh), w, h))
      return objectprops_error(EE_GROUP_BAD_SIZE, &vh);
    // Only the size is replaced; the group's top left corner stays where it is.
    c.object.rect.width = (uint16_t)w;
    c.object.rect.height = (uint16_t)h;
    return true;
  }
  static void minrecttext(DzGroup &g, DzValueHolder &vh) {
    const DzRect &m = g.minrect;
    char buf[64];
    // Written as left, top, right, bottom: a rect at 10,20 that is 100 wide and 50 high gives
    // "10,20,110,70".
    snprintf(buf, sizeof buf, "%d,%d,%d,%d", m.x, m.y, m.x + m.width,
             m.y + m.height);
    objectprops_setcstring(vh, buf);
  }
  static bool getbounding(Call &c, DzValueHolder &vh) {
    // Only a rect fixed by setbounding is reported here; formattedRect gives minrect in either
    // case.
    if (c.object.flags & F_GROUP_MINRECT)
      minrecttext(c.object, vh);
    else
      vh.setempty();
    return true;
  }
  // Empty fits the group to its children again; four numbers fix it.
  static bool setbounding(Call &c, DzValueHolder &vh) {
    DzGroup &g = c.object;
    DzSlice text = objectprops_text(vh);
    if (text.len == 0) {
      // Cleared before the refit, so the group no longer counts as fixed when computeminrect runs.
      g.flags &= ~F_GROUP_MINRECT;
      g.computeminrect();
      return true;
    }
    int16_t l, t, r, b;
    if (!util_text_to_rect(text, l, t, r, b))
      return objectprops_error(EE_OBJECT_NOT_RECT, &vh);
    g.minrect.x = l;
    g.minrect.y = t;
    // Keeps both sides at least 1: left 10 with right 12 gives 2, while right 11, 10 or 5 gives 1.
    // The subtraction is done in int, so the widest span, 65535, still fits the field.
    g.minrect.width = (uint16_t)(r - l < 2 ? 1 : r - l);
    g.minrect.height = (uint16_t)(b - t < 2 ? 1 : b - t);
    g.flags |= F_GROUP_MINRECT;
    return true;
  }
  static bool getformatted(Call &c, DzValueHolder &vh) {
    const DzRect &m = c.object.minrect;
    switch (c.which) {
    case P_FORMATTEDLEFT:
      vh.setinteger(m.x);
      break;
    case P_FORMATTEDTOP:
      vh.setinteger(m.y);
      break;
    case P_FORMATTEDWIDTH:
      vh.setinteger(m.width);
      break;
    case P_FORMATTEDHEIGHT:
      vh.setinteger(m.height);
      break;
    // What remains is formattedRect, the four values as one text.
    default:
      minrecttext(c.object, vh);
      break;
    }
    return true;
  }
  // The short names of the cards that hold the group, in card order.
  static bool getcardnames(Call &c, DzValueHolder &vh) {
    DzStack *stack = c.object.getstack();
    std::string names;
    // A group without a stack gives an empty list.
    DzCard *first = stack != nullptr ? stack->getcards() : nullptr;
    DzCard *cd = first;
    while (cd != nullptr) {
      if (cd->iscounted(c.object.id, false)) {
        DzValueHolder nh;
        // Asks the card through its property, so the list shows the same text a script gets from
        // the short name.
        cd->getprop(0, P_SHORTNAME, nh, DzSlice(), false);
        nh.ownstring();
        // The line break goes in front of a further name, so the list has none at its end.
        if (!names.empty())
          names += '\n';
        names.append(nh.text.ptr != nullptr ? nh.text.ptr : "", nh.text.len);
      }
      // The cards form a ring; coming back to the first one ends the walk.
      cd = cd->nextcard();
      if (cd == first)
        break;
    }
    vh.copystring(names.data(), (uint32_t)names.size());
    return true;
  }
  static bool getscroll(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.which == P_HSCROLL ? c.object.hscroll : c.object.vscroll);
    return true;
  }
  static bool setscroll(Call &c, DzValueHolder &vh) {
    int32_t v;
    if (!util_text_to_int32(objectprops_text(vh), v))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    bool horizontal = c.which == P_HSCROLL;
    // A closed group only stores the offset; no children are moved and no scrollbar is touched.
    if (c.object.opened == 0) {
      (horizontal ? c.object.hscroll : c.object.vscroll) = v;
      return true;
    }
    int32_t old = horizontal ? c.object.hscroll : c.object.vscroll;
    // scroll takes a distance, not a position: going from 30 to 50 scrolls by 20.
    c.object.scroll(horizontal, v - old, true);
    // Only moves the thumbs, keeping their sizes. For an axis that has a scrollbar it also works
    // the offset out again from where the children now lie, so the property may read back other
    // than it was set.
    c.object.resetscrollbars(true);
    return true;
  }
  static bool setscrollbar(Call &c, DzValueHolder &vh) {
    bool on;
    if (!objectprops_boolean(vh, on))
      return false;
    // Goes through the method and not just the flag, as the scrollbar itself has to be made or
    // deleted.
    c.object.setscrollbar(c.which == P_VSCROLLBAR, on);
    return true;
  }
  static bool getsbwidth(Call &c, DzValueHolder &vh) {
    vh.setinteger(c.object.scrollbarwidth);
    return true;
  }
  static bool setsbwidth(Call &c, DzValueHolder &vh) {
    // Starts from the present width; setscrollbarwidth does nothing if it is unchanged and lays
    // the scrollbars out again otherwise.
    uint16_t width = c.object.scrollbarwidth;
    if (!objectprops_uint16(vh, width))
      return false;
    c.object.setscrollbarwidth(width);
    return true;
  }
  // The margins as the control sets them; the record keeps them only when
  // they differ from the default.
  static bool setmargins(Call &c, DzValueHolder &vh) {
    DzGroup &g = c.object;
    // The control must take the value first, since hasmargins and the refit both work from the
    // margins it stored.
    if (!objectprops_passset(c, vh))
      return false;
    g.setflag(g.hasmargins(), F_GROUP_MARGINS);
    g.computeminrect();
    return true;
  }
  // disabled and enabled reach every child (their errors unreported).
  static bool setdisabled(Call &c, DzValueHolder &vh) {
    DzGroup &g = c.object;
    // The same setter serves disabled and enabled, whose values are opposites, so it compares the
    // group's state before and after instead of reading the value.
    bool was = g.isdisabled();
    if (!objectprops_passset(c, vh))
      return false;
    // Without a change the children are left alone, so a child disabled by itself stays so when an
    // enabled group is enabled again.
    if (g.isdisabled() == was)
      return true;
    // In force until the function returns. The results of the children's setprop are ignored, so
    // one that fails does not keep the rest from being set.
    DzErrorLock quiet;
    DzControl *first = g.controls, *k = first;
    if (k != nullptr)
      do {
        DzValueHolder v;
        v.setstring(g.isdisabled() ? Dztruestring : Dzfalsestring);
        // The children are told the group's new state as disabled, even when the script set
        // enabled.
        k->setprop(c.parid, P_DISABLED, v, DzSlice(), DzSlice(), false);
        k = k->nextcontrol();
      } while (k != first);
    return true;
  }
  // A border or text size the group shows changes the rect it needs.
  static bool setrefit(Call &c, DzValueHolder &vh) {
    DzGroup &g = c.object;
    if (!objectprops_passset(c, vh))
      return false;
    // Runs after each accepted value, whether or not it differs from the old one.
    g.computeminrect();
    return true;
  }
  // For rows that replace only the setter: the row needs a getter too, and this one passes the
  // read on to the control.
  static bool control(Call &c, DzValueHolder &vh) {
    return objectprops_passget(c, vh);
  }
};

namespace {

using Props = DzGroupProps;
using Row = DzObjectPropRow<DzGroup>;

// For plain flags that need no further work when they change.
#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzGroup, code, bit, 0)

// A code listed here is answered by the group and not by the control's rows. So a setter that
// still needs the control's handling, such as the one for the margins, has to pass the value on
// itself.
const Row grouprows[] = {
    DZ_FLAG(P_CANTDELETE, F_GROUP_CANT_DELETE),
    DZ_FLAG(P_TABGROUPBEHAVIOR, F_GROUP_TAB_BEHAVIOR),
    DZ_FLAG(P_DONTSEARCH, F_GROUP_DONT_SEARCH),
    {P_RADIOBEHAVIOR, objectprops_getflag<DzGroup, F_GROUP_RADIO_BEHAVIOR>,
     Props::setradio, 0},
    {P_BACKGROUNDBEHAVIOR, Props::getbackground, Props::setbackground, 0},
    {P_SHOWNAME, objectprops_getflag<DzGroup, F_GROUP_SHOW_NAME>,
     Props::setshowname, 0},
    {P_LABEL, Props::getlabel, Props::setlabel, 0},
    {P_HILITEDBUTTON, Props::gethilited, Props::sethilited, 0},
    {P_HILITEDBUTTONID, Props::gethilited, Props::sethilited, 0},
    {P_HILITEDBUTTONNAME, Props::gethilited, Props::sethilited, 0},
    {P_SHOWPICT, Props::gettrue, nullptr, 0},
    {P_BACKSIZE, Props::getbacksize, Props::setbacksize, 0},
    {P_BOUNDINGRECT, Props::getbounding, Props::setbounding, 0},
    {P_FORMATTEDLEFT, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDTOP, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDWIDTH, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDHEIGHT, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDRECT, Props::getformatted, nullptr, PF_READONLY},
    {P_CARDNAMES, Props::getcardnames, nullptr, PF_READONLY},
    {P_HSCROLL, Props::getscroll, Props::setscroll, 0},
    {P_VSCROLL, Props::getscroll, Props::setscroll, 0},
    {P_HSCROLLBAR, objectprops_getflag<DzGroup, F_GROUP_HSCROLLBAR>,
     Props::setscrollbar, 0},
    {P_VSCROLLBAR, objectprops_getflag<DzGroup, F_GROUP_VSCROLLBAR>,
     Props::setscrollbar, 0},
    {P_SCROLLBARWIDTH, Props::getsbwidth, Props::setsbwidth, 0},
    {P_DISABLED, Props::control, Props::setdisabled, 0},
    {P_ENABLED, Props::control, Props::setdisabled, 0},
    {P_SHOWBORDER, Props::control, Props::setrefit, 0},
    {P_BORDERWIDTH, Props::control, Props::setrefit, 0},
    {P_TEXTSIZE, Props::control, Props::setrefit, 0},
    {P_MARGINS, Props::control, Props::setmargins, 0},
    {P_LEFTMARGIN, Props::control, Props::setmargins, 0},
    {P_RIGHTMARGIN, Props::control, Props::setmargins, 0},
    {P_TOPMARGIN, Props::control, Props::setmargins, 0},
    {P_BOTTOMMARGIN, Props::control, Props::setmargins, 0},
};

#undef DZ_FLAG

// The keys of a group's properties array.
const char grouplisted[] =
    "altId,backgroundBehavior,borderWidth,boundingRect,cantDelete,cantSelect,"
    "colors,disabled,dontSearch,hilitedButton,hScroll,hScrollbar,id,label,"
    "layer,lockLoc,margins,name,opaque,patterns,radioBehavior,rect,"
    "scrollbarWidth,showBorder,showName,tabGroupBehavior,textFont,textSize,"
    "textStyle,threeD,toolTip,traversalOn,visible,vScroll,vScrollbar";

}  // namespace

// Built at the first call and shared by all groups from then on. Since control_proplink is called
// only at that point, the link does not depend on the order in which files set up their static
// data.
const DzPropLink *group_proplink() {
  static const DzObjectPropLink<DzGroup> link(grouprows, control_proplink(),
                                              grouplisted);
  return &link;
}
