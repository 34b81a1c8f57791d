#include "interpreter/variable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/scrambler.h"
#include "interpreter/services.h"
#include "interpreter/streamio.h"
#include "interpreter/textindex.h"
#include "interpreter/util.h"
#include "interpreter/util_count.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/streams.h"

DZ_GLOBALS_DEFINE(variable, DZ_VARIABLE_GLOBALS, nullptr)

namespace {

// Empty texts point here, never at nullptr, so that copies of them are safe.
const char kempty[] = "";

const uint32_t REC_SCRAMBLED = 0x80000000u;
const uint32_t REC_WIDE = 0x40000000u;
const uint32_t REC_COUNT = 0x3FFFFFFFu;
const size_t REC_MAX_KEY = 254;  // the key length byte counts the NUL too
// Above this the append growth stops doubling and grows by half instead.
const size_t GROW_DOUBLE_LIMIT = 262140;
// From this length a text that a holder owns moves into a variable rather
// than being copied (shorter ones are copied: the holder keeps its buffer
// for the next value).
const size_t MOVE_MIN = 65536;

DzSlice emptyslice() { return DzSlice(kempty, 0); }

void copybytes(char *dest, const char *src, size_t n) {
  if (n != 0)
    memmove(dest, src, n);
}

// copybytes for the short texts of loops (a character, a number's text,
// a state name, an item of a list of numbers), without a library call;
// src and dest may overlap.
static inline void copyshort(char *dest, const char *src, size_t n) {
  if (n >= 8 && n <= 16)
    var_copytwo<uint64_t>(dest, src, n);
  else if (n >= 1 && n < 8)
    var_copyfew(dest, src, n);
  else if (n != 0)
    copybytes(dest, src, n);
}

bool sameletters(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (util_lower((unsigned char)a[i]) != util_lower((unsigned char)b[i]))
      return false;
  return true;
}

bool keymatches(const DzArrayElement *e, DzSlice key, uint32_t h,
                bool casesensitive) {
  if (e->hash != h || e->keylen != key.len)
    return false;
  if (key.len == 0)
    return true;
  return casesensitive ? memcmp(e->key, key.ptr, key.len) == 0
                       : sameletters(e->key, key.ptr, key.len);
}

// The key an element operation uses: the holder's text, a number formatted
// first; other states give the empty key.
DzSlice holderkey(DzValueHolder &h) {
  if (h.state == VS_NUMBER)
    h.numbertostring();
  if (h.state == VS_STRING || h.state == VS_BOTH)
    return h.text.ptr ? h.text : emptyslice();
  return emptyslice();
}

// The text of the number by the numberFormat of ctx (a fresh holder has
// the default one). Borrowed from tmp.
DzSlice formatnumber(DzValueHolder &tmp, const DzValueHolder *ctx, double n) {
  if (ctx)
    tmp.copycontext(*ctx);
  tmp.setnumber(n);
  if (!tmp.numbertostring())
    return emptyslice();
  return tmp.text;
}

// Stores a copy of s as the cell's text, reusing the buffer when large
// enough, else allocating exactly the length. s may lie in the buffer.
void cellsettext(DzValueCell &c, DzSlice s) {
  if (s.len != 0 && (c.buffer == nullptr || c.capacity < s.len)) {
    char *nb = util_newtext(s.len);
    copybytes(nb, s.ptr, s.len);
    util_freetext(c.buffer);
    c.buffer = nb;
    c.capacity = s.len;
  } else if (s.len != 0) {
    copybytes(c.buffer, s.ptr, s.len);
  }
  c.text = DzSlice(c.buffer ? c.buffer : kempty, s.len);
}

// Fetches a plain cell into the holder; texts are borrowed from the cell.
void fetchcell(DzValueHolder &h, const DzValueCell &c) {
  DzSlice text = c.text.ptr ? c.text : emptyslice();
  switch (c.state) {
  case VS_STRING:
    h.setstring(text);
    break;
  case VS_NUMBER:
    h.setnumber(c.number);
    break;
  case VS_BOTH:
    h.setstring(text);
    h.number = c.number;
    h.state = VS_BOTH;
    break;
  default:
    h.setstring(emptyslice());
    h.number = 0.0;
    h.state = VS_BOTH;
    break;
  }
}

// Names of the "$" environment mirror: "$" and a second character that is
// not a digit; the rest of the name, in UTF-8, is the environment variable.
bool envname(DzSlice name, std::string &rest) {
  if (name.len < 2 || name.ptr[0] != '$' || isdigit((unsigned char)name.ptr[1]))
    return false;
  rest = sys_macromantoutf8(std::string_view(name.ptr + 1, name.len - 1));
  return rest.find('\0') == std::string::npos;
}

}  // namespace

// ---- Elements ----

DzArrayElement *DzArrayElement::create(DzSlice key, uint32_t hash) {
  void *block = ::operator new(sizeof(DzArrayElement) + key.len + 1);
  DzArrayElement *e = new (block) DzArrayElement();
  e->key = reinterpret_cast<char *>(e + 1);
  copybytes(e->key, key.ptr, key.len);
  e->key[key.len] = '\0';
  e->keylen = key.len;
  e->hash = hash;
  e->value.text = emptyslice();
  return e;
}

void DzArrayElement::destroy(DzArrayElement *e) {
  util_freetext(e->value.buffer);
  e->~DzArrayElement();
  ::operator delete(e);
}

// ---- Life cycle ----

DzVariable::DzVariable() { cell.text = emptyslice(); }

DzVariable::DzVariable(DzSlice n, bool copy) {
  cell.text = emptyslice();
  if (copy)
    setname(n);
  else
    borrowname(n);
}

DzVariable::DzVariable(const DzVariable &other) {
  if (other.ownedname)
    setname(other.name);
  else
    borrowname(other.name);
  cell.state = other.cell.state;
  cell.number = other.cell.number;
  cell.text = emptyslice();
  copyarray(other);
}

DzVariable::~DzVariable() {
  clear(true);
  delete[] ownedname;
}

void DzVariable::setname(DzSlice n) {
  char *copy = new char[n.len + 1];
  copybytes(copy, n.ptr, n.len);
  copy[n.len] = '\0';
  delete[] ownedname;
  ownedname = copy;
  borrowname(DzSlice(copy, n.len));
}

// ---- Hash table ----

uint32_t DzVariable::hash(DzSlice key) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < key.len; i++) {
    unsigned char b = (unsigned char)key.ptr[i];
    int c = b < 128 ? (int)util_lower(b) : (int)(signed char)b;
    h = h * 9u + (uint32_t)c;
  }
  return h;
}

void DzVariable::freetable() {
  if (buckets) {
    for (size_t i = 0; i < nbuckets; i++) {
      DzArrayElement *e = buckets[i];
      while (e) {
        DzArrayElement *n = e->next;
        DzArrayElement::destroy(e);
        e = n;
      }
    }
    delete[] buckets;
  }
  buckets = nullptr;
  nbuckets = 0;
  nelements = 0;
  keybytes = 0;
  oddkeys = 0;
  oddknown = false;
  delete[] numbered;
  numbered = nullptr;
  nnumbered = 0;
}

void DzVariable::dropextents(uint8_t dims) {
  extents.clear();
  dimensions = dims;
}

void DzVariable::createtable(size_t n) {
  touch();
  freetable();
  size_t size = 1;
  while (size < n)
    size <<= 1;
  buckets = new DzArrayElement *[size]();
  nbuckets = size;
  dropextents(EXT_FRESH);
}

void DzVariable::growtable() {
  size_t newsize = nbuckets * 2;
  DzArrayElement **nb = new DzArrayElement *[newsize]();
  for (size_t i = 0; i < nbuckets; i++) {
    DzArrayElement *e = buckets[i];
    while (e) {
      DzArrayElement *n = e->next;
      size_t b = e->hash & (newsize - 1);
      e->next = nb[b];
      nb[b] = e;
      e = n;
    }
  }
  delete[] buckets;
  buckets = nb;
  nbuckets = newsize;
}

// The walk of findelement, inline in lookupelement: every element read
// and store comes there.
static inline DzArrayElement *chainfind(DzArrayElement *const *buckets,
                                        size_t nbuckets, DzSlice key,
                                        uint32_t h, bool casesensitive) {
  for (DzArrayElement *e = buckets[h & (nbuckets - 1)]; e; e = e->next)
    if (keymatches(e, key, h, casesensitive))
      return e;
  return nullptr;
}

DzArrayElement *DzVariable::findelement(DzSlice key, uint32_t h,
                                        bool casesensitive) const {
  return chainfind(buckets, nbuckets, key, h, casesensitive);
}

DzArrayElement *DzVariable::findnumber(uint32_t k) {
  if (buckets == nullptr)
    return nullptr;
  DzNumberKey key(k);
  DzArrayElement *e = chainfind(buckets, nbuckets, key.text(), key.hash, true);
  if (e == nullptr)
    return nullptr;
  if (k >= nnumbered) {
    // the slots grow by half again at least, never past twice the
    // elements (plus a few): a sparse key is found in the table alone
    uint64_t limit = 2 * (uint64_t)nelements + 64;
    if (k >= limit)
      return e;
    uint64_t n = (uint64_t)nnumbered + nnumbered / 2;
    if (n <= k)
      n = (uint64_t)k + 1;
    if (n > limit)
      n = limit;
    auto *slots = new DzArrayElement *[n]();
    if (nnumbered != 0)
      memcpy(slots, numbered, nnumbered * sizeof *slots);
    delete[] numbered;
    numbered = slots;
    nnumbered = (uint32_t)n;
  }
  numbered[k] = e;
  return e;
}

void DzVariable::dropelement(DzArrayElement **link) {
  DzArrayElement *e = *link;
  *link = e->next;
  touch();
  keybytes -= (size_t)e->keylen + 1;
  if (oddknown)
    oddkeys -= oddkey(e->key, e->keylen);
  nelements--;
  // a slot names only an element keyed by the digits of its number
  uint64_t k = 0;
  bool digits = e->keylen != 0 && e->keylen <= 10 &&
                (e->key[0] != '0' || e->keylen == 1);
  for (uint32_t i = 0; digits && i < e->keylen; i++) {
    digits = e->key[i] >= '0' && e->key[i] <= '9';
    k = k * 10 + (uint64_t)(e->key[i] - '0');
  }
  if (digits && k < nnumbered && numbered[k] == e)
    numbered[k] = nullptr;
  DzArrayElement::destroy(e);
}

DzArrayElement *DzVariable::addelement(DzSlice key, uint32_t h) {
  if (nelements > nbuckets)
    growtable();
  nelements++;
  DzArrayElement *e = DzArrayElement::create(key, h);
  size_t b = h & (nbuckets - 1);
  e->next = buckets[b];
  buckets[b] = e;
  updateextents(key);
  keybytes += (size_t)key.len + 1;
  if (oddknown)
    oddkeys += oddkey(key.ptr, key.len);
  return e;
}

DzArrayElement *DzVariable::lookupelement(DzSlice key, bool casesensitive,
                                          bool create) {
  if (buckets == nullptr)
    return nullptr;
  if (key.ptr == nullptr)
    key = emptyslice();
  uint32_t h = hash(key);
  DzArrayElement *e = chainfind(buckets, nbuckets, key, h, casesensitive);
  if (e != nullptr || !create)
    return e;
  return addelement(key, h);
}

void DzVariable::takearray(DzVariable &other) {
  touch();
  if (&other == this)
    return;
  clear(true);
  buckets = other.buckets;
  nbuckets = other.nbuckets;
  nelements = other.nelements;
  keybytes = other.keybytes;
  oddkeys = other.oddkeys;
  oddknown = other.oddknown;
  numbered = other.numbered;
  nnumbered = other.nnumbered;
  dimensions = other.dimensions;
  extents.swap(other.extents);
  other.buckets = nullptr;
  other.nbuckets = 0;
  other.nelements = 0;
  other.keybytes = 0;
  other.oddkeys = 0;
  other.oddknown = false;
  other.numbered = nullptr;
  other.nnumbered = 0;
  other.dropextents(EXT_FRESH);
}

int DzVariable::copyarray(const DzVariable &other) {
  touch();
  if (&other == this)
    return 1;
  freetable();
  dropextents(EXT_FRESH);
  if (other.buckets == nullptr)
    return 1;
  buckets = new DzArrayElement *[other.nbuckets]();
  nbuckets = other.nbuckets;
  for (size_t i = 0; i < nbuckets; i++) {
    DzArrayElement **tail = &buckets[i];
    for (const DzArrayElement *s = other.buckets[i]; s; s = s->next) {
      DzArrayElement *e = DzArrayElement::create(s->getkey(), s->hash);
      e->value.state = s->value.state;
      e->value.number = s->value.number;
      cellsettext(e->value, s->value.text);
      *tail = e;
      tail = &e->next;
    }
  }
  nelements = other.nelements;
  keybytes = other.keybytes;
  oddkeys = other.oddkeys;
  oddknown = other.oddknown;
  dimensions = other.dimensions;
  extents = other.extents;
  return 1;
}

// ---- The gap of chunk edits ----

void DzVariable::closegapslow() {
  if (gapstamp == stamp && gapsize != 0) {
    char *b = cell.buffer;
    memmove(b + gapat, b + gapat + gapsize, cell.text.len - gapat);
  }
  gapsize = 0;
  gapstamp = 0;
}

void DzVariable::movegap(uint32_t p) {
  char *b = cell.buffer;
  // a step of a few bytes (edits walking the text up or down): a byte
  // loop costs less than the calls
  if (p > gapat && p - gapat <= 16) {
    for (char *q = b + gapat, *e = b + p; q < e; q++) {
      *q = q[gapsize];
      gapunits += *q == gapdelim;
    }
  } else if (p < gapat && gapat - p <= 16) {
    for (char *q = b + gapat, *e = b + p; q > e;) {
      q--;
      q[gapsize] = *q;
      gapunits -= *q == gapdelim;
    }
  } else if (p < gapat) {
    memmove(b + p + gapsize, b + p, gapat - p);
    gapunits -= util_count_byte(b + p + gapsize, b + gapat + gapsize, gapdelim);
  } else if (p > gapat) {
    memmove(b + gapat, b + gapat + gapsize, p - gapat);
    gapunits += util_count_byte(b + gapat, b + p, gapdelim);
  }
  gapat = p;
}

void DzVariable::opengap(uint32_t start, char delim, uint64_t units) {
  uint32_t len = cell.text.len;
  if (!gapopen()) {
    // the gap opens as the room behind the text, moved to start
    size_t room = cell.capacity - len;
    gapat = len;
    gapsize = (uint32_t)(room > UINT32_MAX ? UINT32_MAX : room);
    gapdelim = delim;
    gapunits = units +
               util_count_byte(cell.buffer + start, cell.buffer + len, delim);
  }
  movegap(start);
}

void DzVariable::growgap(uint32_t len, uint32_t more) {
  // the buffer grows by half; the rest moves to its new end
  size_t need = (size_t)len + more;
  size_t cap = need + need / 2 + 64;
  size_t tail = len - gapat;
  char *b = util_resizetext(cell.buffer, cap);
  memmove(b + cap - tail, b + gapat + gapsize, tail);
  cell.buffer = b;
  cell.capacity = cap;
  gapsize = (uint32_t)(cap - len);
}

void DzVariable::gapedit(uint32_t start, uint32_t end, DzSlice s, char delim,
                         uint64_t units) {
  opengap(start, delim, units);
  // the range lies just behind the gap: the gap swallows it
  gapsize += end - start;
  uint32_t len = cell.text.len - (end - start);
  if (s.len >= gapsize)
    growgap(len, s.len);
  copyshort(cell.buffer + gapat, s.ptr, s.len);
  gapat += s.len;
  gapsize -= s.len;
  if (s.len > 16) {
    gapunits += util_count_byte(s.ptr, s.ptr + s.len, delim);
  } else {
    for (uint32_t i = 0; i < s.len; i++)
      gapunits += s.ptr[i] == delim;
  }
  cell.text = DzSlice(cell.buffer, len + s.len);
  cell.state = VS_STRING;
  touch();
  gapstamp = stamp;
}

void DzVariable::gapprepend(DzSlice s, char delim) {
  if (gapat != 0 || !gapopen())
    opengap(0, delim, 0);
  uint32_t len = cell.text.len;
  if (s.len >= gapsize)
    growgap(len, s.len);
  // s goes at the gap's end: the gap stays before it, with no delimiter
  // before the gap to count
  gapsize -= s.len;
  if (s.len != 0)
    memcpy(cell.buffer + gapsize, s.ptr, s.len);
  cell.text = DzSlice(cell.buffer, len + s.len);
  cell.state = VS_STRING;
  touch();
  gapstamp = stamp;
}

// Writes s over the text from start on where the gap at g (of gapsize
// bytes) cuts that range: s is copied first, as the first part may cover
// it. Apart, so that the common write on one side builds no copy.
[[gnu::noinline]] static void overwriteacross(char *buffer, uint32_t g,
                                              uint32_t gapsize, uint32_t start,
                                              DzSlice s) {
  std::string copy(s.ptr, s.len);
  uint32_t before = g - start;
  memcpy(buffer + start, copy.data(), before);
  memcpy(buffer + g + gapsize, copy.data() + before, s.len - before);
}

void DzVariable::overwritelong(uint32_t start, DzSlice s) {
  bool gapped = gapopen();
  uint32_t g = gapped ? gapat : cell.text.len;
  if (start + s.len <= g || start >= g) {
    // on one side of the gap: one move, wherever s lies
    copyshort(cell.buffer + start + (start >= g ? gapsize : 0), s.ptr, s.len);
  } else {
    overwriteacross(cell.buffer, g, gapsize, start, s);
  }
  cell.state = VS_STRING;
  touch();
  if (gapped)
    gapstamp = stamp;
}

// ---- Plain values ----

void DzVariable::clear(bool freebuffer) {
  touch();
  cell.state = VS_NONE;
  if (freebuffer) {
    util_freetext(cell.buffer);
    cell.buffer = nullptr;
    cell.capacity = 0;
  }
  cell.text = DzSlice(cell.buffer ? cell.buffer : kempty, 0);
  if (buckets != nullptr)
    freetable();
  if (dimensions != EXT_FRESH || !extents.empty())
    dropextents(EXT_FRESH);
}

void DzVariable::setstring(DzSlice s) {
  touch();
  freetable();
  dropextents(EXT_FRESH);
  cellsettext(cell, s);
  cell.state = VS_STRING;
}

void DzVariable::setnumber(double n) {
  clear(true);
  cell.number = n;
  cell.state = VS_NUMBER;
}

// ---- Store, fetch, delete ----

void DzVariable::setplain(uint32_t state, DzSlice text, double number) {
  touch();
  if (state == VS_STRING || state == VS_BOTH)
    cellsettext(cell, text);
  if (state != VS_STRING)
    cell.number = number;
  cell.state = state;
}

void DzVariable::freebuffer() {
  util_freetext(cell.buffer);
  cell.buffer = nullptr;
  cell.capacity = 0;
}

bool DzVariable::settextplain(DzSlice s, uint32_t state, double number) {
  if (!textstorable(s.len))
    return false;
  copyshort(cell.buffer, s.ptr, s.len);
  textstored(s.len, state, number);
  return true;
}

// appendtextplain's bytes: s lies before the end of the text when it lies
// in the buffer, so the bytes copied and the bytes written never overlap.
inline void DzVariable::appendbytes(DzSlice s) {
  copyshort(cell.buffer + cell.text.len, s.ptr, s.len);
  cell.text.len += s.len;
  touch();
}

bool DzVariable::appendtextplain(DzSlice s) {
  if (cell.state != VS_STRING || cell.buffer == nullptr ||
      cell.text.ptr != cell.buffer || gapsize != 0 ||
      (uint64_t)cell.text.len + s.len > cell.capacity || buckets != nullptr ||
      special || dbg_watching())
    return false;
  if (DzTextIndex::maycount(this))
    return appendcounted(s);
  appendbytes(s);
  return true;
}

// appendtextplain's append for a text whose index knows its count: the
// index keeps it, and its marks, past the end.
bool DzVariable::appendcounted(DzSlice s) {
  uint32_t was = cell.text.len;
  uint64_t old = stamp;
  appendbytes(s);
  DzTextIndex::appended(this, old, was, stamp, cell.text.ptr, cell.text.len);
  return true;
}

int DzVariable::set(DzValueHolder &h, DzSlice key, bool element, bool watch,
                    bool append) {
  // A text appended to a text with room to spare ("put c after out").
  if (append && !element && (h.state == VS_STRING || h.state == VS_BOTH) &&
      appendtextplain(h.text.ptr != nullptr ? h.text : emptyslice()))
    return 1;
  // Fast path: a number or a short text stored into a plain variable
  // (loop counters, sums, parameters). What setslow would do comes down
  // to the cell when no array, environment mirror, message box or watch
  // is involved.
  if (element || append || cell.state == VS_ARRAY || buckets != nullptr ||
      h.state < VS_STRING || h.state > VS_BOTH || special ||
      (watch && dbg_watching()))
    return setslow(h, key, element, watch, append);
  if (h.state != VS_NUMBER) {
    DzSlice src = h.text.ptr != nullptr ? h.text : emptyslice();
    if (src.len > cell.capacity || src.len >= MOVE_MIN ||
        cell.buffer == nullptr)
      return setslow(h, key, element, watch, append);
    copyshort(cell.buffer, src.ptr, src.len);
    cell.text = DzSlice(cell.buffer, src.len);
  }
  touch();
  if (h.state != VS_STRING)
    cell.number = h.number;
  cell.state = (uint32_t)h.state;
  return 1;
}

namespace {

// Stores the holder's text into the cell, after the cell's text when
// appending: a large text the holder owns moves into the cell, a buffer
// with room is written in place, else a larger one is made (growing
// geometrically for appends). False when the text would pass 4 GB.
bool storetext(DzValueCell &target, DzValueHolder &h, bool append) {
  bool hastext = (h.state == VS_STRING || h.state == VS_BOTH) && h.text.ptr;
  DzSlice src = hastext ? h.text : emptyslice();
  bool appending = append && target.state != VS_NONE;
  size_t oldlen = appending ? target.text.len : 0;
  size_t need = oldlen + src.len;
  if (need > UINT32_MAX)
    return false;
  if (!appending && src.len >= MOVE_MIN && h.buffer != nullptr &&
      src.ptr == h.buffer) {
    // A large text the holder owns moves into the variable, which
    // would otherwise hold it twice for a moment; the holder then
    // borrows it from the variable.
    util_freetext(target.buffer);
    target.buffer = h.buffer;
    target.capacity = h.capacity;
    h.buffer = nullptr;
    h.capacity = 0;
  } else if (target.buffer && target.capacity >= need) {
    copybytes(target.buffer + oldlen, src.ptr, src.len);
  } else {
    size_t cap = (need + 16) & ~(size_t)15;
    if (append && target.buffer) {
      // Doubling, by at most 262140 bytes while small; beyond that by
      // half the size, so that long runs of appends stay linear.
      size_t step = cap < GROW_DOUBLE_LIMIT ? cap : GROW_DOUBLE_LIMIT;
      if (step < cap / 2)
        step = cap / 2;
      cap += step;
    }
    bool srcinside = target.buffer != nullptr && src.ptr >= target.buffer &&
                     src.ptr < target.buffer + target.capacity;
    if (appending && target.buffer != nullptr &&
        target.text.ptr == target.buffer && !srcinside) {
      // the old text stays at the start: the buffer grows in place
      target.buffer = util_resizetext(target.buffer, cap);
      copybytes(target.buffer + oldlen, src.ptr, src.len);
    } else {
      char *nb = util_newtext(cap);
      copybytes(nb, target.text.ptr, oldlen);
      copybytes(nb + oldlen, src.ptr, src.len);
      util_freetext(target.buffer);  // after the copy: src may lie in it
      target.buffer = nb;
    }
    target.capacity = cap;
  }
  target.text = DzSlice(target.buffer, (uint32_t)need);
  return true;
}

// Sets the environment variable a $ variable mirrors to the cell's value
// (UTF-8, cut at a NUL byte); a number in the cell gets its text first.
// Not in secure mode: there the script's value stays its own, so it can
// steer neither a library of the process nor a program it starts.
void mirrorenv(const std::string &envvar, DzValueCell &cell,
               const DzValueHolder &h) {
  if (Dzsecuremode)
    return;
  if (cell.state == VS_NUMBER) {
    DzValueHolder tmp;
    cellsettext(cell, formatnumber(tmp, &h, cell.number));
    cell.state = VS_BOTH;
  }
  std::string value;
  if (cell.state == VS_STRING || cell.state == VS_BOTH)
    value = sys_macromantoutf8(std::string_view(cell.text.ptr, cell.text.len));
  setenv(envvar.c_str(), value.c_str(), 1);
}

}  // namespace

int DzVariable::setslow(DzValueHolder &h, DzSlice key, bool element, bool watch,
                        bool append) {
  closegap();  // an append keeps the old text
  touch();
  if (h.state == VS_ARRAY)
    return setarray(h, element);

  bool dollar = name.len > 0 && name.ptr[0] == '$';
  bool ismsg = name.len == 3 && sameletters(name.ptr, "msg", 3);
  DzValueCell *target = &cell;
  if (element && !dollar) {
    if (buckets == nullptr)
      createtable(8);
    target = &lookupelement(key, h.casesensitive, true)->value;
    cell.state = VS_ARRAY;
  } else if (cell.state == VS_ARRAY) {
    // The array's own text is stale: the cell counts as empty.
    cell.state = VS_NONE;
    cell.text = DzSlice(cell.buffer ? cell.buffer : kempty, 0);
  }

  uint32_t newstate = (uint32_t)h.state;
  if (append) {
    if (target->state == VS_NUMBER) {
      DzValueHolder tmp;
      cellsettext(*target, formatnumber(tmp, &h, target->number));
      target->state = VS_BOTH;
    }
    if (h.state == VS_NUMBER)
      h.numbertostring();
    newstate = VS_STRING;
  }
  if (newstate == VS_NUMBER || newstate == VS_BOTH)
    target->number = h.number;
  if ((newstate == VS_STRING || newstate == VS_BOTH) &&
      !storetext(*target, h, append))
    return 0;
  target->state = newstate;
  // A plain value stored into the variable itself drops its array; only
  // now, as the value may have come from one of its elements.
  if (target == &cell && buckets) {
    freetable();
    dropextents(EXT_FRESH);
  }

  std::string envvar;
  if (dollar && envname(name, envvar))
    mirrorenv(envvar, cell, h);
  if (ismsg) {
    if (append)
      fetchcell(h, *target);
    Dzdebuggerservice->showmessage(h);
  }
  if (watch && dbg_watching()) {
    if (append)
      fetchcell(h, *target);
    Dzdebuggerservice->watchreport(h, *this);
  }
  return 1;
}

int DzVariable::setarray(DzValueHolder &h, bool element) {
  if (element) {
    Dzexecerrors.addexecerror(EE_ARRAY_INTO_ELEMENT, 0, 0);
    return 0;
  }
  if (h.array != this) {
    clear(true);
    if (h.array)
      copyarray(*h.array);
    cell.state = VS_ARRAY;
  }
  return 1;
}

void DzVariable::fetchelement(DzValueHolder &h, const DzArrayElement *e) {
  if (e)
    fetchcell(h, e->value);
  else
    fetchcell(h, DzValueCell());
}

bool DzVariable::setelementplain(DzArrayElement *e, DzValueHolder &h) {
  if (h.state < VS_STRING || h.state > VS_BOTH || cell.state != VS_ARRAY ||
      special || dbg_watching())
    return false;
  closegap();
  touch();
  DzValueCell &c = e->value;
  if (h.state != VS_STRING)
    c.number = h.number;
  // a text short of 4 GB, replacing: the store cannot fail
  if (h.state != VS_NUMBER)
    storetext(c, h, false);
  c.state = (uint32_t)h.state;
  return true;
}

const DzArrayElement *DzVariable::fetchkeyed(DzValueHolder &h) {
  DzSlice key = holderkey(h);
  const DzArrayElement *e = lookupelement(key, h.casesensitive, false);
  fetchelement(h, e);
  return e;
}

int DzVariable::fetch(DzValueHolder &h, bool element) {
  if (element) {
    fetchkeyed(h);
    return 1;
  }
  closegap();
  if (cell.state == VS_ARRAY)
    h.setarray(this, false);
  else
    fetchcell(h, cell);
  return 1;
}

void DzVariable::remove(DzValueHolder &h, bool element) {
  if (!element) {
    clear(true);
    std::string envvar;
    if (!Dzsecuremode && envname(name, envvar))
      unsetenv(envvar.c_str());
    return;
  }
  if (buckets == nullptr)
    return;
  DzSlice key = holderkey(h);
  uint32_t hv = hash(key);
  DzArrayElement **link = &buckets[hv & (nbuckets - 1)];
  while (*link && !keymatches(*link, key, hv, h.casesensitive))
    link = &(*link)->next;
  if (*link == nullptr)
    return;
  dropelement(link);
  if (nelements != 0) {
    dropextents(EXT_STALE);
  } else {
    clear(true);
  }
}

// ---- Keys and extents ----

void DzVariable::getkeys(DzValueHolder &h) {
  // keybytes counts each key with a byte beside it: its line end
  std::string keys;
  keys.reserve(keybytes);
  for (size_t i = 0; i < nbuckets; i++)
    for (const DzArrayElement *e = buckets[i]; e; e = e->next) {
      keys.append(e->key, e->keylen);
      keys += '\n';
    }
  if (!keys.empty())
    keys.pop_back();
  h.copystring(keys.data(), (uint32_t)keys.size());
}

bool DzVariable::keylines(uint64_t &n) {
  if (!isarray()) {
    n = 0;
    return true;
  }
  if (!oddknown) {
    oddkeys = 0;
    for (size_t i = 0; i < nbuckets; i++)
      for (const DzArrayElement *e = buckets[i]; e; e = e->next)
        oddkeys += oddkey(e->key, e->keylen);
    oddknown = true;
  }
  if (oddkeys != 0)
    return false;
  n = nelements;
  return true;
}

bool DzVariable::keyline(DzSlice line, bool casesensitive, bool &found) {
  uint64_t n;
  if (!isarray() || !keylines(n) ||
      (line.len != 0 && memchr(line.ptr, '\n', line.len) != nullptr))
    return false;
  // an empty line lies only beside an empty key or one with a line feed
  found = line.len != 0 && buckets != nullptr &&
          findelement(line, hash(line), casesensitive) != nullptr;
  return true;
}

size_t DzVariable::listkeys(const char **keys, size_t n) const {
  size_t count = 0;
  for (size_t i = 0; i < nbuckets && count < n; i++)
    for (const DzArrayElement *e = buckets[i]; e && count < n; e = e->next)
      keys[count++] = e->key;
  return count;
}

void DzVariable::getextents(DzValueHolder &h) {
  computeextents();
  std::string lines;
  char buf[32];
  for (size_t i = 0; i < extents.size(); i++) {
    int n = snprintf(buf, sizeof buf, "%s%d,%d", i ? "\n" : "",
                     (int)extents[i].minimum, (int)extents[i].maximum);
    lines.append(buf, (size_t)n);
  }
  h.copystring(lines.data(), (uint32_t)lines.size());
}

void DzVariable::computeextents() {
  if (!extents.empty() || dimensions != EXT_STALE)
    return;
  dimensions = EXT_FRESH;
  for (size_t i = 0; i < nbuckets; i++)
    for (const DzArrayElement *e = buckets[i]; e; e = e->next) {
      updateextents(e->getkey());
      if (extents.empty() && dimensions == EXT_NOT_NUMERIC)
        return;
    }
}

void DzVariable::updateextents(DzSlice key) {
  bool first = extents.empty();
  if (first) {
    if (dimensions != EXT_FRESH)
      return;
    dimensions = EXT_NOT_NUMERIC;
  }
  std::vector<uint16_t> parts;
  const char *p = key.ptr ? key.ptr : kempty;
  const char *end = p + key.len;
  for (;;) {
    const char *comma = (const char *)memchr(p, ',', (size_t)(end - p));
    const char *stop = comma ? comma : end;
    uint16_t v;
    // The dimensions byte cannot count more than 255 parts.
    if (!util_text_to_uint16(DzSlice(p, (uint32_t)(stop - p)), v) ||
        parts.size() == 255) {
      dropextents(EXT_NOT_NUMERIC);
      return;
    }
    parts.push_back(v);
    if (!comma)
      break;
    p = comma + 1;
  }
  if (first) {
    for (uint16_t v : parts)
      extents.push_back(DzExtent{v, v});
  } else {
    if (parts.size() != extents.size()) {
      dropextents(EXT_NOT_NUMERIC);
      return;
    }
    for (size_t i = 0; i < parts.size(); i++) {
      if (parts[i] < extents[i].minimum)
        extents[i].minimum = parts[i];
      if (parts[i] > extents[i].maximum)
        extents[i].maximum = parts[i];
    }
  }
  dimensions = (uint8_t)parts.size();
}

uint16_t DzVariable::extentsize(size_t dim) const {
  if (dim >= extents.size())
    return 0;
  return (uint16_t)(extents[dim].maximum - extents[dim].minimum + 1);
}

bool DzVariable::issparse() const {
  if (extents.empty())
    return true;
  uint16_t product = 1;
  for (size_t i = 0; i < extents.size(); i++)
    product = (uint16_t)(product * extentsize(i));
  return (size_t)product != nelements;
}

bool DzVariable::ismatrix() {
  computeextents();
  return buckets != nullptr && !extents.empty() && !issparse();
}

int DzVariable::elementtonumber(DzArrayElement *e) {
  DzValueCell &c = e->value;
  if (c.state == VS_NUMBER || c.state == VS_BOTH)
    return 1;
  DzSlice text = c.state == VS_STRING ? c.text : emptyslice();
  double d;
  if (text.len == 0 || !util_text_to_real(text, d, false))
    return 0;
  c.number = d;
  c.state = VS_BOTH;
  return 1;
}

// ---- Array record ----

DzIOStatus DzVariable::savearray(std::string &out, const char *stackkey) {
  if (buckets == nullptr) {
    io_append_be(out, 0, 4);
    return IO_NORMAL;
  }
  std::vector<RecordElement> elements;
  elements.reserve(nelements);
  for (size_t i = 0; i < nbuckets; i++)
    for (DzArrayElement *e = buckets[i]; e; e = e->next) {
      if (e->value.state == VS_NUMBER) {
        DzValueHolder tmp;
        cellsettext(e->value, formatnumber(tmp, nullptr, e->value.number));
        e->value.state = VS_BOTH;
      }
      DzSlice text = e->value.state == VS_NONE ? emptyslice() : e->value.text;
      elements.push_back({e->getkey(), text});
    }
  return writearrayrecord(out, elements, stackkey);
}

DzIOStatus DzVariable::writearrayrecord(std::string &out,
                                        std::vector<RecordElement> &elements,
                                        const char *stackkey) {
  if (elements.size() > REC_COUNT)
    return IO_ERROR;
  bool wide = false;
  for (const RecordElement &e : elements) {
    if (e.key.len > REC_MAX_KEY)
      return IO_ERROR;
    if (e.text.len > 65535)
      wide = true;
  }
  uint32_t header = (uint32_t)elements.size();
  if (stackkey)
    header |= REC_SCRAMBLED;
  if (wide)
    header |= REC_WIDE;
  io_append_be(out, header, 4);
  // Key order, not table order: an array read back saves the same bytes
  // whatever its table's size and chain order.
  std::sort(elements.begin(), elements.end(),
            [](const RecordElement &a, const RecordElement &b) {
              int c = memcmp(a.key.ptr, b.key.ptr,
                             std::min(a.key.len, b.key.len));
              return c != 0 ? c < 0 : a.key.len < b.key.len;
            });
  // The bytes of a key or value, scrambled under the stack's key.
  auto putbytes = [&out, stackkey](DzSlice s) {
    if (stackkey) {
      char *scrambled = cipher_scramble(s, stackkey);
      out.append(scrambled, s.len);
      delete[] scrambled;
    } else {
      out.append(s.ptr, s.len);
    }
  };
  for (const RecordElement &e : elements) {
    io_append_be(out, e.key.len + 1, 1);
    putbytes(e.key);
    out += '\0';
    io_append_be(out, e.text.len, wide ? 4 : 2);
    putbytes(e.text);
  }
  return IO_NORMAL;
}

namespace {

// The bytes an array record is read from: a slice (consumed from its
// front) or a stream.
struct RecordSource {
  DzSlice *slice = nullptr;
  DzStream *stream = nullptr;

  // Reads exactly n bytes; IO_ERROR (slice) or the stream's status when
  // they are not there.
  int read(void *dst, size_t n) {
    if (slice) {
      if (slice->len < n)
        return IO_ERROR;
      copybytes((char *)dst, slice->ptr, n);
      slice->ptr += n;
      slice->len -= (uint32_t)n;
      return IO_NORMAL;
    }
    return sys_read_exact(stream, dst, n);
  }
  // The bytes left, when that can be known.
  bool left(uint64_t &n) {
    if (slice) {
      n = slice->len;
      return true;
    }
    return sys_remaining(stream, &n);
  }
  int readbe(int bytes, uint32_t &v) {
    unsigned char b[4];
    int status = read(b, (size_t)bytes);
    if (status != IO_NORMAL)
      return status;
    v = io_be_value(b, bytes);
    return IO_NORMAL;
  }
};

// Buckets made up front for a count that could not be checked against the
// data; the table grows past them as elements arrive.
const size_t UNCHECKED_BUCKETS = 65536;

}  // namespace

DzIOStatus DzVariable::loadrecord(void *from, const char *stackkey,
                                  void (*translate)(char *bytes, size_t n)) {
  touch();
  RecordSource &src = *static_cast<RecordSource *>(from);
  uint32_t header;
  int status = src.readbe(4, header);
  if (status != IO_NORMAL)
    return (DzIOStatus)status;
  if (header == 0)
    return IO_NORMAL;
  size_t count = header & REC_COUNT;
  bool scrambled = (header & REC_SCRAMBLED) != 0;
  int lenbytes = (header & REC_WIDE) ? 4 : 2;
  // Every element takes at least its key length byte, a NUL and its value
  // length: a count the remaining bytes cannot hold is refused.
  uint64_t left;
  bool known = src.left(left);
  if (known && count > left / (uint64_t)(2 + lenbytes))
    return IO_ERROR;
  size_t want = count > 8 ? count : 8;
  if (!known && want > UNCHECKED_BUCKETS)
    want = UNCHECKED_BUCKETS;
  // The extents of a loaded array are not tracked.
  uint8_t dims = dimensions;
  std::vector<DzExtent> keep;
  keep.swap(extents);
  clear(true);
  cell.state = VS_ARRAY;
  createtable(want);
  dimensions = dims;
  extents.swap(keep);
  const char *key = scrambled ? stackkey : nullptr;

  for (size_t i = 0; i < count; i++) {
    uint32_t keylen, valuelen;
    char k[256];
    if ((status = src.readbe(1, keylen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (keylen == 0)
      return IO_ERROR;
    if ((status = src.read(k, keylen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (key)
      cipher_unscramble(k, key, keylen);
    if (translate)
      translate(k, keylen);
    DzSlice ks(k, keylen - 1);
    if (nelements > nbuckets)
      growtable();
    DzArrayElement *e = DzArrayElement::create(ks, hash(ks));
    e->value.state = VS_STRING;
    size_t b = e->hash & (nbuckets - 1);
    e->next = buckets[b];
    buckets[b] = e;
    nelements++;
    keybytes += keylen;
    if (oddknown)
      oddkeys += oddkey(ks.ptr, ks.len);

    if ((status = src.readbe(lenbytes, valuelen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (valuelen == 0)
      continue;
    std::string unknown;
    if (src.left(left)) {
      if (valuelen > left)
        return IO_ERROR;
    } else {
      // A stream of unknown length (never a slice): read in pieces, so
      // that a false length cannot make a large allocation.
      if ((status = sys_read_pieces(src.stream, valuelen, unknown)) !=
          IO_NORMAL)
        return (DzIOStatus)status;
    }
    char *buf = util_newtext((size_t)valuelen + 1);
    if (unknown.empty() && (status = src.read(buf, valuelen)) != IO_NORMAL) {
      util_freetext(buf);
      return (DzIOStatus)status;
    }
    if (!unknown.empty())
      memcpy(buf, unknown.data(), valuelen);
    buf[valuelen] = '\0';
    if (key)
      cipher_unscramble(buf, key, (size_t)valuelen + 1);
    e->value.buffer = buf;
    e->value.capacity = (size_t)valuelen + 1;
    e->value.text = DzSlice(buf, valuelen);
  }
  return IO_NORMAL;
}

DzIOStatus DzVariable::loadarray(DzSlice &data, const char *stackkey,
                                 void (*translate)(char *bytes, size_t n)) {
  RecordSource src;
  src.slice = &data;
  return loadrecord(&src, stackkey, translate);
}

DzIOStatus DzVariable::loadarray(DzStream *stream) {
  RecordSource src;
  src.stream = stream;
  return loadrecord(&src, Dziostackkey,
                    Dziocharsetmap ? io_latin1_to_macroman : nullptr);
}

DzIOStatus DzVariable::savearray(DzStream *stream) {
  std::string record;
  DzIOStatus status = savearray(record, Dziostackkey);
  if (status != IO_NORMAL)
    return status;
  return (DzIOStatus)sys_write(record.data(), 1, record.size(), stream);
}
