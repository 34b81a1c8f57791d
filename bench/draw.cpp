// The drawing benchmark's engine side: fills and strokes the scene of
// drawscene.h with the engine's rasteriser and solid painter, then draws
// the mixed shapes and text runs of drawmixed.h through the pixel drawing
// context into a window-sized surface, and prints the milliseconds of the
// polygons, the curved paths, the shapes and the text. With file names it
// also writes the two pictures (PNG), to compare with the cairo twin's.
//   dz_drawbench [picture.png [mixed.png]]
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/path.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/rasterizer.h"
#include "graphics/spanpainter.h"
#include "graphics/surface.h"
#include "objects/fonts.h"

extern "C" {
#include "drawmixed.h"
#include "drawscene.h"
}

// The path of one shape of the scene.
static DzPath *shapepath(const scene &s, const scene_shape &sh) {
  DzPath *path = gfx_newpath(sh.nops, 32);
  // Without a path there is nothing to write to, so the null goes straight back to the caller.
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  // A point takes two ints, hence the doubling. From here p moves on by what each operation uses:
  // 2 ints for a move or a line, 4 for a quad, 6 for a cubic and none for a close. The coordinates
  // stay in 1/256 pixel, while the cairo twin divides them by 256.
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
  // The clock runs over the building and releasing of each path as well as its filling and
  // stroking.
  auto start = std::chrono::steady_clock::now();
  for (int i = first; i < last; i++) {
    const scene_shape &sh = s.shapes[i];
    DzPath *path = shapepath(s, sh);
    // The colour is given to the painter when it is set up, so the one painter is set up again
    // between the fill and the stroke. The stroke comes second and lies over the edge of the fill.
    gfx_initsolidpainter(painter, surface.pixels(), surface.stride(), 0, 0,
                         sh.fill);
    gfx_fillpath(path, &painter, clip, GFX_EVENODD);
    gfx_initsolidpainter(painter, surface.pixels(), surface.stride(), 0, 0,
                         sh.stroke);
    gfx_strokepath(path, &painter, clip, sh.width);
    // The same path serves both the fill and the stroke, so it can be released only after the two.
    gfx_releasepath(path);
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Widens a 0xRRGGBB colour to 16 bits a channel. Multiplying by 257 repeats the byte in both
// halves, so 0x80 becomes 0x8080 and 0xff becomes 0xffff, the full range.
static DzColor rgb(uint32_t c) {
  DzColor colour;
  colour.red = (uint16_t)((c >> 16 & 0xff) * 257);
  colour.green = (uint16_t)((c >> 8 & 0xff) * 257);
  colour.blue = (uint16_t)((c & 0xff) * 257);
  colour.flags = DZ_COLOR_RGB;
  return colour;
}

// Draws the mixed shapes through the context; the milliseconds taken.
// With DZ_DRAWBENCH_KINDS set, the milliseconds of each kind of shape,
// plain and anti-aliased, go to standard error.
static double drawshapes(const mixed_shape *shapes, DzDrawContext &c) {
  c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  bool bykind = getenv("DZ_DRAWBENCH_KINDS") != nullptr;
  // Indexed by the kind of shape, then 0 for plain and 1 for anti-aliased.
  double kinds[MIXED_KINDS][2] = {};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < MIXED_SHAPES; i++) {
    const mixed_shape &s = shapes[i];
    // The clock is read for every shape only when the kinds are wanted. Those extra readings count
    // in the total, so compare totals only between runs with the same setting.
    auto shapestart = bykind ? std::chrono::steady_clock::now() : start;
    DzRect r;
    // The narrowing loses nothing: mixed_make keeps x + w below 1024 and y + h below 768.
    r.x = (int16_t)s.x;
    r.y = (int16_t)s.y;
    r.width = (uint16_t)s.w;
    r.height = (uint16_t)s.h;
    c.setquality(s.smooth != 0);
    c.setforeground(rgb(s.colour));
    c.setlineatts((uint16_t)s.width, 0, 0, 0);
    switch (s.kind) {
    case MIXED_FILLRECT:
      c.fillrect(r);
      break;
    case MIXED_FRAMERECT:
      c.drawrect(r);
      break;
    case MIXED_LINE:
      // The line runs along the diagonal of the bounds, from the top left to the bottom right.
      c.drawline(r.x, r.y, (int16_t)(s.x + s.w), (int16_t)(s.y + s.h));
      break;
    case MIXED_FILLOVAL:
      c.fillarc(r, 0, 360);
      break;
    case MIXED_FRAMEOVAL:
      c.drawarc(r, 0, 360);
      break;
    case MIXED_ROUNDRECT:
      // The cairo twin rounds these corners with arcs of radius 6, so a change here needs one
      // there.
      c.fillroundrect(r, 12);
      break;
    case MIXED_POLYGON: {
      int xs[5], ys[5];
      DzPoint p[5];
      mixed_pentagon(&s, xs, ys);
      for (int k = 0; k < 5; k++)
        p[k] = {(int16_t)xs[k], (int16_t)ys[k]};
      c.fillpolygon(p, 5);
      break;
    }
    }
    if (bykind)
      kinds[s.kind][s.smooth != 0] += std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() -
                                          shapestart)
                                          .count();
  }
  // Taken before the table is printed, so that writing to standard error is not timed.
  auto end = std::chrono::steady_clock::now();
  static const char *const names[MIXED_KINDS] = {
      "fillrect",  "framerect", "line",   "filloval",
      "frameoval", "roundrect", "polygon"};
  for (int k = 0; bykind && k < MIXED_KINDS; k++)
    fprintf(stderr, "%-10s plain %6.1f smooth %6.1f\n", names[k], kinds[k][0],
            kinds[k][1]);
  // The last shape has an odd index, 99999, and so leaves the quality on; it is turned off before
  // the text is drawn.
  c.setquality(false);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Draws the text runs through the context; the milliseconds taken (the
// fonts are loaded before).
static double drawtexts(const mixed_run *runs, DzDrawContext &c,
                        DzFontList &fonts) {
  // One font for each size, in the order of mixed_sizes, and for plain (0) and bold (1).
  DzFont *faces[4][2];
  for (int k = 0; k < 4; k++)
    for (int b = 0; b < 2; b++) {
      uint16_t size = (uint16_t)mixed_sizes[k];
      faces[k][b] = fonts.getfont(DzSlice::fromcstr("DejaVu Sans"), size,
                                  b ? 0x58 : 0x55);
    }
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < MIXED_RUNS; i++) {
    const mixed_run &t = runs[i];
    // Turns the size back into its index in mixed_sizes: 14 gives 2. Any size not named here falls
    // to index 3, so this line must change together with that list.
    int k = t.size == 9 ? 0 : t.size == 12 ? 1 : t.size == 14 ? 2 : 3;
    const char *word = mixed_words[t.word];
    c.setforeground(rgb(t.colour));
    c.drawtext((int16_t)t.x, (int16_t)t.y, word, (uint16_t)strlen(word),
               faces[k][t.bold], false);
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Writes the surface as an RGB picture without alpha, and answers whether libpng could write the
// file.
static bool writepng(const char *name, const DzSurface &surface) {
  std::vector<uint8_t> rgb((size_t)surface.width() * surface.height() * 3);
  for (int y = 0; y < surface.height(); y++)
    for (int x = 0; x < surface.width(); x++) {
      uint32_t p = surface.at(x, y);
      // Three bytes a pixel with no gap between rows: on a surface 1024 wide, pixel (2, 1) starts
      // at (1024 + 2) * 3 = 3078.
      uint8_t *o = &rgb[((size_t)y * surface.width() + x) * 3];
      o[0] = (uint8_t)(p >> 16), o[1] = (uint8_t)(p >> 8), o[2] = (uint8_t)p;
    }
  png_image image;
  // libpng's simplified interface needs the structure cleared and its version set before the first
  // call.
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = surface.width();
  image.height = surface.height();
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows are packed, as they are in the vector.
  bool ok = png_image_write_to_file(&image, name, 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok;
}

// Runs the four timed parts, prints their figures and only then writes the pictures, so a file
// that can't be written still leaves the figures printed, with an exit status of 1.
int main(int argc, char **argv) {
  // DZ_DRAWBENCH_GENERAL times the general paths without the shortcuts.
  Dzgeneralpaths = getenv("DZ_DRAWBENCH_GENERAL") != nullptr;
  scene s;
  std::unique_ptr<DzSurface> surface = DzSurface::create(SCENE_SIZE,
                                                         SCENE_SIZE);
  if (!scene_make(&s) || surface == nullptr) {
    fprintf(stderr, "dz_drawbench: out of memory\n");
    return 1;
  }
  // Both programs start from white, so that their pictures can be compared.
  surface->fill(0xffffffff);
  // The polygons are the first 10,000 shapes and the curved paths the 1,000 after them. Both go to
  // the same surface, the curves over the polygons.
  double polygons = draw(s, *surface, 0, s.npolygons);
  double curves = draw(s, *surface, s.npolygons, s.nshapes);
  std::unique_ptr<DzSurface> window = DzSurface::create(MIXED_WIDTH,
                                                        MIXED_HEIGHT);
  // The context is given a bare pointer to the window. Being declared after the window, it is
  // destroyed before it, and that order should be kept.
  std::unique_ptr<DzQuickDrawContext> context(
      window ? gfx_newsurfacecontext(window.get(), false) : nullptr);
  mixed_shape *shapes = nullptr;
  mixed_run *runs = nullptr;
  if (!context || !mixed_make(&shapes, &runs)) {
    fprintf(stderr, "dz_drawbench: out of memory\n");
    return 1;
  }
  window->fill(0xffffffff);
  DzFontList fonts;
  // The text goes over the shapes in the same window, so swapping these two calls would change the
  // second picture.
  double drawn = drawshapes(shapes, *context);
  double text = drawtexts(runs, *context, fonts);
  printf("polygons %.1f curves %.1f shapes %.1f text %.1f\n", polygons, curves,
         drawn, text);
  if (argc > 1 && !writepng(argv[1], *surface)) {
    fprintf(stderr, "dz_drawbench: can't write %s\n", argv[1]);
    return 1;
  }
  if (argc > 2 && !writepng(argv[2], *window)) {
    fprintf(stderr, "dz_drawbench: can't write %s\n", argv[2]);
    return 1;
  }
  free(shapes);
  free(runs);
  scene_free(&s);
  return 0;
}
