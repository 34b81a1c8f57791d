// Transfer modes: how the display copies an area between windows and
// pixmaps. An ink (0-25) names a mode; the eight boolean modes treat black
// as the ink and white as the paper (a 1-bit pixel 1 is black), and the
// arithmetic ones (blend to adMin) are the inks of the same name. On 32-bit
// pixels every mode is carried out by the ink that gives its result, so one
// set of combine loops serves inks and copies.
#ifndef DZ_GRAPHICS_TRANSFERMODES_H
#define DZ_GRAPHICS_TRANSFERMODES_H

#include <cstdint>

enum DzTransferMode : uint16_t {
  TM_SRC_COPY = 0,
  TM_SRC_OR = 1,
  TM_SRC_XOR = 2,
  TM_SRC_BIC = 3,
  TM_NOT_SRC_COPY = 4,
  TM_NOT_SRC_OR = 5,
  TM_NOT_SRC_XOR = 6,
  TM_NOT_SRC_BIC = 7,
  TM_BLEND = 32,
  TM_ADD_PIN = 33,
  TM_ADD_OVER = 34,
  TM_SUB_PIN = 35,
  TM_TRANSPARENT = 36,
  TM_ADD_MAX = 37,
  TM_SUB_OVER = 38,
  TM_AD_MIN = 39,
};

// The mode an ink copies with; inks above 25 have none and answer
// srcCopy.
DzTransferMode gfx_inkmode(uint16_t ink);

// The ink whose combine loop gives the mode's result on 32-bit pixels.
int gfx_modeink(DzTransferMode mode);

// Combines a rectangle of 32-bit source pixels into the destination by the
// mode (strides in bytes). Source and destination must not overlap.
void gfx_transfer32(uint32_t *dst, int32_t dststride, const uint32_t *src,
                    int32_t srcstride, int32_t width, int32_t height,
                    DzTransferMode mode);

// One 1-bit pixel of the destination after the mode (s and d are 0 or 1,
// 1 black). The arithmetic modes copy the source.
uint8_t gfx_transfer1(DzTransferMode mode, uint8_t s, uint8_t d);

#endif
