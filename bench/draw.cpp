// The drawing benchmark's engine side: fills and strokes the scene of
// drawscene.h with the engine's rasteriser and solid painter, and prints
// the milliseconds of the polygons and of the curved paths. With a file
// name it also writes the picture (PNG), to compare with the cairo twin's.
//   dz_drawbench [picture.png]
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/path.h"
#include "graphics/rasterizer.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"

extern "C" {
#include "drawscene.h"
}

// The path of one shape of the scene.
static DzPath *shapepath(const scene &s, const scene_shape &sh) {
  DzPath *path = gfx_newpath(sh.nops, 32);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  const int32_t *p = s.points + 2 * sh.firstpoint;
  for (int i = 0; i < sh.nops; i++) {
    switch (s.ops[sh.firstop + i]) {
    case SCENE_MOVE:
      w.move(p[0], p[1]), p += 2;
      break;
    case SCENE_LINE:
      w.line(p[0], p[1]), p += 2;
      break;
    case SCENE_QUAD:
      w.quad(p[0], p[1], p[2], p[3]), p += 4;
      break;
    case SCENE_CUBIC:
      w.cubic(p[0], p[1], p[2], p[3], p[4], p[5]), p += 6;
      break;
    case SCENE_CLOSE:
      w.close();
      break;
    }
  }
  w.end();
  return path;
}

// Draws shapes [first, last) and answers the milliseconds taken.
static double draw(const scene &s, DzSurface &surface, int first, int last) {
  DzRect clip;
  clip.width = (uint16_t)surface.width();
  clip.height = (uint16_t)surface.height();
  DzSolidPainter painter;
  auto start = std::chrono::steady_clock::now();
  for (int i = first; i < last; i++) {
    const scene_shape &sh = s.shapes[i];
    DzPath *path = shapepath(s, sh);
    gfx_initsolidpainter(painter, surface.pixels(), surface.stride(), 0, 0,
                         sh.fill);
    gfx_fillpath(path, &painter, clip, GFX_EVENODD);
    gfx_initsolidpainter(painter, surface.pixels(), surface.stride(), 0, 0,
                         sh.stroke);
    gfx_strokepath(path, &painter, clip, sh.width);
    gfx_releasepath(path);
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

static bool writepng(const char *name, const DzSurface &surface) {
  std::vector<uint8_t> rgb((size_t)surface.width() * surface.height() * 3);
  for (int y = 0; y < surface.height(); y++)
    for (int x = 0; x < surface.width(); x++) {
      uint32_t p = surface.at(x, y);
      uint8_t *o = &rgb[((size_t)y * surface.width() + x) * 3];
      o[0] = (uint8_t)(p >> 16), o[1] = (uint8_t)(p >> 8), o[2] = (uint8_t)p;
    }
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = surface.width();
  image.height = surface.height();
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_file(&image, name, 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok;
}

int main(int argc, char **argv) {
  scene s;
  std::unique_ptr<DzSurface> surface = DzSurface::create(SCENE_SIZE,
                                                         SCENE_SIZE);
  if (!scene_make(&s) || surface == nullptr) {
    fprintf(stderr, "dz_drawbench: out of memory\n");
    return 1;
  }
  surface->fill(0xffffffff);
  double polygons = draw(s, *surface, 0, s.npolygons);
  double curves = draw(s, *surface, s.npolygons, s.nshapes);
  printf("polygons %.1f curves %.1f\n", polygons, curves);
  if (argc > 1 && !writepng(argv[1], *surface)) {
    fprintf(stderr, "dz_drawbench: can't write %s\n", argv[1]);
    return 1;
  }
  scene_free(&s);
  return 0;
}
