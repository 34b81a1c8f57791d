// Pixel algorithms of the paint tools and the image editing commands, on
// bitmaps of the display (1, 8 or 32 bits per pixel): the run of equal
// pixels around a point, the bucket's flood fill into a 1-bit bitmap,
// stamping a brush shape, mirroring, quarter turns and rotation by any
// angle with three shears.
#ifndef DZ_IMAGES_BITMAPOPS_H
#define DZ_IMAGES_BITMAPOPS_H

#include <cstdint>
#include <vector>

struct DzBitmap;

// A 1-bit shape of the brush, eraser or spray: rows of bytesperrow bytes,
// leftmost pixel in the most significant bit; the hot spot is 1-based.
struct DzBrushShape {
  std::vector<uint8_t> bits;
  uint16_t width = 0, height = 0;
  uint16_t bytesperrow = 0;
  int16_t xhot = 1, yhot = 1;
};

// The run of pixels of the value around (x, y) in row y: false (left =
// right = x) when the point is outside or the pixel has another value.
bool bmp_findspan(const DzBitmap *bitmap, uint32_t value, int32_t x, int32_t y,
                  int32_t &left, int32_t &right);
// Sets bits left..right of row y of a 1-bit bitmap.
void bmp_fillspan(DzBitmap *bits, int32_t left, int32_t right, int32_t y);
// Sets in the 1-bit destination (the source's size) the bits of the
// 4-connected region of pixels of the value that holds (x, y). Every pixel
// is looked at a bounded number of times, so the time grows with the area.
void bmp_bucketfill(const DzBitmap *source, uint32_t value, DzBitmap *dest,
                    int32_t x, int32_t y);
// ORs the shape into the 1-bit destination with its hot spot at (x, y);
// what falls outside is cut off.
void bmp_stampbrush(DzBitmap *dest, int32_t x, int32_t y,
                    const DzBrushShape &shape);
// A new bitmap mirrored left to right (horizontal) or top to bottom.
DzBitmap *bmp_flip(const DzBitmap *bitmap, bool horizontal);
// A new bitmap turned by the angle in degrees, counter-clockwise on the
// screen: quarter turns move pixels exactly, the rest is sheared three
// times, with colours carried between neighbours on 32-bit bitmaps; new
// pixels get the fill value. The bitmap given itself for angle 0 (and any
// remainder 0 after the quarter turns); none when a bitmap cannot be made.
DzBitmap *bmp_rotate(DzBitmap *bitmap, double angle, uint32_t fill);
DzBitmap *bmp_shearrotate(DzBitmap *bitmap, double angle, uint32_t fill);
// One row (column) of the source into the destination moved by whole +
// fraction pixels.
void bmp_shearrow(const DzBitmap *source, DzBitmap *dest, int32_t row,
                  int32_t whole, double fraction, uint32_t fill);
void bmp_shearcolumn(const DzBitmap *source, DzBitmap *dest, int32_t column,
                     int32_t whole, double fraction, uint32_t fill);

#endif
