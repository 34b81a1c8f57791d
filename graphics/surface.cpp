/*
 * Allocates, adopts, hands over and frees a surface's pixel memory, which is malloc'd throughout
 * so that free fits every path.
 */
#include "graphics/surface.h"

#include <cstdlib>
#include <new>

std::unique_ptr<DzSurface> DzSurface::create(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || width > MAXSIZE || height > MAXSIZE)
    return nullptr;
  size_t n = (size_t)width * (size_t)height;
  // An empty surface still asks for one word, so a null result can only mean that memory ran out.
  uint32_t *pixels = (uint32_t *)calloc(n ? n : 1, sizeof(uint32_t));
  if (pixels == nullptr)
    return nullptr;
  DzSurface *s = new (std::nothrow) DzSurface(width, height, pixels);
  if (s == nullptr)
    free(pixels);
  return std::unique_ptr<DzSurface>(s);
}

std::unique_ptr<DzSurface> DzSurface::adopt(int32_t width, int32_t height,
                                            uint32_t *pixels) {
  DzSurface *s = nullptr;
  if (width >= 0 && height >= 0 && width <= MAXSIZE && height <= MAXSIZE &&
      pixels != nullptr)
    s = new (std::nothrow) DzSurface(width, height, pixels);
  if (s == nullptr)
    free(pixels);
  return std::unique_ptr<DzSurface>(s);
}

uint32_t *DzSurface::release() {
  uint32_t *p = data;
  // With data null and both sizes 0, the destructor frees nothing and fill loops zero times.
  data = nullptr;
  w = h = 0;
  return p;
}

DzSurface::~DzSurface() { free(data); }

void DzSurface::fill(uint32_t p) {
  size_t n = (size_t)w * (size_t)h;
  for (size_t i = 0; i < n; i++)
    data[i] = p;
}
