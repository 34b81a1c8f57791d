// The image rescaler: separable resampling through natural-end cubic
// splines. Every source row is resampled to the target width into an
// intermediate buffer, then every column of that buffer to the target
// height. Enlarging evaluates the spline; reducing averages it over each
// target sample's footprint. It is the body of the display's scaleimage
// (installed as Dzimagescaleservice, objects/services.h).
#ifndef DZ_IMAGES_RESCALE_H
#define DZ_IMAGES_RESCALE_H

#include <cstdint>

struct DzBitmap;

// Resamples source into target (same bits per pixel: 1, 8, 16 or 32;
// other sizes). Nothing happens, the target not even cleared, when a
// dimension is 0, the depths differ or the depth is another.
void img_scale(const DzBitmap *source, DzBitmap *target);

// One row or column: n samples in [0, 1] to m results in [0, 1]. p and q
// are work arrays of at least n entries.
void img_spline(const double *s, uint32_t n, double *v, uint32_t m, double *p,
                double *q);

// Installs the rescaler as the body of DzDisplay::scaleimage.
void rescale_register();

#endif
