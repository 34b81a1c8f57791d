#include "interpreter/textindex.h"

#include <algorithm>

#include "interpreter/util_count.h"

namespace {
const int INDEX_SLOTS = 4;
}  // namespace

// indexes: the indexes kept, enough for a line and an item index of two
// variables at once; finds: the count of looks, which tells the oldest
// slot. A stamp is never given out twice, so an index of a variable that
// has changed or gone can match nothing; its slot is reused. Kept by
// resets, as the stamps are.
#define TEXTINDEX_PRIVATE(V, O, K)                                             \
  K(DzType<DzTextIndex[INDEX_SLOTS]>, indexes, {})                             \
  K(uint64_t, finds, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(textindex, DZ_TEXTINDEX_GLOBALS,
                               TEXTINDEX_PRIVATE, nullptr)

const char *util_skip_bytes(const char *p, const char *e, char d, uint64_t k,
                            uint64_t &found) {
  found = 0;
  // Whole blocks are counted as a plain loop, which the compiler turns
  // into vector compares.
  while (e - p >= 64) {
    unsigned block = 0;
    for (int i = 0; i < 64; i++)
      block += p[i] == d;
    if (found + block >= k)
      break;
    found += block;
    p += 64;
  }
  for (; p < e; p++)
    if (*p == d && ++found == k)
      return p + 1;
  return nullptr;
}

DzTextIndex &DzTextIndex::find(const void *key, uint64_t stamp,
                               const char *text, uint32_t length,
                               char delimiter) {
  DzTextIndex *oldest = &indexes[0];
  finds++;
  for (DzTextIndex &x : indexes) {
    if (x.key == key && x.stamp == stamp && x.text == text &&
        x.length == length && x.delimiter == delimiter) {
      x.used = finds;
      return x;
    }
    if (x.used < oldest->used)
      oldest = &x;
  }
  DzTextIndex &x = *oldest;
  x.key = key;
  x.stamp = stamp;
  x.text = text;
  x.length = length;
  x.delimiter = delimiter;
  x.marks.clear();
  x.complete = false;
  x.delimiters = x.noted = -1;
  x.tail = 0;
  x.used = finds;
  return x;
}

void DzTextIndex::extend() {
  const char *from = marks.empty() ? text : text + marks.back();
  uint64_t f;
  const char *past = util_skip_bytes(from, text + length, delimiter, STRIDE, f);
  if (past == nullptr) {
    complete = true;
    Dzcountedtext = key;  // the index now knows its count
    tail = f;
  } else {
    marks.push_back((uint32_t)(past - text));
  }
}

const char *DzTextIndex::skip(uint64_t s, uint64_t &found) {
  uint64_t m = s / STRIDE;  // marks at or before delimiter s
  while (marks.size() < m && !complete)
    extend();
  if (marks.size() < m) {
    found = (uint64_t)marks.size() * STRIDE + tail;
    return nullptr;
  }
  const char *from = m == 0 ? text : text + marks[m - 1];
  uint64_t base = m * STRIDE;
  if (s == base) {
    found = s;
    return from;
  }
  uint64_t f;
  const char *past = util_skip_bytes(from, text + length, delimiter, s - base,
                                     f);
  found = base + f;
  return past;
}

int64_t DzTextIndex::counted() const {
  return complete ? (int64_t)(marks.size() * STRIDE + tail) : delimiters;
}

uint64_t DzTextIndex::units() {
  while (counted() < 0)
    extend();
  uint64_t n = (uint64_t)counted();
  if (length > 0 && text[length - 1] == delimiter)
    n--;
  return n + 1;
}

int64_t DzTextIndex::knownunits(const void *key, uint64_t stamp,
                                uint32_t length, char d, bool lastisd) {
  for (DzTextIndex &x : indexes) {
    if (x.key != key || x.stamp != stamp || x.length != length ||
        x.delimiter != d || x.counted() < 0)
      continue;
    return x.counted() + 1 - (length > 0 && lastisd ? 1 : 0);
  }
  return -1;
}

void DzTextIndex::drop() {
  key = nullptr;
  used = 0;
  delimiters = noted = -1;
  std::vector<uint32_t>().swap(marks);
}

void DzTextIndex::cut(uint32_t first, uint64_t newstamp, const char *newtext,
                      uint32_t newlength) {
  // a mark just past a delimiter before first stays true
  marks.erase(std::upper_bound(marks.begin(), marks.end(), first), marks.end());
  complete = false;
  delimiters = -1;
  tail = 0;
  stamp = newstamp;
  text = newtext;
  length = newlength;
}

void DzTextIndex::appended(const void *key, uint64_t oldstamp, uint32_t was,
                           uint64_t newstamp, const char *text,
                           uint32_t length) {
  for (DzTextIndex &x : indexes) {
    if (x.key != key)
      continue;
    int64_t count = x.counted();
    if (x.stamp != oldstamp || x.length != was || count < 0) {
      x.drop();
      continue;
    }
    count += (int64_t)util_count_byte(text + was, text + length, x.delimiter);
    x.cut(was, newstamp, text, length);
    x.delimiters = count;
    x.noted = -1;
  }
}

void DzTextIndex::noteedit(const void *key, uint64_t stamp, uint32_t length,
                           uint32_t first, uint32_t end, DzSlice s,
                           DzCountIn removed, const void *context) {
  if (first > end || end > length)
    return;
  for (DzTextIndex &x : indexes) {
    if (x.key != key || x.stamp != stamp || x.counted() < 0)
      continue;
    uint64_t put = util_count_byte(s.ptr, s.ptr + s.len, x.delimiter);
    x.noted = x.counted() + (int64_t)put -
              (int64_t)removed(context, x.delimiter);
    x.notedfirst = first;
    x.notedlength = length - (end - first) + s.len;
  }
}

void DzTextIndex::edited(const void *key, uint64_t oldstamp, uint32_t first,
                         uint64_t newstamp, const char *text, uint32_t length) {
  for (DzTextIndex &x : indexes) {
    if (x.key != key)
      continue;
    if (x.stamp != oldstamp) {
      x.drop();
      continue;
    }
    // the count noted for this very edit (its place and the length it
    // leaves), else none
    int64_t count = x.noted >= 0 && x.notedfirst == first &&
                            x.notedlength == length
                        ? x.noted
                        : -1;
    x.cut(first, newstamp, text, length);
    x.delimiters = count;
    x.noted = -1;
    if (count >= 0)
      Dzcountedtext = key;
  }
}

bool DzTextIndex::overwritten(const DzVariable *v, uint64_t oldstamp,
                              uint32_t first, uint64_t newstamp,
                              const char *text, char kept) {
  // a loop writing units back keeps its index whole, without a frame
  for (DzTextIndex &x : indexes) {
    if (x.key != v)
      continue;
    if (x.stamp != oldstamp || x.delimiter != kept)
      return keepoverwritten(v, oldstamp, first, newstamp, text, kept);
    x.stamp = newstamp;
    x.text = text;
  }
  return true;
}

bool DzTextIndex::keepoverwritten(const DzVariable *v, uint64_t oldstamp,
                                  uint32_t first, uint64_t newstamp,
                                  const char *text, char kept) {
  for (DzTextIndex &x : indexes) {
    // newstamp is new: an index under it was kept whole above
    if (x.key != v || x.stamp == newstamp)
      continue;
    if (x.stamp != oldstamp) {
      x.drop();
    } else if (x.delimiter == kept) {
      // every delimiter is where it was: the marks, and the count once
      // complete, stay true
      x.stamp = newstamp;
      x.text = text;
    } else {
      x.cut(first, newstamp, text, x.length);
    }
  }
  return true;
}
