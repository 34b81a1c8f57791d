#include "graphics/pictplayer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "interpreter/util_rect.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/fonts.h"

namespace {

// Most pixels one pixel image of a picture may hold; fuzzing, where every
// pixel runs under the sanitizers, keeps them to a quarter.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr uint64_t MAXPIXELS = uint64_t(1) << 22;
#else
constexpr uint64_t MAXPIXELS = uint64_t(1) << 24;
#endif
// The ink that inverts what lies under a shape.
constexpr uint8_t INK_REVERSE = 10;

// The picture's bytes, read big-endian; a read past the end fails and
// every later read fails too.
struct PictReader {
  const uint8_t *p;
  size_t size, at;
  bool bad = false;

  bool has(size_t n) {
    if (bad || n > size - at)
      bad = true;
    return !bad;
  }
  uint8_t u8() {
    if (!has(1))
      return 0;
    return p[at++];
  }
  uint16_t u16() {
    if (!has(2))
      return 0;
    uint16_t v = (uint16_t)(p[at] << 8 | p[at + 1]);
    at += 2;
    return v;
  }
  int16_t s16() { return (int16_t)u16(); }
  uint32_t u32() {
    uint32_t hi = u16();
    return hi << 16 | u16();
  }
  void skip(size_t n) {
    if (has(n))
      at += n;
  }
  const uint8_t *bytes(size_t n) {
    if (!has(n))
      return nullptr;
    const uint8_t *b = p + at;
    at += n;
    return b;
  }
};

// A QuickDraw rectangle: top, left, bottom, right.
struct QRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

QRect readrect(PictReader &r) {
  QRect q;
  q.top = r.s16();
  q.left = r.s16();
  q.bottom = r.s16();
  q.right = r.s16();
  return q;
}

// Colours of the eight-colour QuickDraw model (FgColor and BkColor).
uint32_t oldcolor(uint32_t code) {
  switch (code) {
  case 30:
    return 0xffffff;  // white
  case 33:
    return 0x000000;  // black
  case 69:
    return 0xfcf305;  // yellow
  case 137:
    return 0xf20884;  // magenta
  case 205:
    return 0xdd0806;  // red
  case 273:
    return 0x02abea;  // cyan
  case 341:
    return 0x1fb714;  // green
  case 409:
    return 0x0000d4;  // blue
  default:
    return 0x000000;
  }
}

// The families of the classic font numbers.
const char *familyof(int32_t id) {
  switch (id) {
  case 2:
    return "New York";
  case 4:
    return "Monaco";
  case 20:
    return "Times";
  case 21:
    return "Helvetica";
  case 22:
    return "Courier";
  case 23:
    return "Symbol";
  default:
    return "Geneva";
  }
}

DzColor colorof(uint32_t rgb) {
  DzColor c;
  c.red = (uint16_t)((rgb >> 16 & 0xff) * 257);
  c.green = (uint16_t)((rgb >> 8 & 0xff) * 257);
  c.blue = (uint16_t)((rgb & 0xff) * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

uint32_t rgbof48(PictReader &r) {
  uint32_t red = r.u16() >> 8, green = r.u16() >> 8, blue = r.u16() >> 8;
  return red << 16 | green << 8 | blue;
}

// The colour a pattern of foreground and background averages to.
uint32_t patterncolor(const uint8_t pat[8], uint32_t fg, uint32_t bg) {
  int on = 0;
  for (int k = 0; k < 8; k++)
    for (uint8_t b = pat[k]; b != 0; b &= (uint8_t)(b - 1))
      on++;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t f = fg >> shift & 0xff, b = bg >> shift & 0xff;
    out |= ((f * on + b * (64 - on)) / 64) << shift;
  }
  return out;
}

// Unpacks one PackBits row of n bytes; false when the data end first.
bool unpackbits(const uint8_t *in, size_t len, uint8_t *out, size_t n,
                size_t unit) {
  size_t i = 0, o = 0;
  while (i < len && o < n) {
    int8_t c = (int8_t)in[i++];
    if (c >= 0) {
      size_t k = ((size_t)c + 1) * unit;
      if (k > len - i)
        return false;
      size_t take = std::min(k, n - o);
      memcpy(out + o, in + i, take);
      i += k;
      o += take;
    } else if (c != -128) {
      size_t k = (size_t)(1 - c);
      if (unit > len - i)
        return false;
      for (size_t j = 0; j < k && o + unit <= n; j++, o += unit)
        memcpy(out + o, in + i, unit);
      i += unit;
    }
  }
  return o >= n;
}

// What the header of a pixel image says.
struct PictPixels {
  bool packed = false;
  size_t rowbytes = 0;
  QRect bounds, src, dst;
  uint16_t packtype = 0, pixelsize = 1, cmpcount = 1;
  std::vector<uint32_t> table;  // the colour of each pixel value
  int32_t width = 0, height = 0;
};

class PictPlayer {
public:
  PictPlayer(DzDrawContext *c, const uint8_t *data, size_t size,
             const DzRect &dest)
      : dc(c), in{data, size, 0} {
    in.skip(2);
    frame = readrect(in);
    int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    scalex = fw > 0 ? (double)dest.width / fw : 1.0;
    scaley = fh > 0 ? (double)dest.height / fh : 1.0;
    dx = dest.x;
    dy = dest.y;
    // The version opcode: 0x11 0x01 for version 1, whose opcodes are
    // bytes; 0x00 0x11 0x02 0xFF for version 2, whose opcodes are words.
    version2 = size >= 12 && data[10] == 0x00 && data[11] == 0x11;
  }
  void play() {
    while (opcode()) {
    }
  }
  // The clip the picture's own clip region narrows.
  DzRect baseclip;

private:
  DzDrawContext *dc;
  PictReader in;
  QRect frame;
  double scalex = 1, scaley = 1;
  int32_t dx = 0, dy = 0;
  bool version2 = false;
  // The pen and the text as the picture sets them.
  int32_t penx = 0, peny = 0, penw = 1, penh = 1;
  int32_t textx = 0, texty = 0;
  int32_t originx = 0, originy = 0;
  uint32_t fg = 0x000000, bg = 0xffffff;
  uint8_t penpat[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  uint8_t fillpat[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  int32_t fontid = 0, textsize = 12, textface = 0;
  int32_t ovalw = 0, ovalh = 0;
  std::map<int32_t, std::string> fontnames;
  QRect lastrect;
  std::vector<DzPoint> lastpoly;

  int16_t mapx(int32_t x) const {
    double v = dx + (x + originx - frame.left) * scalex;
    return (int16_t)std::min(std::max(v, -32768.0), 32767.0);
  }
  int16_t mapy(int32_t y) const {
    double v = dy + (y + originy - frame.top) * scaley;
    return (int16_t)std::min(std::max(v, -32768.0), 32767.0);
  }
  DzRect maprect(const QRect &q) const {
    DzRect r;
    int16_t l = mapx(q.left), t = mapy(q.top);
    int16_t rt = mapx(q.right), b = mapy(q.bottom);
    r.x = l;
    r.y = t;
    r.width = (uint16_t)std::max(rt - l, 0);
    r.height = (uint16_t)std::max(b - t, 0);
    return r;
  }
  int32_t penwidth() const {
    return std::max<int32_t>(1, (int32_t)(std::max(penw, penh) * scalex));
  }

  bool opcode();
  void shape(int kind, int verb, bool same);
  void setverb(int verb);
  void endverb(int verb);
  void readpoly();
  void text(const uint8_t *chars, size_t n);
  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void pixels(uint16_t op);
  bool pixelheader(uint16_t op, PictPixels &p);
  bool pixelrow(const PictPixels &p, std::vector<uint8_t> &row);
  static size_t rowneed(const PictPixels &p);
  static size_t minrowbytes(const PictPixels &p);
  static bool unpackedrows(const PictPixels &p) {
    return !p.packed || p.rowbytes < 8;
  }
  static void pixelwords(const PictPixels &p, const std::vector<uint8_t> &row,
                         uint32_t *o);
  void showpixels(const PictPixels &p, const std::vector<uint32_t> &out);
  void skipregion() {
    uint16_t n = in.u16();
    in.skip(n >= 2 ? n - 2 : 0);
  }
};

// Frame, paint, erase, invert, fill: the colour and ink of each verb.
void PictPlayer::setverb(int verb) {
  switch (verb) {
  case 0:
  case 1:
    dc->setforeground(colorof(patterncolor(penpat, fg, bg)));
    break;
  case 2:
    dc->setforeground(colorof(bg));
    break;
  case 3:
    dc->setforeground(colorof(0x000000));
    dc->setfunction(INK_REVERSE);
    break;
  default:
    dc->setforeground(colorof(patterncolor(fillpat, fg, bg)));
    break;
  }
  int32_t w = penwidth();
  dc->setlineatts((uint16_t)w, 0, 0, 0);
}

void PictPlayer::endverb(int verb) {
  if (verb == 3)
    dc->setfunction(3);
}

// A frame lies inside its shape, as QuickDraw's pen hangs below and right.
void PictPlayer::shape(int kind, int verb, bool same) {
  QRect q = lastrect;
  int32_t start = 0, arc = 0;
  if (!same)
    q = lastrect = readrect(in);
  if (kind == 3) {
    start = in.s16();
    arc = in.s16();
  }
  if (in.bad)
    return;
  DzRect r = maprect(q);
  if (r.width == 0 || r.height == 0)
    return;
  setverb(verb);
  int32_t w = penwidth(), h = w / 2;
  DzRect inside = r;
  if (verb == 0) {
    inside.x = (int16_t)(r.x + h);
    inside.y = (int16_t)(r.y + h);
    inside.width = (uint16_t)std::max<int32_t>(r.width - 2 * h, 1);
    inside.height = (uint16_t)std::max<int32_t>(r.height - 2 * h, 1);
  }
  uint16_t corner = (uint16_t)std::max<int32_t>(0, (int32_t)(ovalw * scalex));
  switch (kind) {
  case 0:
    verb == 0 ? dc->drawrect(inside) : dc->fillrect(r);
    break;
  case 1:
    verb == 0 ? dc->drawroundrect(inside, corner)
              : dc->fillroundrect(r, corner);
    break;
  case 2:
    verb == 0 ? dc->drawarc(inside, 0, 360) : dc->fillarc(r, 0, 360);
    break;
  default: {
    // Clockwise from twelve o'clock becomes anticlockwise from three.
    if (arc < 0) {
      start += arc;
      arc = -arc;
    }
    arc = std::min<int32_t>(arc, 360);
    int32_t from = ((450 - (start + arc)) % 360 + 360) % 360;
    verb == 0 ? dc->drawarc(inside, (uint16_t)from, (uint16_t)arc)
              : dc->fillarc(r, (uint16_t)from, (uint16_t)arc);
    break;
  }
  }
  endverb(verb);
}

void PictPlayer::readpoly() {
  size_t start = in.at;
  uint16_t n = in.u16();
  if (n < 10 || !in.has(n - 2)) {
    in.bad = true;
    return;
  }
  in.skip(8);
  lastpoly.clear();
  for (size_t k = 0; k < (size_t)(n - 10) / 4; k++) {
    int32_t y = in.s16(), x = in.s16();
    lastpoly.push_back(DzPoint{mapx(x), mapy(y)});
  }
  in.at = start + n;
}

void PictPlayer::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  setverb(0);
  int32_t h = penwidth() / 2;
  dc->drawline((int16_t)(mapx(x1) + h), (int16_t)(mapy(y1) + h),
               (int16_t)(mapx(x2) + h), (int16_t)(mapy(y2) + h));
  penx = x2;
  peny = y2;
}

void PictPlayer::text(const uint8_t *chars, size_t n) {
  if (chars == nullptr || n == 0 || Dzdispatcher == nullptr)
    return;
  auto named = fontnames.find(fontid);
  const char *family = named != fontnames.end() ? named->second.c_str()
                                                : familyof(fontid);
  uint16_t size = (uint16_t)std::max<int32_t>(
      1, std::min<int32_t>((int32_t)(textsize * scaley), 1000));
  uint16_t style = 0x55;
  if (textface & 1)
    style = (uint16_t)((style & ~0xf) | 7);
  if (textface & 2)
    style |= 0x100;
  DzFont *font = Dzdispatcher->loadfont(DzSlice::fromcstr(family), size, style);
  if (font == nullptr)
    return;
  dc->setforeground(colorof(fg));
  dc->setfont(family, size, style, font);
  int16_t x = mapx(textx), y = mapy(texty);
  dc->drawtext(x, y, (const char *)chars, (uint16_t)n, font, false);
  if (textface & 4) {
    int32_t w = dc->textwidth(font, (const char *)chars, (uint16_t)n);
    dc->setlineatts(1, 0, 0, 0);
    dc->drawline(x, (int16_t)(y + 1), (int16_t)(x + w), (int16_t)(y + 1));
  }
}

// BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect and
// DirectBitsRgn: a pixel image copied from its source to its destination
// rectangle.
void PictPlayer::pixels(uint16_t op) {
  PictPixels p;
  if (!pixelheader(op, p)) {
    in.bad = true;
    return;
  }
  // Every row must be in the picture's remaining bytes before anything is
  // unpacked: a header that lies about its rows costs nothing.
  if ((uint64_t)p.height * minrowbytes(p) > in.size - in.at)
    return void(in.bad = true);
  // The rows as unpacked: room for the pixels of the width, whatever the
  // row bytes say; 32-bit rows as four planes.
  std::vector<uint8_t> row(rowneed(p));
  if (p.pixelsize == 32)
    row.resize(std::max(row.size(), (size_t)p.width * 4));
  std::vector<uint32_t> out((size_t)p.width * p.height, 0xffffffffu);
  for (int32_t y = 0; y < p.height && !in.bad; y++) {
    std::fill(row.begin(), row.end(), 0);
    if (!pixelrow(p, row))
      return void(in.bad = true);
    pixelwords(p, row, out.data() + (size_t)y * p.width);
  }
  if (!in.bad)
    showpixels(p, out);
}

// The bytes a row's pixels take once unpacked.
size_t PictPlayer::rowneed(const PictPixels &p) {
  if (p.pixelsize == 32)
    return (size_t)p.width * (p.packtype == 2 ? 3 : p.cmpcount);
  return ((size_t)p.width * p.pixelsize + 7) / 8;
}

// The fewest stored bytes one row can take: a PackBits run of one
// length byte or word and its value gives at most 128 units.
size_t PictPlayer::minrowbytes(const PictPixels &p) {
  if (unpackedrows(p))
    return p.pixelsize == 32 && p.packtype == 2 ? (size_t)p.width * 3
                                                : p.rowbytes;
  return (p.rowbytes > 250 ? 2 : 1) + (rowneed(p) + 127) / 128;
}

// The header of a pixel image: its rows' layout, its colour table, and
// its source and destination; false when it cannot be shown.
bool PictPlayer::pixelheader(uint16_t op, PictPixels &p) {
  bool direct = op == 0x9a || op == 0x9b;
  p.packed = op != 0x90 && op != 0x91;
  bool region = (op & 1) != 0;
  if (direct)
    in.skip(4);  // the base address
  uint16_t rowbytesword = in.u16();
  bool pixmap = direct || (rowbytesword & 0x8000) != 0;
  p.rowbytes = rowbytesword & 0x3fff;
  p.bounds = readrect(in);
  if (pixmap) {
    in.skip(2);  // version
    p.packtype = in.u16();
    in.skip(4 + 8);  // pack size, resolutions
    in.skip(2);      // pixel type
    p.pixelsize = in.u16();
    p.cmpcount = in.u16();
    in.skip(2 + 12);  // component size, plane bytes, table, reserved
    if (!direct) {
      in.skip(4 + 2);
      uint32_t n = (uint32_t)in.u16() + 1;
      if (n > 256)
        n = 256;
      p.table.assign(256, 0);
      for (uint32_t k = 0; k < n && !in.bad; k++) {
        uint16_t index = in.u16();
        uint32_t rgb = rgbof48(in);
        p.table[index < 256 ? index : k] = rgb;
      }
    }
  } else {
    // A bitmap: black on white.
    p.table = {0xffffff, 0x000000};
  }
  p.src = readrect(in);
  p.dst = readrect(in);
  in.skip(2);  // the transfer mode
  if (region)
    skipregion();
  p.width = p.bounds.right - p.bounds.left;
  p.height = p.bounds.bottom - p.bounds.top;
  uint16_t size = p.pixelsize;
  // Stored rows shorter than their pixels are damage, not padding.
  bool fits = (unpackedrows(p) && p.pixelsize == 32 && p.packtype == 2) ||
              p.rowbytes >= rowneed(p);
  return !in.bad && fits && p.width > 0 && p.height > 0 && p.rowbytes != 0 &&
         (uint64_t)p.width * p.height <= MAXPIXELS &&
         (size == 1 || size == 2 || size == 4 || size == 8 || size == 16 ||
          size == 32);
}

// One row as stored, unpacked into row; false when the picture ends.
bool PictPlayer::pixelrow(const PictPixels &p, std::vector<uint8_t> &row) {
  int32_t width = p.width;
  if (unpackedrows(p)) {
    size_t n = minrowbytes(p);
    const uint8_t *b = in.bytes(n);
    if (b == nullptr)
      return false;
    memcpy(row.data(), b, std::min(n, row.size()));
    if (p.pixelsize == 32 && p.packtype == 2) {
      // Red, green and blue side by side: spread into planes.
      std::vector<uint8_t> planes(row.size());
      for (int32_t x = 0; x < width; x++)
        for (int c = 0; c < 3; c++)
          planes[(size_t)c * width + x] = b[(size_t)x * 3 + c];
      row.swap(planes);
    }
    return true;
  }
  size_t len = p.rowbytes > 250 ? in.u16() : in.u8();
  const uint8_t *b = in.bytes(len);
  if (b == nullptr)
    return false;
  // A row that unpacks to fewer bytes than its pixels take is damaged.
  return unpackbits(b, len, row.data(), rowneed(p), p.pixelsize == 16 ? 2 : 1);
}

// An unpacked row as words; a pixel past the row's bytes stays as it is.
void PictPlayer::pixelwords(const PictPixels &p,
                            const std::vector<uint8_t> &row, uint32_t *o) {
  int32_t width = p.width;
  uint16_t pixelsize = p.pixelsize;
  for (int32_t x = 0; x < width; x++) {
    uint32_t rgb;
    if (pixelsize == 32) {
      size_t skip = p.cmpcount >= 4 && p.packtype != 2 ? (size_t)width : 0;
      rgb = (uint32_t)row[skip + x] << 16 |
            (uint32_t)row[skip + width + x] << 8 |
            row[skip + 2 * (size_t)width + x];
    } else if (pixelsize == 16) {
      uint32_t v = (uint32_t)row[2 * (size_t)x] << 8 | row[2 * (size_t)x + 1];
      uint32_t r5 = v >> 10 & 31, g5 = v >> 5 & 31, b5 = v & 31;
      rgb = (r5 * 255 / 31) << 16 | (g5 * 255 / 31) << 8 | (b5 * 255 / 31);
    } else {
      size_t bit = (size_t)x * pixelsize;
      if (bit / 8 >= p.rowbytes)
        continue;
      uint32_t v = row[bit / 8] >> (8 - pixelsize - bit % 8) &
                   ((1u << pixelsize) - 1);
      rgb = v < p.table.size() ? p.table[v] : 0;
    }
    o[x] = 0xff000000u | rgb;
  }
}

// The source rectangle within the image, shown over the destination.
void PictPlayer::showpixels(const PictPixels &p,
                            const std::vector<uint32_t> &out) {
  QRect s = p.src;
  s.left = std::max(s.left, p.bounds.left) - p.bounds.left;
  s.top = std::max(s.top, p.bounds.top) - p.bounds.top;
  s.right = std::min(s.right, p.bounds.right) - p.bounds.left;
  s.bottom = std::min(s.bottom, p.bounds.bottom) - p.bounds.top;
  DzRect d = maprect(p.dst);
  if (s.right <= s.left || s.bottom <= s.top || d.width == 0 || d.height == 0)
    return;
  // Only the part inside the clip is scaled and drawn: a destination may
  // be far larger than anything it is drawn into.
  DzRect v = util_intersect_rects(d, dc->getclip());
  if (v.width == 0 || v.height == 0)
    return;
  DzBitmap *bits = Dzscreen->createimage(32, v.width, v.height, true, 0xff);
  if (bits == nullptr)
    return;
  int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  int64_t offx = v.x - d.x, offy = v.y - d.y;
  for (uint32_t y = 0; y < v.height; y++) {
    uint32_t *o = (uint32_t *)(bits->data + (size_t)y * bits->bytesperrow);
    const uint32_t *i =
        out.data() +
        (size_t)(s.top + (int32_t)((offy + y) * sh / d.height)) * p.width;
    for (uint32_t x = 0; x < v.width; x++)
      o[x] = i[s.left + (int32_t)((offx + x) * sw / d.width)];
  }
  DzDrawable *shown = Dzscreen->createpixmap(v.width, v.height, 32, false);
  if (shown != nullptr) {
    Dzscreen->putimage(shown, bits, 0, 0, 0, 0, v.width, v.height);
    dc->drawimage(nullptr, nullptr, nullptr, shown, 0, 0, v.width, v.height,
                  v.x, v.y);
    Dzscreen->freepixmap(shown);
  }
  Dzscreen->destroyimage(bits);
}

// One opcode and its data; false at the end of the picture.
bool PictPlayer::opcode() {
  if (version2 && (in.at & 1))
    in.skip(1);
  uint16_t op = version2 ? in.u16() : in.u8();
  if (in.bad || op == 0xff)
    return false;
  // The shapes: rect, rounded rect, oval, arc, by verb; 8 on is "same".
  if (op >= 0x30 && op <= 0x6f && (op & 7) <= 4) {
    int kind = (op - 0x30) >> 4;
    shape(kind, op & 7, (op & 8) != 0);
    return true;
  }
  if (op >= 0x30 && op <= 0x6f) {
    // Reserved shape opcodes: a rect (and angles) or nothing.
    if (!(op & 8))
      in.skip(op >= 0x60 ? 12 : 8);
    else if (op >= 0x60)
      in.skip(4);
    return true;
  }
  switch (op) {
  case 0x00:
  case 0x1c:
  case 0x1e:
    return true;
  case 0x01: {
    // A clip region: its bounds narrow the clip.
    size_t start = in.at;
    uint16_t n = in.u16();
    QRect q = readrect(in);
    if (n < 10)
      return false;
    in.at = start;
    in.skip(n);
    if (!in.bad) {
      DzRect c = util_intersect_rects(baseclip, maprect(q));
      dc->setclip(c);
    }
    return !in.bad;
  }
  case 0x02:
  case 0x09:
  case 0x0a: {
    const uint8_t *pat = in.bytes(8);
    if (pat != nullptr && op == 0x09)
      memcpy(penpat, pat, 8);
    else if (pat != nullptr && op == 0x0a)
      memcpy(fillpat, pat, 8);
    return !in.bad;
  }
  case 0x03:
    fontid = in.s16();
    return true;
  case 0x04:
    textface = in.u8();
    return !in.bad;
  case 0x05:
  case 0x08:
  case 0x0d:
  case 0x11:
  case 0x15:
  case 0x16:
  case 0xa0: {
    uint16_t v = op == 0x11 && !version2 ? in.u8() : in.u16();
    if (op == 0x0d)
      textsize = v;
    if (op == 0x11 && v == 0x02ff)
      version2 = true;
    return !in.bad;
  }
  case 0x06:
  case 0x0b:
  case 0x0e:
  case 0x0f: {
    uint32_t v = in.u32();
    if (op == 0x0b) {
      ovalh = (int16_t)(v >> 16);
      ovalw = (int16_t)v;
    } else if (op == 0x0e) {
      fg = oldcolor(v);
    } else if (op == 0x0f) {
      bg = oldcolor(v);
    }
    return !in.bad;
  }
  case 0x07:
    penh = in.s16();
    penw = in.s16();
    return !in.bad;
  case 0x0c: {
    int32_t h = in.s16(), v = in.s16();
    originx -= h;
    originy -= v;
    return !in.bad;
  }
  case 0x10:
    in.skip(8);
    return !in.bad;
  case 0x12:
  case 0x13:
  case 0x14:
    // Colour patterns: their black-and-white form, then the pixels.
    in.skip(10);
    return false;
  case 0x1a:
    fg = rgbof48(in);
    return !in.bad;
  case 0x1b:
    bg = rgbof48(in);
    return !in.bad;
  case 0x1d:
  case 0x1f:
    in.skip(6);
    return !in.bad;
  case 0x20: {
    int32_t y1 = in.s16(), x1 = in.s16(), y2 = in.s16(), x2 = in.s16();
    if (!in.bad)
      line(x1, y1, x2, y2);
    return !in.bad;
  }
  case 0x21: {
    int32_t y2 = in.s16(), x2 = in.s16();
    if (!in.bad)
      line(penx, peny, x2, y2);
    return !in.bad;
  }
  case 0x22: {
    int32_t y1 = in.s16(), x1 = in.s16();
    int32_t h = (int8_t)in.u8(), v = (int8_t)in.u8();
    if (!in.bad)
      line(x1, y1, x1 + h, y1 + v);
    return !in.bad;
  }
  case 0x23: {
    int32_t h = (int8_t)in.u8(), v = (int8_t)in.u8();
    if (!in.bad)
      line(penx, peny, penx + h, peny + v);
    return !in.bad;
  }
  case 0x28:
  case 0x29:
  case 0x2a:
  case 0x2b: {
    if (op == 0x28) {
      texty = in.s16();
      textx = in.s16();
    }
    if (op == 0x29 || op == 0x2b)
      textx += in.u8();
    if (op == 0x2a || op == 0x2b)
      texty += in.u8();
    uint8_t n = in.u8();
    const uint8_t *chars = in.bytes(n);
    text(chars, n);
    return !in.bad;
  }
  case 0x2c: {
    uint16_t n = in.u16();
    size_t start = in.at;
    int32_t id = in.s16();
    uint8_t len = in.u8();
    const uint8_t *name = in.bytes(len);
    if (name != nullptr && len != 0)
      fontnames[id] = std::string((const char *)name, len);
    in.at = start;
    in.skip(n);
    return !in.bad;
  }
  case 0x2d:
    in.skip(10);
    return !in.bad;
  case 0x70:
  case 0x71:
  case 0x72:
  case 0x73:
  case 0x74:
  case 0x78:
  case 0x79:
  case 0x7a:
  case 0x7b:
  case 0x7c: {
    if (!(op & 8))
      readpoly();
    int verb = op & 7;
    if (in.bad || lastpoly.size() < 2 || lastpoly.size() > 65535)
      return !in.bad;
    setverb(verb);
    if (verb == 0) {
      int32_t h = penwidth() / 2;
      std::vector<DzPoint> pts = lastpoly;
      for (DzPoint &p : pts) {
        p.x = (int16_t)(p.x + h);
        p.y = (int16_t)(p.y + h);
      }
      dc->drawlines(pts.data(), (uint16_t)pts.size());
    } else {
      dc->fillpolygon(lastpoly.data(), (uint16_t)lastpoly.size());
    }
    endverb(verb);
    return true;
  }
  case 0x80:
  case 0x81:
  case 0x82:
  case 0x83:
  case 0x84: {
    // A region drawn as its bounds.
    size_t start = in.at;
    uint16_t n = in.u16();
    if (n < 10 || !in.has(n - 2))
      return false;
    lastrect = readrect(in);
    in.at = start + n;
    shape(0, op & 7, true);
    return !in.bad;
  }
  case 0x90:
  case 0x91:
  case 0x98:
  case 0x99:
  case 0x9a:
  case 0x9b:
    pixels(op);
    return !in.bad;
  case 0xa1: {
    in.skip(2);
    uint16_t n = in.u16();
    in.skip(n);
    return !in.bad;
  }
  case 0x0c00:
    in.skip(24);
    return !in.bad;
  default:
    break;
  }
  // Opcodes without a use here are skipped by the length their range
  // gives.
  if ((op >= 0x24 && op <= 0x27) || op == 0x2e || op == 0x2f ||
      (op >= 0x92 && op <= 0x97) || (op >= 0x9c && op <= 0x9f) ||
      (op >= 0xa2 && op <= 0xaf)) {
    uint16_t n = in.u16();
    in.skip(n);
  } else if ((op >= 0x75 && op <= 0x77) || (op >= 0x85 && op <= 0x87)) {
    uint16_t n = in.u16();
    in.skip(n >= 2 ? n - 2 : 0);
  } else if ((op >= 0x17 && op <= 0x19) || (op >= 0x7d && op <= 0x7f) ||
             (op >= 0x8d && op <= 0x8f) || (op >= 0xb0 && op <= 0xcf) ||
             (op >= 0x8000 && op <= 0x80ff)) {
    // no data
  } else if ((op >= 0xd0 && op <= 0xfe) || op >= 0x8100) {
    uint32_t n = in.u32();
    in.skip(n);
  } else if (op >= 0x100 && op <= 0x7fff) {
    in.skip(op >= 0x7f00 ? 254 : (size_t)(op >> 8) * 2);
  } else {
    return false;
  }
  return !in.bad;
}

}  // namespace

void gfx_playpicture(DzDrawContext *dc, const uint8_t *picture, size_t size,
                     const DzRect &dest, const DzRect &clip) {
  if (dc == nullptr || picture == nullptr || size < 12)
    return;
  DzRect oldclip = dc->getclip();
  uint8_t oldink = dc->getfunction();
  DzRect c = util_intersect_rects(oldclip, clip);
  dc->setclip(c);
  PictPlayer player(dc, picture, size, dest);
  player.baseclip = c;
  player.play();
  dc->setfunction(oldink);
  dc->setforeground(colorof(0x000000));
  dc->setbackground(colorof(0xffffff));
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  dc->setlineatts(0, 0, 0, 0);
  dc->setclip(oldclip);
}
