// The card's properties: its place among the stack's cards, its flags,
// the groups on it and its default button. Its geometry follows the
// stack's window and cannot be set; every other code goes to the object's
// rows.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/group.h"
#include "objects/objectprops.h"
#include "objects/stack.h"

// The handlers named by the rows of cardrows. Each gets the call, which carries the card and the
// property code, and a value to fill or to read. Some serve several codes by looking at c.which,
// so a new code that shares one may need a case there as well as a row, or it gets the default
// choice.
struct DzCardProps {
  using Call = DzObjectPropCall<DzCard>;

  static bool object(Call &c, DzValueHolder &vh) {
    return objectprops_passget(c, vh);
  }
  // Fits both sides of a row, as getter and as setter, and leaves the value alone.
  static bool refuse(Call &c, DzValueHolder &vh) {
    return objectprops_error(EE_OBJECT_CANT_SET);
  }
  // A card without a stack reads as 0, which is no real place, since places count from 1.
  static bool getnumber(Call &c, DzValueHolder &vh) {
    DzStack *stack = c.object.getstack();
    vh.setunsigned(stack != nullptr ? stack->countcards(&c.object) : 0);
    return true;
  }
  // Moves the card to a place among the stack's cards: "top" last,
  // "bottom" first, n the nth (0 and 1 first, past the end last).
  static bool setnumber(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    DzCard &card = c.object;
    DzStack *stack = card.getstack();
    uint32_t place;
    // The length is compared first, as strncasecmp alone would also take a longer word such as
    // "topmost" for "top". UINT32_MAX lies past the end of the stack's cards, so the card goes
    // last.
    if (text.len == 3 && strncasecmp(text.ptr, "top", 3) == 0)
      place = UINT32_MAX;
    else if (text.len == 6 && strncasecmp(text.ptr, "bottom", 6) == 0)
      place = 1;
    else if (!util_text_to_uint32(text, place))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    // The text is parsed before this, so a bad number is an error even for a card that cannot
    // move. A card whose direct parent is not the stack stays where it is, and the call still
    // succeeds.
    if (stack == nullptr || card.parent != stack)
      return true;
    stack->movecard(&card, place);
    return true;
  }
  static bool gettrue(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, true);
    return true;
  }
  static bool getdefaultbutton(Call &c, DzValueHolder &vh) {
    // No focus data reads as no button. Otherwise the current default button wins, and the old one
    // is used only when there is none.
    const DzCard::DzCardFocus *f = c.object.focus.get();
    DzObject *button = f == nullptr                  ? nullptr
                       : f->defaultbutton != nullptr ? f->defaultbutton
                                                     : f->olddefaultbutton;
    if (button == nullptr) {
      vh.setempty();
      return true;
    }
    button->getlongid(vh);
    return true;
  }
  // The groups on the card, bottom first: backgrounds only, or all; by
  // short id or short name, one a line.
  static bool getgroups(Call &c, DzValueHolder &vh) {
    // The code settles two separate choices: P_BACKGROUNDIDS gives backgrounds by short id,
    // P_GROUPNAMES gives all groups by short name.
    bool bgonly = c.which == P_BACKGROUNDIDS || c.which == P_BACKGROUNDNAMES;
    uint16_t form = c.which == P_BACKGROUNDIDS || c.which == P_GROUPIDS
                        ? P_SHORTID
                        : P_SHORTNAME;
    std::string out;
    c.object.eachcontrol([&](DzObject *o) {
      if (o->gettype() != CT_GROUP ||
          (bgonly && !static_cast<DzGroup *>(o)->isbackground()))
        return;
      DzValueHolder nh;
      o->getprop(0, form, nh, DzSlice(), false);
      if (nh.state == VS_NUMBER)
        nh.numbertostring();
      if (!out.empty())
        out += '\n';
      out.append(nh.text.ptr != nullptr ? nh.text.ptr : "", nh.text.len);
    });
    vh.copystring(out.data(), (uint32_t)out.size());
    return true;
  }
  // The union of the visible controls' rects, or a rect of no size at the
  // card's centre when none is visible.
  static DzRect formattedrect(DzCard &card) {
    DzRect f;
    f.x = (int16_t)(card.rect.width / 2);
    f.y = (int16_t)(card.rect.height / 2);
    f.width = f.height = 0;
    // A width of 0 marks that no control has been taken yet, so the first visible one replaces the
    // centre point instead of being joined with it. Controls at 10,10 of 50 by 20 and at 100,40 of
    // 30 by 30 give 10,10 of 120 by 60.
    card.eachcontrol([&f](DzObject *o) {
      if (o->isvisible())
        f = f.width == 0 ? o->getrect() : util_union_rects(f, o->getrect());
    });
    return f;
  }
  static bool getformatted(Call &c, DzValueHolder &vh) {
    DzRect f = formattedrect(c.object);
    switch (c.which) {
    case P_FORMATTEDLEFT:
      vh.setinteger(f.x);
      break;
    case P_FORMATTEDTOP:
      vh.setinteger(f.y);
      break;
    case P_FORMATTEDWIDTH:
      vh.setinteger(f.width);
      break;
    case P_FORMATTEDHEIGHT:
      vh.setinteger(f.height);
      break;
    // P_FORMATTEDRECT comes here and gives left, top, right and bottom: 10,10 of 120 by 60 reads
    // 10,10,130,70. Four ints of up to 11 characters, three commas and the ending zero take 48
    // bytes, so the buffer holds them.
    default: {
      char buf[64];
      snprintf(buf, sizeof buf, "%d,%d,%d,%d", f.x, f.y, f.x + f.width,
               f.y + f.height);
      objectprops_setcstring(vh, buf);
      break;
    }
    }
    return true;
  }
};

namespace {

using Props = DzCardProps;
using Row = DzObjectPropRow<DzCard>;

#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzCard, code, bit, 0)
// Reading is refused as well as setting, unlike the geometry rows, which refuse only the setting.
#define DZ_REFUSED(code)                                                       \
  { code, Props::refuse, Props::refuse, 0 }
#define DZ_GEOMETRY(code)                                                      \
  { code, Props::object, Props::refuse, 0 }

const Row cardrows[] = {
    {P_NUMBER, Props::getnumber, Props::setnumber, 0},
    {P_LAYER, Props::getnumber, Props::setnumber, 0},
    DZ_FLAG(P_CANTDELETE, F_CARD_CANT_DELETE),
    DZ_FLAG(P_MARK, F_CARD_MARKED),
    DZ_FLAG(P_DONTSEARCH, F_CARD_DONT_SEARCH),
    {P_BACKGROUNDIDS, Props::getgroups, nullptr, PF_READONLY},
    {P_BACKGROUNDNAMES, Props::getgroups, nullptr, PF_READONLY},
    {P_GROUPIDS, Props::getgroups, nullptr, PF_READONLY},
    {P_GROUPNAMES, Props::getgroups, nullptr, PF_READONLY},
    {P_SHOWPICT, Props::gettrue, nullptr, 0},
    {P_DEFAULTBUTTON, Props::getdefaultbutton, nullptr, PF_READONLY},
    {P_FORMATTEDLEFT, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDTOP, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDWIDTH, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDHEIGHT, Props::getformatted, nullptr, PF_READONLY},
    {P_FORMATTEDRECT, Props::getformatted, nullptr, PF_READONLY},
    DZ_REFUSED(P_LOCKLOC),
    DZ_REFUSED(P_DISABLED),
    DZ_REFUSED(P_ENABLED),
    DZ_REFUSED(P_SHADOW),
    DZ_REFUSED(P_INVISIBLE),
    DZ_REFUSED(P_VISIBLE),
    DZ_REFUSED(P_TOOLTIP),
    DZ_REFUSED(P_TRAVERSALON),
    DZ_GEOMETRY(P_BOTTOM),
    DZ_GEOMETRY(P_BOTTOMLEFT),
    DZ_GEOMETRY(P_BOTTOMRIGHT),
    DZ_GEOMETRY(P_HEIGHT),
    DZ_GEOMETRY(P_LEFT),
    DZ_GEOMETRY(P_LOCATION),
    DZ_GEOMETRY(P_RECTANGLE),
    DZ_GEOMETRY(P_RIGHT),
    DZ_GEOMETRY(P_TOP),
    DZ_GEOMETRY(P_TOPLEFT),
    DZ_GEOMETRY(P_TOPRIGHT),
    DZ_GEOMETRY(P_WIDTH),
};

#undef DZ_FLAG
#undef DZ_REFUSED
#undef DZ_GEOMETRY

// The keys of a card's properties array.
const char cardlisted[] =
    "altId,borderWidth,cantDelete,colors,defaultButton,dontSearch,id,layer,"
    "mark,name,patterns,rect,showBorder,textFont,textSize,textStyle,threeD";

}  // namespace

// The link is built on the first call and then shared by all cards, so it must hold nothing that
// belongs to a single card. The pointer stays good until the program ends, and callers must not
// delete it.
const DzPropLink *DzCard::propchain() const {
  static const DzObjectPropLink<DzCard> link(cardrows, object_proplink(),
                                             cardlisted);
  return &link;
}
