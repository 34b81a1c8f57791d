// Property dispatch by tables. Each object kind, and the engine for its
// engine-wide properties, lists its properties as rows (code, getter,
// setter, flags); a table built once from the rows finds a code's row by
// index, so dispatch costs the same for the first property as the last.
#ifndef DZ_INTERPRETER_PROPTABLE_H
#define DZ_INTERPRETER_PROPTABLE_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class DzValueHolder;

// Row flags.
enum : uint8_t {
  PF_READONLY = 1,  // setting fails with "can't set" (448) and the value
  PF_REDRAW = 2,    // a setting that succeeds redraws the object
};

// One property of a kind. Context is what the accessors work on: the
// property node for engine-wide properties, the object for an object kind.
// Both accessors answer false after recording an execution error.
template <class Context> struct DzPropRow {
  int32_t code;
  // Reads into the holder; none reads empty.
  bool (*get)(Context &c, DzValueHolder &ep);
  // Sets from the holder; none accepts any value without effect (unless
  // the row is read-only).
  bool (*set)(Context &c, DzValueHolder &ep);
  uint8_t flags;
};

// The rows of one kind and their index by code. The rows are not copied:
// they must outlive the table (a static array).
template <class Context> class DzPropTable {
public:
  template <size_t N>
  explicit DzPropTable(const DzPropRow<Context> (&rows)[N])
      : DzPropTable(rows, N) {}

  DzPropTable(const DzPropRow<Context> *rows, size_t n) : rows(rows) {
    int32_t top = -1;
    for (size_t i = 0; i < n; i++)
      if (rows[i].code > top)
        top = rows[i].code;
    index.assign((size_t)(top + 1), 0);
    for (size_t i = 0; i < n; i++) {
      assert(rows[i].code >= 0 && "property codes are not negative");
      if (rows[i].code < 0)
        continue;
      assert(index[(size_t)rows[i].code] == 0 && "one row per code");
      index[(size_t)rows[i].code] = (uint32_t)(i + 1);
    }
  }

  // The row of the code, or none when the kind has no such property.
  const DzPropRow<Context> *find(int32_t code) const {
    if (code < 0 || (size_t)code >= index.size() || index[(size_t)code] == 0)
      return nullptr;
    return &rows[index[(size_t)code] - 1];
  }

private:
  const DzPropRow<Context> *rows;
  std::vector<uint32_t> index;  // code -> row number + 1, 0 for none
};

// Refuses to set a read-only property: error 448 at the position with the
// holder's value as text (a number formatted first). Always false.
bool prop_refuse_set(DzValueHolder &ep, uint16_t line, uint16_t column);

#endif
