// PICT pictures played into a drawing context: the opcodes of version 1
// and 2 pictures (lines, rectangles, rounded rectangles, ovals, arcs,
// polygons, regions by their bounds, text, colours and pen, and the
// packed and direct pixel images) become the context's own operations.
#ifndef DZ_GRAPHICS_PICTPLAYER_H
#define DZ_GRAPHICS_PICTPLAYER_H

#include <cstddef>
#include <cstdint>

#include "interpreter/types.h"

class DzDrawContext;

// Plays the picture picture[0..size) (its 10-byte size and frame first)
// with its frame mapped onto dest, nothing drawn outside clip. A damaged
// picture draws what comes before the damage; nothing is read beyond
// size. The context's clip, ink and line attributes are as before
// afterwards; its colours and fill style are left solid black on white.
void gfx_playpicture(DzDrawContext *dc, const uint8_t *picture, size_t size,
                     const DzRect &dest, const DzRect &clip);

#endif
