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

// What a reference to one of a kind's things addresses: the index-th
// (from 0), the one of that id, or the one named by the reference's text.
struct DzOrdinalAddress {
  enum By : uint8_t { BY_NUMBER, BY_ID, BY_NAME };
  By by = BY_NUMBER;
  uint32_t index = 0;
  uint32_t id = 0;
};

// The address of a reference of mode (an ordinal, CT_ID, or CT_EXPRESSION:
// a number, else a name) and text; count as for ordinal_index. False when
// it addresses nothing: an ordinal among none, number 0, an id that is no
// number, another mode.
template <class Count>
bool ordinal_address(int32_t mode, DzSlice text, Count count,
                     DzOrdinalAddress &a) {
  if (std::optional<int64_t> at = ordinal_index(mode, count)) {
    a.by = DzOrdinalAddress::BY_NUMBER;
    a.index = (uint32_t)*at;
    return *at >= 0;
  }
  if (mode == CT_ID) {
    a.by = DzOrdinalAddress::BY_ID;
    return util_text_to_uint32(text, a.id);
  }
  if (mode != CT_EXPRESSION)
    return false;
  // a name that starts with a letter is no number (which starts with a
  // blank, a sign, a digit or a point): no need to scan it as one
  unsigned char first = text.len != 0 ? (unsigned char)(text.ptr[0] | 0x20) : 0;
  uint16_t n;
  if ((first >= 'a' && first <= 'z') || !util_text_to_uint16(text, n)) {
    a.by = DzOrdinalAddress::BY_NAME;
    return true;
  }
  a.by = DzOrdinalAddress::BY_NUMBER;
  a.index = n - 1u;
  return n != 0;
}

#endif
