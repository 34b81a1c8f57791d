/*
 * Turns two big-endian container formats into in-memory lists and back: AppleDouble files, a table
 * of entries tagged by id, and resource forks, whose resources have a type, an id and optionally a
 * name. Both parse methods empty their list first, check offsets and lengths against the buffer
 * before copying, and on failure return false with the list still empty. Both serialize methods
 * work from the list alone and compute a fresh layout, so offsets and gaps of the parsed input are
 * not kept. The fork's lookups scan its list in order and answer an index into it, or -1.
 */
#include "platform/resourcefork.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// ---- Big-endian fields ------------------------------------------------------

uint32_t get32(const uint8_t *p) {
  // The casts come before the shifts because a byte promotes to signed int, where a top byte of
  // 0x80 or more shifted by 24 would not fit.
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 |
         p[3];
}
uint32_t get24(const uint8_t *p) {
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}
uint16_t get16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

void put32(std::string &s, uint32_t v) {
  char b[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  s.append(b, 4);
}
void put24(std::string &s, uint32_t v) {
  char b[3] = {(char)(v >> 16), (char)(v >> 8), (char)v};
  s.append(b, 3);
}
void put16(std::string &s, uint16_t v) {
  char b[2] = {(char)(v >> 8), (char)v};
  s.append(b, 2);
}
// Overwrites in place, so s must already hold at + 4 bytes.
void set32(std::string &s, size_t at, uint32_t v) {
  s[at] = (char)(v >> 24);
  s[at + 1] = (char)(v >> 16);
  s[at + 2] = (char)(v >> 8);
  s[at + 3] = (char)v;
}

// ---- Layouts ------------------------------------------------------------------

// AppleDouble: magic, version, 16 filler bytes, a 16-bit entry count, then
// entries of id, offset and length.
enum : uint32_t {
  AD_MAGIC = 0x00051607,
  AD_HEADER = 26,
  AD_ENTRY = 12,
};

// Fork: a 16-byte header (data offset, map offset, data length, map
// length) in a 256-byte head; resource data as 4-byte length and bytes;
// the map: 16 reserved bytes, 4 + 2 reserved, 2 attributes, the type list
// and name list offsets, the type list (count - 1, then type, count - 1 and
// reference list offset per type), the reference lists (id, name offset or
// 0xFFFF, attributes, 24-bit data offset, 4 reserved), the names (a length
// byte and the bytes).
enum : size_t {
  FORK_HEAD = 256,
  MAP_TYPELIST = 28,
  TYPE_ENTRY = 8,
  REF_ENTRY = 12,
  NO_NAME = 0xFFFF,
  // The largest values that fit the 24-bit data offset and the map's 16-bit offsets.
  MAX_DATA = 0xFFFFFF,
  MAX_OFFSET = 0xFFFF,
};

bool sametype(const char *a, const char *b) { return memcmp(a, b, 4) == 0; }

// Whether byte ranges (start, length) share a byte. Each block of a file
// belongs to one entry: a file whose entries share blocks would make each
// copy of a block cost as much as the file again.
bool overlapping(std::vector<std::pair<size_t, size_t>> ranges) {
  // Once sorted by start, comparing neighbours is enough. Ranges that only touch pass: (0, 10) and
  // (10, 5) share nothing, while (0, 10) and (9, 1) share byte 9.
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); i++)
    if (ranges[i].first < ranges[i - 1].first + ranges[i - 1].second)
      return true;
  return false;
}

// An id-or-name text naming an id: a decimal number at its start.
bool namesid(const std::string &text, int16_t &id) {
  const char *p = text.c_str();
  const char *digits = *p == '-' || *p == '+' ? p + 1 : p;
  // At least one digit must follow the optional sign, so "-" or "+x" is a name; id is left unset
  // then.
  if (!isdigit((unsigned char)*digits))
    return false;
  id = (int16_t)strtol(p, nullptr, 10);
  return true;
}

}  // namespace

// ---- AppleDouble ---------------------------------------------------------------

bool DzAppleDouble::parse(const char *bytes, size_t size) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes);
  entries.clear();
  if (size < AD_HEADER || get32(p) != AD_MAGIC)
    return false;
  size_t count = get16(p + 24);
  // Dividing the space left, rather than multiplying the count, keeps the table inside the buffer:
  // 50 bytes have room for (50 - 26) / 12 = 2 entries.
  if (count > (size - AD_HEADER) / AD_ENTRY)
    return false;
  std::vector<std::pair<size_t, size_t>> ranges;
  for (size_t i = 0; i < count; i++) {
    const uint8_t *e = p + AD_HEADER + i * AD_ENTRY;
    size_t offset = get32(e + 4), length = get32(e + 8);
    // The offset is tested first so that size - offset cannot wrap below zero.
    if (offset > size || length > size - offset)
      return false;
    // Empty entries own no bytes; left in, one whose offset lies inside another entry would count
    // as an overlap.
    if (length != 0)
      ranges.emplace_back(offset, length);
  }
  if (overlapping(ranges))
    return false;
  version = get32(p + 4);
  filler.assign(bytes + 8, 16);
  // Copying waits for a second pass, when the whole table has been accepted.
  for (size_t i = 0; i < count; i++) {
    const uint8_t *e = p + AD_HEADER + i * AD_ENTRY;
    entries.push_back(
        {get32(e), std::string(bytes + get32(e + 4), get32(e + 8))});
  }
  return true;
}

std::string DzAppleDouble::serialize() const {
  std::string out;
  put32(out, AD_MAGIC);
  put32(out, version);
  out += filler;
  put16(out, (uint16_t)entries.size());
  // The data follows the table back to back in list order: with two entries the first starts at 26
  // + 24 = 50. This counts on filler being 16 bytes, as parse sets it.
  size_t offset = AD_HEADER + entries.size() * AD_ENTRY;
  for (const Entry &e : entries) {
    put32(out, e.id);
    put32(out, (uint32_t)offset);
    put32(out, (uint32_t)e.data.size());
    offset += e.data.size();
  }
  for (const Entry &e : entries)
    out += e.data;
  return out;
}

// The first entry wins when ids repeat. The pointer leads into entries, so it holds only until
// that list changes.
DzAppleDouble::Entry *DzAppleDouble::find(uint32_t id) {
  for (Entry &e : entries)
    if (e.id == id)
      return &e;
  return nullptr;
}

// ---- The fork ----------------------------------------------------------------

bool DzResourceFork::parse(const char *bytes, size_t size) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes);
  resources.clear();
  if (size < 16)
    return false;
  size_t dataoff = get32(p), mapoff = get32(p + 4);
  size_t datalen = get32(p + 8), maplen = get32(p + 12);
  // A map shorter than 30 bytes cannot hold its fixed part and the type count; this minimum also
  // keeps maplen - 2 below from wrapping.
  if (dataoff > size || datalen > size - dataoff || mapoff > size ||
      maplen > size - mapoff || maplen < MAP_TYPELIST + 2)
    return false;
  const uint8_t *map = p + mapoff;
  const uint8_t *data = p + dataoff;
  size_t typelist = get16(map + 24), namelist = get16(map + 26);
  if (typelist > maplen - 2 || namelist > maplen)
    return false;
  // The stored count is one less than the real one, and the 16-bit wrap matters: 0xFFFF means no
  // types, which is what serialize writes for an empty fork.
  size_t ntypes = (uint16_t)(get16(map + typelist) + 1);
  if (ntypes > (maplen - typelist - 2) / TYPE_ENTRY)
    return false;
  // Each type has a reference list of its own, and each resource its own
  // data: shared lists, or more data than the fork holds, are refused.
  std::vector<std::pair<size_t, size_t>> lists;
  for (size_t t = 0; t < ntypes; t++) {
    const uint8_t *te = map + typelist + 2 + t * TYPE_ENTRY;
    // No wrap here, unlike the type count: 0xFFFF means 65536 references, and a type has at least
    // one.
    size_t nrefs = (size_t)get16(te + 4) + 1;
    // Reference list offsets count from the start of the type list, not of the map.
    size_t refs = typelist + get16(te + 6);
    if (refs > maplen || nrefs > (maplen - refs) / REF_ENTRY)
      return false;
    lists.emplace_back(refs, nrefs * REF_ENTRY);
  }
  if (overlapping(lists))
    return false;
  size_t datatotal = 0;
  // Collected aside and swapped in at the end, so a failure halfway leaves no partial list.
  std::vector<DzResource> found;
  for (size_t t = 0; t < ntypes; t++) {
    const uint8_t *te = map + typelist + 2 + t * TYPE_ENTRY;
    size_t nrefs = (size_t)get16(te + 4) + 1;
    size_t refs = typelist + get16(te + 6);
    for (size_t r = 0; r < nrefs; r++) {
      const uint8_t *re = map + refs + r * REF_ENTRY;
      DzResource res;
      memcpy(res.type, te, 4);
      res.id = (int16_t)get16(re);
      res.attrs = re[4];
      size_t nameoff = get16(re + 2);
      if (nameoff != NO_NAME) {
        size_t at = namelist + nameoff;
        // The length byte must lie in the map, and so must the bytes it announces; at the map's
        // last byte only a length of 0 passes.
        if (at >= maplen || map[at] > maplen - at - 1)
          return false;
        res.name.assign(reinterpret_cast<const char *>(map + at + 1), map[at]);
      }
      size_t off = get24(re + 5);
      if (off > datalen || datalen - off < 4)
        return false;
      size_t len = get32(data + off);
      // The second test caps the sum of all copies at the data area's size, even if resources
      // point at the same bytes. With datalen 20, two resources of 6 bytes use 10 each, and a
      // third is refused.
      if (len > datalen - off - 4 || len + 4 > datalen - datatotal)
        return false;
      datatotal += len + 4;
      res.data.assign(reinterpret_cast<const char *>(data + off + 4), len);
      found.push_back(std::move(res));
    }
  }
  resources.swap(found);
  return true;
}

bool DzResourceFork::serialize(std::string &out) const {
  // The types in the order they first appear; each with its resources.
  std::vector<std::vector<size_t>> bytype;
  // A type gets a single reference list, so scattered resources are gathered: types A, B, A give
  // the groups {0, 2} and {1}. Reading the result back therefore yields both A resources before B.
  for (size_t i = 0; i < resources.size(); i++) {
    size_t t = 0;
    while (t < bytype.size() &&
           !sametype(resources[bytype[t][0]].type, resources[i].type))
      t++;
    if (t == bytype.size())
      bytype.emplace_back();
    bytype[t].push_back(i);
  }
  std::string data, names, typelist, refs;
  std::vector<uint32_t> dataat(resources.size());
  for (size_t i = 0; i < resources.size(); i++) {
    const DzResource &r = resources[i];
    // The limit is on where a resource starts, since that must fit 24 bits; the last one may run
    // past it. A name's length must fit its one length byte.
    if (data.size() > MAX_DATA || r.data.size() > MAX_DATA ||
        r.name.size() > 255)
      return false;
    dataat[i] = (uint32_t)data.size();
    put32(data, (uint32_t)r.data.size());
    data += r.data;
  }
  if (data.size() > 0xFFFFFFFFu - FORK_HEAD || bytype.size() > 0x10000)
    return false;
  put16(typelist, (uint16_t)(bytype.size() - 1));
  // Reference lists begin after the count and the type entries, measured from the type list: with
  // two types at 2 + 16 = 18, and if the first has three resources, the second list is at 18 + 36
  // = 54.
  size_t refstart = 2 + bytype.size() * TYPE_ENTRY;
  for (const std::vector<size_t> &list : bytype) {
    if (list.size() > 0x10000 || refstart + refs.size() > MAX_OFFSET)
      return false;
    typelist.append(resources[list[0]].type, 4);
    put16(typelist, (uint16_t)(list.size() - 1));
    put16(typelist, (uint16_t)(refstart + refs.size()));
    for (size_t i : list) {
      const DzResource &r = resources[i];
      put16(refs, (uint16_t)r.id);
      if (r.name.empty()) {
        put16(refs, (uint16_t)NO_NAME);
      } else {
        // An offset of 0xFFFF would read as "no name", so a name must start below it.
        if (names.size() >= NO_NAME)
          return false;
        put16(refs, (uint16_t)names.size());
        names += (char)r.name.size();
        names += r.name;
      }
      refs += (char)r.attrs;
      put24(refs, dataat[i]);
      put32(refs, 0);
    }
  }
  // Unlike the reference lists, the name list is measured from the start of the map, hence the
  // fixed 28 bytes in the sum.
  size_t namelist = MAP_TYPELIST + typelist.size() + refs.size();
  if (namelist > MAX_OFFSET)
    return false;
  // These 24 zero bytes cover the header copy, the reserved fields and the attributes; the two
  // offsets after them bring the map to MAP_TYPELIST, where the type list must begin.
  std::string map(24, '\0');
  put16(map, (uint16_t)MAP_TYPELIST);
  put16(map, (uint16_t)namelist);
  map += typelist;
  map += refs;
  map += names;
  out.assign(FORK_HEAD, '\0');
  uint32_t mapoff = (uint32_t)(FORK_HEAD + data.size());
  set32(out, 0, (uint32_t)FORK_HEAD);
  set32(out, 4, mapoff);
  set32(out, 8, (uint32_t)data.size());
  set32(out, 12, (uint32_t)map.size());
  // The map opens with a copy of the fork's header, possible only now that the offsets and lengths
  // are set. It replaces 16 bytes with 16, so nothing moves.
  map.replace(0, 16, out, 0, 16);
  out += data;
  out += map;
  return true;
}

// type is compared as exactly four bytes and needs no terminator.
long DzResourceFork::findid(const char *type, int16_t id) const {
  for (size_t i = 0; i < resources.size(); i++)
    if (sametype(resources[i].type, type) && resources[i].id == id)
      return (long)i;
  return -1;
}

// Letter case is ignored in the name but counts in the type.
long DzResourceFork::findname(const char *type, const std::string &name) const {
  for (size_t i = 0; i < resources.size(); i++)
    if (sametype(resources[i].type, type) &&
        resources[i].name.size() == name.size() &&
        strncasecmp(resources[i].name.data(), name.data(), name.size()) == 0)
      return (long)i;
  return -1;
}

long DzResourceFork::find(const char *type, const std::string &idorname,
                          bool &byname) const {
  int16_t id;
  // The text's start alone decides: "128" and "-5" go by id, "Icon" by name, and a failed id
  // lookup is not retried as a name.
  byname = !namesid(idorname, id);
  return byname ? findname(type, idorname) : findid(type, id);
}

// Answers the lowest free id from 128 up, per type: with 128 and 130 taken it is 129. An answer of
// 0 means that the whole range is in use.
int16_t DzResourceFork::uniqueid(const char *type) const {
  for (int32_t id = 128; id <= 32767; id++)
    if (findid(type, (int16_t)id) < 0)
      return (int16_t)id;
  return 0;
}
