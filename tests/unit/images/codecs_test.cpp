// The codecs' byte layouts and edge cases, and round trips of the writers
// read back by independent tools (pngcheck, djpeg, giftext, Pillow).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/gifdecoder.h"
#include "images/gifencoder.h"
#include "images/imageimport.h"
#include "images/jpegcodec.h"
#include "images/pngcodec.h"
#include "images/pnmreader.h"
#include "images/pnmwriter.h"

namespace {

std::vector<uint8_t> bytes(const std::string &text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

int import(const std::string &text, DzImport &imp) {
  std::vector<uint8_t> b = bytes(text);
  return img_importdata(b.data(), b.size(), nullptr, 0, imp);
}

// A file of the bytes in a fresh temporary folder; removed by the caller.
std::string tempfile(const std::vector<uint8_t> &data, const char *suffix) {
  char dir[] = "/tmp/dz-codec-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/f" + suffix;
  std::ofstream(path, std::ios::binary)
      .write((const char *)data.data(), (std::streamsize)data.size());
  return path;
}
void removefile(const std::string &path) {
  unlink(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}

// The standard output of a command, and its status.
int run(const std::string &cmd, std::string &out) {
  out.clear();
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  return pclose(p);
}

// Pillow's RGBA bytes of a file, as premultiplied words.
std::vector<uint32_t> pillowpixels(const std::string &path) {
  std::string out;
  run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA')"
      ".tobytes())\" " +
          path,
      out);
  std::vector<uint32_t> px;
  for (size_t i = 0; i + 3 < out.size(); i += 4)
    px.push_back(img_premultiply((uint32_t)(uint8_t)out[i] << 16 |
                                     (uint32_t)(uint8_t)out[i + 1] << 8 |
                                     (uint8_t)out[i + 2],
                                 (uint8_t)out[i + 3]));
  return px;
}

// A test picture: a colour ramp with a transparent corner.
DzDecodedImage ramp(uint32_t w, uint32_t h, bool masked) {
  DzDecodedImage image;
  image.allocate(w, h);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++)
      image.pixels[y * w + x] = 0xff000000u | (x * 255 / w) << 16 |
                                (y * 255 / h) << 8 | ((x + y) * 37 & 0xff);
  if (masked)
    for (uint32_t y = 0; y < h / 3; y++)
      for (uint32_t x = 0; x < w / 3; x++)
        image.pixels[y * w + x] = 0;
  img_maskfromalpha(image);
  return image;
}

// A picture of a few colours through a colour table.
DzDecodedImage indexed(uint32_t w, uint32_t h, size_t ncolors, bool masked) {
  DzDecodedImage image;
  image.allocate(w, h);
  for (size_t i = 0; i < ncolors; i++)
    image.colors.push_back({(uint16_t)(i * 40 % 256 * 257),
                            (uint16_t)(i * 90 % 256 * 257),
                            (uint16_t)(i * 150 % 256 * 257)});
  image.indices.resize(image.count());
  for (size_t i = 0; i < image.count(); i++) {
    auto k = (uint8_t)((i * 7 + i / w) % ncolors);
    image.indices[i] = k;
    const DzImageColor &c = image.colors[k];
    image.pixels[i] = 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
                      (uint32_t)(c.green >> 8) << 8 | (uint32_t)(c.blue >> 8);
  }
  if (masked) {
    image.pixels[0] = image.pixels[w + 1] = 0;
    img_maskfromalpha(image);
  }
  return image;
}

TEST(ImageImport, RecognisesByTheFirstBytes) {
  DzImport imp;
  std::string pad(40, ' ');
  // Recognised, but refused: no picture follows the signature.
  auto recognised = [](const std::string &s) {
    return img_recognise((const uint8_t *)s.data(), s.size());
  };
  EXPECT_EQ(recognised(std::string("GIF89a") + pad), IMG_GIF);
  EXPECT_EQ(import(std::string("GIF89a") + pad, imp), IMG_FAILED);
  EXPECT_EQ(import(std::string("GIF88a") + pad, imp), IMG_FAILED);
  // A 31-byte file is no image, whatever it begins with.
  EXPECT_EQ(import(std::string("GIF89a") + std::string(25, ' '), imp),
            IMG_FAILED);
  EXPECT_EQ(recognised("\x89PNG" + pad), IMG_PNG);
  EXPECT_EQ(import("\x89PNG" + pad, imp), IMG_FAILED);
  EXPECT_EQ(recognised("\xFF\xD8" + pad), IMG_JPEG);
  EXPECT_EQ(import("\xFF\xD8" + pad, imp), IMG_FAILED);
  EXPECT_EQ(import("nothing that is an image at all.." + pad, imp), IMG_FAILED);
}

TEST(ImageImport, PictKeptWithoutItsHeader) {
  // Size word, frame 10,20 - 40,70, then the version-2 opcode.
  std::string pict("\x00\x00\x00\x0A\x00\x14\x00\x28\x00\x46\x00\x11\x02\xFF",
                   14);
  pict += std::string(40, '\x01');
  DzImport plain, headed;
  ASSERT_EQ(import(pict, plain), IMG_DONE);
  ASSERT_EQ(import(std::string(512, '\0') + pict, headed), IMG_DONE);
  EXPECT_EQ(plain.format, IMG_PICT);
  EXPECT_EQ(plain.stored, headed.stored);
  EXPECT_EQ(plain.pixelwidth, 50);
  EXPECT_EQ(plain.pixelheight, 30);
  EXPECT_EQ(headed.pixelwidth, 50);
  // Without the opcode there is no picture.
  pict[13] = 0;
  EXPECT_EQ(import(pict, plain), IMG_FAILED);
}

TEST(ImageImport, PnmFormsAndMaxvals) {
  DzImport imp;
  // P1: the rows "1 0" and "0 1" are black on the diagonal.
  ASSERT_EQ(import("P1\n2 2\n1 0\n0 1\n" + std::string(20, '\n'), imp),
            IMG_DONE);
  EXPECT_TRUE(imp.image.twoplanes);
  EXPECT_EQ(imp.image.indices, (std::vector<uint8_t>{0, 1, 1, 0}));
  // P2 with maximum value 15 and a comment between width and height.
  ASSERT_EQ(
      import("P2\n2 # width\n# more\n1\n15\n15 7" + std::string(20, ' '), imp),
      IMG_DONE);
  EXPECT_EQ(imp.image.pixels, (std::vector<uint32_t>{0xffffffff, 0xff777777}));
  // A maximum value of 0 is refused, not divided by.
  EXPECT_EQ(import("P2\n1 1\n0\n0" + std::string(30, ' '), imp), IMG_FAILED);
  // P5 with 16-bit samples (maximum 1023) is read two bytes a sample.
  std::string p5("P5\n2 1\n1023\n\x03\xFF\x01\xFF", 16);
  ASSERT_EQ(import(p5 + std::string(20, '\0'), imp), IMG_DONE);
  EXPECT_EQ(imp.image.pixels[0], 0xffffffffu);
  EXPECT_EQ(imp.image.pixels[1], 0xff7f7f7fu);
  // A file of the magic number alone (a picture's or a mask's) is refused
  // without a search past its end.
  for (std::string magic : {"P1", "P4", "P5", "P6"}) {
    std::vector<uint8_t> file = bytes(magic);
    DzDecodedImage image;
    EXPECT_EQ(img_importpnm(file.data(), file.size(), false, image),
              IMG_FAILED);
    EXPECT_EQ(img_importpnm(file.data(), file.size(), true, image), IMG_FAILED);
  }
}

TEST(ImageImport, PnmWithAMaskFile) {
  std::vector<uint8_t> image = bytes("P3\n2 1\n255\n1 2 3 4 5 6\n" +
                                     std::string(20, ' '));
  std::vector<uint8_t> mask = bytes("P1\n2 1\n0 1\n" + std::string(30, ' '));
  DzImport imp;
  ASSERT_EQ(
      img_importdata(image.data(), image.size(), mask.data(), mask.size(), imp),
      IMG_DONE);
  EXPECT_EQ(imp.image.pixels, (std::vector<uint32_t>{0, 0xff040506}));
  EXPECT_EQ(imp.image.mask, (std::vector<uint8_t>{0x40}));
  // A mask of another size is refused.
  mask = bytes("P1\n3 1\n0 1 1\n" + std::string(30, ' '));
  EXPECT_EQ(
      img_importdata(image.data(), image.size(), mask.data(), mask.size(), imp),
      IMG_FAILED);
}

TEST(ImageImport, XbmBitsAndHotSpot) {
  DzImport imp;
  ASSERT_EQ(import("#define foo_width 8\n#define foo_height 2\n"
                   "#define foo_x_hot 3\n#define foo_y_hot 4\n"
                   "static char foo_bits[] = {\n0x01, 0x80 };\n",
                   imp),
            IMG_DONE);
  EXPECT_EQ(imp.image.name, "foo");
  EXPECT_EQ(imp.image.xhot, 3);
  // kept inside the picture's two rows
  EXPECT_EQ(imp.image.yhot, 2);
  // The lowest bit of a byte is its leftmost pixel.
  EXPECT_EQ(imp.image.indices[0], 0);
  EXPECT_EQ(imp.image.indices[7], 1);
  EXPECT_EQ(imp.image.indices[15], 0);
  ASSERT_EQ(import("#define foo_width 8\n#define foo_height 2\n"
                   "static char foo_bits[] = {\n0x01, 0x80 };\n",
                   imp),
            IMG_DONE);
  EXPECT_EQ(imp.image.xhot, 4);
  EXPECT_EQ(imp.image.yhot, 1);
}

TEST(ImageImport, XpmKeysAndColours) {
  DzImport imp;
  ASSERT_EQ(import("/* XPM */\nstatic char *x[] = {\n\"3 1 3 2\",\n"
                   "\"a  c #FF0000 m #000000\",\n\"b  c None\",\n"
                   "\"cc c light blue\",\n\"a b cc\"};\n",
                   imp),
            IMG_DONE);
  EXPECT_EQ(imp.image.pixels[0], 0xffff0000u);
  EXPECT_EQ(imp.image.pixels[1], 0u);
  EXPECT_EQ(imp.image.pixels[2], 0xffadd8e6u);
  EXPECT_EQ(imp.image.mask, (std::vector<uint8_t>{0xA0}));
}

TEST(ImageImport, BmpHotSpotAndTable) {
  // 1-bit, 8 x 1, table white then black, reserved words 5 and 7.
  std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 5, 0, 7, 0, 62, 0, 0, 0, 40,
                              0,   0,   0, 8, 0, 0, 0, 1, 0, 0, 0,  1, 0, 1, 0};
  bmp.resize(54, 0);
  for (uint8_t b : {255, 255, 255, 0, 0, 0, 0, 0, 0xF0, 0, 0, 0})
    bmp.push_back(b);
  DzImport imp;
  ASSERT_EQ(img_importdata(bmp.data(), bmp.size(), nullptr, 0, imp), IMG_DONE);
  EXPECT_EQ(imp.image.xhot, 5);
  // kept inside the picture's one row
  EXPECT_EQ(imp.image.yhot, 1);
  EXPECT_EQ(imp.image.pixels[0], 0xff000000u);
  EXPECT_EQ(imp.image.pixels[7], 0xffffffffu);
  // A gap after the colour table is refused.
  bmp[10] = 66;
  bmp.insert(bmp.begin() + 62, 4, 0);
  EXPECT_EQ(img_importdata(bmp.data(), bmp.size(), nullptr, 0, imp),
            IMG_FAILED);
}

TEST(GifEncoder, LayoutOfTheFile) {
  std::vector<uint8_t> out;
  DzDecodedImage two = indexed(4, 2, 2, false);
  ASSERT_GT(img_encodegif(two, true, out), 0u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF87a");
  EXPECT_EQ(out[10], 0x80);
  // 2 entries, then the descriptor, minimum code size 2 and the clear code
  // 4 in the first 3 bits of the data.
  EXPECT_EQ(out[13 + 6], 0x2C);
  EXPECT_EQ(out[13 + 6 + 10], 2);
  EXPECT_EQ(out[13 + 6 + 12] & 7, 4);
  out.clear();
  DzDecodedImage masked = indexed(4, 2, 2, true);
  ASSERT_GT(img_encodegif(masked, true, out), 0u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF89a");
  EXPECT_EQ(out[10], 0x91);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 19, out.begin() + 22),
            (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 25, out.begin() + 33),
            (std::vector<uint8_t>{0x21, 0xF9, 4, 1, 0, 0, 2, 0}));
  out.clear();
  ASSERT_GT(img_encodegif(indexed(32, 32, 256, false), true, out), 0u);
  EXPECT_EQ(out[10], 0xF7);
  EXPECT_EQ(out[13 + 768 + 10], 8);
}

// Writes then reads back: the engine's decoder, and an independent tool.
TEST(ImageWriters, GifRoundTrip) {
  // Large enough to pass code 4095 and restart the table.
  DzDecodedImage image = indexed(300, 200, 200, true);
  std::vector<uint8_t> out;
  ASSERT_GT(img_encodegif(image, true, out), 0u);
  // Sub-blocks of 254 bytes but the last.
  EXPECT_EQ(out[13 + 768 + 8 + 10 + 1], 254);
  DzDecodedImage back;
  ASSERT_EQ(img_decodegif(out.data(), out.size(), back), IMG_DONE);
  EXPECT_EQ(back.pixels, image.pixels);
  std::string path = tempfile(out, ".gif"), text;
  EXPECT_EQ(run("giftext " + path + " >/dev/null 2>&1; echo $?", text), 0);
  EXPECT_EQ(text, "0\n");
  EXPECT_EQ(pillowpixels(path), image.pixels);
  removefile(path);
  // True colour goes to the cube: every pixel becomes a cube colour.
  out.clear();
  ASSERT_GT(img_encodegif(ramp(40, 30, false), false, out), 0u);
  ASSERT_EQ(img_decodegif(out.data(), out.size(), back), IMG_DONE);
  for (uint32_t p : back.pixels)
    for (int s = 0; s < 24; s += 8)
      EXPECT_EQ((p >> s & 0xff) % 0x33, 0u);
}

TEST(ImageWriters, PngRoundTrip) {
  std::string text;
  for (DzDecodedImage image : {ramp(61, 37, true), indexed(9, 5, 5, true)}) {
    std::vector<uint8_t> out;
    ASSERT_GT(img_encodepng(image, IMG_SCREENGAMMA, out), 0u);
    std::string path = tempfile(out, ".png");
    EXPECT_EQ(run("pngcheck -q " + path + " >/dev/null; echo $?", text), 0);
    EXPECT_EQ(text, "0\n");
    EXPECT_EQ(pillowpixels(path), image.pixels);
    DzDecodedImage back;
    // Read with the gamma it was written with: no correction.
    ASSERT_EQ(img_decodepng(out.data(), out.size(), IMG_SCREENGAMMA, back),
              IMG_DONE);
    EXPECT_EQ(back.pixels, image.pixels);
    removefile(path);
  }
  // Five colours and a mask: a palette of six, the last white and clear.
  std::vector<uint8_t> out;
  img_encodepng(indexed(9, 5, 5, true), IMG_SCREENGAMMA, out);
  std::string path = tempfile(out, ".png");
  run("pngcheck -v " + path, text);
  EXPECT_NE(text.find("length 18: 6 palette entries"), std::string::npos)
      << text;
  EXPECT_NE(text.find("length 6: 6 transparency entries"), std::string::npos)
      << text;
  removefile(path);
}

TEST(ImageWriters, JpegRoundTrip) {
  DzDecodedImage image = ramp(100, 60, false);
  std::vector<uint8_t> best, worst;
  size_t n = img_encodejpeg(image, 100, best);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(n, best.size());
  ASSERT_GT(img_encodejpeg(image, 10, worst), 0u);
  EXPECT_LT(worst.size() * 2, best.size());
  std::string path = tempfile(best, ".jpg"), text;
  EXPECT_EQ(run("djpeg -pnm " + path + " | head -c 2", text), 0);
  EXPECT_EQ(text, "P6");
  DzDecodedImage back;
  ASSERT_EQ(img_decodejpeg(best.data(), best.size(), back), IMG_DONE);
  EXPECT_EQ(back.width, 100);
  EXPECT_EQ(pillowpixels(path), back.pixels);
  removefile(path);
}

TEST(ImageWriters, PpmAndPbm) {
  DzDecodedImage image = ramp(2, 2, false);
  std::vector<uint8_t> out;
  EXPECT_EQ(img_encodeppm(image, out), 11u + 12u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 11), "P6\n2 2\n255\n");
  image = ramp(30, 20, true);
  out.clear();
  img_encodeppm(image, out);
  std::string path = tempfile(out, ".ppm");
  std::vector<uint32_t> opaque = image.pixels;
  for (uint32_t &p : opaque)
    p = 0xff000000u | img_unpremultiply(p);
  EXPECT_EQ(pillowpixels(path), opaque);
  removefile(path);
  // No mask: two bytes 0xFF a row for a width of 9.
  out.clear();
  EXPECT_EQ(img_encodepbm(ramp(9, 2, false), out), 7u + 4u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 7), "P4\n9 2\n");
  EXPECT_EQ(out[7], 0xFF);
  EXPECT_EQ(out[10], 0xFF);
  // The mask reads back as the mask.
  out.clear();
  img_encodepbm(image, out);
  DzDecodedImage back;
  DzImport imp;
  std::vector<uint8_t> ppm;
  img_encodeppm(image, ppm);
  ASSERT_EQ(img_importdata(ppm.data(), ppm.size(), out.data(), out.size(), imp),
            IMG_DONE);
  EXPECT_EQ(imp.image.pixels, image.pixels);
}

TEST(PngCodec, GammaOfAFileWithoutOne) {
  // Written without gAMA, a grey of 128 reads back through 0.45 x 1.7.
  DzDecodedImage grey;
  grey.allocate(1, 1);
  grey.pixels[0] = 0xff808080u;
  std::vector<uint8_t> out;
  ASSERT_GT(img_encodepng(grey, 0, out), 0u);
  DzDecodedImage back;
  ASSERT_EQ(img_decodepng(out.data(), out.size(), IMG_SCREENGAMMA, back),
            IMG_DONE);
  uint32_t g = back.pixels[0] & 0xff;
  EXPECT_NEAR(g, 255 * std::pow(128 / 255.0, 1 / (0.45 * 1.7)), 1.0);
}

}  // namespace

TEST(PngCodec, OpaqueRgbCorrectedAsTheAlphaPathIs) {
  // Every sample value in each channel; the same picture once as RGB (read
  // through the engine's own table) and once as RGBA, its first pixel half
  // transparent (corrected by libpng): the other pixels must agree at every
  // file gamma and screen gamma, the identities included.
  DzDecodedImage rgb;
  rgb.allocate(256, 3);
  for (uint32_t x = 0; x < 256; x++) {
    rgb.pixels[x] = 0xff000000u | x << 16 | (255 - x) << 8 | (x * 7 & 0xff);
    rgb.pixels[256 + x] = 0xff000000u | (x * 3 & 0xff) << 16 | x << 8 | x;
    rgb.pixels[512 + x] = 0xff000000u | x * 0x010101u;
  }
  DzDecodedImage rgba = rgb;
  rgba.pixels[0] = img_premultiply(0x204060, 128);
  img_maskfromalpha(rgba);
  for (double written : {0.0, 1.0, 1.7, 2.2, 1 / 0.45455, 0.5, 1.75}) {
    std::vector<uint8_t> a, b;
    ASSERT_GT(img_encodepng(rgb, written, a), 0u);
    ASSERT_GT(img_encodepng(rgba, written, b), 0u);
    ASSERT_EQ(a[25], 2) << "an RGB file";
    ASSERT_EQ(b[25], 6) << "an RGBA file";
    for (double screen : {0.0, 1.0, IMG_SCREENGAMMA, 2.2, 1.8}) {
      DzDecodedImage fromrgb, fromrgba;
      ASSERT_EQ(img_decodepng(a.data(), a.size(), screen, fromrgb), IMG_DONE);
      ASSERT_EQ(img_decodepng(b.data(), b.size(), screen, fromrgba), IMG_DONE);
      ASSERT_EQ(fromrgb.pixels.size(), fromrgba.pixels.size());
      for (size_t i = 1; i < fromrgb.pixels.size(); i++)
        ASSERT_EQ(fromrgb.pixels[i], fromrgba.pixels[i])
            << "written " << written << " screen " << screen << " pixel " << i;
    }
  }
}
