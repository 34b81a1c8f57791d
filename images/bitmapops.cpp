// Pixel algorithms on display bitmaps (see the header). Pixels are reached
// through the display's getpixel and setpixel, except where whole rows of
// a 1-bit bitmap are written a byte at a time.
#include "images/bitmapops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "images/decodedimage.h"
#include "objects/display.h"

namespace {

uint32_t getpx(const DzBitmap *b, int32_t x, int32_t y) {
  return DzDisplay::getpixel(b, (int16_t)x, (int16_t)y);
}
void setpx(DzBitmap *b, int32_t x, int32_t y, uint32_t v) {
  DzDisplay::setpixel(b, (int16_t)x, (int16_t)y, v);
}

bool getbit(const DzBitmap *b, int32_t x, int32_t y) {
  return (b->data[(size_t)y * b->bytesperrow + (x >> 3)] >> (7 - (x & 7))) & 1;
}

DzBitmap *newlike(const DzBitmap *b, uint32_t width, uint32_t height) {
  // A turn's sheared steps can be far larger than the picture it ends in:
  // none may exceed the largest picture the engine makes.
  if (width == 0 || height == 0 || width > IMG_MAXSIZE ||
      height > IMG_MAXSIZE || (uint64_t)width * height > IMG_MAXPIXELS)
    return nullptr;
  return Dzscreen->createimage(b->depth, (uint16_t)width, (uint16_t)height,
                               true, 0);
}

// The moves of whole pixels: a flip (0 across, 1 down) or a quarter turn
// (1 to 3 counter-clockwise) of a bitmap into one of the moved size.
// 32-bit pixels move as words, in tiles so that a turn reads and writes
// memory near what it touched last; other depths go pixel by pixel.
enum Move { FLIP_ACROSS, FLIP_DOWN, TURN_90, TURN_180, TURN_270 };

// Where the pixel (x, y) of a w x h bitmap goes.
inline void moved(Move m, int32_t w, int32_t h, int32_t x, int32_t y,
                  int32_t &tx, int32_t &ty) {
  switch (m) {
  case FLIP_ACROSS:
    tx = w - 1 - x, ty = y;
    break;
  case FLIP_DOWN:
    tx = x, ty = h - 1 - y;
    break;
  case TURN_90:
    tx = y, ty = w - 1 - x;
    break;
  case TURN_180:
    tx = w - 1 - x, ty = h - 1 - y;
    break;
  case TURN_270:
    tx = h - 1 - y, ty = x;
    break;
  }
}

DzBitmap *movepixels(const DzBitmap *in, Move m) {
  int32_t w = in->width, h = in->height;
  bool turned = m == TURN_90 || m == TURN_270;
  // every pixel of the result is written: 32-bit words are not cleared
  DzBitmap *out = in->bitsperpixel == 32
                      ? Dzscreen->createimage(in->depth, turned ? h : w,
                                              turned ? w : h, false, 0)
                      : newlike(in, turned ? h : w, turned ? w : h);
  if (out == nullptr)
    return nullptr;
  if (in->bitsperpixel != 32) {
    int32_t tx, ty;
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) {
        moved(m, w, h, x, y, tx, ty);
        setpx(out, tx, ty, getpx(in, x, y));
      }
    return out;
  }
  auto src = [in](int32_t y) {
    return (const uint32_t *)(in->data + (size_t)y * in->bytesperrow);
  };
  auto dst = [out](int32_t y) {
    return (uint32_t *)(out->data + (size_t)y * out->bytesperrow);
  };
  if (m == FLIP_DOWN) {
    for (int32_t y = 0; y < h; y++)
      memcpy(dst(h - 1 - y), src(y), (size_t)w * 4);
    return out;
  }
  if (m == FLIP_ACROSS || m == TURN_180) {
    for (int32_t y = 0; y < h; y++) {
      const uint32_t *r = src(y);
      uint32_t *o = dst(m == TURN_180 ? h - 1 - y : y) + w - 1;
      for (int32_t x = 0; x < w; x++)
        *o-- = r[x];
    }
    return out;
  }
  constexpr int32_t TILE = 64;
  for (int32_t y0 = 0; y0 < h; y0 += TILE)
    for (int32_t x0 = 0; x0 < w; x0 += TILE) {
      int32_t y1 = std::min(h, y0 + TILE), x1 = std::min(w, x0 + TILE);
      for (int32_t y = y0; y < y1; y++) {
        const uint32_t *r = src(y);
        for (int32_t x = x0; x < x1; x++)
          if (m == TURN_90)
            dst(w - 1 - x)[y] = r[x];
          else
            dst(x)[h - 1 - y] = r[x];
      }
    }
  return out;
}

// One pixel of a shear: a 32-bit pixel gives the part f of each of its
// four bytes to its neighbour (Paeth's shear with fractional carry), so a
// premultiplied picture keeps soft edges and an opaque one stays opaque
// over an opaque fill; others move whole.
struct Carry {
  bool blend;
  double f;
  uint32_t fill;
  uint32_t oleft[4];

  Carry(const DzBitmap *b, double fraction, uint32_t fillvalue)
      : blend(b->bitsperpixel == 32), f(fraction), fill(fillvalue) {
    for (int c = 0; c < 4; c++)
      oleft[c] = blend ? (uint32_t)(((fill >> (c * 8)) & 0xff) * f) : 0;
    if (!blend)
      oleft[0] = fill;
  }
  uint32_t next(uint32_t p) {
    if (!blend) {
      oleft[0] = p;
      return p;
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; c++) {
      uint32_t v = (p >> (c * 8)) & 0xff;
      uint32_t left = (uint32_t)(v * f);
      uint32_t o = std::min<uint32_t>(v - left + oleft[c], 255);
      out |= o << (c * 8);
      oleft[c] = left;
    }
    return out;
  }
  // The pixel after the last: the carried part over the fill.
  uint32_t last() const {
    if (!blend)
      return oleft[0];
    uint32_t out = 0;
    for (int c = 0; c < 4; c++) {
      uint32_t v = (fill >> (c * 8)) & 0xff;
      uint32_t o = std::min<uint32_t>(v - (uint32_t)(v * f) + oleft[c], 255);
      out |= o << (c * 8);
    }
    return out;
  }
};

}  // namespace

bool bmp_findspan(const DzBitmap *bitmap, uint32_t value, int32_t x, int32_t y,
                  int32_t &left, int32_t &right) {
  left = right = x;
  if (bitmap == nullptr || y < 0 || y >= bitmap->height || x < 0 ||
      x >= bitmap->width)
    return false;
  int32_t w = bitmap->width;
  if (bitmap->bitsperpixel == 32) {
    const uint32_t *row = (const uint32_t *)(bitmap->data +
                                             (size_t)y * bitmap->bytesperrow);
    if (row[x] != value)
      return false;
    while (left > 0 && row[left - 1] == value)
      left--;
    while (right < w - 1 && row[right + 1] == value)
      right++;
    return true;
  }
  if (getpx(bitmap, x, y) != value)
    return false;
  while (left > 0 && getpx(bitmap, left - 1, y) == value)
    left--;
  while (right < w - 1 && getpx(bitmap, right + 1, y) == value)
    right++;
  return true;
}

void bmp_fillspan(DzBitmap *bits, int32_t left, int32_t right, int32_t y) {
  uint8_t *row = bits->data + (size_t)y * bits->bytesperrow;
  int32_t lb = left >> 3, rb = right >> 3;
  uint8_t lmask = (uint8_t)(0xff >> (left & 7));
  uint8_t rmask = (uint8_t)(0xff << (7 - (right & 7)));
  if (lb == rb) {
    row[lb] |= (uint8_t)(lmask & rmask);
    return;
  }
  row[lb] |= lmask;
  if (rb - lb > 1)
    memset(row + lb + 1, 0xff, (size_t)(rb - lb - 1));
  row[rb] |= rmask;
}

// A span fill: each span found is filled at once and the rows above and
// below it are scanned once for the starts of unfilled runs of the value,
// which wait on an explicit stack. A filled pixel is never entered again.
void bmp_bucketfill(const DzBitmap *source, uint32_t value, DzBitmap *dest,
                    int32_t x, int32_t y) {
  int32_t l, r;
  if (dest == nullptr || !bmp_findspan(source, value, x, y, l, r))
    return;
  int32_t w = source->width, h = source->height;
  if (dest->width < w || dest->height < h)
    return;
  bool wide = source->bitsperpixel == 32;
  auto matches = [&](int32_t px, int32_t py) {
    if (getbit(dest, px, py))
      return false;
    if (wide)
      return ((const uint32_t *)(source->data +
                                 (size_t)py * source->bytesperrow))[px] ==
             value;
    return getpx(source, px, py) == value;
  };
  std::vector<int32_t> seeds;
  seeds.push_back(x);
  seeds.push_back(y);
  while (!seeds.empty()) {
    int32_t sy = seeds.back();
    seeds.pop_back();
    int32_t sx = seeds.back();
    seeds.pop_back();
    if (!matches(sx, sy))
      continue;
    bmp_findspan(source, value, sx, sy, l, r);
    bmp_fillspan(dest, l, r, sy);
    for (int32_t ny = sy - 1; ny <= sy + 1; ny += 2) {
      if (ny < 0 || ny >= h)
        continue;
      bool inrun = false;
      for (int32_t px = l; px <= r; px++) {
        bool m = matches(px, ny);
        if (m && !inrun) {
          seeds.push_back(px);
          seeds.push_back(ny);
        }
        inrun = m;
      }
    }
  }
}

void bmp_stampbrush(DzBitmap *dest, int32_t x, int32_t y,
                    const DzBrushShape &shape) {
  int32_t left = x + 1 - shape.xhot, top = y + 1 - shape.yhot;
  for (int32_t sy = 0; sy < shape.height; sy++) {
    int32_t dy = top + sy;
    if (dy < 0 || dy >= dest->height)
      continue;
    const uint8_t *srow = shape.bits.data() + (size_t)sy * shape.bytesperrow;
    uint8_t *drow = dest->data + (size_t)dy * dest->bytesperrow;
    for (int32_t sx = 0; sx < shape.width; sx++) {
      int32_t dx = left + sx;
      if (dx < 0 || dx >= dest->width)
        continue;
      if ((srow[sx >> 3] >> (7 - (sx & 7))) & 1)
        drow[dx >> 3] |= (uint8_t)(0x80 >> (dx & 7));
    }
  }
}

DzBitmap *bmp_flip(const DzBitmap *bitmap, bool horizontal) {
  return movepixels(bitmap, horizontal ? FLIP_ACROSS : FLIP_DOWN);
}

DzBitmap *bmp_rotate(DzBitmap *bitmap, double angle, uint32_t fill) {
  if (bitmap == nullptr)
    return nullptr;
  DzBitmap *turned = nullptr;
  if (angle > 45 && angle <= 135) {
    turned = movepixels(bitmap, TURN_90);
    if (turned == nullptr)
      return nullptr;
    angle -= 90;
  } else if (angle > 135 && angle <= 225) {
    turned = movepixels(bitmap, TURN_180);
    if (turned == nullptr)
      return nullptr;
    angle -= 180;
  } else if (angle > 225 && angle <= 315) {
    turned = movepixels(bitmap, TURN_270);
    if (turned == nullptr)
      return nullptr;
    angle -= 270;
  }
  DzBitmap *base = turned != nullptr ? turned : bitmap;
  if (angle == 0)
    return base;
  DzBitmap *out = bmp_shearrotate(base, angle, fill);
  if (turned != nullptr)
    Dzscreen->destroyimage(turned);
  return out;
}

DzBitmap *bmp_shearrotate(DzBitmap *bitmap, double angle, uint32_t fill) {
  if (angle == 0)
    return bitmap;
  double r = angle * 3.141592653589793 / 180;
  double s = sin(r), t = tan(r / 2), c = cos(r);
  int32_t w = bitmap->width, h = bitmap->height;
  DzBitmap *p1 = newlike(bitmap, (uint32_t)(w + (int32_t)(h * fabs(t))), h);
  if (p1 == nullptr)
    return nullptr;
  for (int32_t i = 0; i < h; i++) {
    double e = ((t >= 0 ? i : i - h) + 0.5) * t;
    bmp_shearrow(bitmap, p1, i, (int32_t)floor(e), e - floor(e), fill);
  }
  DzBitmap *p2 = newlike(bitmap, p1->width,
                         (uint32_t)(int32_t)(h * c + w * fabs(s)) + 1);
  if (p2 == nullptr) {
    Dzscreen->destroyimage(p1);
    return nullptr;
  }
  double f = s > 0 ? (w - 1) * s : -s * (w - p1->width);
  for (int32_t i = 0; i < p1->width; i++) {
    bmp_shearcolumn(p1, p2, i, (int32_t)floor(f), f - floor(f), fill);
    f -= s;
  }
  Dzscreen->destroyimage(p1);
  DzBitmap *p3 = newlike(bitmap, (uint32_t)(int32_t)(w * c + h * fabs(s)) + 1,
                         p2->height);
  if (p3 == nullptr) {
    Dzscreen->destroyimage(p2);
    return nullptr;
  }
  double l = s < 0 ? t * ((1 - (double)p3->height) - s * (w - 1))
                   : -(w - 1) * s * t;
  for (int32_t j = 0; j < p2->height; j++) {
    bmp_shearrow(p2, p3, j, (int32_t)floor(l), l - floor(l), fill);
    l += t;
  }
  Dzscreen->destroyimage(p2);
  return p3;
}

// One line of the source into the destination moved along it by whole +
// fraction pixels: a row, or with column a column. The lengths are the
// source's and the destination's along the line.
static void shearline(const DzBitmap *source, DzBitmap *dest, int32_t line,
                      bool column, int32_t whole, double fraction,
                      uint32_t fill) {
  auto put = [&](int32_t i, uint32_t v) {
    if (column)
      setpx(dest, line, i, v);
    else
      setpx(dest, i, line, v);
  };
  int32_t sn = column ? source->height : source->width;
  int32_t dn = column ? dest->height : dest->width;
  for (int32_t i = 0; i < whole && i < dn; i++)
    put(i, fill);
  Carry carry(dest, fraction, fill);
  for (int32_t i = 0; i < sn; i++) {
    uint32_t out = carry.next(column ? getpx(source, line, i)
                                     : getpx(source, i, line));
    if (i + whole >= 0 && i + whole < dn)
      put(i + whole, out);
  }
  int32_t i = sn + whole;
  if (i >= 0 && i < dn)
    put(i, carry.last());
  for (i = std::max(i + 1, 0); i < dn; i++)
    put(i, fill);
}

void bmp_shearrow(const DzBitmap *source, DzBitmap *dest, int32_t row,
                  int32_t whole, double fraction, uint32_t fill) {
  shearline(source, dest, row, false, whole, fraction, fill);
}

void bmp_shearcolumn(const DzBitmap *source, DzBitmap *dest, int32_t column,
                     int32_t whole, double fraction, uint32_t fill) {
  shearline(source, dest, column, true, whole, fraction, fill);
}
