// The image codecs benchmark's engine side: decodes a file, or encodes the
// picture of a file, through the engine's codecs as many times as asked and
// prints the best processor time of a run in milliseconds (user and system:
// steadier than the wall clock on a busy machine; reading the file and the
// check of an import are not timed). A decode writes an opaque picture into
// fresh memory, as the image's pixmap takes it.
//   dz_codecbench decode FILE [REPS]
//   dz_codecbench encode png|jpeg|gif FILE [REPS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "images/gifdecoder.h"
#include "images/gifencoder.h"
#include "images/imageimport.h"
#include "images/jpegcodec.h"
#include "images/pngcodec.h"

static double now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The picture of a file, decoded as a script would see it.
static bool decode(const std::vector<uint8_t> &bytes, DzDecodedImage &image) {
  DzImport imp;
  if (img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp) != IMG_DONE)
    return false;
  if (imp.stored.empty()) {
    image = std::move(imp.image);
    return true;
  }
  return img_decodestored(imp.format, imp.stored.data(), imp.stored.size(),
                          IMG_SCREENGAMMA, image) == IMG_DONE;
}

// Fresh memory for each decode, as the display gives an image's pixmap.
class FreshPixels : public DzPixelSink {
public:
  ~FreshPixels() override { free(words); }
  uint32_t *take(uint32_t width, uint32_t height) override {
    free(words);
    words = (uint32_t *)malloc((size_t)width * height * 4);
    return words;
  }

private:
  uint32_t *words = nullptr;
};

// The stored form of an import decoded as the image decodes it to show it.
static int decodestored(const DzImport &imp, DzDecodedImage &image) {
  FreshPixels sink;
  const uint8_t *data = imp.stored.data();
  size_t size = imp.stored.size();
  switch (imp.format) {
  case IMG_PNG:
    return img_decodepng(data, size, IMG_SCREENGAMMA, image, sink);
  case IMG_JPEG:
    return img_decodejpeg(data, size, image, sink);
  case IMG_GIF:
    return img_decodegif(data, size, image, sink);
  default:
    return IMG_FAILED;
  }
}

int main(int argc, char **argv) {
  bool encoding = argc >= 4 && strcmp(argv[1], "encode") == 0;
  if (argc < 3 || (!encoding && strcmp(argv[1], "decode") != 0)) {
    fprintf(stderr, "usage: dz_codecbench decode FILE [REPS]\n"
                    "       dz_codecbench encode png|jpeg|gif FILE [REPS]\n");
    return 2;
  }
  const char *file = argv[encoding ? 3 : 2];
  int reps = argc > (encoding ? 4 : 3) ? atoi(argv[encoding ? 4 : 3]) : 3;
  std::ifstream f(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f),
                             std::istreambuf_iterator<char>()};
  DzDecodedImage image;
  if (!decode(bytes, image)) {
    fprintf(stderr, "dz_codecbench: cannot read %s\n", file);
    return 1;
  }
  DzImport imp;
  if (img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp) != IMG_DONE) {
    fprintf(stderr, "dz_codecbench: cannot read %s\n", file);
    return 1;
  }
  double best = 1e30;
  size_t size = 0;
  for (int r = 0; r < reps; r++) {
    double start = now();
    if (encoding) {
      std::vector<uint8_t> out;
      if (strcmp(argv[2], "png") == 0)
        size = img_encodepng(image, IMG_SCREENGAMMA, out);
      else if (strcmp(argv[2], "jpeg") == 0)
        size = img_encodejpeg(image, 75, out);
      else
        size = img_encodegif(image, true, out);
    } else {
      DzDecodedImage again;
      if (imp.stored.empty())
        decode(bytes, again);
      else
        decodestored(imp, again);
      size = (size_t)again.width * again.height;
    }
    double t = now() - start;
    best = t < best ? t : best;
  }
  printf("%.1f %zu\n", best, size);
  return 0;
}
