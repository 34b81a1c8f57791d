// A region: a set of pixels, kept as its bounding rectangle and, for each
// row inside it, the runs of pixels it holds (sorted, disjoint, never
// touching). Window shapes, update areas and clips of the display are
// regions. After every operation the bounds are the smallest rectangle
// holding the pixels, so an empty region has empty bounds. Memory grows
// with the rows and runs, not the area, so regions far apart cost little.
#ifndef DZ_GRAPHICS_MASKREGION_H
#define DZ_GRAPHICS_MASKREGION_H

#include <cstdint>
#include <vector>

class DzMaskRegion {
public:
  // The empty region.
  DzMaskRegion() = default;
  // The pixels of a rectangle (empty when a size is 0 or negative).
  DzMaskRegion(int32_t x, int32_t y, int32_t width, int32_t height);

  bool isempty() const { return rows.empty(); }
  int32_t left() const { return x; }
  int32_t top() const { return y; }
  int32_t getwidth() const { return width; }
  int32_t getheight() const { return (int32_t)rows.size(); }
  // Whether the pixel at (px, py) is in the region.
  bool contains(int32_t px, int32_t py) const;
  // Number of pixels in the region.
  uint64_t count() const;
  // The runs of row py as start, end pairs (end excluded); none outside.
  const std::vector<int32_t> *runs(int32_t py) const;

  // The region becomes its union, intersection or difference with other.
  void unite(const DzMaskRegion &other);
  void intersect(const DzMaskRegion &other);
  void subtract(const DzMaskRegion &other);
  // Moves every pixel by (dx, dy).
  void offset(int32_t dx, int32_t dy);

  bool operator==(const DzMaskRegion &other) const;

private:
  enum Op { OP_UNION, OP_INTERSECT, OP_SUBTRACT };
  void combine(const DzMaskRegion &other, Op op);
  // Drops empty rows at both ends and sets the horizontal bounds.
  void trim();

  int32_t x = 0, y = 0, width = 0;
  std::vector<std::vector<int32_t>> rows;  // row y + i at index i
};

#endif
