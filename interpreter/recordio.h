// Reading and writing a stack-file record field by field through one
// object that keeps the first failure: once a read or write fails, every
// later one does nothing, and status() at the end (or ok() where a value
// read decides what comes next) tells the record's outcome. A field that
// was not read keeps the value it had.
#ifndef DZ_INTERPRETER_RECORDIO_H
#define DZ_INTERPRETER_RECORDIO_H

#include <cstdint>
#include <memory>
#include <string>

#include "interpreter/streamio.h"
#include "interpreter/types.h"

struct DzStream;

// A scale factor as records keep it: the factor times 65535, truncated
// into an int32 (out of range saturates, not a number is 0), and back.
int32_t scaletorecord(double scale);
double scalefromrecord(uint32_t field);

class DzRecordReader {
public:
  explicit DzRecordReader(DzStream *stream) : stream(stream) {}

  DzRecordReader &readuint8(uint8_t &v) {
    return take(io_read_uint8(v, stream));
  }
  DzRecordReader &readint8(int8_t &v) { return take(io_read_int8(v, stream)); }
  DzRecordReader &readuint16(uint16_t &v) {
    return take(io_read_uint16(v, stream));
  }
  DzRecordReader &readint16(int16_t &v) {
    return take(io_read_int16(v, stream));
  }
  DzRecordReader &readuint32(uint32_t &v) {
    return take(io_read_uint32(v, stream));
  }
  // A counted string (io_read_cstring): the old text is freed first.
  DzRecordReader &readcstring(char *&text, uint8_t fieldsize) {
    if (!ok())
      return *this;
    delete[] text;
    text = nullptr;
    return take(io_read_cstring(text, fieldsize, stream));
  }
  DzRecordReader &readcstring(std::unique_ptr<char[]> &text,
                              uint8_t fieldsize) {
    if (!ok())
      return *this;
    char *t = nullptr;
    take(io_read_cstring(t, fieldsize, stream));
    text.reset(t);
    return *this;
  }
  // n bytes into text (its old contents go). They are read in pieces, so
  // a size that the file cannot hold ends the read without a huge
  // allocation; on a failure text keeps the whole pieces read before it.
  DzRecordReader &readbytes(std::string &text, uint32_t n) {
    if (!ok())
      return *this;
    text.clear();
    for (uint32_t left = n; left > 0 && ok();) {
      char buf[65536];
      uint32_t chunk = left < sizeof buf ? left : (uint32_t)sizeof buf;
      size_t count = chunk;
      take(io_read(buf, 1, count, stream));
      if (ok())
        text.append(buf, chunk);
      left -= chunk;
    }
    return *this;
  }
  // Runs a nested read (a sub-record) unless a read failed already.
  template <class F> DzRecordReader &read(F f) {
    return ok() ? take(f(stream)) : *this;
  }
  // Marks the record bad (a value read that cannot be right).
  void fail() { take(IO_ERROR); }

  bool ok() const { return first == IO_NORMAL; }
  DzIOStatus status() const { return (DzIOStatus)first; }
  DzStream *getstream() const { return stream; }

private:
  DzRecordReader &take(int status) {
    if (first == IO_NORMAL)
      first = status;
    return *this;
  }
  DzStream *stream;
  int first = IO_NORMAL;
};

class DzRecordWriter {
public:
  explicit DzRecordWriter(DzStream *stream) : stream(stream) {}

  DzRecordWriter &writeuint8(uint8_t v) {
    return ok() ? take(io_write_uint8(v, stream)) : *this;
  }
  DzRecordWriter &writeint8(int8_t v) {
    return ok() ? take(io_write_int8(v, stream)) : *this;
  }
  DzRecordWriter &writeuint16(uint16_t v) {
    return ok() ? take(io_write_uint16(v, stream)) : *this;
  }
  DzRecordWriter &writeint16(int16_t v) {
    return ok() ? take(io_write_int16(v, stream)) : *this;
  }
  DzRecordWriter &writeuint32(uint32_t v) {
    return ok() ? take(io_write_uint32(v, stream)) : *this;
  }
  DzRecordWriter &writecstring(const char *text, uint8_t fieldsize) {
    return ok() ? take(io_write_cstring(text, fieldsize, stream)) : *this;
  }
  // A block of n bytes after its size (uint32): the twin of reading the
  // size, then readbytes. A block too large for its size field fails
  // rather than write a size that does not match it.
  DzRecordWriter &writebytes(const void *data, size_t n) {
    if (!ok())
      return *this;
    if (n > UINT32_MAX)
      return take(IO_ERROR);
    if (!take(io_write_uint32((uint32_t)n, stream)).ok() || n == 0)
      return *this;
    return take(io_write(data, 1, n, stream));
  }
  // Runs a nested write (a sub-record) unless a write failed already.
  template <class F> DzRecordWriter &write(F f) {
    return ok() ? take(f(stream)) : *this;
  }

  bool ok() const { return first == IO_NORMAL; }
  DzIOStatus status() const { return (DzIOStatus)first; }
  DzStream *getstream() const { return stream; }

private:
  DzRecordWriter &take(int status) {
    if (first == IO_NORMAL)
      first = status;
    return *this;
  }
  DzStream *stream;
  int first = IO_NORMAL;
};

#endif
