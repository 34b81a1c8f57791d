// A group's own scrollbars: ordinary scrollbars owned by the group and kept
// out of its children, laid out along its bottom and right edges, whose
// thumbs follow where the children lie in the view and scroll them back.
#include <algorithm>

#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/controlkinds.h"
#include "objects/fonts.h"
#include "objects/group.h"

void DzGroup::setscrollbar(bool vertical, bool on) {
  DzControl *&bar = vertical ? vscrollbar : hscrollbar;
  setflag(on, vertical ? F_GROUP_VSCROLLBAR : F_GROUP_HSCROLLBAR);
  if (!on) {
    if (bar == nullptr)
      return;
    while (bar->getopencount() != 0)
      bar->close();
    delete bar;
    bar = nullptr;
    if (opened != 0)
      setsbrects();
    return;
  }
  if (bar != nullptr)
    return;
  // None while no scrollbar kind is registered: the flag alone then.
  DzControl *made = DzControl::ascontrol(
      controlkinds_template_bycap(KC_GROUP_SCROLLBAR));
  if (made != nullptr)
    made = made->clone(false, PLACE_AS_IS);
  if (made == nullptr)
    return;
  adoptscrollbar(made, SB_LOOKS);
  bar = made;
  if (opened == 0)
    return;
  for (uint8_t i = 0; i < opened; i++)
    bar->open();
  DzRect r = bar->getrect();
  if (vertical) {
    scrollbarwidth = r.width;
  } else {
    // A width beyond the height makes a scrollbar horizontal.
    scrollbarwidth = r.height;
    r.width = (uint16_t)(r.height + 1);
    bar->setrect(r);
  }
  setsbrects();
}

void DzGroup::setscrollbarwidth(uint16_t width) {
  if (width == scrollbarwidth)
    return;
  scrollbarwidth = width;
  setsbrects();
}

// The strip w wide along the bottom (horizontal) or right edge of the
// area, shortened by shorten pixels at its far end.
static DzRect barstrip(const DzRect &area, uint16_t w, bool horizontal,
                       uint16_t shorten) {
  int16_t DzRect::*at = horizontal ? &DzRect::y : &DzRect::x;
  uint16_t DzRect::*across = horizontal ? &DzRect::height : &DzRect::width;
  uint16_t DzRect::*along = horizontal ? &DzRect::width : &DzRect::height;
  DzRect r = area;
  r.*at = (int16_t)(area.*at + area.*across - w);
  r.*across = w;
  r.*along = r.*along > shorten ? (uint16_t)(r.*along - shorten) : 0;
  return r;
}

void DzGroup::setsbrects() {
  if (hscrollbar == nullptr && vscrollbar == nullptr)
    return;
  DzRect area = rect;
  if (flags & F_SHOW_BORDER)
    area = util_inset_rect(area, borderwidth);
  size_t length;
  if (shownlabel(length) != nullptr) {
    DzFont *font = getfont();
    int16_t half = font != nullptr
                       ? (int16_t)((font->ascent + font->descent) / 2)
                       : 0;
    area.y = (int16_t)(area.y + half);
    area.height = area.height > half ? (uint16_t)(area.height - half) : 0;
  }
  uint16_t w = scrollbarwidth;
  // Where both show, each stops one pixel into the other's strip.
  uint16_t overlap = w > 0 ? (uint16_t)(w - 1) : 0;
  if (hscrollbar != nullptr)
    hscrollbar->setrect(
        barstrip(area, w, true, vscrollbar != nullptr ? overlap : 0));
  if (vscrollbar != nullptr)
    vscrollbar->setrect(
        barstrip(area, w, false, hscrollbar != nullptr ? overlap : 0));
  resetscrollbars(false);
}

// One scroll bar of the group: the scroll that shows the contents from
// their start, then the bar's thumb for it; with thumbonly the thumb only
// moves.
template <class Bar>
static void resetaxis(Bar *bar, int32_t &scroll, int32_t minpos,
                      int32_t minsize, int32_t viewpos, int32_t viewsize,
                      double line, bool thumbonly) {
  scroll = minpos < viewpos ? viewpos - minpos : 0;
  if (thumbonly) {
    bar->movethumb(scroll);
  } else {
    int32_t need = minpos + minsize - viewpos;
    bar->setthumb(scroll, viewsize, line,
                  scroll + std::max<int32_t>(viewsize, need));
  }
}

// Where the offsets are measured from: the content area with the border.
DzRect DzGroup::scrollview() {
  DzRect view = getcontentrect();
  if (flags & F_SHOW_BORDER)
    view = util_inset_rect(view, (int16_t)-borderwidth);
  return view;
}

void DzGroup::offsetsfromchildren() {
  DzRect view = scrollview();
  hscroll = minrect.x < view.x ? view.x - minrect.x : 0;
  vscroll = minrect.y < view.y ? view.y - minrect.y : 0;
}

void DzGroup::resetscrollbars(bool thumbonly) {
  if (hscrollbar == nullptr && vscrollbar == nullptr)
    return;
  DzRect view = scrollview();
  const char *fontname;
  uint16_t height, size, style;
  getfontattrs(fontname, height, size, style);
  double line = height != 0 ? height : 8;
  if (hscrollbar != nullptr)
    resetaxis(hscrollbar, hscroll, minrect.x, minrect.width, view.x, view.width,
              line, thumbonly);
  if (vscrollbar != nullptr)
    resetaxis(vscrollbar, vscroll, minrect.y, minrect.height, view.y,
              view.height, line, thumbonly);
}

void DzGroup::readscrollbars() {
  if (hscrollbar != nullptr)
    scroll(true, (int32_t)hscrollbar->thumbposition() - hscroll, true);
  if (vscrollbar != nullptr)
    scroll(false, (int32_t)vscrollbar->thumbposition() - vscroll, true);
}
