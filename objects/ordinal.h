// The ordinals of a lookup among a kind's things: "first" to "tenth",
// "last", "middle" and "any" (chunk modes, the same as the stack's ORD_
// codes).
#ifndef DZ_OBJECTS_ORDINAL_H
#define DZ_OBJECTS_ORDINAL_H

#include <cstdint>
#include <optional>

#include "interpreter/keywords.h"
#include "interpreter/util.h"

// The index (from 0) of the thing the ordinal mode names: first to tenth
// whatever their number, else among count() things (asked only for last,
// middle and any; -1 when there are none). Nothing for a mode that is no
// ordinal.
template <class Count>
std::optional<int64_t> ordinal_index(int32_t mode, Count count) {
  if (mode >= CT_FIRST && mode <= CT_TENTH)
    return mode - CT_FIRST;
  if (mode != CT_LAST && mode != CT_MIDDLE && mode != CT_ANY)
    return std::nullopt;
  uint32_t n = count();
  if (n == 0)
    return -1;
  return mode == CT_LAST     ? (int64_t)n - 1
         : mode == CT_MIDDLE ? (int64_t)(n / 2)
                             : (int64_t)util_random((int32_t)n);
}

#endif
