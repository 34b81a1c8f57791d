// Functions that describe the screens through the display: their
// rectangles, centre, depth, colours, type, name and vendor.
#ifndef DZ_FUNCTIONS_SCREEN_H
#define DZ_FUNCTIONS_SCREEN_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

extern const DzFunctionTable Dzscreenfunctions;

#endif
