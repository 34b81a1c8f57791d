// A surface: a rectangle of 32-bit premultiplied ARGB pixels that owns its
// memory, rows top first, the stride a whole number of pixels. Painters,
// inks and the rasteriser work on any such memory; this record gives tests,
// benchmarks and off-screen layers one owner for it.
#ifndef DZ_GRAPHICS_SURFACE_H
#define DZ_GRAPHICS_SURFACE_H

#include <cstdint>
#include <memory>

class DzSurface {
public:
  // Largest width or height: drawing coordinates are 16-bit.
  static constexpr int32_t MAXSIZE = 32767;

  // A surface of width x height pixels, all 0 (transparent). None when a
  // size is negative or above MAXSIZE, or memory is missing.
  static std::unique_ptr<DzSurface> create(int32_t width, int32_t height);

  // A surface over pixels already made (malloc'd, width x height words),
  // which it then owns; none (the pixels freed) when a size is out of range.
  static std::unique_ptr<DzSurface> adopt(int32_t width, int32_t height,
                                          uint32_t *pixels);
  // Gives up the pixels (malloc'd) to the caller; the surface is empty.
  uint32_t *release();

  ~DzSurface();
  DzSurface(const DzSurface &) = delete;
  DzSurface &operator=(const DzSurface &) = delete;

  int32_t width() const { return w; }
  int32_t height() const { return h; }
  // Bytes from one row to the next.
  int32_t stride() const { return w * 4; }
  uint32_t *pixels() { return data; }
  const uint32_t *pixels() const { return data; }
  uint32_t *row(int32_t y) { return data + (intptr_t)y * w; }
  const uint32_t *row(int32_t y) const { return data + (intptr_t)y * w; }
  // The pixel at (x, y); both must lie inside the surface.
  uint32_t at(int32_t x, int32_t y) const { return row(y)[x]; }

  // Sets every pixel to p.
  void fill(uint32_t p);

private:
  DzSurface(int32_t width, int32_t height, uint32_t *pixels)
      : w(width), h(height), data(pixels) {}
  int32_t w, h;
  uint32_t *data;
};

#endif
