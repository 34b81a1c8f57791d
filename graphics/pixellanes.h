// Pixels as two 16-bit lanes: a word 0xAARRGGBB split into the lanes
// red/blue and alpha/green, each channel in the low byte of its lane, so
// that one multiply serves two channels. Shared by the inks and the span
// painters.
#ifndef DZ_GRAPHICS_PIXELLANES_H
#define DZ_GRAPHICS_PIXELLANES_H

#include <cstdint>

constexpr uint32_t GFX_LANES = 0x00ff00ff;

// div255 of both 16-bit lanes of x (each at most 65025).
inline uint32_t gfx_div255lanes(uint32_t x) {
  x += 0x00800080;
  return ((x + ((x >> 8) & GFX_LANES)) >> 8) & GFX_LANES;
}

// div255(p x f) of every channel of p.
inline uint32_t gfx_scalelanes(uint32_t p, uint32_t f) {
  return gfx_div255lanes((p & GFX_LANES) * f) |
         gfx_div255lanes(((p >> 8) & GFX_LANES) * f) << 8;
}

#endif
