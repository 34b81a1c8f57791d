// The compress and decompress functions: any byte string to a gzip member
// (RFC 1952: our own frame around zlib's raw deflate, CRC-32 and length in
// the trailer) and back.
#ifndef DZ_FUNCTIONS_COMPRESSION_H
#define DZ_FUNCTIONS_COMPRESSION_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzValueHolder;

// Parse and execution errors of the two functions.
enum : uint16_t {
  PE_COMPRESS = 54,
  PE_DECOMPRESS = 74,
  EE_COMPRESS_PARAM = 114,
  EE_COMPRESS_ZLIB = 115,
  EE_DECOMPRESS_PARAM = 140,
  EE_DECOMPRESS_FORMAT = 141,  // not a gzip member we read
  EE_DECOMPRESS_DATA = 142,    // damaged, truncated or lying deflate data
};

// Writes the gzip member of the bytes as the holder's text (the bytes may
// be the holder's own text). Returns 0, or EE_COMPRESS_ZLIB when zlib fails
// or the member would not fit a text (also when memory runs out).
uint16_t gzip_compress(DzSlice data, DzValueHolder &out);

// Reads one gzip member (the trailer being the text's last 8 bytes) into
// the holder's text. Returns 0; EE_DECOMPRESS_FORMAT for a bad header;
// EE_DECOMPRESS_DATA when the deflate data are damaged or end early, when
// bytes lie between their end and the trailer, or when the CRC-32 or the
// length disagree with the data. The output grows with the data actually
// inflated, never by the trailer's claim; on failure the holder is left as
// it was. Running out of memory also gives EE_DECOMPRESS_DATA.
uint16_t gzip_decompress(DzSlice data, DzValueHolder &out);

class DzCompress : public DzRowFunction {
public:
  DzCompress();
};

class DzDecompress : public DzRowFunction {
public:
  DzDecompress();
};

// The factory rows of compress and decompress.
extern const DzFunctionTable Dzcompressionfunctions;

// The compression functions' table holds only file-private rows (the
// kept zlib streams).
DZ_GLOBALS_DECLARE(compression, DZ_GLOBALS_NONE)

#endif
