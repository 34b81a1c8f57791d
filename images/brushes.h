// The shapes of the brush, eraser and spray, and the fills the paint tools
// take from the paint settings (brush colour or pattern, pen colour or
// pattern).
#ifndef DZ_IMAGES_BRUSHES_H
#define DZ_IMAGES_BRUSHES_H

#include <cstdint>

#include "images/bitmapops.h"
#include "platform/globaltable.h"

class DzDrawContext;
class DzImage;

// The shape of the tool (brush, eraser or spray): made from the mask of
// the image that the brush, eraser or spray property names when a stack
// holds one, else the engine's own (a round brush of 8 pixels, a square
// eraser of 16, a spray of scattered dots in 16).
const DzBrushShape &brush_shape(uint16_t tool);
// Makes the cursors of the brush, eraser and spray (built-in cursors 2, 4
// and 3) from their shapes, again when a shape or the display's table
// changed.
void brush_cursors();
// A spray's stamp: the shape's dots at (x, y), a different part of them
// at each stamp, so that the spray builds up.
void brush_spray(DzBitmap *stroke, int32_t x, int32_t y,
                 const DzBrushShape &shape);
// Sets the context to the pen (the pen colour, or the pen pattern) or the
// brush (the brush colour, or the brush pattern).
void brush_setfill(DzDrawContext *dc, bool pen);
// The brush's pixel at (x, y) of the picture: its colour, or the pattern's
// pixel there.
uint32_t brush_pixel(int32_t x, int32_t y);
// The image of the id in the default stack or the stacks in use, or none.
DzImage *brush_findimage(uint32_t id);
// Forgets the shapes and patterns made, so that they are made again from
// the current settings.
void brush_reset();

// The brushes' table holds only file-private rows (the shapes and
// patterns made).
DZ_GLOBALS_DECLARE(brushes, DZ_GLOBALS_NONE)

#endif
