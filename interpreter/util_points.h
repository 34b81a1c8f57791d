// Point lists (the points of polygons and curves): their text, moves and
// hit tests, and the outline of a rounded rectangle.
#ifndef DZ_INTERPRETER_UTIL_POINTS_H
#define DZ_INTERPRETER_UTIL_POINTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"

class DzValueHolder;

// The coordinate of the point that separates polylines in a list.
constexpr int16_t DZ_POINT_SEPARATOR = -32768;
inline bool util_is_separator(const DzPoint &p) {
  return p.x == DZ_POINT_SEPARATOR && p.y == DZ_POINT_SEPARATOR;
}

// The points as lines "x,y" joined by line feeds; a separator gives an
// empty line.
std::string util_points_to_text(const DzPoint *points, size_t count);
// The same as the holder's text.
void util_points_to_text(const DzPoint *points, size_t count,
                         DzValueHolder &ep);

// Replaces points by the points read from s. An empty slice gives none and
// true. A malformed pair, or a blank line between two groups, is stored as
// a separator and makes the result false.
bool util_text_to_points(std::vector<DzPoint> &points, DzSlice s);

// Moves every point but the separators by dx, dy (16-bit wrap-around).
void util_offset_points(DzPoint *points, size_t count, int16_t dx, int16_t dy);

// True when (x, y) lies within about half the line size of a segment of
// the polyline; segments touching a separator are not drawn, so skipped.
bool util_point_near_polyline(const DzPoint *points, size_t count, int16_t x,
                              int16_t y, uint16_t linesize);

// Even-odd test of (x, y) against the polygon of the points; the polygon is
// closed only when the list repeats its first point. Fewer than 2: false.
bool util_point_in_polygon(const DzPoint *points, size_t count, int16_t x,
                           int16_t y);

// Number of points of a rounded-rectangle outline.
constexpr size_t DZ_ROUNDRECT_POINTS = 41;
// Replaces points by the 41-point outline of rect with corner radius
// radius (cut to half the width and height). Needs util_init's table.
void util_roundrect_points(std::vector<DzPoint> &points, const DzRect &rect,
                           uint16_t radius);

#endif
