// The soft display: copies in every transfer mode, a stack's window and
// what happens to it, events from the queue to the messages, snapshots.
#include "graphics/softdisplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/handler.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "pngdump.h"

namespace {

// ---- Copies --------------------------------------------------------------

uint32_t channel(uint32_t p, int shift) { return p >> shift & 0xff; }

// A copy's result on one channel, written from the modes' definitions:
// the boolean modes on "blackness" (255 - value, black the ink), the
// arithmetic ones by the ink formulas with source x and destination y.
uint32_t modechannel(int ink, uint32_t x, uint32_t y) {
  static const int modes[26] = {2, 7, 0, 0, 3, 6,  2,  1,  0,  6,  2,  1,  4,
                                5, 0, 6, 3, 7, 32, 33, 34, 35, 36, 37, 38, 39};
  uint32_t bs = 255 - x, bd = 255 - y, b;
  switch (modes[ink]) {
  case 0:
    return x;
  case 1:
    b = bs | bd;
    break;
  case 2:
    b = bs ^ bd;
    break;
  case 3:
    b = bd & ~bs & 255;
    break;
  case 4:
    return 255 - x;
  case 5:
    b = (~bs & 255) | bd;
    break;
  case 6:
    b = (~bs & 255) ^ bd;
    break;
  case 7:
    b = bd & bs;
    break;
  case 32:
    return (x + y) / 2;
  case 33:
    return std::min(x + y, 255u);
  case 34:
    return (x + y) % 256;
  case 35:
    return x > y ? x - y : 0;
  case 36:
    return x;  // an opaque source is never the key
  case 37:
    return std::max(x, y);
  case 38:
    return (x - y + 256) % 256;
  default:
    return std::min(x, y);
  }
  return 255 - b;
}

DzBitmap *randomimage(DzDisplay &d, int w, int h, std::mt19937 &rng) {
  DzBitmap *bm = d.createimage(32, (uint16_t)w, (uint16_t)h, false, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t p = 0xff000000 | (rng() & 0xffffff);
      memcpy(bm->data + (size_t)y * bm->bytesperrow + x * 4, &p, 4);
    }
  return bm;
}

uint32_t pixelof(const DzBitmap *bm, int x, int y) {
  uint32_t p;
  memcpy(&p, bm->data + (size_t)y * bm->bytesperrow + x * 4, 4);
  return p;
}

TEST(SoftDisplayCopy, EveryInkBetweenPixmaps) {
  DzSoftDisplay d;
  d.open();
  std::mt19937 rng(9108);
  const int W = 13, H = 7;
  for (int ink = 0; ink < 26; ink++) {
    DzDrawable *src = d.createpixmap(W, H, 32, false);
    DzDrawable *dst = d.createpixmap(W + 4, H + 4, 32, false);
    DzBitmap *s = randomimage(d, W, H, rng),
             *t = randomimage(d, W + 4, H + 4, rng);
    d.putimage(src, s, 0, 0, 0, 0, W, H);
    d.putimage(dst, t, 0, 0, 0, 0, W + 4, H + 4);
    // The copy lands at (2, 3); one column and row of it fall off the
    // destination and are clipped.
    d.copyarea(src, dst, 0, 0, 0, W, H, 6, 5, (uint16_t)ink);
    DzBitmap *got = d.getimage(dst, 0, 0, W + 4, H + 4);
    for (int y = 0; y < H + 4; y++)
      for (int x = 0; x < W + 4; x++) {
        uint32_t before = pixelof(t, x, y), want = before;
        int sx = x - 6, sy = y - 5;
        if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
          uint32_t sp = pixelof(s, sx, sy);
          want = 0xff000000;
          for (int sh : {16, 8, 0})
            want |= modechannel(ink, channel(sp, sh), channel(before, sh))
                    << sh;
        }
        ASSERT_EQ(pixelof(got, x, y), want)
            << "ink " << ink << " at " << x << "," << y;
      }
    d.destroyimage(got);
    d.destroyimage(s);
    d.destroyimage(t);
    d.freepixmap(src);
    d.freepixmap(dst);
    EXPECT_EQ(src, nullptr);
  }
}

// One-bit pixmaps copy bit by bit, 1 black; ink 0 clears a pixmap copied
// onto itself and ink 15 sets it; a mask drawn with ink 1 in a colour
// turns what it leaves out white.
TEST(SoftDisplayCopy, OneBitPixmaps) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *p = d.createpixmap(20, 3, 1, false);
  uint16_t w, h, depth;
  ASSERT_TRUE(d.getpixmapsize(p, w, h, depth));
  EXPECT_EQ(depth, 1);
  DzBitmap *bits = d.createimage(1, 20, 3, true, 0xa5);
  d.putimage(p, bits, 0, 0, 0, 0, 20, 3);
  for (uint16_t ink : {0, 15}) {
    d.copyarea(p, p, 0, 0, 0, 20, 3, 0, 0, ink);
    DzBitmap *got = d.getimage(p, 0, 0, 20, 3);
    EXPECT_EQ(got->depth, 1);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 20; x++)
        EXPECT_EQ((got->data[y * got->bytesperrow + x / 8] >> (7 - x % 8)) & 1,
                  ink == 0 ? 0 : 1);
    d.destroyimage(got);
  }
  d.putimage(p, bits, 0, 0, 0, 0, 20, 3);
  DzDrawable *colour = d.createpixmap(20, 3, 32, false);
  DzBitmap *grey = d.createimage(32, 20, 3, true, 0x40);
  d.putimage(colour, grey, 0, 0, 0, 0, 20, 3);
  d.copycolorarea(p, colour, 0, 0, 20, 3, 0, 0, 1, 0x00ff00);
  DzBitmap *got = d.getimage(colour, 0, 0, 20, 3);
  for (int x = 0; x < 8; x++) {
    bool set = (0xa5 >> (7 - x)) & 1;
    EXPECT_EQ(pixelof(got, x, 0), set ? 0xff40ff40u : 0xffffffffu) << x;
  }
  for (DzBitmap *b : {bits, grey, got})
    d.destroyimage(b);
  d.freepixmap(p);
  d.freepixmap(colour);
}

TEST(SoftDisplayCopy, IdentifiersAndColours) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *p = d.createpixmap(4, 4, 8, false);
  uint16_t w, h, depth;
  ASSERT_TRUE(d.getpixmapsize(p, w, h, depth));
  EXPECT_EQ(depth, 32);
  uint32_t id = d.getdrawableid(p);
  DzDrawable *ref = nullptr;
  EXPECT_TRUE(d.makepixmapref(id, ref));
  EXPECT_EQ(ref, p);
  EXPECT_FALSE(d.makepixmapref(id + 1000, ref));
  EXPECT_EQ(ref, nullptr);
  EXPECT_FALSE(d.makewindowref(id, ref));
  d.freepixmap(p);
  EXPECT_FALSE(d.makepixmapref(id, ref));
  DzColor c;
  c.red = 0xffff;
  c.green = 0x8000;
  d.alloccolor(c, false);
  EXPECT_EQ(c.pixel, 0xff8000u);
  d.querycolor(c);
  EXPECT_EQ(c.green, 0x8080);
  d.indextocolor(10, c);
  EXPECT_EQ(c.pixel, 0u);
  d.indextocolor(225, c);
  EXPECT_EQ(c.pixel, 0xffffffu);
  d.indextocolor(300, c);
  EXPECT_EQ(c.pixel, 300u);
  DzBitmap *big = d.createimage(32, 32, 32, true, 0);
  DzCursor cur = d.createcursor(big, nullptr, 16, 16);
  EXPECT_EQ(static_cast<DzSoftDisplay::Cursor *>(cur)->hotx, 7);
  d.freecursor(cur);
  d.destroyimage(big);
  DzRegion r = d.createregion();
  d.addrecttoregion(r, DzRect{0, 0, 10, 10});
  DzRegion hole = d.createregion();
  d.addrecttoregion(hole, DzRect{2, 2, 3, 3});
  d.subtractregion(r, hole);
  EXPECT_EQ(d.lookupregion(r)->count(), 91u);
  d.destroyregion(hole);
  d.destroyregion(r);
  EXPECT_EQ(d.lookupregion(r), nullptr);
}

// Command-period waiting among the events aborts the running handler when

// A window reads as paper at every size it had before anything drew into
// it; once drawn, a new size keeps the pixels that still fit and the rest
// is paper. Each step is read back through getimage and through a copy.
TEST(SoftDisplayCopy, WindowsSizedBeforeAndAfterDrawing) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *w = d.createwindow(DzRect{0, 0, 30, 20}, 1, "w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(d.createwindow(DzRect{0, 0, 40000, 20}, 1, "big"), nullptr);
  d.setwindowrect(w, DzRect{0, 0, 9, 7});
  d.setwindowrect(w, DzRect{0, 0, 40000, 5});  // beyond a surface: kept
  DzDrawable *copy = d.createpixmap(9, 7, 32, false);
  d.copyarea(w, copy, 0, 0, 0, 9, 7, 0, 0, 3);
  for (DzDrawable *from : {w, copy}) {
    DzBitmap *got = d.getimage(from, 0, 0, 9, 7);
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 9; x++)
        ASSERT_EQ(pixelof(got, x, y), 0xffffffffu) << x << "," << y;
    d.destroyimage(got);
  }
  // Drawn: a dot at (8, 6) and one at (2, 1).
  DzBitmap *dot = d.createimage(32, 1, 1, true, 0);
  uint32_t red = 0xffff0000;
  memcpy(dot->data, &red, 4);
  d.putimage(w, dot, 0, 0, 8, 6, 1, 1);
  d.putimage(w, dot, 0, 0, 2, 1, 1, 1);
  struct Step {
    int16_t width, height;
    bool far;  // the dot at (8, 6) still fits
  };
  for (Step s : {Step{12, 9, true}, Step{5, 12, false}, Step{12, 9, false}}) {
    d.setwindowrect(w, DzRect{0, 0, (uint16_t)s.width, (uint16_t)s.height});
    DzBitmap *got = d.getimage(w, 0, 0, (uint16_t)s.width, (uint16_t)s.height);
    for (int y = 0; y < s.height; y++)
      for (int x = 0; x < s.width; x++) {
        bool drawn = (x == 2 && y == 1) || (s.far && x == 8 && y == 6);
        ASSERT_EQ(pixelof(got, x, y), drawn ? red : 0xffffffffu)
            << s.width << "x" << s.height << " at " << x << "," << y;
      }
    d.destroyimage(got);
  }
  d.destroyimage(dot);
  d.freepixmap(copy);
  d.destroywindow(w);
}
// allowInterrupts is true; otherwise it only notes the interrupt.
TEST(SoftDisplayEvents, CommandPeriodAborts) {
  DzSoftDisplay d;
  d.open();
  d.injectkey('a', true);
  EXPECT_FALSE(d.checkabort());
  d.injectkey('.', true, MS_COMMAND);
  EXPECT_TRUE(d.checkabort());
  EXPECT_EQ(d.pendingevents(), 1u);
  Dzallowinterrupts = false;
  d.injectkey('.', true, MS_COMMAND);
  EXPECT_FALSE(d.checkabort());
  EXPECT_TRUE(Dzinterrupt);
  EXPECT_EQ(d.pendingevents(), 1u);
  dz_reset_globals();
}

// The abort test of running loops calls the message path only while it
// could find something: a queued Command-period raises the flag, the test
// that takes the key or finds none lowers it, a signal always gets through.
TEST(SoftDisplayEvents, LoopAbortTestSeesQueuedInterrupts) {
  dz_reset_globals();
  DzSoftDisplay d;
  d.open();
  DzDisplay *saved = Dzscreen;
  Dzscreen = &d;
  EXPECT_FALSE(msg_checkabort());
  d.injectkey('a', true);
  d.injectkey('.', true);
  EXPECT_FALSE(Dzpollwanted);
  EXPECT_FALSE(msg_checkabort());
  d.injectkey('.', true, MS_COMMAND);
  EXPECT_TRUE(Dzpollwanted);
  EXPECT_TRUE(msg_checkabort());
  EXPECT_TRUE(Dzpollwanted);  // lowered by the next look, which finds none
  EXPECT_FALSE(msg_checkabort());
  EXPECT_FALSE(Dzpollwanted);
  EXPECT_EQ(d.pendingevents(), 2u);
  Dzsignalinterrupt = 1;
  EXPECT_TRUE(msg_checkabort());
  Dzsignalinterrupt = 0;
  Dzscreen = saved;
  dz_reset_globals();
}

TEST(SoftDisplayEvents, BackdropBehindTheWindows) {
  DzSoftDisplay d;
  d.open();
  d.setscreensize(8, 6);
  DzColor red;
  red.red = 0xffff;
  d.alloccolor(red, false);
  d.createbackdrop(&red, nullptr);
  EXPECT_EQ(d.composescreen()->at(7, 5), 0xffff0000u);
  DzDrawable *tile = d.createpixmap(3, 2, 32, false);
  DzBitmap *pattern = d.createimage(32, 3, 2, true, 0);
  uint32_t blue = 0xff0000ff;
  memcpy(pattern->data + 4, &blue, 4);
  d.putimage(tile, pattern, 0, 0, 0, 0, 3, 2);
  d.createbackdrop(nullptr, tile);
  std::unique_ptr<DzSurface> s = d.composescreen();
  EXPECT_EQ(s->at(1, 0), blue);
  EXPECT_EQ(s->at(4, 2), blue);
  EXPECT_EQ(s->at(5, 2), 0u);
  d.destroybackdrop();
  EXPECT_EQ(d.composescreen()->at(0, 0), 0xff6f7f8fu);
  d.destroyimage(pattern);
  d.freepixmap(tile);
}

// Cursors keep their shape in memory: the standard ones by kind, those made
// from an image as a 16 x 16 picture and mask with the hot spot scaled.
TEST(SoftDisplayCursor, ShapesKeptInMemory) {
  DzSoftDisplay d;
  d.open();
  DzDrawable *w = d.createwindow(DzRect{0, 0, 50, 50}, 1, "c");
  d.setcursor(w, Dzcursors[9]);
  ASSERT_NE(d.currentcursor(), nullptr);
  EXPECT_EQ(d.currentcursor()->shape, DzSoftDisplay::IBEAM);
  d.setcursor(w, Dzcursors[20]);
  EXPECT_EQ(d.currentcursor()->shape, DzSoftDisplay::WATCH);
  // A 32 x 32 image: black left half; the mask, its top half.
  DzBitmap *image = d.createimage(32, 32, 32, true, 0xff);
  DzBitmap *mask = d.createimage(1, 32, 32, true, 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 16; x++) {
      uint32_t black = 0xff000000;
      memcpy(image->data + (size_t)y * image->bytesperrow + x * 4, &black, 4);
    }
  for (int y = 0; y < 16; y++)
    memset(mask->data + (size_t)y * mask->bytesperrow, 0xff, 4);
  DzCursor c = d.createcursor(image, mask, 16, 16);
  d.setcursor(w, c);
  const DzSoftDisplay::Cursor *shown = d.currentcursor();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->shape, DzSoftDisplay::IMAGE);
  EXPECT_EQ(shown->hotx, 7);
  EXPECT_EQ(shown->hoty, 7);
  EXPECT_EQ(shown->image[0], 0xff00);
  EXPECT_EQ(shown->image[15], 0xff00);
  EXPECT_EQ(shown->mask[7], 0xffff);
  EXPECT_EQ(shown->mask[8], 0);
  // A cursor of no size is the arrow; freeing the one shown shows none.
  DzBitmap empty;
  DzCursor arrow = d.createcursor(&empty, nullptr, 3, 3);
  d.freecursor(c);
  EXPECT_EQ(d.currentcursor(), nullptr);
  d.setcursor(w, arrow);
  EXPECT_EQ(d.currentcursor()->shape, DzSoftDisplay::ARROW);
  d.freecursor(arrow);
  d.destroyimage(image);
  d.destroyimage(mask);
  d.destroywindow(w);
}

// ---- A stack's window, driven as a user would ----------------------------

const char *const logscript =
    "on log m\n global gLog\n put m & return after gLog\nend log\n"
    "on moveStack x, y\n log \"moveStack\" && x & \",\" & y\nend moveStack\n"
    "on resizeStack a, b, c, d\n log \"resizeStack\" && a & \",\" & b & \",\" "
    "& c & \",\" & d\nend resizeStack\n"
    "on iconifyStack\n log \"iconifyStack\"\nend iconifyStack\n"
    "on uniconifyStack\n log \"uniconifyStack\"\nend uniconifyStack\n"
    "on closeStackRequest\n log \"closeStackRequest\"\n pass "
    "closeStackRequest\nend closeStackRequest\n"
    "on closeStack\n log \"closeStack\"\nend closeStack\n"
    "on mouseEnter\n log \"mouseEnter\"\nend mouseEnter\n"
    "on mouseLeave\n log \"mouseLeave\"\nend mouseLeave\n"
    "on mouseDown b\n log \"mouseDown\" && b\nend mouseDown\n"
    "on mouseUp b\n log \"mouseUp\" && b\nend mouseUp\n"
    "on mouseDoubleDown b\n log \"mouseDoubleDown\" && b\nend mouseDoubleDown\n"
    "on mouseDoubleUp b\n log \"mouseDoubleUp\" && b\nend mouseDoubleUp\n"
    "on keyDown k\n log \"keyDown\" && k\nend keyDown\n"
    "on keyUp k\n log \"keyUp\" && k\nend keyUp\n"
    "on returnKey\n log \"returnKey\"\nend returnKey\n"
    "on controlKeyDown k\n log \"controlKeyDown\" && k\nend controlKeyDown\n";

class SoftWindow : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dzsoftXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    script = dir + "/s.dz";
    FILE *f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("on startUp\nend startUp\n", f);
    fclose(f);
    std::vector<char *> argv{const_cast<char *>("dz"), &script[0], nullptr};
    char *envp[] = {nullptr};
    ASSERT_EQ(app_initialize(2, argv.data(), envp, nullptr), 1);
    soft = dynamic_cast<DzSoftDisplay *>(Dzscreen);
    ASSERT_NE(soft, nullptr);
  }
  void TearDown() override {
    dz_reset_globals();
    unlink(script.c_str());
    rmdir(dir.c_str());
  }
  // A stack of that name and rect with the logging script, opened.
  DzStack *openstack(const char *name, DzRect rect) {
    DzStack *s = new DzStack;
    s->setname(name);
    s->setparent(Dzdispatcher);
    Dzdispatcher->appendstack(s);
    s->setrect(rect);
    s->setscript(logscript);
    s->open();
    return s;
  }
  // Takes every queued event, and returns the log since the last call.
  std::string run() {
    for (int i = 0; i < 100 && soft->pendingevents() != 0; i++)
      soft->wait(0, true, true);
    std::string text;
    DzVariable *v = handler_find_global(DzSlice::fromcstr("gLog"), false);
    if (v != nullptr) {
      DzValueHolder vh;
      v->fetch(vh, false);
      text.assign(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
      DzValueHolder empty;
      v->set(empty, DzSlice(), false, false, false);
    }
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
  }
  std::string dir, script;
  DzSoftDisplay *soft = nullptr;
};

TEST_F(SoftWindow, StackGetsAWindowOfItsRect) {
  EXPECT_EQ(Dzscreen->getwidth(), 1024);
  EXPECT_EQ(Dzscreen->getheight(), 768);
  DzStack *s = openstack("one", DzRect{100, 50, 300, 200});
  DzSoftDrawable *w = soft->lookup(s->getwindow());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->shown);
  soft->wait(0, false, false);  // titles are refreshed when the engine waits
  EXPECT_EQ(w->title, "one *");
  // Several cards: the current one's number.
  DzCard *second = new DzCard;
  second->setid(s->newid());
  s->linkcard(second);
  s->setcard(second, false, false);
  soft->wait(0, false, false);  // titles are refreshed when the engine waits
  EXPECT_EQ(w->title, "one (2) *");
  EXPECT_EQ(w->getsurface()->width(), 300);
  EXPECT_EQ(w->getsurface()->height(), 200);
  EXPECT_EQ(w->rect.x, 100);
  EXPECT_EQ(Dzdispatcher->findstackwindow(w), s);
  // A script's new rect moves and sizes the window, and the card follows
  // the new size as it follows one the user gives the window.
  s->setrect(DzRect{10, 20, 120, 80});
  EXPECT_EQ(w->rect.x, 10);
  EXPECT_EQ(w->getsurface()->width(), 120);
  EXPECT_EQ(s->getcurcard()->getrect().width, 120);
  EXPECT_EQ(run(), "resizeStack 120,80,300,200|");
  s->close();
  EXPECT_FALSE(w->shown);
}

// While a script is changing the cursor the window shows the busy cursor
// (the watch), whatever cursor is asked for; then the one asked for.
TEST_F(SoftWindow, BusyCursorWhileAScriptChangesIt) {
  DzStack *s = openstack("busy", DzRect{100, 50, 300, 200});
  s->setcursor(9);
  ASSERT_NE(soft->currentcursor(), nullptr);
  EXPECT_EQ(soft->currentcursor()->shape, DzSoftDisplay::IBEAM);
  Dzcursorchanged = true;
  s->setcursor(9);
  EXPECT_EQ(soft->currentcursor()->shape, DzSoftDisplay::WATCH);
  Dzcursorchanged = false;
  s->setcursor(7);
  EXPECT_EQ(soft->currentcursor()->shape, DzSoftDisplay::CROSS);
  s->close();
}

TEST_F(SoftWindow, WindowChangesSendTheirMessages) {
  DzStack *s = openstack("two", DzRect{100, 50, 300, 200});
  DzDrawable *w = s->getwindow();
  soft->injectreshape(w, DzRect{140, 70, 300, 200});
  EXPECT_EQ(run(), "moveStack 140,70|");
  EXPECT_EQ(s->getrect().x, 140);
  soft->injectreshape(w, DzRect{140, 70, 320, 210});
  EXPECT_EQ(run(), "resizeStack 320,210,300,200|");
  EXPECT_EQ(s->getcurcard()->getrect().width, 320);
  soft->injecticonify(w, true);
  soft->injecticonify(w, true);
  soft->injecticonify(w, false);
  EXPECT_EQ(run(), "iconifyStack|uniconifyStack|");
  soft->injectclose(w);
  EXPECT_EQ(run(), "closeStackRequest|closeStack|");
  EXPECT_EQ(s->getwindow(), nullptr);
}

TEST_F(SoftWindow, InjectedEventsBecomeMessagesInOrder) {
  DzStack *s = openstack("three", DzRect{100, 50, 300, 200});
  // Presses follow each other well within the double-click time, however
  // busy the machine: the second is a double click, the third a plain one.
  Dzdoubleclickinterval = 60000;
  soft->injectmove(150, 80);
  soft->injectbutton(1, true);
  soft->injectbutton(1, false);
  soft->injectkey('a', true);
  soft->injectkey('a', false);
  soft->injectkey(0xff0d, true);
  soft->injectkey('a', true, MS_CONTROL);
  soft->injectbutton(3, true);
  soft->injectbutton(3, false);
  soft->injectbutton(3, true);
  soft->injectbutton(3, false);
  soft->injectmove(5, 5);
  // A wait that does not dispatch leaves them queued.
  soft->wait(0, false, true);
  EXPECT_EQ(soft->pendingevents(), 12u);
  EXPECT_EQ(run(),
            "mouseEnter|mouseDown 1|mouseUp 1|keyDown a|keyUp a|returnKey|"
            "controlKeyDown A|mouseDoubleDown 3|mouseDoubleUp 3|mouseDown 3|"
            "mouseUp 3|mouseLeave|");
  EXPECT_EQ(Dzmousestack, nullptr);
  (void)s;
}

TEST_F(SoftWindow, KeysDownAndClicksWaiting) {
  openstack("four", DzRect{0, 0, 100, 100});
  soft->injectkey(0xffe1, true, MS_SHIFT);
  soft->injectkey('A', true, MS_SHIFT);
  run();
  DzValueHolder vh;
  soft->getkeysdown(vh);
  EXPECT_EQ(std::string(vh.text.ptr, vh.text.len), "65,65505");
  soft->injectmove(10, 10);
  run();
  soft->injectbutton(1, true);
  EXPECT_FALSE(soft->getmouseclick(1));
  soft->injectbutton(1, false);
  EXPECT_TRUE(soft->getmouseclick(1));
  EXPECT_EQ(soft->pendingevents(), 0u);
}

// A window's picture and a rectangle of the screen come back as pixels.
TEST_F(SoftWindow, SnapshotsComeBackAsPixels) {
  DzStack *back = openstack("back", DzRect{20, 10, 60, 40});
  DzStack *front = openstack("front", DzRect{50, 30, 40, 40});
  // The cards drawn first, as a wait would: a snapshot draws what is
  // pending, which would cover the pixels put here.
  Dzstacks->redrawall();
  DzSoftDrawable *wb = soft->lookup(back->getwindow());
  DzSoftDrawable *wf = soft->lookup(front->getwindow());
  // Stripes in the back window, a diagonal in the front one.
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++)
      wb->getsurface()->row(y)[x] = (x / 6) % 2 ? 0xffd02020 : 0xfff0e060;
  for (int i = 0; i < 40; i++)
    wf->getsurface()->row(i)[i] = 0xff2040c0;
  DzBitmap *win = Dzscreen->snapshot(DzRect{}, soft->getdrawableid(wf), "");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->width, 40);
  EXPECT_EQ(pixelof(win, 7, 7), 0xff2040c0u);
  EXPECT_EQ(pixelof(win, 8, 7), 0xffffffffu);
  DzBitmap *area = Dzscreen->snapshot(DzRect{0, 0, 100, 80}, 0, "");
  ASSERT_NE(area, nullptr);
  std::string folder = testpng_folder();
  testpng_writeargb(folder + "/snapshot-window.png",
                    reinterpret_cast<uint32_t *>(win->data), win->width,
                    win->height, (int)win->bytesperrow, 4);
  testpng_writeargb(folder + "/snapshot-screen.png",
                    reinterpret_cast<uint32_t *>(area->data), area->width,
                    area->height, (int)area->bytesperrow, 4);
  for (int y = 0; y < 80; y++)
    for (int x = 0; x < 100; x++) {
      uint32_t want = 0xff6f7f8f;  // the desktop
      if (x >= 50 && x < 90 && y >= 30 && y < 70)
        want = x - 50 == y - 30 ? 0xff2040c0 : 0xffffffff;
      else if (x >= 20 && x < 80 && y >= 10 && y < 50)
        want = ((x - 20) / 6) % 2 ? 0xffd02020 : 0xfff0e060;
      ASSERT_EQ(pixelof(area, x, y), want) << x << "," << y;
    }
  // Collapsing a window takes it off the screen.
  Dzscreen->iconifywindow(front->getwindow());
  DzBitmap *after = Dzscreen->snapshot(DzRect{50, 30, 1, 1}, 0, "");
  EXPECT_EQ(pixelof(after, 0, 0), 0xffd02020u);
  EXPECT_EQ(run(), "iconifyStack|");
  EXPECT_EQ(Dzscreen->snapshot(DzRect{}, 0, ""), nullptr);
  EXPECT_EQ(Dzscreen->snapshot(DzRect{}, 999, ""), nullptr);
  for (DzBitmap *b : {win, area, after})
    Dzscreen->destroyimage(b);
}

}  // namespace

// A message asks the display's abort test only while it could find
// something, or always of a display that takes its input in that test;
// the answer is the test's own either way.
TEST(SoftDisplayEvents, MessageAbortTestAskedWhenItMayFind) {
  struct Counting : DzSoftDisplay {
    int asked = 0;
    bool checkabort() override {
      asked++;
      return DzSoftDisplay::checkabort();
    }
  };
  for (bool takes : {false, true}) {
    dz_reset_globals();
    Counting d;
    d.open();
    d.takesinputonabort = takes;
    EXPECT_FALSE(d.abortasked());
    EXPECT_EQ(d.asked, takes ? 1 : 0);
    d.injectkey('.', true, MS_COMMAND);
    EXPECT_TRUE(d.abortasked());
    EXPECT_FALSE(d.abortasked());
    Dzsignalinterrupt = 1;
    EXPECT_TRUE(d.abortasked());
    EXPECT_EQ(d.asked, 3 + (takes ? 1 : 0));
    Dzsignalinterrupt = 0;
  }
  dz_reset_globals();
}
