// Drawing on the soft display: contexts over its windows and pixmaps,
// images and pixmap copies drawn into a window, scaled images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/softdisplay.h"
#include "pngdump.h"

namespace {

DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  DzColor c;
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.pixel = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
  c.flags = DZ_COLOR_RGB;
  return c;
}

// Compares a snapshot with the reviewed picture; on a difference, or
// without the picture, writes what was drawn (and where it differs).
void comparepicture(const char *name, const DzBitmap *bm) {
  std::string golden = std::string(DZ_TEST_DATA) + "/graphics/" + name + ".png";
  std::string got = testpng_folder() + "/" + name + "-got.png";
  const uint32_t *pixels = reinterpret_cast<const uint32_t *>(bm->data);
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(got, pixels, bm->width, bm->height, (int)bm->bytesperrow);
    FAIL() << "no picture " << golden << "; review " << got;
  }
  ASSERT_EQ(w, bm->width);
  ASSERT_EQ(h, bm->height);
  std::vector<uint32_t> diff(want.size());
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t g = pixels[(size_t)y * bm->bytesperrow / 4 + x];
      bool same = g == want[(size_t)y * w + x];
      diff[(size_t)y * w + x] = same ? 0xff000000 : 0xffff0000;
      bad += !same;
    }
  if (bad) {
    testpng_writeargb(got, pixels, bm->width, bm->height, (int)bm->bytesperrow,
                      4);
    std::string d = testpng_folder() + "/" + name + "-diff.png";
    testpng_writeargb(d, diff.data(), w, h, w * 4, 4);
    ADD_FAILURE() << bad << " pixels differ; see " << got << " and " << d;
  }
}

// A picture in a pixmap: a blue ground, a yellow disc and a red bar, all
// drawn through a context of the pixmap.
DzDrawable *picture(DzSoftDisplay &d) {
  DzDrawable *p = d.createpixmap(40, 30, 32, false);
  DzDrawContext *c = d.createcontext(p, false);
  c->setforeground(rgb(40, 70, 160));
  c->fillrect(DzRect{0, 0, 40, 30});
  c->setforeground(rgb(250, 210, 40));
  c->fillarc(DzRect{4, 3, 24, 24}, 0, 360);
  c->setforeground(rgb(200, 30, 30));
  c->fillrect(DzRect{30, 0, 6, 30});
  d.freecontext(c);
  return p;
}

TEST(SoftContext, ImagesAndCopiesDrawIntoAWindow) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *w = d.createwindow(DzRect{10, 10, 120, 80}, 1, "pictures");
  d.openwindow(w, false);
  DzDrawable *image = picture(d);
  // A 1-bit mask: a disc drawn black through a context of its own.
  DzDrawable *mask = d.createpixmap(40, 30, 1, false);
  DzDrawContext *mc = d.createcontext(mask, false);
  mc->setforeground(rgb(0, 0, 0));
  mc->fillarc(DzRect{0, 0, 30, 30}, 0, 360);
  d.freecontext(mc);
  DzBitmap *maskbits = d.getimage(mask, 0, 0, 40, 30);
  ASSERT_EQ(maskbits->depth, 1);
  EXPECT_EQ(maskbits->data[15 * maskbits->bytesperrow] & 0x80, 0x80);
  EXPECT_EQ(maskbits->data[0] & 0x80, 0);

  // In the window: the image through its mask, the whole pixmap, a copy
  // in srcXor over a grey ground, and a half-size copy.
  DzDrawContext *wc = d.createcontext(w, false);
  wc->setforeground(rgb(230, 230, 230));
  wc->fillrect(DzRect{0, 40, 120, 40});
  wc->drawimage(maskbits, nullptr, mask, image, 0, 0, 40, 30, 5, 5);
  wc->drawpixmap(nullptr, image, 0, 0, 40, 30, 50, 5, 40, 30, 40, 30);
  d.freecontext(wc);
  d.copyarea(image, w, 0, 0, 0, 40, 30, 5, 45, 6);

  DzDrawable *scaled = image, *scaledmask = nullptr;
  DzDrawable *keptimage = nullptr, *keptmask = nullptr;
  DzBitmap *maskbitmap = nullptr, *alpha = nullptr, *keptalpha = nullptr;
  d.scaleimage(scaled, scaledmask, 20, 15, keptmask, keptimage, 40, 30,
               maskbitmap, alpha, keptalpha, false);
  ASSERT_EQ(keptimage, image);
  uint16_t sw = 0, sh = 0, sd = 0;
  ASSERT_TRUE(d.getpixmapsize(scaled, sw, sh, sd));
  EXPECT_EQ(sw, 20);
  EXPECT_EQ(sh, 15);
  d.copyarea(scaled, w, 0, 0, 0, 20, 15, 60, 50, 3);
  // Back at the unscaled size the kept pixmap itself is current again.
  d.scaleimage(scaled, scaledmask, 40, 30, keptmask, keptimage, 40, 30,
               maskbitmap, alpha, keptalpha, false);
  EXPECT_EQ(scaled, image);
  EXPECT_EQ(keptimage, nullptr);

  DzBitmap *shot = d.snapshot(DzRect{}, d.getdrawableid(w), "");
  ASSERT_NE(shot, nullptr);
  comparepicture("softdisplay-window", shot);
  // The mask kept the corners: the window's white shows there.
  EXPECT_EQ(reinterpret_cast<uint32_t *>(shot->data)[5 * 120 + 5], 0xffffffffu);
  d.destroyimage(shot);
  d.destroyimage(maskbits);
  d.freepixmap(mask);
  d.freepixmap(image);
  d.destroywindow(w);
}

// A drawable the display did not make gets no context; an off-screen
// context starts white unless it is transparent.
TEST(SoftContext, OffscreenAndForeignDrawables) {
  DzSoftDisplay d;
  d.open();
  DzDrawable foreign;
  EXPECT_EQ(d.createcontext(&foreign, false), nullptr);
  EXPECT_EQ(d.createcontext(nullptr, false), nullptr);
  DzDrawContext *c = d.createoffscreencontext(4, 4, false);
  ASSERT_NE(c, nullptr);
  DzBitmap *bm = c->lockpixels();
  if (bm != nullptr) {
    uint32_t p;
    memcpy(&p, bm->data, 4);
    EXPECT_EQ(p, 0xffffffffu);
    c->unlockpixels(bm);
  }
  d.freecontext(c);
  d.freecontext(c);  // a second free is ignored
  EXPECT_EQ(d.createoffscreencontext(0, 4, true), nullptr);
}

}  // namespace

// Stippled fills, plain or opaque: without a stipple of their own the 50 %
// grey pattern in the foreground and background; with one, the pen's
// pattern as it is, solid foreground.
TEST(SoftContext, StippledFills) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *p = d.createpixmap(8, 8, 32, false);
  DzDrawable *stipple = d.createpixmap(8, 8, 1, false);
  for (uint16_t style : {DZ_FILL_STIPPLED, DZ_FILL_OPAQUESTIPPLED}) {
    DzDrawContext *c = d.createcontext(p, false);
    c->setforeground(rgb(200, 30, 30));
    c->setbackground(rgb(255, 255, 255));
    c->setfillstyle(style, nullptr, 0, 0);
    c->fillrect(DzRect{0, 0, 4, 8});
    c->setfillstyle(style, stipple, 0, 0);
    c->fillrect(DzRect{4, 0, 4, 8});
    d.freecontext(c);
    DzBitmap *bm = d.getimage(p, 0, 0, 8, 8);
    ASSERT_NE(bm, nullptr);
    auto at = [bm](int x, int y) {
      return reinterpret_cast<uint32_t *>(bm->data + y * bm->bytesperrow)[x] &
             0xffffff;
    };
    EXPECT_EQ(at(0, 0), 0xc81e1eu) << style;
    EXPECT_EQ(at(1, 0), 0xffffffu) << style;
    EXPECT_EQ(at(0, 1), 0xffffffu) << style;
    EXPECT_EQ(at(1, 1), 0xc81e1eu) << style;
    for (int x = 4; x < 8; x++)
      EXPECT_EQ(at(x, x - 4), 0xc81e1eu) << style;
    d.destroyimage(bm);
  }
  d.freepixmap(stipple);
  d.freepixmap(p);
}
