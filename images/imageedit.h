// The image editing commands: flip, rotate and crop of an image's whole
// picture, or of the paint selection when no image is named.
#ifndef DZ_IMAGES_IMAGEEDIT_H
#define DZ_IMAGES_IMAGEEDIT_H

#include <cstdint>

#include "interpreter/types.h"

class DzImage;

// Mirrors the picture (1 left to right, 2 top to bottom). With no image,
// the paint selection's pixels when an image holds one; false when nothing
// was flipped.
bool imgedit_flip(DzImage *image, uint16_t direction);
// Turns the picture counter-clockwise by 1-359 degrees: quarter turns move
// pixels exactly, other angles shear with soft edges. The picture grows to
// hold the result (centred, the rest transparent), unless the image keeps
// its rect (lockLocation), when the result is centred and cut to it.
bool imgedit_rotate(DzImage *image, int32_t degrees);
// The picture cut or extended to the rect (card coordinates): pixels keep
// their place on the card, new ones are transparent white; the rect moves
// there and a hot spot at the centre stays at the centre.
bool imgedit_crop(DzImage *image, const DzRect &r);

#endif
