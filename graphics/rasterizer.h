// The path rasteriser: turns a path into anti-aliased coverage, row by
// row, for a span painter. Each edge adds area and cover to the pixel
// cells it crosses, at 128 x 128 sub-pixels per pixel; the cells are
// sorted and swept into runs of one coverage each. Fills use the non-zero
// or the even-odd rule; strokes are unions of round-capped segments.
#ifndef DZ_GRAPHICS_RASTERIZER_H
#define DZ_GRAPHICS_RASTERIZER_H

#include <cstdint>

#include "graphics/path.h"
#include "graphics/spanpainter.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

// Fill rules: 0 non-zero winding, any other value even-odd.
enum { GFX_NONZERO = 0, GFX_EVENODD = 1 };

// Fills the path (none draws nothing) within the clip. Nothing at all is
// painted, and the painter is not called, when memory or the cell limit
// runs out. The clip must lie within the painter's pixels.
void gfx_fillpath(const DzPath *path, DzSpanPainter *painter,
                  const DzRect &clip, int rule);
// Strokes the path with round caps and joins, width in pixels.
void gfx_strokepath(const DzPath *path, DzSpanPainter *painter,
                    const DzRect &clip, double width);

// ---- The pieces, for the context and for tests ---------------------------

// A growable array of 32-bit items: count used, capacity allocated, and a
// limit that the capacity never passes.
struct DzIntArray {
  int32_t *items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t limit = 0x80000000u;
};
// Allocates capacity items; false when memory is missing.
bool gfx_intarray_init(DzIntArray &array, uint32_t capacity,
                       uint32_t limit = 0x80000000u);
// Makes room for n more items, doubling the capacity; false when memory
// or the limit does not allow it.
bool gfx_intarray_grow(DzIntArray &array, uint32_t n);
void gfx_intarray_free(DzIntArray &array);

// Polylines: the point count of each subpath, and the points (x, y
// pairs, 24.8 fixed point) of all subpaths one after another.
struct DzPolylines {
  DzIntArray counts;
  DzIntArray points;
  DzPolylines();
  ~DzPolylines();
  DzPolylines(const DzPolylines &) = delete;
  DzPolylines &operator=(const DzPolylines &) = delete;
  bool ok() const { return counts.items != nullptr && points.items != nullptr; }
};

// Closed polygons of the path's subpaths (curves flattened to within a
// quarter pixel); subpaths of fewer than three points are dropped.
bool gfx_flattenfill(const DzPath *path, DzPolylines &out);
// Open polylines of the path's subpaths; a close adds the way back.
bool gfx_flattenstroke(const DzPath *path, DzPolylines &out);
// One closed polygon around each segment of the polylines: a capsule of
// the width with round ends made of chords.
bool gfx_strokepolylines(const DzPolylines &in, double width, DzPolylines &out);
// The dashed pieces of the polylines: the dash lengths (pixels, on and off
// alternately, restarting with each polyline after skipping offset
// pixels of the pattern) cut each polyline into the polylines that are
// on. False when memory is missing or the lengths add up to 0.
bool gfx_dashpolylines(const DzPolylines &in, const uint8_t *dashes,
                       uint16_t count, uint16_t offset, DzPolylines &out);
// Chord steps per half circle of a stroke of the width.
int gfx_strokesteps(double width);

// The rasteriser proper over closed polygons (each polygon's last point
// repeats its first). Not reentrant: called from a painter while another
// rasterisation paints, it draws nothing.
void gfx_rasterize(DzSpanPainter *painter, const DzRect &clip,
                   const DzPolylines &polygons, int rule);

// A pixel cell: row and column (each + 32768) form the key, row in the
// high half, so that keys order cells by row, then column.
struct DzCell {
  uint32_t key;
  int16_t area;
  int16_t cover;
};
// Sorts cells by key.
void gfx_sortcells(DzCell *cells, uint32_t n);

// Cells at most in one rasterisation; a path that needs more draws
// nothing.
constexpr uint32_t GFX_CELLLIMIT = 0x40000;

// The cell buffer shared by all rasterisations.
struct DzCellBuffer {
  DzCell *items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  // Room to order the cells by row before each row is sorted.
  DzCell *spare = nullptr;
  uint32_t sparecapacity = 0;
  // Small shapes sum their cells straight into a grid of pixels instead:
  // area and cover of each pixel, a bit for each pixel that has a cell,
  // and the first and last column with a cell in each row. All zero and
  // empty between rasterisations.
  int32_t *grid = nullptr;
  uint32_t gridcapacity = 0;  // pixels
  uint64_t *marks = nullptr;
  uint32_t markcapacity = 0;  // words
  int32_t *rowspan = nullptr;
  uint32_t rowcapacity = 0;
  ~DzCellBuffer();
};

// Dzrasterizing is set while a rasterisation uses the cell buffer.
// Dzgeneralpaths turns off the shortcuts that draw the same pixels faster
// (the grid of small shapes, the context's fast shapes), so that tests
// can compare both ways.
#define DZ_RASTERIZER_GLOBALS(V, O, K)                                         \
  O(DzCellBuffer *, Dzcellbuffer, nullptr, dz_delete)                          \
  V(bool, Dzrasterizing, false)                                                \
  V(bool, Dzgeneralpaths, false)
DZ_GLOBALS_DECLARE(rasterizer, DZ_RASTERIZER_GLOBALS)

#endif
