// The button's drawing, in the engine's own Macintosh, Motif and Windows 95
// looks (there is no native theme here): its background, the default
// ring, the frame of its style, the label lines with their accelerator
// text and mnemonic underline, the focus marks, the check-box and radio
// glyphs, the menu indicators and the row of tabs.
#include <cstring>
#include <vector>

#include "controls/button.h"
#include "images/image.h"
#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/colors.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "text/field.h"

namespace {

// Accent colour 0: the dark grey of the Macintosh look's shading.
const DzColor accent = {0xff555555u, 0x5555, 0x5555, 0x5555, DZ_COLOR_RGB};

// The built-in radio buttons of the Macintosh look, 16 by 16: ' ' is
// transparent, 'k' the dark rim, 'l' the light face, 'd' the darker face
// of a pressed button, 'b' the black centre dot.
const char *const radioglyph[16] = {
    "                ", "                ", "                ",
    "     kkkkkk     ", "    kllllllk    ", "   kllllllllk   ",
    "   kllllllllk   ", "   klllbblllk   ", "   klllbblllk   ",
    "   kllllllllk   ", "   kllllllllk   ", "    kllllllk    ",
    "     kkkkkk     ", "                ", "                ",
    "                "};

// Builds a grey from one 16-bit level. The packed pixel keeps only the high byte, repeated in all
// three channels under a full alpha byte, so 0x3333 gives 0xff333333, while the 16-bit channels
// keep the whole level.
DzColor rgb(uint16_t grey) {
  uint32_t g = grey >> 8;
  return DzColor{0xff000000u | g << 16 | g << 8 | g, grey, grey, grey,
                 DZ_COLOR_RGB};
}

// Callers add and subtract in int; the narrowing to the 16-bit point happens here, so a coordinate
// outside the int16_t range would wrap without notice.
DzPoint pt(int32_t x, int32_t y) { return DzPoint{(int16_t)x, (int16_t)y}; }

// A polyline of points given as offsets from an origin.
void offsetlines(DzDrawContext *dc, int16_t x0, int16_t y0,
                 std::initializer_list<int> xy) {
  std::vector<DzPoint> p;
  const int *v = xy.begin();
  // The list is read in x, y pairs. The i + 1 test stops before an unpaired last value, so a list
  // of odd length loses its last number rather than reading past the end.
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    p.push_back(pt(x0 + v[i], y0 + v[i + 1]));
  dc->drawlines(p.data(), (uint16_t)p.size());
}

}  // namespace

// The conditions a draw works out once, and the operations of the looks.
struct DzButtonDraw {
  // The button is held by reference and the context by plain pointer, neither owned. The object
  // lives on the stack of DzButton::draw for a single draw.
  DzButton &b;
  DzDrawContext *dc;
  // Copied from the global when the draw begins, so every step of one draw works with the same
  // look.
  int16_t look;
  uint8_t style;
  // These depend on one another and are set in order in the constructor: plain needs native, light
  // needs macmenu, and shift needs choice.
  bool choice, native, plain, macmenu, light, motiffocus;
  // The inside was filled in the hilite colour of a hilited button.
  bool hilitefill = false;
  // Pixels the label and icon move right and down: 0 or 1. A value of 1 also keeps background()
  // from filling with the hilite or arm colour, as the moved label already shows the state.
  int16_t shift;
  bool pressed;

  // Nothing worked out here is refreshed later, so the flags and state must not change between
  // construction and the end of draw().
  DzButtonDraw(DzButton &button, DzDrawContext *context)
      : b(button), dc(context), look(Dzlookandfeel), style(b.getstyle()) {
    uint32_t f = b.flags, s = b.state;
    choice = style == DzButton::STYLE_CHECKBOX ||
             style == DzButton::STYLE_RADIO;
    // The Macintosh push button needs all of these at once: a 3-D border, an opaque inside, the
    // standard style, no shadow and no auto-arming. Missing one of them sends the button through
    // the general border code.
    native = look == DzButton::LOOK_MAC && (f & F_SHOW_BORDER) && (f & F_3D) &&
             !(f & DzButton::F_AUTO_ARM) && style == DzButton::STYLE_STANDARD &&
             (f & F_OPAQUE) && !(f & F_SHADOW);
    // Only filled because the lookups need somewhere to put their answer; what counts is whether
    // they return true.
    uint16_t index;
    // A native button with a background colour or pattern of its own is not plain: it gets the
    // ordinary 3-D border, and its fill is inset by the border width instead of by one pixel.
    plain = native && !b.getcolorindex(DZ_SLOT_BACK, index) &&
            !b.getpatternindex(DZ_SLOT_BACK, index);
    // The two menu modes that show a chosen value beside an indicator. The style is tested too,
    // because menumode alone does not make the button a menu button.
    bool optionlike = style == DzButton::STYLE_MENU &&
                      (b.menumode == DzButton::MM_OPTION ||
                       b.menumode == DzButton::MM_COMBOBOX);
    macmenu = look == DzButton::LOOK_MAC && optionlike;
    // In the Macintosh look an option or combo box is already macmenu, so there only the second
    // half can make light true: an armed, borderless button that arms itself. In the Windows look
    // an option or combo box is light whatever its state.
    light = look != DzButton::LOOK_MOTIF && !macmenu &&
            (optionlike || ((f & DzButton::F_AUTO_ARM) &&
                            (s & DzButton::S_ARMED) && !(f & F_SHOW_BORDER)));
    // Only the Windows 95 look moves its content. A check box or radio button takes part only when
    // it shows an icon in place of its glyph; the glyph itself never moves.
    shift = (f & F_3D) && look == DzButton::LOOK_WIN95 &&
                    (s & DzButton::S_HILITE) &&
                    (style == DzButton::STYLE_STANDARD ||
                     (choice && (f & DzButton::F_SHOW_ICON)))
                ? 1
                : 0;
    // Paper has no keyboard focus to show.
    motiffocus = b.ismotiffocused() && dc->gettype() != DZ_DEVICE_PRINT;
    // Holds only while the pointer is still inside the rect, so dragging out of a held button
    // draws it as released, and dragging back in draws it pressed again.
    pressed = (s & DzButton::S_MOUSE_DOWN) && !(s & DzButton::S_SELECTED) &&
              b.inside(b.mx, b.my);
  }

  // True when at least one of the given bits is set, not all of them. The same goes for in(), so
  // in(S_ARMED | S_FOCUSED) asks for either state.
  bool has(uint32_t f) const { return (b.flags & f) != 0; }
  bool in(uint32_t s) const { return (b.state & s) != 0; }
  // Tells whether the button itself has a colour or a pattern for the slot. The looks use this to
  // prefer the button's own choice over their built-in white, grey or black.
  bool ownslot(uint16_t slot) const {
    uint16_t index;
    return b.getcolorindex(slot, index) || b.getpatternindex(slot, index);
  }
  // Colours that depend on the button's slots go through here; fixed colours go through colour().
  // Callers pass swapped for a hilited or open state and white for the light variants.
  void fore(uint16_t slot, bool swapped = false, bool white = false) {
    b.setforeground(dc, slot, swapped, white);
  }
  // The solid fill style is set along with the colour, so a stipple or pattern left by an earlier
  // step does not show through the fixed colour.
  void colour(const DzColor &c) {
    dc->setforeground(c);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  }
  uint16_t bw() const { return b.borderwidth; }

  // ---- The Macintosh outlines ----
  void macframe(const DzRect &r) {
    // The last pixel inside the rect, not the one past it: x 0 and width 10 give x1 = 9.
    int16_t x1 = (int16_t)(r.x + r.width - 1),
            y1 = (int16_t)(r.y + r.height - 1);
    colour(has(F_DISABLED) ? dc->getgray() : dc->getblack());
    // Eight corner points with the first repeated to close the outline. Each corner is cut by two
    // pixels, which makes the frame look rounded.
    DzPoint p[9] = {pt(r.x + 2, r.y), pt(x1 - 2, r.y),  pt(x1, r.y + 2),
                    pt(x1, y1 - 2),   pt(x1 - 2, y1),   pt(r.x + 2, y1),
                    pt(r.x, y1 - 2),  pt(r.x, r.y + 2), pt(r.x + 2, r.y)};
    dc->drawlines(p, 9);
  }

  // Draws the ring from the outside in: an outline with corners cut by three pixels, a band two
  // pixels in, then an accent line along the bottom and right. defaultring() insets by 3
  // afterwards, so the button's own frame starts inside the band.
  void macdefault(const DzRect &r) {
    int16_t x = r.x, y = r.y;
    int16_t x1 = (int16_t)(r.x + r.width - 1),
            y1 = (int16_t)(r.y + r.height - 1);
    colour(has(F_DISABLED) ? dc->getgray() : dc->getblack());
    DzPoint o[9] = {pt(x + 3, y),   pt(x1 - 3, y),  pt(x1, y + 3),
                    pt(x1, y1 - 3), pt(x1 - 3, y1), pt(x + 3, y1),
                    pt(x, y1 - 3),  pt(x, y + 3),   pt(x + 3, y)};
    dc->drawlines(o, 9);
    // A disabled ring is the grey outline alone, without shading.
    if (has(F_DISABLED))
      return;
    fore(DZ_SLOT_BOTTOM);
    // One continuous line runs round the band and doubles back at the corners, which thickens them
    // to fill the step between the cut outline and the button's frame. The order of the points
    // matters: changing one moves two segments.
    DzPoint p[20] = {pt(x + 4, y + 2),   pt(x1 - 4, y + 2),  pt(x1 - 4, y + 3),
                     pt(x1 - 3, y + 3),  pt(x1 - 3, y + 4),  pt(x1 - 2, y + 3),
                     pt(x1 - 2, y1 - 3), pt(x1 - 3, y1 - 4), pt(x1 - 3, y1 - 3),
                     pt(x1 - 4, y1 - 3), pt(x1 - 3, y1 - 2), pt(x + 2, y1 - 2),
                     pt(x + 4, y1 - 3),  pt(x + 3, y1 - 3),  pt(x + 3, y1 - 4),
                     pt(x + 2, y1 - 3),  pt(x + 2, y + 4),   pt(x + 3, y + 4),
                     pt(x + 3, y + 3),   pt(x + 4, y + 3)};
    dc->drawlines(p, 20);
    colour(accent);
    DzPoint a[4] = {pt(x + 3, y1 - 1), pt(x1 - 3, y1 - 1), pt(x1 - 1, y1 - 3),
                    pt(x1 - 1, y + 3)};
    dc->drawlines(a, 4);
  }

  // A shading line of the Macintosh push button: along the bottom inset
  // from the rect's edge, a step round the corner, up the right side; it
  // starts and ends end pixels in from the left and the top.
  void bottomright(const DzRect &r, int32_t inset, int32_t end) {
    // For a 20 by 20 rect at 0,0 with inset 1 and end 2, x1 and y1 are 18 and the line runs
    // (2,18), (17,18), (17,17), (18,17), (18,2).
    int32_t x1 = r.x + r.width - 1 - inset, y1 = r.y + r.height - 1 - inset;
    DzPoint p[5] = {pt(r.x + end, y1), pt(x1 - 1, y1), pt(x1 - 1, y1 - 1),
                    pt(x1, y1 - 1), pt(x1, r.y + end)};
    dc->drawlines(p, 5);
  }

  // The Macintosh push button: the rounded frame and its shading.
  void drawnative(const DzRect &r) {
    macframe(r);
    if (has(F_DISABLED))
      return;
    int16_t x1 = (int16_t)(r.x + r.width - 1),
            y1 = (int16_t)(r.y + r.height - 1);
    // Hilited, the two shading lines exchange their colours and the light line at the top left is
    // left out, so the button seems pushed in.
    bool hilited = in(DzButton::S_HILITE);
    if (hilited)
      colour(accent);
    else
      fore(DZ_SLOT_BOTTOM);
    // The inner line, two pixels in from the edge; the call at the end draws the outer one, one
    // pixel in. The frame drawn first lies on the edge itself, so none of the three cover each
    // other along the sides.
    bottomright(r, 2, 1);
    if (!hilited) {
      fore(DZ_SLOT_TOP);
      // Goes up the left side, steps one pixel diagonally inwards and back, then along the top.
      // The detour fills the inner pixel of the corner.
      DzPoint t[5] = {pt(r.x + 2, y1 - 2), pt(r.x + 2, r.y + 2),
                      pt(r.x + 3, r.y + 3), pt(r.x + 2, r.y + 2),
                      pt(x1 - 2, r.y + 2)};
      dc->drawlines(t, 5);
    }
    if (hilited)
      fore(DZ_SLOT_BOTTOM);
    else
      colour(accent);
    bottomright(r, 1, 2);
  }

  // ---- Check box and radio glyphs ----
  void checkbox(const DzRect &r) {
    // A 13-pixel square centred on the height and one pixel lower: in a rect 23 high it starts at
    // (23 - 13) / 2 + 1 = 6 below the top. labels() leaves 13 pixels plus the margin for it.
    DzRect box = util_make_rect(r.x + b.margins[0] - 2,
                                r.y + (r.height - 13) / 2 + 1, 13, 13);
    bool hilited = in(DzButton::S_HILITE);
    if (look == DzButton::LOOK_MAC && !has(DzButton::F_AUTO_ARM)) {
      // The Macintosh box is smaller: a 10-pixel inside, with its black outline added one pixel
      // further out at the end.
      DzRect i = util_make_rect(box.x + 1, box.y + 1, 10, 10);
      // A disabled box is only a grey outline; returning here means no fill and no mark.
      if (has(F_DISABLED)) {
        colour(dc->getgray());
        dc->drawrect(i);
        return;
      }
      // Being held down is not enough: the press must also have given a hilite other than 0 for
      // the box to be shown dark and sunken.
      bool down = pressed && Dzpresshilite != 0;
      if (down) {
        colour(accent);
        dc->fillrect(i);
        b.draw3dborder(dc, i, 2, 1);
      } else {
        fore(DZ_SLOT_BACK, false, true);
        dc->fillrect(i);
        b.draw3dborder(dc, i, 0, 1);
      }
      // The mark is built from three overlapping lines, black first, then the shadow slot and the
      // accent along its lower edge. It reaches past the right side of the box (offsets 11 and 12
      // against a width of 10).
      if (hilited) {
        colour(dc->getblack());
        offsetlines(dc, i.x, i.y, {1, 4, 4, 7, 11, 0, 10, 0, 4, 6, 2, 4});
        fore(DZ_SLOT_SHADOW);
        offsetlines(dc, i.x, i.y, {2, 6, 4, 8, 5, 8, 12, 1});
        colour(accent);
        offsetlines(dc, i.x, i.y, {4, 8, 11, 1});
      }
      // The inset of -1 grows the rect to 12 by 12. It is drawn last, so the outline lies over the
      // parts of the mark that cross it.
      colour(dc->getblack());
      dc->drawrect(util_inset_rect(i, -1));
      return;
    }
    // Also reached by a Macintosh check box that arms itself, which is drawn like a Windows one
    // without its border.
    if (look == DzButton::LOOK_WIN95 || look == DzButton::LOOK_MAC) {
      if (has(DzButton::F_AUTO_ARM))
        box = util_inset_rect(box, 2);
      else {
        // The border takes two pixels on each side. The auto-arm case above insets by the same
        // two, so the mark lands in the same place with or without a border.
        b.draw3dborder(dc, box, 2, 2);
        box = util_inset_rect(box, 2);
        if (ownslot(DZ_SLOT_BACK))
          fore(DZ_SLOT_BACK);
        else
          colour(pressed ? dc->getgray() : dc->getwhite());
        // A disabled box keeps its border but is not filled, so the button's background shows
        // inside it.
        if (!has(F_DISABLED))
          dc->fillrect(box);
      }
      if (hilited) {
        // An armed item in a light button is filled in the light variant of its background, so the
        // mark is switched to white to match its label.
        colour(light && in(DzButton::S_ARMED) ? dc->getwhite()
                                              : dc->getblack());
        // A single line folded over three times, one row lower each time, gives a tick three
        // pixels thick inside the 9 by 9 area.
        offsetlines(dc, box.x, box.y,
                    {1, 3, 3, 5, 7, 1, 7, 2, 3, 6, 1, 4, 1, 5, 3, 7, 7, 3});
      }
      return;
    }
    // Motif: a sunken box in the hilite colour, with no mark.
    box.x = (int16_t)(box.x + 2);
    box.y = (int16_t)(box.y - 1);
    // The hilite is shown twice over: by the border style here and by the swapped background
    // below, so both must follow the same flag.
    if (has(F_3D))
      b.draw3dborder(dc, box, hilited ? 2 : 0, 2);
    else
      b.drawborder(dc, box, 2);
    box = util_inset_rect(box, 2);
    fore(DZ_SLOT_BACK, hilited);
    dc->fillrect(box);
  }

  // The built-in radio glyph of the Macintosh look.
  void radioimage(int16_t cx, int16_t cy, bool on, bool down) {
    // Pressing changes only the face colour; the rim stays the same.
    DzColor rim = rgb(0x3333), face = down ? rgb(0x9999) : rgb(0xeeee);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        char ch = radioglyph[y][x];
        if (ch == ' ' || (ch == 'b' && !on))
          continue;
        // Gives the cell its colour from the picture; the two tests that follow may override it
        // with black, so they must come after this line.
        colour(ch == 'k' ? rim : ch == 'b' ? dc->getblack() : face);
        if (ch == 'b' || ch == 'l') {
          // the dot of a chosen button is four pixels wide
          if (ch == 'l' && on && (y == 6 || y == 9) && (x == 7 || x == 8))
            colour(dc->getblack());
          // With rows 6 and 9 handled above, this adds the cells left and right of the centre.
          // Together with the four 'b' cells that makes a 12-pixel dot with its corners missing.
          if (ch == 'l' && on && (y == 7 || y == 8) && (x == 6 || x == 9))
            colour(dc->getblack());
        }
        // Each cell is one pixel, and the picture is placed so that cell (8, 8) falls on the given
        // centre.
        dc->fillrect(util_make_rect(cx - 8 + x, cy - 8 + y, 1, 1));
      }
  }

  void radio(const DzRect &r) {
    // All glyphs hang from this point: x0 is the left end just inside the margin, and y0 lies six
    // pixels above the middle of the rect.
    int16_t x0 = (int16_t)(r.x + b.margins[0] - 1);
    int16_t cy = (int16_t)(r.y + r.height / 2), y0 = (int16_t)(cy - 6);
    bool hilited = in(DzButton::S_HILITE);
    bool autoarm = has(DzButton::F_AUTO_ARM), disabled = has(F_DISABLED);
    // Only an enabled Macintosh button without auto-arming uses the built-in picture; a disabled
    // or self-arming one is drawn by the line code below.
    if (look == DzButton::LOOK_MAC && !autoarm && !disabled) {
      radioimage((int16_t)(x0 + 5), cy, hilited, pressed && Dzpresshilite != 0);
      return;
    }
    if (look == DzButton::LOOK_WIN95 || look == DzButton::LOOK_MAC) {
      // A disabled Macintosh button uses the two outer arcs as a plain grey circle and stops
      // there, without the inner arc, the face or the dot.
      bool macgrey = look == DzButton::LOOK_MAC && disabled && !autoarm;
      // A button that arms itself, such as a menu item, has no circle: only the dot appears, when
      // it is hilited.
      if (!autoarm) {
        if (macgrey)
          colour(dc->getgray());
        else
          fore(DZ_SLOT_BOTTOM);
        // The upper left half of the circle. It takes the bottom slot and the lower right half
        // takes the top slot, the reverse of a raised border, so the circle looks sunken.
        offsetlines(dc, x0, y0, {1, 9, 1, 8, 0, 7, 0, 4, 1, 3, 1, 2,
                                 2, 1, 3, 1, 4, 0, 7, 0, 8, 1, 9, 1});
        if (!macgrey)
          fore(DZ_SLOT_TOP);
        offsetlines(dc, x0, y0, {2, 10, 3, 10, 4, 11, 7, 11, 8, 10, 9, 10, 10,
                                 9, 10, 8, 11, 7, 11, 4, 10, 3, 10, 2});
        if (macgrey)
          return;
        colour(dc->getblack());
        // A second, black arc one pixel inside the upper left half deepens the sunken effect.
        offsetlines(dc, x0, y0, {2, 8, 1, 7, 1, 4, 2, 3, 2, 2,
                                 3, 2, 4, 1, 7, 1, 8, 2, 9, 2});
        if (ownslot(DZ_SLOT_BACK))
          fore(DZ_SLOT_BACK);
        else
          colour(pressed ? dc->getgray() : dc->getwhite());
        // As with the check box, a disabled face is left unfilled.
        if (!disabled) {
          DzPoint face[9] = {
              pt(x0 + 2, y0 + 7), pt(x0 + 2, y0 + 4), pt(x0 + 4, y0 + 2),
              pt(x0 + 7, y0 + 2), pt(x0 + 9, y0 + 4), pt(x0 + 9, y0 + 7),
              pt(x0 + 7, y0 + 9), pt(x0 + 4, y0 + 9), pt(x0 + 2, y0 + 7)};
          dc->fillpolygon(face, 9);
          // Outlining the polygon in its own colour makes sure the edge pixels are covered however
          // the fill treats its border.
          dc->drawlines(face, 9);
        }
      }
      if (hilited) {
        // The button's own hilite colour comes first, even when it is disabled or armed; the other
        // cases only apply without one.
        if (ownslot(DZ_SLOT_HILITE))
          fore(DZ_SLOT_HILITE);
        else if (disabled)
          fore(DZ_SLOT_BOTTOM);
        else if (light && in(DzButton::S_ARMED))
          colour(dc->getwhite());
        else
          colour(dc->getblack());
        // A 4 by 2 bar and a 2 by 4 bar crossing in the middle give a round dot of 12 pixels.
        dc->fillrect(util_make_rect(x0 + 4, y0 + 5, 4, 2));
        dc->fillrect(util_make_rect(x0 + 5, y0 + 4, 2, 4));
      }
      return;
    }
    // Motif: a diamond, raised or sunken.
    int16_t x1 = (int16_t)(x0 + 1), c = (int16_t)(cy - 1);
    // The order is left, top, right, bottom, and back to a point beside the left one. The first
    // three points are the upper edges and the last three the lower edges; the right point is
    // shared.
    DzPoint p[5] = {pt(x1, c), pt(x1 + 6, c - 5), pt(x1 + 12, c),
                    pt(x1 + 6, c + 6), pt(x1 + 1, c + 1)};
    // Filled before the loop, because the loop moves the points inwards as it goes.
    fore(DZ_SLOT_BACK, hilited);
    dc->fillpolygon(p, 5);
    // Three outlines, each one pixel inside the last, make the border three pixels thick.
    for (int pass = 0; pass < 3; pass++) {
      if (has(F_3D)) {
        // Swapping both slots when hilited exchanges light and dark, which turns the raised
        // diamond into a sunken one.
        fore(DZ_SLOT_TOP, hilited);
        dc->drawlines(p, 3);
        fore(DZ_SLOT_BOTTOM, hilited);
        dc->drawlines(p + 2, 3);
      } else {
        fore(DZ_SLOT_BORDER);
        dc->drawlines(p, 5);
      }
      // Moves each corner one pixel towards the centre for the next pass: the top, for example, is
      // at c - 5, then c - 4, then c - 3.
      p[0].x++;
      p[4].x++;
      p[1].y++;
      p[2].x--;
      p[3].y--;
    }
  }

  // ---- Menu indicators ----
  void macarrows(const DzRect &box) {
    int16_t x = box.x, y = box.y, w = (int16_t)box.width,
            h = (int16_t)box.height;
    bool shown = in(DzButton::S_MENU_SHOWN);
    if (has(F_DISABLED)) {
      colour(dc->getgray());
      // Disabled, a single line separates the arrows from the label and the box gets no shading.
      dc->drawline(x, (int16_t)(y - 1), x, (int16_t)(y + h));
    } else {
      b.draw3dborder(dc, box, shown ? 2 : 0, 1);
      colour(accent);
      // A dark line just outside the bottom and right sides of the box, with a step at the corner;
      // it lies beyond the 3-D border drawn before it.
      DzPoint p[5] = {pt(x, y + h), pt(x + w - 1, y + h),
                      pt(x + w - 1, y + h - 1), pt(x + w, y + h - 1),
                      pt(x + w, y)};
      dc->drawlines(p, 5);
    }
    // In a box 16 wide, q is 4 and the arrows are 12 in size: both start 2 pixels in, the upper
    // one 1 pixel above the box top and the lower one 5 pixels below it.
    int16_t q = (int16_t)(w / 4), size = (int16_t)(w - q);
    arrow((int16_t)(x + q / 2), (int16_t)(y - 1), size, true);
    arrow((int16_t)(x + q / 2), (int16_t)(y + q + 1), size, false);
  }

  // A small filled triangle pointing up or down in a box of the size.
  void arrow(int16_t x, int16_t y, int16_t size, bool up) {
    fore(has(F_DISABLED) ? DZ_SLOT_BOTTOM : DZ_SLOT_FORE);
    // For a size of 12 the triangle runs from y + 4 to y + 8. Despite its name, tip is the lower
    // of the two rows in both directions: an upward arrow has its point at top and its base at
    // tip.
    int16_t half = (int16_t)(size / 2), top = (int16_t)(y + size / 4 + 1);
    int16_t tip = (int16_t)(top + half / 2 + 1);
    DzPoint p[3];
    if (up) {
      p[0] = pt(x + half, top);
      p[1] = pt(x + size - 2, tip);
      p[2] = pt(x + 2, tip);
    } else {
      p[0] = pt(x + 2, top);
      p[1] = pt(x + size - 2, top);
      p[2] = pt(x + half, tip);
    }
    dc->fillpolygon(p, 3);
  }

  // Adds only a border; the label and background are drawn as for other buttons. With a border
  // width of 0 nothing is drawn.
  void pulldown(const DzRect &r) {
    if (bw() != 0)
      b.draw3dborder(dc, r, 0, bw());
  }

  void combo(const DzRect &r) {
    // The arrow part is a square as wide as the button is high, at the right end.
    int16_t side = (int16_t)r.height;
    DzRect a = util_make_rect(r.x + r.width - side, r.y, side, side);
    if (look == DzButton::LOOK_MAC) {
      // The text part stops two pixels short of the square, so the two frames stand apart.
      b.drawborder(dc, util_make_rect(r.x, r.y, r.width - side - 2, r.height),
                   1);
      fore(DZ_SLOT_BACK, in(DzButton::S_MENU_SHOWN));
      dc->fillrect(a);
      macframe(a);
      macarrows(util_inset_rect(a, 2));
      return;
    }
    fore(DZ_SLOT_BACK);
    dc->fillrect(a);
    // The arrow square is inset by the button's border width, which leaves room for the border
    // drawn round the whole button at the end.
    b.draw3dborder(dc, util_inset_rect(a, (int16_t)bw()), 0, 2);
    arrow((int16_t)(a.x + bw()), (int16_t)(a.y + bw()),
          (int16_t)(side - 2 * bw()), false);
    b.draw3dborder(dc, r, 2, bw());
  }

  // Each look differs: Motif has a small bar near the right end, the Macintosh look a double arrow
  // in a framed button, and Windows 95 the same drawing as a combo box.
  void option(const DzRect &r) {
    if (look == DzButton::LOOK_MOTIF) {
      // The bar is 12 by 8, centred on the height, and ends four pixels before the border: it
      // starts 16 plus the border width from the right edge.
      DzRect box = util_make_rect(r.x + r.width - bw() - 16,
                                  r.y + (r.height - 8) / 2, 12, 8);
      if (has(F_3D)) {
        b.draw3dborder(dc, box, 0, 2);
        b.draw3dborder(dc, r, 0, bw());
      } else {
        b.drawborder(dc, box, 2);
        b.drawborder(dc, r, bw());
      }
      return;
    }
    if (look == DzButton::LOOK_MAC) {
      DzRect o = util_inset_rect(r, 1);
      // The label part leaves a square at the right for the arrows. Only this part gets a 3-D
      // border, which changes style while the menu is open.
      DzRect l = util_make_rect(o.x, o.y, o.width - o.height, o.height);
      if (!has(F_DISABLED))
        b.draw3dborder(dc, l, in(DzButton::S_MENU_SHOWN) ? 2 : 0, 1);
      macframe(r);
      macarrows(util_make_rect(o.x + o.width - o.height + 1, o.y + 1,
                               o.height - 2, o.height - 2));
      return;
    }
    combo(r);
  }

  void cascade(const DzRect &r) {
    int16_t x = (int16_t)(r.x + r.width - 9), y = (int16_t)(r.y + r.height / 2);
    // A triangle pointing right, four pixels deep and eight high. No colour is set here: it takes
    // the one current for the label, and labels() relies on this to draw the disabled version
    // twice in two colours.
    DzPoint p[3] = {pt(x, y), pt(x - 4, y + 4), pt(x - 4, y - 4)};
    dc->fillpolygon(p, 3);
    if (has(F_SHOW_BORDER))
      b.draw3dborder(dc, r, 0, bw());
  }

  // ---- Tabs ----
  // Where a row of tabs leaves the chosen tab, for the pane's top line.
  struct TabRow {
    int16_t gx = 0, gw = 0;  // the chosen tab's gap (Windows and Motif)
    int16_t pa = 0, pb = 0;  // the chosen tab's feet (Macintosh)
    // Stays false when the chosen line number matches none of the tabs; the panes test it before
    // using the positions above.
    bool selectedseen = false;
  };
  // Where a tab's label goes and how far the next tab starts.
  struct TabText {
    // x is where the label begins, dy how much lower than the common baseline it sits, and advance
    // the distance from this tab's start to the next one's.
    int16_t x, dy, advance;
  };

  // One Macintosh tab of label width tw at x, its shading and outline.
  TabText mactab(const DzRect &r, int16_t x, int16_t h, int16_t tw,
                 bool selected, bool ispressed, TabRow &row) {
    // The width of a slanted side, about a third of the height: 6 for a tab 20 high.
    int16_t s = (int16_t)((h - 2) / 3);
    DzPoint p[8] = {
        pt(x, r.y + h + 2),           pt(x + s, r.y + 3),
        pt(x + s + 2, r.y + 1),       pt(x + s + 4, r.y),
        pt(x + s + 6 + tw, r.y),      pt(x + s + 8 + tw, r.y + 1),
        pt(x + s + 10 + tw, r.y + 3), pt(x + 2 * s + 10 + tw, r.y + h + 2)};
    // The tabs behind are shaded: in the button's own shadow colour,
    // else a light grey (the engine's default shadow is black, which
    // would hide their labels).
    if (selected)
      fore(DZ_SLOT_BACK, false, true);
    else if (ispressed)
      colour(accent);
    else if (ownslot(DZ_SLOT_SHADOW))
      fore(DZ_SLOT_SHADOW);
    else
      colour(rgb(0xb0b0));
    dc->fillpolygon(p, 8);
    // The fill reached two rows below the tab; the outline's feet are pulled up to the line where
    // the pane begins. The extra rows let the chosen tab run into the pane without a seam.
    p[0].y = p[7].y = (int16_t)(r.y + h);
    colour(dc->getblack());
    dc->drawlines(p, 8);
    if (selected) {
      // macpane() breaks its top line between these two feet.
      row.pa = p[0].x;
      row.pb = p[7].x;
      row.selectedseen = true;
    } else {
      fore(DZ_SLOT_BOTTOM);
      DzPoint q[8] = {
          pt(x + 1, r.y + h),          pt(x + s + 1, r.y + 3),
          pt(x + s + 2, r.y + 2),      pt(x + s + 4, r.y + 1),
          pt(x + s + 5 + tw, r.y + 1), pt(x + s + 7 + tw, r.y + 2),
          pt(x + s + 9 + tw, r.y + 3), pt(x + 2 * s + 9 + tw, r.y + h)};
      dc->drawlines(q, 8);
    }
    fore(DZ_SLOT_TOP);
    DzPoint t[5] = {pt(x + 2, r.y + h), pt(x + s + 1, r.y + 5),
                    pt(x + s + 3, r.y + 3), pt(x + s + 4, r.y + 2),
                    pt(x + s + 6 + tw, r.y + 2)};
    dc->drawlines(t, 5);
    // With h = 20 and a label 30 wide, the label begins 12 pixels in and the next tab 30 + 13 + 9
    // = 52 pixels on, which is where this tab's right foot stands.
    return {(int16_t)(x + h / 2 + 2), 0, (int16_t)(tw + (2 * h) / 3 + 9)};
  }

  // One Windows or Motif tab, the i-th, of label width tw at x.
  TabText plaintab(const DzRect &r, int16_t x, int16_t h, int16_t tw, size_t i,
                   bool selected, TabRow &row) {
    if (selected || !(ownslot(DZ_SLOT_SHADOW)))
      fore(DZ_SLOT_BACK);
    else
      fore(DZ_SLOT_SHADOW);
    // Tabs behind have their label two pixels lower; the chosen one resets dy to 0 and so stands
    // higher. Neighbours overlap a little, as the chosen outline ends at tw + 14 but the next tab
    // starts at tw + 12.
    TabText text = {(int16_t)(x + 8), 2, (int16_t)(tw + 12)};
    if (selected) {
      // Higher and wider than the other tabs' fill, so it covers the edges of the tab before it
      // and joins the pane below.
      dc->fillrect(util_make_rect(x + 1, r.y + 1, tw + 16, h + 2));
      text.dy = 0;
      fore(DZ_SLOT_TOP);
      DzPoint p[4] = {pt(x, r.y + h), pt(x, r.y + 2), pt(x + 2, r.y),
                      pt(x + tw + 12, r.y)};
      dc->drawlines(p, 4);
      // plainpane() leaves its top line out over this stretch.
      row.gx = x;
      row.gw = (int16_t)(tw + 14);
      row.selectedseen = true;
      fore(DZ_SLOT_BOTTOM);
      dc->drawline((int16_t)(x + tw + 13), (int16_t)(r.y + 2),
                   (int16_t)(x + tw + 13), (int16_t)(r.y + h));
      colour(dc->getblack());
      DzPoint q[3] = {pt(x + tw + 13, r.y + 1), pt(x + tw + 14, r.y + 2),
                      pt(x + tw + 14, r.y + h)};
      dc->drawlines(q, 3);
      return text;
    }
    dc->fillrect(util_make_rect(x + 3, r.y + 2, tw + 7, h - 3));
    fore(DZ_SLOT_TOP);
    // menuhistory counts from 1 and i from 0, so equality means the tab just after the chosen one.
    // Its left side is left out because the chosen tab's right side stands there. With menuhistory
    // 3 that is i = 3.
    if (i == b.menuhistory) {
      DzPoint p[3] = {pt(x + 3, r.y + 3), pt(x + 4, r.y + 2),
                      pt(x + tw + 11, r.y + 2)};
      dc->drawlines(p, 3);
    } else {
      DzPoint p[4] = {pt(x + 2, r.y + h - 1), pt(x + 2, r.y + 4),
                      pt(x + 4, r.y + 2), pt(x + tw + 11, r.y + 2)};
      dc->drawlines(p, 4);
    }
    // The tab just before the chosen one (i = 1 when menuhistory is 3) gets no right side, since
    // the chosen tab begins there.
    if (i + 2 != b.menuhistory) {
      fore(DZ_SLOT_BOTTOM);
      dc->drawline((int16_t)(x + tw + 12), (int16_t)(r.y + 4),
                   (int16_t)(x + tw + 12), (int16_t)(r.y + h - 1));
      colour(dc->getblack());
      DzPoint q[3] = {pt(x + tw + 12, r.y + 3), pt(x + tw + 13, r.y + 4),
                      pt(x + tw + 13, r.y + h - 1)};
      dc->drawlines(q, 3);
    }
    return text;
  }

  // A tab's label, greyed for a disabled tab or button.
  void tablabel(DzSlice label, int16_t x, int16_t y, bool grey, bool ispressed,
                DzFont *font) {
    if (grey) {
      if (look == DzButton::LOOK_MOTIF) {
        fore(DZ_SLOT_FORE);
        dc->setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
      } else if (look == DzButton::LOOK_MAC)
        colour(dc->getgray());
      else {
        // The Windows disabled look: the text once in the light slot a pixel lower, then again in
        // the dark slot on top, which makes it seem engraved.
        fore(DZ_SLOT_TOP);
        dc->drawtext(x, (int16_t)(y + 1), label.ptr, (uint16_t)label.len, font,
                     false);
        fore(DZ_SLOT_BOTTOM);
      }
    } else if (ispressed && look == DzButton::LOOK_MAC)
      fore(DZ_SLOT_BACK, false, true);
    else
      fore(DZ_SLOT_FORE);
    dc->drawtext(x, y, label.ptr, (uint16_t)label.len, font, false);
    // The stipple set above must not last beyond this label, or the next tab and the pane would be
    // drawn with it.
    if (grey && look == DzButton::LOOK_MOTIF)
      dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  }

  // The Macintosh pane: its outline open under the chosen tab.
  void macpane(const DzRect &r, int16_t h, TabRow row) {
    int16_t right = (int16_t)(r.x + r.width - 1),
            bottom = (int16_t)(r.y + r.height - 1);
    // Without a chosen tab the pane's top line is closed.
    if (!row.selectedseen)
      row.pa = row.pb = r.x;
    int16_t pa = row.pa, pb = row.pb;
    int16_t t = (int16_t)(r.y + h);
    colour(dc->getblack());
    // Starts at the chosen tab's left foot, goes round the pane by the left, bottom and right, and
    // ends at the right foot, so the stretch between the feet stays open. With both feet set to
    // r.x, the last segment closes the top.
    DzPoint p[6] = {pt(pa, t),         pt(r.x, t),   pt(r.x, bottom),
                    pt(right, bottom), pt(right, t), pt(pb, t)};
    dc->drawlines(p, 6);
    // Two more lines follow inside the black one, dark at one pixel in and light at two, each open
    // under the tab in the same way.
    fore(DZ_SLOT_BOTTOM);
    DzPoint q[6] = {pt(pa + 1, t + 1),       pt(r.x + 1, t + 1),
                    pt(r.x + 1, bottom - 1), pt(right - 1, bottom - 1),
                    pt(right - 1, t + 1),    pt(pb, t + 1)};
    dc->drawlines(q, 6);
    fore(DZ_SLOT_TOP);
    DzPoint s[6] = {pt(pa + 1, t + 2),       pt(r.x + 2, t + 2),
                    pt(r.x + 2, bottom - 2), pt(right - 2, bottom - 2),
                    pt(right - 2, t + 2),    pt(pb, t + 2)};
    dc->drawlines(s, 6);
  }

  // The Windows and Motif pane below the tabs, r becoming the pane; its
  // top line open under the chosen tab.
  void plainpane(DzRect &r, int16_t h, TabRow row) {
    int16_t right = (int16_t)(r.x + r.width - 1);
    // r is changed for the caller: rectangles used after the tabs, such as the focus rectangle,
    // refer to the pane only. A button shorter than its tabs gets a height of 0 instead of
    // wrapping round.
    r.y = (int16_t)(r.y + h);
    r.height = r.height > h ? (uint16_t)(r.height - h) : 0;
    int16_t bottom = (int16_t)(r.y + r.height - 1);
    if (!row.selectedseen)
      row.gx = row.gw = 0;
    fore(DZ_SLOT_TOP);
    DzPoint p[3] = {pt(r.x + 2, bottom - 1), pt(r.x + 2, r.y), pt(row.gx, r.y)};
    dc->drawlines(p, 3);
    // Takes the line up again after the gap. For a chosen tab at x 10 with a label 30 wide, gw is
    // 44 and the line resumes at 55, just past the tab's black edge at 54.
    dc->drawline((int16_t)(row.gx + row.gw + 1), r.y, (int16_t)(right - 1),
                 r.y);
    fore(DZ_SLOT_BOTTOM);
    DzPoint q[3] = {pt(r.x + 2, bottom - 1), pt(right - 1, bottom - 1),
                    pt(right - 1, r.y + 1)};
    dc->drawlines(q, 3);
    colour(dc->getblack());
    DzPoint s[3] = {pt(r.x + 1, bottom), pt(right, bottom), pt(right, r.y + 1)};
    dc->drawlines(s, 3);
  }

  // Draws the row of tabs and the pane; r becomes the pane under the looks
  // that draw their pane below the tabs.
  void tabs(DzRect &r, DzFont *font, const char *fontname, uint16_t size,
            uint16_t fstyle) {
    dc->setfont(fontname, size, fstyle, font);
    int16_t asc = font != nullptr ? (int16_t)font->ascent : 12;
    int16_t h = b.tabheight();
    // One baseline for the whole row, four pixels of space above the letters; plaintab() may lower
    // it through dy.
    int16_t ybase = (int16_t)(r.y + asc + 4);
    int16_t x = r.x + 2;
    uint16_t under = b.tabatx(x);
    // A tab shows as pressed only while the button is held and the pointer is on the tab where the
    // press began. Otherwise down is 0xffff, which stands for no tab.
    uint16_t down = in(DzButton::S_MOUSE_DOWN) && under == Dzpressedtab
                        ? under
                        : 0xffff;
    // Filled by whichever tab is the chosen one and then handed to the pane, which is why the pane
    // is drawn after the loop.
    TabRow row;
    size_t n = b.tabs.size();
    for (size_t i = 0; i < n; i++) {
      DzSlice label = b.tabs[i];
      // A leading parenthesis marks a disabled tab: "(Two" is drawn as a grey "Two". Only the
      // local slice is shortened; the stored tab keeps its mark. The length test protects empty
      // tabs.
      bool disabledtab = label.len != 0 && label.ptr[0] == '(';
      if (disabledtab) {
        label.ptr++;
        label.len--;
      }
      // Measured after the mark is removed, so the tab fits the text that is shown. Without a font
      // the width is 0.
      int16_t tw = font != nullptr
                       ? (int16_t)font_textwidth(font, label.ptr, label.len)
                       : 0;
      bool selected = i + 1 == b.menuhistory;
      bool ispressed = i == down;
      TabText text = look == DzButton::LOOK_MAC
                         ? mactab(r, x, h, tw, selected, ispressed, row)
                         : plaintab(r, x, h, tw, i, selected, row);
      tablabel(label, text.x, (int16_t)(ybase + text.dy),
               disabledtab || has(F_DISABLED), ispressed, font);
      x = (int16_t)(x + text.advance);
    }
    if (look == DzButton::LOOK_MAC)
      macpane(r, h, row);
    else
      plainpane(r, h, row);
  }

  // ---- One label line ----
  void labelline(int16_t x, int16_t y, int16_t width, const DzRect &r,
                 DzSlice line, uint32_t offset, DzFont *font, uint16_t fstyle) {
    if (style == DzButton::STYLE_MENU && b.menumode == DzButton::MM_OPTION &&
        look != DzButton::LOOK_WIN95)
      x = (int16_t)(x + 2);
    dc->drawtext(x, y, line.ptr, (uint16_t)line.len, font, false);
    if (!b.acceltext.empty()) {
      int16_t aw = font != nullptr
                       ? (int16_t)font_textwidth(font, b.acceltext.data(),
                                                 (uint32_t)b.acceltext.size())
                       : 0;
      // With the default margin the accelerator ends four pixels from the right edge; with a set
      // margin it starts at that distance from the edge. At width 100 and text 20 wide, the first
      // gives 76, and a margin of 30 gives 70 whatever the text's width, so accelerators line up
      // in a column.
      int16_t ax = b.margins[1] == CONTROL_DEFAULT_MARGIN
                       ? (int16_t)(r.x + r.width - 4 - aw)
                       : (int16_t)(r.x + r.width - b.margins[1]);
      dc->drawtext(ax, y, b.acceltext.data(), (uint16_t)b.acceltext.size(),
                   font, false);
    }
    if (fstyle & FS_UNDERLINE)
      dc->drawline(x, (int16_t)(y + 1), (int16_t)(x + width), (int16_t)(y + 1));
    if (fstyle & FS_STRIKEOUT) {
      // About halfway up the letters; without a font it falls on the baseline.
      int16_t sy = (int16_t)(y - (font != nullptr ? font->ascent : 0) / 2);
      dc->drawline(x, sy, (int16_t)(x + width), sy);
    }
    // The mnemonic is a position in the whole label counted from 1, and offset is the number of
    // bytes before this line. In "Save", "Quit" with mnemonic 6, the second line has offset 5, so
    // k is 0 and the Q is underlined. Zero means none.
    uint32_t mn = b.mnemonic;
    if (mn != 0 && look != DzButton::LOOK_MAC && offset < mn &&
        mn <= offset + line.len && font != nullptr) {
      uint32_t k = mn - offset - 1;
      int16_t x1 = (int16_t)(x + font_textwidth(font, line.ptr, k));
      int16_t w1 = (int16_t)font_textwidth(font, line.ptr + k, 1);
      // One pixel lower than the text style's own underline, so both can be seen together.
      dc->drawline(x1, (int16_t)(y + 2), (int16_t)(x1 + w1), (int16_t)(y + 2));
    }
  }

  // The icon shown now, centred on a point.
  bool icon(int16_t cx, int16_t cy) {
    // The return value tells the caller whether an image was really drawn; draw() tries again in
    // the centre when labels() reports none.
    if (!has(DzButton::F_SHOW_ICON))
      return false;
    DzImage *image = b.iconimage();
    if (image == nullptr)
      return false;
    image->drawcentered(dc, cx, cy);
    return true;
  }

  // The font of the label and its measures.
  struct LabelFont {
    const char *name = nullptr;
    // height is the step from one line to the next; size and style are what the context needs to
    // select the font.
    uint16_t height = 0, size = 0, style = 0;
    // May be null, and the code that measures text tests for that, taking widths and ascent as 0.
    DzFont *font = nullptr;
    int16_t ascent = 0, descent = 0;
  };

  DzRect contentrect();
  void background(const DzRect &r, int16_t ascent);
  DzRect defaultring(const DzRect &r);
  bool menuframe(DzRect &r, const LabelFont &lf);
  void rectframe(const DzRect &r);
  void frame(DzRect &r, const LabelFont &lf);
  void labelcolour();
  int16_t alignedx(uint32_t align, int16_t x, const DzRect &r, int16_t n0);
  void win95focus(const DzRect &f);
  bool labels(const DzRect &r, const LabelFont &lf, int16_t n0, int16_t m0);
  void draw();
};

// The button's rectangle less its label column, its shadow and the Motif
// focus ring (drawn here).
DzRect DzButtonDraw::contentrect() {
  DzRect r = b.rect;
  // The label column at the left belongs to the name drawn by labels(); everything else is placed
  // in what remains. A column wider than the button leaves a width of 0.
  if (b.labelwidth != 0) {
    r.x = (int16_t)(r.x + b.labelwidth);
    r.width = r.width > b.labelwidth ? (uint16_t)(r.width - b.labelwidth) : 0;
  }
  if (has(F_SHADOW)) {
    int16_t o = b.shadowoffset;
    // A negative offset puts the shadow at the top left, so the body moves right and down: with
    // -4, x and y grow by 4 and the size shrinks by 4. A positive offset only shrinks the size.
    if (o < 0) {
      r.x = (int16_t)(r.x - o);
      r.y = (int16_t)(r.y - o);
      o = (int16_t)-o;
    }
    r.width = r.width > o ? (uint16_t)(r.width - o) : 0;
    r.height = r.height > o ? (uint16_t)(r.height - o) : 0;
  }
  if (motiffocus) {
    fore(DZ_SLOT_FOCUS);
    // Two nested rectangles make a ring two pixels thick, and the content is inset by the same two
    // pixels.
    dc->drawrect(r);
    dc->drawrect(util_inset_rect(r, 1));
    r = util_inset_rect(r, 2);
  }
  return r;
}

// Fills an opaque button's inside in the colour its state asks for.
void DzButtonDraw::background(const DzRect &r, int16_t ascent) {
  DzRect o = r;
  if (style == DzButton::STYLE_ROUNDRECT) {
    if (has(F_SHOW_BORDER))
      o = util_inset_rect(o, (int16_t)(bw() / 2));
  } else {
    // The fill keeps off the border, except on a plain button, whose one-pixel inset is applied
    // further down.
    if (has(F_SHOW_BORDER) && !plain)
      o = util_inset_rect(o, (int16_t)bw());
    // Must agree with the inset of 4 in defaultring(), since the background is filled before the
    // ring is taken off the rect.
    if (in(DzButton::S_DEFAULT_RING) && look == DzButton::LOOK_MOTIF)
      o = util_inset_rect(o, 4);
  }
  // Whether to fill in the hilite colour: for a hilite or arming that asks for a fill, unless the
  // content is shifted or a glyph shows the state instead; for a focused light button whose menu
  // is closed; and for a Macintosh option or combo box whose menu is open.
  bool p = (((in(DzButton::S_HILITE) && has(DzButton::F_HILITE_FILL)) ||
             (in(DzButton::S_ARMED) &&
              (has(DzButton::F_ARM_FILL) ||
               (!has(F_SHOW_BORDER) && look != DzButton::LOOK_MOTIF)))) &&
            shift == 0 && (has(DzButton::F_SHOW_ICON) || !choice)) ||
           (light && in(DzButton::S_FOCUSED) && !in(DzButton::S_MENU_SHOWN)) ||
           (macmenu && in(DzButton::S_MENU_SHOWN));
  bool w = (light || (in(DzButton::S_ARMED) && !has(F_SHOW_BORDER))) &&
           !macmenu;
  // Dark text would sink into the default (dark) hilite colour.
  hilitefill = p && in(DzButton::S_HILITE) && !ownslot(DZ_SLOT_HILITE);
  fore(DZ_SLOT_BACK, p, w);
  switch (style) {
  case DzButton::STYLE_ROUNDRECT:
    dc->fillroundrect(o, 15);
    break;
  case DzButton::STYLE_OVAL:
    dc->fillarc(o, 0, 360);
    break;
  // This style value fills nothing, even with the opaque flag set, and frame() likewise draws
  // nothing for it.
  case 2:
    break;
  default:
    if (plain) {
      // One pixel in, so the square corners of the fill stay within the rounded frame.
      o = util_inset_rect(o, 1);
      if (in(DzButton::S_HILITE)) {
        if (ownslot(DZ_SLOT_HILITE))
          fore(DZ_SLOT_HILITE);
        else
          colour(dc->getgray());
      }
    } else if (b.istabbed()) {
      // Only the pane is filled; the strip behind the row of tabs is left as it is, and the tabs
      // paint themselves.
      o.y = (int16_t)(o.y + ascent + 7);
      o.height = o.height > ascent + 7 ? (uint16_t)(o.height - ascent - 7) : 0;
    }
    dc->fillrect(o);
    break;
  }
}

// The default button's ring in each look; the rectangle inside it.
DzRect DzButtonDraw::defaultring(const DzRect &r) {
  // Each look takes its own width off the rect, and the frame is then drawn inside it; without the
  // ring the rect passes through unchanged.
  if (!in(DzButton::S_DEFAULT_RING))
    return r;
  if (look == DzButton::LOOK_MOTIF) {
    b.draw3dborder(dc, r, 2, (uint16_t)(bw() / 2));
    b.drawborder(dc, r, (uint16_t)(bw() / 2));
    return util_inset_rect(r, 4);
  }
  if (look == DzButton::LOOK_MAC) {
    macdefault(r);
    return util_inset_rect(r, 3);
  }
  b.drawborder(dc, r, 1);
  return util_inset_rect(r, 1);
}

// A menu button's own frame (tabs, pull-down, option, combo box); true
// when it is a cascade item framed as a plain button.
bool DzButtonDraw::menuframe(DzRect &r, const LabelFont &lf) {
  // Only some modes have a frame of their own. The rest return false and get no border here, apart
  // from a cascade item that arms itself.
  switch (b.menumode) {
  case DzButton::MM_TABBED:
    // This is the case that changes r, to the pane below the tabs in the looks that do so.
    tabs(r, lf.font, lf.name, lf.size, lf.style);
    return false;
  case DzButton::MM_PULLDOWN:
    if (has(F_SHOW_BORDER) ||
        (look == DzButton::LOOK_MOTIF && in(DzButton::S_ARMED)))
      pulldown(r);
    return false;
  case DzButton::MM_OPTION:
    option(r);
    return false;
  case DzButton::MM_COMBOBOX:
    combo(r);
    return false;
  case DzButton::MM_CASCADE:
    return has(DzButton::F_AUTO_ARM);
  default:
    return false;
  }
}

// The border of a rectangular button: shadow, then a 3-D, native or flat
// border as its flags and state ask.
void DzButtonDraw::rectframe(const DzRect &r) {
  // The shadow is worked out from the button's full rect, not from r, which has already been
  // reduced to leave room for it.
  if (has(F_SHADOW))
    b.drawshadow(dc, b.rect, b.shadowoffset);
  if (has(F_3D)) {
    if ((in(DzButton::S_HILITE) && has(DzButton::F_HILITE_BORDER)) ||
        (has(DzButton::F_AUTO_ARM) && in(DzButton::S_ARMED) &&
         has(DzButton::F_ARM_BORDER) && !choice &&
         look == DzButton::LOOK_MOTIF)) {
      if (plain)
        drawnative(r);
      else if (look != DzButton::LOOK_MOTIF && in(DzButton::S_DEFAULT_RING) &&
               bw() == 2) {
        // A default button with a two-pixel border outside Motif shows the hilite as a single dark
        // line in place of the 3-D border.
        fore(DZ_SLOT_BOTTOM);
        dc->drawrect(r);
      } else
        b.draw3dborder(dc, r, has(F_SHOW_BORDER) ? 3 : 0, bw());
    } else if (has(F_SHOW_BORDER) ||
               (look == DzButton::LOOK_MOTIF &&
                in(DzButton::S_ARMED | DzButton::S_FOCUSED) &&
                has(DzButton::F_ARM_BORDER))) {
      if (plain)
        drawnative(r);
      else
        b.draw3dborder(dc, r, r.height <= bw() ? 3 : 0, bw());
    }
  } else if ((in(DzButton::S_HILITE) && has(DzButton::F_HILITE_BORDER)) ||
             has(F_SHOW_BORDER) ||
             (in(DzButton::S_ARMED | DzButton::S_FOCUSED) &&
              has(DzButton::F_ARM_BORDER)))
    b.drawborder(dc, r, bw());
}

// The frame of each style; r becomes the pane under a row of tabs.
void DzButtonDraw::frame(DzRect &r, const LabelFont &lf) {
  switch (style) {
  case DzButton::STYLE_ROUNDRECT:
    if (bw() != 0) {
      DzRect o = util_inset_rect(r, (int16_t)(bw() / 2));
      dc->setlineatts((uint16_t)(bw() - 1), 1, 0, 2);
      fore(DZ_SLOT_FORE);
      dc->drawroundrect(o, 15);
      // Back to thin lines, or the glyphs and underlines drawn later would be as thick as this
      // border.
      dc->setlineatts(0, 1, 0, 2);
    }
    return;
  case DzButton::STYLE_MENU:
    // A cascade item that arms itself is framed as a plain button.
    if (menuframe(r, lf))
      rectframe(r);
    return;
  case DzButton::STYLE_OVAL:
    if ((in(DzButton::S_HILITE) && has(DzButton::F_HILITE_BORDER)) ||
        has(F_SHOW_BORDER) ||
        (in(DzButton::S_ARMED | DzButton::S_FOCUSED) &&
         has(DzButton::F_ARM_BORDER))) {
      fore(DZ_SLOT_FORE);
      dc->drawarc(r, 0, 360);
    }
    return;
  case 2:
    return;
  default:
    rectframe(r);
    return;
  }
}

// The colour (and Motif's stipple) of the label for the button's state.
void DzButtonDraw::labelcolour() {
  // Read after background() has run, because hilitefill is set there. Where the inside was filled
  // dark, the label takes the light variant of the background colour; otherwise it takes the text
  // colour.
  bool hilited = in(DzButton::S_HILITE);
  if (has(F_DISABLED)) {
    if (look == DzButton::LOOK_MOTIF) {
      fore(DZ_SLOT_FORE);
      // Stays on while the label is drawn; draw() puts the solid fill back afterwards.
      dc->setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
    } else if (look == DzButton::LOOK_MAC && plain && hilited)
      fore(DZ_SLOT_BACK);  // the grey label would vanish in the grey inside
    else if (look == DzButton::LOOK_MAC)
      colour(dc->getgray());
    else
      fore(DZ_SLOT_TOP);
  } else if ((light && in(DzButton::S_FOCUSED) &&
              !in(DzButton::S_MENU_SHOWN)) ||
             (plain && hilited) || hilitefill ||
             (look != DzButton::LOOK_MOTIF && style == DzButton::STYLE_MENU &&
              has(F_OPAQUE) && in(DzButton::S_ARMED) && !has(F_SHOW_BORDER)))
    fore(DZ_SLOT_BACK, false, true);
  else
    fore(DZ_SLOT_FORE);
}

// The left end of a centred or right-aligned label line of width x.
int16_t DzButtonDraw::alignedx(uint32_t align, int16_t x, const DzRect &r,
                               int16_t n0) {
  int16_t v;
  // 0x200 is the centred setting. The text is moved left by 12 in option and combo boxes and by
  // half the height in a cascade item, to balance the indicator at the right.
  if (align == 0x200) {
    v = (int16_t)(n0 - x / 2);
    if (b.menumode == DzButton::MM_OPTION ||
        b.menumode == DzButton::MM_COMBOBOX)
      v = (int16_t)(v - 12);
    else if (b.menumode == DzButton::MM_CASCADE)
      v = (int16_t)(v - b.rect.height / 2);
    return v;
  }
  // At x 0, width 100, right margin 4, border 2 and text 30 wide this gives 66. The indicator is
  // then cleared by 24 pixels in an option box and by the full height in a cascade item.
  v = (int16_t)(r.x + r.width - b.margins[1] - x - bw() + 2);
  if (b.menumode == DzButton::MM_OPTION)
    v = (int16_t)(v - 24);
  else if (b.menumode == DzButton::MM_CASCADE)
    v = (int16_t)(v - b.rect.height);
  return v;
}

// Windows' dotted focus rectangle.
void DzButtonDraw::win95focus(const DzRect &f) {
  fore(DZ_SLOT_BACK);
  // The opaque stipple paints its gaps in the background colour, so the dots alternate between the
  // button's background and black. Both the background and the fill style are put back at the end.
  dc->setbackground(dc->getblack());
  dc->setfillstyle(DZ_FILL_OPAQUESTIPPLED, nullptr, 0, 0);
  dc->fillrect(util_make_rect(f.x, f.y, f.width, 1));
  dc->fillrect(util_make_rect(f.x, f.y + f.height - 1, f.width, 1));
  dc->fillrect(util_make_rect(f.x, f.y, 1, f.height));
  dc->fillrect(util_make_rect(f.x + f.width - 1, f.y, 1, f.height));
  dc->setbackground(dc->getwhite());
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
}

// The label's lines (with the icon beside them, the label column's name
// and the focus rectangle); true when the icon was drawn.
bool DzButtonDraw::labels(const DzRect &r, const LabelFont &lf, int16_t n0,
                          int16_t m0) {
  uint32_t align = b.flags & DzButton::F_ALIGNMENT;
  bool disabled = has(F_DISABLED), icondrawn = false;
  std::vector<DzSlice> lines;
  size_t n = util_split_lines(b.getlabel(), lines, false);
  int16_t v = (int16_t)(r.x + b.margins[0] + bw() - 2);
  int16_t s = (int16_t)(m0 - (int32_t)(n * lf.height) / 2 + lf.ascent +
                        lf.descent - 2);
  // The height the text takes beside an icon; a single line counts only its ascent.
  int16_t rr = n == 1 ? lf.ascent : (int16_t)(n * lf.height);
  int16_t nn = n0, mm = m0;
  DzImage *image = has(DzButton::F_SHOW_ICON) ? b.iconimage() : nullptr;
  if (image != nullptr) {
    int16_t iw = (int16_t)image->getrect().width;
    // The icon's place follows the alignment: above a centred label, which then moves to the
    // bottom margin; at the left of a right-aligned one; at the right otherwise.
    if (align == 0x200) {
      mm = (int16_t)(mm - rr / 2 - 1);
      s = (int16_t)(r.y + r.height - b.margins[3] - rr + lf.ascent -
                    lf.descent - 1);
    } else if (align == 0x400)
      nn = (int16_t)(r.x + b.margins[0] + iw / 2);
    else
      nn = (int16_t)(r.x + r.width - b.margins[1] - iw / 2);
    icondrawn = icon((int16_t)(nn + shift), (int16_t)(mm + shift));
    // Drawing an image can leave another colour in the context, so the text colour is set again
    // before the lines.
    if (disabled && look == DzButton::LOOK_MAC)
      colour(dc->getgray());
    else if (!disabled)
      fore(DZ_SLOT_FORE);
  }
  dc->setfont(lf.name, lf.size, lf.style, lf.font);
  int16_t s0 = s;
  // The first line's position and width are kept for the focus rectangle, as v and s move on with
  // the loop.
  int16_t firstv = v, firstx = 0;
  uint32_t offset = 0;
  bool cascadeitem = style == DzButton::STYLE_MENU &&
                     b.menumode == DzButton::MM_CASCADE;
  for (size_t i = 0; i < n; i++) {
    DzSlice line = lines[i];
    int16_t x = lf.font != nullptr
                    ? (int16_t)font_textwidth(lf.font, line.ptr, line.len)
                    : 0;
    if (align == 0 || align == 0x600) {
      // Makes room for the glyph. It is done once, on the first line, and since a left-aligned v
      // is not worked out again, the later lines keep the same indent.
      if (i == 0 && choice && !has(DzButton::F_SHOW_ICON)) {
        v = (int16_t)(v + b.margins[0] + 13);
        if (look == DzButton::LOOK_WIN95) {
          v = (int16_t)(v - 1);
          s = (int16_t)(s + 1);
        }
      }
    } else
      v = alignedx(align, x, r, n0);
    if (i == 0) {
      firstv = v;
      firstx = x;
      s0 = s;
    }
    if (disabled && look == DzButton::LOOK_WIN95) {
      // The disabled Windows text: this first copy, a pixel lower and to the right, uses the light
      // colour set by labelcolour(); the copy on top uses the dark one. The light colour is set
      // again after the line for the next one.
      labelline((int16_t)(v + shift + 1), (int16_t)(s + shift + 1), x, r, line,
                offset, lf.font, lf.style);
      if (cascadeitem)
        cascade(util_make_rect(r.x + 1, r.y + 1, r.width, r.height));
      fore(DZ_SLOT_BOTTOM);
    }
    labelline((int16_t)(v + shift), (int16_t)(s + shift), x, r, line, offset,
              lf.font, lf.style);
    if (cascadeitem)
      cascade(r);
    if (disabled && look == DzButton::LOOK_WIN95)
      fore(DZ_SLOT_TOP);
    s = (int16_t)(s + lf.height);
    // The extra 1 stands for the line break that the split removed, which keeps offset in step
    // with the mnemonic's position in the whole label.
    offset += line.len + 1;
  }
  if (b.labelwidth != 0 && b.getname() != nullptr) {
    const char *name = b.getname();
    // Uses the full rect, since r starts after the label column, and shares the first line's
    // baseline so the name and the label line up.
    dc->drawtext((int16_t)(b.rect.x + b.margins[0]), s0, name,
                 (uint16_t)strlen(name), lf.font, false);
  }
  if (look == DzButton::LOOK_WIN95 && in(DzButton::S_FOCUSED) &&
      !has(DzButton::F_AUTO_ARM) && !light)
    win95focus(choice && n == 1
                   ? util_make_rect(firstv - 1, s0 - lf.ascent, firstx + 2,
                                    lf.ascent + lf.descent)
                   : util_inset_rect(r, 3));
  return icondrawn;
}

// Draws the button: background, default ring, frame, label, glyph, icon.
void DzButtonDraw::draw() {
  DzRect r = contentrect();
  // A combo box's entry field draws its label (DzButton::draw).
  if (b.entry != nullptr) {
    // With an entry field the combo frame is all that is drawn here: no background, ring or label.
    combo(r);
    return;
  }
  // The middle between the margins: width 100 with margins of 4 gives 4 + 46 = 50. It is taken
  // before the ring and frame reduce r, so the label does not move when the ring appears or goes.
  int16_t n0 = (int16_t)(r.x + b.margins[0] +
                         (r.width - b.margins[0] - b.margins[1]) / 2);
  int16_t m0 = (int16_t)(r.y + b.margins[2] +
                         (r.height - b.margins[2] - b.margins[3]) / 2);
  LabelFont lf;
  b.getfontattrs(lf.name, lf.height, lf.size, lf.style);
  lf.font = b.getfont();
  lf.ascent = lf.font != nullptr ? (int16_t)lf.font->ascent : 0;
  lf.descent = lf.font != nullptr ? (int16_t)lf.font->descent : 0;

  if (has(F_OPAQUE))
    background(r, lf.ascent);
  // The ring comes after the fill and before the frame, because the frame is drawn in the rect the
  // ring leaves.
  r = defaultring(r);
  frame(r, lf);
  labelcolour();
  bool icondrawn = false;
  if (has(DzButton::F_SHOW_NAME) && b.getlabel().len != 0)
    icondrawn = labels(r, lf, n0, m0);
  if (has(F_DISABLED) && look == DzButton::LOOK_MOTIF)
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);

  // Check-box and radio glyphs.
  if (choice && !has(DzButton::F_SHOW_ICON) &&
      (in(DzButton::S_HILITE) || !has(DzButton::F_SHOW_HILITE))) {
    // An unhilited button gets its empty box or circle only when F_SHOW_HILITE is off; with the
    // flag on, the glyph appears with the hilite alone. One that shows an icon has no glyph at
    // all.
    if (style == DzButton::STYLE_CHECKBOX)
      checkbox(r);
    else
      radio(r);
  }
  // Covers a button without a shown label; the icon then stands alone in the centre.
  if (!icondrawn)
    icon((int16_t)(n0 + shift), (int16_t)(m0 + shift));
}

void DzButton::draw(DzDrawContext *dc, const DzRect &dirty) {
  // Turns a percentage into the 0 to 255 range, rounding down: 50 becomes 127.
  dc->setopacity((uint8_t)(255 * blendlevel / 100));
  dc->setfunction(ink);
  dc->beginlayer(ink != 3);
  DzButtonDraw d(*this, dc);
  d.draw();
  // Drawn after the combo frame so that it lies on top, and before the layer ends so that it
  // shares the button's opacity and ink.
  if (entry != nullptr)
    entry->draw(dc, dirty);
  dc->endlayer();
}
