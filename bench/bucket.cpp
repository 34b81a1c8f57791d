// The bucket fill benchmark's engine side: reads PPM pictures and fills
// the region of the colour at the top-left corner of each into a 1-bit
// bitmap, printing for each the size, the best time in milliseconds of
// REPS fills, the nanoseconds per pixel (which stay level from picture to
// picture when the fill is linear) and the pixels filled.
//   dz_bucketbench REPS FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "images/bitmapops.h"
#include "images/imageimport.h"
#include "objects/display.h"

static double now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: dz_bucketbench REPS FILE...\n");
    return 2;
  }
  int reps = atoi(argv[1]);
  DzDisplay display;
  for (int a = 2; a < argc; a++) {
    std::ifstream f(argv[a], std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f),
                               std::istreambuf_iterator<char>()};
    DzImport imp;
    if (img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp) !=
            IMG_DONE ||
        imp.image.width == 0) {
      fprintf(stderr, "dz_bucketbench: cannot read %s\n", argv[a]);
      return 1;
    }
    uint16_t w = imp.image.width, h = imp.image.height;
    DzBitmap *pic = display.createimage(32, w, h, true, 0);
    for (uint32_t y = 0; y < h; y++)
      for (uint32_t x = 0; x < w; x++)
        ((uint32_t *)(pic->data + (size_t)y * pic->bytesperrow))[x] =
            imp.image.pixels[(size_t)y * w + x];
    uint32_t colour = ((uint32_t *)pic->data)[0];
    double best = 1e30;
    size_t filled = 0;
    for (int r = 0; r < reps; r++) {
      DzBitmap *bits = display.createimage(1, w, h, true, 0);
      double t0 = now();
      bmp_bucketfill(pic, colour, bits, 0, 0);
      double t = now() - t0;
      if (t < best)
        best = t;
      filled = 0;
      for (size_t i = 0; i < (size_t)bits->bytesperrow * h; i++)
        filled += (size_t)__builtin_popcount(bits->data[i]);
      display.destroyimage(bits);
    }
    printf("%ux%u %.1f %.2f %zu\n", w, h, best, best * 1e6 / ((double)w * h),
           filled);
    display.destroyimage(pic);
  }
  return 0;
}
