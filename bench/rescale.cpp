// The image rescaler benchmark's engine side: reads a PPM picture, then
// resamples it to a smaller size and back to its own with the spline
// rescaler ("best" resizeQuality) as many times as asked, and prints the
// best time in milliseconds of the two together (reading is not timed)
// and the down and up times of that run.
//   dz_rescalebench FILE WIDTH HEIGHT [REPS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "images/imageimport.h"
#include "images/rescale.h"
#include "objects/display.h"

static double now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: dz_rescalebench FILE WIDTH HEIGHT [REPS]\n");
    return 2;
  }
  int reps = argc > 4 ? atoi(argv[4]) : 3;
  std::ifstream f(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f),
                             std::istreambuf_iterator<char>()};
  DzImport imp;
  if (img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp) != IMG_DONE ||
      imp.image.width == 0) {
    fprintf(stderr, "dz_rescalebench: cannot read %s\n", argv[1]);
    return 1;
  }
  DzDisplay display;
  uint16_t w = imp.image.width, h = imp.image.height;
  uint16_t sw = (uint16_t)atoi(argv[2]), sh = (uint16_t)atoi(argv[3]);
  DzBitmap *full = display.createimage(32, w, h, true, 0);
  DzBitmap *small = display.createimage(32, sw, sh, true, 0);
  DzBitmap *back = display.createimage(32, w, h, true, 0);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++)
      ((uint32_t *)(full->data + (size_t)y * full->bytesperrow))[x] =
          imp.image.pixels[(size_t)y * w + x];
  double best = 1e30, down = 0, up = 0;
  for (int r = 0; r < reps; r++) {
    double t0 = now();
    img_scale(full, small);
    double t1 = now();
    img_scale(small, back);
    double t2 = now();
    if (t2 - t0 < best) {
      best = t2 - t0;
      down = t1 - t0;
      up = t2 - t1;
    }
  }
  printf("%.1f %.1f %.1f\n", best, down, up);
  display.destroyimage(full);
  display.destroyimage(small);
  display.destroyimage(back);
  return 0;
}
