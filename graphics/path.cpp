/*
 * Builds geometry as reference-counted blocks of commands and points. A builder takes a block
 * large enough for its shape, fresh or from that shape's own cache, fills it through DzPathWriter
 * and hands the caller one reference. A cached block is rewritten in place only while the cache is
 * its sole holder, so a path that a caller keeps does not change under it. The last part sweeps
 * the classic pen's square along a line and passes the hull of its corners to the polygon builder.
 */
#include "graphics/path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void releasecache(DzPath *&path) { gfx_releasepath(path); }

}  // namespace

// Each shape has a cache of its own because fromcache reuses a block without comparing capacities:
// a cache must be used with the same n and m throughout.
#define DZ_PATHS_PRIVATE(V, O, K)                                              \
  O(DzPath *, Dzlinecache, nullptr, releasecache)                              \
  O(DzPath *, Dzrectcache, nullptr, releasecache)                              \
  O(DzPath *, Dzroundrectcache, nullptr, releasecache)                         \
  O(DzPath *, Dzarccache, nullptr, releasecache)                               \
  O(DzPath *, Dzsectorcache, nullptr, releasecache)                            \
  O(DzPath *, Dzemptycache, nullptr, releasecache)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(paths, DZ_PATHS_GLOBALS, DZ_PATHS_PRIVATE,
                               nullptr)

DzPath *gfx_newpath(uint32_t n, uint32_t m) {
  // These limits keep the sizes below from wrapping: at most 2^28 + 4 command bytes and 2^29 bytes
  // of points, which together fit even a 32-bit size.
  if (n > (1u << 28) || m > (1u << 26))
    return nullptr;
  // Leaves room for the end command and keeps a multiple of 4, so that the points behind the
  // commands stay aligned: n = 3 gives 4 bytes, n = 4 gives 8.
  uint32_t ncommands = (n & ~3u) + 4;
  size_t header = (sizeof(DzPath) + 7) & ~(size_t)7;
  DzPath *path = (DzPath *)malloc(header + ncommands +
                                  (size_t)m * 2 * sizeof(int32_t));
  if (path == nullptr)
    return nullptr;
  path->refcount = 1;
  path->commands = (uint8_t *)path + header;
  path->points = (int32_t *)(path->commands + ncommands);
  path->commandcapacity = ncommands;
  path->pointcapacity = m;
  for (uint32_t i = 0; i < ncommands; i++)
    path->commands[i] = PATH_END;
  return path;
}

DzPath *gfx_retainpath(DzPath *path) {
  if (path != nullptr)
    path->refcount++;
  return path;
}

void gfx_releasepath(DzPath *path) {
  if (path != nullptr && --path->refcount == 0)
    free(path);
}

// The cached path of a builder for the caller to fill: reused while the
// cache holds the only reference, else a new one of the same capacity.
static DzPath *fromcache(DzPath *&cache, uint32_t n, uint32_t m) {
  // A caller still holds the cached path, so the cache lets go of it and leaves the block to that
  // caller's release.
  if (cache != nullptr && cache->refcount != 1) {
    gfx_releasepath(cache);
    cache = nullptr;
  }
  if (cache == nullptr)
    cache = gfx_newpath(n, m);
  // A new path counts 1 for the cache, and this adds 1 for the caller. After a failed allocation
  // the cache stays null, so the next call tries again.
  return gfx_retainpath(cache);
}

DzPath *gfx_emptypath() {
  if (Dzemptycache == nullptr)
    Dzemptycache = gfx_newpath(0, 0);
  return gfx_retainpath(Dzemptycache);
}

// A point coordinate in fixed point: (2c + a) x 128.
static int32_t fix(int32_t c, int a) { return (2 * c + a) * 128; }

DzPath *gfx_pathline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int a) {
  DzPath *path = fromcache(Dzlinecache, 2, 2);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  w.move(fix(x1, a), fix(y1, a));
  w.line(fix(x2, a), fix(y2, a));
  w.end();
  return path;
}

namespace {
// The points as one run of lines from the first.
void writepoints(DzPathWriter &w, const DzPoint *points, uint16_t n, int a) {
  for (uint16_t i = 0; i < n; i++) {
    if (i == 0)
      w.move(fix(points[i].x, a), fix(points[i].y, a));
    else
      w.line(fix(points[i].x, a), fix(points[i].y, a));
  }
}
}  // namespace

DzPath *gfx_pathpolyline(const DzPoint *points, uint16_t n, int a) {
  DzPath *path = gfx_newpath(n, n);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  writepoints(w, points, n, a);
  w.end();
  return path;
}

DzPath *gfx_pathsegments(const DzSegment *segments, uint16_t n, int a) {
  DzPath *path = gfx_newpath(2 * (uint32_t)n, 2 * (uint32_t)n);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  for (uint16_t i = 0; i < n; i++) {
    w.move(fix(segments[i].x1, a), fix(segments[i].y1, a));
    w.line(fix(segments[i].x2, a), fix(segments[i].y2, a));
  }
  w.end();
  return path;
}

DzPath *gfx_pathpolygon(const DzPoint *points, uint16_t n, int a) {
  DzPath *path = gfx_newpath((uint32_t)n + 1, n);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  writepoints(w, points, n, a);
  if (n > 0)
    w.close();
  w.end();
  return path;
}

// The edges of a rectangle in half-pixel units.
struct Edges {
  int32_t l, t, r, b;
};

static Edges edges(const DzRect &rect, int a) {
  // With x = 10, width = 5 and a = 1 the edges are 21 and 29 half pixels, that is 10.5 and 14.5,
  // so a one-pixel stroke covers pixels 10 to 14.
  return {2 * rect.x + a, 2 * rect.y + a, 2 * (rect.x + rect.width) - a,
          2 * (rect.y + rect.height) - a};
}

DzPath *gfx_pathrect(const DzRect &rect, int a) {
  if (rect.width == 0 || rect.height == 0)
    return gfx_emptypath();
  DzPath *path = fromcache(Dzrectcache, 5, 4);
  if (path == nullptr)
    return nullptr;
  Edges e = edges(rect, a);
  DzPathWriter w(path);
  w.move(e.l * 128, e.t * 128);
  w.line(e.r * 128, e.t * 128);
  w.line(e.r * 128, e.b * 128);
  w.line(e.l * 128, e.b * 128);
  w.close();
  w.end();
  return path;
}

// K = 36195 / 65536, the cubic's control distance for a quarter ellipse;
// products are truncated toward zero.
static int32_t timesk(int32_t v) {
  // Negative products are negated around the shift, which would otherwise round down: -10 gives
  // -5, not -6.
  int64_t p = (int64_t)v * 36195;
  return (int32_t)(p >= 0 ? p >> 16 : -((-p) >> 16));
}

DzPath *gfx_pathroundrect(const DzRect &rect, uint16_t r, int a) {
  if (rect.width == 0 || rect.height == 0)
    return gfx_emptypath();
  // A diameter in pixels is already the radius in half pixels, so r needs no conversion. The cap
  // is half the distance between the edges, where two corners meet: width 20 with a = 1 allows 19.
  int32_t fx = rect.width - a < r ? rect.width - a : r;
  int32_t fy = rect.height - a < r ? rect.height - a : r;
  int32_t kx = timesk(fx), ky = timesk(fy);
  if (r == 0 || (kx == 0 && ky == 0))
    return gfx_pathrect(rect, a);
  DzPath *path = fromcache(Dzroundrectcache, 9, 16);
  if (path == nullptr)
    return nullptr;
  Edges e = edges(rect, a);
  const int32_t L = e.l, R = e.r, T = e.t, B = e.b, u = 128;
  DzPathWriter w(path);
  // Starts at the right end of the top edge and runs clockwise on the screen. The move, four
  // curves and three lines take 16 points and, with the close, 9 commands.
  w.move((R - fx) * u, T * u);
  w.cubic((R - fx + kx) * u, T * u, R * u, (T + fy - ky) * u, R * u,
          (T + fy) * u);
  w.line(R * u, (B - fy) * u);
  w.cubic(R * u, (B - fy + ky) * u, (R - fx + kx) * u, B * u, (R - fx) * u,
          B * u);
  w.line((L + fx) * u, B * u);
  w.cubic((L + fx - kx) * u, B * u, L * u, (B - fy + ky) * u, L * u,
          (B - fy) * u);
  w.line(L * u, (T + fy) * u);
  w.cubic(L * u, (T + fy - ky) * u, (L + fx - kx) * u, T * u, (L + fx) * u,
          T * u);
  w.close();
  w.end();
  return path;
}

// Cosine and sine of an angle in degrees, exact at multiples of 90 so
// that points on the axes do not fall a unit short when truncated.
static void cossin(uint32_t degrees, double &c, double &s) {
  switch (degrees % 360) {
  case 0:
    c = 1, s = 0;
    return;
  case 90:
    c = 0, s = 1;
    return;
  case 180:
    c = -1, s = 0;
    return;
  case 270:
    c = 0, s = -1;
    return;
  }
  double r = degrees * M_PI / 180.0;
  c = cos(r);
  s = sin(r);
}

// A coordinate in half-pixel units, truncated toward zero, in fixed point.
static int32_t trunc128(double v) { return (int32_t)std::trunc(v) * 128; }

// One cubic piece of the ellipse from a0 to a1 degrees (at most 90),
// preceded by a move to its start when it is the first.
static void gfx_arcpiece(DzPathWriter &w, int32_t cx, int32_t cy, int32_t rx,
                         int32_t ry, uint32_t a0, uint32_t a1, bool first) {
  double lx, ly;
  // A quarter uses the same constant as the rounded rectangle; other pieces use 4/3 of the tangent
  // of a quarter of their angle, which is about 0.265 for 45 degrees.
  if (a1 - a0 == 90) {
    lx = timesk(rx);
    ly = timesk(ry);
  } else {
    double k = 4.0 / 3.0 * tan((a1 - a0) * M_PI / 720.0);
    lx = std::trunc(k * rx);
    ly = std::trunc(k * ry);
  }
  double c0, s0, c1, s1;
  cossin(a0, c0, s0);
  cossin(a1, c1, s1);
  if (first)
    w.move(trunc128(cx + rx * c0), trunc128(cy - ry * s0));
  // The controls lie on the tangents at both ends. The sine is subtracted because angles turn
  // counter-clockwise while y grows downwards.
  w.cubic(trunc128(cx + rx * c0 - lx * s0), trunc128(cy - ry * s0 - ly * c0),
          trunc128(cx + rx * c1 + lx * s1), trunc128(cy - ry * s1 + ly * c1),
          trunc128(cx + rx * c1), trunc128(cy - ry * s1));
}

// The arc's pieces, each ending on a multiple of 90 degrees.
static void arcpieces(DzPathWriter &w, const DzRect &rect, uint32_t s,
                      uint32_t t, int a) {
  int32_t cx = 2 * rect.x + rect.width, cy = 2 * rect.y + rect.height;
  int32_t rx = rect.width - a, ry = rect.height - a;
  s %= 360;
  if (t > 360)
    t = 360;
  bool first = true;
  while (t > 0) {
    // Goes up to the next multiple of 90: s = 30 and t = 200 give pieces of 60, 90 and 50. A full
    // turn from 45 needs 5 pieces, the most there can be, and the arc and sector capacities are
    // sized for that.
    uint32_t c = 90 - s % 90;
    if (c > t)
      c = t;
    gfx_arcpiece(w, cx, cy, rx, ry, s, s + c, first);
    first = false;
    s += c;
    t -= c;
  }
}

DzPath *gfx_patharc(const DzRect &rect, uint16_t s, uint16_t t, int a) {
  if (rect.width == 0 || rect.height == 0 || t == 0)
    return gfx_emptypath();
  DzPath *path = fromcache(Dzarccache, 6, 16);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  arcpieces(w, rect, s, t, a);
  w.end();
  return path;
}

DzPath *gfx_pathsector(const DzRect &rect, uint16_t s, uint16_t t, int a) {
  if (rect.width == 0 || rect.height == 0 || t == 0)
    return gfx_emptypath();
  DzPath *path = fromcache(Dzsectorcache, 8, 17);
  if (path == nullptr)
    return nullptr;
  DzPathWriter w(path);
  arcpieces(w, rect, s, t, a);
  // The close draws the second radius. Over 360 degrees both radii coincide and enclose nothing,
  // so the sector fills as the whole oval.
  w.line((2 * rect.x + rect.width) * 128, (2 * rect.y + rect.height) * 128);
  w.close();
  w.end();
  return path;
}

// ---- The classic pen --------------------------------------------------------

namespace {

int16_t clamp16(int32_t v) {
  return (int16_t)std::min<int32_t>(32767, std::max<int32_t>(-32768, v));
}

// Differences of 16-bit coordinates reach 65535, so their products need 64 bits.
int64_t cross(const DzPoint &o, const DzPoint &a, const DzPoint &b) {
  return (int64_t)(a.x - o.x) * (b.y - o.y) -
         (int64_t)(a.y - o.y) * (b.x - o.x);
}

// The convex hull of n points counter-clockwise (monotone chain) into out,
// which has room for n + 1; answers its size.
int hull(DzPoint *p, int n, DzPoint *out) {
  std::sort(p, p + n, [](const DzPoint &a, const DzPoint &b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  int k = 0;
  for (int i = 0; i < n; i++) {
    while (k >= 2 && cross(out[k - 2], out[k - 1], p[i]) <= 0)
      k--;
    out[k++] = p[i];
  }
  // The bound t keeps this second chain from popping points of the first. Both chains also drop
  // zero turns, and so collinear points.
  for (int i = n - 2, t = k + 1; i >= 0; i--) {
    while (k >= t && cross(out[k - 2], out[k - 1], p[i]) <= 0)
      k--;
    out[k++] = p[i];
  }
  // The second chain ends on the starting point again, which is not counted.
  return k - 1;
}

}  // namespace

DzPath *gfx_pathpenline(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t width) {
  int32_t h = width / 2;
  DzPoint p[8], out[9];
  int32_t xs[2] = {x1 - h, x2 - h}, ys[2] = {y1 - h, y2 - h};
  // Bit 0 of c picks the right edge and bit 1 the bottom one. A pen of width 3 at x = 10 spans 9
  // to 12, and one of width 1 spans 10 to 11, the pixel itself.
  for (int i = 0; i < 2; i++)
    for (int c = 0; c < 4; c++)
      p[i * 4 + c] = {clamp16(xs[i] + (c & 1 ? width : 0)),
                      clamp16(ys[i] + (c & 2 ? width : 0))};
  int n = hull(p, 8, out);
  return gfx_pathpolygon(out, (uint16_t)n, 0);
}
