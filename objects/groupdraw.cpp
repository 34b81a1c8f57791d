// The group's drawing and scrolling: its background, its children clipped
// to the content area (so a scrolled group shows only what lies in its
// view), its border and the label set into the top edge; and scrolling,
// which moves the children within what they need beyond the view.
#include <cstring>
#include <vector>

#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "objects/group.h"

// The label's indent from the group's left edge.
enum : int16_t { GROUP_LABEL_INDENT = 6 };

// Answers null when no name is to be shown or there is neither label nor name; an empty label
// falls back to the name. The text still belongs to the group, so it must be used before the label
// or name changes.
const char *DzGroup::shownlabel(size_t &length) const {
  length = 0;
  if (!(flags & F_GROUP_SHOW_NAME))
    return nullptr;
  if (!label.empty()) {
    length = label.size();
    return label.data();
  }
  const char *n = getname();
  if (n == nullptr)
    return nullptr;
  length = strlen(n);
  return n;
}

// The ascent and descent of the group's font (0 without one).
static void fontmetrics(DzObject *o, int16_t &ascent, int16_t &descent) {
  DzFont *font = o->getfont();
  ascent = font != nullptr ? (int16_t)font->ascent : 0;
  descent = font != nullptr ? (int16_t)font->descent : 0;
}

// Each strip is cut only if the rect is larger than it, since the unsigned sizes would otherwise
// wrap round to huge ones. A height of 100 with a label ascent of 12 and a scrollbar strip of 20
// leaves 68 before the border is taken off.
DzRect DzGroup::getcontentrect() {
  DzRect r = rect;
  size_t length;
  if (shownlabel(length) != nullptr) {
    int16_t ascent, descent;
    fontmetrics(this, ascent, descent);
    r.y = (int16_t)(r.y + ascent);
    r.height = r.height > ascent ? (uint16_t)(r.height - ascent) : 0;
  }
  if (flags & F_GROUP_HSCROLLBAR)
    r.height = r.height > scrollbarwidth ? (uint16_t)(r.height - scrollbarwidth)
                                         : 0;
  if (flags & F_GROUP_VSCROLLBAR)
    r.width = r.width > scrollbarwidth ? (uint16_t)(r.width - scrollbarwidth)
                                       : 0;
  if (flags & F_SHOW_BORDER)
    r = util_inset_rect(r, borderwidth);
  return r;
}

void DzGroup::draw(DzDrawContext *dc, const DzRect &dirty) {
  // Multiplying before dividing keeps the fraction: a blendlevel of 50 gives 127 and 100 gives
  // 255.
  dc->setopacity((uint8_t)(255 * blendlevel / 100));
  dc->setfunction(ink);
  dc->beginlayer(ink != 3);
  if (flags & F_OPAQUE) {
    setforeground(dc, 1, false);
    dc->fillrect(rect);
  }
  DzRect content = util_intersect_rects(dirty, getcontentrect());
  if (content.width != 0 && content.height != 0 && controls != nullptr) {
    DzControl *c = controls;
    // Drawn from the bottom layer up, so that later children cover earlier ones.
    do {
      c->drawinto(dc, content);
      c = c->nextcontrol();
    } while (c != controls);
  }
  // The scrollbars lie outside the content area, so they are drawn against dirty instead of
  // content.
  for (DzControl *bar : {hscrollbar, vscrollbar})
    if (bar != nullptr)
      bar->drawinto(dc, dirty);
  // The group's blend and ink are set aside for the frame. The clip is set to dirty because the
  // border and label lie outside the area the children were confined to.
  dc->setopacity(255);
  dc->setfunction(3);
  dc->setclip(dirty);
  drawframe(dc);
  dc->endlayer();
}

void DzGroup::drawframe(DzDrawContext *dc) {
  size_t length;
  const char *text = shownlabel(length);
  if (text == nullptr) {
    if (!(flags & F_SHOW_BORDER))
      return;
    if (flags & F_3D)
      draw3dborder(dc, rect, 2, borderwidth);
    else
      drawborder(dc, rect, borderwidth);
    return;
  }
  const char *fontname;
  uint16_t height, size, style;
  getfontattrs(fontname, height, size, style);
  DzFont *font = getfont();
  dc->setfont(fontname, size, style, font);
  int16_t ascent, descent;
  fontmetrics(this, ascent, descent);
  uint16_t n = (uint16_t)(length > 0xffff ? 0xffff : length);
  // The frame starts half an ascent lower, so that its top edge runs through the middle of the
  // label.
  DzRect frame = rect;
  frame.y = (int16_t)(frame.y + ascent / 2);
  frame.height = frame.height > ascent / 2
                     ? (uint16_t)(frame.height - ascent / 2)
                     : 0;
  int16_t lx = (int16_t)(rect.x + borderwidth + GROUP_LABEL_INDENT);
  int16_t ly = (int16_t)(rect.y + borderwidth / 2 - 2);
  int16_t w = (int16_t)dc->textwidth(font, text, n);
  if (flags & F_SHOW_BORDER) {
    int16_t c = (int16_t)(borderwidth / 2);
    int16_t L = frame.x, T = frame.y;
    int16_t R = (int16_t)(L + frame.width), B = (int16_t)(T + frame.height);
    bool threed = (flags & F_3D) != 0;
    setforeground(dc, threed ? 4 : 3, threed);
    // Each pass draws an open line from the left of the label round the box to its right, leaving
    // a gap for the text. With rect.x 10, a border of 4 and text 50 wide, lx is 20 and the gap
    // runs from 20 to 74; the text starts at 22, which leaves 2 on either side.
    for (int16_t i = 0; i < c; i++) {
      DzPoint p[6] = {{lx, (int16_t)(T + i)},
                      {(int16_t)(L + i), (int16_t)(T + i)},
                      {(int16_t)(L + i), (int16_t)(B - c - 1 - i)},
                      {(int16_t)(R - c - 1 - i), (int16_t)(B - c - 1 - i)},
                      {(int16_t)(R - c - 1 - i), (int16_t)(T + i)},
                      {(int16_t)(lx + w + 4), (int16_t)(T + i)}};
      dc->drawlines(p, 6);
    }
    if (threed) {
      setforeground(dc, 5, true);
      std::vector<DzSegment> segs;
      // A second outline, set off by c from the first, fills the other half of the border's
      // thickness. Each pass adds five segments, and they are drawn in one call.
      for (int16_t i = 0; i < c; i++) {
        segs.push_back(
            {lx, (int16_t)(T + c + i), (int16_t)(L + c), (int16_t)(T + c + i)});
        segs.push_back({(int16_t)(L + c + i), (int16_t)(T + borderwidth),
                        (int16_t)(L + c + i), (int16_t)(B - borderwidth - 1)});
        segs.push_back(
            {L, (int16_t)(B - 1 - i), (int16_t)(R - 1), (int16_t)(B - 1 - i)});
        segs.push_back({(int16_t)(R - 1 - i), (int16_t)(B - c - 1),
                        (int16_t)(R - 1 - i), T});
        segs.push_back({(int16_t)(R - borderwidth - 1), (int16_t)(T + c + i),
                        (int16_t)(lx + w + 4), (int16_t)(T + c + i)});
      }
      dc->drawsegments(segs.data(), (uint16_t)segs.size());
    }
  }
  setforeground(dc, 0, false);
  dc->drawtext((int16_t)(lx + 2), (int16_t)(ly + ascent), text, n, font, false);
}

// With 300 needed and 200 in view the offset stays within 0 to 100: from 80, a delta of 50 is cut
// back to 100 and the children move by -20. If the need is smaller than the view, the offset
// returns to 0.
DzExecStatus DzGroup::scroll(bool horizontal, int32_t delta, bool redrawn) {
  int32_t &offset = horizontal ? hscroll : vscroll;
  int32_t old = offset;
  offset = old + delta;
  DzRect view = getcontentrect();
  int32_t need = horizontal ? minrect.width : minrect.height;
  int32_t have = horizontal ? view.width : view.height;
  if (offset < 0 || need < have)
    offset = 0;
  else if (offset > need - have)
    offset = need - have;
  // A scroll that is already at its limit moves nothing and sends no message.
  if (offset == old || controls == nullptr)
    return ES_NORMAL;
  int16_t shift = (int16_t)(old - offset);
  // The children move; the rect of a locked group stays as it is.
  shiftchildren(horizontal ? shift : 0, horizontal ? 0 : shift);
  if (opened == 0)
    return ES_NORMAL;
  if (redrawn)
    redrawrect(rect, false);
  // The message carries the limited offset, not the delta asked for, and goes out after the
  // children have moved.
  return messagewithint("scrollbarDrag", offset);
}
