/*
 * Builds paths with the gfx_path functions and compares their command letters and raw coordinates
 * with values worked out by hand. Coordinates are fixed point with 256 units to a pixel, so 10
 * pixels read as 2560 and half a pixel as 128. Each path obtained is released after its checks,
 * and the last test depends on that: it shows that a builder reuses a path's memory only once its
 * holder has let go.
 */
#include "graphics/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DzRect rect(int x, int y, int w, int h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)w;
  r.height = (uint16_t)h;
  return r;
}

// The commands of a path as letters (M L C Q Z) up to its end, and its
// points.
std::string commands(const DzPath *path) {
  std::string s;
  // A zero byte ends the commands early, and a value above 5 shows as "?" instead of indexing past
  // the letters.
  for (uint32_t i = 0; i < path->commandcapacity && path->commands[i]; i++)
    s += "?MLCQZ"[path->commands[i] < 6 ? path->commands[i] : 0];
  return s;
}

// n counts points, not numbers, and is not checked against the path, so callers must ask for no
// more points than it holds.
std::vector<int32_t> points(const DzPath *path, int n) {
  return std::vector<int32_t>(path->points, path->points + 2 * n);
}

TEST(Path, Rectangle) {
  DzPath *p = gfx_pathrect(rect(0, 0, 10, 10), 0);
  EXPECT_EQ(commands(p), "MLLLZ");
  EXPECT_EQ(points(p, 4),
            (std::vector<int32_t>{0, 0, 2560, 0, 2560, 2560, 0, 2560}));
  gfx_releasepath(p);
  p = gfx_pathrect(rect(0, 0, 10, 10), 1);
  // An adjustment of 1 moves each edge inwards by half a pixel: 0 becomes 128 and 2560 becomes
  // 2432.
  EXPECT_EQ(points(p, 4),
            (std::vector<int32_t>{128, 128, 2432, 128, 2432, 2432, 128, 2432}));
  gfx_releasepath(p);
  // A rectangle without width gives a path with no commands, not a null pointer, and it is
  // released like the others.
  p = gfx_pathrect(rect(3, 3, 0, 10), 0);
  EXPECT_EQ(commands(p), "");
  gfx_releasepath(p);
}

TEST(Path, LinesAndPolygons) {
  DzPath *p = gfx_pathline(1, 2, -3, 4, 1);
  EXPECT_EQ(commands(p), "ML");
  // The adjustment adds half a pixel to negative coordinates too: -3 x 256 + 128 = -640.
  EXPECT_EQ(points(p, 2), (std::vector<int32_t>{384, 640, -640, 1152}));
  gfx_releasepath(p);
  DzPoint pts[3] = {{0, 0}, {5, 0}, {0, 5}};
  p = gfx_pathpolygon(pts, 3, 0);
  EXPECT_EQ(commands(p), "MLLZ");
  gfx_releasepath(p);
  p = gfx_pathpolyline(pts, 3, 0);
  EXPECT_EQ(commands(p), "MLL");
  gfx_releasepath(p);
  DzSegment segs[2] = {{0, 0, 1, 1}, {2, 2, 3, 3}};
  p = gfx_pathsegments(segs, 2, 0);
  EXPECT_EQ(commands(p), "MLML");
  EXPECT_EQ(points(p, 4),
            (std::vector<int32_t>{0, 0, 256, 256, 512, 512, 768, 768}));
  gfx_releasepath(p);
}

TEST(Path, RoundedRectangle) {
  // a corner size of 1 gives control offsets of 0: a plain rectangle
  DzPath *p = gfx_pathroundrect(rect(0, 0, 10, 10), 1, 0);
  EXPECT_EQ(commands(p), "MLLLZ");
  gfx_releasepath(p);
  p = gfx_pathroundrect(rect(0, 0, 10, 10), 4, 0);
  EXPECT_EQ(commands(p), "MCLCLCLCZ");
  // corner extent 4 half-pixels, control offset trunc(4 x 0.5523) = 2
  EXPECT_EQ(points(p, 4),
            (std::vector<int32_t>{16 * 128, 0, 18 * 128, 0, 20 * 128, 2 * 128,
                                  20 * 128, 4 * 128}));
  gfx_releasepath(p);
}

TEST(Path, Arcs) {
  DzPath *p = gfx_patharc(rect(0, 0, 20, 20), 45, 90, 0);
  EXPECT_EQ(commands(p), "MCC");  // 45-90 and 90-135
  // the piece boundary at 90 degrees lies exactly on the top of the circle
  EXPECT_EQ(points(p, 4)[6], 20 * 128);
  // The start and two control points come first, so elements 6 and 7 are the end of the first
  // curve.
  EXPECT_EQ(points(p, 4)[7], 0);
  gfx_releasepath(p);
  p = gfx_patharc(rect(0, 0, 20, 20), 0, 400, 0);
  // An extent of 400 degrees is held to one full turn, hence four quarter curves.
  EXPECT_EQ(commands(p), "MCCCC");
  EXPECT_EQ(points(p, 1), (std::vector<int32_t>{40 * 128, 20 * 128}));
  gfx_releasepath(p);
  p = gfx_patharc(rect(0, 0, 20, 20), 30, 0, 0);
  EXPECT_EQ(commands(p), "");
  gfx_releasepath(p);
  p = gfx_pathsector(rect(0, 0, 20, 20), 10, 360, 0);
  // From 10 to 370 degrees the cuts at 90, 180, 270 and 360 leave five curves.
  EXPECT_EQ(commands(p), "MCCCCCLZ");
  gfx_releasepath(p);
}

TEST(Path, CachedBuilders) {
  DzPath *a = gfx_pathrect(rect(0, 0, 5, 5), 0);
  DzPath *b = gfx_pathrect(rect(1, 1, 5, 5), 0);
  EXPECT_NE(a, b);  // a is still held
  EXPECT_EQ(a->points[0], 0);
  gfx_releasepath(b);
  DzPath *c = gfx_pathrect(rect(2, 2, 5, 5), 0);
  EXPECT_EQ(c, b);  // only the cache held it
  gfx_releasepath(a);
  gfx_releasepath(c);
  DzPath *e1 = gfx_emptypath(), *e2 = gfx_emptypath();
  // Empty paths are shared, yet each call is paired with its own release.
  EXPECT_EQ(e1, e2);
  gfx_releasepath(e1);
  gfx_releasepath(e2);
  EXPECT_EQ(gfx_retainpath(nullptr), nullptr);
  gfx_releasepath(nullptr);
}

}  // namespace
