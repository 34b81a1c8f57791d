// MD5 message digest (RFC 1321), the engine's own code: the digest of
// md5Digest. Input words are read little-endian whatever the host's order.
#ifndef DZ_FUNCTIONS_MD5_H
#define DZ_FUNCTIONS_MD5_H

#include <cstddef>
#include <cstdint>

// The state of one digest: the chaining words, the message length in bits
// (low and high words) and the partial block.
struct DzMd5Context {
  uint32_t state[4];
  uint32_t count[2];
  uint8_t buffer[64];
};

// Starts a digest: the standard initial chaining words, length 0.
void md5_init(DzMd5Context &ctx);
// Appends n bytes, compressing every full 64-byte block.
void md5_update(DzMd5Context &ctx, const void *data, size_t n);
// Pads, appends the bit length and writes the 16 digest bytes; the context
// must be started again before further use.
void md5_final(DzMd5Context &ctx, uint8_t digest[16]);

// The digest of n bytes in one call.
void md5_digest(const void *data, size_t n, uint8_t digest[16]);

#endif
