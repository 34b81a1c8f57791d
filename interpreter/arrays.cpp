/*
 * Works on whole arrays by walking the bucket chains of a DzVariable and looking elements up by
 * key. Combine, transpose and multiply build their result in a local text or table and replace the
 * variable last, while intersect, unite and arithmetic change its elements in place, so arithmetic
 * that fails midway keeps the changes made so far. A cell holds a number, a text or both, and the
 * cell helpers keep its state in step with what is valid. Walks by index rely on the extents,
 * which must be current when they are read.
 */
#include "interpreter/arrays.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

namespace {

// Stores a copy of s as the cell's text (state text), reusing the buffer
// when large enough, else one of the next multiple of 16 above the length.
void settext(DzValueCell &c, DzSlice s) {
  if (s.len > c.capacity) {
    // The capacity is strictly above the length: 15 bytes get 16, 16 bytes get 32.
    size_t cap = ((size_t)s.len + 16) & ~(size_t)15;
    char *nb = util_newtext(cap);
    // The copy comes before the old buffer is released, because s may be a slice of this cell's
    // own text.
    memcpy(nb, s.ptr, s.len);
    util_freetext(c.buffer);
    c.buffer = nb;
    c.capacity = cap;
  } else if (s.len != 0) {
    // The source may overlap the buffer, hence memmove.
    memmove(c.buffer, s.ptr, s.len);
  }
  // An empty text without a buffer points at a literal, so the slice has a valid pointer even
  // then.
  c.text = DzSlice(c.buffer != nullptr ? c.buffer : "", s.len);
  c.state = VS_STRING;
}

// Copies one element's value (state, number, a copy of its text).
void copycell(DzValueCell &to, const DzValueCell &from) {
  // settext sets the state to VS_STRING, so the source's state is kept here and written last;
  // otherwise a cell with both would lose its number.
  uint32_t state = from.state;
  if (from.state == VS_STRING || from.state == VS_BOTH)
    settext(to, from.text);
  to.number = from.number;
  to.state = state;
}

// A number-only cell gets its text by the holder's numberFormat (both).
void formatcell(DzValueCell &c, const DzValueHolder &ep) {
  // Cells that already have a text, and empty ones, stay as they are.
  if (c.state != VS_NUMBER)
    return;
  DzValueHolder tmp;
  tmp.copycontext(ep);
  tmp.setnumber(c.number);
  if (!tmp.numbertostring())
    return;
  settext(c, tmp.text);
  // The number is still valid beside the new text, so the VS_STRING left by settext is widened to
  // both.
  c.state = VS_BOTH;
}

// Calls f on every element in table order; f may not unlink elements.
template <class F> void foreachelement(const DzVariable &v, F f) {
  // The link to the next element is read after f returns, which is why f must leave the chain
  // intact.
  for (size_t i = 0; i < v.nbuckets; i++)
    for (DzArrayElement *e = v.buckets[i]; e != nullptr; e = e->next)
      f(e);
}

// The smallest power of two not below n, at least 8.
size_t tablesize(size_t n) {
  // 8 elements get 8 buckets, 9 get 16.
  size_t size = 8;
  while (size < n)
    size <<= 1;
  return size;
}

// Row 2, column 3 gives "2,3". The slice points into buf, so it holds only until buf is written
// again; two ints, the comma and the final zero fit in 24 bytes.
DzSlice keyof(char *buf, size_t size, int a, int b) {
  int n = snprintf(buf, size, "%d,%d", a, b);
  return DzSlice(buf, (uint32_t)n);
}

}  // namespace

void array_combine(DzVariable &v, char primary, char secondary,
                   DzValueHolder &ep) {
  if (v.buckets == nullptr)
    return;
  std::vector<DzSortKey> keys;
  foreachelement(v, [&](DzArrayElement *e) {
    if (e->value.state == VS_NONE)
      return;
    // Every collected element needs a text here, since the output loop below reads only
    // value.text.
    formatcell(e->value, ep);
    DzSortKey k;
    k.text = e->key;
    // The sort moves only these small records; the item pointer leads back to the element for its
    // value.
    k.item = e;
    keys.push_back(k);
  });
  util_sort(keys.data(), keys.size(), SORT_ASCENDING, SORT_TEXT);
  std::string out;
  for (const DzSortKey &k : keys) {
    const DzArrayElement *e = static_cast<const DzArrayElement *>(k.item);
    // With primary "," and secondary ":", the elements a=1 and b=2 become "a:1,b:2"; without a
    // secondary they become "1,2".
    if (secondary != 0) {
      out.append(e->key, e->keylen);
      out.push_back(secondary);
    }
    out.append(e->value.text.ptr, e->value.text.len);
    out.push_back(primary);
  }
  if (!out.empty())
    out.pop_back();
  // The output is complete by now: the sort keys and texts point into the elements that this call
  // gives up.
  v.clear(true);
  v.setstring(DzSlice(out.data(), (uint32_t)out.size()));
}

void array_split(DzVariable &v, char primary, char secondary) {
  if (v.buckets != nullptr) {
    v.clear(true);
    return;
  }
  std::string text;
  v.closegap();
  if (v.cell.state == VS_STRING || v.cell.state == VS_BOTH) {
    text.assign(v.cell.text.ptr, v.cell.text.len);
  } else if (v.cell.state == VS_NUMBER) {
    // This holder takes no context from a caller, so the number is written in the holder's default
    // format.
    DzValueHolder tmp;
    tmp.setnumber(v.cell.number);
    tmp.numbertostring();
    text.assign(tmp.text.ptr, tmp.text.len);
  }
  if (text.empty())
    return;
  v.createtable(8);
  v.cell.state = VS_ARRAY;
  size_t start = 0;
  int n = 0;
  // An empty piece between two delimiters still makes an element, but a delimiter at the very end
  // does not: "a,,b" gives three elements and "a,b," gives two.
  while (start < text.size()) {
    size_t end = text.find(primary, start);
    if (end == std::string::npos)
      end = text.size();
    DzSlice piece(text.data() + start, (uint32_t)(end - start));
    DzSlice key, value;
    char number[16];
    n++;
    if (secondary != 0) {
      // Only the first secondary delimiter cuts: "x:y:z" gives key "x" and value "y:z". A piece
      // without one becomes a key with an empty value.
      const char *s = (const char *)memchr(piece.ptr, secondary, piece.len);
      if (s != nullptr) {
        key = DzSlice(piece.ptr, (uint32_t)(s - piece.ptr));
        value = DzSlice(s + 1, (uint32_t)(piece.end() - s - 1));
      } else {
        key = piece;
      }
    } else {
      key = DzSlice(number, (uint32_t)snprintf(number, sizeof number, "%d", n));
      value = piece;
    }
    DzArrayElement *e = v.lookupelement(key, true, true);
    settext(e->value, value);
    start = end + 1;
  }
  // The pieces were slices of the local copy, so the old text can go. Buffer, capacity and slice
  // are reset together, because settext would otherwise write into freed memory.
  util_freetext(v.cell.buffer);
  v.cell.buffer = nullptr;
  v.cell.capacity = 0;
  v.cell.text = DzSlice();
}

void array_intersect(DzVariable &v, const DzVariable &other) {
  if (v.buckets == nullptr)
    return;
  if (other.buckets == nullptr) {
    v.clear(true);
    return;
  }
  DzVariable &o = const_cast<DzVariable &>(other);  // lookups only
  bool removed = false;
  for (size_t i = 0; i < v.nbuckets; i++) {
    // pp is the link that leads to the current element. Keeping an element moves pp on to its next
    // link; dropping one leaves pp in place, as the link then leads to the following element.
    DzArrayElement **pp = &v.buckets[i];
    while (*pp != nullptr) {
      DzArrayElement *e = *pp;
      if (o.lookupelement(e->getkey(), false, false) != nullptr) {
        pp = &e->next;
        continue;
      }
      v.dropelement(pp);
      removed = true;
    }
  }
  if (removed) {
    // Losing an element can shrink the index ranges, so the known extents are discarded and marked
    // for recomputing; an emptied table has none to compute.
    v.extents.clear();
    v.dimensions = v.nelements != 0 ? EXT_STALE : EXT_FRESH;
  }
}

void array_unite(DzVariable &v, const DzVariable &other) {
  if (other.buckets == nullptr)
    return;
  // With no table here there are no keys to compare, so the other's whole table is copied.
  if (v.buckets == nullptr) {
    v.copyarray(other);
    v.cell.state = VS_ARRAY;
    return;
  }
  v.touch();
  foreachelement(other, [&](DzArrayElement *oe) {
    // An element already here wins over the other's with the same key, so uniting an array with
    // itself adds nothing.
    if (v.lookupelement(oe->getkey(), false, false) != nullptr)
      return;
    DzArrayElement *e = v.lookupelement(oe->getkey(), false, true);
    copycell(e->value, oe->value);
  });
}

// One element's operation; false after error 153 or 303.
static bool elementop(DzValueCell &c, double b, int opcode) {
  // errno must be 0 on entry, since a leftover value would count as this element's failure;
  // array_arithmetic clears it before its loops.
  double a = c.number, result;
  switch (opcode) {
  case O_TIMES:
    result = a * b;
    break;
  case O_OVER:
    result = a / b;
    break;
  case O_DIV:
    result = a / b;
    // Rounds towards zero: -7 div 2 goes from -3.5 to -3.
    if (std::isfinite(result) && errno == 0)
      result = result < 0.0 ? ceil(result) : floor(result);
    break;
  case O_MOD:
    result = a / b;
    // The remainder takes the sign of the left operand: -7 mod 2 is -1. The quotient is tested
    // first, so an operand of 0, or one so small that the quotient overflows, ends as an error
    // below.
    if (std::isfinite(result) && errno == 0)
      result = fmod(a, b);
    break;
  case O_MINUS:
    result = a - b;
    break;
  default:
    result = a + b;
    break;
  }
  if (!std::isfinite(result) || errno != 0) {
    errno = 0;
    // 5 / 0 records error 153; 1e308 * 10 records 303.
    Dzexecerrors.addexecerror(b == 0.0 ? EE_ARRAY_ZERO : EE_ARRAY_OVERFLOW, 0,
                              0);
    return false;
  }
  c.number = result;
  // Any text the cell had belongs to the old number, so the state drops to number only.
  c.state = VS_NUMBER;
  return true;
}

bool array_arithmetic(DzVariable &v, DzValueHolder &other, int opcode) {
  v.touch();
  errno = 0;
  if (other.state == VS_ARRAY) {
    // An operand array without elements changes nothing and counts as success.
    if (other.array == nullptr || other.array->buckets == nullptr)
      return true;
    DzVariable &o = *other.array;
    // The walk goes over the operand's elements: each needs a partner in v, while elements of v
    // that the operand lacks keep their values.
    for (size_t i = 0; i < o.nbuckets; i++)
      for (DzArrayElement *oe = o.buckets[i]; oe != nullptr; oe = oe->next) {
        DzArrayElement *e = v.lookupelement(oe->getkey(), false, false);
        if (e == nullptr || !DzVariable::elementtonumber(e) ||
            !DzVariable::elementtonumber(oe))
          return false;
        if (!elementop(e->value, oe->value.number, opcode))
          return false;
      }
    return true;
  }
  // The number is read without a conversion, so the caller must have made the holder numeric
  // beforehand.
  double n = other.number;
  for (size_t i = 0; i < v.nbuckets; i++)
    for (DzArrayElement *e = v.buckets[i]; e != nullptr; e = e->next) {
      if (!DzVariable::elementtonumber(e) || !elementop(e->value, n, opcode))
        return false;
    }
  return true;
}

bool array_aggregate(DzVariable &v, DzStatState &state) {
  for (size_t i = 0; i < v.nbuckets; i++)
    for (DzArrayElement *e = v.buckets[i]; e != nullptr; e = e->next) {
      if (!DzVariable::elementtonumber(e))
        return false;
      double x = e->value.number;
      // The first element sets both bounds whatever they held, so the values -5 and -2 give a
      // maximum of -2 and not the initial 0. The state is never reset here, so further calls add
      // to the same statistics.
      if (state.count == 0 || x < state.minimum)
        state.minimum = x;
      if (state.count == 0 || x > state.maximum)
        state.maximum = x;
      state.sum += x;
      state.sumsquares += x * x;
      state.count++;
    }
  return true;
}

// Whether the variable is a non-sparse array of two dimensions.
static bool ismatrix2(DzVariable &v) {
  if (v.buckets == nullptr)
    return false;
  // The extents may be stale after elements were removed, so they are recomputed before their
  // count is read.
  v.computeextents();
  return v.extents.size() == 2 && !v.issparse();
}

bool array_transpose(DzVariable &v, DzVariable &source) {
  if (!ismatrix2(source))
    return false;
  // The result grows in a table of its own, so v may be the source itself and stays unchanged when
  // a lookup fails.
  DzVariable t;
  t.createtable(tablesize(source.nelements));
  const DzExtent &rows = source.extents[0], &cols = source.extents[1];
  char key[32];
  // i runs over the source's columns and becomes the row of the result: the value at "1,3" moves
  // to "3,1".
  for (int i = cols.minimum; i <= cols.maximum; i++)
    for (int j = rows.minimum; j <= rows.maximum; j++) {
      DzArrayElement *from = source.lookupelement(keyof(key, sizeof key, j, i),
                                                  false, false);
      if (from == nullptr)
        return false;
      DzArrayElement *to = t.lookupelement(keyof(key, sizeof key, i, j), false,
                                           true);
      copycell(to->value, from->value);
    }
  v.takearray(t);
  v.cell.state = VS_ARRAY;
  return true;
}

bool array_matrixmultiply(DzVariable &v, DzVariable &a, DzVariable &b) {
  // Only the sizes are compared here. The loop below uses a's column indexes for b's rows as well,
  // so columns 1 to 2 against rows 0 to 1 pass this test but fail at the lookup of row 2.
  if (!ismatrix2(a) || !ismatrix2(b) || a.extentsize(1) != b.extentsize(0))
    return false;
  DzExtent ai = a.extents[0], ak = a.extents[1], bj = b.extents[1];
  DzVariable t;
  t.createtable(tablesize((size_t)a.extentsize(0) * b.extentsize(1)));
  char key[32];
  for (int i = ai.minimum; i <= ai.maximum; i++)
    for (int j = bj.minimum; j <= bj.maximum; j++) {
      double sum = 0.0;
      for (int k = ak.minimum; k <= ak.maximum; k++) {
        DzArrayElement *x = a.lookupelement(keyof(key, sizeof key, i, k), false,
                                            false);
        DzArrayElement *y = b.lookupelement(keyof(key, sizeof key, k, j), false,
                                            false);
        if (x == nullptr || y == nullptr || !DzVariable::elementtonumber(x) ||
            !DzVariable::elementtonumber(y))
          return false;
        // Row (1, 2) times column (3, 4) gives 1*3 + 2*4 = 11. fma rounds once for each step
        // instead of twice.
        sum = fma(x->value.number, y->value.number, sum);
      }
      DzArrayElement *e = t.lookupelement(keyof(key, sizeof key, i, j), false,
                                          true);
      e->value.number = sum;
      e->value.state = VS_NUMBER;
    }
  // v is replaced only after the last read of a and b, so it may be either of them.
  v.takearray(t);
  v.cell.state = VS_ARRAY;
  return true;
}

// Whether every index of a one-dimensional array's extents is the key of
// an element in its plain "%u" form. Extents drop fractions and read
// "01" as 1, so a walk by index could otherwise miss elements.
static bool indexeskeys(DzVariable &v) {
  char key[16];
  // Reads extents[0] unchecked; both callers first make sure that there is exactly one extent.
  for (uint32_t n = v.extents[0].minimum; n <= v.extents[0].maximum; n++)
    if (v.lookupelement(
            DzSlice(key, (uint32_t)snprintf(key, sizeof key, "%u", n)), false,
            false) == nullptr)
      return false;
  return true;
}

DzArrayElement *array_nextelement(DzVariable &v, uint32_t &index,
                                  DzArrayElement *prev, bool &ordered,
                                  DzValueHolder &ep) {
  DzArrayElement *e = nullptr;
  // The order is decided only on the first step, when index is 0 and there is no prev; changing it
  // midway would repeat or skip elements.
  if (ordered && index == 0 && prev == nullptr &&
      (v.extents.size() != 1 || !indexeskeys(v)))
    ordered = false;
  if (ordered) {
    // In an ordered walk index is the offset from the minimum: with extents 1 to 3, index 0 looks
    // up "1".
    uint32_t n = v.extents[0].minimum + index;
    if (n > v.extents[0].maximum)
      return nullptr;
    index++;
    char key[16];
    e = v.lookupelement(
        DzSlice(key, (uint32_t)snprintf(key, sizeof key, "%u", n)), false,
        false);
  } else {
    // In table order index is the next bucket to open. The rest of prev's chain comes first, so
    // prev must still be linked in the table.
    e = prev != nullptr ? prev->next : nullptr;
    while (e == nullptr && index < v.nbuckets)
      e = v.buckets[index++];
  }
  if (e != nullptr)
    formatcell(e->value, ep);
  return e;
}

void array_elementtexts(DzVariable &v, const DzValueHolder &ep,
                        std::string &texts, std::vector<size_t> &ends) {
  texts.clear();
  ends.clear();
  auto add = [&](const DzValueCell &c) {
    DzSlice text = c.text;
    // Declared outside the branch because text may point into this holder until it has been
    // appended.
    DzValueHolder tmp;
    if (c.state == VS_NUMBER) {
      tmp.copycontext(ep);
      tmp.setnumber(c.number);
      if (tmp.numbertostring())
        text = tmp.text;
    }
    if (text.len != 0)
      texts.append(text.ptr, text.len);
    // An empty text gets an end as well, which keeps ends in step with the elements: "ab", "" and
    // "c" give "abc" with ends 2, 2, 3.
    ends.push_back(texts.size());
  };
  if (v.buckets == nullptr)
    return;
  ends.reserve(v.nelements);
  // The same test as in array_nextelement chooses between index order and table order, so both
  // walks agree.
  if (v.ismatrix() && v.extents.size() == 1 && indexeskeys(v)) {
    char key[16];
    for (uint32_t n = v.extents[0].minimum; n <= v.extents[0].maximum; n++) {
      DzArrayElement *e = v.lookupelement(
          DzSlice(key, (uint32_t)snprintf(key, sizeof key, "%u", n)), false,
          false);
      if (e == nullptr)
        return;
      add(e->value);
    }
    return;
  }
  foreachelement(v, [&](DzArrayElement *e) { add(e->value); });
}
