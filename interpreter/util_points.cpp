/*
 * Converts point lists to and from text, moves them, hit-tests them and builds rounded-rectangle
 * outlines. A list is one flat array in which a separator point ends a run, so it can hold several
 * polylines. Both hit tests take neighbouring points as segments and pass over a pair that touches
 * a separator.
 */
#include "interpreter/util_points.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "interpreter/util.h"
#include "interpreter/valueholder.h"

std::string util_points_to_text(const DzPoint *points, size_t count) {
  std::string out;
  // The longest pair, such as -32768,-32767, takes 13 characters and the NUL, so 16 bytes hold it.
  char line[16];
  for (size_t i = 0; i < count; i++) {
    // The line feed goes in before the separator test, so (1,2), a separator and (3,4) give "1,2",
    // an empty line and "3,4".
    if (i)
      out += '\n';
    if (util_is_separator(points[i]))
      continue;
    snprintf(line, sizeof line, "%d,%d", points[i].x, points[i].y);
    out += line;
  }
  return out;
}

void util_points_to_text(const DzPoint *points, size_t count,
                         DzValueHolder &ep) {
  std::string text = util_points_to_text(points, count);
  ep.copystring(text.data(), (uint32_t)text.size());
}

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
    // Skips line ends and stray text up to the next digit or sign, where another pair can begin.
    while (left > 0 && !isdigit((unsigned char)*p) && *p != '-' && *p != '+') {
      p++;
      left--;
    }
    if (okx && oky) {
      points.push_back({(int16_t)x, (int16_t)y});
    } else {
      points.push_back(separator);
      allgood = false;
    }
    // Two line feeds right before the next pair mean a blank line. The length test keeps p[-1] and
    // p[-2] inside the slice.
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
    if (util_is_separator(points[i]))
      continue;
    points[i].x = (int16_t)(uint16_t)(points[i].x + dx);
    points[i].y = (int16_t)(uint16_t)(points[i].y + dy);
  }
}

bool util_point_near_polyline(const DzPoint *points, size_t count, int16_t x,
                              int16_t y, uint16_t linesize) {
  uint16_t half = linesize / 2;
  // The limit is a squared distance, which saves a square root. With linesize 4 it is 2 * 2 + 16 =
  // 20, so a point 4 away hits (16) and one 5 away does not (25).
  long threshold = (long)(uint16_t)(half * half) + 16;
  for (size_t i = 0; i + 1 < count; i++) {
    const DzPoint &a = points[i];
    const DzPoint &b = points[i + 1];
    if (util_is_separator(a) || util_is_separator(b))
      continue;
    long nx, ny;
    // Vertical and horizontal segments are handled first because the slope formula divides by b.x
    // - a.x and by m. Two equal points also land here and are tested as a dot.
    if (a.x == b.x) {
      nx = a.x;
      ny = std::clamp<long>(y, std::min(a.y, b.y), std::max(a.y, b.y));
    } else if (a.y == b.y) {
      ny = a.y;
      nx = std::clamp<long>(x, std::min(a.x, b.x), std::max(a.x, b.x));
    } else {
      // Foot of the perpendicular through (x, y), kept on the segment.
      double m = (double)(b.y - a.y) / (double)(b.x - a.x);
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
    // Only edges crossing the test point's row go on. A y on the row counts as below it, so an
    // outline passing through a corner there is counted once, and y2 - y1 is never 0 in the
    // division.
    if ((y1 < 0) == (y2 < 0))
      continue;
    if (x1 > 0 && x2 > 0) {
      crossings++;
    } else if ((x1 > 0) != (x2 > 0) || (x1 <= 0 && x2 >= 0)) {
      // Finds where the edge meets the row, relative to the test point. For (5,5) and the edge
      // (4,0)-(8,10) this is -1 - (-5 * 4) / 10 = 1, to the right, so it counts.
      if (x1 - y1 * (x2 - x1) / (y2 - y1) > 0)
        crossings++;
    }
  }
  return crossings % 2 == 1;
}

void util_roundrect_points(std::vector<DzPoint> &points, const DzRect &rect,
                           uint16_t radius) {
  points.resize(DZ_ROUNDRECT_POINTS);
  long rx = std::min<long>(radius, ((long)rect.width - 1) / 2);
  long ry = std::min<long>(radius, ((long)rect.height - 1) / 2);
  if (rx < 0)
    rx = 0;
  if (ry < 0)
    ry = 0;
  // These are the inner ends of the corner arcs. With x 0, width 11 and radius 20, rx is cut to 5
  // and both left and right become 5, so the arcs meet.
  long right = rect.x + (long)rect.width - 1 - rx;
  long left = rect.x + rx;
  long top = rect.y;
  long bottom = rect.y + (long)rect.height - 1;
  size_t k = 0;
  auto put = [&](long px, long py) {
    points[k++] = {util_clamp_int16((int32_t)px),
                   util_clamp_int16((int32_t)py)};
  };
  auto s = [](int i) { return (long)Dzquartercircle[i][0]; };
  auto c = [](int i) { return (long)Dzquartercircle[i][1]; };
  // The table is walked up and down in turn so that the outline runs on without jumps: top right,
  // bottom right, bottom left, top left.
  for (int i = 0; i <= 9; i++)
    put(right + rx * s(i) / 32767, top + ry * c(i) / 32767);
  for (int i = 9; i >= 0; i--)
    put(right + rx * s(i) / 32767, bottom - ry * c(i) / 32767);
  for (int i = 0; i <= 9; i++)
    put(left - rx * s(i) / 32767, bottom - ry * c(i) / 32767);
  for (int i = 9; i >= 0; i--)
    put(left - rx * s(i) / 32767, top + ry * c(i) / 32767);
  // Four arcs of 10 points fill 0 to 39; point 40 repeats the first, which closes the outline for
  // util_point_in_polygon.
  points[k] = points[0];
}
