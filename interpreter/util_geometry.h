// The engine's utility library for geometry, names, paths and encodings:
// matching an object against a name expression, point lists and rectangles,
// rounded-rectangle outlines, path separators and clean-up, Base64 and URL
// encodings, colour text and the running statistics of the math functions.
#ifndef DZ_INTERPRETER_UTIL_GEOMETRY_H
#define DZ_INTERPRETER_UTIL_GEOMETRY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/textcodecs.h"
#include "interpreter/types.h"
#include "interpreter/util.h"

class DzStack;

class DzValueHolder;
struct DzColor;

// ---- Object names ------------------------------------------------------

// The type word of an object type ("stack", "card", a control kind's word);
// the empty word for the types without one.
const char *util_object_type_word(uint16_t type);

// True when name names an object of that type called objname: equal to the
// name (ASCII case ignored), or a type-word prefix, a double quote, the name
// and a closing quote (as in: button "OK"). An empty slice or an unnamed
// object never matches.
bool util_match_object_name(DzSlice name, uint16_t type, DzSlice objname);

// ---- Point lists -------------------------------------------------------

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

// ---- Rectangles ----------------------------------------------------------
// A rectangle with width or height 0 is empty. Results are clamped to the
// 16-bit fields rather than wrapped.

void util_set_rect(DzRect &r, int16_t x, int16_t y, uint16_t width,
                   uint16_t height);
// The rectangle at x, y of width w and height h, each cut to its 16-bit
// field (a negative size gives 0). The drawing code's rectangles.
inline DzRect util_make_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  DzRect r;
  r.x = (int16_t)x;
  r.y = (int16_t)y;
  r.width = (uint16_t)(w < 0 ? 0 : w);
  r.height = (uint16_t)(h < 0 ? 0 : h);
  return r;
}
// The same with each value held to its field's range instead (a place
// beyond it stays at the edge, a size beyond 65535 is 65535).
DzRect util_clamped_rect(int32_t x, int32_t y, int32_t w, int32_t h);
// x in [r.x, r.x + width) and y in [r.y, r.y + height).
bool util_point_in_rect(const DzRect &r, int16_t x, int16_t y);
// Every edge of inner lies within outer (edges may coincide).
bool util_rect_in_rect(const DzRect &inner, const DzRect &outer);
// The rectangle with both corners included.
DzRect util_rect_from_corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// rect's size centred in outer (half the size differences, rounded down).
DzRect util_center_rect(const DzRect &outer, const DzRect &rect);
// rect moved inside the bounds; where it cannot fit, its left and top edges
// win.
DzRect util_keep_rect_inside(const DzRect &rect, int16_t x, int16_t y,
                             uint16_t width, uint16_t height);
// rect clipped to the bounds; outside them its width or height is 0.
DzRect util_clip_rect(const DzRect &rect, int16_t x, int16_t y, uint16_t width,
                      uint16_t height);
// The overlap of a and b (an empty a gives a, else an empty b gives b);
// width or height 0 where they do not overlap.
DzRect util_intersect_rects(const DzRect &a, const DzRect &b);
// The smallest rectangle holding both; an empty one gives the other.
DzRect util_union_rects(const DzRect &a, const DzRect &b);
// rect less a band cut off at its top or bottom (when cut has rect's x and
// width) or at its left or right (when cut has rect's y and height);
// otherwise rect unchanged. A cut never makes the rectangle larger.
DzRect util_subtract_rect(const DzRect &rect, const DzRect &cut);
// Moved in by n on every side (a negative n grows it); sizes not below 0.
DzRect util_inset_rect(const DzRect &rect, int16_t n);
// Every field times factor, or divided by -factor when factor is negative.
DzRect util_scale_rect(const DzRect &rect, int16_t factor);

// Position of the lowest set bit of mask (32 for 0) and the number of set
// bits in a row from there.
void util_mask_shift_length(uint32_t mask, uint16_t &shift, uint16_t &length);

// ---- Paths ---------------------------------------------------------------

// Swaps every "/" and ":" of the NUL-terminated path in place.
void util_slashes_to_colons(char *path);
// Removes "." and ".." components and doubled slashes of the NUL-terminated
// path in place: /a/b/../c becomes /a/c. ".." never climbs above the start;
// a trailing "/.." is left.
void util_clean_path(char *path);

// ---- Base64 and URL encodings ----------------------------------------------

// The encodings of textcodecs.h on the holder's text (a number formatted
// first); the result is the holder's text.
void util_base64_encode(DzValueHolder &ep);
void util_base64_decode(DzValueHolder &ep);
void util_url_encode(DzValueHolder &ep);
void util_url_decode(DzValueHolder &ep);

// ---- Colours and statistics --------------------------------------------------

// Reads the holder's text (a number formatted first) as a colour
// (DzDisplay::parsecolor): the record's old colour is freed and the new
// one allocated through the display, and name becomes the name found
// (empty for numbers). False after recording error 415 with the text at
// line, column; the record is then unchanged.
bool util_parse_color(DzColor &color, std::string &name, DzValueHolder &ep,
                      uint16_t line, uint16_t column);

// The colour's name when it has one, else "r,g,b" of the high 8 bits of its
// channels, as the holder's text.
void util_color_to_text(DzValueHolder &ep, const char *colorname,
                        const DzColor &color);

// ---- Grid and windows --------------------------------------------------------

// The coordinate on the nearest grid line while the grid is on
// (gridSize * ((c + gridSize / 2) / gridSize)), else unchanged.
int32_t util_snap_to_grid(int32_t c);
// A rectangle of a card of the stack in screen coordinates: moved by the
// stack window's position, less its vertical (menu-bar) scroll.
DzRect util_card_rect_to_global(DzStack *stack, const DzRect &rect);

// Function codes that util_stat_step folds.
enum : int {
  STAT_COUNT = 0,
  STAT_AVERAGE = 9,
  STAT_MAX = 110,
  STAT_MEDIAN = 114,
  STAT_MIN = 119,
  STAT_STDDEV = 191,
  STAT_SUM = 193,
};

// Folds one value into the statistic of the function code: average adds and
// counts, max and min keep the extreme, median appends the value as the
// number key of a new record of median, standardDeviation adds
// (value - mean)^2, sum adds without counting, 0 only counts; other codes
// do nothing.
void util_stat_step(int function, size_t &count, double &accumulator,
                    double value, double mean, std::vector<DzSortKey> &median);

#endif
