#include "graphics/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

DzCellBuffer::~DzCellBuffer() {
  free(items);
  free(spare);
  free(grid);
  free(marks);
  free(rowspan);
}

// ---- Growable arrays -------------------------------------------------------

bool gfx_intarray_init(DzIntArray &array, uint32_t capacity, uint32_t limit) {
  array.items = (int32_t *)malloc((size_t)capacity * sizeof(int32_t));
  array.count = 0;
  array.capacity = array.items != nullptr ? capacity : 0;
  array.limit = limit;
  return array.items != nullptr;
}

bool gfx_intarray_grow(DzIntArray &array, uint32_t n) {
  if (array.limit - array.count < n)
    return false;
  uint64_t need = (uint64_t)array.count + n;
  if (need <= array.capacity)
    return true;
  uint64_t capacity = array.capacity ? array.capacity : 16;
  while (capacity < need)
    capacity *= 2;
  if (capacity > array.limit)
    capacity = array.limit;
  int32_t *items = (int32_t *)realloc(array.items,
                                      (size_t)capacity * sizeof(int32_t));
  if (items == nullptr)
    return false;
  array.items = items;
  array.capacity = (uint32_t)capacity;
  return true;
}

void gfx_intarray_free(DzIntArray &array) {
  free(array.items);
  array.items = nullptr;
  array.count = array.capacity = 0;
}

DzPolylines::DzPolylines() {
  gfx_intarray_init(counts, 256);
  gfx_intarray_init(points, 1024);
}

DzPolylines::~DzPolylines() {
  gfx_intarray_free(counts);
  gfx_intarray_free(points);
}

// ---- Flattening -------------------------------------------------------------

namespace {

struct Point {
  int32_t x, y;
  bool operator==(const Point &o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point &o) const { return !(*this == o); }
};

Point midpoint(Point a, Point b) {
  return {(int32_t)(((int64_t)a.x + b.x) / 2),
          (int32_t)(((int64_t)a.y + b.y) / 2)};
}

// The squared distance of p from the chord a-b, taken to p's projection
// onto the chord, held to its ends and truncated to whole units.
double gfx_pointdistance(Point p, Point a, Point b) {
  double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double qx = a.x, qy = a.y;
  if (len2 > 0) {
    double t = (((double)p.x - a.x) * dx + ((double)p.y - a.y) * dy) / len2;
    if (t >= 1)
      qx = b.x, qy = b.y;
    else if (t > 0)
      qx = std::trunc(a.x + t * dx), qy = std::trunc(a.y + t * dy);
  }
  double ex = p.x - qx, ey = p.y - qy;
  return ex * ex + ey * ey;
}

// Whether p lies closer than a quarter pixel (64 units) to the chord.
bool nearchord(Point p, Point a, Point b) {
  return gfx_pointdistance(p, a, b) < 4096;
}

// Builds polylines from a path's commands: the fill and stroke flatteners
// differ only in how subpaths begin and end.
class Flattener {
public:
  Flattener(DzPolylines &out, bool stroke) : out(out), stroke(stroke) {}

  bool run(const DzPath *path) {
    if (!out.ok())
      return false;
    const uint8_t *cmd = path->commands;
    const int32_t *pts = path->points;
    uint32_t pointsleft = path->pointcapacity;
    auto take = [&](Point &p) {
      if (pointsleft == 0)
        return false;
      p = {pts[0], pts[1]};
      pts += 2;
      pointsleft--;
      return true;
    };
    for (uint32_t i = 0; i < path->commandcapacity && ok; i++) {
      Point a, b, c;
      switch (cmd[i]) {
      case PATH_END:
        i = path->commandcapacity;
        break;
      case PATH_MOVE:
        if (!take(a))
          return finish();
        moveto(a);
        break;
      case PATH_LINE:
        if (!take(a))
          return finish();
        lineto(a);
        break;
      case PATH_QUAD:
        if (!take(a) || !take(b))
          return finish();
        quadto(a, b);
        break;
      case PATH_CUBIC:
        if (!take(a) || !take(b) || !take(c))
          return finish();
        cubicto(a, b, c);
        break;
      case PATH_CLOSE:
        if (stroke && started && current != start)
          lineto(start);
        break;
      default:
        break;
      }
    }
    return finish();
  }

private:
  DzPolylines &out;
  bool stroke;
  bool ok = true;
  bool started = false;  // a subpath is open
  Point start{0, 0};     // its first point
  Point current{0, 0};   // the current point
  uint32_t first = 0;    // index (in points) of its first stored point
  bool stored = false;   // stroke: its start point has been stored

  uint32_t storedcount() const { return out.points.count / 2 - first; }

  void store(Point p) {
    if (!gfx_intarray_grow(out.points, 2)) {
      ok = false;
      return;
    }
    out.points.items[out.points.count++] = p.x;
    out.points.items[out.points.count++] = p.y;
  }

  // Ends the open subpath: records its point count, or drops its points.
  void endsubpath() {
    if (!started)
      return;
    started = false;
    if (stroke) {
      if (storedcount() > 0)
        record();
      return;
    }
    if (storedcount() > 2) {
      if (current != start)
        store(start);
      record();
    } else {
      out.points.count = first * 2;
    }
  }

  void record() {
    if (!gfx_intarray_grow(out.counts, 1)) {
      ok = false;
      return;
    }
    out.counts.items[out.counts.count++] = (int32_t)storedcount();
  }

  void moveto(Point p) {
    endsubpath();
    started = true;
    start = current = p;
    first = out.points.count / 2;
    stored = false;
    if (!stroke)
      store(p);
  }

  void lineto(Point p) {
    if (!started) {
      moveto(p);
      return;
    }
    if (p == current)
      return;
    if (stroke && !stored) {
      store(start);
      stored = true;
    }
    store(p);
    current = p;
  }

  // Splits the curve in halves until each piece lies within a quarter
  // pixel of its chord (or 16 levels deep), appending each piece's end.
  void cubicto(Point c1, Point c2, Point e) {
    if (!started)
      moveto(c1);
    struct Piece {
      Point p[4];
      int depth;
    } stack[18];
    int sp = 0;
    stack[sp++] = {{current, c1, c2, e}, 0};
    while (sp > 0 && ok) {
      Piece q = stack[--sp];
      if (q.depth >= 16 || (nearchord(q.p[1], q.p[0], q.p[3]) &&
                            nearchord(q.p[2], q.p[0], q.p[3]))) {
        lineto(q.p[3]);
        continue;
      }
      Point ab = midpoint(q.p[0], q.p[1]), bc = midpoint(q.p[1], q.p[2]),
            cd = midpoint(q.p[2], q.p[3]);
      Point abc = midpoint(ab, bc), bcd = midpoint(bc, cd);
      Point m = midpoint(abc, bcd);
      stack[sp++] = {{m, bcd, cd, q.p[3]}, q.depth + 1};
      stack[sp++] = {{q.p[0], ab, abc, m}, q.depth + 1};
    }
  }

  void quadto(Point c, Point e) {
    if (!started)
      moveto(c);
    struct Piece {
      Point p[3];
      int depth;
    } stack[18];
    int sp = 0;
    stack[sp++] = {{current, c, e}, 0};
    while (sp > 0 && ok) {
      Piece q = stack[--sp];
      if (q.depth >= 16 || nearchord(q.p[1], q.p[0], q.p[2])) {
        lineto(q.p[2]);
        continue;
      }
      Point ab = midpoint(q.p[0], q.p[1]), bc = midpoint(q.p[1], q.p[2]);
      Point m = midpoint(ab, bc);
      stack[sp++] = {{m, bc, q.p[2]}, q.depth + 1};
      stack[sp++] = {{q.p[0], ab, m}, q.depth + 1};
    }
  }

  bool finish() {
    endsubpath();
    return ok;
  }
};

}  // namespace

bool gfx_flattenfill(const DzPath *path, DzPolylines &out) {
  return Flattener(out, false).run(path);
}

bool gfx_flattenstroke(const DzPath *path, DzPolylines &out) {
  return Flattener(out, true).run(path);
}

// ---- Stroking ---------------------------------------------------------------

// Widths beyond any surface are held here, so that points stay in range.
static const double MAXWIDTH = 65535;

int gfx_strokesteps(double width) {
  if (!(width > 0))
    return 0;
  double r = (width < MAXWIDTH ? width : MAXWIDTH) * 128;
  if (r < 128)
    return 0;
  return (int)std::floor(M_PI / (2 * std::acos(1 - 128 / r)));
}

// A coordinate plus an offset rounded to the nearest unit, held within
// 32 bits (only points millions of pixels away are held).
static int32_t around(int32_t c, double offset) {
  int64_t v = (int64_t)c + (int64_t)std::floor(offset + 0.5);
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

namespace {

// The rounded offsets from its two ends of the points of a segment's
// capsule: they depend only on the segment's angle and the pen, so the few
// a drawing uses again and again (the four sides of rectangles) are kept.
struct DzCapsuleOffsets {
  double theta = 0, r = 0;
  int e = -1;
  std::vector<int64_t> offsets;  // x, y of each point
};

const int CAPSULES_KEPT = 8;

}  // namespace

// capsules: the capsule offsets kept, the slot of the next one made in
// nextcapsule (round robin). Kept by resets: they depend on nothing but
// their own angle and pen.
#define RASTERIZER_PRIVATE(V, O, K)                                            \
  K(DzType<DzCapsuleOffsets[CAPSULES_KEPT]>, capsules, {})                     \
  K(unsigned, nextcapsule, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(rasterizer, DZ_RASTERIZER_GLOBALS,
                               RASTERIZER_PRIVATE, nullptr)

namespace {

const int64_t *capsuleoffsets(double theta, double r, int e, double g) {
  for (const DzCapsuleOffsets &k : capsules)
    if (k.e == e && k.r == r && k.theta == theta)
      return k.offsets.data();
  DzCapsuleOffsets &k = capsules[nextcapsule++ % CAPSULES_KEPT];
  k.theta = theta;
  k.r = r;
  k.e = e;
  k.offsets.resize(4 * ((size_t)e + 2));
  int64_t *o = k.offsets.data();
  for (int j = 0; j <= e + 1; j++) {
    double a = theta + j * g;
    *o++ = (int64_t)std::floor(r * std::cos(a) + 0.5);
    *o++ = (int64_t)std::floor(r * std::sin(a) + 0.5);
  }
  for (int j = 0; j <= e + 1; j++) {
    double a = theta - M_PI + j * g;
    *o++ = (int64_t)std::floor(r * std::cos(a) + 0.5);
    *o++ = (int64_t)std::floor(r * std::sin(a) + 0.5);
  }
  return k.offsets.data();
}

// A coordinate plus a rounded offset, held within 32 bits.
int32_t plus(int32_t c, int64_t offset) {
  int64_t v = (int64_t)c + offset;
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

}  // namespace

bool gfx_strokepolylines(const DzPolylines &in, double width,
                         DzPolylines &out) {
  if (!out.ok())
    return false;
  if (!(width > 0))
    return true;
  double r = (width < MAXWIDTH ? width : MAXWIDTH) * 128;
  int e = gfx_strokesteps(width);
  double g = M_PI / (e + 1);
  uint32_t n = 2 * e + 5;
  const int32_t *p = in.points.items;
  for (uint32_t s = 0; s < in.counts.count; s++) {
    uint32_t count = (uint32_t)in.counts.items[s];
    for (uint32_t i = 0; i + 1 < count; i++) {
      const int32_t *p0 = p + 2 * i, *p1 = p0 + 2;
      if (!gfx_intarray_grow(out.points, 2 * n) ||
          !gfx_intarray_grow(out.counts, 1))
        return false;
      double theta = std::atan2((double)p1[1] - p0[1], (double)p1[0] - p0[0]) +
                     M_PI / 2;
      int32_t *o = out.points.items + out.points.count;
      int32_t *firstpoint = o;
      if (e <= 64) {
        const int64_t *k = capsuleoffsets(theta, r, e, g);
        for (int j = 0; j <= e + 1; j++, k += 2) {
          *o++ = plus(p0[0], k[0]);
          *o++ = plus(p0[1], k[1]);
        }
        for (int j = 0; j <= e + 1; j++, k += 2) {
          *o++ = plus(p1[0], k[0]);
          *o++ = plus(p1[1], k[1]);
        }
      } else {
        for (int j = 0; j <= e + 1; j++) {
          double a = theta + j * g;
          *o++ = around(p0[0], r * std::cos(a));
          *o++ = around(p0[1], r * std::sin(a));
        }
        for (int j = 0; j <= e + 1; j++) {
          double a = theta - M_PI + j * g;
          *o++ = around(p1[0], r * std::cos(a));
          *o++ = around(p1[1], r * std::sin(a));
        }
      }
      *o++ = firstpoint[0];
      *o++ = firstpoint[1];
      out.points.count += 2 * n;
      out.counts.items[out.counts.count++] = (int32_t)n;
    }
    p += 2 * count;
  }
  return true;
}

bool gfx_dashpolylines(const DzPolylines &in, const uint8_t *dashes,
                       uint16_t count, uint16_t offset, DzPolylines &out) {
  uint32_t total = 0;
  for (uint16_t i = 0; i < count; i++)
    total += dashes[i];
  if (!out.ok() || total == 0)
    return false;
  const int32_t *p = in.points.items;
  for (uint32_t s = 0; s < in.counts.count; s++) {
    uint32_t n = (uint32_t)in.counts.items[s];
    // The pattern from its start, less the offset, for each polyline.
    uint16_t k = 0;
    bool on = true;
    double left = 256.0 * dashes[0];
    for (uint32_t skip = offset % total; skip > 0;) {
      if (skip >= left / 256) {
        skip -= (uint32_t)(left / 256);
        k = (uint16_t)((k + 1) % count);
        left = 256.0 * dashes[k];
        on = !on;
      } else {
        left -= 256.0 * skip;
        skip = 0;
      }
    }
    bool open = false;
    for (uint32_t i = 0; i + 1 < n; i++) {
      const int32_t *p0 = p + 2 * i, *p1 = p0 + 2;
      double dx = (double)p1[0] - p0[0], dy = (double)p1[1] - p0[1];
      double length = std::sqrt(dx * dx + dy * dy), at = 0;
      while (at < length) {
        double step = std::min(left, length - at);
        if (on && step > 0) {
          uint32_t want = open ? 2 : 4;
          if (!gfx_intarray_grow(out.points, want) ||
              (!open && !gfx_intarray_grow(out.counts, 1)))
            return false;
          int32_t *o = out.points.items + out.points.count;
          if (!open) {
            *o++ = around(p0[0], dx * at / length);
            *o++ = around(p0[1], dy * at / length);
            out.counts.items[out.counts.count++] = 1;
          }
          *o++ = around(p0[0], dx * (at + step) / length);
          *o++ = around(p0[1], dy * (at + step) / length);
          out.points.count += want;
          out.counts.items[out.counts.count - 1]++;
          open = true;
        }
        at += step;
        left -= step;
        if (left <= 0) {
          open = false;
          k = (uint16_t)((k + 1) % count);
          left = 256.0 * dashes[k];
          on = !on;
        }
      }
    }
    p += 2 * n;
  }
  return true;
}

// ---- Sorting ---------------------------------------------------------------

static void gfx_insertionsortcells(DzCell *lo, DzCell *hi) {
  for (DzCell *i = lo + 1; i < hi; i++) {
    DzCell c = *i;
    DzCell *j = i;
    while (j > lo && j[-1].key > c.key) {
      *j = j[-1];
      j--;
    }
    *j = c;
  }
}

void gfx_sortcells(DzCell *cells, uint32_t n) {
  struct Range {
    DzCell *lo, *hi;
  } stack[64];
  int sp = 0;
  DzCell *lo = cells, *hi = cells + n;  // [lo, hi)
  for (;;) {
    if (hi - lo <= 9) {
      gfx_insertionsortcells(lo, hi);
      if (sp == 0)
        return;
      --sp;
      lo = stack[sp].lo;
      hi = stack[sp].hi;
      continue;
    }
    // The median of the first, middle and last cells becomes the pivot,
    // held at the front while the rest is partitioned.
    std::swap(lo[0], lo[(hi - lo) / 2]);
    DzCell *i = lo + 1, *j = hi - 1;
    if (i->key > j->key)
      std::swap(*i, *j);
    if (lo->key > j->key)
      std::swap(*lo, *j);
    if (i->key > lo->key)
      std::swap(*i, *lo);
    uint32_t pivot = lo->key;
    for (;;) {
      do
        i++;
      while (i->key < pivot);
      do
        j--;
      while (j->key > pivot);
      if (i > j)
        break;
      std::swap(*i, *j);
    }
    std::swap(*lo, *j);
    // [lo, j) and [i, hi): the smaller first, the larger waits.
    if (j - lo > hi - i) {
      stack[sp++] = {lo, j};
      lo = i;
    } else {
      stack[sp++] = {i, hi};
      hi = j;
    }
  }
}

// ---- Cells -----------------------------------------------------------------

namespace {

const uint32_t INITIALCELLS = 8192;

// Floor division of a by b > 0: q and r with 0 <= r < b.
inline void floordiv(int64_t a, int64_t b, int64_t &q, int64_t &r) {
  // Most edges are short: a 32-bit division gives the same quotient for
  // less.
  if (a == (int32_t)a && b <= INT32_MAX) {
    q = (int32_t)a / (int32_t)b;
    r = a - q * b;
  } else {
    q = a / b;
    r = a - q * b;
  }
  if (r < 0) {
    q--;
    r += b;
  }
}

// Where a line crosses successive cell boundaries along one axis: q and m
// are the floor and remainder of t * d / den, and each step adds a whole
// cell's 128 * d / den, divided out at the first step only, since most
// edges are too short to take one.
struct EdgeStepper {
  int64_t d, den, q = 0, m = 0, lift = 0, rem = 0;
  bool stepped = false;
  EdgeStepper(int64_t t, int64_t delta, int64_t divisor)
      : d(delta), den(divisor) {
    floordiv(t * d, den, q, m);
  }
  void step() {
    if (!stepped) {
      floordiv(128 * d, den, lift, rem);
      stepped = true;
    }
    q += lift;
    m += rem;
    if (m >= den) {
      m -= den;
      q++;
    }
  }
};

inline uint32_t cellkey(int32_t ex, int32_t ey) {
  return (uint32_t)(ey + 32768) << 16 | (uint32_t)(ex + 32768);
}

// Walks edges into cells within the clip: cells left of the clip add only
// their cover, so all of a row's part left of it goes into one cell at
// column left - 1; rows above and below the clip and columns right of it
// get nothing. Visible cells get the same values as a walk of the whole
// edge.
// The grid that a walk may sum its cells into: pixels of columns x0 ..
// x0 + width - 1 and rows y0 .., two words (area, cover) each.
struct Grid {
  int32_t *cells;
  uint64_t *marks;   // words bits per row: the pixels with cells
  int32_t *rowspan;  // first and last column index with a cell per row
  int32_t x0, y0, width, words;
  uint32_t pushes;
};

class CellWalker {
public:
  CellWalker(DzCellBuffer &buffer, Grid *grid, int32_t left, int32_t top,
             int32_t right, int32_t bottom)
      : buffer(buffer), grid(grid), cl(left), ct(top), cr(right), cb(bottom),
        L((int64_t)left * 128), T((int64_t)top * 128), R((int64_t)right * 128),
        B((int64_t)bottom * 128) {}

  bool failed = false;

  // An edge between two points in sub-pixels.
  void edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (y0 == y1)
      return;
    if ((y0 > y1 ? y0 : y1) <= T || (y0 < y1 ? y0 : y1) >= B)
      return;
    if ((x0 < x1 ? x0 : x1) >= R)
      return;
    if ((x0 > x1 ? x0 : x1) < L)
      x0 = x1 = L - 1;
    int64_t ey0 = y0 >> 7, ey1 = y1 >> 7;
    int fy0 = (int)(y0 & 127), fy1 = (int)(y1 & 127);
    if (ey0 == ey1) {
      scanline(ey0, x0, fy0, x1, fy1);
      return;
    }
    int64_t dx = x1 - x0, dy = y1 - y0;
    int incr = dy > 0 ? 1 : -1;
    int64_t ady = dy > 0 ? dy : -dy;
    int64_t rs, re;
    if (incr > 0) {
      rs = ey0 > ct ? ey0 : ct;
      re = ey1 < cb - 1 ? ey1 : cb - 1;
    } else {
      rs = ey0 < cb - 1 ? ey0 : cb - 1;
      re = ey1 > ct ? ey1 : ct;
    }
    if (dx == 0) {
      vertical(x0, ey0, fy0, ey1, fy1, incr, rs, re);
      return;
    }
    // Entry point of the first row walked, and the distance along y from
    // y0 to the boundary where it is left.
    int64_t xa, t;
    int fya;
    if (rs == ey0) {
      xa = x0;
      fya = fy0;
      t = incr > 0 ? 128 - fy0 : fy0;
    } else {
      int64_t te = incr > 0 ? rs * 128 - y0 : y0 - (rs + 1) * 128, q, m;
      floordiv(te * dx, ady, q, m);
      xa = x0 + q;
      fya = incr > 0 ? 0 : 128;
      t = te + 128;
    }
    // The step per row is taken only for edges of three rows or more.
    EdgeStepper across(t, dx, ady);
    for (int64_t r = rs;; r += incr) {
      int64_t xb;
      int fyb;
      if (r == ey1) {
        xb = x1;
        fyb = fy1;
      } else {
        xb = x0 + across.q;
        fyb = incr > 0 ? 128 : 0;
        if (r != re && r + incr != ey1)
          across.step();
      }
      scanline(r, xa, fya, xb, fyb);
      if (r == re)
        break;
      xa = xb;
      fya = 128 - fyb;
    }
  }

  // Writes the accumulated cell.
  void flush() {
    if (area == 0 && cover == 0)
      return;
    if ((uint32_t)(area + 32768) > 65535 || (uint32_t)(cover + 32768) > 65535)
      flushparts();
    else
      push(area, cover);
    area = cover = 0;
  }

  // A cell whose sums pass 16 bits is written in parts; the sweep adds
  // cells of one position together.
  __attribute__((noinline)) void flushparts() {
    while (area < -32768 || area > 32767 || cover < -32768 || cover > 32767) {
      int a = area < -32768 ? -32768 : area > 32767 ? 32767 : area;
      int c = cover < -32768 ? -32768 : cover > 32767 ? 32767 : cover;
      push(a, c);
      area -= a;
      cover -= c;
    }
    push(area, cover);
  }

private:
  DzCellBuffer &buffer;
  Grid *const grid;
  const int32_t cl, ct, cr, cb;  // clip in pixels
  const int64_t L, T, R, B;      // and in sub-pixels
  uint32_t key = 0xffffffffu;    // the accumulator's cell
  int area = 0, cover = 0;

  inline void push(int a, int c) {
    if (grid) {
      // As many cells as the list would hold, so that the same paths fail.
      if (failed || grid->pushes >= GFX_CELLLIMIT) {
        failed = true;
        return;
      }
      grid->pushes++;
      int32_t row = (int32_t)(key >> 16) - 32768 - grid->y0;
      int32_t col = (int32_t)(key & 0xffff) - 32768 - grid->x0;
      int32_t *cell = grid->cells + 2 * ((intptr_t)row * grid->width + col);
      cell[0] += a;
      cell[1] += c;
      grid->marks[(intptr_t)row * grid->words + (col >> 6)] |= 1ull
                                                               << (col & 63);
      int32_t *span = grid->rowspan + 2 * row;
      if (col < span[0])
        span[0] = col;
      if (col > span[1])
        span[1] = col;
      return;
    }
    if (buffer.count + 1 >= buffer.capacity && !grow())
      return;
    DzCell &cell = buffer.items[buffer.count++];
    cell.key = key;
    cell.area = (int16_t)a;
    cell.cover = (int16_t)c;
  }

  bool grow() {
    if (failed || buffer.capacity > GFX_CELLLIMIT) {
      failed = true;
      return false;
    }
    // The limit counts the cells of the path; one more holds the end.
    uint32_t capacity = buffer.capacity * 2;
    if (capacity > GFX_CELLLIMIT + 1)
      capacity = GFX_CELLLIMIT + 1;
    DzCell *items = (DzCell *)realloc(buffer.items,
                                      (size_t)capacity * sizeof(DzCell));
    if (items == nullptr) {
      failed = true;
      return false;
    }
    buffer.items = items;
    buffer.capacity = capacity;
    return true;
  }

  inline void add(int64_t ex, int64_t ey, int a, int c) {
    uint32_t k = cellkey((int32_t)ex, (int32_t)ey);
    if (k != key) {
      flush();
      key = k;
    }
    area += a;
    cover += c;
  }

  void vertical(int64_t x, int64_t ey0, int fy0, int64_t ey1, int fy1, int incr,
                int64_t rs, int64_t re) {
    int64_t ex = x >> 7;
    int twofx = 2 * (int)(x & 127);
    for (int64_t r = rs;; r += incr) {
      int fya = r == ey0 ? fy0 : incr > 0 ? 0 : 128;
      int fyb = r == ey1 ? fy1 : incr > 0 ? 128 : 0;
      add(ex, r, twofx * (fyb - fya), fyb - fya);
      if (r == re)
        break;
    }
  }

  // The part of an edge within row ey, from (xa, fya) to (xb, fyb), x in
  // sub-pixels and fy in 0-128.
  void scanline(int64_t ey, int64_t xa, int fya, int64_t xb, int fyb) {
    if (fya == fyb)
      return;
    int dy = fyb - fya;
    if ((xa > xb ? xa : xb) < L) {
      add(cl - 1, ey, 0, dy);
      return;
    }
    if ((xa < xb ? xa : xb) >= R)
      return;
    int64_t exa = xa >> 7, exb = xb >> 7;
    int fxa = (int)(xa & 127), fxb = (int)(xb & 127);
    if (exa == exb) {
      add(exa, ey, (fxa + fxb) * dy, dy);
      return;
    }
    int incr = xb > xa ? 1 : -1;
    int64_t adx = xb > xa ? xb - xa : xa - xb;
    // The walk starts at column cs with y ya and x fraction fa, its first
    // boundary at distance s from xa.
    int64_t cs, s;
    int ya, fa;
    if (incr > 0 && exa < cl) {
      int64_t se = L - xa, q, m;
      floordiv(se * dy, adx, q, m);
      ya = fya + (int)q;
      add(cl - 1, ey, 0, ya - fya);
      cs = cl;
      fa = 0;
      s = se + 128;
    } else if (incr < 0 && exa >= cr) {
      int64_t se = xa - R, q, m;
      floordiv(se * dy, adx, q, m);
      ya = fya + (int)q;
      cs = cr - 1;
      fa = 128;
      s = se + 128;
    } else {
      cs = exa;
      ya = fya;
      fa = fxa;
      s = incr > 0 ? 128 - fxa : fxa;
    }
    // The last column walked: the end's, or the clip's edge.
    int64_t stop = incr > 0 ? (exb < cr ? exb : cr - 1)
                            : (exb >= cl ? exb : cl);
    // The step per column likewise only for three columns or more.
    EdgeStepper down(s, dy, adx);
    for (int64_t c = cs;; c += incr) {
      int yb, fb;
      if (c == exb) {
        yb = fyb;
        fb = fxb;
      } else {
        yb = fya + (int)down.q;
        fb = incr > 0 ? 128 : 0;
        if (c != stop && c + incr != exb)
          down.step();
      }
      add(c, ey, (fa + fb) * (yb - ya), yb - ya);
      if (c == stop) {
        // Going left past the clip: the rest is cover left of it.
        if (c != exb && incr < 0)
          add(cl - 1, ey, 0, fyb - yb);
        return;
      }
      ya = yb;
      fa = 128 - fb;
    }
  }
};

// Coverage 0-255 of an accumulated value by the even-odd rule: the
// winding's parity, folded so that two windings cover nothing.
inline uint32_t gfx_evenoddcoverage(int64_t v) {
  int64_t c = v >> 7;
  if (c < 0)
    c = -c;
  c &= 511;
  if (c > 256)
    c = 512 - c;
  return c == 256 ? 255 : (uint32_t)c;
}

// Coverage 0-255 of an accumulated value by the rule.
template <int RULE> inline uint32_t coverage(int64_t v) {
  if (RULE != GFX_NONZERO)
    return gfx_evenoddcoverage(v);
  int64_t c = v >> 7;
  if (c < 0)
    c = -c;
  return c > 255 ? 255 : (uint32_t)c;
}

// Turns the sorted cells (ended by a cell of key 0xffffffff) into the
// painter's rows and runs within the clip.
template <int RULE>
void sweep(const DzCell *c, DzSpanPainter *painter, int32_t cl, int32_t ct,
           int32_t cr, int32_t cb) {
  const uint32_t toprow = (uint32_t)(ct + 32768);
  const uint32_t bottomrow = (uint32_t)(cb + 32768);
  while ((c->key >> 16) < toprow)
    c++;
  painter->begin(painter, ct);
  int32_t previous = ct;
  while ((c->key >> 16) < bottomrow) {
    uint32_t row = c->key >> 16;
    int32_t y = (int32_t)row - 32768;
    painter->row(painter, y - previous);
    previous = y;
    int cover = 0;
    while ((c->key >> 16) == row) {
      int32_t x = (int32_t)(c->key & 0xffff) - 32768;
      if (x >= cr)
        break;
      if (x < cl) {
        while ((c->key >> 16) == row && (int32_t)(c->key & 0xffff) - 32768 < cl)
          cover += (c++)->cover;
        x = cl;
      }
      int area = 0;
      uint32_t key = row << 16 | (uint32_t)(x + 32768);
      while (c->key == key) {
        area += c->area;
        cover += c->cover;
        c++;
      }
      if (area != 0) {
        uint32_t a = coverage<RULE>((int64_t)cover * 256 - area);
        if (a != 0)
          painter->span(painter, x, x + 1, a);
        x++;
      }
      int32_t end = cr;
      if ((c->key >> 16) == row) {
        int32_t next = (int32_t)(c->key & 0xffff) - 32768;
        if (next < cr)
          end = next;
      }
      if (end > x) {
        uint32_t a = coverage<RULE>((int64_t)cover * 256);
        if (a != 0)
          painter->span(painter, x, end, a);
      }
      if (end >= cr)
        break;
    }
    while ((c->key >> 16) == row)
      c++;
  }
  painter->end(painter);
}

// Sweeps the rows of a grid as sweep() sweeps the same cells sorted: the
// same runs for each row, from the marked pixels in column order. Leaves
// the grid all zero and unmarked; without a painter it only clears.
template <int RULE>
void sweepgrid(Grid &g, int32_t rows, DzSpanPainter *painter, int32_t cl,
               int32_t ct, int32_t cr) {
  if (painter)
    painter->begin(painter, ct);
  int32_t previous = ct;
  for (int32_t r = 0; r < rows; r++) {
    int32_t *span = g.rowspan + 2 * r;
    if (span[0] > span[1])
      continue;
    int32_t first = span[0], last = span[1];
    span[0] = INT32_MAX;
    span[1] = -1;
    uint64_t *marks = g.marks + (intptr_t)r * g.words;
    int32_t *cells = g.cells + 2 * (intptr_t)r * g.width;
    if (!painter) {
      std::fill(cells + 2 * first, cells + 2 * last + 2, 0);
      std::fill(marks + (first >> 6), marks + (last >> 6) + 1, 0);
      continue;
    }
    int32_t y = g.y0 + r;
    painter->row(painter, y - previous);
    previous = y;
    int cover = 0;
    // The marked columns in order: i the one at hand, word its bits still
    // to visit.
    int32_t w = first >> 6;
    uint64_t word = marks[w];
    marks[w] = 0;
    for (;;) {
      while (word == 0) {
        if (++w > (last >> 6))
          break;
        word = marks[w];
        marks[w] = 0;
      }
      if (word == 0)
        break;
      int32_t i = w * 64 + __builtin_ctzll(word);
      word &= word - 1;
      int32_t *cell = cells + 2 * i;
      int area = cell[0];
      cover += cell[1];
      cell[0] = cell[1] = 0;
      int32_t x = g.x0 + i;
      if (x < cl) {
        x = cl;  // only cover lies left of the clip
      } else if (area != 0) {
        uint32_t a = coverage<RULE>((int64_t)cover * 256 - area);
        if (a != 0)
          painter->span(painter, x, x + 1, a);
        x++;
      }
      // The run up to the next marked column.
      int32_t end = cr;
      if (word != 0) {
        end = g.x0 + w * 64 + __builtin_ctzll(word);
      } else {
        for (int32_t v = w + 1; v <= (last >> 6); v++)
          if (marks[v] != 0) {
            end = g.x0 + v * 64 + __builtin_ctzll(marks[v]);
            break;
          }
      }
      if (end > x) {
        uint32_t a = coverage<RULE>((int64_t)cover * 256);
        if (a != 0)
          painter->span(painter, x, end, a);
      }
    }
  }
  if (painter)
    painter->end(painter);
}

// Sorts the cells in two steps: a counting sort by row into the spare
// array, then each row by column. Rows are short, so this costs far less
// than one sort of all cells, and gives the same order of keys. Answers
// the sorted cells, ended by a cell of key 0xffffffff, or none when the
// spare array cannot be had (the caller then sorts in place).
DzCell *sortbyrow(DzCellBuffer &buffer) {
  uint32_t n = buffer.count;
  if (buffer.sparecapacity < n + 1) {
    free(buffer.spare);
    buffer.spare = (DzCell *)malloc(((size_t)buffer.capacity) * sizeof(DzCell));
    buffer.sparecapacity = buffer.spare ? buffer.capacity : 0;
    if (buffer.spare == nullptr)
      return nullptr;
  }
  const DzCell *cells = buffer.items;
  uint32_t lo = 0xffff, hi = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t row = cells[i].key >> 16;
    lo = row < lo ? row : lo;
    hi = row > hi ? row : hi;
  }
  DzCell *out = buffer.spare;
  if (n > 0) {
    uint32_t rows = hi - lo + 1;
    uint32_t small[256];
    uint32_t *start = rows <= 255
                          ? small
                          : (uint32_t *)calloc(rows + 1, sizeof(uint32_t));
    if (start == nullptr)
      return nullptr;
    if (start == small)
      for (uint32_t r = 0; r <= rows; r++)
        small[r] = 0;
    for (uint32_t i = 0; i < n; i++)
      start[(cells[i].key >> 16) - lo + 1]++;
    for (uint32_t r = 1; r <= rows; r++)
      start[r] += start[r - 1];
    for (uint32_t i = 0; i < n; i++)
      out[start[(cells[i].key >> 16) - lo]++] = cells[i];
    // start[r] is now the end of row r
    uint32_t begin = 0;
    for (uint32_t r = 0; r < rows; r++) {
      gfx_sortcells(out + begin, start[r] - begin);
      begin = start[r];
    }
    if (start != small)
      free(start);
  }
  out[n] = DzCell{0xffffffffu, 0, 0};
  return out;
}

// Shapes whose bounds within the clip hold at most this many pixels sum
// their cells in the grid.
const uint32_t GRIDPIXELS = 1 << 16;

// Replaces a block of fewer than need entries of per items with a zeroed
// one (of at least least entries, so that small grids do not come and
// go). False when memory is missing; the block is then none.
template <class T>
bool growblock(T *&block, uint32_t &capacity, uint32_t need, uint32_t least,
               size_t per) {
  if (capacity >= need)
    return true;
  free(block);
  uint32_t entries = need < least ? least : need;
  block = static_cast<T *>(calloc((size_t)entries * per, sizeof(T)));
  capacity = block ? entries : 0;
  return block != nullptr;
}

// Makes the grid and the row bounds hold the pixels and rows, all zero
// and empty; false when memory is missing.
bool havegrid(DzCellBuffer &buffer, uint32_t pixels, uint32_t words,
              uint32_t rows) {
  if (!growblock(buffer.grid, buffer.gridcapacity, pixels, 4096, 2) ||
      !growblock(buffer.marks, buffer.markcapacity, words, 1024, 1))
    return false;
  if (buffer.rowcapacity < rows) {
    if (!growblock(buffer.rowspan, buffer.rowcapacity, rows, 256, 2))
      return false;
    for (uint32_t r = 0; r < buffer.rowcapacity; r++) {
      buffer.rowspan[2 * r] = INT32_MAX;
      buffer.rowspan[2 * r + 1] = -1;
    }
  }
  return true;
}

// The shared cell buffer, made on first use; none when memory is missing.
DzCellBuffer *cellbuffer() {
  if (Dzcellbuffer == nullptr) {
    Dzcellbuffer = new (std::nothrow) DzCellBuffer;
    if (Dzcellbuffer == nullptr)
      return nullptr;
    Dzcellbuffer->items = (DzCell *)malloc(INITIALCELLS * sizeof(DzCell));
    if (Dzcellbuffer->items == nullptr) {
      delete Dzcellbuffer;
      Dzcellbuffer = nullptr;
      return nullptr;
    }
    Dzcellbuffer->capacity = INITIALCELLS;
  }
  return Dzcellbuffer;
}

// The grid of the pixels the cells can fall on: the points' bounds within
// the clip (cl, ct, cr, cb), with the column left of it that takes the
// cover of all left of it. A grid with no cells (and no rows) when the
// area is too large, memory is missing or general paths are asked for:
// the cells are then kept in a list and sorted.
Grid choosegrid(DzCellBuffer &buffer, const DzPolylines &polygons, int32_t cl,
                int32_t ct, int32_t cr, int32_t cb, int32_t &rows) {
  const int32_t *p = polygons.points.items;
  Grid grid{nullptr, nullptr, nullptr, 0, 0, 0, 0, 0};
  rows = 0;
  if (Dzgeneralpaths || polygons.points.count < 2)
    return grid;
  int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX,
          ymax = INT64_MIN;
  for (uint32_t i = 0; i + 1 < polygons.points.count; i += 2) {
    int64_t x = ((int64_t)p[i] + 1) >> 1, y = ((int64_t)p[i + 1] + 1) >> 1;
    xmin = x < xmin ? x : xmin;
    xmax = x > xmax ? x : xmax;
    ymin = y < ymin ? y : ymin;
    ymax = y > ymax ? y : ymax;
  }
  int64_t gx0 = std::max<int64_t>(cl - 1, xmin >> 7);
  // (Edges all left of the clip still give cover at cl - 1.)
  int64_t gx1 = std::min<int64_t>(cr - 1, std::max<int64_t>(cl - 1, xmax >> 7));
  int64_t gy0 = std::max<int64_t>(ct, ymin >> 7);
  int64_t gy1 = std::min<int64_t>(cb - 1, ymax >> 7);
  if (gx0 > gx1 || gy0 > gy1) {
    gx0 = gx1 = cl - 1;  // all right of, above or below the clip: no cells
    gy0 = gy1 = ct;
  }
  int64_t pixels = (gx1 - gx0 + 1) * (gy1 - gy0 + 1);
  int32_t width = (int32_t)(gx1 - gx0 + 1), words = (width + 63) >> 6;
  rows = (int32_t)(gy1 - gy0 + 1);
  if (pixels <= GRIDPIXELS &&
      havegrid(buffer, (uint32_t)pixels, (uint32_t)(rows * words),
               (uint32_t)rows))
    grid = Grid{buffer.grid,  buffer.marks, buffer.rowspan, (int32_t)gx0,
                (int32_t)gy0, width,        words,          0};
  return grid;
}

// Walks every edge of every polyline into cells, until memory fails.
void walkedges(CellWalker &walker, const DzPolylines &polygons) {
  const int32_t *p = polygons.points.items;
  for (uint32_t s = 0; s < polygons.counts.count && !walker.failed; s++) {
    uint32_t n = (uint32_t)polygons.counts.items[s];
    // 24.8 points to sub-pixels: (v + 1) >> 1.
    for (uint32_t i = 0; i + 1 < n && !walker.failed; i++) {
      const int32_t *a = p + 2 * i, *b = a + 2;
      walker.edge(((int64_t)a[0] + 1) >> 1, ((int64_t)a[1] + 1) >> 1,
                  ((int64_t)b[0] + 1) >> 1, ((int64_t)b[1] + 1) >> 1);
    }
    walker.flush();
    p += 2 * n;
  }
}

// Sorts the listed cells by row and column and sweeps them into spans.
void sweeplist(DzCellBuffer &buffer, DzSpanPainter *painter, int rule,
               int32_t cl, int32_t ct, int32_t cr, int32_t cb) {
  DzCell *sorted = sortbyrow(buffer);
  if (sorted == nullptr) {
    // The terminating cell; push always leaves room for it.
    buffer.items[buffer.count] = DzCell{0xffffffffu, 0, 0};
    gfx_sortcells(buffer.items, buffer.count);
    sorted = buffer.items;
  }
  if (rule == GFX_NONZERO)
    sweep<GFX_NONZERO>(sorted, painter, cl, ct, cr, cb);
  else
    sweep<GFX_EVENODD>(sorted, painter, cl, ct, cr, cb);
}

// Gives back what a large shape made the cell lists grow by.
void shrinkbuffer(DzCellBuffer &buffer) {
  buffer.count = 0;
  if (buffer.sparecapacity > INITIALCELLS) {
    free(buffer.spare);
    buffer.spare = nullptr;
    buffer.sparecapacity = 0;
  }
  if (buffer.capacity > INITIALCELLS) {
    DzCell *items = (DzCell *)realloc(buffer.items,
                                      INITIALCELLS * sizeof(DzCell));
    if (items != nullptr) {
      buffer.items = items;
      buffer.capacity = INITIALCELLS;
    }
  }
}

}  // namespace

// Fills the polylines under the rule: their edges become cells of cover
// in a grid (or a list), which a sweep turns into spans for the painter.
static void rasterize(DzSpanPainter *painter, const DzRect &clip,
                      const DzPolylines &polygons, int rule) {
  // Cells keep rows and columns in 16 bits: the clip stays within them.
  auto hold = [](int32_t v) {
    return v < -32767 ? -32767 : v > 32766 ? 32766 : v;
  };
  int32_t cl = hold(clip.x), ct = hold(clip.y);
  int32_t cr = hold(clip.x + clip.width), cb = hold(clip.y + clip.height);
  if (cl >= cr || ct >= cb)
    return;
  DzCellBuffer *made = cellbuffer();
  if (made == nullptr)
    return;
  DzCellBuffer &buffer = *made;
  buffer.count = 0;
  int32_t rows = 0;
  Grid grid = choosegrid(buffer, polygons, cl, ct, cr, cb, rows);
  CellWalker walker(buffer, grid.cells ? &grid : nullptr, cl, ct, cr, cb);
  walkedges(walker, polygons);
  if (grid.cells) {
    DzSpanPainter *to = walker.failed ? nullptr : painter;
    if (rule == GFX_NONZERO)
      sweepgrid<GFX_NONZERO>(grid, rows, to, cl, ct, cr);
    else
      sweepgrid<GFX_EVENODD>(grid, rows, to, cl, ct, cr);
    return;
  }
  if (!walker.failed)
    sweeplist(buffer, painter, rule, cl, ct, cr, cb);
  shrinkbuffer(buffer);
}

void gfx_rasterize(DzSpanPainter *painter, const DzRect &clip,
                   const DzPolylines &polygons, int rule) {
  // The cell buffer is shared: a painter that draws while a sweep reads
  // the cells gets nothing drawn, rather than pulling the cells away.
  if (Dzrasterizing)
    return;
  Dzrasterizing = true;
  rasterize(painter, clip, polygons, rule);
  Dzrasterizing = false;
}

void gfx_fillpath(const DzPath *path, DzSpanPainter *painter,
                  const DzRect &clip, int rule) {
  if (path == nullptr)
    return;
  DzPolylines polygons;
  if (gfx_flattenfill(path, polygons))
    gfx_rasterize(painter, clip, polygons, rule);
}

void gfx_strokepath(const DzPath *path, DzSpanPainter *painter,
                    const DzRect &clip, double width) {
  if (path == nullptr)
    return;
  DzPolylines lines, capsules;
  if (gfx_flattenstroke(path, lines) &&
      gfx_strokepolylines(lines, width, capsules))
    gfx_rasterize(painter, clip, capsules, GFX_NONZERO);
}
