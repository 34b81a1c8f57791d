/*
 * Turns pixel and coverage buffers into PNG files and back for the drawing tests. The two writers
 * enlarge their input into a packed byte buffer and pass it to one libpng helper, while the reader
 * converts any PNG to premultiplied ARGB. The dump and compare functions build on these and put
 * their pictures in the folder that testpng_folder picks. That folder is the only state shared
 * between calls.
 */
#include "pngdump.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string testpng_folder() {
  for (const char *name : {"DZ_TEST_PICTURES", "DZ_TEST_WORK"}) {
    const char *env = getenv(name);
    // A variable set to an empty string counts as unset.
    if (env != nullptr && *env != '\0') {
      // The result is ignored because the folder may well exist already; missing parent folders
      // are not made.
      mkdir(env, 0777);
      return env;
    }
  }
  // never the working directory (a run from the sources would leave the
  // pictures there): a folder of this run's own
  static std::string made;
  // The name is kept for the whole run, so pictures from all tests land in the same folder.
  if (made.empty()) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") +
                          "/dz-test-pictures.XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(&pattern[0]) != nullptr) {
      made = pattern;
    } else {
      fprintf(stderr, "no folder for the test pictures in %s\n",
              tmp && *tmp ? tmp : "/tmp");
      // Writes into this missing folder fail and return false, and since the name is not empty,
      // later calls don't try again.
      made = "/nonexistent/dz-test-pictures";
    }
  }
  return made;
}

static bool writeimage(const std::string &path, uint32_t format,
                       const std::vector<uint8_t> &bytes, int width,
                       int height) {
  png_image image;
  // libpng's simplified interface needs the structure zeroed and its version set before the first
  // call.
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // The row stride of 0 tells libpng that rows follow each other without padding, as both writers
  // lay them out.
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0,
                                    nullptr) != 0;
  png_image_free(&image);
  return ok;
}

bool testpng_writeargb(const std::string &path, const uint32_t *pixels,
                       int width, int height, int stride, int scale) {
  // The cast comes first so that the whole product is computed in size_t rather than int.
  std::vector<uint8_t> bytes((size_t)width * scale * height * scale * 4);
  uint8_t *o = bytes.data();
  for (int y = 0; y < height * scale; y++)
    for (int x = 0; x < width * scale; x++) {
      // The stride is in bytes, so the row is found through a char pointer; dividing by scale
      // repeats each source pixel.
      uint32_t p =
          ((const uint32_t *)((const char *)pixels +
                              (size_t)(y / scale) * stride))[x / scale];
      uint32_t a = p >> 24;
      for (int shift : {16, 8, 0}) {
        // PNG stores colours not multiplied by alpha, so alpha is divided out: 64 at alpha 128
        // gives 64 x 255 / 128 = 127. Alpha 0 gives 0 without dividing, and a colour above its
        // alpha is held to 255.
        uint32_t c = (p >> shift) & 0xff;
        *o++ = (uint8_t)(a == 0 ? 0 : c * 255 / a > 255 ? 255 : c * 255 / a);
      }
      *o++ = (uint8_t)a;
    }
  return writeimage(path, PNG_FORMAT_RGBA, bytes, width * scale,
                    height * scale);
}

bool testpng_readargb(const std::string &path, std::vector<uint32_t> &pixels,
                      int &width, int &height) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts grey
  // or palette files to four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The caller's size and pixels change only from here on, after the whole picture has been read.
  width = image.width;
  height = image.height;
  pixels.resize((size_t)width * height);
  for (size_t i = 0; i < pixels.size(); i++) {
    const uint8_t *b = &bytes[i * 4];
    uint32_t a = b[3];
    // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128. Opaque colours stay
    // as they are.
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    pixels[i] = a << 24 | pre(b[0]) << 16 | pre(b[1]) << 8 | pre(b[2]);
  }
  return true;
}

bool testpng_writegray(const std::string &path, const uint8_t *values,
                       int width, int height, int scale) {
  // One byte per pixel; the input rows are taken as packed, with no stride.
  std::vector<uint8_t> bytes((size_t)width * scale * height * scale);
  for (int y = 0; y < height * scale; y++)
    for (int x = 0; x < width * scale; x++)
      bytes[(size_t)y * width * scale + x] =
          values[(size_t)(y / scale) * width + x / scale];
  return writeimage(path, PNG_FORMAT_GRAY, bytes, width * scale,
                    height * scale);
}

std::string testpng_dumpcoverage(const std::string &name, const uint8_t *got,
                                 const uint8_t *want, int width, int height,
                                 int scale) {
  std::string base = testpng_folder() + "/" + name;
  testpng_writegray(base + "-got.png", got, width, height, scale);
  testpng_writegray(base + "-want.png", want, width, height, scale);
  std::vector<uint32_t> diff((size_t)width * height);
  for (size_t i = 0; i < diff.size(); i++) {
    int d = (int)got[i] - (int)want[i];
    // Multiplying by 8 makes small differences visible: 3 shows as 24, and from 32 up the value is
    // held to 255. Equal pixels come out black.
    uint32_t v = (uint32_t)(d < 0 ? -d : d) * 8;
    if (v > 255)
      v = 255;
    diff[i] = 0xff000000 | (d > 0 ? v << 16 : v);
  }
  testpng_writeargb(base + "-diff.png", diff.data(), width, height, width * 4,
                    scale);
  return base + "-got.png";
}

int testpng_compareargb(const std::string &golden, const std::string &name,
                        const uint32_t *pixels, int width, int height,
                        int stride) {
  std::string got = testpng_folder() + "/" + name + "-got.png";
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  // The drawn picture is still written here, so that a missing or wrongly sized golden can be
  // looked at beside it.
  if (!testpng_readargb(golden, want, w, h) || w != width || h != height) {
    testpng_writeargb(got, pixels, width, height, stride);
    return -1;
  }
  std::vector<uint32_t> diff(want.size());
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t g =
          ((const uint32_t *)((const char *)pixels + (size_t)y * stride))[x];
      // The match is exact, alpha included, with no tolerance for rounding.
      bool same = g == want[(size_t)y * w + x];
      diff[(size_t)y * w + x] = same ? 0xff000000 : 0xffff0000;
      bad += !same;
    }
  // A full match writes no pictures.
  if (bad) {
    testpng_writeargb(got, pixels, width, height, stride);
    testpng_writeargb(testpng_folder() + "/" + name + "-diff.png", diff.data(),
                      w, h, w * 4);
  }
  return bad;
}
