#include "functions/compression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "functions/rowfunctions.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "platform/libraries.h"

// zlib is opened by the first compress or decompress, not at start-up; its
// entry points are called through these pointers (deflateInit2 and
// inflateInit2 are macros over the versioned entries).
// clang-format off
#define DZ_ZLIB_ENTRIES(X) \
  X(deflateInit2_) \
  X(deflateReset) X(deflateBound) X(deflate) X(deflateEnd) X(inflateInit2_) \
      X(inflateReset) X(inflate) X(inflateEnd) X(crc32)
// clang-format on

namespace zl {
DZ_ZLIB_ENTRIES(DZ_LIBRARY_POINTER)

// Opens the library once; true when it can be had.
bool loaded() {
  static const bool ok = [] {
    void *const slots[] = {DZ_ZLIB_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const names[] = {DZ_ZLIB_ENTRIES(DZ_LIBRARY_NAME)};
    return sys_bindlibrary("libz.so.1", slots, names,
                           sizeof names / sizeof *names);
  }();
  return ok;
}
}  // namespace zl

namespace {

enum : uint8_t {
  GZ_ID1 = 31,
  GZ_ID2 = 139,
  GZ_DEFLATE = 8,
  GZ_OS_UNIX = 3,
  GZ_FHCRC = 2,
  GZ_FEXTRA = 4,
  GZ_FNAME = 8,
  GZ_FCOMMENT = 16,
  GZ_RESERVED = 0xe0,
};
constexpr size_t GZ_HEADER = 10;
constexpr size_t GZ_TRAILER = 8;
// First output allocation of decompress before the data show their size.
constexpr uint64_t INFLATE_START = 64 * 1024;

// Input and output go through zlib in pieces of this size, each one's
// CRC-32 taken while the piece is still in cache.
constexpr size_t PIECE = 256 * 1024;

// A text buffer of util_newtext, freed unless handed to a holder.
struct TextDeleter {
  void operator()(unsigned char *p) const { util_freetext((char *)p); }
};
using Buffer = std::unique_ptr<unsigned char, TextDeleter>;

void put32le(unsigned char *p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

uint32_t get32le(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
         (uint32_t)p[3] << 24;
}

// Offset of the deflate data after the header of a member of len bytes,
// or 0 when the header is not one we read or leaves no room for a trailer.
size_t skipheader(const unsigned char *p, size_t len) {
  if (len <= 9 || p[0] != GZ_ID1 || p[1] != GZ_ID2 || p[2] != GZ_DEFLATE ||
      (p[3] & GZ_RESERVED))
    return 0;
  uint8_t flags = p[3];
  size_t pos = GZ_HEADER;
  if (flags & GZ_FEXTRA) {
    if (len - pos < 2)
      return 0;
    size_t xlen = (size_t)p[pos] | (size_t)p[pos + 1] << 8;
    pos += 2;
    if (len - pos < xlen)
      return 0;
    pos += xlen;
  }
  for (uint8_t field : {GZ_FNAME, GZ_FCOMMENT}) {
    if (!(flags & field))
      continue;
    const void *nul = memchr(p + pos, 0, len - pos);
    if (!nul)
      return 0;
    pos = (size_t)((const unsigned char *)nul - p) + 1;
  }
  if (flags & GZ_FHCRC) {
    if (len - pos < 2)
      return 0;
    pos += 2;
  }
  if (len - pos < GZ_TRAILER)
    return 0;
  return pos;
}

// The zlib streams, kept between calls and reset for each: a deflate
// stream holds some 270 KB, and freeing it after every call let the
// allocator give that memory back to the system and fault it in again on
// the next one (a loop of small compressions spent most of its time so).
struct DzZStreams {
  z_stream deflater, inflater;
  bool deflating = false, inflating = false;
  ~DzZStreams() {
    if (deflating)
      zl::deflateEnd(&deflater);
    if (inflating)
      zl::inflateEnd(&inflater);
  }
};

}  // namespace

// zlibstreams: the deflate and inflate streams kept between calls, ended
// at the process end. Kept by resets: they hold nothing between calls.
#define COMPRESSION_PRIVATE(V, O, K) K(DzZStreams, zlibstreams, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(compression, DZ_GLOBALS_NONE,
                               COMPRESSION_PRIVATE, nullptr)

namespace {

// A raw deflate stream at the default level, as deflateInit2 leaves it;
// none when zlib cannot be had.
z_stream *deflater() {
  if (!zl::loaded())
    return nullptr;
  DzZStreams &s = zlibstreams;
  if (s.deflating) {
    if (zl::deflateReset(&s.deflater) == Z_OK)
      return &s.deflater;
    zl::deflateEnd(&s.deflater);
    s.deflating = false;
  }
  memset(&s.deflater, 0, sizeof s.deflater);
  if (zl::deflateInit2_(&s.deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                        -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                        (int)sizeof s.deflater) != Z_OK)
    return nullptr;
  s.deflating = true;
  return &s.deflater;
}

// A raw inflate stream, as inflateInit2 leaves it; none when zlib cannot
// be had.
z_stream *inflater() {
  if (!zl::loaded())
    return nullptr;
  DzZStreams &s = zlibstreams;
  if (s.inflating) {
    if (zl::inflateReset(&s.inflater) == Z_OK)
      return &s.inflater;
    zl::inflateEnd(&s.inflater);
    s.inflating = false;
  }
  memset(&s.inflater, 0, sizeof s.inflater);
  if (zl::inflateInit2_(&s.inflater, -MAX_WBITS, ZLIB_VERSION,
                        (int)sizeof s.inflater) != Z_OK)
    return nullptr;
  s.inflating = true;
  return &s.inflater;
}

}  // namespace

uint16_t gzip_compress(DzSlice data, DzValueHolder &out) {
  z_stream *stream = deflater();
  if (stream == nullptr)
    return EE_COMPRESS_ZLIB;
  z_stream &zs = *stream;
  // The whole member fits the bound, so the output is written once, in
  // place, and becomes the holder's text without a copy.
  uint64_t size = GZ_HEADER + (uint64_t)zl::deflateBound(&zs, data.len) +
                  GZ_TRAILER;
  if (size > UINT32_MAX)
    return EE_COMPRESS_ZLIB;
  Buffer buffer;
  try {
    buffer.reset((unsigned char *)util_newtext(size, false));
  } catch (const std::bad_alloc &) {
    return EE_COMPRESS_ZLIB;
  }
  unsigned char *p = buffer.get();
  static const unsigned char header[GZ_HEADER] = {
      GZ_ID1, GZ_ID2, GZ_DEFLATE, 0, 0, 0, 0, 0, 0, GZ_OS_UNIX};
  memcpy(p, header, GZ_HEADER);

  zs.next_out = p + GZ_HEADER;
  zs.avail_out = (uInt)(size - GZ_HEADER - GZ_TRAILER);
  const Bytef *in = (const Bytef *)data.ptr;
  size_t left = data.len;
  uint32_t crc = (uint32_t)zl::crc32(0L, Z_NULL, 0);
  int rc;
  do {
    uInt piece = (uInt)std::min(left, PIECE);
    crc = (uint32_t)zl::crc32(crc, in, piece);
    zs.next_in = (Bytef *)in;
    zs.avail_in = piece;
    in += piece;
    left -= piece;
    rc = zl::deflate(&zs, left ? Z_NO_FLUSH : Z_FINISH);
  } while (left && rc == Z_OK && zs.avail_in == 0);
  if (rc != Z_STREAM_END)
    return EE_COMPRESS_ZLIB;

  size_t n = GZ_HEADER + zs.total_out;
  put32le(p + n, crc);
  put32le(p + n + 4, data.len);
  out.takebuffer((char *)buffer.release(), (uint32_t)size,
                 (uint32_t)(n + GZ_TRAILER));
  return 0;
}

uint16_t gzip_decompress(DzSlice data, DzValueHolder &out) {
  const unsigned char *p = (const unsigned char *)data.ptr;
  size_t len = data.len;
  size_t pos = skipheader(p, len);
  if (pos == 0)
    return EE_DECOMPRESS_FORMAT;
  uint32_t wantcrc = get32le(p + len - 8);
  uint32_t wantsize = get32le(p + len - 4);
  // One byte of room beyond the claimed size, so that a stream that runs
  // past the claim is seen as such.
  uint64_t limit = (uint64_t)wantsize + 1;
  if (limit > UINT32_MAX)
    return EE_DECOMPRESS_DATA;

  z_stream *stream = inflater();
  if (stream == nullptr)
    return EE_DECOMPRESS_DATA;
  z_stream &zs = *stream;
  zs.next_in = (Bytef *)(p + pos);
  zs.avail_in = (uInt)(len - pos - GZ_TRAILER);

  uint64_t capacity = std::min(limit,
                               std::max(INFLATE_START, (uint64_t)len * 4));
  Buffer buffer;
  uint64_t have = 0;
  uint32_t crc = (uint32_t)zl::crc32(0L, Z_NULL, 0);
  int rc = Z_OK;
  try {
    buffer.reset((unsigned char *)util_newtext(capacity, false));
    for (;;) {
      if (have == capacity) {
        if (capacity == limit)
          break;  // more data than the trailer claims
        uint64_t grown = std::min(limit, capacity * 2);
        // buffer keeps the old block until the resize succeeds: a failed
        // one throws and leaves it to be freed
        char *resized = util_resizetext((char *)buffer.get(), grown);
        buffer.release();
        buffer.reset((unsigned char *)resized);
        capacity = grown;
      }
      // A piece at a time, so that its CRC is taken while it is in cache.
      unsigned char *start = buffer.get() + have;
      zs.next_out = start;
      zs.avail_out = (uInt)std::min(capacity - have, (uint64_t)PIECE);
      rc = zl::inflate(&zs, Z_NO_FLUSH);
      uInt made = (uInt)(zs.next_out - start);
      crc = (uint32_t)zl::crc32(crc, start, made);
      have += made;
      if (rc == Z_STREAM_END)
        break;
      if (rc == Z_OK)
        continue;
      if (rc == Z_BUF_ERROR && zs.avail_out == 0)
        continue;
      break;  // damaged data, or the input ended before the stream did
    }
  } catch (const std::bad_alloc &) {
    return EE_DECOMPRESS_DATA;
  }
  bool ended = rc == Z_STREAM_END && zs.avail_in == 0;
  if (!ended || have != wantsize || crc != wantcrc)
    return EE_DECOMPRESS_DATA;
  out.takebuffer((char *)buffer.release(), (uint32_t)capacity, (uint32_t)have);
  return 0;
}

// ---- Function nodes --------------------------------------------------------------

static bool evalcompress(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_COMPRESS_PARAM);
  if (uint16_t code = gzip_compress(fn_holdertext(ep), ep))
    return fn_execfail(node, code);
  return true;
}

static bool evaldecompress(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_DECOMPRESS_PARAM);
  if (uint16_t code = gzip_decompress(fn_holdertext(ep), ep))
    return fn_execfail(node, code);
  return true;
}

// {parse error, fewest, most, "the f of x", error at the token, evaluator}
static const DzFunctionDef compressdef = {PE_COMPRESS, 1,    1,
                                          FF_FACTOR,   true, evalcompress};
static const DzFunctionDef decompressdef = {
    PE_DECOMPRESS, 1, 1, FF_FACTOR, true, evaldecompress};

DzCompress::DzCompress() : DzRowFunction(compressdef) {}
DzDecompress::DzDecompress() : DzRowFunction(decompressdef) {}

static const DzFunctionRow rows[] = {
    {F_COMPRESS, factory_makefunction<DzCompress>},
    {F_DECOMPRESS, factory_makefunction<DzDecompress>},
};
const DzFunctionTable Dzcompressionfunctions = {rows,
                                                sizeof rows / sizeof rows[0]};
