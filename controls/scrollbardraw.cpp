// How a scrollbar paints itself: the trough, the arrow boxes, the thumb,
// the scale's thumb and ticks, the progress bar, the value text and the
// frame, in the engine's own Motif, Macintosh and Windows 95 looks (there
// is no native theme on this platform).
#include <algorithm>
#include <cmath>

#include "controls/scrollbar.h"
#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/colors.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"

namespace {

// Arrow directions.
enum : uint16_t { ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT };

// The accent colours of the Macintosh look.
const uint16_t accents[7][3] = {
    {0x7070, 0x7070, 0x7070}, {0xcccc, 0xcccc, 0xffff},
    {0x9999, 0x9999, 0xffff}, {0x6666, 0x6666, 0xcccc},
    {0x3333, 0x3333, 0x9999}, {0x0000, 0x0000, 0x5555},
    {0xe8e8, 0xe8e8, 0xe8e8},
};

DzColor rgb(uint16_t r, uint16_t g, uint16_t b) {
  DzColor c;
  c.red = r;
  c.green = g;
  c.blue = b;
  c.flags = DZ_COLOR_RGB;
  c.pixel = (uint32_t)(r >> 8) << 16 | (uint32_t)(g >> 8) << 8 | (b >> 8);
  return c;
}

void solid(DzDrawContext *dc, const DzColor &c) {
  dc->setforeground(c);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

void accent(DzDrawContext *dc, int i) {
  i = std::max(0, std::min(6, i));
  solid(dc, rgb(accents[i][0], accents[i][1], accents[i][2]));
}

int16_t c16(int32_t v) { return util_clamp_int16(v); }

DzPoint pt(int32_t x, int32_t y) { return DzPoint{c16(x), c16(y)}; }

DzRect rectof(int32_t x, int32_t y, int32_t w, int32_t h) {
  return util_clamped_rect(x, y, w, h);
}

void line(DzDrawContext *dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->drawline(c16(x1), c16(y1), c16(x2), c16(y2));
}

// The closed outline of r: right and bottom edges on its last pixels.
void outline(DzDrawContext *dc, const DzRect &r) {
  int32_t x2 = r.x + r.width - 1, y2 = r.y + r.height - 1;
  DzPoint p[5] = {pt(r.x, r.y), pt(x2, r.y), pt(x2, y2), pt(r.x, y2),
                  pt(r.x, r.y)};
  dc->drawlines(p, 5);
}

bool motif() { return Dzlookandfeel == LOOK_MOTIF; }
bool maclook() { return Dzlookandfeel == LOOK_MAC; }
bool win95() { return Dzlookandfeel == LOOK_WIN95; }

}  // namespace

void DzScrollbar::draw(DzDrawContext *dc, const DzRect &dirty) {
  drawscrollbar(dc, false);
}

void DzScrollbar::drawscrollbar(DzDrawContext *dc, bool snapshot) {
  flags &= ~F_ORIENTATION;
  if (rect.width > rect.height)
    flags |= 1;
  // showValue, the look and the font all change the room the value takes
  // beside a vertical bar: measure it as drawn.
  computethickness();
  if (!snapshot) {
    dc->setfunction(ink);
    dc->setopacity((uint8_t)(255 * blendlevel / 100));
    dc->beginlayer(ink != 3);
  }
  DzRect r = getbarrect();
  DzRect in = util_inset_rect(r, maclook() ? 1 : borderwidth);
  drawtrough(dc, in);
  if (!isscale() && !isprogress())
    drawarrowboxes(dc, in);
  if (isprogress())
    drawprogressbar(dc, in);
  else
    drawthumbpart(dc, in);
  if (flags & F_SHOW_BORDER)
    drawframe(dc, r);
  if (!snapshot)
    dc->endlayer();
}

// The trough inside the frame: the accent when a Mac one is disabled, a
// stipple on Windows 95, else the shadow colour, with the Mac arrow boxes'
// dividers.
void DzScrollbar::drawtrough(DzDrawContext *dc, const DzRect &in) {
  bool vertical = isvertical();
  bool plain = !isscale() && !isprogress();
  bool disabled = (flags & F_DISABLED) != 0;
  if (maclook() && disabled && !isscale()) {
    accent(dc, 6);
    dc->fillrect(in);
    return;
  }
  if (win95() && plain) {
    solid(dc, dc->getgray());
    dc->setbackground(dc->getwhite());
    dc->setfillstyle(DZ_FILL_OPAQUESTIPPLED, nullptr, 0, 0);
    dc->fillrect(in);
    dc->setbackground(dc->getwhite());
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    return;
  }
  if ((flags & F_OPAQUE) && !disabled &&
      (motif() || isprogress() || vertical || (plain && maclook()))) {
    setforeground(dc, DZ_SLOT_SHADOW, false);
    dc->fillrect(in);
  }
  if (!plain || !maclook())
    return;
  solid(dc, dc->getblack());
  if (vertical) {
    line(dc, in.x, in.y + in.width, in.x + in.width, in.y + in.width);
    line(dc, in.x, in.y + in.height - in.width - 1, in.x + in.width,
         in.y + in.height - in.width - 1);
    draw3dborder(dc,
                 rectof(in.x, in.y + in.width + 1, in.width,
                        in.height - 2 * in.width - 2),
                 2, 1);
  } else {
    line(dc, in.x + in.height, in.y, in.x + in.height, in.y + in.height);
    line(dc, in.x + in.width - in.height - 1, in.y,
         in.x + in.width - in.height - 1, in.y + in.height);
    draw3dborder(dc,
                 rectof(in.x + in.height + 1, in.y,
                        in.width - 2 * in.height - 2, in.height),
                 2, 1);
  }
}

// The arrow boxes at both ends of a plain scrollbar, the one under a press
// pressed; a disabled Mac one's are greyed with their dividers.
void DzScrollbar::drawarrowboxes(DzDrawContext *dc, const DzRect &in) {
  bool vertical = isvertical();
  bool enabled = !(maclook() && (flags & F_DISABLED));
  bool down = (state & S_MOUSE_DOWN) != 0;
  bool decpressed = down && Dzscrollbarmode == SM_LINE_DEC;
  bool incpressed = down && Dzscrollbarmode == SM_LINE_INC;
  if (vertical) {
    drawarrow(dc, in.x, in.y, in.width, ARROW_UP, enabled, decpressed);
    drawarrow(dc, in.x, c16(in.y + in.height - in.width), in.width, ARROW_DOWN,
              enabled, incpressed);
  } else {
    drawarrow(dc, in.x, in.y, in.height, ARROW_LEFT, enabled, decpressed);
    drawarrow(dc, c16(in.x + in.width - in.height), in.y, in.height,
              ARROW_RIGHT, enabled, incpressed);
  }
  if (enabled)
    return;
  solid(dc, dc->getgray());
  if (vertical) {
    line(dc, in.x, in.y + in.width, in.x + in.width, in.y + in.width);
    line(dc, in.x, in.y + in.height - in.width, in.x + in.width,
         in.y + in.height - in.width);
  } else {
    line(dc, in.x + in.height, in.y, in.x + in.height, in.y + in.height);
    line(dc, in.x + in.width - in.height, in.y, in.x + in.width - in.height,
         in.y + in.height);
  }
}

// A progress bar's filled share, up to the thumb's position: from the left
// of a horizontal bar, from the top of a vertical one (where its start
// value lies, as on a vertical scale).
void DzScrollbar::drawprogressbar(DzDrawContext *dc, const DzRect &in) {
  DzRect p = util_inset_rect(in, 1);
  double span = endvalue - startvalue;
  double share = span != 0 ? (thumbpos - startvalue) / span : 0;
  share = std::max(0.0, std::min(1.0, share));
  int16_t end = isvertical() ? c16(p.y + (int32_t)(share * p.height))
                             : c16(p.x + (int32_t)(share * p.width));
  if (!isvertical() && maclook())
    drawmacprogress(dc, p, end);
  else
    drawprogress(dc, p, end);
}

// The thumb of a scrollbar or scale (a horizontal scale draws its own bar
// with it), and the value beside it with showValue.
void DzScrollbar::drawthumbpart(DzDrawContext *dc, const DzRect &in) {
  DzRect t = computethumb(thumbpos);
  if (isscale() && !isvertical() && !motif()) {
    if (maclook())
      drawmacscale(dc, in, t);
    else
      drawscale(dc, in, t);
    return;
  }
  if (flags & F_DISABLED)
    return;
  if (t.width != 0 && t.height != 0) {
    if (motif() || !(flags & F_OPAQUE))
      setforeground(dc, DZ_SLOT_BACK, false);
    else if (maclook())
      accent(dc, (state & S_THUMB_DRAG) ? 3 : 2);
    else
      setforeground(dc, DZ_SLOT_BACK, false);
    dc->fillrect(t);
    if (dc->getdepth() != 1) {
      if (maclook() && !isscale() && !isprogress())
        drawmacthumb(dc, t);
      else if (flags & F_3D)
        draw3dborder(dc, t, 1, 2);
      else
        drawborder(dc, t, 2);
    }
    t = util_inset_rect(t, 2);
    if (isscale())
      drawscalegrip(dc, t);
  }
  if (flags & F_SHOW_VALUE)
    drawvalue(dc, t);
}

// The grip across a scale's thumb: a light and a dark line at its middle.
void DzScrollbar::drawscalegrip(DzDrawContext *dc, const DzRect &t) {
  if (isvertical()) {
    int32_t y = t.y + t.height / 2;
    setforeground(dc, DZ_SLOT_TOP, false);
    line(dc, t.x - 1, y, t.x + t.width, y);
    setforeground(dc, DZ_SLOT_BOTTOM, false);
    line(dc, t.x - 1, y - 1, t.x + t.width, y - 1);
  } else {
    int32_t x = t.x + t.width / 2;
    setforeground(dc, DZ_SLOT_TOP, false);
    line(dc, x, t.y - 1, x, t.y + t.height);
    setforeground(dc, DZ_SLOT_BOTTOM, false);
    line(dc, x - 1, t.y - 1, x - 1, t.y + t.height);
  }
}

// The frame with showBorder: a Mac progress bar's sunken one, the Mac
// outline, else the 3-D or plain border of the borderWidth.
void DzScrollbar::drawframe(DzDrawContext *dc, const DzRect &r) {
  bool vertical = isvertical();
  if (maclook() && isprogress()) {
    if (flags & F_DISABLED) {
      setforeground(dc, DZ_SLOT_TOP, false);
      outline(dc, r);
      setforeground(dc, DZ_SLOT_FORE, false);
      outline(dc, util_inset_rect(r, 1));
    } else {
      int32_t x2 = r.x + r.width - 1, y2 = r.y + r.height - 1;
      accent(dc, 0);
      DzPoint dark[3] = {pt(r.x, r.y + r.height), pt(r.x, r.y), pt(x2, r.y)};
      dc->drawlines(dark, 3);
      setforeground(dc, DZ_SLOT_TOP, false);
      DzPoint light[3] = {pt(r.x, y2), pt(x2, y2), pt(x2, r.y)};
      dc->drawlines(light, 3);
      solid(dc, dc->getblack());
      outline(dc, util_inset_rect(r, 1));
    }
  } else if (maclook()) {
    if (!(isscale() && !vertical))
      drawborder(dc, r, 1);
  } else if (!(win95() && isscale() && !vertical)) {
    if (flags & F_3D)
      draw3dborder(dc, r, 2, borderwidth);
    else
      drawborder(dc, r, borderwidth);
  }
}

namespace {

// The triangle of a Motif arrow in its box of size pixels at x, y.
void motiftriangle(int32_t x, int32_t y, int32_t size, uint16_t direction,
                   DzPoint tri[3]) {
  int32_t x1 = x + 1, x2 = x + size - 1, y1 = y + 1, y2 = y + size - 1;
  int32_t cx = x + size / 2, cy = y + size / 2;
  switch (direction) {
  case ARROW_UP:
    tri[0] = pt(cx, y1), tri[1] = pt(x2, y + size - 2),
    tri[2] = pt(x1, y + size - 2);
    break;
  case ARROW_DOWN:
    tri[0] = pt(cx, y2), tri[1] = pt(x1, y1), tri[2] = pt(x2, y1);
    break;
  case ARROW_LEFT:
    tri[0] = pt(x, cy), tri[1] = pt(x + size - 2, y2),
    tri[2] = pt(x + size - 2, y1);
    break;
  default:
    tri[0] = pt(x2, cy), tri[1] = pt(x1, y1), tri[2] = pt(x1, y2);
    break;
  }
}

// The closed outline of a flat arrow in its box of size pixels at x, y:
// a base of g pixels and an apex h = g/2 pixels away, centred in the box
// and moved up and left one pixel unless o is 0 (a pressed Windows 95
// arrow). The Mac arrow is a little larger.
void flatarrow(int32_t x, int32_t y, int32_t size, uint16_t direction,
               int32_t o, DzPoint p[5]) {
  int32_t s = size + (maclook() ? 2 : 0);
  int32_t g = maclook() ? s / 2 - 1 : s / 2 - 2;
  if (g < 0)
    g = 0;
  int32_t h = g / 2;
  int32_t along = (s - g) / 2 + o;  // the base's start, from the box's edge
  int32_t across = (s - h) / 2 + o;
  bool vertical = direction == ARROW_UP || direction == ARROW_DOWN;
  bool apexfirst = direction == ARROW_UP || direction == ARROW_LEFT;
  int32_t base = apexfirst ? across + h : across;
  int32_t apex = apexfirst ? across : across + h;
  int32_t tip = g % 2 != 0 ? 1 : 0;
  if (vertical) {
    int32_t bx = x + along;
    p[0] = pt(bx, y + base);
    p[1] = pt(bx + g, y + base);
    p[2] = pt(bx + h + tip, y + apex);
    p[3] = pt(bx + h, y + apex);
  } else {
    int32_t by = y + along;
    p[0] = pt(x + base, by);
    p[1] = pt(x + base, by + g);
    p[2] = pt(x + apex, by + h + tip);
    p[3] = pt(x + apex, by + h);
  }
  p[4] = p[0];
}

}  // namespace

// A Motif arrow: a triangle in the background colour with a bevel of two
// lines, the sides facing up and left light and the others dark (all in
// the border colour on a flat scrollbar).
void DzScrollbar::drawmotifarrow(DzDrawContext *dc, int16_t x, int16_t y,
                                 uint16_t size, uint16_t direction,
                                 bool pressed) {
  DzPoint tri[3];
  motiftriangle(x, y, size, direction, tri);
  setforeground(dc, DZ_SLOT_BACK, false);
  dc->fillpolygon(tri, 3);
  bool upleft = direction == ARROW_UP || direction == ARROW_LEFT;
  bool bevel = (flags & F_3D) != 0;
  for (int pass = 0; pass < 2; pass++) {
    uint16_t sides = bevel ? (upleft ? DZ_SLOT_BOTTOM : DZ_SLOT_TOP)
                           : DZ_SLOT_BORDER;
    uint16_t closing = bevel ? (upleft ? DZ_SLOT_TOP : DZ_SLOT_BOTTOM)
                             : DZ_SLOT_BORDER;
    setforeground(dc, sides, pressed);
    DzPoint two[3] = {tri[0], tri[1], tri[2]};
    dc->drawlines(two, 3);
    setforeground(dc, closing, pressed);
    dc->drawline(tri[0].x, tri[0].y, tri[2].x, tri[2].y);
    // Every point one pixel into the triangle.
    int16_t mx3 = (int16_t)((tri[0].x + tri[1].x + tri[2].x) / 3);
    int16_t my3 = (int16_t)((tri[0].y + tri[1].y + tri[2].y) / 3);
    for (DzPoint &p : tri) {
      p.x = (int16_t)(p.x + (p.x < mx3) - (p.x > mx3));
      p.y = (int16_t)(p.y + (p.y < my3) - (p.y > my3));
    }
  }
}

// A flat arrow, filled and outlined: in the foreground colour on a
// transparent scrollbar, else black (gray when disabled), or the hilited
// background of a pressed Mac arrow without its box.
void DzScrollbar::drawflatarrow(DzDrawContext *dc, int16_t x, int16_t y,
                                uint16_t size, uint16_t direction, bool withbox,
                                bool pressed) {
  DzPoint p[5];
  flatarrow(x, y, size, direction, pressed && win95() ? 0 : -1, p);
  if (!(flags & F_OPAQUE))
    setforeground(dc, DZ_SLOT_FORE, false);
  else if (pressed && !withbox && maclook())
    setforeground(dc, DZ_SLOT_BACK, true);
  else if ((flags & F_DISABLED) && !motif())
    solid(dc, dc->getgray());
  else
    solid(dc, dc->getblack());
  dc->fillpolygon(p, 5);
  dc->drawlines(p, 5);
}

// An arrow of the look; with its box, the box is filled first (hilited
// while a Mac arrow is pressed) and framed last, sunk while pressed.
void DzScrollbar::drawarrow(DzDrawContext *dc, int16_t x, int16_t y,
                            uint16_t size, uint16_t direction, bool withbox,
                            bool pressed) {
  if (motif()) {
    drawmotifarrow(dc, x, y, size, direction, pressed);
    return;
  }
  DzRect box = rectof(x, y, size, size);
  if (withbox) {
    if ((flags & F_OPAQUE) && pressed && maclook())
      setforeground(dc, DZ_SLOT_HILITE, false);
    else
      setforeground(dc, DZ_SLOT_BACK, false);
    dc->fillrect(box);
  }
  drawflatarrow(dc, x, y, size, direction, withbox, pressed);
  if (withbox) {
    if (maclook())
      draw3dborder(dc, box, pressed ? 2 : 0, 1);
    else if (pressed)
      drawborder(dc, box, 1);
    else
      draw3dborder(dc, box, 1, 2);
  }
}

void DzScrollbar::drawvalue(DzDrawContext *dc, const DzRect &t) {
  const char *fontname;
  uint16_t height, size, style;
  getfontattrs(fontname, height, size, style);
  DzFont *font = getfont();
  int32_t ascent = font != nullptr ? font->ascent : 0;
  int32_t descent = font != nullptr ? font->descent : 0;
  if (!(ascent < rect.height - t.height))
    return;
  std::string text = formatvalue(thumbpos);
  uint16_t n = (uint16_t)std::min<size_t>(text.size(), 65535);
  int32_t w = dc->textwidth(font, text.data(), n);
  dc->setfont(fontname, size, style, font);
  setforeground(dc, DZ_SLOT_FORE, false);
  bool focus = motif() && (state & CS_KFOCUSED) &&
               !(extraflags & EF_NO_FOCUS_BORDER);
  int32_t x, y;
  if (isvertical()) {
    x = t.x + t.width + ((rect.width - t.width - w) >> 1);
    if (focus)
      x -= 2;
    y = t.y + (t.height + ascent) / 2;
  } else {
    x = t.x + (t.width - w) / 2;
    x = std::min<int32_t>(std::max<int32_t>(x, rect.x),
                          rect.x + rect.width - w);
    y = motif() ? rect.y + ascent + (focus ? 2 : 0)
                : rect.y + rect.height - descent;
  }
  dc->drawtext(c16(x), c16(y), text.data(), n, font, false);
}

void DzScrollbar::drawticks(DzDrawContext *dc, const DzRect &t) {
  solid(dc, dc->getblack());
  int32_t x0 = rect.x + (maclook() ? 1 : 0);
  int32_t thumbwidth = maclook() ? 27 : t.width;
  int32_t half = thumbwidth / 2;
  int32_t y = t.y + t.height + 2;
  double step = pageinc - lineinc;
  double count = step != 0 ? (endvalue - startvalue) / step : 0;
  // A page step that gives no finite count leaves the end ticks alone.
  uint16_t n = 0;
  if (std::isfinite(count) && std::fabs(count) < 2147483647.0)
    n = (uint16_t)((int64_t)std::trunc(count) + 1);
  for (int32_t i = 1; i < n; i++) {
    int32_t x = x0 + half + i * (rect.width - thumbwidth + 1) / n;
    line(dc, x, y, x, y + 3);
  }
  line(dc, x0 + half, y, x0 + half, y + 4);
  line(dc, x0 + rect.width - half, y, x0 + rect.width - half, y + 4);
}

void DzScrollbar::drawmacthumb(DzDrawContext *dc, const DzRect &t) {
  int d = (state & S_THUMB_DRAG) ? 1 : 0;
  int32_t w = t.width, h = t.height;
  if (isvertical() ? h > 4 : w > 6) {
    int32_t g = isvertical() ? std::min(10, h - 4) : std::min(10, w - 6);
    int32_t n = g / 2;
    for (int shade = 0; shade < 2; shade++) {
      accent(dc, shade == 0 ? 1 + d : 4 + d);
      for (int32_t i = 0; i < n - 1; i++) {
        if (isvertical()) {
          int32_t y = t.y + (h - g) / 2 + 1 + 2 * i + shade;
          line(dc, t.x + w / 4 + shade, y, t.x + w - 2 - w / 4 + shade, y);
        } else {
          int32_t x = t.x + (w - g) / 2 + 1 + 2 * i + shade;
          line(dc, x, t.y + h / 4 + shade, x, t.y + h - 2 - h / 4 + shade);
        }
      }
    }
  }
  solid(dc, dc->getblack());
  int32_t x1, x2, y1, y2;
  if (isvertical()) {
    line(dc, t.x, t.y, t.x + w - 1, t.y);
    line(dc, t.x, t.y + h - 1, t.x + w - 1, t.y + h - 1);
    x1 = t.x, x2 = t.x + w - 1, y1 = t.y + 1, y2 = t.y + h - 2;
  } else {
    line(dc, t.x, t.y, t.x, t.y + h - 1);
    line(dc, t.x + w - 1, t.y, t.x + w - 1, t.y + h - 1);
    x1 = t.x + 1, x2 = t.x + w - 2, y1 = t.y, y2 = t.y + h - 1;
  }
  accent(dc, 1 + d);
  DzPoint light[3] = {pt(x1, y2), pt(x1, y1), pt(x2, y1)};
  dc->drawlines(light, 3);
  accent(dc, 3 + d);
  DzPoint dark[3] = {pt(x1 + 1, y2), pt(x2, y2), pt(x2, y1 + 1)};
  dc->drawlines(dark, 3);
}

void DzScrollbar::drawprogress(DzDrawContext *dc, const DzRect &p,
                               int16_t end) {
  bool vertical = isvertical();
  // Along the bar: where it starts and its thickness across.
  int32_t start = vertical ? p.y : p.x;
  int32_t across = vertical ? p.width : p.height;
  auto piece = [&](int32_t from, int32_t length) {
    return vertical ? rectof(p.x, from, p.width, length)
                    : rectof(from, p.y, length, p.height);
  };
  uint16_t index;
  if (getpatternindex(DZ_SLOT_HILITE, index)) {
    setforeground(dc, DZ_SLOT_HILITE, false);
    dc->fillrect(piece(start, end - start));
    return;
  }
  if (getcolorindex(DZ_SLOT_HILITE, index))
    setforeground(dc, DZ_SLOT_HILITE, false);
  else
    solid(dc, Dzaccentcolor.color);
  // Blocks two thirds of the thickness long; the last one may pass the end
  // but never the bar.
  int32_t b = std::max<int32_t>(1, 2 * across / 3);
  int32_t limit = start + (vertical ? p.height : p.width);
  for (int32_t at = start; at < end; at += b + 2)
    dc->fillrect(piece(at, std::min<int32_t>(b, limit - at)));
}

void DzScrollbar::drawmacprogress(DzDrawContext *dc, const DzRect &p,
                                  int16_t end) {
  bool disabled = (flags & F_DISABLED) != 0;
  int32_t w0 = p.width;
  int32_t qx = p.x - 1, qy = p.y - 1, qw = end - p.x + 1, qh = p.height + 2;
  if (disabled) {
    accent(dc, 2);
    dc->fillrect(rectof(qx, qy, qw, qh));
    setforeground(dc, DZ_SLOT_FORE, false);
  } else {
    solid(dc, dc->getblack());
  }
  line(dc, qx + qw, qy, qx + qw, qy + qh);
  if (disabled || qw <= 1)
    return;
  accent(dc, 0);
  line(dc, qx + qw + 1, qy, qx + qw + 1, qy + qh);
  // The shading of the empty part.
  solid(dc, dc->getgray());
  DzPoint grey[3] = {pt(qx + qw + 2, qy + qh), pt(qx + qw + 2, qy + 1),
                     pt(qx + w0 + 1, qy + 1)};
  dc->drawlines(grey, 3);
  setforeground(dc, DZ_SLOT_TOP, false);
  DzPoint light[3] = {pt(qx + qw + 3, qy + qh - 2), pt(qx + w0, qy + qh - 2),
                      pt(qx + w0, qy + 1)};
  dc->drawlines(light, 3);
  // The shading of the filled part, darkest at its centre line; a bar too
  // low for a ramp gets one shade.
  int32_t k = qh / 2 - 1;
  DzRect frame = rectof(qx, qy, qw, qh);
  for (int32_t j = 0; frame.width != 0 && frame.height != 0; j++) {
    accent(dc, k > 0 ? std::max<int32_t>(1, 5 - (5 * j) / k) : 5);
    dc->drawrect(frame);
    frame = util_inset_rect(frame, 1);
  }
  int32_t n = qh / 8;
  accent(dc, 3);
  for (int32_t i = 1; i <= n; i++)
    line(dc, qx + i, qy, qx + i, qy + qh);
  accent(dc, 2);
  for (int32_t i = n + 1; i <= 2 * n; i++)
    line(dc, qx + i, qy + k / 3, qx + i, qy + qh - k / 2);
  if (qw >= qh) {
    setforeground(dc, DZ_SLOT_TOP, false);
    for (int32_t i = 1; i <= n; i++)
      line(dc, qx + k, qy + k + i, qx + qw - k, qy + k + i);
    for (int32_t i = 0; i < n; i++)
      line(dc, qx + k - i, qy + k + n + 1, qx + k - i, qy + k);
  }
}

void DzScrollbar::drawmacscale(DzDrawContext *dc, const DzRect &in,
                               const DzRect &t) {
  bool disabled = (flags & F_DISABLED) != 0;
  int d = (state & S_THUMB_DRAG) ? 1 : 0;
  int32_t kx = in.x + 2, ky = in.y + 4, kw = in.width - 2;
  setforeground(dc, DZ_SLOT_SHADOW, false);
  dc->fillrect(rectof(kx, ky, kw, 3));
  solid(dc, disabled ? dc->getgray() : dc->getblack());
  DzPoint track[8] = {pt(kx + 1, ky),          pt(kx + 1, ky + 2),
                      pt(kx + 2, ky + 3),      pt(kx + kw - 2, ky + 3),
                      pt(kx + kw - 1, ky + 2), pt(kx + kw - 1, ky),
                      pt(kx + kw - 2, ky - 1), pt(kx + 2, ky - 1)};
  dc->drawlines(track, 8);
  if (!disabled) {
    setforeground(dc, DZ_SLOT_TOP, false);
    DzPoint light[7] = {pt(kx + 1, ky + 3),      pt(kx + 2, ky + 4),
                        pt(kx + kw - 1, ky + 4), pt(kx + kw - 1, ky + 3),
                        pt(kx + kw, ky + 3),     pt(kx + kw, ky),
                        pt(kx + kw - 1, ky - 1)};
    dc->drawlines(light, 7);
    int32_t x = rect.x;
    solid(dc, dc->getgray());
    DzPoint grey[6] = {pt(kx + kw - 2, ky - 2), pt(x + 5, ky - 2),
                       pt(x + 4, ky - 2),       pt(x + 4, ky - 1),
                       pt(x + 3, ky - 1),       pt(x + 3, ky + 2)};
    dc->drawlines(grey, 6);
  }
  DzPoint thumb[11] = {
      pt(t.x, ky - 2),      pt(t.x, ky - 4),      pt(t.x + 1, ky - 5),
      pt(t.x + 13, ky - 5), pt(t.x + 14, ky - 4), pt(t.x + 14, ky + 4),
      pt(t.x + 8, ky + 10), pt(t.x + 6, ky + 10), pt(t.x + 1, ky + 5),
      pt(t.x, ky + 4),      pt(t.x, ky - 2)};
  if (disabled)
    setforeground(dc, DZ_SLOT_BACK, false);
  else
    accent(dc, (state & S_THUMB_DRAG) ? 3 : 2);
  dc->fillpolygon(thumb, 11);
  solid(dc, disabled ? dc->getgray() : dc->getblack());
  dc->drawlines(thumb, 11);
  if (!disabled) {
    accent(dc, 1);
    DzPoint light[3] = {pt(t.x + 1, ky + 4), pt(t.x + 1, ky - 4),
                        pt(t.x + 13, ky - 4)};
    dc->drawlines(light, 3);
    accent(dc, 3);
    line(dc, t.x + 13, ky - 4, t.x + 13, ky + 4);
    DzPoint dark[4] = {pt(t.x + 13, ky + 4), pt(t.x + 8, ky + 9),
                       pt(t.x + 6, ky + 9), pt(t.x + 2, ky + 5)};
    dc->drawlines(dark, 4);
    accent(dc, 1 + d);
    for (int i = 4; i <= 8; i += 2)
      line(dc, t.x + i, ky - 2, t.x + i, ky + 3);
    accent(dc, 4 + d);
    for (int i = 5; i <= 9; i += 2)
      line(dc, t.x + i, ky - 1, t.x + i, ky + 4);
  }
  if (flags & F_SHOW_VALUE)
    drawvalue(dc, t);
  else
    drawticks(dc, t);
}

void DzScrollbar::drawscale(DzDrawContext *dc, const DzRect &in,
                            const DzRect &t) {
  double s = in.height <= 25 ? in.height / 26.0 : 1;
  int32_t d = std::min<int32_t>(8, (int32_t)(rect.height * 0.25 * s) + 1);
  const DzColor groove[2] = {dc->getgray(), dc->getblack()};
  for (int i = 0; i < 4; i++) {
    if (i < 2)
      solid(dc, groove[i]);
    else
      setforeground(dc, DZ_SLOT_TOP, false);
    line(dc, rect.x, rect.y + d + i, rect.x + rect.width, rect.y + d + i);
  }
  bool disabled = (flags & F_DISABLED) != 0;
  int32_t c = t.x + t.width / 2;
  int32_t yb = t.y + t.height - t.width / 2 - 1;
  int32_t r = t.x + t.width, b = t.y + t.height;
  DzPoint body[6] = {pt(t.x + 2, t.y + 2), pt(r - 2, t.y + 2),
                     pt(r - 2, yb),        pt(c, b - 2),
                     pt(t.x + 2, yb),      pt(t.x + 2, t.y + 2)};
  setforeground(dc, disabled ? DZ_SLOT_BACK : DZ_SLOT_SHADOW, false);
  dc->fillpolygon(body, 6);
  setforeground(dc, DZ_SLOT_BACK, false);
  DzPoint e1[4] = {pt(r - 2, t.y + 1), pt(t.x + 1, t.y + 1), pt(t.x + 1, yb),
                   pt(c - 1, b - 3)};
  dc->drawlines(e1, 4);
  solid(dc, dc->getgray());
  DzPoint e2[3] = {pt(r - 2, t.y + 1), pt(r - 2, yb), pt(c, b - 2)};
  dc->drawlines(e2, 3);
  solid(dc, dc->getblack());
  DzPoint e3[3] = {pt(r - 1, t.y), pt(r - 1, yb), pt(c, b - 1)};
  dc->drawlines(e3, 3);
  setforeground(dc, DZ_SLOT_TOP, false);
  DzPoint e4[4] = {pt(r - 2, t.y), pt(t.x, t.y), pt(t.x, yb), pt(c - 1, b - 2)};
  dc->drawlines(e4, 4);
  if (flags & F_SHOW_VALUE)
    drawvalue(dc, t);
  else
    drawticks(dc, t);
}
