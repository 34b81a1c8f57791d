// Helpers of the rasteriser tests: a painter that records coverage, and
// the exact coverage of a polygon computed independently of the
// rasteriser, by clipping it to each pixel and taking the area.
#ifndef DZ_TESTS_UNIT_GRAPHICS_RASTERTESTUTIL_H
#define DZ_TESTS_UNIT_GRAPHICS_RASTERTESTUTIL_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/rasterizer.h"
#include "graphics/spanpainter.h"

// Records the coverage of every span into a width x height map (drawing
// coordinates = map coordinates) and counts the calls; a span outside the
// map or a second write of a pixel counts as a stray.
struct CoveragePainter : DzSpanPainter {
  int width, height;
  std::vector<uint8_t> map;
  std::vector<uint8_t> written;
  int y = 0;
  int begins = 0, ends = 0, spans = 0, strays = 0;

  CoveragePainter(int w, int h)
      : width(w), height(h), map((size_t)w * h), written((size_t)w * h) {
    begin = [](DzSpanPainter *p, int32_t y0) {
      auto *c = static_cast<CoveragePainter *>(p);
      c->begins++;
      c->y = y0;
    };
    row = [](DzSpanPainter *p, int32_t dy) {
      static_cast<CoveragePainter *>(p)->y += dy;
    };
    span = [](DzSpanPainter *p, int32_t x0, int32_t x1, uint32_t a) {
      auto *c = static_cast<CoveragePainter *>(p);
      c->spans++;
      for (int32_t x = x0; x < x1; x++) {
        if (x < 0 || x >= c->width || c->y < 0 || c->y >= c->height) {
          c->strays++;
          continue;
        }
        size_t i = (size_t)c->y * c->width + x;
        if (c->written[i]++)
          c->strays++;
        c->map[i] = (uint8_t)a;
      }
    };
    end = [](DzSpanPainter *p) { static_cast<CoveragePainter *>(p)->ends++; };
    pixels = nullptr;
    rowoffset = originoffset = stride = 0;
  }
  uint8_t at(int x, int yy) const { return map[(size_t)yy * width + x]; }
};

struct PointD {
  double x, y;
};

// Twice the signed area of a polygon (shoelace).
inline double signedarea(const std::vector<PointD> &p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const PointD &a = p[i], &b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// The polygon clipped to the half-plane where (x or y) compared to v
// holds (Sutherland-Hodgman).
inline std::vector<PointD> clipto(const std::vector<PointD> &in, bool isx,
                                  double v, bool keepbelow) {
  std::vector<PointD> out;
  auto inside = [&](const PointD &p) {
    double c = isx ? p.x : p.y;
    return keepbelow ? c <= v : c >= v;
  };
  for (size_t i = 0; i < in.size(); i++) {
    const PointD &a = in[i], &b = in[(i + 1) % in.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia)
      out.push_back(a);
    if (ia != ib) {
      double ca = isx ? a.x : a.y, cb = isx ? b.x : b.y;
      double t = (v - ca) / (cb - ca);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return out;
}

// Exact coverage (0-255, full pixels 255) of a simple polygon over a
// width x height map.
inline std::vector<double> exactcoverage(const std::vector<PointD> &poly,
                                         int width, int height) {
  std::vector<double> cov((size_t)width * height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      std::vector<PointD> p = clipto(poly, true, x, false);
      p = clipto(p, true, x + 1, true);
      p = clipto(p, false, y, false);
      p = clipto(p, false, y + 1, true);
      double a = p.size() < 3 ? 0 : std::fabs(signedarea(p)) * 256;
      cov[(size_t)y * width + x] = a > 255 ? 255 : a;
    }
  return cov;
}

// A path of one closed polygon, coordinates in pixels (rounded to 24.8).
inline DzPath *polygonpath(const std::vector<PointD> &poly) {
  DzPath *path = gfx_newpath((uint32_t)poly.size() + 1, (uint32_t)poly.size());
  DzPathWriter w(path);
  for (size_t i = 0; i < poly.size(); i++) {
    int32_t x = (int32_t)std::lround(poly[i].x * 256);
    int32_t y = (int32_t)std::lround(poly[i].y * 256);
    if (i == 0)
      w.move(x, y);
    else
      w.line(x, y);
  }
  w.close();
  w.end();
  return path;
}

#endif
