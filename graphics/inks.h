// Inks: how a source pixel combines with the destination pixel beneath it.
// Pixels are 32-bit premultiplied ARGB words (alpha in bits 24-31). Each of
// the 50 inks has two combiners, one for destinations that carry alpha and
// one for opaque destinations; the tables hold one combine loop per
// combiner, so a loop never dispatches on the ink per pixel.
#ifndef DZ_GRAPHICS_INKS_H
#define DZ_GRAPHICS_INKS_H

#include <cstdint>

#include "objects/inknames.h"

// Key colour of the "transparent" ink: an unpremultiplied source word equal
// to it leaves the destination colour.
constexpr uint32_t Dztransparentkey = 0;

// Combines a width x height rectangle of source pixels into the destination
// in place, then mixes the result with the destination by opacity (255:
// the result as it is; 0: nothing is read or written). Strides are in bytes
// and multiples of 4.
typedef void (*DzInkCombine)(uint32_t *dst, int32_t dststride,
                             const uint32_t *src, int32_t srcstride,
                             int32_t width, int32_t height, uint8_t opacity);

// Loops by ink number for destinations that carry alpha.
extern const DzInkCombine Dzinkcombiners[Dzinkcount];
// Loops by ink number for opaque destinations.
extern const DzInkCombine Dzinkcombinersopaque[Dzinkcount];

// x / 255 rounded to the nearest integer, for 0 <= x <= 65025.
inline uint32_t gfx_div255(uint32_t x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// The colour channels of p divided by its alpha (floor(c x 255 / a), low 8
// bits), with alpha byte 0; an opaque pixel is returned as it is. Never
// called with alpha 0.
uint32_t gfx_unpremultiply(uint32_t p);

// The ink number of a name, matched without regard to case; -1 when no ink
// has that name.
int gfx_inkbyname(const char *name);

#endif
