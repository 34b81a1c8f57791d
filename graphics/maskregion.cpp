/*
 * Keeps an area of pixels as one sorted list of run edges per row and combines such areas by
 * union, intersection and subtraction. Edges come in pairs, start and then end, with the end
 * outside the run. The set operations pass through combine, which merges row by row with
 * combinerow and then calls trim to restore the tight bounds that equality relies on.
 */
#include "graphics/maskregion.h"

#include <algorithm>
#include <cstddef>

DzMaskRegion::DzMaskRegion(int32_t rx, int32_t ry, int32_t rwidth,
                           int32_t rheight) {
  if (rwidth <= 0 || rheight <= 0)
    return;
  x = rx;
  y = ry;
  width = rwidth;
  // x = 10 with width 5 gives {10, 15}, the pixels 10 to 14.
  rows.assign((size_t)rheight, std::vector<int32_t>{rx, rx + rwidth});
}

// Null means the row lies outside the region; a gap row inside it gives an empty list. The pointer
// lasts only until rows changes.
const std::vector<int32_t> *DzMaskRegion::runs(int32_t py) const {
  if (py < y || py - y >= (int32_t)rows.size())
    return nullptr;
  return &rows[(size_t)(py - y)];
}

bool DzMaskRegion::contains(int32_t px, int32_t py) const {
  const std::vector<int32_t> *r = runs(py);
  if (r == nullptr)
    return false;
  // The first run ending after px holds it when it starts at or before it.
  size_t lo = 0, hi = r->size() / 2;
  // With runs {2, 5, 8, 12}, px = 5 skips the first run and fails on the second, which starts at
  // 8.
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if ((*r)[2 * mid + 1] <= px)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < r->size() / 2 && (*r)[2 * lo] <= px;
}

uint64_t DzMaskRegion::count() const {
  uint64_t n = 0;
  for (const std::vector<int32_t> &r : rows)
    for (size_t i = 0; i < r.size(); i += 2)
      n += (uint64_t)(r[i + 1] - r[i]);
  return n;
}

// One row of a combination: walks the edges of both run lists in order,
// keeping the stretches where the operation holds.
static void combinerow(const std::vector<int32_t> *a,
                       const std::vector<int32_t> *b, int op,
                       std::vector<int32_t> &out) {
  out.clear();
  static const std::vector<int32_t> none;
  const std::vector<int32_t> &ra = a != nullptr ? *a : none;
  const std::vector<int32_t> &rb = b != nullptr ? *b : none;
  size_t i = 0, j = 0;
  bool ina = false, inb = false, was = false;
  while (i < ra.size() || j < rb.size()) {
    // INT32_MAX marks a finished list, so real edges must stay below it.
    int32_t ea = i < ra.size() ? ra[i] : INT32_MAX;
    int32_t eb = j < rb.size() ? rb[j] : INT32_MAX;
    int32_t edge = std::min(ea, eb);
    // Edges that coincide are taken in one step, so no empty run arises. {0, 10} minus {5, 15}
    // gives {0, 5}.
    if (ea == edge) {
      ina = !ina;
      i++;
    }
    if (eb == edge) {
      inb = !inb;
      j++;
    }
    // The numbers must match the order of Op, which combine casts to int.
    bool now = op == 0 ? (ina || inb) : op == 1 ? (ina && inb) : (ina && !inb);
    if (now != was) {
      // A run that ends where the next begins is joined to it.
      if (now && !out.empty() && out.back() == edge)
        out.pop_back();
      else
        out.push_back(edge);
      was = now;
    }
  }
}

void DzMaskRegion::combine(const DzMaskRegion &other, Op op) {
  int32_t top = y, bottom = y + (int32_t)rows.size();
  if (op == OP_UNION) {
    if (isempty()) {
      *this = other;
      return;
    }
    if (other.isempty())
      return;
    top = std::min(top, other.y);
    bottom = std::max(bottom, other.y + (int32_t)other.rows.size());
  } else if (op == OP_INTERSECT) {
    top = std::max(top, other.y);
    bottom = std::min(bottom, other.y + (int32_t)other.rows.size());
  }
  // Built aside because runs still reads the old rows, also when other is this same region.
  std::vector<std::vector<int32_t>> result;
  if (bottom > top) {
    result.resize((size_t)(bottom - top));
    for (int32_t row = top; row < bottom; row++)
      combinerow(runs(row), other.runs(row), (int)op,
                 result[(size_t)(row - top)]);
  }
  rows.swap(result);
  // Must be set before trim, which counts y on from the first row.
  y = top;
  trim();
}

void DzMaskRegion::trim() {
  size_t first = 0, last = rows.size();
  while (first < last && rows[first].empty())
    first++;
  while (last > first && rows[last - 1].empty())
    last--;
  if (first == last) {
    rows.clear();
    x = y = width = 0;
    return;
  }
  // The tail goes first, while last is still a valid index.
  rows.erase(rows.begin() + (ptrdiff_t)last, rows.end());
  rows.erase(rows.begin(), rows.begin() + (ptrdiff_t)first);
  y += (int32_t)first;
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const std::vector<int32_t> &r : rows)
    if (!r.empty()) {
      lo = std::min(lo, r.front());
      hi = std::max(hi, r.back());
    }
  x = lo;
  width = hi - lo;
}

void DzMaskRegion::unite(const DzMaskRegion &other) {
  combine(other, OP_UNION);
}

void DzMaskRegion::intersect(const DzMaskRegion &other) {
  combine(other, OP_INTERSECT);
}

void DzMaskRegion::subtract(const DzMaskRegion &other) {
  combine(other, OP_SUBTRACT);
}

void DzMaskRegion::offset(int32_t dx, int32_t dy) {
  if (isempty())
    return;
  x += dx;
  y += dy;
  // Edges are absolute positions, so they move along with x.
  for (std::vector<int32_t> &r : rows)
    for (int32_t &edge : r)
      edge += dx;
}

bool DzMaskRegion::operator==(const DzMaskRegion &other) const {
  return x == other.x && y == other.y && width == other.width &&
         rows == other.rows;
}
