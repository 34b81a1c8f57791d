// The image codecs against outside test suites (PngSuite, the BMP Suite, a
// GIF animation suite with its expected frames, Pillow's awkward files):
// every good file decodes to the pixels Pillow gives, every bad one is
// refused without harm.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "images/imageimport.h"

namespace {

const std::string SUITES = std::string(DZ_TEST_DATA) + "/images/";

std::vector<uint8_t> readfile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The files of a folder whose names end in the suffix, sorted.
std::vector<std::string> listfiles(const std::string &dir,
                                   const std::string &suffix) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (e->d_type == DT_REG && n.size() > suffix.size() &&
          n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(dir + n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A picture as Pillow reads it: premultiplied words, or none.
struct Reference {
  bool found = false;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Pillow's pictures of the files ("name#k" for frame k), in one run.
std::vector<Reference> pillow(const std::vector<std::string> &files) {
  char dir[] = "/tmp/dz-pillow-XXXXXX";
  std::vector<Reference> refs(files.size());
  if (mkdtemp(dir) == nullptr)
    return refs;
  std::string cmd = "/usr/bin/python3 " + std::string(DZ_TEST_DATA) +
                    "/../unit/images/pillow.py " + dir;
  for (const std::string &f : files)
    cmd += " '" + f + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
  for (size_t n = 0; n < files.size(); n++) {
    std::string path = std::string(dir) + "/" + std::to_string(n) + ".rgba";
    std::vector<uint8_t> b = readfile(path);
    unlink(path.c_str());
    unsigned w, h;
    int used = 0;
    if (b.empty() ||
        sscanf((const char *)b.data(), "%u %u\n%n", &w, &h, &used) != 2)
      continue;
    Reference &r = refs[n];
    r.found = true;
    r.width = w;
    r.height = h;
    const uint8_t *p = b.data() + used;
    if (b.size() - used < (size_t)w * h * 4)
      continue;
    for (size_t i = 0; i < (size_t)w * h; i++, p += 4)
      r.pixels.push_back(img_premultiply(
          (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2], p[3]));
  }
  rmdir(dir);
  return refs;
}

// Empty when the pixels are the reference's, else where they first differ.
std::string differ(uint32_t w, uint32_t h, const std::vector<uint32_t> &pixels,
                   const Reference &ref) {
  char text[160];
  if (w != ref.width || h != ref.height) {
    snprintf(text, sizeof text, "size %ux%u, expected %ux%u", w, h, ref.width,
             ref.height);
    return text;
  }
  for (size_t i = 0; i < pixels.size() && i < ref.pixels.size(); i++)
    if (pixels[i] != ref.pixels[i]) {
      snprintf(text, sizeof text, "pixel %zu,%zu is %08x, expected %08x", i % w,
               i / w, pixels[i], ref.pixels[i]);
      return text;
    }
  return "";
}

// Imports a file and decodes what is kept whole, without gamma correction.
int decodefile(const std::string &path, DzDecodedImage &image) {
  std::vector<uint8_t> bytes = readfile(path);
  DzImport imp;
  if (img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp) != IMG_DONE)
    return IMG_FAILED;
  if (imp.stored.empty()) {
    image = std::move(imp.image);
    return IMG_DONE;
  }
  return img_decodestored(imp.format, imp.stored.data(), imp.stored.size(), 0,
                          image);
}

std::string base(const std::string &path) {
  return path.substr(path.rfind('/') + 1);
}

// The suites are part of the tests' data: a missing one is a failure.
#define NEED_SUITE(dir)                                                        \
  ASSERT_EQ(access((SUITES + dir).c_str(), R_OK), 0) << "no " << dir

TEST(CodecSuites, PngSuite) {
  std::vector<std::string> files = listfiles(
      std::string(DZ_TEST_DATA) + "/pngsuite/", ".png");
  ASSERT_FALSE(files.empty());
  std::vector<Reference> refs = pillow(files);
  int good = 0, corrupt = 0;
  for (size_t n = 0; n < files.size(); n++) {
    DzDecodedImage image;
    int status = decodefile(files[n], image);
    if (base(files[n])[0] == 'x') {
      EXPECT_EQ(status, IMG_FAILED) << files[n];
      // refused by the import itself, not only when shown
      std::vector<uint8_t> bytes = readfile(files[n]);
      DzImport imp;
      EXPECT_EQ(img_importdata(bytes.data(), bytes.size(), nullptr, 0, imp),
                IMG_FAILED)
          << files[n];
      corrupt++;
      continue;
    }
    good++;
    ASSERT_EQ(status, IMG_DONE) << files[n];
    ASSERT_TRUE(refs[n].found) << files[n];
    // Pillow shows the transparent grey (white) of these two as opaque;
    // the suite's notes say it is transparent.
    if (base(files[n]) == "tbbn0g04.png" || base(files[n]) == "tbwn0g16.png")
      for (uint32_t &p : refs[n].pixels)
        if (p == 0xffffffffu)
          p = 0;
    EXPECT_EQ(differ(image.width, image.height, image.pixels, refs[n]), "")
        << files[n];
  }
  EXPECT_EQ(corrupt, 14);
  EXPECT_GE(good, 161);
}

// BMP Suite: good files that the reader takes decode to Pillow's pixels;
// those it refuses are the forms it does not read (headers other than 12 and
// 40 bytes, compressed pixels, top-down rows, 16-bit pixels without a
// table, a colour table before pixels of more than 23 bits). Bad files never
// harm.
TEST(CodecSuites, BmpSuite) {
  NEED_SUITE("bmpsuite");
  const std::set<std::string> refused = {
      "pal4rle.bmp", "pal8rle.bmp",    "pal8topdown.bmp",  "pal8v4.bmp",
      "pal8v5.bmp",  "rgb16-565.bmp",  "rgb16.bmp",        "rgb16bfdef.bmp",
      "rgb32bf.bmp", "rgb32bfdef.bmp", "rgb16-565pal.bmp", "rgb24pal.bmp"};
  std::vector<std::string> files = listfiles(SUITES + "bmpsuite/g/", ".bmp");
  std::vector<Reference> refs = pillow(files);
  for (size_t n = 0; n < files.size(); n++) {
    DzDecodedImage image;
    int status = decodefile(files[n], image);
    if (refused.count(base(files[n]))) {
      EXPECT_EQ(status, IMG_FAILED) << files[n];
      continue;
    }
    ASSERT_EQ(status, IMG_DONE) << files[n];
    EXPECT_EQ(differ(image.width, image.height, image.pixels, refs[n]), "")
        << files[n];
  }
  for (const std::string &f : listfiles(SUITES + "bmpsuite/b/", ".bmp")) {
    DzDecodedImage image;
    if (decodefile(f, image) == IMG_DONE) {
      EXPECT_EQ(image.pixels.size(), image.count()) << f;
    }
  }
}

// GIF animations: every frame, composed with disposal and transparency,
// equals the suite's expected frame. An image outside the logical screen
// ends the decode: the file whose first image lies outside has no frames.
TEST(CodecSuites, GifFrames) {
  NEED_SUITE("gif/gifs");
  std::vector<std::string> files = listfiles(SUITES + "gif/gifs/", ".gif");
  std::vector<std::string> expected;
  std::vector<std::pair<size_t, size_t>> which;  // file, frame
  for (size_t n = 0; n < files.size(); n++) {
    std::string stem = base(files[n]);
    stem = SUITES + "gif/gifs/frames/" + stem.substr(0, stem.size() - 4);
    if (access((stem + ".png").c_str(), R_OK) == 0) {
      expected.push_back(stem + ".png");
      which.push_back({n, 0});
    }
    for (size_t k = 0;
         access((stem + "-" + std::to_string(k) + ".png").c_str(), R_OK) == 0;
         k++) {
      expected.push_back(stem + "-" + std::to_string(k) + ".png");
      which.push_back({n, k});
    }
  }
  std::vector<Reference> refs = pillow(expected);
  std::vector<DzDecodedImage> images(files.size());
  std::vector<int> status(files.size());
  for (size_t n = 0; n < files.size(); n++) {
    status[n] = decodefile(files[n], images[n]);
    bool outside = base(files[n]).find("out_of_bounds") != std::string::npos;
    EXPECT_EQ(status[n], outside ? IMG_FAILED : IMG_DONE) << files[n];
  }
  for (size_t e = 0; e < expected.size(); e++) {
    if (status[which[e].first] != IMG_DONE)
      continue;
    const DzDecodedImage &image = images[which[e].first];
    size_t k = which[e].second;
    const std::vector<uint32_t> &pixels = image.frames.empty()
                                              ? image.pixels
                                              : image.frames.at(k).pixels;
    if (image.frames.empty()) {
      EXPECT_EQ(k, 0u) << expected[e];
    }
    EXPECT_EQ(differ(image.width, image.height, pixels, refs[e]), "")
        << expected[e];
  }
}

// Pillow's awkward files of every format: nothing crashes, the forms the
// readers do not take are refused, and what both read is the same picture
// (Pillow shows the set bits of an XBM white; they are black here).
TEST(CodecSuites, PillowFiles) {
  NEED_SUITE("pillow");
  const std::set<std::string> refused = {
      // Too big for its bytes, and empty.
      "decompression_bomb.gif", "zero_width.gif",
      // Headers beyond 40 bytes, compressed pixels, bit fields.
      "hopper.bmp", "hopper_rle8.bmp", "hopper_rle8_grayscale.bmp",
      "hopper_rle8_row_overflow.bmp", "l2rgb_read.bmp", "mmap_error.bmp",
      "rgb32bf-abgr.bmp", "rgb32bf-rgba.bmp",
      // Floating-point maps are no PNM; a negative size.
      "hopper.pfm", "hopper_be.pfm", "negative_size.ppm",
      // CMYK does not convert to RGB.
      "pil_sample_cmyk.jpg"};
  std::vector<std::string> files;
  for (const char *dir : {"gif", "bmp", "pnm", "xbm", "xpm", "jpeg"})
    for (const std::string &f : listfiles(SUITES + "pillow/" + dir + "/", ""))
      files.push_back(f);
  std::vector<Reference> refs = pillow(files);
  for (size_t n = 0; n < files.size(); n++) {
    DzDecodedImage image;
    int status = decodefile(files[n], image);
    std::string name = base(files[n]);
    if (name == "LICENSE")
      continue;
    EXPECT_EQ(status, refused.count(name) ? IMG_FAILED : IMG_DONE) << name;
    if (status != IMG_DONE || !refs[n].found)
      continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xbm") == 0)
      for (uint32_t &p : refs[n].pixels)
        p ^= 0xffffff;
    EXPECT_EQ(differ(image.width, image.height, image.pixels, refs[n]), "")
        << name;
  }
}

}  // namespace
