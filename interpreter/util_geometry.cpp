/*
 * Gives the engine small helpers for object names, point lists, 16-bit rectangles, paths,
 * encodings, colours, grid snapping and running statistics. One point array can hold several
 * polylines parted by separator points, which the reader, writer, mover and hit tests treat as
 * breaks, not coordinates. Rectangles pair a signed 16-bit position with an unsigned 16-bit size,
 * so sums are worked out in a wider type before they are stored. Functions on a holder turn a
 * number into text first and then replace that text. Rounded rectangles read the quarter-circle
 * table, so util_init must have run before them.
 */
#include "interpreter/util_geometry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/stack.h"

namespace {

// ---- Helpers -----------------------------------------------------------------

int16_t clamp16(long v) { return (int16_t)std::clamp(v, -32768L, 32767L); }
// A negative size becomes 0 and one above 65535 becomes 65535, so a size that does not fit never
// wraps to an unrelated one.
uint16_t clampu16(long v) { return (uint16_t)std::clamp(v, 0L, 65535L); }

// ASCII case-insensitive comparison through the C locale's tolower.
bool sameletters(const char *a, const char *b, size_t n) {
  // Reads n bytes from both sides without looking for an end, so callers must check the lengths
  // first.
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
      return false;
  return true;
}

// Replaces the holder's text by s.
void settext(DzValueHolder &ep, const std::string &s) {
  ep.copystring(s.data(), (uint32_t)s.size());
}

// The holder's text, a number formatted first.
DzSlice holdertext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  return ep.text;
}

// ---- Path clean-up -----------------------------------------------------------

// Removes n bytes at p from the NUL-terminated string.
void cutbytes(char *p, size_t n) { memmove(p, p + n, strlen(p + n) + 1); }

}  // namespace

// ---- Object names ----------------------------------------------------------

const char *util_object_type_word(uint16_t type) {
  switch (type) {
  case CT_STACK:
    return "stack";
  case CT_BACKGROUND:
    return "background";
  case CT_CARD:
    return "card";
  default:  // a control or clip kind names itself in its row
    return controlkinds_word(type);
  }
}

// Accepts the bare name or the type word followed by the name in quotes. For a card called Home,
// both home and card "Home" match: the quote is at index 5, the name starts at 6 and the closing
// quote must be at 10. An empty name on either side matches nothing.
bool util_match_object_name(DzSlice name, uint16_t type, DzSlice objname) {
  if (name.empty() || objname.empty())
    return false;
  if (name.len == objname.len && sameletters(name.ptr, objname.ptr, name.len))
    return true;
  const char *quote = (const char *)memchr(name.ptr, '"', name.len);
  if (!quote)
    return false;
  size_t start = (size_t)(quote - name.ptr) + 1;
  // The name and its closing quote must fit in the slice.
  if (start + objname.len >= name.len || name.ptr[start + objname.len] != '"')
    return false;
  if (!sameletters(name.ptr + start, objname.ptr, objname.len))
    return false;
  const char *word = util_object_type_word(type);
  size_t wordlen = strlen(word);
  return wordlen <= name.len && sameletters(name.ptr, word, wordlen);
}

// ---- Point lists -------------------------------------------------------------

std::string util_points_to_text(const DzPoint *points, size_t count) {
  std::string out;
  // The longest line, "-32768,-32768", takes 13 characters and a NUL.
  char line[16];
  for (size_t i = 0; i < count; i++) {
    if (i)
      out += '\n';
    // The line feed is already written, so a separator leaves an empty line: (1,2), separator,
    // (3,4) gives "1,2", an empty line and "3,4". util_text_to_points turns that empty line back
    // into a separator.
    if (util_is_separator(points[i]))
      continue;
    snprintf(line, sizeof line, "%d,%d", points[i].x, points[i].y);
    out += line;
  }
  return out;
}

void util_points_to_text(const DzPoint *points, size_t count,
                         DzValueHolder &ep) {
  settext(ep, util_points_to_text(points, count));
}

// Reads one x,y pair on each pass, replacing what points held. The result is true only when every
// pair was read and no separator was added; on false the points read so far and after are still in
// the list.
bool util_text_to_points(std::vector<DzPoint> &points, DzSlice s) {
  points.clear();
  bool allgood = true;
  const DzPoint separator = {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR};
  const char *p = s.ptr;
  uint32_t left = s.len;
  while (left > 0) {
    uint32_t before = left;
    bool okx = false, oky = false;
    int32_t x = util_scan_integer(p, left, ',', okx, false, false);
    int32_t y = left ? util_scan_integer(p, left, ',', oky, false, false) : 0;
    // Moves to the next digit or sign, past line feeds and any other text, so that the next pass
    // starts at a number.
    while (left > 0 && !isdigit((unsigned char)*p) && *p != '-' && *p != '+') {
      p++;
      left--;
    }
    if (okx && oky) {
      points.push_back({(int16_t)x, (int16_t)y});
    } else {
      // An unreadable pair becomes a break, so the points around it are not joined by a line.
      points.push_back(separator);
      allgood = false;
    }
    // Two line feeds just before p mean that an empty line was passed. The length test keeps p[-1]
    // and p[-2] inside the slice.
    if (s.len - left > 2 && p[-1] == '\n' && p[-2] == '\n') {
      points.push_back(separator);
      allgood = false;
    }
    // A stray sign that the number reader refuses must not stall the loop.
    if (left == before) {
      p++;
      left--;
    }
  }
  return allgood;
}

void util_offset_points(DzPoint *points, size_t count, int16_t dx, int16_t dy) {
  for (size_t i = 0; i < count; i++) {
    // A separator is recognised by its coordinates; moving it would turn it into an ordinary point
    // and join two polylines.
    if (util_is_separator(points[i]))
      continue;
    points[i].x = (int16_t)(uint16_t)(points[i].x + dx);
    points[i].y = (int16_t)(uint16_t)(points[i].y + dy);
  }
}

// Tests the distance to each segment in turn, comparing squares to avoid a root. A list of fewer
// than two points has no segment and is never near.
bool util_point_near_polyline(const DzPoint *points, size_t count, int16_t x,
                              int16_t y, uint16_t linesize) {
  uint16_t half = linesize / 2;
  // The 16 adds slack for thin lines: with linesize 1 half is 0 and a point less than 4 pixels
  // away counts; with linesize 10 the limit is 25 + 16 = 41, about 6.4 pixels.
  long threshold = (long)(uint16_t)(half * half) + 16;
  for (size_t i = 0; i + 1 < count; i++) {
    const DzPoint &a = points[i];
    const DzPoint &b = points[i + 1];
    if (util_is_separator(a) || util_is_separator(b))
      continue;
    long nx, ny;
    // Vertical and horizontal segments are handled apart because the general case divides by the
    // difference in x and by the slope m, either of which would be zero.
    if (a.x == b.x) {
      nx = a.x;
      ny = std::clamp<long>(y, std::min(a.y, b.y), std::max(a.y, b.y));
    } else if (a.y == b.y) {
      ny = a.y;
      nx = std::clamp<long>(x, std::min(a.x, b.x), std::max(a.x, b.x));
    } else {
      // Foot of the perpendicular through (x, y), kept on the segment.
      double m = (double)(b.y - a.y) / (double)(b.x - a.x);
      // Sets the segment's line equal to the perpendicular through (x, y) and solves for x. From
      // (0,0) to (10,10) with the point (0,4), m is 1 and fx is 4 / 2 = 2, so the foot is (2,2)
      // and the squared distance is 8.
      double fx = (m * a.x - a.y + x / m + y) / (m + 1.0 / m);
      fx = std::clamp(fx, (double)std::min(a.x, b.x),
                      (double)std::max(a.x, b.x));
      nx = (long)fx;
      ny = (long)(a.y + m * (fx - a.x));
    }
    long dx = (int16_t)(uint16_t)(x - nx);
    long dy = (int16_t)(uint16_t)(y - ny);
    if (dx * dx + dy * dy < threshold)
      return true;
  }
  return false;
}

// Even-odd test: counts the edges that cross the ray from (x, y) toward larger x, and an odd count
// is inside. No closing edge is added, so each outline must end on its own first point. In the
// square from (0,0) to (10,10), the point (5,5) crosses only the right side.
bool util_point_in_polygon(const DzPoint *points, size_t count, int16_t x,
                           int16_t y) {
  if (count < 2)
    return false;
  size_t crossings = 0;
  for (size_t i = 0; i + 1 < count; i++) {
    if (util_is_separator(points[i]) || util_is_separator(points[i + 1]))
      continue;
    // Relative to the test point, in a width that cannot overflow.
    long long x1 = points[i].x - x, y1 = points[i].y - y;
    long long x2 = points[i + 1].x - x, y2 = points[i + 1].y - y;
    // Both ends on one side of the ray means no crossing. An end exactly on the ray counts as the
    // non-negative side, so a corner shared by two edges is not counted twice when the outline
    // passes through it.
    if ((y1 < 0) == (y2 < 0))
      continue;
    if (x1 > 0 && x2 > 0) {
      crossings++;
    } else if ((x1 > 0) != (x2 > 0) || (x1 <= 0 && x2 >= 0)) {
      // Finds where the edge meets the ray's line, relative to the test point. From (-4,-2) to
      // (4,6) this is -4 + 2 = -2, left of the point, so it does not count.
      if (x1 - y1 * (x2 - x1) / (y2 - y1) > 0)
        crossings++;
    }
  }
  return crossings % 2 == 1;
}

// Walks clockwise from the top of the right-hand corner: ten points for each corner, then the
// first again to close the outline. That is 41 points, which DZ_ROUNDRECT_POINTS must cover.
void util_roundrect_points(std::vector<DzPoint> &points, const DzRect &rect,
                           uint16_t radius) {
  points.resize(DZ_ROUNDRECT_POINTS);
  // A radius beyond half the side is cut on each axis separately: width 11 with radius 20 gives
  // (11 - 1) / 2 = 5. A flat rectangle thus gets elliptical corners.
  long rx = std::min<long>(radius, ((long)rect.width - 1) / 2);
  long ry = std::min<long>(radius, ((long)rect.height - 1) / 2);
  if (rx < 0)
    rx = 0;
  if (ry < 0)
    ry = 0;
  long right = rect.x + (long)rect.width - 1 - rx;
  long left = rect.x + rx;
  long top = rect.y;
  long bottom = rect.y + (long)rect.height - 1;
  size_t k = 0;
  auto put = [&](long px, long py) {
    points[k++] = {clamp16(px), clamp16(py)};
  };
  auto s = [](int i) { return (long)Dzquartercircle[i][0]; };
  auto c = [](int i) { return (long)Dzquartercircle[i][1]; };
  for (int i = 0; i <= 9; i++)
    put(right + rx * s(i) / 32767, top + ry * c(i) / 32767);
  // The table index runs backwards on every second corner so that the points stay in order round
  // the outline; the straight sides are the gaps between corners.
  for (int i = 9; i >= 0; i--)
    put(right + rx * s(i) / 32767, bottom - ry * c(i) / 32767);
  for (int i = 0; i <= 9; i++)
    put(left - rx * s(i) / 32767, bottom - ry * c(i) / 32767);
  for (int i = 9; i >= 0; i--)
    put(left - rx * s(i) / 32767, top + ry * c(i) / 32767);
  points[k] = points[0];
}

// ---- Rectangles ----------------------------------------------------------------

void util_set_rect(DzRect &r, int16_t x, int16_t y, uint16_t width,
                   uint16_t height) {
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
}

// The right and bottom edges lie outside: x 10 with width 5 holds 10 to 14. An empty rectangle
// holds no point.
bool util_point_in_rect(const DzRect &r, int16_t x, int16_t y) {
  return x >= r.x && x < r.x + (long)r.width && y >= r.y &&
         y < r.y + (long)r.height;
}

bool util_rect_in_rect(const DzRect &inner, const DzRect &outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + (long)inner.width <= outer.x + (long)outer.width &&
         inner.y + (long)inner.height <= outer.y + (long)outer.height;
}

DzRect util_rect_from_corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DzRect r;
  r.x = std::min(x1, x2);
  r.y = std::min(y1, y2);
  // Both corners belong to the rectangle, hence the 1: from 3 to 7 the width is 5. The full range
  // from -32768 to 32767 would need 65536 and is cut to 65535.
  r.width = clampu16(std::labs((long)x2 - x1) + 1);
  r.height = clampu16(std::labs((long)y2 - y1) + 1);
  return r;
}

DzRect util_center_rect(const DzRect &outer, const DzRect &rect) {
  DzRect r = rect;
  // The shift rounds down also when rect is the larger: outer width 10 and rect width 15 give -5
  // >> 1 = -3.
  r.x = clamp16(outer.x + (((long)outer.width - rect.width) >> 1));
  r.y = clamp16(outer.y + (((long)outer.height - rect.height) >> 1));
  return r;
}

DzRect util_keep_rect_inside(const DzRect &rect, int16_t x, int16_t y,
                             uint16_t width, uint16_t height) {
  long rx = rect.x, ry = rect.y;
  // The far edges are pulled in first and the near edges checked last, so a rectangle too big for
  // the area lines up with its left and top. Width 50 in an area at 10 with width 30 goes to -10
  // and then back to 10.
  if (rx + (long)rect.width > x + (long)width)
    rx = x + (long)width - rect.width;
  if (ry + (long)rect.height > y + (long)height)
    ry = y + (long)height - rect.height;
  if (rx < x)
    rx = x;
  if (ry < y)
    ry = y;
  DzRect r = rect;
  r.x = clamp16(rx);
  r.y = clamp16(ry);
  return r;
}

namespace {

// The overlap of [a, a + alen) and [b, b + blen): its start and length.
void overlap(long a, long alen, long b, long blen, int16_t &start,
             uint16_t &len) {
  // Spans [0, 10) and [5, 25) give start 5 and length 5. Spans that do not meet give length 0 at
  // the later start.
  long lo = std::max(a, b);
  long hi = std::min(a + alen, b + blen);
  start = clamp16(lo);
  len = hi > lo ? clampu16(hi - lo) : 0;
}

// One zero side is enough: util_clip_rect treats the axes separately, so rectangles that miss on
// one axis can still have a length on the other.
bool isempty(const DzRect &r) { return r.width == 0 || r.height == 0; }

}  // namespace

DzRect util_clip_rect(const DzRect &rect, int16_t x, int16_t y, uint16_t width,
                      uint16_t height) {
  DzRect r;
  overlap(rect.x, rect.width, x, width, r.x, r.width);
  overlap(rect.y, rect.height, y, height, r.y, r.height);
  return r;
}

DzRect util_clamped_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return util_make_rect(util_clamp_int16(x), util_clamp_int16(y),
                        std::min<int32_t>(65535, w),
                        std::min<int32_t>(65535, h));
}

DzRect util_intersect_rects(const DzRect &a, const DzRect &b) {
  if (isempty(a))
    return a;
  if (isempty(b))
    return b;
  return util_clip_rect(a, b.x, b.y, b.width, b.height);
}

DzRect util_union_rects(const DzRect &a, const DzRect &b) {
  // An empty rectangle adds nothing, so its position must not stretch the union.
  if (isempty(a))
    return b;
  if (isempty(b))
    return a;
  long left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  long right = std::max(a.x + (long)a.width, b.x + (long)b.width);
  long bottom = std::max(a.y + (long)a.height, b.y + (long)b.height);
  DzRect r;
  r.x = (int16_t)left;
  r.y = (int16_t)top;
  r.width = clampu16(right - left);
  r.height = clampu16(bottom - top);
  return r;
}

namespace {

// Cuts [cut, cut + cutlen) off the span [start, start + len): off the start
// when the cut begins at or before it, else the span ends where the cut
// begins. The span never grows.
void cutspan(int16_t &start, uint16_t &len, long cut, long cutlen) {
  long s = start, e = start + (long)len;
  if (cut <= s) {
    // The inner maximum leaves the span alone when the cut ends before it, and the minimum stops
    // at its end when the cut covers it. [10, 30) cut by [5, 15) becomes [15, 30).
    long ns = std::min(std::max(cut + cutlen, s), e);
    start = (int16_t)ns;
    len = (uint16_t)(e - ns);
  } else {
    len = (uint16_t)std::min(cut - s, (long)len);
  }
}

}  // namespace

DzRect util_subtract_rect(const DzRect &rect, const DzRect &cut) {
  DzRect r = rect;
  // Only a cut matching the rectangle's position and size on one axis leaves a rectangle behind;
  // any other cut returns rect unchanged. A cut equal to rect takes the first branch and leaves
  // height 0.
  if (cut.x == rect.x && cut.width == rect.width)
    cutspan(r.y, r.height, cut.y, cut.height);
  else if (cut.y == rect.y && cut.height == rect.height)
    cutspan(r.x, r.width, cut.x, cut.width);
  return r;
}

DzRect util_inset_rect(const DzRect &rect, int16_t n) {
  DzRect r;
  r.x = clamp16(rect.x + (long)n);
  r.y = clamp16(rect.y + (long)n);
  // Both sides lose n, so width 10 inset by 3 is 4, and by 6 is 0. A negative n grows the
  // rectangle.
  r.width = clampu16((long)rect.width - 2L * n);
  r.height = clampu16((long)rect.height - 2L * n);
  return r;
}

DzRect util_scale_rect(const DzRect &rect, int16_t factor) {
  // A negative factor divides: 2 doubles and -2 halves, dropping the fraction. The factor 0 gives
  // an all-zero rectangle without a division.
  auto scale = [factor](long v) {
    return factor < 0 ? v / -(long)factor : v * factor;
  };
  DzRect r;
  r.x = clamp16(scale(rect.x));
  r.y = clamp16(scale(rect.y));
  r.width = clampu16(scale(rect.width));
  r.height = clampu16(scale(rect.height));
  return r;
}

void util_mask_shift_length(uint32_t mask, uint16_t &shift, uint16_t &length) {
  shift = 0;
  while (shift < 32 && !(mask & (1u << shift)))
    shift++;
  length = 0;
  // The bound is tested before the shift, since shifting by 32 is undefined. Only the first run
  // counts: 0xF0F gives shift 0 and length 4.
  while (shift + length < 32 && (mask & (1u << (shift + length))))
    length++;
}

// ---- Paths ---------------------------------------------------------------------

void util_slashes_to_colons(char *path) {
  if (!path)
    return;
  // Swaps the two characters in one pass, so a second call restores the path: "a/b:c" becomes
  // "a:b/c" and back.
  for (char *p = path; *p; p++) {
    if (*p == '/')
      *p = ':';
    else if (*p == ':')
      *p = '/';
  }
}

// Shortens the path in place. After each cut i is not advanced, so what moved up is examined again
// and "///" shrinks to one slash. The tests stop at the first mismatch and so never read past the
// NUL.
void util_clean_path(char *path) {
  if (!path)
    return;
  size_t i = 0;
  while (path[i]) {
    char *p = path + i;
    if (p[0] == '/' && p[1] == '.' && p[2] == '.' && p[3] == '/') {
      if (i == 0) {
        cutbytes(p, 3);  // "/../x" becomes "/x"
        continue;
      }
      // Looks back for the slash before the folder that "/../" cancels. In "/a/../b" i is 2 and j
      // becomes 0; five bytes go and "/b" remains.
      size_t j = i - 1;
      while (j > 0 && path[j] != '/')
        j--;
      if (path[j] == '/') {
        cutbytes(path + j, i + 3 - j);  // the slash at i + 3 remains at j
      } else {
        cutbytes(path, i + 4);  // a relative path stays relative
      }
      // Going back to j lets a following "/../" cancel the next folder up: "/a/b/../../c" becomes
      // "/a/../c" and then "/c".
      i = j;
    } else if (p[0] == '/' && p[1] == '.' && p[2] == '/') {
      cutbytes(p, 2);
    } else if (p[0] == '/' && p[1] == '/') {
      cutbytes(p, 1);
    } else {
      i++;
    }
  }
}

// ---- Base64 and URL encodings ------------------------------------------------------

// Both write straight into the buffer that becomes the holder's.
void util_base64_encode(DzValueHolder &ep) {
  DzSlice s = holdertext(ep);
  size_t n = util_base64_size(s.len);
  if (n > UINT32_MAX) {
    ep.setempty();  // beyond what a text can hold
    return;
  }
  char *out = util_newtext(n, false);
  // The slice still points at the holder's own text, so the output goes to a separate buffer,
  // handed over only once complete.
  util_base64_encode_to(out, s);
  ep.takebuffer(out, (uint32_t)n, (uint32_t)n);
}

void util_base64_decode(DzValueHolder &ep) {
  DzSlice s = holdertext(ep);
  // Three bytes for each full group of four characters, and three spare for a partial one: 10
  // characters reserve 9 bytes.
  size_t cap = (size_t)s.len / 4 * 3 + 3;
  char *out = util_newtext(cap, false);
  size_t n = util_base64_decode_to(out, s);
  ep.takebuffer(out, (uint32_t)cap, (uint32_t)n);
}
void util_url_encode(DzValueHolder &ep) {
  // The inner call takes a slice and is another overload, not a recursion.
  settext(ep, util_url_encode(holdertext(ep)));
}
void util_url_decode(DzValueHolder &ep) {
  settext(ep, util_url_decode(holdertext(ep)));
}

// ---- Colours and statistics ----------------------------------------------------------

void util_color_to_text(DzValueHolder &ep, const char *colorname,
                        const DzColor &color) {
  if (colorname && *colorname) {
    settext(ep, colorname);
    return;
  }
  char text[32];
  snprintf(text, sizeof text, "%d,%d,%d", color.red >> 8, color.green >> 8,
           color.blue >> 8);
  settext(ep, text);
}

bool util_parse_color(DzColor &color, std::string &name, DzValueHolder &ep,
                      uint16_t line, uint16_t column) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice text = ep.state == VS_ARRAY ? DzSlice() : ep.text;
  DzColor parsed;
  std::string found;
  if (!DzDisplay::parsecolor(text, parsed, &found)) {
    Dzexecerrors.add(EE_GPROP_COLOR, line, column, text);
    return false;
  }
  // The old colour is freed while the record still holds it, and only after the new text has
  // parsed.
  Dzscreen->freecolor(color);
  Dzscreen->alloccolor(parsed, false);
  color = parsed;
  name = found;
  return true;
}

// ---- Grid and windows ---------------------------------------------------------

int32_t util_snap_to_grid(int32_t c) {
  if (!Dzgrid || Dzgridsize == 0)
    return c;
  // Adding half a step before the division rounds to the nearest line: with a grid of 10, 14 goes
  // to 10 and 15 to 20.
  int32_t g = Dzgridsize;
  int32_t n = c + g / 2;
  // Integer division as C rounds it (toward zero).
  return g * (n / g);
}

DzRect util_card_rect_to_global(DzStack *stack, const DzRect &rect) {
  DzRect r = rect;
  if (stack == nullptr)
    return r;
  const DzRect &window = stack->getrect();
  r.x = (int16_t)(r.x + window.x);
  r.y = (int16_t)(r.y + window.y);  // no menu-bar scroll without menus
  return r;
}

// Takes in one value; the caller keeps count and accumulator between calls and finishes the
// result, such as dividing the sum for an average.
void util_stat_step(int function, size_t &count, double &accumulator,
                    double value, double mean, std::vector<DzSortKey> &median) {
  switch (function) {
  case STAT_AVERAGE:
    accumulator += value;
    count++;
    break;
  case STAT_COUNT:
    count++;
    break;
  case STAT_MAX:
    // The first value is taken whatever the accumulator holds, so the maximum of -5 and -3 is -3
    // and not a starting 0.
    if (count == 0 || value > accumulator)
      accumulator = value;
    count++;
    break;
  case STAT_MIN:
    if (count == 0 || value < accumulator)
      accumulator = value;
    count++;
    break;
  case STAT_MEDIAN: {
    DzSortKey key;
    // Values are only collected here. They must be sorted by number, as a text sort writes over
    // this field.
    key.number = value;
    median.push_back(key);
    count++;
    break;
  }
  case STAT_STDDEV:
    // The mean must already be known, so the caller needs an earlier pass over the same values.
    accumulator += (value - mean) * (value - mean);
    count++;
    break;
  case STAT_SUM:
    // A sum leaves count untouched, unlike the other functions handled here.
    accumulator += value;
    break;
  default:
    break;
  }
}
