// The pixel drawing context: small scenes drawn through it compared with
// reviewed pictures in tests/data/graphics, and the layer and state rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/inks.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/softdisplay.h"
#include "objects/fonts.h"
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

// Widens 0xRRGGBB to 16 bits a channel. Multiplying by 257 repeats the byte, so 0x40 becomes
// 0x4040 and 0xff reaches the full 0xffff.
DzColor colour(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

// The name is also part of the picture's file name: "lines" is compared with context-lines.png.
// Renaming a scene therefore means renaming its picture.
struct Scene {
  const char *name;
  std::function<void(DzDrawContext &)> draw;
};

// Each scene gets a new context on a white 96 x 80 surface, so no state carries over from one to
// the next. Within a scene the settings stay in force until changed, so the order of the calls is
// part of the picture.
const Scene scenes[] = {
    {"lines",
     [](DzDrawContext &c) {
       // Widths 0 to 5 side by side: upright lines at x = 4, 14 and so on to 54, and slanted ones
       // that start 7 rows apart.
       for (int w = 0; w <= 5; w++) {
         c.setlineatts((uint16_t)w, 0, 0, 0);
         c.drawline((int16_t)(4 + w * 10), 4, (int16_t)(4 + w * 10), 24);
         c.drawline(64, (int16_t)(4 + w * 7), 92, (int16_t)(8 + w * 7));
       }
       c.setlineatts(1, 0, 0, 0);
       c.drawline(4, 30, 24, 58);
       c.setforeground(colour(0x0040c0));
       c.setlineatts(3, DZ_LINE_DASHED, 0, 0);
       c.drawline(30, 30, 90, 30);
       c.setlineatts(8, DZ_LINE_DOUBLEDASHED, 0, 0);
       c.drawline(30, 44, 90, 56);
       DzPoint zig[4] = {{4, 62}, {20, 76}, {36, 62}, {52, 76}};
       c.setlineatts(2, 0, 0, 0);
       c.drawlines(zig, 4);
       DzSegment segs[2] = {{60, 64, 90, 64}, {60, 70, 90, 76}};
       c.drawsegments(segs, 2);
     }},
    {"rects",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.drawrect(rect(4, 4, 20, 14));
       c.setlineatts(3, 0, 0, 0);
       c.drawrect(rect(32, 4, 20, 14));
       c.setforeground(colour(0xc02020));
       c.fillrect(rect(60, 4, 30, 14));
       DzRect rs[2] = {rect(4, 26, 10, 10), rect(18, 30, 10, 10)};
       c.fillrects(rs, 2);
       c.setforeground(colour(0x208020));
       c.setbackground(colour(0xffff80));
       c.setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
       c.fillrect(rect(36, 26, 24, 16));
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.setquality(true);
       c.setlineatts(2, 0, 0, 0);
       c.drawrect(rect(66, 28, 24, 14));
       c.fillrect(rect(4, 50, 40, 20));
     }},
    {"ovals",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.drawarc(rect(4, 4, 26, 18), 0, 360);
       c.setforeground(colour(0xe0a000));
       c.fillarc(rect(36, 4, 26, 18), 0, 360);
       c.setforeground(colour(0x000000));
       c.setlineatts(4, 0, 0, 0);
       c.drawarc(rect(68, 4, 24, 24), 0, 360);
       // The same three shapes again, 36 rows lower and anti-aliased, so both kinds of edge are
       // held in one picture.
       c.setquality(true);
       c.setlineatts(1, 0, 0, 0);
       c.drawarc(rect(4, 40, 26, 18), 0, 360);
       c.setforeground(colour(0xe0a000));
       c.fillarc(rect(36, 40, 26, 18), 0, 360);
       c.setforeground(colour(0x000000));
       c.setlineatts(4, 0, 0, 0);
       c.drawarc(rect(68, 40, 24, 24), 0, 360);
     }},
    {"arcs",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.setlineatts(2, 0, 0, 0);
       c.drawarc(rect(4, 4, 28, 28), 0, 90);
       c.drawsector(rect(36, 4, 28, 28), 45, 180);
       c.setforeground(colour(0x6000a0));
       c.fillarc(rect(68, 4, 28, 28), 90, 270);
       c.setquality(true);
       c.setforeground(colour(0x000000));
       c.drawarc(rect(4, 44, 28, 28), 0, 90);
       c.drawsector(rect(36, 44, 28, 28), 45, 180);
       c.setforeground(colour(0x6000a0));
       c.fillarc(rect(68, 44, 28, 28), 90, 270);
     }},
    {"polygons",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       DzPoint star[5];
       for (int i = 0; i < 5; i++) {
         // Starts at the top and steps by 144 degrees, which visits every second corner and makes
         // the outline cross itself. The first point is (24, 24 - 18), or (24, 6).
         double a = -M_PI / 2 + i * 4 * M_PI / 5;
         star[i] = {(int16_t)(24 + 18 * cos(a)), (int16_t)(24 + 18 * sin(a))};
       }
       c.setforeground(colour(0x008080));
       c.fillpolygon(star, 5);
       c.setquality(true);
       for (DzPoint &p : star)
         p.x = (int16_t)(p.x + 48);
       c.fillpolygon(star, 5);
       c.setforeground(colour(0x000000));
       c.setlineatts(1, 0, 0, 0);
       // The scene owns the path and must release it after drawing; only then is the pointer
       // reused for the triangle.
       DzPath *path = gfx_pathpolyline(star, 5, 1);
       c.drawpath(path);
       gfx_releasepath(path);
       DzPoint tri[3] = {{10, 50}, {40, 76}, {80, 56}};
       path = gfx_pathpolygon(tri, 3, 0);
       c.setforeground(colour(0xc04000));
       c.fillpath(path);
       gfx_releasepath(path);
     }},
    {"roundrects",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.drawroundrect(rect(4, 4, 40, 28), 12);
       c.setlineatts(3, 0, 0, 0);
       c.drawroundrect(rect(52, 4, 40, 28), 16);
       c.setforeground(colour(0x30a040));
       c.fillroundrect(rect(4, 40, 40, 30), 16);
       c.setquality(true);
       c.fillroundrect(rect(52, 40, 40, 30), 16);
       c.setforeground(colour(0x000000));
       c.setlineatts(1, 0, 0, 0);
       c.drawroundrect(rect(52, 40, 40, 30), 16);
     }},
    {"clipping",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       // Of the 60 x 60 oval below, only columns 10 to 49 and rows 10 to 39 can be painted.
       c.setclip(rect(10, 10, 40, 30));
       c.setforeground(colour(0x2050c0));
       c.fillarc(rect(0, 0, 60, 60), 0, 360);
       c.setquality(true);
       c.setforeground(colour(0xc02020));
       c.fillarc(rect(30, 20, 40, 40), 0, 360);
       // The origin moves drawing: (100, 100) falls on the first pixel.
       c.setorigin(100, 100);
       c.clearclip();
       c.setquality(false);
       c.setforeground(colour(0x000000));
       // Less the origin of (100, 100), this frame lands at (60, 50) on the surface, which lies
       // outside the old clip and shows only because clearclip came first.
       c.drawrect(rect(160, 150, 30, 24));
     }},
    {"layers",
     [](DzDrawContext &c) {
       c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
       c.setforeground(colour(0x2050c0));
       c.fillrect(rect(4, 4, 40, 40));
       // A group at half opacity over the square and the white.
       c.setopacity(128);
       c.beginlayer(false);
       c.setforeground(colour(0xc02020));
       c.fillrect(rect(24, 24, 40, 40));
       c.endlayer();
       // The opacity set before the group is still in force after it, so without this the next
       // group would be faded as well.
       c.setopacity(255);
       // An ink: "blend" of a green oval, then an anti-aliased group.
       c.setfunction((uint8_t)gfx_inkbyname("blend"));
       c.beginlayer(false);
       c.setforeground(colour(0x20c020));
       c.fillarc(rect(50, 4, 40, 40), 0, 360);
       c.endlayer();
       // Back to the ink that by itself needs no group at full opacity. It is the quality setting
       // that makes the next beginlayer open a real one, as LayersCountWhenNoGroupIsNeeded checks.
       c.setfunction(3);
       c.setquality(true);
       c.beginlayer(false);
       c.setlineatts(3, 0, 0, 0);
       c.setforeground(colour(0x000000));
       c.drawline(50, 50, 90, 76);
       c.endlayer();
     }},
};

// Compares the surface with the reviewed picture of the scene; a missing
// or different picture writes what was drawn (and the difference).
void compare(const std::string &name, const DzSurface &s) {
  std::string golden = std::string(DZ_TEST_DATA) + "/graphics/context-" + name +
                       ".png";
  std::string got = testpng_folder() + "/context-" + name + "-got.png";
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  // FAIL, like the ASSERT lines below, returns from compare alone, so the caller's loop goes on to
  // the next scene.
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(got, s.pixels(), s.width(), s.height(), s.stride());
    FAIL() << "no picture " << golden << "; review " << got;
  }
  // Both sizes must agree before the loop, which walks the picture and the surface with one index
  // and would otherwise read the wrong pixels or run past the end.
  ASSERT_EQ(w, s.width());
  ASSERT_EQ(h, s.height());
  std::vector<uint32_t> diff(want.size());
  int bad = 0;
  for (size_t i = 0; i < want.size(); i++) {
    // A flat index fits the surface only while its rows follow one another without padding, that
    // is, while the stride is width * 4 bytes.
    bool same = s.pixels()[i] == want[i];
    // The difference picture is black where the pixels agree and red where they do not.
    diff[i] = same ? 0xff000000 : 0xffff0000;
    bad += !same;
  }
  if (bad) {
    testpng_writeargb(got, s.pixels(), s.width(), s.height(), s.stride(), 4);
    std::string d = testpng_folder() + "/context-" + name + "-diff.png";
    testpng_writeargb(d, diff.data(), w, h, w * 4, 4);
    ADD_FAILURE() << bad << " pixels differ; see " << got << " and " << d;
  }
}

TEST(DrawContext, ScenesMatchTheReviewedPictures) {
  for (const Scene &scene : scenes) {
    SCOPED_TRACE(scene.name);
    std::unique_ptr<DzSurface> s = DzSurface::create(96, 80);
    ASSERT_NE(s, nullptr);
    s->fill(0xffffffff);
    // Declared after the surface, so the context is destroyed first and never outlives the pixels
    // it draws into.
    std::unique_ptr<DzQuickDrawContext> c(
        gfx_newsurfacecontext(s.get(), false));
    ASSERT_NE(c, nullptr);
    scene.draw(*c);
    compare(scene.name, *s);
  }
}

// A context that knows the pixels of its pixmaps, as a display's does.
struct PixmapContext : DzQuickDrawContext {
  explicit PixmapContext(DzSurface *s) { attach(s, false, nullptr); }
  // Treats the drawable's handle as a DzSurface, so each pixmap used with this context must carry
  // one there. The pixels are lent, not copied, and the surface has to stay alive while they are
  // drawn from.
  bool pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) override {
    DzSurface *p = static_cast<DzSurface *>(pixmap->handle);
    out.pixels = p->pixels();
    out.stride = p->stride();
    out.width = p->width();
    out.height = p->height();
    return true;
  }
};

TEST(DrawContext, ImagesAndPatternsMatchTheReviewedPicture) {
  std::unique_ptr<DzSurface> s = DzSurface::create(96, 80);
  ASSERT_NE(s, nullptr);
  s->fill(0xffffffff);
  PixmapContext c(s.get());
  // A 20 x 20 image: a red-to-blue ramp over green rows.
  std::unique_ptr<DzSurface> img = DzSurface::create(20, 20);
  // The steps of 12 stay within a byte: the last column or row gives 19 * 12 = 228. Pixel (0, 0)
  // is 0xff0000f0, opaque blue, and red replaces blue towards the right.
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++)
      img->row(y)[x] = 0xff000000u | (uint32_t)(x * 12) << 16 |
                       (uint32_t)(y * 12) << 8 | (uint32_t)(240 - x * 12);
  DzDrawable image;
  image.kind = DRAWABLE_PIXMAP;
  image.handle = img.get();
  // A 1-bit disc mask and an alpha ramp.
  std::vector<uint8_t> bits(4 * 20, 0), alphas(20 * 20);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      // Inside a radius of about 9.5 around (10, 10). The leftmost pixel is the top bit of its
      // byte, so x = 10 sets 0x20 in the row's second byte; a row takes 4 bytes although 20 bits
      // would fit in 3.
      if ((x - 10) * (x - 10) + (y - 10) * (y - 10) < 90)
        bits[y * 4 + x / 8] |= (uint8_t)(0x80 >> (x % 8));
      alphas[y * 20 + x] = (uint8_t)(y * 13);
    }
  DzBitmap mask, alpha;
  mask.data = bits.data();
  mask.bytesperrow = 4;
  alpha.data = alphas.data();
  alpha.bytesperrow = 20;
  // The four draws stand 24 pixels apart: the plain image, the image with the disc mask, with the
  // mask and the alpha ramp, and a 16 x 16 part of it from (4, 4) at half opacity.
  c.drawimage(nullptr, nullptr, nullptr, &image, 0, 0, 20, 20, 4, 4);
  c.drawimage(&mask, nullptr, &image, &image, 0, 0, 20, 20, 28, 4);
  c.drawimage(&mask, &alpha, &image, &image, 0, 0, 20, 20, 52, 4);
  c.setopacity(128);
  c.drawimage(nullptr, nullptr, nullptr, &image, 4, 4, 16, 16, 76, 4);
  c.setopacity(255);
  // A 10 x 10 tile (not a power of two) from origin (3, 3), plain and
  // anti-aliased; the image copied unchanged through a clip.
  std::unique_ptr<DzSurface> tile = DzSurface::create(10, 10);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
      tile->row(y)[x] = (x < 5) != (y < 5) ? 0xff3060ffu : 0xffffc040u;
  DzDrawable pattern;
  pattern.kind = DRAWABLE_PIXMAP;
  pattern.handle = tile.get();
  // Counted from x = 3, tiles begin at 3, 13, 23 and so on, so the rectangle at x = 4 starts with
  // the tile's second column. A width of 10 needs a true remainder here; masking off low bits
  // would give wrong columns.
  c.setfillstyle(DZ_FILL_TILED, &pattern, 3, 3);
  c.fillrect(rect(4, 32, 30, 24));
  c.setquality(true);
  c.fillarc(rect(40, 32, 26, 26), 0, 360);
  // The clip spans columns 70 to 83 and the image 66 to 85, so 4 columns are cut on the left and 2
  // on the right.
  c.setclip(rect(70, 36, 14, 40));
  c.copypixmap(&image, 66, 36, 0, 0, 20, 20);
  compare("images", *s);
}

// Text in three faces, sizes and styles, opaque and clipped text, text in
// a group at half opacity, and UTF-16 text in a Unicode font.
TEST(DrawContext, TextMatchesTheReviewedPicture) {
  std::unique_ptr<DzSurface> s = DzSurface::create(200, 120);
  ASSERT_NE(s, nullptr);
  s->fill(0xffffffff);
  std::unique_ptr<DzQuickDrawContext> c(gfx_newsurfacecontext(s.get(), false));
  DzFontList fonts;
  auto font = [&](const char *name, uint16_t size, uint16_t style) {
    return fonts.getfont(DzSlice::fromcstr(name), size, style);
  };
  auto text = [&](int x, int y, const char *t, DzFont *f, bool opaque) {
    c->drawtext((int16_t)x, (int16_t)y, t, (uint16_t)strlen(t), f, opaque);
  };
  DzFont *plain9 = font("Helvetica", 9, 0x55);
  DzFont *bold14 = font("Times", 14, 0x58);
  DzFont *italic20 = font("Courier", 20, 0x155);
  text(4, 12, "Helvetica 9 plain \xa5 caf\x8e", plain9, false);
  c->setforeground(colour(0x2040a0));
  text(4, 30, "Times 14 bold", bold14, false);
  c->setforeground(colour(0xa02020));
  text(4, 54, "Mono 20 italic", italic20, false);
  // Opaque: the box from ascent to descent in the background colour.
  c->setforeground(colour(0x000000));
  c->setbackground(colour(0xffe060));
  text(4, 72, "opaque", bold14, true);
  // Clipped through the middle of the glyphs.
  c->setclip(rect(80, 62, 60, 7));
  text(80, 72, "clipped", bold14, false);
  c->clearclip();
  // A group at half opacity over a bar.
  c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  c->setforeground(colour(0x40b040));
  c->fillrect(rect(146, 60, 50, 16));
  c->setopacity(128);
  c->beginlayer(false);
  c->setforeground(colour(0x000000));
  text(146, 72, "half", bold14, false);
  c->endlayer();
  c->setopacity(255);
  // UTF-16 (host order) in a Unicode font: Cyrillic, Greek and a
  // character DejaVu lacks.
  DzFont *unicode = font("Helvetica,Russian", 16, 0x55);
  ASSERT_TRUE(unicode->unicode);
  std::u16string u = u"Привет Ωμέγα \u4e2d";
  // The length is in bytes, not characters, hence twice the number of UTF-16 units.
  c->drawtext(4, 96, (const char *)u.data(), (uint16_t)(u.size() * 2), unicode,
              false);
  // The pen moves by the widths that textwidth adds.
  const char *run = "iiWW";
  // The red line is drawn at 4 plus this width and must stand where the run ends. Mixing narrow
  // and wide letters makes an error in single widths show up as a shift between the two.
  int32_t w = c->textwidth(plain9, run, 4);
  c->setforeground(colour(0x000000));
  text(4, 114, run, plain9, false);
  c->setforeground(colour(0xc00000));
  c->drawline((int16_t)(4 + w), 104, (int16_t)(4 + w), 116);
  compare("text", *s);
}

// A small surface with its context, for tests that check pixels directly. The surface must stay
// declared before the context, whose initialiser uses it and which has to be destroyed first. The
// tests count on a new surface being wholly transparent.
struct Fixture {
  std::unique_ptr<DzSurface> s = DzSurface::create(20, 12);
  std::unique_ptr<DzQuickDrawContext> c{gfx_newsurfacecontext(s.get(), true)};
  // The pixels painted (alpha not 0) as rows of '#' and '.'.
  std::string picture() {
    std::string out;
    for (int y = 0; y < s->height(); y++) {
      for (int x = 0; x < s->width(); x++)
        out += s->at(x, y) ? '#' : '.';
      out += '\n';
    }
    return out;
  }
};

TEST(DrawContext, PlainPenIsCentredAndWidthZeroDrawsOnePixel) {
  Fixture f;
  f.c->setlineatts(0, 0, 0, 0);
  f.c->drawline(0, 0, 10, 0);
  f.c->setlineatts(4, 0, 0, 0);
  f.c->drawline(4, 6, 10, 6);
  f.c->setlineatts(3, 0, 0, 0);
  f.c->drawrect(rect(14, 2, 5, 7));
  // The width 0 line covers both ends, columns 0 to 10. The width 4 pen reaches 2 pixels back and
  // 1 forward, so the line from (4, 6) to (10, 6) fills columns 2 to 11 of rows 4 to 7. The
  // frame's edges run along columns 14 and 18 and rows 2 and 8, each 3 thick, which leaves a hole
  // at column 16, rows 4 to 6.
  EXPECT_EQ(f.picture(), "###########.........\n"
                         ".............#######\n"
                         ".............#######\n"
                         ".............#######\n"
                         "..##########.###.###\n"
                         "..##########.###.###\n"
                         "..##########.###.###\n"
                         "..##########.#######\n"
                         ".............#######\n"
                         ".............#######\n"
                         "....................\n"
                         "....................\n");
}

TEST(DrawContext, LayersCountWhenNoGroupIsNeeded) {
  Fixture f;
  // The address of the current layer tells whether beginlayer really opened a group or only
  // counted the call.
  const DzLayer *base = f.c->currentlayer();
  f.c->beginlayer(false);  // srcCopy at full opacity: only counted
  EXPECT_EQ(f.c->currentlayer(), base);
  // Each case has a single reason for a real group: another ink, an opacity below 255, quality, or
  // force. They all run inside the counted layer, so real and counted ones must also nest
  // properly.
  struct Case {
    uint8_t ink, opacity;
    bool quality, force;
  } cases[] = {{0, 255, false, false},  {2, 255, false, false},
               {30, 255, false, false}, {3, 254, false, false},
               {3, 255, true, false},   {3, 255, false, true}};
  for (const Case &k : cases) {
    f.c->setfunction(k.ink);
    f.c->setopacity(k.opacity);
    f.c->setquality(k.quality);
    f.c->beginlayer(k.force);
    EXPECT_NE(f.c->currentlayer(), base) << int(k.ink);
    EXPECT_EQ(f.c->gettype(), DZ_DEVICE_ALPHA);
    f.c->endlayer();
    EXPECT_EQ(f.c->currentlayer(), base);
  }
  f.c->endlayer();  // the counted one
  f.c->endlayer();  // one too many: nothing happens
  EXPECT_EQ(f.c->currentlayer(), base);
}

TEST(DrawContext, GroupCombinesWithTheInkOfItsOpening) {
  Fixture f;
  f.c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  f.c->setopacity(0);  // the group is opened at opacity 0
  f.c->beginlayer(false);
  f.c->setopacity(255);  // set inside: not the group's
  f.c->fillrect(rect(0, 0, 20, 12));
  f.c->endlayer();
  // endlayer brings back the opacity that was in force at beginlayer, so the 255 set inside is
  // gone.
  EXPECT_EQ(f.c->getopacity(), 0);
  EXPECT_EQ(f.picture().find('#'), std::string::npos);
}

TEST(DrawContext, StippledPathFillLaysTheStippleAndNoStyleNothing) {
  Fixture f;
  DzPath *path = gfx_pathrect(rect(0, 0, 20, 12), 0);
  // Style 0 is no fill style at all, so the path must leave the surface untouched.
  f.c->setfillstyle(0, nullptr, 0, 0);
  f.c->fillpath(path);
  EXPECT_EQ(f.picture().find('#'), std::string::npos);
  f.c->setfillstyle(DZ_FILL_STIPPLED, nullptr, 0, 0);
  f.c->fillpath(path);
  gfx_releasepath(path);
  // A checkerboard: every other pixel, shifted by one on the next row.
  EXPECT_NE(f.s->at(0, 0), f.s->at(1, 0));
  EXPECT_EQ(f.s->at(0, 0), f.s->at(1, 1));
  EXPECT_EQ(f.s->at(1, 0), f.s->at(0, 1));
  EXPECT_NE(f.picture().find('#'), std::string::npos);
}

TEST(DrawContext, MaskMultipliesAndClearsOutside) {
  Fixture f;
  f.s->fill(0xffffffff);
  std::vector<uint8_t> alpha(8 * 4, 0x80);
  DzAlphaMask mask;
  mask.width = 8;
  mask.height = 4;
  mask.bytesperrow = 8;
  mask.data = alpha.data();
  // Within the 16 x 8 limits each pixel is scaled by the mask, and counts as 0 where the mask has
  // ended. All four bytes are scaled, alpha included: 0xff times 0x80 / 0xff is 0x80.
  f.c->applymask(&mask, 16, 8);
  EXPECT_EQ(f.s->at(0, 0), 0x80808080u);
  EXPECT_EQ(f.s->at(7, 3), 0x80808080u);
  EXPECT_EQ(f.s->at(8, 0), 0u);            // right of the mask
  EXPECT_EQ(f.s->at(0, 4), 0u);            // below it
  EXPECT_EQ(f.s->at(16, 0), 0xffffffffu);  // beyond the limits
  EXPECT_EQ(f.s->at(0, 8), 0xffffffffu);
}

TEST(DrawContext, MaskRegionHoldsThePaintedPixels) {
  Fixture f;
  DzSoftDisplay display;
  DzDisplay *saved = Dzscreen;
  // The region is made in the display that Dzscreen points to, so the test puts its own there to
  // look the region up, and puts the old one back at the end.
  Dzscreen = &display;
  f.c->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  f.c->fillrect(rect(2, 1, 6, 4));
  f.c->fillrect(rect(12, 3, 3, 6));
  f.c->setorigin(100, 50);  // the region is in drawing coordinates
  DzRegion region = f.c->getmaskregion();
  DzMaskRegion *m = display.lookupregion(region);
  ASSERT_NE(m, nullptr);
  // The rectangles do not overlap, so their areas simply add up to 24 + 18 = 42 pixels.
  EXPECT_EQ(m->count(), 6u * 4 + 3 * 6);
  // Surface pixel (2, 1) plus the origin (100, 50). In the same way (114, 58) is the last pixel of
  // the second rectangle, (108, 51) lies just right of the first, and the unshifted (2, 1) must
  // not be in the region.
  EXPECT_TRUE(m->contains(102, 51));
  EXPECT_TRUE(m->contains(114, 58));
  EXPECT_FALSE(m->contains(108, 51));
  EXPECT_FALSE(m->contains(2, 1));
  display.destroyregion(region);
  Dzscreen = saved;
}

TEST(DrawContext, UnknownInkIsRefused) {
  Fixture f;
  f.c->setfunction(6);
  f.c->setfunction(200);
  // The second call leaves the earlier ink in place rather than falling back to a default.
  EXPECT_EQ(f.c->getfunction(), 6);
}

TEST(DrawContext, InertContextDrawsNothing) {
  DzDrawContext inert;
  inert.fillrect(rect(0, 0, 10, 10));
  EXPECT_EQ(inert.lockpixels(), nullptr);
  EXPECT_EQ(inert.gettype(), DZ_DEVICE_SCREEN);
  // The variables start with values other than the expected ones, so the checks prove that
  // getfillstyle writes its results even in a context without a surface.
  uint16_t style = 0;
  DzDrawable *pattern = nullptr;
  int16_t x = 1, y = 1;
  inert.getfillstyle(style, pattern, x, y);
  EXPECT_EQ(style, DZ_FILL_SOLID);
  EXPECT_EQ(x, 0);
}

}  // namespace
