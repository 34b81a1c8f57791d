/*
 * Parses a TrueType file held in memory and rebuilds a smaller one from it. Both entry points
 * first call readfont, which indexes the face's tables as pointers into the caller's buffer, so
 * that buffer must outlive the Font. ttf_metrics then reads fixed offsets in the header tables.
 * ttf_subset runs a chain: readloca checks the glyph offsets, keptglyphs closes the glyph set over
 * components, subsettables builds the new tables and writefont lays them out. Later steps rely on
 * the size checks of earlier ones and do not repeat them.
 */
#include "graphics/truetype.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

uint16_t be16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t be32(const uint8_t *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 |
         p[3];
}

void put16(std::string &s, uint16_t v) {
  s += (char)(v >> 8);
  s += (char)v;
}
void put32(std::string &s, uint32_t v) {
  put16(s, (uint16_t)(v >> 16));
  put16(s, (uint16_t)v);
}

struct Table {
  const uint8_t *data = nullptr;
  size_t size = 0;
};

// The table directory of the face: every table inside the file.
struct Font {
  std::map<std::string, Table> tables;
  // Null when the table is absent or shorter than least, so a caller that asks for the bytes it
  // needs can then read fixed offsets without further checks.
  const Table *get(const char *tag, size_t least) const {
    auto it = tables.find(tag);
    return it != tables.end() && it->second.size >= least ? &it->second
                                                          : nullptr;
  }
};

bool readfont(const uint8_t *data, size_t size, int index, Font &f) {
  if (!data || size < 12)
    return false;
  size_t at = 0;
  // A collection starts with a count at byte 8 and one 32-bit offset per face from byte 12: index
  // 2 is read at byte 20 and needs 24 bytes. For a plain file index is ignored and the directory
  // starts at 0.
  if (memcmp(data, "ttcf", 4) == 0) {
    uint32_t count = be32(data + 8);
    if (index < 0 || (uint32_t)index >= count ||
        12 + 4 * (size_t)index + 4 > size)
      return false;
    at = be32(data + 12 + 4 * index);
    // size is at least 12 here, so the subtraction cannot wrap.
    if (at > size - 12)
      return false;
  }
  uint32_t version = be32(data + at);
  if (version != 0x00010000 && memcmp(data + at, "true", 4) != 0)
    return false;  // CFF outlines and others are not embedded this way
  uint16_t n = be16(data + at + 4);
  if (at + 12 + 16 * (size_t)n > size)
    return false;
  for (uint16_t i = 0; i < n; i++) {
    const uint8_t *r = data + at + 12 + 16 * i;
    uint32_t off = be32(r + 8), len = be32(r + 12);
    // off is tested first so that size - off cannot wrap; adding off and len instead could
    // overflow where size_t has 32 bits.
    if (off > size || len > size - off)
      return false;
    f.tables[std::string((const char *)r, 4)] = {data + off, len};
  }
  return true;
}

// Glyph offsets from loca: count + 1 entries, each checked to lie in glyf
// and not to go backwards.
bool readloca(const Font &f, uint16_t count, std::vector<uint32_t> &loca) {
  const Table *head = f.get("head", 54), *l = f.get("loca", 0),
              *glyf = f.get("glyf", 0);
  if (!head || !l || !glyf)
    return false;
  bool longform = be16(head->data + 50) != 0;
  size_t need = ((size_t)count + 1) * (longform ? 4 : 2);
  if (l->size < need)
    return false;
  loca.resize((size_t)count + 1);
  // Glyph g lies between entries g and g + 1, hence the extra entry; two equal entries mean an
  // empty glyph. Short entries hold half the offset: 50 stands for byte 100.
  for (size_t i = 0; i <= count; i++) {
    uint32_t v = longform ? be32(l->data + 4 * i)
                          : (uint32_t)be16(l->data + 2 * i) * 2;
    if (v > glyf->size || (i > 0 && v < loca[i - 1]))
      return false;
    loca[i] = v;
  }
  return true;
}

// Sum of big-endian words modulo 2^32, the last one filled up with zeros. A table therefore sums
// the same with or without its padding: bytes 00 00 00 01 02 give 0x02000001.
uint32_t checksum(const std::string &s) {
  uint32_t sum = 0;
  for (size_t i = 0; i < s.size(); i += 4) {
    uint8_t b[4] = {0, 0, 0, 0};
    memcpy(b, s.data() + i, std::min<size_t>(4, s.size() - i));
    sum += be32(b);
  }
  return sum;
}

}  // namespace

// Fields are stored as they are read, so m may be partly filled when the result is false.
bool ttf_metrics(const uint8_t *data, size_t size, int index,
                 DzTrueTypeMetrics &m) {
  Font f;
  if (!readfont(data, size, index, f))
    return false;
  const Table *head = f.get("head", 54), *hhea = f.get("hhea", 36),
              *maxp = f.get("maxp", 6), *hmtx = f.get("hmtx", 0);
  if (!head || !hhea || !maxp || !hmtx)
    return false;
  m.unitsperem = be16(head->data + 18);
  if (m.unitsperem == 0)
    return false;
  m.xmin = (int16_t)be16(head->data + 36);
  m.ymin = (int16_t)be16(head->data + 38);
  m.xmax = (int16_t)be16(head->data + 40);
  m.ymax = (int16_t)be16(head->data + 42);
  m.ascent = (int16_t)be16(hhea->data + 4);
  m.descent = (int16_t)be16(hhea->data + 6);
  uint16_t metrics = be16(hhea->data + 34);
  m.glyphcount = be16(maxp->data + 4);
  if (metrics == 0 || hmtx->size < 4 * (size_t)metrics)
    return false;
  m.advances.resize(m.glyphcount);
  // hmtx holds 4-byte records for the first glyphs only, and the rest share the last advance. With
  // 3 records, glyph 10 reads record 2 at byte 8. A count of 0 is refused above because metrics -
  // 1 would have no record to name.
  for (uint16_t g = 0; g < m.glyphcount; g++)
    m.advances[g] = be16(hmtx->data + 4 * std::min<uint16_t>(g, metrics - 1));
  return true;
}

namespace {

// The glyphs kept: those asked, glyph 0, and the components of composite
// glyphs (to any depth; each is taken once).
std::vector<bool> keptglyphs(const Table *glyf,
                             const std::vector<uint32_t> &loca, uint16_t count,
                             const std::set<uint16_t> &glyphs) {
  std::vector<bool> keep(count, false);
  std::vector<uint16_t> work;
  // Marking before pushing lets a glyph enter the list once, so composites that refer to each
  // other in a circle still end. Numbers beyond count are dropped.
  auto want = [&](uint16_t g) {
    if (g < count && !keep[g]) {
      keep[g] = true;
      work.push_back(g);
    }
  };
  want(0);
  for (uint16_t g : glyphs)
    want(g);
  while (!work.empty()) {
    uint16_t g = work.back();
    work.pop_back();
    const uint8_t *p = glyf->data + loca[g];
    size_t len = loca[g + 1] - loca[g];
    // A negative contour count marks a composite; simple and empty glyphs name no others.
    if (len < 10 || (int16_t)be16(p) >= 0)
      continue;
    size_t at = 10;
    for (;;) {
      if (at + 4 > len)
        break;
      uint16_t flags = be16(p + at), component = be16(p + at + 2);
      want(component);
      // The step depends on the flags: 4 bytes for flags and glyph number, 4 or 2 for the
      // arguments, then 2, 4 or 8 for a scale. Flags 0x0029 move at from 10 to 20, and bit 0x0020
      // says another component follows.
      at += 4 + (flags & 0x0001 ? 4 : 2);
      at += flags & 0x0008 ? 2 : flags & 0x0040 ? 4 : flags & 0x0080 ? 8 : 0;
      if (!(flags & 0x0020))
        break;
    }
  }
  return keep;
}

// The tables of the subset: a glyf of the kept glyphs (the others empty),
// a long loca, a head that says so, and the tables that are copied whole.
std::map<std::string, std::string>
subsettables(const Font &f, const std::vector<uint32_t> &loca,
             const std::vector<bool> &keep, uint16_t count) {
  const Table *glyf = f.get("glyf", 0), *head = f.get("head", 54);
  std::string newglyf, newloca;
  // g is 32 bits wide because count may be 65535, and a 16-bit g would never pass it. The last
  // turn only writes the closing offset.
  for (uint32_t g = 0; g <= count; g++) {
    put32(newloca, (uint32_t)newglyf.size());
    if (g < count && keep[g]) {
      newglyf.append((const char *)glyf->data + loca[g], loca[g + 1] - loca[g]);
      // Padding keeps each offset a multiple of 4: a 10-byte glyph takes 12.
      while (newglyf.size() % 4)
        newglyf += '\0';
    }
  }
  // The adjustment field must be zero while writefont sums both this table and the whole file.
  std::string newhead((const char *)head->data, head->size);
  memset(&newhead[8], 0, 4);  // checkSumAdjustment, set when written
  newhead[50] = 0;
  newhead[51] = 1;  // long loca
  std::map<std::string, std::string> tables;
  tables["head"] = newhead;
  tables["glyf"] = newglyf;
  tables["loca"] = newloca;
  for (const char *tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"})
    if (const Table *t = f.get(tag, 0))
      tables[tag] = std::string((const char *)t->data, t->size);
  return tables;
}

// A font file of the tables: the directory, then each table padded to 4
// bytes, in tag order; head's checkSumAdjustment makes the file's sum.
void writefont(const std::map<std::string, std::string> &tables,
               std::string &out) {
  uint16_t n = (uint16_t)tables.size(), power = 1, log = 0;
  // The directory's search fields come from the largest power of two not above n: 9 tables give
  // power 8 and log 3, so 128, 3 and 16 are written.
  while (power * 2 <= n)
    power *= 2, log++;
  out.clear();
  put32(out, 0x00010000);
  put16(out, n);
  put16(out, (uint16_t)(power * 16));
  put16(out, log);
  put16(out, (uint16_t)(n * 16 - power * 16));
  size_t offset = 12 + 16 * (size_t)n;
  std::string body;
  for (const auto &t : tables) {
    out += t.first;
    put32(out, checksum(t.second));
    put32(out, (uint32_t)(offset + body.size()));
    put32(out, (uint32_t)t.second.size());
    body += t.second;
    while (body.size() % 4)
      body += '\0';
  }
  // Finds where head starts in the body by adding the padded sizes of the tables before it, in the
  // same map order that wrote them.
  size_t headat = 0;
  for (const auto &t : tables) {
    if (t.first == "head")
      break;
    headat += (t.second.size() + 3) / 4 * 4;
  }
  out += body;
  // Taken over the finished file with the field still zero; storing the difference brings the
  // file's sum to 0xB1B0AFBA.
  uint32_t adjust = 0xB1B0AFBAu - checksum(out);
  size_t at = 12 + 16 * (size_t)n + headat + 8;
  out[at] = (char)(adjust >> 24);
  out[at + 1] = (char)(adjust >> 16);
  out[at + 2] = (char)(adjust >> 8);
  out[at + 3] = (char)adjust;
}

}  // namespace

bool ttf_subset(const uint8_t *data, size_t size, int index,
                const std::set<uint16_t> &glyphs, std::string &out) {
  Font f;
  if (!readfont(data, size, index, f))
    return false;
  // These tables must be present, while cvt, fpgm and prep are copied only if the font has them.
  // out is left untouched on each false return.
  const Table *maxp = f.get("maxp", 6), *glyf = f.get("glyf", 0);
  if (!maxp || !glyf || !f.get("hhea", 36) || !f.get("hmtx", 4))
    return false;
  uint16_t count = be16(maxp->data + 4);
  // (readloca also asks for head.)
  std::vector<uint32_t> loca;
  if (!readloca(f, count, loca))
    return false;
  std::vector<bool> keep = keptglyphs(glyf, loca, count, glyphs);
  writefont(subsettables(f, loca, keep, count), out);
  return true;
}
