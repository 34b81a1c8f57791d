#include "graphics/transfermodes.h"

#include "graphics/inks.h"

// The mode of each ink 0-25.
static const DzTransferMode inkmodes[26] = {
    TM_SRC_XOR,      TM_NOT_SRC_BIC, TM_SRC_COPY,    TM_SRC_COPY,
    TM_SRC_BIC,      TM_NOT_SRC_XOR, TM_SRC_XOR,     TM_SRC_OR,
    TM_SRC_COPY,     TM_NOT_SRC_XOR, TM_SRC_XOR,     TM_SRC_OR,
    TM_NOT_SRC_COPY, TM_NOT_SRC_OR,  TM_SRC_COPY,    TM_NOT_SRC_XOR,
    TM_SRC_BIC,      TM_NOT_SRC_BIC, TM_BLEND,       TM_ADD_PIN,
    TM_ADD_OVER,     TM_SUB_PIN,     TM_TRANSPARENT, TM_ADD_MAX,
    TM_SUB_OVER,     TM_AD_MIN,
};

DzTransferMode gfx_inkmode(uint16_t ink) {
  return ink < 26 ? inkmodes[ink] : TM_SRC_COPY;
}

// With black the ink, a boolean mode on "blackness" is the complementary
// operation on channel values (white 255): srcOr keeps the darker bits, so
// it is the and of the values, and so on.
int gfx_modeink(DzTransferMode mode) {
  switch (mode) {
  case TM_SRC_COPY:
    return 3;  // srcCopy
  case TM_SRC_OR:
    return 1;  // srcAnd
  case TM_SRC_XOR:
    return 9;  // notSrcXor
  case TM_SRC_BIC:
    return 13;  // notSrcOr
  case TM_NOT_SRC_COPY:
    return 12;  // notSrcCopy
  case TM_NOT_SRC_OR:
    return 4;  // notSrcAnd
  case TM_NOT_SRC_XOR:
    return 6;  // srcXor
  case TM_NOT_SRC_BIC:
    return 7;  // srcOr
  default:
    // blend .. adMin are the inks 18 .. 25 of the same names
    return mode >= TM_BLEND && mode <= TM_AD_MIN ? 18 + (mode - TM_BLEND) : 3;
  }
}

void gfx_transfer32(uint32_t *dst, int32_t dststride, const uint32_t *src,
                    int32_t srcstride, int32_t width, int32_t height,
                    DzTransferMode mode) {
  if (width <= 0 || height <= 0)
    return;
  Dzinkcombiners[gfx_modeink(mode)](dst, dststride, src, srcstride, width,
                                    height, 255);
}

uint8_t gfx_transfer1(DzTransferMode mode, uint8_t s, uint8_t d) {
  switch (mode) {
  case TM_SRC_OR:
    return s | d;
  case TM_SRC_XOR:
    return s ^ d;
  case TM_SRC_BIC:
    return d & (s ^ 1);
  case TM_NOT_SRC_COPY:
    return s ^ 1;
  case TM_NOT_SRC_OR:
    return (s ^ 1) | d;
  case TM_NOT_SRC_XOR:
    return (s ^ 1) ^ d;
  case TM_NOT_SRC_BIC:
    return d & s;
  default:
    return s;
  }
}
