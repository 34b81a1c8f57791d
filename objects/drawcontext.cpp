/*
 * Defines the fixed black, white and grey records that the inert context answers; each 8-bit level
 * is repeated to 16 bits, 0x80 becoming 0x8080.
 */
#include "objects/drawcontext.h"

const DzColor DzDrawContext::Dzblackcolour = {0xff000000u, 0, 0, 0,
                                              DZ_COLOR_RGB};
const DzColor DzDrawContext::Dzwhitecolour = {0xffffffffu, 0xffff, 0xffff,
                                              0xffff, DZ_COLOR_RGB};
const DzColor DzDrawContext::Dzgraycolour = {0xff808080u, 0x8080, 0x8080,
                                             0x8080, DZ_COLOR_RGB};
