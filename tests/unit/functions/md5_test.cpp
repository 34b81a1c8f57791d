/*
 * Checks the digest code on two levels, as direct calls to md5_digest and the init, update, final
 * sequence, and as a script function evaluated through FunctionTestEnv. The direct results serve
 * as the reference for the piecewise and the script results. The last test covers matrix
 * transposition and multiplication, where an array result is not returned as text but left as a
 * copy in env.array for the test to read.
 */
#include "functions/md5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "functions/digest.h"
#include "functiontestenv.h"

namespace {

// The 16 raw bytes are wrapped with an explicit length because a digest may contain NULs.
std::string hexdigest(const std::string &s) {
  uint8_t d[16];
  md5_digest(s.data(), s.size(), d);
  return FunctionTestEnv::hex(std::string((const char *)d, 16));
}

// The test suite of RFC 1321, and lengths around the padding boundary.
TEST(Md5Digest, KnownDigests) {
  // Padding adds one byte and an 8-byte length, so 55 bytes just fill one 64-byte block (55 + 1 +
  // 8), while 56 need a second. At 64 the data ends exactly on a block.
  struct Case {
    std::string input, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901"
       "234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hexdigest(c.input), c.digest) << c.input.size();
}

// Feeding the bytes in pieces of any size gives the one-call digest.
TEST(Md5Digest, PiecesMatchOneCall) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string data(5000, '\0');
  for (char &c : data)
    c = (char)rng();
  // The steps lie on both sides of the 64-byte block, so data is carried over in the context in
  // different amounts. The last piece may be shorter: 5000 bytes in steps of 3 end with 2.
  for (size_t step : {1, 3, 63, 64, 65, 1000}) {
    DzMd5Context ctx;
    md5_init(ctx);
    for (size_t i = 0; i < data.size(); i += step)
      md5_update(ctx, data.data() + i, std::min(step, data.size() - i));
    uint8_t d[16];
    md5_final(ctx, d);
    EXPECT_EQ(FunctionTestEnv::hex(std::string((const char *)d, 16)),
              hexdigest(data))
        << step;
  }
}

TEST(Md5Digest, FunctionGivesRawBytes) {
  FunctionTestEnv env;
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzMd5Digest>("(\"abc\")")),
            "900150983cd24fb0d6963f7d28e17f72");
  // A number is digested as its formatted text.
  EXPECT_EQ(env.call<DzMd5Digest>("(1/3)"),
            env.call<DzMd5Digest>("(\"0.333333\")"));
  // With the second argument true the node is parsed in its "the" form, so the text starts at the
  // blank before "of".
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzMd5Digest>(" of empty", true)),
            "d41d8cd98f00b204e9800998ecf8427e");
  env.setvar("b", std::string("a\0b", 3));
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzMd5Digest>("(b)")),
            hexdigest(std::string("a\0b", 3)));
  EXPECT_EQ(env.call<DzMd5Digest>("("), "<parse error>");
  EXPECT_EQ(env.code, PE_MD5DIGEST);
}

TEST(Md5DigestMatrix, TransposeAndMultiply) {
  FunctionTestEnv env;
  DzVariable &a = env.var("a");
  DzValueHolder h;
  const char *keys[] = {"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"};
  int n = 1;
  // The values 1 to 6 are stored row by row, giving the rows 1 2 3 and 4 5 6.
  for (const char *k : keys) {
    h.setinteger(n++);
    a.set(h, DzSlice::fromcstr(k), true, false, false);
  }
  EXPECT_EQ(env.call<DzTranspose>("(a)"), "<array>");
  DzValueHolder out;
  out.setstring(DzSlice::fromcstr("3,2"));
  // fetch takes the key from the holder and puts the element in its place. Element 3,2 of the
  // transpose is 2,3 of a, which is 6.
  env.array->fetch(out, true);
  EXPECT_EQ(ExprTestEnv::astext(out), "6");

  EXPECT_EQ(env.call<DzTranspose>("(5)"), "<exec error>");
  EXPECT_EQ(env.code, EE_TRANSPOSE_NOVAR);
  env.setvar("t", "text");
  EXPECT_EQ(env.call<DzTranspose>("(t)"), "<exec error>");
  EXPECT_EQ(env.code, EE_TRANSPOSE_SHAPE);

  // 2x3 times its 3x2 transpose.
  env.call<DzTranspose>("(a)");
  DzValueHolder arr;
  arr.setarray(env.array.get(), false);
  // b has to be set before the next array result, since call then replaces env.array and frees the
  // matrix handed over here.
  env.var("b").set(arr, DzSlice(), false, false, false);
  EXPECT_EQ(env.call<DzMatrixMultiply>("(a, b)"), "<array>");
  // The key is set anew because the earlier fetch overwrote it with the element.
  out.setstring(DzSlice::fromcstr("1,1"));
  env.array->fetch(out, true);
  EXPECT_EQ(ExprTestEnv::astext(out), "14");  // 1*1 + 2*2 + 3*3
  // Two 2x3 matrices do not fit: the first has 3 columns, the second 2 rows.
  EXPECT_EQ(env.call<DzMatrixMultiply>("(a, a)"), "<exec error>");
  EXPECT_EQ(env.code, EE_MATRIXMULTIPLY_SHAPE);
  // Joining a with empty makes an expression of it, and an operand must be a variable.
  EXPECT_EQ(env.call<DzMatrixMultiply>("(a & empty, b)"), "<exec error>");
  EXPECT_EQ(env.code, EE_MATRIXMULTIPLY_NOVAR);
}

}  // namespace
