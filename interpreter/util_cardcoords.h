// Card coordinates: the snap to the grid while it is on, and a card's
// rectangle on the screen.
#ifndef DZ_INTERPRETER_UTIL_CARDCOORDS_H
#define DZ_INTERPRETER_UTIL_CARDCOORDS_H

#include <cstdint>

#include "interpreter/types.h"

class DzStack;

// The coordinate on the nearest grid line while the grid is on
// (gridSize * ((c + gridSize / 2) / gridSize)), else unchanged.
int32_t util_snap_to_grid(int32_t c);
// A rectangle of a card of the stack in screen coordinates: moved by the
// stack window's position, less its vertical (menu-bar) scroll.
DzRect util_card_rect_to_global(DzStack *stack, const DzRect &rect);

#endif
