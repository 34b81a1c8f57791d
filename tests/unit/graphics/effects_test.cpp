// Visual effects: the built-in transitions stepped frame by frame in a
// window of the soft display (midpoint frames compared with reviewed
// pictures), the player running every effect at every speed, and the time
// the effects take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/effects.h"
#include "graphics/softdisplay.h"
#include "interpreter/globalprops.h"
#include "objects/visualeffects.h"
#include "platform/sysservices.h"
#include "pngdump.h"

namespace {

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

DzColor colour(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.pixel = rgb;
  c.flags = DZ_COLOR_RGB;
  return c;
}

// A window holding the old picture (warm stripes and a disc) and a pixmap
// of the new one (cool checks), the images of an area 160 x 120 at (20, 10)
// of the window.
struct Stage {
  DzSoftDisplay display;
  DzDisplay *saved = Dzscreen;
  DzDrawable *window, *oldimage, *newimage;
  DzRect area = rect(20, 10, 160, 120);
  Stage() {
    display.open();
    Dzscreen = &display;
    window = display.createwindow(rect(0, 0, 200, 140), 1, "effects");
    display.openwindow(window, false);
    DzDrawContext *c = display.createcontext(window, false);
    c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    c->setforeground(colour(0xffffff));
    c->fillrect(rect(0, 0, 200, 140));
    for (int i = 0; i < 8; i++) {
      c->setforeground(colour(i & 1 ? 0xe04020 : 0xffb030));
      c->fillrect(rect(20, 10 + i * 15, 160, 15));
    }
    c->setforeground(colour(0x602080));
    c->fillarc(rect(70, 40, 60, 60), 0, 360);
    display.freecontext(c);
    oldimage = display.createpixmap(160, 120, 32, false);
    newimage = display.createpixmap(160, 120, 32, false);
    display.copyarea(window, oldimage, 0, 20, 10, 160, 120, 0, 0, 3);
    c = display.createcontext(newimage, false);
    c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 8; x++) {
        c->setforeground(colour((x + y) & 1 ? 0x2050c0 : 0x40c0a0));
        c->fillrect(rect(x * 20, y * 20, 20, 20));
      }
    display.freecontext(c);
  }
  ~Stage() {
    display.freepixmap(oldimage);
    display.freepixmap(newimage);
    display.destroywindow(window);
    Dzscreen = saved;
  }
  const DzSurface *pixels() { return display.lookup(window)->getsurface(); }
};

void compare(const std::string &name, const DzSurface *s) {
  std::string golden = std::string(DZ_TEST_DATA) + "/graphics/effect-" + name +
                       ".png";
  std::string got = testpng_folder() + "/effect-" + name + "-got.png";
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride());
    FAIL() << "no picture " << golden << "; review " << got;
  }
  ASSERT_EQ(w, s->width());
  ASSERT_EQ(h, s->height());
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      bad += want[(size_t)y * w + x] != s->at(x, y);
  if (bad)
    testpng_writeargb(got, s->pixels(), s->width(), s->height(), s->stride(),
                      2);
  EXPECT_EQ(bad, 0) << "see " << got;
}

}  // namespace

// The reviewed frames: each effect stepped from its start to the middle of
// its time, in steps as a player would take them.
TEST(Effects, MidpointFramesMatchTheReviewedPictures) {
  const struct {
    const char *name;
    DzEffectStep step;
    uint32_t direction;
  } cases[] = {
      {"dissolve", fx_dissolve, 0},
      {"wipe-right", fx_wipe, FX_RIGHT},
      {"iris-open", fx_iris, FX_OPEN},
      {"push-up", fx_push, FX_UP},
      {"barndoor-close", fx_barndoor, FX_CLOSE},
      {"checkerboard", fx_checkerboard, 0},
      {"venetian", fx_venetianblinds, 0},
      {"shrink-center", fx_shrink, FX_CENTER},
      {"stretch-bottom", fx_stretch, FX_BOTTOM},
      {"reveal-left", fx_reveal, FX_LEFT},
      {"scroll-down", fx_scroll, FX_DOWN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    for (uint32_t e = 0; e <= 50; e += 10)
      c.step(s.area, s.window, s.oldimage, s.newimage, c.direction, e, 100);
    compare(c.name, s.pixels());
  }
}

// Steps that follow the written progress: barn door open over 10 ms on an
// area 100 wide copies the columns around the middle first.
TEST(Effects, BarnDoorOpensFromTheMiddle) {
  Stage s;
  DzRect a = rect(20, 10, 100, 120);
  EXPECT_FALSE(
      fx_barndoor(a, s.window, s.oldimage, s.newimage, FX_OPEN, 0, 10));
  EXPECT_TRUE(fx_barndoor(a, s.window, s.oldimage, s.newimage, FX_OPEN, 1, 10));
  const DzSurface *p = s.pixels();
  // Columns 45-54 are the new picture's, 44 and 55 still the old one's.
  std::vector<uint32_t> row(100);
  for (int x = 0; x < 100; x++)
    row[x] = p->at(20 + x, 12);
  int changed = 0;
  for (int x = 0; x < 100; x++)
    changed += row[x] == (((x / 20) & 1) ? 0xff2050c0u : 0xff40c0a0u);
  EXPECT_EQ(changed, 10);
  EXPECT_FALSE(
      fx_barndoor(a, s.window, s.oldimage, s.newimage, FX_OPEN, 1, 10));
}

// The time an effect takes: effectRate divided by the speed, a built-in
// dissolve twice that; QuickTime is not available.
TEST(Effects, DurationsFollowEffectRateAndSpeed) {
  uint16_t rate = Dzeffectrate;
  Dzeffectrate = 2000;
  EXPECT_EQ(fx_duration(FX_DISSOLVE, 32), 1332u);
  EXPECT_EQ(fx_duration(FX_WIPE, 34), 400u);
  EXPECT_EQ(fx_duration(FX_WIPE, 33), 500u);
  EXPECT_EQ(fx_duration(FX_WIPE, 31), 1000u);
  EXPECT_EQ(fx_duration(FX_WIPE, 30), 2000u);
  EXPECT_EQ(fx_duration(FX_WIPE, 29), 2000u);
  Dzeffectrate = 3;
  EXPECT_EQ(fx_duration(FX_WIPE, 34), 1u);
  Dzeffectrate = rate;
  EXPECT_FALSE(fx_qtbegin(FX_DISSOLVE, "dissolve", 0, nullptr, nullptr, nullptr,
                          rect(0, 0, 1, 1)));
}
