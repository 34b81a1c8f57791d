// The recording context and its playback: a scene recorded and played
// back into a pixel context gives the same pixels as the scene drawn
// there directly; the records are shared and changed as the state rules
// say; groups keep their ink and opacity.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/path.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/recordingcontext.h"
#include "objects/fonts.h"
#include "pngdump.h"

namespace {

// Checks a context that stores drawing calls as a list of nodes instead of painting them. One
// scene, drawn by Fixture::draw through the common context interface, goes straight to one surface
// and by way of a recording to another; the two must match each other and a stored picture. The
// other tests follow the node list from the root's first node through next, to see which nodes
// share a fill record, which calls are wrapped in a group and how the arena grows.
DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0xc0 becomes 0xc0c0
// and 0xff the full 0xffff, where a shift by 8 would stop at 0xff00.
DzColor colour(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.pixel = rgb;
  c.flags = DZ_COLOR_RGB;
  return c;
}

// A context that knows the pixels of its pixmaps, as a display's does.
struct PixmapContext : DzQuickDrawContext {
  explicit PixmapContext(DzSurface *s) { attach(s, false, nullptr); }
  // Reads the handle as a DzSurface, so a drawable that is played into this context must have one
  // set, and that surface has to live as long as its pixels are in use.
  bool pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) override {
    DzSurface *p = static_cast<DzSurface *>(pixmap->handle);
    out.pixels = p->pixels();
    out.stride = p->stride();
    out.width = p->width();
    out.height = p->height();
    return true;
  }
};

// Everything a card draws: shapes plain and anti-aliased, text, images
// with masks and alpha, a tiled pattern, a path, groups with an ink and an
// opacity, and a clip.
struct Fixture {
  DzFontList fonts;
  std::unique_ptr<DzSurface> img = DzSurface::create(20, 20);
  std::unique_ptr<DzSurface> tile = DzSurface::create(8, 8);
  // These point into the surfaces and vectors of the Fixture, and a fill record keeps the pattern
  // by its address, so the Fixture has to outlive the playback of what was recorded from it.
  DzDrawable image, pattern;
  // One bit a pixel: a row of 20 needs 3 bytes and is padded to 4.
  std::vector<uint8_t> bits = std::vector<uint8_t>(4 * 20, 0);
  std::vector<uint8_t> alphas = std::vector<uint8_t>(20 * 20);
  DzBitmap mask, alpha;

  Fixture() {
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) {
        img->row(y)[x] = 0xff000000u | (uint32_t)(x * 12) << 16 |
                         (uint32_t)(y * 12) << 8 | (uint32_t)(240 - x * 12);
        // Sets a disc in the mask, with the leftmost pixel in the highest bit: x = 10 lands in
        // byte 1 as 0x20.
        if ((x - 10) * (x - 10) + (y - 10) * (y - 10) < 90)
          bits[y * 4 + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        alphas[y * 20 + x] = (uint8_t)(y * 13);
      }
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        tile->row(y)[x] = (x < 4) != (y < 4) ? 0xff3060ffu : 0xffffc040u;
    image.kind = pattern.kind = DRAWABLE_PIXMAP;
    image.handle = img.get();
    pattern.handle = tile.get();
    mask.data = bits.data();
    mask.bytesperrow = 4;
    alpha.data = alphas.data();
    alpha.bytesperrow = 20;
  }

  // State set here carries over from call to call, so the order of the calls is part of the scene.
  // The opening fill covers all 160 by 120 pixels, and opacity, function, clip and tiled style are
  // each put back after use so that they do not leak into the next item.
  void draw(DzDrawContext &c) {
    c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    c.setforeground(colour(0xe8f0ff));
    c.fillrect(rect(0, 0, 160, 120));
    c.setforeground(colour(0x204080));
    c.setlineatts(1, 0, 0, 0);
    c.drawrect(rect(4, 4, 60, 30));
    c.setlineatts(3, 0, 0, 0);
    c.drawline(70, 6, 150, 30);
    c.setforeground(colour(0xc03020));
    c.setlineatts(2, DZ_LINE_DASHED, 0, 0);
    c.drawline(70, 36, 150, 36);
    DzPoint tri[3] = {{10, 40}, {40, 70}, {4, 70}};
    c.setforeground(colour(0x30a040));
    c.fillpolygon(tri, 3);
    c.setlineatts(1, 0, 0, 0);
    c.setforeground(colour(0x000000));
    c.drawlines(tri, 3);
    c.setforeground(colour(0xffc000));
    c.fillroundrect(rect(46, 42, 40, 24), 12);
    c.setforeground(colour(0x804000));
    c.drawroundrect(rect(46, 42, 40, 24), 12);
    c.setquality(true);
    c.setforeground(colour(0x6040c0));
    c.fillarc(rect(92, 42, 30, 30), 30, 270);
    c.setlineatts(2, 0, 0, 0);
    c.drawarc(rect(126, 42, 30, 30), 0, 180);
    c.drawsector(rect(126, 60, 30, 30), 200, 90);
    DzPath *path = gfx_pathpolygon(tri, 3, 1);
    c.setforeground(colour(0x008080));
    c.fillpath(path);
    // The path goes away right after the call, as the array tri does on return, long before a
    // recording is played back. A recorder therefore cannot count on the caller's geometry still
    // being there.
    gfx_releasepath(path);
    c.setquality(false);
    // Text: plain, and opaque on a yellow background.
    uint16_t size = 12;
    DzFont *f = fonts.getfont(DzSlice::fromcstr("Helvetica"), size, 0x55);
    c.setfont("Helvetica", 12, 0x55, f);
    c.setforeground(colour(0x000000));
    c.drawtext(4, 88, "Printed text", 12, f, false);
    c.setbackground(colour(0xffff80));
    c.drawtext(4, 104, "opaque", 6, f, true);
    // Images: plain, masked, with alpha, at half opacity.
    c.drawimage(nullptr, nullptr, nullptr, &image, 0, 0, 20, 20, 80, 76);
    c.drawimage(&mask, nullptr, &image, &image, 0, 0, 20, 20, 102, 76);
    c.drawimage(&mask, &alpha, &image, &image, 0, 0, 20, 20, 124, 76);
    c.setopacity(128);
    c.beginlayer(false);
    c.setforeground(colour(0xff0000));
    c.fillrect(rect(60, 96, 40, 20));
    c.endlayer();
    c.setopacity(255);
    // A group whose ink blends, and a tiled fill through a clip.
    c.setfunction(18);
    c.beginlayer(false);
    c.setforeground(colour(0x00ff00));
    c.fillrect(rect(104, 100, 40, 16));
    c.endlayer();
    c.setfunction(3);
    // Of the 60 by 20 fill below, only x 0 to 50 and y 108 to 120 may show, so a playback that
    // lost the clip would differ in the rest.
    c.setclip(rect(0, 108, 50, 12));
    c.setfillstyle(DZ_FILL_TILED, &pattern, 0, 0);
    c.fillrect(rect(0, 100, 60, 20));
    c.setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    c.clearclip();
  }
};

std::unique_ptr<DzSurface> white(int w, int h) {
  std::unique_ptr<DzSurface> s = DzSurface::create(w, h);
  s->fill(0xffffffff);
  return s;
}

}  // namespace

TEST(RecordingContext, PlaybackGivesThePixelsOfDirectDrawing) {
  Fixture fx;
  std::unique_ptr<DzSurface> direct = white(160, 120), played = white(160, 120);
  {
    PixmapContext c(direct.get());
    fx.draw(c);
  }
  DzRecordingContext rec(rect(0, 0, 160, 120));
  fx.draw(rec);
  {
    PixmapContext c(played.get());
    gfx_playrecording(&c, rec);
  }
  int bad = 0;
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 160; x++)
      bad += direct->at(x, y) != played->at(x, y);
  std::string folder;
  if (bad) {
    folder = testpng_folder();
    testpng_writeargb(folder + "/recording-direct.png", direct->pixels(), 160,
                      120, direct->stride(), 3);
    testpng_writeargb(folder + "/recording-played.png", played->pixels(), 160,
                      120, played->stride(), 3);
  }
  // A failed EXPECT does not end the test, so the comparison with the stored picture still runs
  // and tells whether the played scene has moved away from that too.
  EXPECT_EQ(bad, 0) << "pictures in " << folder;
  // And both are the reviewed picture.
  std::string golden = std::string(DZ_TEST_DATA) + "/graphics/recording.png";
  // Direct and played drawing can change together and still agree; the stored picture catches such
  // a change.
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  if (!testpng_readargb(golden, want, w, h)) {
    testpng_writeargb(folder + "/recording-got.png", played->pixels(), 160, 120,
                      played->stride());
    FAIL() << "no picture " << golden;
  }
  ASSERT_EQ(w * h, 160 * 120);
  int differ = 0;
  for (int i = 0; i < w * h; i++)
    differ += want[i] != played->pixels()[i];
  EXPECT_EQ(differ, 0) << "the played scene is not the reviewed picture";
}

TEST(RecordingContext, RecordsAreSharedUntilTheStateChanges) {
  DzRecordingContext rec(rect(0, 0, 100, 100));
  uint16_t style;
  DzDrawable *p;
  int16_t x, y;
  rec.getfillstyle(style, p, x, y);
  EXPECT_EQ(style, DZ_FILL_SOLID);
  EXPECT_EQ(p, nullptr);
  rec.setforeground(colour(0xff0000));
  rec.fillrect(rect(0, 0, 10, 10));
  rec.setforeground(colour(0xff0000));  // the same colour: no new record
  rec.fillrect(rect(10, 0, 10, 10));
  DzDrawable pattern;
  // The pattern has no handle, which is enough here: nothing is played back, and only its address
  // is compared.
  rec.setfillstyle(DZ_FILL_TILED, &pattern, 0, 0);
  rec.fillrect(rect(20, 0, 10, 10));
  rec.setlineatts(3, 0, 0, 0);
  rec.drawrect(rect(30, 0, 10, 10));
  DzSegment segs[3] = {{0, 0, 5, 5}, {1, 1, 6, 6}, {2, 2, 7, 7}};
  rec.drawsegments(segs, 3);
  const DzDisplayNode *n = rec.root()->first;
  ASSERT_NE(n, nullptr);
  const DzDisplayNode *a = n, *b = n->next, *c = b->next, *d = c->next;
  // Compares addresses, not contents: both rectangles must point to one and the same record. The
  // first was drawn before any line attributes were set and carries no line record.
  EXPECT_EQ(a->fill, b->fill);
  EXPECT_EQ(a->line, nullptr);
  EXPECT_NE(b->fill, c->fill);
  // A new record keeps what was not changed: the colour stays red.
  EXPECT_EQ(c->fill->style, DZ_FILL_TILED);
  EXPECT_EQ(c->fill->pattern, &pattern);
  EXPECT_EQ(c->fill->colour.red, 0xffff);
  EXPECT_EQ(a->fill->style, DZ_FILL_SOLID);
  EXPECT_EQ(d->line->width, 3);
  int lines = 0;
  // The single call with three segments is stored as three line nodes after d.
  for (const DzDisplayNode *s = d->next; s; s = s->next, lines++)
    EXPECT_EQ(s->kind, (uint32_t)DZ_NODE_LINE);
  EXPECT_EQ(lines, 3);
}

TEST(RecordingContext, GroupsCarryTheirInkAndOpacity) {
  DzRecordingContext rec(rect(0, 0, 100, 100));
  rec.setfunction(29);  // blendSrcOver at full opacity: no group
  rec.beginlayer(false);
  rec.fillrect(rect(0, 0, 5, 5));
  rec.endlayer();
  rec.setfunction(18);  // blend: a group
  rec.beginlayer(false);
  rec.fillrect(rect(0, 0, 5, 5));
  rec.endlayer();
  rec.setfunction(3);
  DzBitmap alpha;
  DzDrawable image;
  rec.setclip(rect(0, 0, 50, 50));
  rec.drawimage(nullptr, &alpha, nullptr, &image, 0, 0, 20, 20, 40, 40);
  const DzDisplayNode *n = rec.root()->first;
  EXPECT_EQ(n->kind, (uint32_t)DZ_NODE_RECT);
  // The cast comes ahead of the check of the kind. Until that check passes, only kind may be read,
  // which every node has; ink, clip and first belong to groups.
  const DzGroupNode *g = static_cast<const DzGroupNode *>(n->next);
  ASSERT_EQ(g->kind, (uint32_t)DZ_NODE_GROUP);
  EXPECT_EQ(g->ink, 18);
  EXPECT_EQ(g->first->kind, (uint32_t)DZ_NODE_RECT);
  // The image with alpha sits in a group clipped to where it lands.
  const DzGroupNode *ig = static_cast<const DzGroupNode *>(g->next);
  ASSERT_EQ(ig->kind, (uint32_t)DZ_NODE_GROUP);
  // The image is 20 wide and would reach from 40 to 60, but the clip in force ends at 50, which
  // leaves a width of 10.
  EXPECT_EQ(ig->clip.x, 40);
  EXPECT_EQ(ig->clip.width, 10);
  EXPECT_EQ(ig->first->kind, (uint32_t)DZ_NODE_IMAGE);
  // Outside the group again, the clip is what it was.
  EXPECT_EQ(rec.getclip().width, 50);
  // ig is followed again after this call has added to the list, so a node must keep its address
  // while recording goes on.
  rec.drawtheme(3, nullptr);
  EXPECT_EQ(ig->next->kind, (uint32_t)DZ_NODE_GROUP);
  EXPECT_EQ(static_cast<const DzGroupNode *>(ig->next)->first->kind,
            (uint32_t)DZ_NODE_THEME);
}

TEST(RecordingContext, ArenaGrowsByPagesForLargeCopies) {
  DzRecordingContext rec(rect(0, 0, 100, 100));
  // Even at one byte a coordinate, 3000 points take 6000 bytes, more than one page of 4096, so the
  // copy cannot fit in a single page. The number still fits the 16-bit count of fillpolygon.
  std::vector<DzPoint> many(3000, DzPoint{1, 2});
  rec.fillpolygon(many.data(), (uint16_t)many.size());
  const DzPointsNode *n = static_cast<const DzPointsNode *>(rec.root()->first);
  ASSERT_NE(n->points, nullptr);
  EXPECT_EQ(n->count, 3000u);
  EXPECT_EQ(n->points[2999].y, 2);
  EXPECT_GE(rec.arenabytes(), 3000 * sizeof(DzPoint));
  EXPECT_EQ(rec.arenabytes() % 4096, 0u);
  EXPECT_EQ(rec.gettype(), DZ_DEVICE_PRINT);
}
