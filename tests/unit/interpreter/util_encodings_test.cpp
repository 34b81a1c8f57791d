/*
 * Checks base64 and URL coding against an outside reference and against tables of edge cases. The
 * reference test writes random bytes to a temporary file, runs the system's base64 over it,
 * compares the text and decodes it back. The last test covers the overloads that replace the text
 * of a value holder in place.
 */
#include "interpreter/util_encodings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "interpreter/textcodecs.h"
#include "interpreter/valueholder.h"

namespace {

// Passing the size explicitly keeps zero bytes in the data; a C string would end at the first.
DzSlice slice(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

// Runs coreutils base64 over the bytes and returns what it printed.
std::string coreutilsbase64(const std::string &bytes) {
  // mkstemp overwrites the X characters, so this must be a writable array.
  char name[] = "/tmp/dz_base64_XXXXXX";
  int fd = mkstemp(name);
  // The error texts contain "<", which base64 never prints, so a failed setup shows up as a
  // mismatch.
  if (fd < 0)
    return "<mkstemp failed>";
  if (!bytes.empty() &&
      write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
    close(fd);
    unlink(name);
    return "<write failed>";
  }
  close(fd);
  std::string cmd = std::string("base64 -w 72 ") + name;
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      out.append(buf, n);
    // pclose waits for the command to end, so the file may be deleted afterwards.
    pclose(f);
  }
  unlink(name);
  return out;
}

}  // namespace

TEST(UtilGeometryEncodings, Base64MatchesCoreutils) {
  std::mt19937 rng(72);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t n = 0; n <= 200; n++) {
    std::string in(n, '\0');
    for (auto &c : in)
      c = (char)byte(rng);
    std::string want = coreutilsbase64(in);
    // The tool ends every output with a line feed; ours only when the last
    // group, padded or not, completes a 72-character line (18 groups): so
    // 52, 53 and 54 bytes all end in one.
    size_t groups = (n + 2) / 3;
    if (n > 0 && groups % 18 != 0) {
      // If the tool printed nothing, pop_back on the empty string would be undefined, so the test
      // stops here.
      ASSERT_FALSE(want.empty());
      want.pop_back();
    }
    std::string got = util_base64_encode(slice(in));
    EXPECT_EQ(got, want) << "n=" << n;
    EXPECT_EQ(util_base64_decode(slice(got)), in) << "n=" << n;
    EXPECT_EQ(util_base64_decode(slice(want)), in) << "n=" << n;
  }
}

TEST(UtilGeometryEncodings, Base64Edges) {
  EXPECT_EQ(util_base64_encode(slice(std::string(54, 'a'))).size(), 73u);
  EXPECT_EQ(util_base64_encode(slice(std::string(53, 'a'))).substr(68),
            "YWE=\n");
  // 55 bytes make 19 groups: 72 characters, a line feed and 4 more, 77 in all.
  std::string e55 = util_base64_encode(slice(std::string(55, 'a')));
  EXPECT_EQ(e55.size(), 77u);
  EXPECT_EQ(e55.substr(72), "\nYQ==");

  // Line breaks and junk inside change nothing; decoding stops at "=".
  EXPECT_EQ(util_base64_decode(slice("aGVs\nbG8s\r\nIHdv cmxk")),
            "hello, world");
  EXPECT_EQ(util_base64_decode(slice("YQ==YWJj")), "a");
  EXPECT_EQ(util_base64_decode(slice(std::string("YWJj\0YWJj", 9))), "abc");
  // Missing padding is tolerated: three characters hold 18 bits, enough for two bytes. A single
  // left-over character holds only 6 and is dropped.
  EXPECT_EQ(util_base64_decode(slice("YWI")), "ab");
  EXPECT_EQ(util_base64_decode(slice("YWJjZ")), "abc");
  EXPECT_EQ(util_base64_decode(slice("!!!")), "");
  EXPECT_EQ(util_base64_decode(slice("")), "");
}

TEST(UtilGeometryEncodings, UrlEncoding) {
  struct Case {
    std::string plain, encoded;
  };
  const Case cases[] = {
      {"a b", "a+b"},
      {"\n", "%0D%0A"},
      {"~", "%7E"},
      {"\r", "%0D"},
      {"Az09*-._", "Az09*-._"},
      {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(util_url_encode(slice(c.plain)), c.encoded) << c.encoded;

  struct Decode {
    std::string in, out;
  };
  // Bad or missing hex digits count as 0, so %4 gives 0x40, which is @.
  const Decode decodes[] = {
      {"%0D%0A", "\n"},
      {"a+b", "a b"},
      {"%7e%7E", "~~"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"%zz", std::string("\0", 1)},
      {"%4", "@"},
      {"%", std::string("\0", 1)},
      {"100%", std::string("100\0", 4)},
      {"%41%42", "AB"},
  };
  for (const Decode &d : decodes)
    EXPECT_EQ(util_url_decode(slice(d.in)), d.out) << d.in;

  std::string all;
  // Carriage return is skipped because decoding turns it into a line feed.
  for (int c = 0; c < 256; c++)
    if (c != '\r')
      all += (char)c;
  EXPECT_EQ(util_url_decode(slice(util_url_encode(slice(all)))), all);
}

TEST(UtilGeometryEncodings, HolderForms) {
  DzValueHolder ep;
  const std::string text = "hello world";  // the holder borrows it
  ep.setstring(slice(text));
  util_url_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello+world");
  util_url_decode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello world");
  util_base64_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "aGVsbG8gd29ybGQ=");
  util_base64_decode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello world");
  EXPECT_EQ(ep.state, VS_STRING);
  // A number is encoded as its decimal digits, here the two bytes of 42.
  ep.setnumber(42);
  util_base64_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "NDI=");
}
