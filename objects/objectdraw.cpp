// What every object offers the drawing of itself and of the objects it
// holds: marking its rectangle for a redraw, the effective colour or
// pattern of a colour slot and setting it into a drawing context, and the
// shadows, flat borders and bevels that controls and cards share.
#include <vector>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/colors.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "objects/stacklist.h"

// Looks and feels.
enum : int16_t { LOOK_MOTIF = 2 };

void DzObject::redraw() { redraw(rect); }

// Routes the area by object type: types from CT_GROUP up mark it through redrawrect, a card
// through markopen, and the rest dirty their stack. An object that is not open returns at once, so
// callers need not test for that.
void DzObject::redraw(const DzRect &area) {
  if (opened == 0)
    return;
  uint16_t type = gettype();
  if (type >= CT_GROUP) {
    redrawrect(area, true);
    return;
  }
  if (type == CT_CARD) {
    static_cast<DzCard *>(this)->markopen(area);
    return;
  }
  DzStack *stack = getstack();
  if (stack == nullptr)
    return;
  // The substacks of a main stack take its colours, patterns and text.
  if (stack->hassubstacks() && Dzstacks != nullptr) {
    Dzstacks->dirtyall();
    return;
  }
  // From here on area plays no part: the rectangle marked takes the stack's full width and height.
  DzRect all;
  all.width = stack->getrect().width;
  all.height = stack->getrect().height;
  stack->dirtyrect(all);
}

// The default of a slot when neither the object nor an owner sets it.
// The shadow, the top and the bottom follow the display's theme colours
// when it gives them; the top and bottom trade places when inverted.
static bool defaultcolor(uint16_t slot, bool invert, DzColor &colour,
                         DzDrawContext *dc, DzObject *drawn) {
  uint16_t style = 0;
  const DzColor *theme = Dzscreen != nullptr ? Dzscreen->getthemecolors(style)
                                             : nullptr;
  // A slot without a case of its own, such as DZ_SLOT_BORDER, ends in the default branch and comes
  // out black.
  switch (slot) {
  case DZ_SLOT_FORE:
    colour = invert ? dc->getwhite() : dc->getblack();
    break;
  case DZ_SLOT_BOTTOM:
  case DZ_SLOT_TOP:
    // The comparison works as an exclusive or: the top slot as it stands and the bottom slot
    // inverted both give the top colour, and the other two pairings give the bottom colour.
    if ((slot == DZ_SLOT_TOP) != invert)
      colour = theme != nullptr ? theme[DZ_THEME_TOP] : dc->getwhite();
    else
      colour = theme != nullptr ? theme[DZ_THEME_BOTTOM] : dc->getblack();
    break;
  case DZ_SLOT_SHADOW:
    colour = theme != nullptr ? theme[DZ_THEME_SHADOW] : dc->getblack();
    break;
  case DZ_SLOT_BACK:
    colour = dc->getbackground();
    break;
  case DZ_SLOT_HILITE:
    colour = controlkinds_can(drawn, KC_ACCENT_HILITE) ? Dzaccentcolor.color
                                                       : Dzhilitecolor.color;
    break;
  case DZ_SLOT_FOCUS:
    colour = theme != nullptr ? theme[DZ_THEME_FOCUS] : Dzaccentcolor.color;
    break;
  default:
    colour = dc->getblack();
    break;
  }
  return true;
}

bool DzObject::geteffectivecolor(uint16_t slot, bool invert, bool opaquewhite,
                                 DzColor &colour, DzDrawable *&pattern,
                                 int16_t &x, int16_t &y, DzDrawContext *dc,
                                 DzObject *drawn) {
  // Returns true with a solid colour, or false with a pattern and its origin. The search runs from
  // the object's own colour to its own pattern, the disabled gray, the opaque white, then the
  // parent, and ends at the default. On a one-bit display it goes straight to the default.
  if (dc->getdepth() > 1) {
    uint16_t index;
    // An entry whose pixel is 0xffffffff counts as unset, so the search goes on past it.
    if (getcolorindex(slot, index) && colors[index].pixel != 0xffffffffu) {
      colour = colors[index];
      return true;
    }
    // False is returned even when the pixmap is missing; pattern is then null and setforeground
    // falls back to a stipple.
    if (getpatternindex(slot, index)) {
      pattern = patternpixmaps != nullptr
                    ? static_cast<DzDrawable *>(patternpixmaps[index])
                    : nullptr;
      // The tile origin is the object's own corner, except for a stack, whose pattern starts at
      // 0,0.
      bool stack = gettype() == CT_STACK;
      x = stack ? 0 : rect.x;
      y = stack ? 0 : rect.y;
      return false;
    }
    if (slot == DZ_SLOT_FORE && (flags & F_DISABLED)) {
      colour = dc->getgray();
      return true;
    }
    // The white background applies just to the object first asked: the calls to the parent pass
    // opaquewhite as false. They pass drawn unchanged, so the highlight default still depends on
    // the kind of the object being drawn.
    if (Dzlookandfeel != LOOK_MOTIF && opaquewhite && (flags & F_OPAQUE) &&
        !(flags & F_DISABLED)) {
      if (slot == DZ_SLOT_BACK) {
        colour = dc->getwhite();
        return true;
      }
      if (parent != nullptr)
        return parent->geteffectivecolor(slot, invert, false, colour, pattern,
                                         x, y, dc, drawn);
    } else if (parent != nullptr && parent != Dzdispatcher) {
      return parent->geteffectivecolor(slot, invert, false, colour, pattern, x,
                                       y, dc, drawn);
    }
  }
  return defaultcolor(slot, invert, colour, dc, drawn);
}

void DzObject::setforeground(DzDrawContext *dc, uint16_t slot, bool hilite,
                             bool opaquewhite) {
  // Highlighting turns the background into the highlight slot and swaps top with bottom.
  // draw3dborder relies on this swap to make an edge look sunken.
  if (hilite) {
    if (slot == DZ_SLOT_BACK)
      slot = DZ_SLOT_HILITE;
    else if (slot == DZ_SLOT_TOP)
      slot = DZ_SLOT_BOTTOM;
    else if (slot == DZ_SLOT_BOTTOM)
      slot = DZ_SLOT_TOP;
  }
  DzColor colour;
  DzDrawable *pattern = nullptr;
  int16_t x = 0, y = 0;
  if (!geteffectivecolor(slot, false, opaquewhite, colour, pattern, x, y, dc,
                         this)) {
    // A pattern whose pixmap is not at hand (no pattern cache yet) draws
    // as the context's stipple in black.
    if (pattern != nullptr) {
      dc->setfillstyle(DZ_FILL_TILED, pattern, x, y);
    } else {
      dc->setforeground(dc->getblack());
      dc->setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
    }
    return;
  }
  if (dc->getdepth() == 1 && slot != DZ_SLOT_BACK) {
    // Foreground never vanishes on a one-bit screen.
    DzColor under;
    DzDrawable *p = nullptr;
    int16_t ux = 0, uy = 0;
    // The colour underneath is the highlight slot for an opaque object in the CS_FOREGROUND state,
    // and the background slot otherwise. If both pixels are equal, flipping the low bit turns 0
    // into 1 or 1 into 0.
    uint16_t back = (state & CS_FOREGROUND) && (flags & F_OPAQUE)
                        ? DZ_SLOT_HILITE
                        : DZ_SLOT_BACK;
    geteffectivecolor(back, false, false, under, p, ux, uy, dc, this);
    if (under.pixel == colour.pixel)
      colour.pixel ^= 1;
  }
  dc->setforeground(colour);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

void DzObject::drawshadow(DzDrawContext *dc, const DzRect &r, int16_t offset) {
  setforeground(dc, DZ_SLOT_SHADOW, false);
  DzRect a, b;
  // The shadow lies inside r. For r at 10,20 sized 100 by 50 and offset 4, the bottom strip is 96
  // by 4 at 14,66 and the right strip 4 by 46 at 106,24. A negative offset puts the strips along
  // the top and left instead.
  if (offset >= 0) {
    util_set_rect(a, (int16_t)(r.x + offset),
                  (int16_t)(r.y + r.height - offset),
                  (uint16_t)(r.width - offset), (uint16_t)offset);
    util_set_rect(b, (int16_t)(r.x + r.width - offset), (int16_t)(r.y + offset),
                  (uint16_t)offset, (uint16_t)(r.height - offset));
  } else {
    int16_t s = (int16_t)-offset;
    util_set_rect(a, r.x, r.y, (uint16_t)(r.width - s), (uint16_t)s);
    util_set_rect(b, r.x, (int16_t)(r.y + s), (uint16_t)s,
                  (uint16_t)(r.height - 2 * s));
  }
  dc->fillrect(a);
  dc->fillrect(b);
}

void DzObject::drawborder(DzDrawContext *dc, const DzRect &r, uint16_t count) {
  setforeground(dc, DZ_SLOT_BORDER, false);
  DzRect ring = r;
  // Each pass draws one ring a pixel wide and moves inward by one; a rectangle with no width or
  // height left ends the loop before count is reached.
  for (uint16_t i = 0; i < count && ring.width != 0 && ring.height != 0; i++) {
    dc->drawrect(ring);
    ring = util_inset_rect(ring, 1);
  }
}

// Solid black, whatever the slots say.
static void setblack(DzDrawContext *dc) {
  dc->setforeground(dc->getblack());
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

void DzObject::draw3dborder(DzDrawContext *dc, const DzRect &r, uint16_t kind,
                            uint16_t width) {
  // The bevel takes at most half the height, so its top and bottom edges do not cross; a height
  // below 2 leaves nothing to draw.
  if (width > r.height / 2)
    width = (uint16_t)(r.height / 2);
  if (width == 0)
    return;
  // Kinds 0 and 1 are raised, 2 and up sunken. The flag is passed as hilite to setforeground,
  // which swaps the top and bottom slots.
  bool sunken = kind >= 2;
  int16_t l = r.x, t = r.y;
  // These are the last column and row inside r: x 10 with width 100 gives 109.
  int16_t rt = (int16_t)(r.x + r.width - 1), b = (int16_t)(r.y + r.height - 1);
  int16_t look = Dzlookandfeel;
  bool classic = look == 1 || look == 4 || look == 5;
  // In these looks a two-pixel bevel is two nested rings, each drawn as a top-left and a
  // bottom-right line. The top-left lines stop a pixel short, leaving the shared corners to the
  // bottom-right lines.
  if (classic && width == 2) {
    // Outer top-left.
    if (kind == 0 || kind == 2)
      setforeground(dc, DZ_SLOT_TOP, sunken);
    else if (kind == 3)
      setblack(dc);
    else if (flags & F_OPAQUE) {
      dc->setforeground(dc->getgray());
      dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    } else {
      setforeground(dc, DZ_SLOT_BACK, false);
    }
    DzPoint outer[3] = {{l, (int16_t)(b - 1)}, {l, t}, {(int16_t)(rt - 1), t}};
    dc->drawlines(outer, 3);
    // Inner top-left.
    if (kind == 1 || kind == 3)
      setforeground(dc, DZ_SLOT_TOP, sunken);
    else if (kind == 2)
      setblack(dc);
    else
      setforeground(dc, DZ_SLOT_BACK, false);
    DzPoint inner[3] = {{(int16_t)(l + 1), (int16_t)(b - 2)},
                        {(int16_t)(l + 1), (int16_t)(t + 1)},
                        {(int16_t)(rt - 2), (int16_t)(t + 1)}};
    dc->drawlines(inner, 3);
    // Inner bottom-right.
    if (!((look == 1 || look == 4) && kind == 2)) {
      if (!sunken)
        setforeground(dc, DZ_SLOT_BOTTOM, false);
      else if (controlkinds_can(this, KC_BORDER_ON_PARENT) && parent != nullptr)
        parent->setforeground(dc, DZ_SLOT_BACK, false);
      else
        setforeground(dc, DZ_SLOT_BACK, false);
    }
    DzPoint innerbr[3] = {{(int16_t)(l + 1), (int16_t)(b - 1)},
                          {(int16_t)(rt - 1), (int16_t)(b - 1)},
                          {(int16_t)(rt - 1), (int16_t)(t + 1)}};
    dc->drawlines(innerbr, 3);
    // Outer bottom-right.
    if (sunken)
      setforeground(dc, DZ_SLOT_TOP, false);
    else
      setblack(dc);
    DzPoint outerbr[3] = {{l, b}, {rt, b}, {rt, t}};
    dc->drawlines(outerbr, 3);
    return;
  }
  // Classic looks with a width other than 2 go on to the general bevel below, together with Motif;
  // other looks draw no bevel.
  if (look != LOOK_MOTIF && !classic)
    return;
  std::vector<DzSegment> bottomright, topleft;
  bottomright.reserve(2 * width);
  topleft.reserve(2 * width);
  for (uint16_t i = 0; i < width; i++) {
    int16_t li = (int16_t)(l + i), ti = (int16_t)(t + i);
    int16_t ri = (int16_t)(rt - i), bi = (int16_t)(b - i);
    // The bottom and right segments start and end one pixel in, which leaves the bottom-left and
    // top-right corners of each ring to the top-left colour.
    bottomright.push_back({(int16_t)(li + 1), bi, ri, bi});
    bottomright.push_back({ri, bi, ri, (int16_t)(ti + 1)});
    topleft.push_back({li, bi, li, ti});
    topleft.push_back({li, ti, ri, ti});
  }
  // All rings of one side share a colour, so each side goes out in a single drawsegments call.
  setforeground(dc, DZ_SLOT_BOTTOM, sunken);
  dc->drawsegments(bottomright.data(), (uint16_t)bottomright.size());
  setforeground(dc, DZ_SLOT_TOP, sunken);
  dc->drawsegments(topleft.data(), (uint16_t)topleft.size());
}
