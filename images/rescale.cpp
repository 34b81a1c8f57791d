#include "images/rescale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "objects/display.h"
#include "objects/services.h"

// ---- One dimension ------------------------------------------------------------

// The lanes' loops run twice as wide on a processor with AVX2. Each lane's
// arithmetic stays the same, without fused multiply-adds, so do the pixels.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define WIDELANES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef WIDELANES
#define WIDELANES
#endif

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

// The derivatives of the splines of L interleaved lanes (sample k of lane l
// at s[k * L + l]) into q: the right-hand sides are eliminated from the
// last row up, then solved forwards. The lanes are independent chains, so
// a group of rows or columns runs at the processor's width, not at the
// latency of one chain.
WIDELANES static void derivatives(const double *s, uint32_t n, uint32_t L,
                                  const double *ip, double *q) {
  for (uint32_t l = 0; l < L; l++)
    q[(n - 1) * L + l] = 3 * (s[(n - 1) * L + l] - s[(n - 2) * L + l]);
  for (uint32_t k = n - 2; k >= 1; k--) {
    double *qk = q + k * L;
    const double *qn = qk + L, *sn = s + (k + 1) * L, *sp = s + (k - 1) * L;
    double f = ip[k + 1];
    for (uint32_t l = 0; l < L; l++)
      qk[l] = 3 * (sn[l] - sp[l]) - qn[l] * f;
  }
  for (uint32_t l = 0; l < L; l++)
    q[l] = (3 * (s[L + l] - s[l]) - q[L + l] * ip[1]) * ip[0];
  for (uint32_t k = 0; k + 1 < n; k++) {
    double *qn = q + (k + 1) * L;
    const double *qk = q + k * L;
    double f = ip[k + 1];
    for (uint32_t l = 0; l < L; l++)
      qn[l] = (qn[l] - qk[l]) * f;
  }
}

// The most lanes resampled together.
static const uint32_t MAXLANES = 48;

WIDELANES static void spline(const double *s, uint32_t n, double *v, uint32_t m,
                             uint32_t L, const double *ip, double *q);

void img_spline(const double *s, uint32_t n, double *v, uint32_t m, double *p,
                double *q) {
  if (n > 2)
    diagonal(n, p);
  spline(s, n, v, m, 1, p, q);
}

// L interleaved rows or columns (at most MAXLANES) with the inverse
// diagonal of their length (n > 2); q holds n * L. Where a segment starts
// and ends depends only on n and m, so every lane walks the same segments.
WIDELANES static void spline(const double *s, uint32_t n, double *v, uint32_t m,
                             uint32_t L, const double *ip, double *q) {
  if (n == m) {
    memcpy(v, s, (size_t)n * L * sizeof(double));
    return;
  }
  if (n == 1) {
    for (uint32_t i = 0; i < m; i++)
      memcpy(v + (size_t)i * L, s, L * sizeof(double));
    return;
  }
  if (m == 1) {
    for (uint32_t l = 0; l < L; l++) {
      double sum = 0;
      for (uint32_t i = 0; i < n; i++)
        sum += s[(size_t)i * L + l];
      v[l] = sum / n;
    }
    return;
  }
  if (n == 2) {
    for (uint32_t i = 0; i < m; i++)
      for (uint32_t l = 0; l < L; l++)
        v[(size_t)i * L + l] = s[l] + (s[L + l] - s[l]) * i / (m - 1);
    return;
  }
  derivatives(s, n, L, ip, q);
  const double *d = q;
  double w = (double)n / m;
  // The coefficients of segment k in each lane: a + b t + c t^2 + e t^3.
  double a[MAXLANES], b[MAXLANES], c[MAXLANES], e[MAXLANES];
  uint32_t seg = UINT32_MAX;
  auto enter = [&](uint32_t k) {
    if (k == seg)
      return;
    seg = k;
    const double *s0 = s + (size_t)k * L, *s1 = s0 + L;
    const double *d0 = d + (size_t)k * L, *d1 = d0 + L;
    for (uint32_t l = 0; l < L; l++) {
      a[l] = s0[l];
      b[l] = d0[l];
      c[l] = 3 * (s1[l] - s0[l]) - 2 * d0[l] - d1[l];
      e[l] = 2 * (s0[l] - s1[l]) + d0[l] + d1[l];
    }
  };
  if (n < m) {
    double x = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < m; i++, x += w) {
      while (k < n - 1 && x - k >= 0.99999999)
        k++;
      enter(std::min(k, n - 2));
      double t = x - k;
      double *vi = v + (size_t)i * L;
      for (uint32_t l = 0; l < L; l++)
        vi[l] = clamp01(((e[l] * t + c[l]) * t + b[l]) * t + a[l]);
    }
    return;
  }
  // Reducing: sum gathers the integrals of the segments under a target
  // sample; a whole segment's leaves out the multiplications by u = 1,
  // which change nothing. A segment taken whole only is integrated
  // straight from its samples and derivatives, its coefficients never
  // stored; enter() keeps them for one taken in parts.
  uint32_t k = 0;
  double sum[MAXLANES];
  auto third = [&]() { return k == 0 ? 0.33333333333333 : 0.3333333333; };
  auto whole = [&]() {
    double h = third();
    if (seg == k) {
      for (uint32_t l = 0; l < L; l++)
        sum[l] += ((e[l] / 4 + c[l] * h) + b[l] / 2) + a[l];
      return;
    }
    const double *s0 = s + (size_t)k * L, *s1 = s0 + L;
    const double *d0 = d + (size_t)k * L, *d1 = d0 + L;
    for (uint32_t l = 0; l < L; l++) {
      double cl = 3 * (s1[l] - s0[l]) - 2 * d0[l] - d1[l];
      double el = 2 * (s0[l] - s1[l]) + d0[l] + d1[l];
      sum[l] += ((el / 4 + cl * h) + d0[l] / 2) + s0[l];
    }
  };
  // The integral from 0 to u, added to sum or, with sign -1, taken off.
  auto part = [&](double u, double sign) {
    enter(k);
    double h = third();
    for (uint32_t l = 0; l < L; l++)
      sum[l] += sign *
                (((((e[l] / 4) * u + c[l] * h) * u + b[l] / 2) * u + a[l]) * u);
  };
  auto moveon = [&]() {
    if (k < n - 2)
      k++;
  };
  // Dividing by a power of two is multiplying by its exact inverse.
  int ex;
  bool exact = std::frexp(w, &ex) == 0.5;
  double inverse = 1 / w;
  double used = 0;
  for (uint32_t i = 0; i < m; i++) {
    double g = 0;
    std::fill(sum, sum + L, 0.0);
    if (used > 1e-8) {
      whole();
      part(used, -1);
      g = 1 - used;
      used = 0;
      moveon();
    }
    while (g + 1 < w + 1e-8) {
      whole();
      g += 1;
      moveon();
    }
    if (g < w - 1e-8) {
      double u = w - g;
      part(u, 1);
      used = u;
    }
    double *vi = v + (size_t)i * L;
    if (exact)
      for (uint32_t l = 0; l < L; l++)
        vi[l] = clamp01(sum[l] * inverse);
    else
      for (uint32_t l = 0; l < L; l++)
        vi[l] = clamp01(sum[l] / w);
  }
}

// ---- Two passes -----------------------------------------------------------------

namespace {

// The work of one rescale: the inverse diagonals of a row's and a
// column's length, and the interleaved samples in and out of up to
// MAXLANES rows or columns.
struct Work {
  // Every entry is written before it is read: none is cleared first.
  std::unique_ptr<double[]> rowp, colp, q, in, out;
  uint32_t sw, sh;
  Work(uint32_t sw, uint32_t sh, uint32_t m)
      : rowp(new double[sw]), colp(new double[sh]),
        q(new double[(size_t)std::max(sw, sh) * MAXLANES]),
        in(new double[(size_t)std::max(sw, sh) * MAXLANES]),
        out(new double[(size_t)m * MAXLANES]), sw(sw), sh(sh) {
    if (sw > 2)
      diagonal(sw, rowp.get());
    if (sh > 2)
      diagonal(sh, colp.get());
  }
  // The L lanes of in, rows of the source, to m samples each in out.
  void rows(uint32_t L, uint32_t m) {
    spline(in.get(), sw, out.get(), m, L, rowp.get(), q.get());
  }
  // The L lanes of in, columns of the intermediate, to m samples in out.
  void columns(uint32_t L, uint32_t m) {
    spline(in.get(), sh, out.get(), m, L, colp.get(), q.get());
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
// of those into the target, MAXLANES rows or columns at a time. read(row,
// x) is a source sample (0 to 1), write(y, x, v) puts a result; they are
// the only difference between 1 and 8 bits.
template <class Read, class Write>
void scalebytes(const DzBitmap *src, DzBitmap *dst, Read read, Write write) {
  uint32_t sw = src->width, sh = src->height, tw = dst->width, th = dst->height;
  std::unique_ptr<uint8_t[]> mid(new uint8_t[(size_t)tw * sh]);
  Work wk(sw, sh, std::max(tw, th));
  double *in = wk.in.get(), *out = wk.out.get();
  for (uint32_t y0 = 0; y0 < sh; y0 += MAXLANES) {
    uint32_t L = std::min(MAXLANES, sh - y0);
    for (uint32_t r = 0; r < L; r++) {
      const uint8_t *row = src->data + (size_t)(y0 + r) * src->bytesperrow;
      for (uint32_t x = 0; x < sw; x++)
        in[(size_t)x * L + r] = read(row, x);
    }
    wk.rows(L, tw);
    for (uint32_t r = 0; r < L; r++)
      for (uint32_t x = 0; x < tw; x++)
        mid[(size_t)(y0 + r) * tw + x] = (uint8_t)tobyte(
            out[(size_t)x * L + r]);
  }
  for (uint32_t x0 = 0; x0 < tw; x0 += MAXLANES) {
    uint32_t L = std::min(MAXLANES, tw - x0);
    for (uint32_t y = 0; y < sh; y++)
      for (uint32_t j = 0; j < L; j++)
        in[(size_t)y * L + j] = mid[(size_t)y * tw + x0 + j] * (1 / 255.0);
    wk.columns(L, th);
    for (uint32_t y = 0; y < th; y++)
      for (uint32_t j = 0; j < L; j++)
        write(y, x0 + j, out[(size_t)y * L + j]);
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
// bit offsets 16, 8 and 0, then each column of those into the target; a
// pass takes the channels of MAXLANES / 3 rows or columns at a time. The
// reader and writer of the pixel depth are the only difference between 16
// and 32 bits: read(src, y, w, to, L) puts channel ch of pixel x of row y
// at to[x * L + ch].
template <class Read, class Write>
void scalewords(const DzBitmap *src, DzBitmap *dst, Read read, Write write) {
  uint32_t sw = src->width, sh = src->height, tw = dst->width, th = dst->height;
  std::unique_ptr<uint32_t[]> mid(new uint32_t[(size_t)tw * sh]);
  Work wk(sw, sh, std::max(tw, th));
  double *in = wk.in.get(), *out = wk.out.get();
  const uint32_t GROUP = MAXLANES / 3;
  for (uint32_t y0 = 0; y0 < sh; y0 += GROUP) {
    uint32_t nr = std::min(GROUP, sh - y0), L = nr * 3;
    for (uint32_t r = 0; r < nr; r++)
      read(src, y0 + r, sw, in + r * 3, L);
    wk.rows(L, tw);
    for (uint32_t r = 0; r < nr; r++) {
      uint32_t *row = &mid[(size_t)(y0 + r) * tw];
      for (uint32_t x = 0; x < tw; x++) {
        const double *v = out + (size_t)x * L + r * 3;
        row[x] = tobyte(v[0]) << 16 | tobyte(v[1]) << 8 | tobyte(v[2]);
      }
    }
  }
  for (uint32_t x0 = 0; x0 < tw; x0 += GROUP) {
    uint32_t nx = std::min(GROUP, tw - x0), L = nx * 3;
    for (uint32_t y = 0; y < sh; y++) {
      const uint32_t *row = &mid[(size_t)y * tw + x0];
      double *to = in + (size_t)y * L;
      for (uint32_t j = 0; j < nx; j++)
        for (uint32_t ch = 0; ch < 3; ch++)
          to[j * 3 + ch] = ((row[j] >> (16 - 8 * ch)) & 0xff) * (1 / 255.0);
    }
    wk.columns(L, th);
    for (uint32_t y = 0; y < th; y++)
      for (uint32_t j = 0; j < nx; j++) {
        const double *v = out + (size_t)y * L + j * 3;
        write(dst, x0 + j, y, v[0], v[1], v[2]);
      }
  }
}

void scale32(const DzBitmap *src, DzBitmap *dst) {
  scalewords(
      src, dst,
      [](const DzBitmap *b, uint32_t y, uint32_t w, double *to, uint32_t L) {
        const uint32_t *row = (const uint32_t *)(b->data +
                                                 (size_t)y * b->bytesperrow);
        for (uint32_t x = 0; x < w; x++, to += L) {
          uint32_t p = row[x];
          to[0] = ((p >> 16) & 0xff) * (1 / 255.0);
          to[1] = ((p >> 8) & 0xff) * (1 / 255.0);
          to[2] = (p & 0xff) * (1 / 255.0);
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
      [&](const DzBitmap *b, uint32_t y, uint32_t w, double *to, uint32_t L) {
        const uint16_t *row = (const uint16_t *)(b->data +
                                                 (size_t)y * b->bytesperrow);
        for (uint32_t x = 0; x < w; x++, to += L)
          for (int ch = 0; ch < 3; ch++)
            to[ch] = most[ch] != 0
                         ? ((row[x] >> shift[ch]) & most[ch]) / (double)most[ch]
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
