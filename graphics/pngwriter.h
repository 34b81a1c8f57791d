// Writing a surface as a PNG file through libpng, opened on first use.
#ifndef DZ_GRAPHICS_PNGWRITER_H
#define DZ_GRAPHICS_PNGWRITER_H

#include "graphics/surface.h"

// Writes the surface's pixels (unpremultiplied, with their alpha) to the
// file as an 8-bit RGBA PNG. False when libpng cannot be had or the file
// cannot be written.
bool gfx_writepng(const char *path, const DzSurface &surface);

#endif
