// A cursor over a file held in memory, as the image readers walk it: bytes,
// little-endian numbers and lines. Every read checks what is left; a failed
// read moves nothing.
#ifndef DZ_IMAGES_BYTEREADER_H
#define DZ_IMAGES_BYTEREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct DzByteReader {
  const uint8_t *start;
  const uint8_t *next;
  const uint8_t *end;

  DzByteReader(const uint8_t *data, size_t size)
      : start(data), next(data), end(data + size) {}

  size_t left() const { return (size_t)(end - next); }
  size_t position() const { return (size_t)(next - start); }
  bool atend() const { return next >= end; }

  bool skip(size_t n) {
    if (n > left())
      return false;
    next += n;
    return true;
  }
  bool read(void *out, size_t n) {
    if (n > left())
      return false;
    memcpy(out, next, n);
    next += n;
    return true;
  }
  bool u8(uint8_t &v) {
    if (next >= end)
      return false;
    v = *next++;
    return true;
  }
  bool u16le(uint16_t &v) {
    if (left() < 2)
      return false;
    v = (uint16_t)(next[0] | next[1] << 8);
    next += 2;
    return true;
  }
  bool u32le(uint32_t &v) {
    if (left() < 4)
      return false;
    v = (uint32_t)next[0] | (uint32_t)next[1] << 8 | (uint32_t)next[2] << 16 |
        (uint32_t)next[3] << 24;
    next += 4;
    return true;
  }

  // A line of at most n - 1 bytes, cut at its first line feed (which is
  // consumed and not kept). False at the end of the data.
  bool line(std::string &text, size_t n) {
    if (next >= end)
      return false;
    size_t most = n - 1 < left() ? n - 1 : left();
    auto *lf = (const uint8_t *)memchr(next, '\n', most);
    size_t len = lf ? (size_t)(lf - next) : most;
    text.assign((const char *)next, len);
    next += lf ? len + 1 : len;
    return true;
  }
};

#endif
