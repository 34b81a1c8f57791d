/*
 * Plays queued screen transitions by painting a new picture over a window as time passes. fx_play
 * takes the queue, copies the window into an old image, draws the closing picture into a new one
 * and calls a step function repeatedly with the elapsed time e of a duration d. A step turns e
 * into its own measure of progress and compares it with the progress kept in the shared state, so
 * only one effect can run at a time. A run has to start with e = 0, which resets that state, and
 * end with e = d, when shrink and stretch free their scratch pixmap. The player's last copy
 * completes whatever the steps left undrawn.
 */
#include "graphics/effects.h"

#include <algorithm>
#include <cstring>

#include "commands/services.h"
#include "graphics/softdisplay.h"
#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/pending.h"
#include "objects/stack.h"
#include "objects/visualeffects.h"
#include "platform/sysservices.h"

namespace {

// What a step remembers between calls. q counts in the unit of the running effect: pixels for a
// wipe, lines up to 128 for the checkerboard, passes up to 16 for the dissolve. The iris fields
// hold the rectangle of the last step, and height the rows that shrink or stretch showed last.
struct Progress {
  uint32_t q = 0;
  int32_t irisx = 0, irisy = 0, irisw = 0, irish = 0;
  DzDrawable *scratch = nullptr;
  uint32_t height = 0;
  // Compares each field, so a field added above has to be added here too or a difference in it
  // goes unseen.
  bool operator==(const Progress &o) const {
    return q == o.q && irisx == o.irisx && irisy == o.irisy &&
           irisw == o.irisw && irish == o.irish && scratch == o.scratch &&
           height == o.height;
  }
};

}  // namespace

// state: the progress of the effect running (one at a time), set back by
// the step at e = 0; a run's last effect is forgotten with the run (its
// scratch pixmap is freed when the effect ends, or goes with the display).
#define EFFECTS_PRIVATE(V, O, K) V(Progress, state, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(effects, DZ_GLOBALS_NONE, EFFECTS_PRIVATE,
                               nullptr)

namespace {

// Copies the cw x ch rectangle at (sx, sy) of the image (the area's size)
// to (dx, dy) of the area, limited to the image and to the area.
void copy(const DzRect &a, DzDrawable *target, DzDrawable *image, int32_t sx,
          int32_t sy, int32_t cw, int32_t ch, int32_t dx, int32_t dy) {
  if (cw <= 0 || ch <= 0)
    return;
  // Image column = area column + ox, so the image's limits can be stated in area columns as -ox
  // and width - ox. With an area 100 wide, sx 90, dx 80 and cw 30, ox is 10 and the columns run
  // from 80 to min(110, 100, 90) = 90: 10 of the 30 are copied. Only the target position adds a.x
  // and a.y, since the image starts at 0.
  int32_t ox = sx - dx, oy = sy - dy;
  int32_t x0 = std::max({dx, 0, -ox}), y0 = std::max({dy, 0, -oy});
  int32_t x1 = std::min({dx + cw, (int32_t)a.width, (int32_t)a.width - ox});
  int32_t y1 = std::min({dy + ch, (int32_t)a.height, (int32_t)a.height - oy});
  if (x0 >= x1 || y0 >= y1)
    return;
  Dzscreen->copyarea(image, target, 0, (int16_t)(x0 + ox), (int16_t)(y0 + oy),
                     (uint16_t)(x1 - x0), (uint16_t)(y1 - y0),
                     (int16_t)(a.x + x0), (int16_t)(a.y + y0), 3);
}

// The 32-bit pixels of a pixmap of the display, or none.
uint32_t *lockpixels(DzDrawable *d, int32_t &stride) {
  // Pixels can be reached only on the software display. Elsewhere the result is null, dissolve,
  // shrink and stretch draw nothing, and the player's last copy alone shows the new picture. The
  // stride counts pixels, not bytes.
  DzSoftDisplay *display = dynamic_cast<DzSoftDisplay *>(Dzscreen);
  DzSoftDrawable *s = display ? display->lookup(d) : nullptr;
  DzSurface *pixels = s ? s->getsurface() : nullptr;
  if (!pixels)
    return nullptr;
  stride = pixels->width();
  return pixels->pixels();
}

// The common pattern: the progress p against the last one; false when it
// has not moved.
bool moved(uint32_t e, uint32_t p) {
  // At e = 0 the callers' p is 0 as well, so their first call draws nothing. state.q isn't
  // advanced here: the caller stores p after drawing, so a step that gives up in between resumes
  // from the old value.
  if (e == 0)
    state.q = 0;
  return p != state.q;
}

// Rows of the image squeezed or stretched into n rows of the scratch:
// scratch row r takes image row h * r / n.
bool resample(DzDrawable *image, int32_t w, int32_t h, int32_t n) {
  int32_t ss = 0, is = 0;
  uint32_t *s = lockpixels(state.scratch, ss), *p = lockpixels(image, is);
  if (!s || !p)
    return false;
  // Each pixmap is walked with its own stride. With h = 100 and n = 40, scratch rows 0, 1 and 2
  // take image rows 0, 2 and 5, and the last row, 39, takes 97, so reading stays inside the image.
  for (int32_t r = 0; r < n; r++)
    memcpy(s + (intptr_t)r * ss, p + (intptr_t)(h * r / n) * is, (size_t)w * 4);
  return true;
}

void freescratch() {
  if (state.scratch && Dzscreen)
    Dzscreen->freepixmap(state.scratch);
  state.scratch = nullptr;
}

// Must remain a permutation of 0 to 15: the sixteen passes reach every column only because each
// value occurs exactly once.
const uint8_t dissolveorder[16] = {13, 2, 10, 7, 14, 8, 11, 3,
                                   0,  5, 12, 9, 1,  6, 4,  15};

}  // namespace

// ---- The built-in transitions ------------------------------------------------

bool fx_barndoor(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
                 uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height, half = w / 2;
  uint32_t p = (uint32_t)((uint64_t)e * half / d);
  if (!moved(e, p))
    return false;
  // Only the strips between the old and the new progress are drawn. With w = 100, q = 10 and p =
  // 15, closing draws columns 10 to 14 and 85 to 89, moving in from the edges; opening draws 35 to
  // 39 and 60 to 64, moving out from the middle.
  int32_t q = (int32_t)state.q, dd = (int32_t)p - q;
  if (dir == FX_CLOSE) {
    copy(a, t, n, q, 0, dd, h, q, 0);
    copy(a, t, n, w - q - dd, 0, dd, h, w - q - dd, 0);
  } else {
    copy(a, t, n, half - (int32_t)p, 0, dd, h, half - (int32_t)p, 0);
    copy(a, t, n, half + q, 0, dd, h, half + q, 0);
  }
  state.q = p;
  return true;
}

bool fx_checkerboard(const DzRect &a, DzDrawable *t, DzDrawable *o,
                     DzDrawable *n, uint32_t dir, uint32_t e, uint32_t d) {
  const int32_t S = 64;
  if (e == 0)
    state.q = 0;
  uint32_t p = (uint32_t)((uint64_t)2 * S * e / d);
  for (uint32_t line = state.q; line < p; line++) {
    bool odd = line >= (uint32_t)S;
    int32_t l = (int32_t)line % S;
    for (int32_t j = 0; j * S < a.height; j++)
      for (int32_t i = 0; i * S < a.width; i++)
        if (((i + j) & 1) == (odd ? 1 : 0))
          copy(a, t, n, i * S, j * S + l, S, 1, i * S, j * S + l);
  }
  state.q = std::max(state.q, p);
  // True even when no new line was due, so the player flushes and takes its zero wait instead of
  // the longer one.
  return true;
}

bool fx_dissolve(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
                 uint32_t dir, uint32_t e, uint32_t d) {
  uint32_t p = (uint32_t)((uint64_t)16 * e / d);
  if (!moved(e, p))
    return false;
  int32_t os = 0, ns = 0;
  uint32_t *op = lockpixels(o, os), *np = lockpixels(n, ns);
  if (!op || !np)
    return false;
  // The old image takes the new one's pixels in place, 16 apart along
  // each row, a pass a step.
  for (uint32_t k = state.q; k < p; k++)
    for (int32_t r = 0; r < a.height; r++) {
      // The row shifts the index, so neighbouring rows change different columns in the same pass.
      // For a given row, the sixteen passes still give sixteen different starting columns.
      int32_t c = dissolveorder[(dissolveorder[k] + r) % 16];
      uint32_t *orow = op + (intptr_t)r * os, *nrow = np + (intptr_t)r * ns;
      for (int32_t x = c; x < a.width; x += 16)
        orow[x] = nrow[x];
    }
  // The old image now holds the mixture and is shown whole. Changing it is allowed because the
  // player fills it from the window again for each effect.
  copy(a, t, o, 0, 0, a.width, a.height, 0, 0);
  state.q = p;
  return true;
}

bool fx_iris(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
             uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height;
  if (e == 0)
    state.irisx = state.irisy = state.irisw = state.irish = 0;
  int32_t sw = (int32_t)((uint64_t)w * e / d),
          sh = (int32_t)((uint64_t)h * e / d);
  // Any direction but FX_OPEN closes: the rectangle starts at the full size and shrinks to
  // nothing. With w = 200, halfway through it is 100 wide and starts at column 50.
  if (dir != FX_OPEN) {
    sw = w - sw;
    sh = h - sh;
  }
  if (sw == state.irisw && sh == state.irish)
    return false;
  int32_t cx = (w - sw) / 2, cy = (h - sh) / 2;
  copy(a, t, n, state.irisx, state.irisy, state.irisw, state.irish, state.irisx,
       state.irisy);
  // The copy above put the new picture over the whole last rectangle. The old one goes back into
  // the smaller rectangle, so just the ring between the two stays new; the order of the copies
  // matters.
  if (dir != FX_OPEN)
    copy(a, t, o, cx, cy, sw, sh, cx, cy);
  state.irisx = cx;
  state.irisy = cy;
  state.irisw = sw;
  state.irish = sh;
  return true;
}

namespace {

// Push, reveal and scroll share their progress: vertical unless left or
// right.
enum Slide { PUSH, REVEAL, SCROLL };

// Push moves both pictures, reveal moves the old one off a new one that stays in place, and scroll
// moves the new one over the old, which isn't redrawn. With FX_UP, h = 100 and p = 30, push and
// reveal bring old rows 30 to 99 to the top. Window rows 70 to 99 then show new rows 0 to 29 for
// push and scroll, or 70 to 99 for reveal.
bool slide(Slide kind, const DzRect &a, DzDrawable *t, DzDrawable *o,
           DzDrawable *n, uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height;
  bool across = dir == FX_LEFT || dir == FX_RIGHT;
  uint32_t p32 = (uint32_t)((uint64_t)(across ? w : h) * e / d);
  if (!moved(e, p32))
    return false;
  int32_t p = (int32_t)p32;
  switch (dir) {
  case FX_UP:
    if (kind != SCROLL)
      copy(a, t, o, 0, p, w, h - p, 0, 0);
    copy(a, t, n, 0, kind == REVEAL ? h - p : 0, w, p, 0, h - p);
    break;
  case FX_LEFT:
    if (kind != SCROLL)
      copy(a, t, o, p, 0, w - p, h, 0, 0);
    copy(a, t, n, kind == REVEAL ? w - p : 0, 0, p, h, w - p, 0);
    break;
  case FX_RIGHT:
    if (kind != SCROLL)
      copy(a, t, o, 0, 0, w - p, h, p, 0);
    copy(a, t, n, kind == REVEAL ? 0 : w - p, 0, p, h, 0, 0);
    break;
  default:  // down
    if (kind != SCROLL)
      copy(a, t, o, 0, 0, w, h - p, 0, p);
    copy(a, t, n, 0, kind == REVEAL ? 0 : h - p, w, p, 0, 0);
    break;
  }
  state.q = p32;
  return true;
}

}  // namespace

bool fx_push(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
             uint32_t dir, uint32_t e, uint32_t d) {
  return slide(PUSH, a, t, o, n, dir, e, d);
}

bool fx_reveal(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
               uint32_t dir, uint32_t e, uint32_t d) {
  return slide(REVEAL, a, t, o, n, dir, e, d);
}

bool fx_scroll(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
               uint32_t dir, uint32_t e, uint32_t d) {
  return slide(SCROLL, a, t, o, n, dir, e, d);
}

namespace {

// Shrink and stretch resample their rows through a scratch pixmap the size
// of the area, made at the first step, where height (the rows shown)
// starts.
void startscratch(const DzRect &a, uint32_t e, uint32_t height) {
  if (e != 0)
    return;
  // Frees what an unfinished run may have left, before its pointer is overwritten.
  freescratch();
  state.scratch = Dzscreen
                      ? Dzscreen->createpixmap(a.width, a.height, 32, false)
                      : nullptr;
  state.height = height;
}

// Copies the first rows of the scratch to the target's bottom, centre or
// top, as dir says.
void putrows(const DzRect &a, DzDrawable *t, uint32_t dir, int32_t rows) {
  int32_t h = a.height;
  // With h = 100 and 40 rows the offset is 60 for the bottom, 30 for the centre and 0 otherwise.
  int32_t off = dir == FX_BOTTOM   ? h - rows
                : dir == FX_CENTER ? (h - rows) / 2
                                   : 0;
  copy(a, t, state.scratch, 0, 0, a.width, rows, 0, off);
}

}  // namespace

bool fx_shrink(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
               uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height;
  startscratch(a, e, (uint32_t)h);
  // rows falls from h to 0, and ph is the height shown before. The squeezed old picture is drawn
  // first, then the new one in the strips that the old one has just left.
  int32_t rows = h - (int32_t)((uint64_t)h * e / d);
  int32_t ph = (int32_t)state.height;
  bool drew = false;
  if (state.scratch && rows != 0 && rows != ph && resample(o, w, h, rows)) {
    putrows(a, t, dir, rows);
    if (dir == FX_BOTTOM) {
      copy(a, t, n, 0, h - ph, w, ph - rows, 0, h - ph);
    } else if (dir == FX_CENTER) {
      // The extra row makes up for halving an odd difference. With h = 100, ph = 81 and rows = 80,
      // the old picture's top moves from row 9 to row 10; (81 - 80) / 2 is 0, and without the
      // added 1 row 9 would keep its old pixels.
      int32_t s = (ph - rows) / 2 + 1;
      copy(a, t, n, 0, (h - ph) / 2, w, s, 0, (h - ph) / 2);
      copy(a, t, n, 0, (rows + h) / 2, w, s, 0, (rows + h) / 2);
    } else {
      copy(a, t, n, 0, rows, w, ph - rows, 0, rows);
    }
    state.height = (uint32_t)rows;
    drew = true;
  }
  // Kept outside the drawing branch because at e = d rows is 0 and that branch is skipped.
  if (e == d)
    freescratch();
  return drew;
}

bool fx_stretch(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
                uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height;
  startscratch(a, e, 0);
  int32_t rows = (int32_t)((uint64_t)h * e / d);
  bool drew = false;
  // The picture only grows, so each step covers the one before and, unlike in shrink, no strips
  // have to be filled in.
  if (state.scratch && rows != (int32_t)state.height && rows > 0 &&
      resample(n, w, h, rows)) {
    putrows(a, t, dir, rows);
    state.height = (uint32_t)rows;
    drew = true;
  }
  if (e == d)
    freescratch();
  return drew;
}

bool fx_venetianblinds(const DzRect &a, DzDrawable *t, DzDrawable *o,
                       DzDrawable *n, uint32_t dir, uint32_t e, uint32_t d) {
  uint32_t p = (uint32_t)((uint64_t)64 * e / d);
  if (!moved(e, p))
    return false;
  // Each band of 64 rows gets the same new lines. With q = 8 and p = 12, rows 8 to 11, 72 to 75
  // and so on are drawn. A strip that would pass the bottom edge is left to the player's last
  // copy.
  int32_t q = (int32_t)state.q, dd = (int32_t)p - q;
  for (int32_t f = q; f <= a.height - dd; f += 64)
    copy(a, t, n, 0, f, a.width, dd, 0, f);
  state.q = p;
  return true;
}

bool fx_wipe(const DzRect &a, DzDrawable *t, DzDrawable *o, DzDrawable *n,
             uint32_t dir, uint32_t e, uint32_t d) {
  int32_t w = a.width, h = a.height;
  bool across = dir == FX_LEFT || dir == FX_RIGHT;
  uint32_t p32 = (uint32_t)((uint64_t)(across ? w : h) * e / d);
  if (!moved(e, p32))
    return false;
  // Only the newly reached strip is copied, from the same place in the new picture. With FX_LEFT,
  // w = 200, q = 40 and p = 50, that is columns 150 to 159, next to those already drawn.
  int32_t p = (int32_t)p32, q = (int32_t)state.q, dd = p - q;
  if (dir == FX_DOWN)
    copy(a, t, n, 0, q, w, dd, 0, q);
  else if (dir == FX_LEFT)
    copy(a, t, n, w - p, 0, dd, h, w - p, 0);
  else if (dir == FX_RIGHT)
    copy(a, t, n, q, 0, dd, h, q, 0);
  else
    copy(a, t, n, 0, h - p, w, dd, 0, h - p);
  state.q = p32;
  return true;
}

// Null for a kind without a step. The player then lets the duration pass and shows the picture
// with its last copy.
DzEffectStep fx_builtinstep(uint32_t kind) {
  switch (kind) {
  case FX_BARNDOOR:
    return fx_barndoor;
  case FX_CHECKERBOARD:
    return fx_checkerboard;
  case FX_DISSOLVE:
    return fx_dissolve;
  case FX_IRIS:
    return fx_iris;
  case FX_PUSH:
    return fx_push;
  case FX_REVEAL:
    return fx_reveal;
  case FX_SCROLL:
    return fx_scroll;
  case FX_SHRINK:
    return fx_shrink;
  case FX_STRETCH:
    return fx_stretch;
  case FX_VENETIAN:
    return fx_venetianblinds;
  case FX_WIPE:
    return fx_wipe;
  default:
    return nullptr;
  }
}

// ---- QuickTime ---------------------------------------------------------------

bool fx_qtbegin(uint32_t, const char *, uint32_t, DzDrawable *, DzDrawable *,
                DzDrawable *, const DzRect &) {
  return false;  // QuickTime is not available
}

bool fx_qtstep(uint32_t, uint32_t) { return true; }

void fx_qtend() {}

// ---- The player ----------------------------------------------------------------

uint32_t fx_duration(uint32_t kind, uint32_t speed) {
  // Speeds 30 to 34 divide the rate by 1 to 5; another speed leaves it whole. With a rate of 2000,
  // speed 34 gives 400, or 800 for a dissolve. The result is at least 1 because the steps divide
  // by it.
  uint32_t divisor = speed > 29 && speed <= 34 ? speed - 29 : 1;
  uint32_t d = std::max<uint32_t>(1, Dzeffectrate / divisor);
  return kind == FX_DISSOLVE ? d * 2 : d;
}

namespace {

// The device colours of the display (its own when it set them).
DzColor displaycolour(const DzColor &own, const DzColor &fallback) {
  return own.flags ? own : fallback;
}

// Draws the picture the effect ends on into the new image.
void drawfinal(DzStack *stack, DzDrawable *image, const DzRect &area,
               uint32_t which) {
  DzDrawContext *c = Dzscreen->createcontext(image, true);
  if (!c)
    return;
  // The image holds only the area, so the origin is moved to the area's corner and drawing can go
  // on using window coordinates.
  c->setorigin(area.x, area.y);
  c->setclip(area);
  c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  switch (which) {
  case FX_TOBLACK:
    c->setforeground(displaycolour(Dzscreen->black, c->getblack()));
    c->fillrect(area);
    break;
  case FX_TOWHITE:
    c->setforeground(displaycolour(Dzscreen->white, c->getwhite()));
    c->fillrect(area);
    break;
  case FX_TOGRAY:
    c->setforeground(displaycolour(Dzscreen->gray, c->getgray()));
    c->fillrect(area);
    break;
  default:
    // The current card's picture; inverse combines it with what the
    // window shows by the reverse ink.
    if (DzCard *card = stack->getcurcard()) {
      if (which == FX_TOINVERSE) {
        c->setfunction(10);
        c->beginlayer(true);
        card->draw(c, area, false);
        c->endlayer();
      } else {
        card->draw(c, area, false);
      }
    }
    break;
  }
  Dzscreen->freecontext(c);
}

// Waits with events dispatched; true when the user interrupted.
bool pause(double seconds) { return Dzscreen->wait(seconds, true, false); }

}  // namespace

bool fx_play(DzStack *stack, const DzRect &callerarea) {
  // The queue is detached before anything runs. Effects queued during the waits, which dispatch
  // events, start a new list, and this one belongs to the player, which frees it on both ways out.
  DzQueuedEffect *queue = Dzvisualeffects;
  Dzvisualeffects = nullptr;
  DzDrawable *window = stack ? stack->getwindow() : nullptr;
  if (!window) {
    fx_freeeffects(queue);
    return false;
  }
  DzRect card = stack->getcurcard() ? stack->getcurcard()->getrect()
                                    : callerarea;
  int32_t x0 = std::max(card.x, callerarea.x),
          y0 = std::max(card.y, callerarea.y);
  // The edges are computed in 32 bits and a negative size becomes 0, so a card and a caller's area
  // that don't meet give an empty area, at which the loop stops.
  int32_t x1 = std::min(card.x + card.width, callerarea.x + callerarea.width);
  int32_t y1 = std::min(card.y + card.height, callerarea.y + callerarea.height);
  DzRect area;
  area.x = (int16_t)x0;
  area.y = (int16_t)y0;
  area.width = (uint16_t)std::max(0, x1 - x0);
  area.height = (uint16_t)std::max(0, y1 - y0);
  bool interrupted = false;
  bool locked = Dzlockmessages;
  Dzlockmessages = true;
  Dzlockscreen++;
  DzDrawable *oldimage = nullptr, *newimage = nullptr;
  for (DzQueuedEffect *fx = queue; fx; fx = fx->next) {
    uint32_t kind = fx->kind;
    if (kind != FX_PLAIN) {
      if (area.width == 0 || area.height == 0)
        break;
      // The two images are made when an effect first needs them and serve the rest of the queue.
      // Leaving the loop by break still passes the clean-up below.
      if (!oldimage)
        oldimage = Dzscreen->createpixmap(area.width, area.height, 32, false);
      if (!newimage)
        newimage = Dzscreen->createpixmap(area.width, area.height, 32, false);
      if (!oldimage || !newimage)
        break;
      // Copied again for each effect, so that it starts from what the previous one left in the
      // window.
      Dzscreen->copyarea(window, oldimage, 0, area.x, area.y, area.width,
                         area.height, 0, 0, 3);
      drawfinal(stack, newimage, area, fx->image);
    }
    // The effect's sound starts as it begins.
    if (fx->hassound) {
      Dzmediaservice->playeffectsound(stack, fx->sound);
      interrupted |= pause(Dzsyncrate / 1000.0);
    }
    DzEffectStep step = nullptr;
    if (kind != FX_PLAIN) {
      if (!Dzdontuseqteffects &&
          fx_qtbegin(kind, fx->name.c_str(), fx->direction, window, oldimage,
                     newimage, area))
        kind = FX_QUICKTIME;
      else
        step = fx_builtinstep(kind);
    }
    uint32_t d = fx_duration(kind, fx->speed);
    // After an interruption the remaining effects skip their animation, but their closing pictures
    // are still drawn and copied, so the window ends as it would have.
    if (!interrupted && kind != FX_PLAIN) {
      uint32_t e = 0;
      double start = 0;
      for (;;) {
        bool drew = kind == FX_QUICKTIME ? fx_qtstep(e, d)
                    : step ? step(area, window, oldimage, newimage,
                                  fx->direction, e, d)
                           : false;
        // The clock starts after the step at e = 0, so the time spent preparing isn't taken off
        // the effect.
        if (e == 0) {
          Dzscreen->flushwindow(window);
          start = sys_time();
          e = 1;
          continue;
        }
        if (e == d)
          break;
        if (drew) {
          Dzscreen->flushwindow(window);
          interrupted |= pause(0);
        } else {
          interrupted |= pause(Dzsyncrate / 1000.0);
        }
        double now = (sys_time() - start) * 1000;
        // Beyond 4e9 the milliseconds might not fit 32 bits, so the effect simply ends. Otherwise
        // e follows the clock, and slow drawing skips steps instead of lengthening the effect.
        uint32_t next = now > 4e9 ? d : (uint32_t)now;
        e = std::max(e, next);
        // e is set to exactly d on interruption or overrun, so the step gets its closing call,
        // where the scratch pixmap is freed.
        if (interrupted || e > d)
          e = d;
      }
    }
    if (kind == FX_QUICKTIME)
      fx_qtend();
    if (kind != FX_PLAIN)
      Dzscreen->copyarea(newimage, window, 0, 0, 0, area.width, area.height,
                         area.x, area.y, 3);
    Dzscreen->flushwindow(window);
  }
  if (oldimage)
    Dzscreen->freepixmap(oldimage);
  if (newimage)
    Dzscreen->freepixmap(newimage);
  fx_freeeffects(queue);
  // The message lock returns to its saved value, while the screen lock is a count and is lowered
  // by the one added above.
  Dzlockmessages = locked;
  Dzlockscreen--;
  return interrupted;
}

namespace {
class DzEffectPlayer : public DzEffectService {
public:
  bool play(DzStack *stack, const DzRect &area) override {
    return fx_play(stack, area);
  }
};
DzEffectPlayer player;
}  // namespace

// The player is a static object, so the pointer handed over stays valid while the program runs.
void effects_install() { Dzeffectservice.install(&player); }
