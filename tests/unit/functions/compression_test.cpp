/*
 * Checks gzip compression and decompression at two levels: the core functions on byte strings, and
 * the expression nodes that scripts reach them through. The helpers compress and decompress wrap
 * the core calls and copy results by length, because the data is binary. Good members are checked
 * by round trips and against the gzip tool, which pipe runs on a temporary file. Bad ones are made
 * by altering single fields of a valid member. Trouble in the header or a missing trailer must
 * give EE_DECOMPRESS_FORMAT, while trouble in the packed data, check value or length must give
 * EE_DECOMPRESS_DATA.
 */
#include "functions/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>

#include "functiontestenv.h"
#include "interpreter/valueholder.h"

namespace {

// The seed is fixed, so each run sees the same bytes. Random bytes hardly compress, which makes
// the packed form about as large as the input.
std::string randombytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char &c : s)
    c = (char)rng();
  return s;
}

std::string compress(const std::string &s) {
  DzValueHolder ep;
  EXPECT_EQ(gzip_compress(DzSlice(s.data(), (uint32_t)s.size()), ep), 0);
  return std::string(ep.text.ptr, ep.text.len);
}

// 0 and the bytes, or the error code.
uint16_t decompress(const std::string &s, std::string &out) {
  DzValueHolder ep;
  uint16_t code = gzip_decompress(DzSlice(s.data(), (uint32_t)s.size()), ep);
  // A failure empties out, so bytes from an earlier call cannot pass for a result. A null text
  // pointer is read as an empty string.
  out = code ? std::string()
             : std::string(ep.text.ptr ? ep.text.ptr : "", ep.text.len);
  return code;
}

// Writes the low byte first, as the gzip trailer stores its numbers: 4999 is 0x1387 and becomes 87
// 13 00 00.
void put32(std::string &s, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++)
    s[at + k] = (char)(v >> (8 * k));
}

// Runs a shell command with input on its standard input; its output.
std::string pipe(const std::string &command, const std::string &input) {
  // Must be a writable array, since mkstemp puts the real name in place of the X's. Input goes
  // through a file because popen connects only one direction, here the output.
  char in[] = "/tmp/dzgzXXXXXX";
  int fd = mkstemp(in);
  if (fd < 0)
    return "<no temp>";
  FILE *f = fdopen(fd, "wb");
  fwrite(input.data(), 1, input.size(), f);
  // Closing flushes the buffered bytes, so the command started next finds the whole input.
  fclose(f);
  std::string out;
  if (FILE *p = popen((command + " <" + in).c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, n);
    pclose(p);
  }
  remove(in);
  return out;
}

TEST(CompressionGzip, EmptyMemberIsTwentyBytes) {
  std::string z = compress("");
  // Ten bytes of header, two of deflate data and eight of trailer. The trailer is zero because
  // both the check value and the length of no input are 0.
  ASSERT_EQ(z.size(), 20u);
  EXPECT_EQ(FunctionTestEnv::hex(z.substr(0, 10)), "1f8b0800000000000003");
  EXPECT_EQ(FunctionTestEnv::hex(z.substr(12)), "0000000000000000");
}

// Also inputs and outputs of several pieces, and an output that outgrows
// its first buffer many times over.
TEST(CompressionGzip, RoundTrips) {
  for (const std::string &s :
       {std::string(), std::string("a\0b\0\0c", 6), std::string(100000, 'x'),
        randombytes(70000, 1), std::string(700000, 'x'),
        randombytes(600000, 4)}) {
    std::string back;
    EXPECT_EQ(decompress(compress(s), back), 0);
    EXPECT_EQ(back, s);
  }
}

// What gunzip reads back, and what gzip writes (with and without a name).
TEST(CompressionGzip, AgreesWithGzipTool) {
  if (system("gzip --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no gzip";
  for (const std::string &s :
       {std::string(), std::string("a\0b\0", 4), randombytes(1 << 20, 2)}) {
    EXPECT_EQ(pipe("gzip -dc", compress(s)), s);
    std::string back;
    EXPECT_EQ(decompress(pipe("gzip -c", s), back), 0);
    EXPECT_EQ(back, s);
    EXPECT_EQ(decompress(pipe("gzip -nc -9", s), back), 0);
    EXPECT_EQ(back, s);
  }
}

// Optional header fields are skipped.
TEST(CompressionGzip, HeaderFields) {
  std::string plain = "header fields";
  std::string z = compress(plain);
  std::string body = z.substr(10);
  std::string header = z.substr(0, 10);
  // The flag bits announce an extra field, a name, a comment and a header check, which follow in
  // that order. The extra field starts with its length, 3, low byte first; the name and the
  // comment end at a NUL. The filler "cc" takes the place of the 2-byte header check and must be
  // skipped, not compared.
  header[3] = 4 | 8 | 16 | 2;
  std::string member = header + std::string("\3\0xyz", 5) + "name" +
                       std::string(1, '\0') + "comment" + std::string(1, '\0') +
                       "cc" + body;
  std::string back;
  EXPECT_EQ(decompress(member, back), 0);
  EXPECT_EQ(back, plain);
}

// Damaged, truncated and lying members fail with a code, never give bytes.
TEST(CompressionGzip, BadMembers) {
  std::string z = compress(randombytes(5000, 3));
  std::string back;
  struct Case {
    const char *what;
    std::string data;
    uint16_t code;
  };
  std::string crc = z, size = z, big = z, small = z, method = z, flags = z,
              body = z;
  // The last 8 bytes are the check value and then the length of the unpacked data, so size - 8
  // hits the first and size - 4 the second. Byte 2 is the method, byte 3 the flags, and byte 40
  // lies in the packed data behind the 10-byte header.
  crc[z.size() - 8] ^= 1;
  put32(size, z.size() - 4, 4999);
  put32(big, z.size() - 4, 0xfffffff0u);
  put32(small, z.size() - 4, 0);
  method[2] = 7;
  flags[3] = (char)0x20;
  body[40] ^= 0x55;
  Case cases[] = {
      {"short", "0123456789", EE_DECOMPRESS_FORMAT},
      {"empty", "", EE_DECOMPRESS_FORMAT},
      {"method", method, EE_DECOMPRESS_FORMAT},
      {"reserved flag", flags, EE_DECOMPRESS_FORMAT},
      {"name runs off", z.substr(0, 3) + "\x08" + z.substr(4, 6) + "abc",
       EE_DECOMPRESS_FORMAT},
      {"no trailer", z.substr(0, 15), EE_DECOMPRESS_FORMAT},
      {"crc", crc, EE_DECOMPRESS_DATA},
      {"size", size, EE_DECOMPRESS_DATA},
      {"claims 4 GB", big, EE_DECOMPRESS_DATA},
      {"claims 0", small, EE_DECOMPRESS_DATA},
      {"damaged", body, EE_DECOMPRESS_DATA},
      {"truncated", z.substr(0, z.size() / 2) + z.substr(z.size() - 8),
       EE_DECOMPRESS_DATA},
      {"trailing garbage",
       z.substr(0, z.size() - 8) + "xx" + z.substr(z.size() - 8),
       EE_DECOMPRESS_DATA},
  };
  for (const Case &c : cases)
    EXPECT_EQ(decompress(c.data, back), c.code) << c.what;
}

TEST(CompressionGzip, FunctionNodes) {
  FunctionTestEnv env;
  env.setvar("z", compress("hello"));
  EXPECT_EQ(env.call<DzDecompress>("(z)"), "hello");
  EXPECT_EQ(env.call<DzDecompress>(" of z", true), "hello");
  EXPECT_EQ(env.call<DzCompress>("(empty)").size(), 20u);
  // Ten characters are too few for a header and trailer, so this fails on execution; the lone "("
  // below already fails in the parser. The code is read straight after each failing call.
  EXPECT_EQ(env.call<DzDecompress>("(\"0123456789\")"), "<exec error>");
  EXPECT_EQ(env.code, EE_DECOMPRESS_FORMAT);
  EXPECT_EQ(env.call<DzCompress>("("), "<parse error>");
  EXPECT_EQ(env.code, PE_COMPRESS);
}

}  // namespace
