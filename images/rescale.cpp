#include "images/rescale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "objects/display.h"
#include "objects/services.h"

// ---- One dimension ------------------------------------------------------------

static inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The diagonal of the natural-end spline's system depends only on the
// number of samples: eliminated from the last row up, it is kept as its
// inverses in ip, once for every row or column of that length.
static void diagonal(uint32_t n, double *ip) {
  double p = 2;
  ip[n - 1] = 1 / p;
  for (uint32_t k = n - 2; k >= 1; k--) {
    p = 4 - ip[k + 1];
    ip[k] = 1 / p;
  }
  ip[0] = 1 / (2 - ip[1]);
}

// The derivatives of the samples' spline into q: the right-hand sides are
// eliminated from the last row up, then solved forwards.
static void derivatives(const double *s, uint32_t n, const double *ip,
                        double *q) {
  q[n - 1] = 3 * (s[n - 1] - s[n - 2]);
  for (uint32_t k = n - 2; k >= 1; k--)
    q[k] = 3 * (s[k + 1] - s[k - 1]) - q[k + 1] * ip[k + 1];
  q[0] = (3 * (s[1] - s[0]) - q[1] * ip[1]) * ip[0];
  for (uint32_t k = 0; k + 1 < n; k++)
    q[k + 1] = (q[k + 1] - q[k]) * ip[k + 1];
}

static void spline(const double *s, uint32_t n, double *v, uint32_t m,
                   const double *ip, double *q);

void img_spline(const double *s, uint32_t n, double *v, uint32_t m, double *p,
                double *q) {
  if (n > 2)
    diagonal(n, p);
  spline(s, n, v, m, p, q);
}

// One row or column with the inverse diagonal of its length (n > 2).
static void spline(const double *s, uint32_t n, double *v, uint32_t m,
                   const double *ip, double *q) {
  if (n == m) {
    memcpy(v, s, n * sizeof(double));
    return;
  }
  if (n == 1) {
    std::fill(v, v + m, s[0]);
    return;
  }
  if (m == 1) {
    double sum = 0;
    for (uint32_t i = 0; i < n; i++)
      sum += s[i];
    v[0] = sum / n;
    return;
  }
  if (n == 2) {
    for (uint32_t i = 0; i < m; i++)
      v[i] = s[0] + (s[1] - s[0]) * i / (m - 1);
    return;
  }
  derivatives(s, n, ip, q);
  const double *d = q;
  double w = (double)n / m;
  // The coefficients of segment k: a + b t + c t^2 + e t^3.
  double a = 0, b = 0, c = 0, e = 0;
  uint32_t seg = UINT32_MAX;
  auto enter = [&](uint32_t k) {
    if (k == seg)
      return;
    seg = k;
    a = s[k];
    b = d[k];
    c = 3 * (s[k + 1] - s[k]) - 2 * d[k] - d[k + 1];
    e = 2 * (s[k] - s[k + 1]) + d[k] + d[k + 1];
  };
  if (n < m) {
    double x = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < m; i++, x += w) {
      while (k < n - 1 && x - k >= 0.99999999)
        k++;
      enter(std::min(k, n - 2));
      double t = x - k;
      v[i] = clamp01(((e * t + c) * t + b) * t + a);
    }
    return;
  }
  // Reducing: the integral of the segment from 0 to u.
  uint32_t k = 0;
  enter(0);
  auto integral = [&](double u) {
    double third = seg == 0 ? 0.33333333333333 : 0.3333333333;
    return ((((e / 4) * u + c * third) * u + b / 2) * u + a) * u;
  };
  auto moveon = [&]() {
    if (k < n - 2)
      enter(++k);
  };
  double used = 0;
  for (uint32_t i = 0; i < m; i++) {
    double sum = 0, g = 0;
    if (used > 1e-8) {
      sum = integral(1) - integral(used);
      g = 1 - used;
      used = 0;
      moveon();
    }
    while (g + 1 < w + 1e-8) {
      sum += integral(1);
      g += 1;
      moveon();
    }
    if (g < w - 1e-8) {
      double u = w - g;
      sum += integral(u);
      used = u;
    }
    v[i] = clamp01(sum / w);
  }
}

// ---- Two passes -----------------------------------------------------------------

namespace {

// The work of one rescale: the two arrays of the spline and the samples in
// and out of one row or column.
struct Work {
  std::vector<double> rowp, colp, q, in, out;
  uint32_t sw, sh;
  Work(uint32_t sw, uint32_t sh, uint32_t m)
      : rowp(sw), colp(sh), q(std::max(sw, sh)), in(std::max(sw, sh)), out(m),
        sw(sw), sh(sh) {
    if (sw > 2)
      diagonal(sw, rowp.data());
    if (sh > 2)
      diagonal(sh, colp.data());
  }
  void row(const double *s, double *v, uint32_t m) {
    spline(s, sw, v, m, rowp.data(), q.data());
  }
  void column(const double *s, double *v, uint32_t m) {
    spline(s, sh, v, m, colp.data(), q.data());
  }
};

inline uint32_t tobyte(double v) { return (uint32_t)(v * 255 + 0.5); }

inline uint32_t lowbit(uint32_t mask) {
  if (mask == 0)
    return 0;
  uint32_t s = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}

// One channel: each source row into intermediate bytes, then each column
// of those into the target. read(row, x) is a source sample (0 to 1),
// write(y, x, v) puts a result; they are the only difference between 1
// and 8 bits.
template <class Read, class Write>
void scalebytes(const DzBitmap *src, DzBitmap *dst, Read read, Write write) {
  uint32_t sw = src->width, sh = src->height, tw = dst->width, th = dst->height;
  std::vector<uint8_t> mid((size_t)tw * sh, 0);
  Work wk(sw, sh, std::max(tw, th));
  for (uint32_t y = 0; y < sh; y++) {
    const uint8_t *row = src->data + (size_t)y * src->bytesperrow;
    for (uint32_t x = 0; x < sw; x++)
      wk.in[x] = read(row, x);
    wk.row(wk.in.data(), wk.out.data(), tw);
    for (uint32_t x = 0; x < tw; x++)
      mid[(size_t)y * tw + x] = (uint8_t)tobyte(wk.out[x]);
  }
  for (uint32_t x = 0; x < tw; x++) {
    for (uint32_t y = 0; y < sh; y++)
      wk.in[y] = mid[(size_t)y * tw + x] * (1 / 255.0);
    wk.column(wk.in.data(), wk.out.data(), th);
    for (uint32_t y = 0; y < th; y++)
      write(y, x, wk.out[y]);
  }
}

void scale1(const DzBitmap *src, DzBitmap *dst) {
  scalebytes(
      src, dst,
      [](const uint8_t *row, uint32_t x) -> double {
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
      },
      [dst](uint32_t y, uint32_t x, double v) {
        if ((uint32_t)(v + 0.5))
          dst->data[(size_t)y * dst->bytesperrow + (x >> 3)] |=
              (uint8_t)(0x80 >> (x & 7));
      });
}

void scale8(const DzBitmap *src, DzBitmap *dst) {
  scalebytes(
      src, dst,
      [](const uint8_t *row, uint32_t x) { return row[x] * (1 / 255.0); },
      [dst](uint32_t y, uint32_t x, double v) {
        dst->data[(size_t)y * dst->bytesperrow + x] = (uint8_t)tobyte(v);
      });
}

// Three channels of words: each source row into the intermediate words at
// bit offsets 16, 8 and 0, then each column of those into the target. The
// reader and writer of the pixel depth are the only difference between 16
// and 32 bits.
template <class Read, class Write>
void scalewords(const DzBitmap *src, DzBitmap *dst, Read read, Write write) {
  uint32_t sw = src->width, sh = src->height, tw = dst->width, th = dst->height;
  std::vector<uint32_t> mid((size_t)tw * sh, 0);
  uint32_t n = std::max(sw, sh), m = std::max(tw, th);
  Work wk(sw, sh, m);
  std::vector<double> in2(n), in3(n);
  double *ins[3] = {wk.in.data(), in2.data(), in3.data()};
  for (uint32_t y = 0; y < sh; y++) {
    read(src, y, sw, ins);
    uint32_t *out = &mid[(size_t)y * tw];
    for (int ch = 0; ch < 3; ch++) {
      wk.row(ins[ch], wk.out.data(), tw);
      uint32_t shift = 16 - 8 * ch;
      for (uint32_t x = 0; x < tw; x++)
        out[x] |= tobyte(wk.out[x]) << shift;
    }
  }
  // Columns in strips, so that the intermediate rows are read in order.
  const uint32_t STRIP = 16;
  std::vector<double> cols((size_t)STRIP * 3 * sh);
  std::vector<double> res((size_t)STRIP * 3 * th);
  for (uint32_t x0 = 0; x0 < tw; x0 += STRIP) {
    uint32_t nx = std::min(STRIP, tw - x0);
    for (uint32_t y = 0; y < sh; y++) {
      const uint32_t *row = &mid[(size_t)y * tw + x0];
      for (uint32_t j = 0; j < nx; j++)
        for (int ch = 0; ch < 3; ch++)
          cols[((size_t)j * 3 + ch) * sh + y] =
              ((row[j] >> (16 - 8 * ch)) & 0xff) * (1 / 255.0);
    }
    for (uint32_t j = 0; j < nx * 3; j++)
      wk.column(&cols[(size_t)j * sh], &res[(size_t)j * th], th);
    for (uint32_t y = 0; y < th; y++)
      for (uint32_t j = 0; j < nx; j++)
        write(dst, x0 + j, y, res[(size_t)j * 3 * th + y],
              res[((size_t)j * 3 + 1) * th + y],
              res[((size_t)j * 3 + 2) * th + y]);
  }
}

void scale32(const DzBitmap *src, DzBitmap *dst) {
  scalewords(
      src, dst,
      [](const DzBitmap *b, uint32_t y, uint32_t w, double **ins) {
        const uint32_t *row = (const uint32_t *)(b->data +
                                                 (size_t)y * b->bytesperrow);
        for (uint32_t x = 0; x < w; x++) {
          uint32_t p = row[x];
          ins[0][x] = ((p >> 16) & 0xff) * (1 / 255.0);
          ins[1][x] = ((p >> 8) & 0xff) * (1 / 255.0);
          ins[2][x] = (p & 0xff) * (1 / 255.0);
        }
      },
      [](DzBitmap *b, uint32_t x, uint32_t y, double r, double g, double bl) {
        uint32_t *row = (uint32_t *)(b->data + (size_t)y * b->bytesperrow);
        row[x] |= 0xff000000u | tobyte(r) << 16 | tobyte(g) << 8 | tobyte(bl);
      });
}

void scale16(const DzBitmap *src, DzBitmap *dst) {
  uint32_t masks[3];
  Dzscreen->getpixelmasks(masks[0], masks[1], masks[2]);
  uint32_t shift[3], most[3];
  for (int i = 0; i < 3; i++) {
    shift[i] = lowbit(masks[i]);
    most[i] = masks[i] >> shift[i];
  }
  scalewords(
      src, dst,
      [&](const DzBitmap *b, uint32_t y, uint32_t w, double **ins) {
        const uint16_t *row = (const uint16_t *)(b->data +
                                                 (size_t)y * b->bytesperrow);
        for (uint32_t x = 0; x < w; x++)
          for (int ch = 0; ch < 3; ch++)
            ins[ch][x] = most[ch] != 0 ? ((row[x] >> shift[ch]) & most[ch]) /
                                             (double)most[ch]
                                       : 0;
      },
      [&](DzBitmap *b, uint32_t x, uint32_t y, double r, double g, double bl) {
        uint16_t *row = (uint16_t *)(b->data + (size_t)y * b->bytesperrow);
        double v[3] = {r, g, bl};
        for (int ch = 0; ch < 3; ch++)
          row[x] |= (uint16_t)((uint32_t)(v[ch] * most[ch] + 0.5) << shift[ch]);
      });
}

}  // namespace

void img_scale(const DzBitmap *source, DzBitmap *target) {
  if (source == nullptr || target == nullptr || source->width == 0 ||
      source->height == 0 || target->width == 0 || target->height == 0 ||
      source->bitsperpixel != target->bitsperpixel || source->data == nullptr ||
      target->data == nullptr)
    return;
  uint8_t bpp = source->bitsperpixel;
  if (bpp != 1 && bpp != 8 && bpp != 16 && bpp != 32)
    return;
  memset(target->data, 0, (size_t)target->bytesperrow * target->height);
  switch (bpp) {
  case 1:
    scale1(source, target);
    break;
  case 8:
    scale8(source, target);
    break;
  case 16:
    scale16(source, target);
    break;
  default:
    scale32(source, target);
    break;
  }
}

// ---- The display's scaleimage ---------------------------------------------------

namespace {

class DzRescaler : public DzImageScaleService {
public:
  void scaleimage(DzDisplay &display, DzDrawable *&imagepixmap,
                  DzDrawable *&maskpixmap, uint16_t width, uint16_t height,
                  DzDrawable *&basemaskpixmap, DzDrawable *&baseimagepixmap,
                  uint16_t pixelwidth, uint16_t pixelheight,
                  DzBitmap *&maskbitmap, DzBitmap *&alphabitmap,
                  DzBitmap *&basealphabitmap, bool best) override;
};

DzRescaler rescaler;

// Fills the target from the source: the spline with best (an 8-bit image
// pixmap keeps its indices by nearest neighbour), else nearest neighbour.
void fill(DzBitmap *from, DzBitmap *to, bool best) {
  if (best)
    img_scale(from, to);
  else
    DzDisplay::scalebitmap(from, to);
}

void DzRescaler::scaleimage(DzDisplay &display, DzDrawable *&imagepixmap,
                            DzDrawable *&maskpixmap, uint16_t width,
                            uint16_t height, DzDrawable *&basemaskpixmap,
                            DzDrawable *&baseimagepixmap, uint16_t pixelwidth,
                            uint16_t pixelheight, DzBitmap *&maskbitmap,
                            DzBitmap *&alphabitmap, DzBitmap *&basealphabitmap,
                            bool best) {
  if (imagepixmap == nullptr || width == 0 || height == 0)
    return;
  DzPixmapPair pixmaps{imagepixmap,    maskpixmap,      maskbitmap,
                       alphabitmap,    baseimagepixmap, basemaskpixmap,
                       basealphabitmap};
  pixmaps.keepbase(display);
  if (width == pixelwidth && height == pixelheight) {
    pixmaps.restorebase(display, width, height);
    return;
  }
  imagepixmap = display.createpixmap(width, height, display.getdepth(), false);
  DzBitmap *from = display.getimage(baseimagepixmap, 0, 0, pixelwidth,
                                    pixelheight);
  DzBitmap *to = from != nullptr ? display.createimage(from->bitsperpixel,
                                                       width, height, true, 0)
                                 : nullptr;
  if (from != nullptr && to != nullptr) {
    fill(from, to, best && from->bitsperpixel != 8);
    if (imagepixmap != nullptr)
      display.putimage(imagepixmap, to, 0, 0, 0, 0, width, height);
  }
  display.destroyimage(from);
  display.destroyimage(to);
  if (basealphabitmap != nullptr) {
    alphabitmap = display.createimage(8, width, height, true, 0);
    if (alphabitmap != nullptr)
      fill(basealphabitmap, alphabitmap, best);
  }
  if (basemaskpixmap != nullptr) {
    maskpixmap = display.createpixmap(width, height, 1, false);
    DzBitmap *bits = display.getimage(basemaskpixmap, 0, 0, pixelwidth,
                                      pixelheight);
    maskbitmap = display.createimage(1, width, height, true, 0);
    if (bits != nullptr && maskbitmap != nullptr) {
      fill(bits, maskbitmap, best);
      if (maskpixmap != nullptr)
        display.putimage(maskpixmap, maskbitmap, 0, 0, 0, 0, width, height);
    }
    display.destroyimage(bits);
  }
}

}  // namespace

void rescale_register() { Dzimagescaleservice.install(&rescaler); }
