/*
 * Keeps a thumb position within a range of doubles and turns presses, drags, keys and timed
 * repeats into new positions. User input ends in setposition, which clamps the value, redraws and
 * sends the script message through sendvalue. Geometry flows one way: computethickness derives
 * barthickness from the rect, getbarrect cuts the bar out of it and computethumb places the thumb
 * there, for hit tests and redraws alike. A held press is carried on by timer, driven by the
 * shared Dzscrollbarmode. Records store the values as 16-bit fractions of the range.
 */
#include "controls/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/pending.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/sysservices.h"

DZ_GLOBALS_DEFINE(scrollbar, DZ_SCROLLBAR_GLOBALS, nullptr)

namespace {

// The focus border's width under the Motif look.
const int16_t FOCUS_WIDTH = 2;

// Key codes that step a scrollbar.
enum : uint32_t {
  KEY_HOME = 0xff50,
  KEY_LEFT = 0xff51,
  KEY_UP = 0xff52,
  KEY_RIGHT = 0xff53,
  KEY_DOWN = 0xff54,
  KEY_PAGE_UP = 0xff55,
  KEY_PAGE_DOWN = 0xff56,
  KEY_END = 0xff57,
};

// A double truncated toward zero into 32 bits; a value beyond the range
// takes the nearest end and a NaN is 0, so no conversion is undefined.
int32_t truncint(double v) {
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return 2147483647;
  if (v <= -2147483648.0)
    return INT32_MIN;
  return (int32_t)v;
}

// A record value: v truncated into 0..65535 (a value beyond the field
// takes its nearest end, never wraps), except that a value a rounding
// error away from a whole number takes that number, so a value read back
// from a record is written again as the same bits.
uint16_t recordbits(double v) {
  if (!(v == v))
    return 0;
  double whole = std::nearbyint(v);
  // 299.9999999 becomes 300, while 299.7 becomes 299.
  double t = std::fabs(v - whole) < 1e-6 ? whole : std::trunc(v);
  return (uint16_t)std::max(0.0, std::min(65535.0, t));
}

// A number text read as the standard library reads it; what is no finite
// number keeps the fallback.
double recordnumber(const char *text, double fallback) {
  // Text without any number reads as 0, not as the fallback, which serves for infinity, NaN and
  // numbers too large for a double, such as 1e999.
  double d = strtod(text, nullptr);
  return std::isfinite(d) ? d : fallback;
}

}  // namespace

// Null stays null, which elsewhere means that the range end has no text of its own. The caller
// owns the copy.
std::unique_ptr<char[]> scrollbar_copytext(const char *text) {
  if (text == nullptr)
    return nullptr;
  size_t n = strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  memcpy(copy.get(), text, n + 1);
  return copy;
}

namespace {

bool motif() { return Dzlookandfeel == LOOK_MOTIF; }
bool maclook() { return Dzlookandfeel == LOOK_MAC; }

}  // namespace

DzScrollbar::DzScrollbar() {
  flags |= F_TRAVERSAL_ON | 1;
  rect.width = 20;
  rect.height = 20;
  barthickness = 20;
}

DzScrollbar::DzScrollbar(const DzScrollbar &src)
    : DzControl(src), thumbpos(src.thumbpos), thumbsize(src.thumbsize),
      lineinc(src.lineinc), pageinc(src.pageinc),
      barthickness(src.barthickness), nfwidth(src.nfwidth),
      nfmaxdecimals(src.nfmaxdecimals), nfmindecimals(src.nfmindecimals),
      startvalue(src.startvalue), endvalue(src.endvalue) {
  // The texts are owned pointers, so each scrollbar needs copies of its own.
  startstring = scrollbar_copytext(src.startstring.get());
  endstring = scrollbar_copytext(src.endstring.get());
}

DzScrollbar::~DzScrollbar() {
  // opened is a count, so one close may not be enough. It has to reach 0 while the object is still
  // whole.
  while (opened != 0)
    close();
}

uint16_t DzScrollbar::gettype() const { return CT_SCROLLBAR; }
const char *DzScrollbar::gettypestring() const { return "scrollbar"; }

void DzScrollbar::open() {
  DzControl::open();
  // Only the first open sets things up; a further one just raises the count.
  if (opened != 1)
    return;
  borderwidth = 2;
  // Without a native theme a 16-pixel side is the old thickness: 20 now.
  if (rect.width == 16)
    rect.width = 20;
  if (rect.height == 16)
    rect.height = 20;
  // Has to follow the size changes above, since the thickness is derived from the rect.
  computethickness();
}

void DzScrollbar::setrect(const DzRect &r) {
  DzControl::setrect(r);
  computethickness();
}

DzControl *DzScrollbar::clone(bool attach, uint16_t placement) {
  DzScrollbar *copy = new DzScrollbar(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

std::string DzScrollbar::formatvalue(double value) const {
  // util_format_real allocates the buffer itself, starting from null and size 0. It is ours to
  // free once the text is copied.
  char *buf = nullptr;
  uint32_t size = 0;
  uint32_t n = util_format_real(buf, size, value, nfwidth, nfmaxdecimals,
                                nfmindecimals);
  std::string text(buf, n);
  delete[] buf;
  return text;
}

// ---- Values ------------------------------------------------------------------

void DzScrollbar::setthumb(double pos, double size, double line, double end) {
  thumbpos = pos;
  thumbsize = pageinc = size;
  lineinc = line;
  endvalue = end;
  // Comes last because it compares the new thumb size with the new range.
  updatedisabled();
}

// Moves the thumb without a message and without clamping, unlike setposition.
void DzScrollbar::movethumb(double pos) {
  if (pos == thumbpos)
    return;
  DzRect area;
  // The area must cover the old place and the new one, so it is worked out before thumbpos
  // changes. Under Motif a shown value changes too, hence the whole rect.
  if ((flags & F_SHOW_VALUE) && motif())
    area = rect;
  else
    area = util_union_rects(computethumb(pos), computethumb(thumbpos));
  thumbpos = pos;
  redrawrect(area, (flags & F_SHOW_VALUE) || (isscale() && !motif()));
}

void DzScrollbar::setbarborder(uint8_t w) {
  // The short side grows by the change on both edges, so the room inside the border stays the
  // same. Going from 2 to 4 on a bar 20 wide gives width 24 and x 2 less: 16 pixels remain inside
  // as before.
  int32_t d = (int32_t)w - borderwidth;
  if (rect.height < rect.width) {
    rect.height = (uint16_t)std::max<int32_t>(0, rect.height + 2 * d);
    rect.y = util_clamp_int16(rect.y - d);
  } else {
    rect.width = (uint16_t)std::max<int32_t>(0, rect.width + 2 * d);
    rect.x = util_clamp_int16(rect.x - d);
  }
  borderwidth = w;
}

void DzScrollbar::setposition(double value, const char *message) {
  double span = endvalue - startvalue;
  // A thumb longer than the range would leave no valid position for the clamping below.
  if (thumbsize > std::fabs(span))
    thumbsize = std::fabs(span);
  // The position is the thumb's leading edge, so its size counts against the end of the range; a
  // scale or progress bar can reach the end itself. From 0 to 100 with size 20, 95 becomes 80.
  // From 100 to 0, 5 becomes 20.
  double t = isscale() || isprogress() ? 0 : thumbsize;
  // Every comparison with NaN is false, so it would slip through the clamping.
  if (std::isnan(value))
    value = startvalue;
  if (startvalue < endvalue) {
    if (value < startvalue)
      value = startvalue;
    if (value + t > endvalue)
      value = endvalue - t;
  } else {
    if (value > startvalue)
      value = startvalue;
    if (value - t < endvalue)
      value = endvalue + t;
  }
  bool changed = value != thumbpos;
  thumbpos = value;
  // A line step at the end of the range still sends its message although nothing moved; other
  // unchanged positions stop here.
  if (!changed && Dzscrollbarmode != SM_LINE_DEC &&
      Dzscrollbarmode != SM_LINE_INC)
    return;
  // A closed or hidden scrollbar takes the new value silently, without redraw or message.
  if (opened == 0 || (!(flags & F_VISIBLE) && !Dzshowinvisibles))
    return;
  if (changed)
    redrawrect(rect, true);
  sendvalue(message);
}

// When the script does not handle the specific message, or passes it on, the same value goes out
// again as the drag message, so one drag handler can serve all movements.
void DzScrollbar::sendvalue(const char *message) {
  std::string text = formatvalue(thumbpos);
  DzSlice value(text.data(), (uint32_t)text.size());
  DzExecStatus status = messagewithstring(message, value);
  const char *drag = nt_message(MN_SCROLLBAR_DRAG);
  // Without the name test an unhandled drag message would be sent twice.
  if ((status == ES_PASS || status == ES_NOT_HANDLED) &&
      strcmp(message, drag) != 0)
    messagewithstring(drag, value);
}

// A thumb that fills the whole range has nowhere to go, so the scrollbar is disabled. The flag is
// set or cleared outright, so a call replaces an earlier disabled state.
void DzScrollbar::updatedisabled() {
  bool full = !motif() && !isscale() && !isprogress() &&
              std::fabs(endvalue - startvalue) == thumbsize;
  setflag(full, F_DISABLED);
}

void DzScrollbar::resetrange() {
  // A numberFormat of its own still needs the range's part of the record.
  if (nfwidth == 0 && nfmaxdecimals == 0 && nfmindecimals == 0)
    flags &= ~F_HAS_RANGE;
  startvalue = 0;
  // This is the span of a 16-bit record value, so record values need no scaling for the default
  // range.
  endvalue = 65535;
  startstring.reset();
  endstring.reset();
  updatedisabled();
}

// ---- Geometry ----------------------------------------------------------------

void DzScrollbar::computethickness() {
  bool vertical = isvertical();
  // Without a value beside it, the bar takes the full short side of the rect.
  if (!(flags & F_SHOW_VALUE) || (!vertical && !motif())) {
    barthickness = vertical ? rect.width : rect.height;
    return;
  }
  // The border takes FOCUS_WIDTH pixels on each side. getbarrect tests the same condition, and the
  // two have to agree.
  int32_t focus = motif() && (state & CS_KFOCUSED) &&
                          !(extraflags & EF_NO_FOCUS_BORDER)
                      ? 2 * FOCUS_WIDTH
                      : 0;
  if (vertical) {
    int32_t w = rect.width - focus;
    // n is the room for the value in characters: the longest of the format width and the two end
    // texts, where 5 is the length of the default end, 65535.
    size_t n = std::max<uint16_t>(1, nfwidth);
    if (startstring != nullptr)
      n = std::max(n, strlen(startstring.get()));
    n = std::max(n, endstring != nullptr ? strlen(endstring.get()) : 5);
    int32_t zero = Dzscreen->textwidth(getfont(), "0", 1);
    int64_t t = (int64_t)n * zero;
    // Leaves before the division by w below.
    if (w <= 0) {
      barthickness = 0;
      return;
    }
    // The text takes its width t plus a share of what is left, and the bar gets the rest. With w
    // 100 and t 30 that is 30 + 70 * 30 / 100 = 51 for the text and 49 for the bar.
    int64_t thick = w - (t + (w - t) * t / w);
    barthickness = (uint16_t)std::max<int64_t>(0, std::min<int64_t>(w, thick));
    return;
  }
  const char *fontname;
  uint16_t height, size, style;
  getfontattrs(fontname, height, size, style);
  // A horizontal bar gives up one line of text, by font size, above it.
  int32_t thick = rect.height - focus - size;
  barthickness = (uint16_t)std::max<int32_t>(0, thick);
}

DzRect DzScrollbar::getbarrect() {
  DzRect r = rect;
  if (motif() && (state & CS_KFOCUSED) && !(extraflags & EF_NO_FOCUS_BORDER))
    r = util_inset_rect(r, FOCUS_WIDTH);
  if ((flags & F_SHOW_VALUE) && (isvertical() || motif())) {
    // A vertical bar keeps the left of the rect, with the value to its right; a horizontal one
    // keeps the bottom, below the value.
    if (isvertical()) {
      r.width = barthickness;
    } else {
      r.y = util_clamp_int16(r.y + r.height - barthickness);
      r.height = barthickness;
    }
  }
  return r;
}

// Gives the bar along its own direction, so callers need one formula for both orientations.
void DzScrollbar::barspan(const DzRect &r, int32_t &start, int32_t &length,
                          int32_t &side) const {
  if (isvertical()) {
    start = r.y;
    length = r.height;
    side = r.width;
  } else {
    start = r.x;
    length = r.width;
    side = r.height;
  }
}

DzRect DzScrollbar::computethumb(double pos) {
  DzRect r = getbarrect();
  bool vertical = isvertical();
  if ((flags & F_SHOW_BORDER) && !(isscale() && !vertical && !motif()))
    r = util_inset_rect(r, maclook() ? 1 : borderwidth);
  int32_t start, length, side;
  barspan(r, start, length, side);
  // Each arrow is a square, as long as the bar is thick, so the thumb's track begins a pixels in.
  int32_t a = side;
  double span = endvalue - startvalue;
  // 0 at the start value and 1 at the end value, also when the range runs downward, since both
  // signs cancel. An empty range puts the thumb at the start.
  double along = span != 0 ? (pos - startvalue) / span : 0;
  DzRect thumb = r;
  int32_t tstart = start, tlength = 0;
  // A bar up to three times as long as it is thick has too little room between its arrows and gets
  // a thumb of length 0.
  if (!isscale() &&
      (thumbsize == 0 || (vertical ? rect.height <= 3 * rect.width
                                   : rect.width <= 3 * rect.height))) {
    tlength = 0;
  } else if (isscale() && vertical) {
    // The leading edge travels the length less the thumb: in a bar 130 high, halfway is 50 pixels
    // down.
    tstart = r.y + truncint((r.height - 30) * along);
    tlength = 30;
  } else if (isscale() && motif()) {
    tstart = r.x + truncint((r.width - 30) * along);
    tlength = 30;
  } else if (isscale() && maclook()) {
    int32_t x = r.x + 7, w = r.width - 11;
    thumb.height = 16;
    tstart = x + truncint((w - 15) * along);
    tlength = 15;
  } else if (isscale()) {
    int32_t h = r.height;
    thumb.height = (uint16_t)std::max<int32_t>(0, std::min<int32_t>(h, 26) - 6);
    // The thumb shrinks with a low bar: at height 20 it is 20 * 11 / 26 = 8 wide and 14 high.
    tlength = h <= 25 ? h * 11 / 26 : 11;
    tstart = r.x + truncint((r.width - tlength) * along);
  } else if (Dzproportionalthumbs) {
    // Track and thumb are in proportion to the range. With length 200 and side 20 the track is
    // 161. For 0 to 100, size 25 and position 50, the thumb starts 80 pixels into it and is 40
    // long.
    int32_t track = length - 2 * a + 1;
    int32_t s0 = start + a;
    double size = std::fabs(span);
    // The thumb fills the track, and an empty range does not reach the division by size.
    if (span == 0 || size == thumbsize) {
      tstart = s0;
      tlength = track - 1;
    } else {
      tstart = s0 + truncint(track * along);
      double len = thumbsize * track / size;
      tlength = len <= 0 ? 0 : std::min<int32_t>(65535, truncint(len));
      int32_t m = maclook() ? a : 8;
      if (tlength < m) {
        // Lengthening a tiny thumb must not push it over the far arrow, so it is moved back in
        // proportion to its position. With size 1 in 0 to 100 on that track, length 1 becomes 8;
        // at position 99 it moves back the full 7 pixels and its far edge stays put.
        tstart -= truncint((m - tlength) * (pos + thumbsize - startvalue) /
                           size);
        tlength = m;
        if (tstart < s0)
          tstart = s0;
      }
    }
  } else {
    // The position only runs to the end less the thumb's size, so that distance is what the pixels
    // are divided over, and the thumb meets the far arrow at the last position.
    double s = span >= 0 ? span - thumbsize : span + thumbsize;
    tstart = start + a;
    if (s != 0)
      tstart += truncint((length - 2 * a - SCROLLBAR_THUMB_FIXED) *
                         (pos - startvalue) / s);
    tlength = SCROLLBAR_THUMB_FIXED;
  }
  // Limited before the narrowing to 16 bits, which would wrap.
  tlength = std::max<int32_t>(0, std::min<int32_t>(65535, tlength));
  if (vertical) {
    thumb.y = util_clamp_int16(tstart);
    thumb.height = (uint16_t)tlength;
  } else {
    thumb.x = util_clamp_int16(tstart);
    thumb.width = (uint16_t)tlength;
  }
  return thumb;
}

// The arrow's box is a square at one end of the bar. A mode other than SM_LINE_INC means the first
// arrow.
void DzScrollbar::redrawarrow(uint16_t mode) {
  DzRect r = getbarrect();
  DzRect box = r;
  if (isvertical()) {
    box.height = r.width;
    if (mode == SM_LINE_INC)
      box.y = util_clamp_int16(r.y + r.height - r.width);
  } else {
    box.width = r.height;
    if (mode == SM_LINE_INC)
      box.x = util_clamp_int16(r.x + r.width - r.height);
  }
  redrawrect(box, Dzisosx);
}

// ---- Pointer and keys ----------------------------------------------------------

uint16_t DzScrollbar::currenttool() {
  // A scrollbar that sends no messages works as in use whatever tool is chosen.
  if (state & CS_NO_MESSAGES)
    return T_BROWSE;
  DzStack *stack = getstack();
  return stack != nullptr ? stack->gettool(this) : Dztool;
}

bool DzScrollbar::iswithin(int16_t x, int16_t y) const {
  return util_point_in_rect(rect, x, y);
}

bool DzScrollbar::mousemove(int16_t x, int16_t y) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  // Being disabled matters only in use; the editing tools still get the pointer.
  if ((flags & F_DISABLED) && currenttool() == T_BROWSE)
    return false;
  if (state & S_THUMB_DRAG) {
    DzRect r = getbarrect();
    double span = endvalue - startvalue;
    // mx and my keep the place of the press during a drag, because this branch returns before they
    // are updated. Each value is worked out afresh from the anchor, so rounding does not build up.
    double d = isvertical() ? y - my : x - mx;
    // The pixels that stand for the whole range, following the cases of computethumb. A
    // proportional bar 200 by 20 has 161, so in a range of 100 a move of 40 pixels changes the
    // value by about 24.8.
    double denominator;
    int32_t bw = borderwidth;
    if (isscale())
      denominator = isvertical()                  ? r.height - 2 * bw - 30
                    : Dzlookandfeel == LOOK_WIN95 ? r.width - 11
                                                  : r.width + 2 * bw - 30;
    else if (Dzproportionalthumbs)
      denominator = isvertical() ? r.height - 2 * r.width + 1
                                 : r.width - 2 * r.height + 1;
    else {
      denominator = isvertical() ? r.height - 2 * r.width - 17
                                 : r.width - 2 * r.height - 17;
      span = span >= 0 ? span - thumbsize : span + thumbsize;
    }
    // A track with no length moves nothing.
    double f = denominator > 0 ? span / denominator : 0;
    setposition(Dzscrollbaranchor + d * f, nt_message(MN_SCROLLBAR_DRAG));
    return true;
  }
  // Presses come without coordinates, so mousedown relies on the last place noted here.
  mx = x;
  my = y;
  return DzControl::mousemove(x, y) || iswithin(x, y);
}

void DzScrollbar::mouseleave() { DzControl::mouseleave(); }

bool DzScrollbar::mousedown(uint16_t which) {
  // While one button is held, a press of another is refused.
  if (state & S_MOUSE_DOWN)
    return false;
  if (state & CS_MENU_OPEN)
    return DzControl::mousedown(which);
  state |= S_MOUSE_DOWN;
  uint16_t tool = currenttool();
  DzRect r = getbarrect();
  int32_t start, length, side;
  barspan(r, start, length, side);
  int32_t c = isvertical() ? my : mx;
  if (which == 1) {
    if (tool == T_HELP)
      return true;
    if (tool != T_BROWSE) {
      // The flag is taken back because under an editing tool the press belongs to DzControl.
      state &= ~S_MOUSE_DOWN;
      return DzControl::mousedown(which);
    }
    messagewithstring(nt_message(MN_MOUSE_DOWN), Dzfirstbutton);
    if (isprogress())
      return false;
    bool shift = (Dzmodifierstate & MS_SHIFT) != 0;
    // The depth of the arrow zone at each end; a scale has no arrows.
    int32_t k = isscale() ? 0 : side - 1;
    uint16_t mode = SM_NONE;
    // SM_NONE is left when the press is on the thumb, and starts a drag. Before or after the thumb
    // means a page, the end zones a line, or with shift a jump to that end.
    if (c < start + k) {
      mode = shift ? SM_BEGINNING : SM_LINE_DEC;
    } else if (c > start + length - k) {
      mode = shift ? SM_END : SM_LINE_INC;
    } else {
      DzRect t = computethumb(thumbpos);
      int32_t ts, tl, tside;
      barspan(t, ts, tl, tside);
      if (c < ts)
        mode = SM_PAGE_DEC;
      else if (c > ts + tl)
        mode = SM_PAGE_INC;
    }
    Dzscrollbarmode = mode;
    switch (mode) {
    case SM_NONE:
      state |= S_THUMB_DRAG;
      Dzscrollbaranchor = thumbpos;
      if (maclook())
        redrawrect(computethumb(thumbpos), false);
      break;
    case SM_BEGINNING:
      // The beginning is the start value, whichever way the range runs.
      setposition(startvalue, nt_message(MN_SCROLLBAR_BEGINNING));
      break;
    case SM_END:
      setposition(endvalue, nt_message(MN_SCROLLBAR_END));
      break;
    case SM_LINE_DEC:
    case SM_LINE_INC:
      // Called directly for the first step, which also queues the repeats.
      timer(nt_message(MN_INTERNAL), nullptr);
      redrawarrow(mode);
      break;
    default:
      timer(nt_message(MN_INTERNAL), nullptr);
      break;
    }
    return true;
  }
  if (which == 2) {
    // A script that handles the middle press keeps it. Otherwise the thumb jumps to the pointer
    // and a drag begins.
    if (messagewithint(nt_message(MN_MOUSE_DOWN), 2) == ES_NORMAL)
      return true;
    state |= S_THUMB_DRAG;
    double span = endvalue - startvalue;
    int32_t k;
    double base = startvalue;
    if (isscale()) {
      k = 15;
    } else if (Dzproportionalthumbs) {
      k = side - 1;
      // Half a thumb is taken off so that its middle lands under the pointer. For 0 to 100, size
      // 20 and a track of 160, a press 80 pixels into it gives -10 + 50 = 40, a thumb from 40 to
      // 60.
      base = startvalue > endvalue ? startvalue + thumbsize / 2
                                   : startvalue - thumbsize / 2;
    } else {
      k = 8;
    }
    int32_t track = length - 2 * k;
    double value = track > 0 ? base + (c - start - k) * span / track : base;
    setposition(value, nt_message(MN_SCROLLBAR_DRAG));
    // Taken after setposition, so the drag starts from the clamped position.
    Dzscrollbaranchor = thumbpos;
    return true;
  }
  if (which == 3)
    messagewithint(nt_message(MN_MOUSE_DOWN), 3);
  return true;
}

bool DzScrollbar::mouseup(uint16_t which) {
  if (!(state & S_MOUSE_DOWN))
    return false;
  if (state & CS_MENU_OPEN)
    return DzControl::mouseup(which);
  uint16_t tool = currenttool();
  // The pointer and object tools edit the control as any control's.
  if (which == 1 && tool != T_BROWSE && tool != T_HELP)
    return DzControl::mouseup(which);
  state &= ~S_MOUSE_DOWN;
  // A grabbed press ends here without a message.
  if (state & S_GRABBED) {
    state &= ~S_GRABBED;
    return true;
  }
  const char *released = iswithin(mx, my) ? nt_message(MN_MOUSE_UP)
                                          : nt_message(MN_MOUSE_RELEASE);
  if (which == 1) {
    if (tool == T_HELP) {
      help();
      return true;
    }
    if (state & S_THUMB_DRAG) {
      state &= ~S_THUMB_DRAG;
      if (maclook())
        redrawrect(computethumb(thumbpos), Dzisosx);
    } else {
      // The held step ends here: a step still pending would otherwise
      // fire during the next press, of this scrollbar or another.
      Dzscreen->cancelmessageobject(this, nt_message(MN_INTERNAL2));
      // Kept because the mode is cleared before the redraw, which still has to know which arrow
      // was held.
      uint16_t old = Dzscrollbarmode;
      Dzscrollbarmode = SM_NONE;
      if (old == SM_LINE_DEC || old == SM_LINE_INC)
        redrawarrow(old);
    }
    messagewithstring(released, Dzfirstbutton);
    return true;
  }
  if (which == 2 || which == 3) {
    if (which == 2 && (state & S_THUMB_DRAG)) {
      state &= ~S_THUMB_DRAG;
      redrawrect(rect, (flags & F_SHOW_VALUE) || (isscale() && !motif()));
    }
    messagewithint(released, which);
  }
  return true;
}

bool DzScrollbar::doubledown(uint16_t which) {
  // The second press of a double click counts as a press of its own, so quick clicks step once
  // each.
  if (which == 1 && currenttool() == T_BROWSE)
    return mousedown(1);
  return DzControl::doubledown(which);
}

bool DzScrollbar::doubleup(uint16_t which) {
  if (which == 1 && currenttool() == T_BROWSE)
    return mouseup(1);
  return DzControl::doubleup(which);
}

void DzScrollbar::lineorpagestep(uint16_t mode) {
  // A page keeps one line of the old view in sight: with pageinc 10 and lineinc 1 the step is 9.
  double page = pageinc - lineinc;
  int32_t c = isvertical() ? my : mx;
  switch (mode) {
  case SM_LINE_DEC:
    setposition(thumbpos - lineinc, nt_message(MN_SCROLLBAR_LINE_DEC));
    break;
  case SM_LINE_INC:
    setposition(thumbpos + lineinc, nt_message(MN_SCROLLBAR_LINE_INC));
    break;
  case SM_PAGE_DEC: {
    setposition(thumbpos - page, nt_message(MN_SCROLLBAR_PAGE_DEC));
    int32_t ts, tl, side;
    barspan(computethumb(thumbpos), ts, tl, side);
    // The thumb has passed the pointer, so clearing the mode ends the repeat at the next timer
    // call.
    if (ts + tl < c)
      Dzscrollbarmode = SM_NONE;
    break;
  }
  case SM_PAGE_INC: {
    setposition(thumbpos + page, nt_message(MN_SCROLLBAR_PAGE_INC));
    int32_t ts, tl, side;
    barspan(computethumb(thumbpos), ts, tl, side);
    if (ts > c)
      Dzscrollbarmode = SM_NONE;
    break;
  }
  default:
    break;
  }
}

void DzScrollbar::timer(const char *message, DzParameter *params) {
  // Message names are compared by address, so callers have to pass the pointer nt_message gives.
  bool first = message == nt_message(MN_INTERNAL);
  if (!first && message != nt_message(MN_INTERNAL2)) {
    DzControl::timer(message, params);
    return;
  }
  // Events wait for the step rather than being dispatched inside it: a
  // release already queued then ends the hold after this step, and no
  // script can delete the scrollbar while the step runs.
  Dzscreen->wait(Dzsyncrate / 1000.0, false, true);
  // The button went up although no release arrived here, so the press is finished as if one had.
  if ((state & S_MOUSE_DOWN) && Dzbuttonstate == 0) {
    mouseup(1);
    return;
  }
  if (Dzscrollbarmode == SM_NONE || !(state & S_MOUSE_DOWN))
    return;
  // The next step is queued before this one runs: a longer delay after the first, the repeat rate
  // from then on. mouseup cancels it.
  Dzscreen->delaymessage(this, nt_message(MN_INTERNAL2),
                         first ? Dzrepeatdelay : Dzrepeatrate);
  lineorpagestep(Dzscrollbarmode);
  // Inside another control, the owner is told to take over the new position.
  if (parent != nullptr && parent->gettype() != CT_CARD)
    if (DzControl *owner = DzControl::ascontrol(parent))
      owner->readscrollbars();
}

bool DzScrollbar::keydown(const char *string, uint32_t key) {
  // The script gets the key first and can keep it, unless messages are off.
  if (!(state & CS_NO_MESSAGES) && DzObject::keydown(string, key))
    return true;
  static const struct {
    uint32_t key;
    DzMessageName message;
  } steps[] = {
      {KEY_HOME, MN_SCROLLBAR_BEGINNING},
      {KEY_LEFT, MN_SCROLLBAR_LINE_DEC},
      {KEY_UP, MN_SCROLLBAR_LINE_DEC},
      {KEY_RIGHT, MN_SCROLLBAR_LINE_INC},
      {KEY_DOWN, MN_SCROLLBAR_LINE_INC},
      {KEY_PAGE_UP, MN_SCROLLBAR_PAGE_DEC},
      {KEY_PAGE_DOWN, MN_SCROLLBAR_PAGE_INC},
      {KEY_END, MN_SCROLLBAR_END},
  };
  for (const auto &s : steps) {
    if (s.key != key)
      continue;
    double value;
    switch (key) {
    case KEY_HOME:
      value = startvalue;
      break;
    case KEY_LEFT:
    case KEY_UP:
      value = thumbpos - lineinc;
      break;
    case KEY_RIGHT:
    case KEY_DOWN:
      value = thumbpos + lineinc;
      break;
    case KEY_PAGE_UP:
      // Page keys move by the whole pageinc, without the line of overlap a held page press leaves.
      value = thumbpos - pageinc;
      break;
    case KEY_PAGE_DOWN:
      value = thumbpos + pageinc;
      break;
    default:
      value = endvalue;
      break;
    }
    setposition(value, nt_message(s.message));
    // Follows each key step as it would a click, even when the position was already at its limit.
    messagewithstring(nt_message(MN_MOUSE_UP), Dzfirstbutton);
    return true;
  }
  return false;
}

// ---- Stack-file record -----------------------------------------------------------

DzIOStatus DzScrollbar::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  // The flags tested here came in with the common part just read, so that part has to be read
  // first.
  if (r.ok() && (flags & F_HAS_VALUES)) {
    uint16_t pos = 0, size = 0, line = 0, page = 0;
    r.readuint16(pos).readuint16(size).readuint16(line).readuint16(page);
    thumbpos = pos;
    thumbsize = size;
    lineinc = line;
    pageinc = page;
    if (r.ok() && (flags & F_HAS_RANGE)) {
      r.readcstring(startstring, 2)
          .readcstring(endstring, 2)
          .readuint16(nfwidth)
          .readuint16(nfmaxdecimals)
          .readuint16(nfmindecimals);
      if (!r.ok())
        return r.status();
      if (startstring != nullptr)
        startvalue = recordnumber(startstring.get(), 0);
      if (endstring != nullptr)
        endvalue = recordnumber(endstring.get(), 65535);
      // Range units per record unit. For 0 to 100, a stored 32767 becomes about 50.
      double g = (endvalue - startvalue) / 65535;
      thumbpos = thumbpos * g + startvalue;
      // The thumb's size is a magnitude, whichever way the range runs.
      thumbsize = std::fabs(thumbsize * g);
      // The steps take the sign of g, so they are negative in a downward range; saverecord's
      // factor has the same sign and makes them positive again.
      lineinc *= g;
      pageinc *= g;
    }
  }
  if (!r.ok())
    return r.status();
  // The first three characters are compared as text, so "1.4" and "2.0" qualify and "2.1" does
  // not. A null version skips the adjustment.
  if (version != nullptr && strncmp(version, "2.0", 3) <= 0) {
    if (flags & F_TRAVERSAL_ON)
      rect = util_inset_rect(rect, FOCUS_WIDTH);
    if ((flags & F_SHOW_VALUE) && (flags & F_ORIENTATION) == 1)
      rect = util_inset_rect(rect, 4);
  }
  return loadpropsets(stream);
}

DzIOStatus DzScrollbar::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  w.writeuint8(TAG_SCROLLBAR).write([this](DzStream *s) { return save(s); });
  if (flags & F_HAS_VALUES) {
    double span = endvalue - startvalue;
    // The inverse of g in loadrecord; an empty range writes zeros instead of dividing by 0. In 0
    // to 100, position 50 gives 32767.5 and is stored as 32767.
    double f = span != 0 ? 65535 / span : 0;
    w.writeuint16(recordbits((thumbpos - startvalue) * f))
        .writeuint16(recordbits(std::fabs(thumbsize * f)))
        .writeuint16(recordbits(lineinc * f))
        .writeuint16(recordbits(pageinc * f));
    if (flags & F_HAS_RANGE)
      w.writecstring(startstring.get(), 2)
          .writecstring(endstring.get(), 2)
          .writeuint16(nfwidth)
          .writeuint16(nfmaxdecimals)
          .writeuint16(nfmindecimals);
  }
  // The property sets close the record, where loadrecord reads them.
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
