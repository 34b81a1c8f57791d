// The player's picture and controller bar, drawn by the engine: the
// movie's frame due now fitted to the movie's area, and under it the bar
// of the standard controller (a play or pause button and a slider whose
// thumb shows the current time), or the badge that brings the bar, with
// what clicks and keys do to them.
#include <algorithm>
#include <cstring>

#include "controls/gstreamer.h"
#include "controls/player.h"
#include "interpreter/util_rect.h"
#include "objects/display.h"
#include "objects/drawcontext.h"

namespace {

// The bar's height and the parts of it.
constexpr int16_t BAR = 16;
constexpr int16_t BUTTON = 16;  // the play or pause button, square
// The track starts 6 pixels past the 16-pixel button and stops 8 short of the bar's right end, so
// half a thumb (3 pixels) still fits inside at either extreme.
constexpr int16_t SLIDER_LEFT = 22;
constexpr int16_t SLIDER_RIGHT = 8;
constexpr int16_t THUMB = 7;
constexpr int16_t BADGE = 14;  // the badge, square, 3 pixels from the corner

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 0xd8 becomes 0xd8d8
// and 0xff becomes the full 0xffff. The pixel value carries an opaque alpha.
constexpr DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  return DzColor{0xff000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b,
                 (uint16_t)(r * 257), (uint16_t)(g * 257), (uint16_t)(b * 257),
                 DZ_COLOR_RGB};
}
const DzColor barface = rgb(0xd8, 0xd8, 0xd8);
const DzColor barline = rgb(0x80, 0x80, 0x80);
const DzColor barlight = rgb(0xff, 0xff, 0xff);
const DzColor groove = rgb(0x60, 0x60, 0x60);
const DzColor glyph = rgb(0x20, 0x20, 0x20);
const DzColor thumbface = rgb(0xf0, 0xf0, 0xf0);

// The slider's track inside the bar: x and width.
void track(const DzRect &bar, int16_t &x, int16_t &width) {
  x = (int16_t)(bar.x + SLIDER_LEFT);
  // A bar 128 wide leaves 128 - 22 - 8 = 98 pixels. The floor of 1 matters for narrow players
  // because slideto divides by this width.
  int32_t w = (int32_t)bar.width - SLIDER_LEFT - SLIDER_RIGHT;
  width = (int16_t)std::max<int32_t>(w, 1);
}

}  // namespace

// The area left for the picture inside the border. The bar takes its 16 pixels from the bottom
// only while a movie is open, and a player no taller than the bar gets a picture height of 0.
DzRect DzPlayer::movierect() const {
  DzRect r = rect;
  if (flags & F_SHOW_BORDER)
    r = util_inset_rect(r, (int16_t)borderwidth);
  if ((flags & F_SHOW_CONTROLLER) && movie != nullptr)
    r.height = r.height > BAR ? (uint16_t)(r.height - BAR) : 0;
  return r;
}

// A zero width means there is no bar; drawing, clicks and tick test for it. An inner area of 16
// pixels or less becomes the bar as a whole, as with a movie without a picture.
DzRect DzPlayer::controllerrect() const {
  DzRect r = rect;
  if (flags & F_SHOW_BORDER)
    r = util_inset_rect(r, (int16_t)borderwidth);
  if (!(flags & F_SHOW_CONTROLLER) || movie == nullptr)
    return DzRect{r.x, r.y, 0, 0};
  if (r.height > BAR) {
    r.y = (int16_t)(r.y + r.height - BAR);
    r.height = BAR;
  }
  return r;
}

// Badge and bar exclude each other. The picture must measure at least 20 pixels both ways, the
// badge's 14 plus a margin of 3 on each side; otherwise the width is 0, which callers read as no
// badge.
DzRect DzPlayer::badgerect() const {
  DzRect m = movierect();
  if (!(flags & F_SHOW_BADGE) || (flags & F_SHOW_CONTROLLER) ||
      movie == nullptr || !movie->hasvideo || m.width < BADGE + 6 ||
      m.height < BADGE + 6)
    return DzRect{m.x, m.y, 0, 0};
  return DzRect{(int16_t)(m.x + 3), (int16_t)(m.y + m.height - BADGE - 3),
                BADGE, BADGE};
}

// Fetches a frame if one is due and asks for a redraw. The scaled pixmap is not touched here:
// framechanged tells drawmovie to rebuild it.
void DzPlayer::refreshframe() {
  if (movie == nullptr || !movie->hasvideo)
    return;
  if (movie->frame(framepixels, framewidth, frameheight, false)) {
    framechanged = true;
    redrawrect(movierect(), false);
  }
}

// Drops everything derived from the current movie. It can run twice, as closemovie and then the
// destructor both call it, because the pointer is cleared after the first release.
void DzPlayer::freeframe() {
  if (framepixmap != nullptr && Dzscreen != nullptr)
    Dzscreen->freepixmap(framepixmap);
  framepixmap = nullptr;
  framepixels.clear();
  framewidth = frameheight = 0;
  framechanged = false;
  // A drag in progress ends with the movie, so mousemove stops calling slideto.
  sliding = false;
}

void DzPlayer::drawmovie(DzDrawContext *dc, const DzRect &dirty) {
  if (movie == nullptr)
    return;
  DzRect m = movierect();
  if (movie->hasvideo && m.width != 0 && m.height != 0) {
    // A frame the idle service has not seen yet (the first one, or the
    // one a jump prerolled) is taken here.
    if (movie->frame(framepixels, framewidth, frameheight, false))
      framechanged = true;
    // Scaling is costly, so the pixmap is kept between draws and rebuilt only for a new frame or a
    // changed size. A player that merely moved reuses it.
    if (!framepixels.empty() &&
        (framechanged || framepixmap == nullptr ||
         pixmaprect.width != m.width || pixmaprect.height != m.height)) {
      Dzscreen->freepixmap(framepixmap);
      framepixmap = nullptr;
      DzBitmap *source = Dzscreen->createimage(32, (uint16_t)framewidth,
                                               (uint16_t)frameheight, false, 0);
      DzBitmap *fitted = source != nullptr
                             ? Dzscreen->createimage(32, m.width, m.height,
                                                     false, 0)
                             : nullptr;
      if (fitted != nullptr) {
        // Rows are copied one at a time because the bitmap's row length in bytes may differ from
        // the frame's tightly packed 4 bytes per pixel.
        for (int y = 0; y < frameheight; y++)
          memcpy(source->data + (size_t)y * source->bytesperrow,
                 framepixels.data() + (size_t)y * framewidth,
                 (size_t)framewidth * 4);
        DzDisplay::scalebitmap(source, fitted);
        framepixmap = Dzscreen->createpixmap(m.width, m.height, 32, false);
        Dzscreen->putimage(framepixmap, fitted, 0, 0, 0, 0, m.width, m.height);
      }
      Dzscreen->destroyimage(fitted);
      Dzscreen->destroyimage(source);
      // If an image could not be created, framepixmap is still null here, so the next draw tries
      // again although framechanged is cleared.
      pixmaprect = m;
      framechanged = false;
    }
    // Only the dirty part is copied; subtracting the picture's origin turns its position into
    // pixmap coordinates.
    DzRect area = util_intersect_rects(dirty, m);
    if (framepixmap != nullptr && area.width != 0 && area.height != 0)
      dc->drawimage(nullptr, nullptr, nullptr, framepixmap,
                    (int16_t)(area.x - m.x), (int16_t)(area.y - m.y),
                    area.width, area.height, area.x, area.y);
  }
  dc->setlineatts(0, 1, 0, 2);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  DzRect badge = badgerect();
  if (badge.width != 0) {
    dc->setforeground(barface);
    dc->fillrect(badge);
    dc->setforeground(glyph);
    dc->drawrect(badge);
    DzPoint tri[3] = {{(int16_t)(badge.x + 5), (int16_t)(badge.y + 3)},
                      {(int16_t)(badge.x + 5), (int16_t)(badge.y + 11)},
                      {(int16_t)(badge.x + 10), (int16_t)(badge.y + 7)}};
    dc->fillpolygon(tri, 3);
  }
  DzRect bar = controllerrect();
  if (bar.width == 0 || bar.height == 0)
    return;
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  dc->setforeground(barface);
  dc->fillrect(bar);
  int16_t right = (int16_t)(bar.x + bar.width - 1);
  dc->setforeground(barline);
  dc->drawline(bar.x, bar.y, right, bar.y);
  dc->drawline((int16_t)(bar.x + BUTTON), bar.y, (int16_t)(bar.x + BUTTON),
               (int16_t)(bar.y + bar.height - 1));
  dc->setforeground(barlight);
  dc->drawline(bar.x, (int16_t)(bar.y + 1), (int16_t)(bar.x + BUTTON - 1),
               (int16_t)(bar.y + 1));
  // The button shows what a click does: play while paused, else pause.
  int16_t bx = bar.x, by = (int16_t)(bar.y + bar.height / 2 - 8);
  dc->setforeground(glyph);
  if (ispaused()) {
    DzPoint tri[3] = {{(int16_t)(bx + 5), (int16_t)(by + 4)},
                      {(int16_t)(bx + 5), (int16_t)(by + 12)},
                      {(int16_t)(bx + 11), (int16_t)(by + 8)}};
    dc->fillpolygon(tri, 3);
  } else {
    DzRect bars[2] = {{(int16_t)(bx + 4), (int16_t)(by + 4), 3, 8},
                      {(int16_t)(bx + 9), (int16_t)(by + 4), 3, 8}};
    dc->fillrects(bars, 2);
  }
  // The slider: a groove and the thumb at the current time.
  int16_t tx, tw;
  track(bar, tx, tw);
  int16_t gy = (int16_t)(bar.y + bar.height / 2 - 1);
  dc->setforeground(groove);
  dc->fillrect(DzRect{tx, gy, (uint16_t)tw, 3});
  uint32_t d = getduration();
  // The position is capped at the duration so the thumb cannot pass the track's end.
  uint32_t t = std::min(getcurrenttime(), d);
  // With a track of 98 pixels, time 3000 of 6000 puts the thumb's centre 49 pixels in. The product
  // is taken in 64 bits because long movies would overflow 32, and an unknown duration of 0 leaves
  // the thumb at the left.
  int16_t cx = (int16_t)(tx + (d == 0 ? 0 : (int64_t)tw * t / d));
  DzRect thumb = {(int16_t)(cx - THUMB / 2), (int16_t)(bar.y + 3), THUMB,
                  (uint16_t)(bar.height - 5)};
  dc->setforeground(thumbface);
  dc->fillrect(thumb);
  dc->setforeground(glyph);
  dc->drawrect(thumb);
}

// The reverse of the thumb calculation in drawmovie: the pointer is clamped to the track, so
// dragging beyond either end gives time 0 or the full duration. Offset 49 of 98 in a movie of 6000
// units gives 3000.
void DzPlayer::slideto(int16_t x) {
  DzRect bar = controllerrect();
  int16_t tx, tw;
  track(bar, tx, tw);
  int32_t off = std::max<int32_t>(0, std::min<int32_t>(x - tx, tw));
  uint32_t t = (uint32_t)((int64_t)getduration() * off / tw);
  // setcurrenttime stores the time in lasttime, so pointer moves that stay on the same time
  // neither seek nor send the message again.
  if ((int32_t)t == lasttime)
    return;
  setcurrenttime(t);
  redrawrect(bar, false);
  messagewithint("currentTimeChanged", (int32_t)t);
}

// Returns whether the press landed on the badge or bar. A badge press is only noted here; mouseup
// shows the bar on release.
bool DzPlayer::clickcontroller(int16_t x, int16_t y) {
  DzRect badge = badgerect();
  if (badge.width != 0 && util_point_in_rect(badge, x, y)) {
    badgeclicked = true;
    return true;
  }
  DzRect bar = controllerrect();
  if (movie == nullptr || bar.width == 0 || !util_point_in_rect(bar, x, y))
    return false;
  if (x < bar.x + BUTTON) {
    playpause(!ispaused());
    redrawrect(bar, false);
  } else {
    // Anything right of the button starts a drag, including the gap before the track, which clamps
    // to time 0. mousemove then follows the pointer until mouseup clears the flag.
    sliding = true;
    slideto(x);
  }
  return true;
}

// Reached from keydown only for keys the scripts did not handle.
void DzPlayer::keycontroller(uint32_t key) {
  if (movie == nullptr || !(flags & F_TRAVERSAL_ON))
    return;
  switch (key) {
  case ' ':
    playpause(!ispaused());
    break;
  case 0xFF51:  // left
    // Stepping pauses a playing movie first, then moves 60 time units, stopping at 0 when going
    // back.
    playstep(false);
    break;
  case 0xFF53:  // right
    playstep(true);
    break;
  default:
    return;
  }
  redrawrect(controllerrect(), false);
}
