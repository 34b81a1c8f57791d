#include "import/hypercard/hcbitmap.h"

#include <cstdio>
#include <cstring>

namespace {

// The two bit transforms, one lookup per byte: T1 replaces every bit by
// the exclusive or of itself and the transformed bit to its left (a
// running exclusive or from the top bit down); T2 does the same with the
// transformed bit two places to its left.
// Made at compile time.
struct DzHcTables {
  uint8_t t1[256] = {};
  uint8_t t2[256] = {};
  constexpr DzHcTables() {
    for (int x = 0; x < 256; x++) {
      int a = 0, b = 0;
      for (int bit = 7; bit >= 0; bit--) {
        int v = (x >> bit) & 1;
        int left1 = bit < 7 ? (a >> (bit + 1)) & 1 : 0;
        int left2 = bit < 6 ? (b >> (bit + 2)) & 1 : 0;
        a |= (v ^ left1) << bit;
        b |= (v ^ left2) << bit;
      }
      t1[x] = (uint8_t)a;
      t2[x] = (uint8_t)b;
    }
  }
};
constexpr DzHcTables tables;

void addline(std::string &status, const char *line) {
  if (!status.empty())
    status += '\n';
  status += line;
}

// Row r (its bytes at p, R of them) after the row transform of the mode.
void transformrow(uint8_t *bits, size_t r, size_t R, uint8_t mode) {
  uint8_t *p = bits + r * R;
  // The rows one and two above (only read for rows that have them).
  const uint8_t *up1 = r > 0 ? p - R : p, *up2 = r > 1 ? p - 2 * R : p;
  switch (mode) {
  case 0x88:
    if (r > 0)
      for (size_t i = 2; i < R; i++)
        p[i] ^= p[i - 2];
    break;
  case 0x8A:
    if (r > 0)
      for (size_t i = 0; i < R; i++)
        p[i] ^= up1[i];
    break;
  case 0x8B:
    if (r > 1)
      for (size_t i = 0; i < R; i++)
        p[i] ^= up2[i];
    break;
  case 0x8C:
  case 0x8D: {
    uint8_t c = 0;
    for (size_t i = 0; i < R; i++) {
      p[i] = tables.t1[p[i] ^ c];
      c = (uint8_t)((p[i] & 1) << 7);
    }
    if (mode == 0x8D && r > 0)
      for (size_t i = 0; i < R; i++)
        p[i] ^= up1[i];
    break;
  }
  case 0x8E: {
    uint8_t c = 0;
    for (size_t i = 0; i < R; i++) {
      p[i] = tables.t2[p[i] ^ c];
      c = (uint8_t)((p[i] & 3) << 6);
    }
    if (r > 1)
      for (size_t i = 0; i < R; i++)
        p[i] ^= up2[i];
    break;
  }
  case 0x8F:
    if (r > 0)
      for (size_t i = 1; i < R; i++)
        p[i] ^= p[i - 1];
    break;
  default:  // 0x89: none
    break;
  }
}

// The eight pattern bytes that the row-fill codes use, one for each row
// modulo 8. Every picture starts from this table.
struct DzHcPatterns {
  uint8_t bytes[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
};

// One bitmap's decoding: the output rows with their slack, the place in
// the data, and the repeat count, pattern table and row transform the
// opcodes set.
struct DzHcBitmapDecoder {
  const uint8_t *data;
  size_t size;
  size_t R;      // bytes a row
  size_t total;  // bytes of the image
  size_t cap;    // bytes with the slack
  uint8_t *bits;
  DzHcPatterns patterns;  // fresh for each picture
  size_t pos = 0, in = 0;
  unsigned repeat = 1;
  uint8_t mode = 0x89;

  // One byte of output (dropped beyond the slack).
  void put(uint8_t b) {
    if (pos < cap)
      bits[pos] = b;
    pos++;
  }
  // A byte of the data, 0 past its end.
  uint8_t take() { return in < size ? data[in++] : 0; }
  void zeros(size_t n) {
    for (size_t i = 0; i < n; i++)
      put(0);
  }
  void copies(size_t n) {
    for (size_t i = 0; i < n; i++)
      put(take());
  }
  // A row copied from back bytes before (0 where there is none).
  void copyrow(size_t back) {
    for (size_t i = 0; i < R; i++)
      put(pos >= back && pos < cap ? bits[pos - back] : 0);
  }
  bool opcode(uint8_t op);
  bool rowopcode(uint8_t op);
};

// An opcode: false for one not known. A dispatch on the opcode's range.
bool DzHcBitmapDecoder::opcode(uint8_t op) {
  if (op < 0x80) {
    zeros(op & 0x0Fu);
    copies(op >> 4);
  } else if (op >= 0xA0 && op <= 0xBF) {
    repeat = op & 0x1Fu;
  } else if (op >= 0xC0 && op <= 0xDF) {
    copies((op & 0x1Fu) * 8);
  } else if (op >= 0xE0) {
    zeros((op & 0x1Fu) * 16);
  } else if (op >= 0x88 && op <= 0x8F) {
    mode = op;
    repeat = 1;
  } else {
    if (!rowopcode(op))
      return false;
    repeat = 1;
  }
  return true;
}

// The opcodes that write whole rows: a row of data, repeated white or
// black rows, pattern rows, rows copied from one or two rows up. False for
// any other opcode of 0x80 to 0x9F (0x87, 0x90 to 0x9F).
bool DzHcBitmapDecoder::rowopcode(uint8_t op) {
  switch (op) {
  case 0x80:
    copies(R);
    return true;
  case 0x81:
  case 0x82:
    for (size_t i = 0; i < repeat * R; i++)
      put(op == 0x81 ? 0x00 : 0xFF);
    return true;
  case 0x83: {
    // The byte becomes the pattern of the row it starts on, and fills
    // every row it writes.
    uint8_t fill = take();
    patterns.bytes[(pos / R) & 7] = fill;
    for (size_t i = 0; i < repeat * R; i++)
      put(fill);
    return true;
  }
  case 0x84:
    for (unsigned n = 0; n < repeat; n++) {
      uint8_t fill = patterns.bytes[(pos / R) & 7];
      for (size_t i = 0; i < R; i++)
        put(fill);
    }
    return true;
  case 0x85:
  case 0x86:
    for (unsigned n = 0; n < repeat; n++)
      copyrow(op == 0x85 ? R : 2 * R);
    return true;
  default:
    return false;
  }
}

}  // namespace

void hc_decodebitmap(const uint8_t *data, size_t size, uint16_t width,
                     uint16_t height, DzHcLayer1 &out, std::string &status) {
  const size_t R = width / 8;
  const size_t total = R * height;
  const size_t cap = R * ((size_t)height + 64);
  out.width = width;
  out.height = height;
  out.bits.assign(cap, 0);
  if (R == 0 || height == 0)
    return;
  DzHcBitmapDecoder d{data, size, R, total, cap, out.bits.data(), {}};
  char line[128];
  while (d.pos < total) {
    if (d.in >= size) {
      snprintf(line, sizeof line,
               "Error: BMAP data ended at offset %zu line %zu", d.in,
               d.pos / R);
      addline(status, line);
      break;
    }
    size_t startrow = d.pos / R, before = d.pos;
    uint8_t op = data[d.in++];
    if (op == 0) {
      if (d.in >= size)
        continue;
      op = data[d.in++];
    }
    if (!d.opcode(op)) {
      snprintf(line, sizeof line,
               "Unknown BMAP opcode %x at offset %zu, line %zu", op, d.in,
               startrow);
      addline(status, line);
      d.pos = total;  // the rest stays white
      continue;
    }
    // Rows written whole (0x80 to 0x86) are kept as written.
    bool bytecode = op < 0x80 || op >= 0xC0;
    if (bytecode && d.pos != before && d.pos % R == 0 && d.pos <= cap)
      transformrow(d.bits, d.pos / R - 1, R, d.mode);
  }
  if (d.pos > total && d.pos != total) {
    snprintf(line, sizeof line,
             "Error: ran off end of image at offset %zu line %zu", d.in,
             d.pos / R);
    addline(status, line);
  }
  out.bits.resize(total);
}
