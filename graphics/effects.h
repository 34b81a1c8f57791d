// Visual effects: the player that plays the queued effect requests over an
// area of a stack's window, and the built-in transitions it draws them
// with. For each effect the player captures the area as it is (the old
// image), draws the picture the effect ends on (the new image), and then
// asks the effect's step for the time elapsed, frame after frame against
// the clock, until the duration has passed; the new image then covers the
// area. Each step draws only what changed since its previous step, by
// copying rectangles of the two images into the target. There are no
// QuickTime effects and no image-filter plug-in here: effects named only
// by text wait out their duration and show their final image.
#ifndef DZ_GRAPHICS_EFFECTS_H
#define DZ_GRAPHICS_EFFECTS_H

#include <cstdint>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzStack;
struct DzDrawable;

// Kind codes of the effect words, and the directions the steps read.
enum : uint32_t {
  FX_BARNDOOR = 14,
  FX_DOOR = 15,
  FX_CHECKERBOARD = 16,
  FX_DISSOLVE = 17,
  FX_IRIS = 18,
  FX_PLAIN = 19,
  FX_PUSH = 20,
  FX_REVEAL = 21,
  FX_SCROLL = 22,
  FX_SHRINK = 23,
  FX_STRETCH = 24,
  FX_VENETIAN = 25,
  FX_BLINDS = 26,
  FX_WIPE = 27,
  FX_ZOOM = 28,
  FX_QUICKTIME = 44,
  FX_PLUGIN = 46,
};
enum : uint32_t {
  FX_CLOSE = 3,
  FX_OPEN = 4,
  FX_DOWN = 7,
  FX_LEFT = 8,
  FX_RIGHT = 9,
  FX_UP = 10,
  FX_BOTTOM = 11,
  FX_CENTER = 12,
  FX_TOP = 13,
};
// Final images.
enum : uint32_t {
  FX_TOBLACK = 37,
  FX_TOCARD = 38,
  FX_TOGRAY = 39,
  FX_TOINVERSE = 40,
  FX_TOWHITE = 41,
};

// One step of a transition over the area of the target (a window or a
// pixmap of the engine's display), the old and new images being pixmaps
// of the area's size: draws what changed since the previous step for e of
// d milliseconds (0 <= e <= d, d >= 1; e = 0 starts the effect). True when
// it drew something.
typedef bool (*DzEffectStep)(const DzRect &area, DzDrawable *target,
                             DzDrawable *oldimage, DzDrawable *newimage,
                             uint32_t direction, uint32_t e, uint32_t d);

bool fx_barndoor(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
                 uint32_t, uint32_t, uint32_t);
bool fx_checkerboard(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
                     uint32_t, uint32_t, uint32_t);
bool fx_dissolve(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
                 uint32_t, uint32_t, uint32_t);
bool fx_iris(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *, uint32_t,
             uint32_t, uint32_t);
bool fx_push(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *, uint32_t,
             uint32_t, uint32_t);
bool fx_reveal(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
               uint32_t, uint32_t, uint32_t);
bool fx_scroll(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
               uint32_t, uint32_t, uint32_t);
bool fx_shrink(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
               uint32_t, uint32_t, uint32_t);
bool fx_stretch(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
                uint32_t, uint32_t, uint32_t);
bool fx_venetianblinds(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *,
                       uint32_t, uint32_t, uint32_t);
bool fx_wipe(const DzRect &, DzDrawable *, DzDrawable *, DzDrawable *, uint32_t,
             uint32_t, uint32_t);

// The built-in step of a kind, or none (zoom, door, blinds, named effects).
DzEffectStep fx_builtinstep(uint32_t kind);

// The QuickTime effects: QuickTime is not available, so begin refuses
// every effect and the built-in of its kind runs instead.
bool fx_qtbegin(uint32_t kind, const char *name, uint32_t direction,
                DzDrawable *target, DzDrawable *oldimage, DzDrawable *newimage,
                const DzRect &area);
bool fx_qtstep(uint32_t elapsed, uint32_t duration);
void fx_qtend();

// The duration of an effect in milliseconds: effectRate divided by the
// speed's divisor (very slow 1 ... very fast 5; "very" alone as very
// slow), at least 1, doubled for a built-in dissolve.
uint32_t fx_duration(uint32_t kind, uint32_t speed);

// Plays and empties the queue over the area of the stack's window.
bool fx_play(DzStack *stack, const DzRect &area);

// Makes the player the engine's.
void effects_install();

// The effects' table holds only file-private rows (the progress of the
// effect running).
DZ_GLOBALS_DECLARE(effects, DZ_GLOBALS_NONE)

#endif
