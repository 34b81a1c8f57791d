/*
 * Keeps named sets of key and value elements in the order they were added, looks them up, and
 * reads and writes them as array records. An element holds its key and text together, inside
 * itself when they are short and otherwise in one heap block it owns by hand, since elements are
 * copied shallowly when the storage grows. Up to eight elements are searched one after another;
 * from the ninth, append builds a hash index that find then uses. set, copyfrom and load add
 * through append, which can move the whole element array, so a pointer to an element must not be
 * kept across it.
 */
#include "objects/propertyset.h"

#include <cstring>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/scrambler.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "platform/streams.h"

namespace {

const char kempty[] = "";

// Bits and limits of the array record (as variables write it).
const uint32_t REC_SCRAMBLED = 0x80000000u;
// With this bit set, value lengths take four bytes instead of two.
const uint32_t REC_WIDE = 0x40000000u;
// The low 30 bits hold the element count: header 0x40000003 announces three elements with
// four-byte value lengths.
const uint32_t REC_COUNT = 0x3FFFFFFFu;

// More elements than this are found through the hash index.
const uint32_t INDEX_MIN = 8;

// The first slot tried for a hash: the array hash gathers keys that differ
// only in their last characters ("k1".."k100000") into a narrow band, which
// linear probing turns into long runs; its bits are spread over the whole
// word first.
uint32_t homeslot(uint32_t hash, uint32_t mask) {
  // Each of these steps is reversible, so two different hashes stay different until the mask cuts
  // them down. The mask must be a power of two minus one.
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  hash ^= hash >> 16;
  return hash & mask;
}

// Keys compare by length and text; through the index, by hash first.
bool samekey(const DzPropertyElement &e, DzSlice key, bool casesensitive) {
  // Two empty keys match without key.ptr being read, so it may be null.
  return e.keylen == key.len &&
         (key.len == 0 ||
          util_sametext(DzSlice(e.bytes(), e.keylen), key, casesensitive));
}

// Writes key, NUL, text, NUL at b, which has room for them.
void putbytes(char *b, DzSlice key, DzSlice text) {
  // Key "ab" with text "xyz" gives a, b, NUL, x, y, z, NUL: 2 + 3 + 2 = 7 bytes, the text starting
  // at keylen + 1. Empty slices skip memcpy because their pointer may be null.
  if (key.len != 0)
    memcpy(b, key.ptr, key.len);
  b[key.len] = '\0';
  if (text.len != 0)
    memcpy(b + key.len + 1, text.ptr, text.len);
  b[key.len + 1 + text.len] = '\0';
}

// A new block holding key, NUL, text, NUL.
char *makeblock(DzSlice key, DzSlice text) {
  // The cast makes the sum size_t, as two 32-bit lengths added in 32 bits could wrap.
  char *b = new char[(size_t)key.len + text.len + 2];
  putbytes(b, key, text);
  return b;
}

// Gives the element key and text: in its own bytes when they fit, else a
// new block. Either may lie in the element's present bytes, which are
// freed only after.
void store(DzPropertyElement &e, DzSlice key, DzSlice text) {
  char *old = e.block;
  size_t need = (size_t)key.len + text.len + 2;
  if (need <= DzPropertyElement::SMALL) {
    // Built aside first: key or text may lie in e.small, and writing there directly could
    // overwrite them before they were copied.
    char b[DzPropertyElement::SMALL];
    putbytes(b, key, text);
    memcpy(e.small, b, need);
    e.block = nullptr;
  } else {
    e.block = makeblock(key, text);
  }
  delete[] old;
  e.keylen = key.len;
  e.textlen = text.len;
}

// The holder's text, or empty for a holder without one.
DzSlice holdertext(const DzValueHolder &vh) {
  return (vh.state == VS_STRING || vh.state == VS_BOTH) && vh.text.ptr
             ? vh.text
             : DzSlice(kempty, 0);
}

}  // namespace

// The slices from getkey and gettext point into the element's own storage. A later store to the
// element, or a reserve that moves a short one, leaves them dangling.
DzSlice DzPropertyElement::getkey() const { return DzSlice(bytes(), keylen); }

DzSlice DzPropertyElement::gettext() const {
  return DzSlice(bytes() + keylen + 1, textlen);
}

// ---- Making and copying ---------------------------------------------------

DzPropertySet::DzPropertySet(DzSlice n) {
  // An empty name allocates nothing; name stays null and getname substitutes kempty.
  if (n.len != 0) {
    name = new char[n.len + 1];
    memcpy(name, n.ptr, n.len);
    name[n.len] = '\0';
    namelen = n.len;
  }
}

DzPropertySet::DzPropertySet(const DzPropertySet &other)
    : DzPropertySet(other.getname()) {
  array = other.array;
  table = other.table;
  reserve(other.nelements);
  for (uint32_t i = 0; i < other.nelements; i++) {
    const DzPropertyElement &s = other.elements[i];
    DzPropertyElement &e = elements[i];
    // This copies the block pointer too, so the next line must replace it with a block of this
    // set's own, or both destructors would free the same memory.
    e = s;
    e.block = s.block != nullptr ? makeblock(s.getkey(), s.gettext()) : nullptr;
  }
  nelements = other.nelements;
  if (nelements > INDEX_MIN)
    buildindex(nelements);
}

DzPropertySet::~DzPropertySet() {
  freeelements();
  delete[] name;
}

DzSlice DzPropertySet::getname() const {
  return DzSlice(name != nullptr ? name : kempty, namelen);
}

// Leaves the set empty but usable, back on its built-in few slots. The slots in few keep their old
// block pointers; they are harmless only because nelements is 0 and append resets a slot before
// reuse.
void DzPropertySet::freeelements() {
  for (uint32_t i = 0; i < nelements; i++)
    delete[] elements[i].block;
  if (elements != few)
    delete[] elements;
  elements = few;
  nelements = 0;
  capacity = FEW;
  delete[] index;
  index = nullptr;
  indexsize = 0;
}

// Moves ownership without copying any block. Elements in other.few must be copied over, as they
// are part of other, while a heap array just changes hands. The index stays valid since it holds
// positions, not pointers. Emptying other afterwards keeps its destructor from freeing what was
// taken. The array and table flags are left to the caller.
void DzPropertySet::takeelements(DzPropertySet &other) {
  freeelements();
  if (other.elements == other.few) {
    std::copy(other.few, other.few + other.nelements, few);
  } else {
    elements = other.elements;
    capacity = other.capacity;
  }
  nelements = other.nelements;
  index = other.index;
  indexsize = other.indexsize;
  other.elements = other.few;
  other.capacity = FEW;
  other.nelements = 0;
  other.index = nullptr;
  other.indexsize = 0;
}

void DzPropertySet::clear() {
  freeelements();
  array = false;
  table = false;
}

void DzPropertySet::reserve(size_t n) {
  if (n <= capacity)
    return;
  // At least doubling keeps repeated appends cheap. The copy carries the block pointers along, so
  // the old array is released without freeing the blocks.
  size_t cap = (size_t)capacity * 2;
  if (cap < n)
    cap = n;
  DzPropertyElement *grown = new DzPropertyElement[cap];
  std::copy(elements, elements + nelements, grown);
  if (elements != few)
    delete[] elements;
  elements = grown;
  capacity = (uint32_t)cap;
}

// ---- The index ------------------------------------------------------------

void DzPropertySet::indexinsert(uint32_t slot) {
  uint32_t mask = indexsize - 1;
  uint32_t i = homeslot(elements[slot].hash, mask);
  // Zero marks a free slot, which is why positions are stored plus one. The loop ends only because
  // the index is kept at most half full.
  while (index[i] != 0)
    i = (i + 1) & mask;
  index[i] = slot + 1;
}

void DzPropertySet::buildindex(uint32_t keyed) {
  // While there is no index, elements may carry hash 0, since set skips hashing for small sets.
  // The first build therefore hashes the first keyed elements itself; the one just appended
  // already has its hash. Later rebuilds reuse the stored hashes.
  bool first = index == nullptr;
  uint32_t size = 16;
  // Nine elements need 18 slots, so 16 doubles to 32. That lasts through 16 elements; the 17th
  // needs 34 and append rebuilds with 64.
  while (size < nelements * 2)
    size <<= 1;
  delete[] index;
  index = new uint32_t[size]();
  indexsize = size;
  for (uint32_t i = 0; i < nelements; i++) {
    if (i < keyed && first)
      elements[i].hash = DzVariable::hash(elements[i].getkey());
    indexinsert(i);
  }
}

DzPropertyElement *DzPropertySet::find(DzSlice key, uint32_t hash,
                                       bool casesensitive) const {
  if (index == nullptr) {
    for (uint32_t i = 0; i < nelements; i++)
      if (samekey(elements[i], key, casesensitive))
        return &elements[i];
    return nullptr;
  }
  // A free slot ends the probe, because an element is always placed at the first free slot from
  // its home.
  uint32_t mask = indexsize - 1;
  for (uint32_t i = homeslot(hash, mask); index[i] != 0; i = (i + 1) & mask) {
    const DzPropertyElement &e = elements[index[i] - 1];
    if (e.hash == hash && samekey(e, key, casesensitive))
      return &elements[index[i] - 1];
  }
  return nullptr;
}

// Adds an element without checking whether the key exists; the caller does that and then fills in
// key, text and state. If the element is indexed, the hash passed in must be that of its key.
DzPropertyElement *DzPropertySet::append(uint32_t hash) {
  reserve((size_t)nelements + 1);
  DzPropertyElement &e = elements[nelements];
  // Clears any stale block pointer left in the slot; store would otherwise free memory this
  // element does not own.
  e = DzPropertyElement();
  e.hash = hash;
  nelements++;
  array = true;
  table = true;
  if (index != nullptr && nelements * 2 <= indexsize)
    indexinsert(nelements - 1);
  else if (nelements > INDEX_MIN)
    buildindex(nelements - 1);
  return &e;
}

// Text of the same nonzero length is overwritten in place, with memmove because it may overlap the
// element's bytes. Any other length goes through store, which picks the storage anew.
void DzPropertySet::settext(DzPropertyElement &e, DzSlice text) {
  if (text.len == e.textlen && text.len != 0) {
    memmove(e.bytes() + e.keylen + 1, text.ptr, text.len);
    return;
  }
  store(e, e.getkey(), text);
}

// ---- Values ----------------------------------------------------------------

void DzPropertySet::fetch(DzValueHolder &vh, DzSlice key) const {
  // The hash is worked out only when an index exists, as the linear search in find ignores it.
  const DzPropertyElement *e =
      array ? find(key, index != nullptr ? DzVariable::hash(key) : 0,
                   vh.casesensitive)
            : nullptr;
  uint32_t state = e != nullptr ? e->state : (uint32_t)VS_NONE;
  switch (state) {
  case VS_STRING:
    vh.setstring(e->gettext());
    break;
  case VS_NUMBER:
    vh.setnumber(e->number);
    break;
  case VS_BOTH:
    vh.setstring(e->gettext());
    vh.number = e->number;
    vh.state = VS_BOTH;
    break;
  default:  // no such element, or one without a value: empty or 0
    vh.setstring(DzSlice(kempty, 0));
    vh.number = 0.0;
    vh.state = VS_BOTH;
    break;
  }
}

int DzPropertySet::set(DzValueHolder &vh, DzSlice key) {
  if (vh.state == VS_ARRAY) {
    Dzexecerrors.addexecerror(EE_ARRAY_INTO_ELEMENT, 0, 0);
    return 0;
  }
  if (key.ptr == nullptr)
    key = DzSlice(kempty, 0);
  // A holder with only a number leaves an existing element's old text in place. The state then
  // says VS_NUMBER, so fetch does not read that text, and save replaces it.
  uint32_t state = (uint32_t)vh.state;
  bool hastext = state == VS_STRING || state == VS_BOTH;
  DzSlice text = hastext ? holdertext(vh) : DzSlice(kempty, 0);
  // The hash counts once the set has an index, or makes one now.
  uint32_t hash = index != nullptr || nelements >= INDEX_MIN
                      ? DzVariable::hash(key)
                      : 0;
  DzPropertyElement *e = find(key, hash, vh.casesensitive);
  if (e == nullptr)
    store(*(e = append(hash)), key, text);
  else if (hastext || state == VS_NONE)
    settext(*e, text);
  array = true;
  table = true;
  if (state == VS_NUMBER || state == VS_BOTH)
    e->number = vh.number;
  e->state = state;
  return 1;
}

void DzPropertySet::getkeys(DzValueHolder &vh) const {
  std::string keys;
  for (uint32_t i = 0; i < nelements; i++) {
    if (i != 0)
      keys += '\n';
    keys.append(elements[i].getkey().ptr, elements[i].keylen);
  }
  vh.copystring(keys.data(), (uint32_t)keys.size());
}

// Takes the elements in bucket order with their hashes and appends them without a lookup, so keys
// that differ only in case stay separate. A source without buckets leaves array true but table
// false.
void DzPropertySet::copyfrom(const DzVariable &source) {
  freeelements();
  array = true;
  table = source.buckets != nullptr;
  if (!table)
    return;
  reserve(source.nelements);
  for (size_t b = 0; b < source.nbuckets; b++)
    for (const DzArrayElement *s = source.buckets[b]; s; s = s->next) {
      DzSlice text = s->value.text.ptr != nullptr ? s->value.text
                                                  : DzSlice(kempty, 0);
      DzPropertyElement *e = append(s->hash);
      store(*e, s->getkey(), text);
      e->state = s->value.state;
      e->number = s->value.number;
    }
}

// The result is allocated with new and handed to the caller. Without a table it is an array
// variable that has no table either.
DzVariable *DzPropertySet::toarray() const {
  DzVariable *a = new DzVariable();
  a->cell.state = VS_ARRAY;
  if (!table)
    return a;
  a->createtable(nelements > 8 ? nelements : 8);
  for (uint32_t i = 0; i < nelements; i++) {
    const DzPropertyElement &e = elements[i];
    DzValueHolder value;
    value.casesensitive = true;  // keys that differ in case stay apart
    value.setstring(e.gettext());
    value.number = e.number;
    value.state = (decltype(value.state))e.state;
    a->set(value, e.getkey(), true, false, false);
  }
  return a;
}

// Rebuilds the set from one key per line: listed keys keep their values, new ones get an empty
// value, and unlisted ones are dropped. Empty lines are skipped, so "a\n\nb" yields a and b. The
// old elements must last until the loop ends, because fetch reads them; only then does
// takeelements replace them.
void DzPropertySet::setkeys(DzSlice text) {
  DzPropertySet fresh{DzSlice()};
  fresh.array = true;
  fresh.table = true;
  const char *p = text.ptr, *end = text.ptr + text.len;
  while (p < end) {
    const char *eol = (const char *)memchr(p, '\n', (size_t)(end - p));
    if (eol == nullptr)
      eol = end;
    if (eol != p) {
      DzSlice k(p, (uint32_t)(eol - p));
      DzValueHolder value;
      if (array)
        fetch(value, k);
      else
        value.setempty();
      fresh.set(value, k);
    }
    p = eol + 1;
  }
  takeelements(fresh);
  array = true;
  table = true;
}

// ---- The array record --------------------------------------------------------

DzIOStatus DzPropertySet::save(DzStream *stream) {
  std::string out;
  if (!table) {
    // A set without a table is written as four zero bytes, the header that load accepts as no
    // elements.
    io_append_be(out, 0, 4);
    return (DzIOStatus)sys_write(out.data(), 1, out.size(), stream);
  }
  std::vector<DzVariable::RecordElement> record;
  record.reserve(nelements);
  for (uint32_t i = 0; i < nelements; i++) {
    DzPropertyElement &e = elements[i];
    if (e.state == VS_NUMBER) {
      DzValueHolder tmp;  // the default numberFormat
      tmp.setnumber(e.number);
      // The number's text is stored in the element, not just in tmp, because record holds slices
      // that must last until writearrayrecord has run. Saving thus turns VS_NUMBER elements into
      // VS_BOTH.
      settext(e, tmp.numbertostring() ? tmp.text : DzSlice());
      e.state = VS_BOTH;
    }
    DzSlice text = e.state == VS_NONE ? DzSlice(kempty, 0) : e.gettext();
    record.push_back({e.getkey(), text});
  }
  if (DzVariable::writearrayrecord(out, record, Dziostackkey) != IO_NORMAL)
    return IO_ERROR;
  return (DzIOStatus)sys_write(out.data(), 1, out.size(), stream);
}

DzIOStatus DzPropertySet::load(DzStream *stream) {
  uint32_t header;
  int status = io_read_be(stream, 4, header);
  if (status != IO_NORMAL)
    return (DzIOStatus)status;
  // This returns before clear, so an empty record leaves the set as it was.
  if (header == 0)
    return IO_NORMAL;
  uint32_t count = header & REC_COUNT;
  const char *stackkey = (header & REC_SCRAMBLED) ? Dziostackkey : nullptr;
  int lenbytes = (header & REC_WIDE) ? 4 : 2;
  // Every element takes at least its key length byte, a NUL and its value
  // length: a count the remaining bytes cannot hold is refused.
  uint64_t left;
  bool known = sys_remaining(stream, &left);
  // With two-byte value lengths an element takes at least 4 bytes, so 100 remaining bytes allow 25
  // elements and a count of 26 fails. This comes before clear, so a refused count leaves the old
  // contents alone.
  if (known && count > left / (uint64_t)(2 + lenbytes))
    return IO_ERROR;
  clear();
  array = true;
  table = true;
  // A count that could not be checked is not trusted with an allocation.
  reserve(known || count <= 1024 ? count : 1024);

  for (uint32_t i = 0; i < count; i++) {
    uint32_t keylen, valuelen;
    // The key length is a single byte, at most 255, so a key always fits.
    char k[256];
    if ((status = io_read_be(stream, 1, keylen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (keylen == 0)
      return IO_ERROR;
    if ((status = sys_read_exact(stream, k, keylen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (stackkey != nullptr)
      cipher_unscramble(k, stackkey, keylen);
    if (Dziocharsetmap)
      io_latin1_to_macroman(k, keylen);
    // The stored length counts the NUL: "k1" is written with length 3. The hash is taken only now,
    // after unscrambling and mapping, so that it matches the key as stored.
    DzSlice key(k, keylen - 1);
    uint32_t hash = DzVariable::hash(key);
    if ((status = io_read_be(stream, lenbytes, valuelen)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (valuelen == 0) {
      DzPropertyElement *e = append(hash);
      store(*e, key, DzSlice());
      e->state = VS_STRING;
      continue;
    }
    std::string unknown;
    if (sys_remaining(stream, &left)) {
      if (valuelen > left)
        return IO_ERROR;
    } else {
      // A stream of unknown length: read in pieces, so that a false
      // length cannot make a large allocation.
      if ((status = sys_read_pieces(stream, valuelen, unknown)) != IO_NORMAL)
        return (DzIOStatus)status;
    }
    // key and text are read into the element's one block
    char *grown = new char[(size_t)key.len + valuelen + 2];
    memcpy(grown, key.ptr, key.len);
    grown[key.len] = '\0';
    char *text = grown + key.len + 1;
    text[valuelen] = '\0';
    // The element takes over grown before the text is read, so an early return does not leak it.
    // The lengths are set first too, since settext needs them to find the key if the read fails.
    DzPropertyElement *e = append(hash);
    e->block = grown;
    e->keylen = key.len;
    e->textlen = valuelen;
    e->state = VS_STRING;
    // valuelen is not 0 here, so an empty unknown means the text is still in the stream and can be
    // read straight into the block.
    if (unknown.empty()) {
      if ((status = sys_read_exact(stream, text, valuelen)) != IO_NORMAL) {
        settext(*e, DzSlice());  // a text cut short is not kept
        return (DzIOStatus)status;
      }
    } else {
      memcpy(text, unknown.data(), valuelen);
    }
    if (stackkey != nullptr)
      cipher_unscramble(text, stackkey, (size_t)valuelen + 1);
  }
  return IO_NORMAL;
}
