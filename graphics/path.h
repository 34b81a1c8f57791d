// Paths: the geometry handed to the rasteriser. A path is one
// reference-counted block of command bytes and points; points are x, y
// pairs of signed 32-bit fixed-point coordinates with 8 fraction bits
// (pixel x 256, an integer being a pixel's top-left corner).
#ifndef DZ_GRAPHICS_PATH_H
#define DZ_GRAPHICS_PATH_H

#include <cstdint>

#include "interpreter/types.h"
#include "platform/globaltable.h"

// Path commands, one byte each, with the points each consumes. Any other
// byte consumes nothing and is skipped.
enum DzPathCommand : uint8_t {
  PATH_END = 0,    // 0 points
  PATH_MOVE = 1,   // 1
  PATH_LINE = 2,   // 1
  PATH_CUBIC = 3,  // 3: control 1, control 2, end
  PATH_QUAD = 4,   // 2: control, end
  PATH_CLOSE = 5,  // 0: back to the subpath's start
};

// The block. The capacities let a reader stop at the block's end even
// when the commands ask for more points than were allocated.
struct DzPath {
  int32_t refcount;
  uint8_t *commands;
  int32_t *points;
  uint32_t commandcapacity;  // bytes, the end command included
  uint32_t pointcapacity;    // points (pairs)
};

// A path with room for n commands (and the end) and m points, reference
// count 1, its commands all "end". None when memory is missing.
DzPath *gfx_newpath(uint32_t n, uint32_t m);
// One more reference (none stays none).
DzPath *gfx_retainpath(DzPath *path);
// One reference less; the block is freed at 0. None is ignored.
void gfx_releasepath(DzPath *path);
// The shared empty path (end only), with one more reference.
DzPath *gfx_emptypath();

// Appends commands and points to a path whose capacity the caller has
// checked.
struct DzPathWriter {
  uint8_t *command;
  int32_t *point;
  explicit DzPathWriter(DzPath *path)
      : command(path->commands), point(path->points) {}
  void add(int32_t x, int32_t y) {
    point[0] = x;
    point[1] = y;
    point += 2;
  }
  void move(int32_t x, int32_t y) { *command++ = PATH_MOVE, add(x, y); }
  void line(int32_t x, int32_t y) { *command++ = PATH_LINE, add(x, y); }
  void quad(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    *command++ = PATH_QUAD, add(cx, cy), add(x, y);
  }
  void cubic(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x,
             int32_t y) {
    *command++ = PATH_CUBIC, add(c1x, c1y), add(c2x, c2y), add(x, y);
  }
  void close() { *command++ = PATH_CLOSE; }
  void end() { *command++ = PATH_END; }
};

// Shape builders. Each answers a path holding one reference for the
// caller, or none when memory is missing. Coordinates are whole pixels; the
// adjust a (0 or 1) moves points by half a pixel so that a one-pixel stroke
// covers exactly one row: points of lines and polygons become (2c + a) x
// 128, a rectangle's near edges (2c + a) x 128 and its far edges
// (2(c + size) - a) x 128. The line, rectangle, rounded rectangle, arc,
// sector and empty builders reuse one cached path each while no caller
// holds it.
DzPath *gfx_pathline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int a);
DzPath *gfx_pathpolyline(const DzPoint *points, uint16_t n, int a);
DzPath *gfx_pathsegments(const DzSegment *segments, uint16_t n, int a);
DzPath *gfx_pathrect(const DzRect &rect, int a);
// Corner size r is the corner's diameter in pixels.
DzPath *gfx_pathroundrect(const DzRect &rect, uint16_t r, int a);
DzPath *gfx_pathpolygon(const DzPoint *points, uint16_t n, int a);
// An arc of the ellipse in rect from start angle s over t degrees,
// counter-clockwise from three o'clock; arcs above 360 draw 360.
DzPath *gfx_patharc(const DzRect &rect, uint16_t s, uint16_t t, int a);
// The arc closed by its two radii.
DzPath *gfx_pathsector(const DzRect &rect, uint16_t s, uint16_t t, int a);
// The classic pen's stroke: the hull of a square pen of the given width
// swept from (x1, y1) to (x2, y2), its top-left half a width before the
// point; coordinates are clamped to 16 bits.
DzPath *gfx_pathpenline(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t width);

// The module's globals: the builders' cached paths (file-private).
#define DZ_PATHS_GLOBALS(V, O, K)
DZ_GLOBALS_DECLARE(paths, DZ_PATHS_GLOBALS)

#endif
