/*
 * Checks that scrambled text comes back unchanged and that nothing is written out of bounds. A
 * password and a seed become a key of lower-case letters, cipher_scramble returns a new buffer
 * that ends in a NUL, and cipher_unscramble works on that buffer in place. A null key selects a
 * second form, which keeps printable text printable. The random generators start from fixed
 * numbers, so a failing length fails again on the next run.
 */
#include "interpreter/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using Buf = std::unique_ptr<char[]>;

// Both bounds are included. The distribution draws ints, as the standard does not allow char as
// its type, and each value is then cut to a byte.
std::string randombytes(std::mt19937 &rng, size_t n, int lo, int hi) {
  std::uniform_int_distribution<int> dist(lo, hi);
  std::string s(n, '\0');
  for (auto &c : s)
    c = (char)dist(rng);
  return s;
}

DzSlice slice(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

// The length is compared first, so the loop does not read past the end of a short key.
bool iskey(const char *k) {
  if (strlen(k) != DZ_CIPHER_KEY_LENGTH)
    return false;
  for (size_t i = 0; i < DZ_CIPHER_KEY_LENGTH; i++)
    if (k[i] < 'a' || k[i] > 'z')
      return false;
  return true;
}

}  // namespace

TEST(ScramblerTest, KeyedRoundTripAnyBytesAnyLength) {
  std::mt19937 rng(1119);
  for (size_t n = 0; n <= 300; n++) {
    std::string in = randombytes(rng, n, 0, 255);
    // The password length runs from 0 to 16, so empty passwords and ones longer than the key both
    // occur.
    std::string pw = randombytes(rng, n % 17, 1, 255);
    Buf key(cipher_make_stack_key(slice(pw), DZ_CIPHER_DEFAULT_SEED));
    ASSERT_TRUE(iskey(key.get()));
    Buf out(cipher_scramble(slice(in), key.get()));
    EXPECT_EQ(out[n], '\0') << "terminator stays plain, n=" << n;
    // A very short text may by chance scramble to itself, so the difference is asked for from 8
    // bytes on.
    if (n >= 8) {
      EXPECT_NE(std::string(out.get(), n), in) << n;
    }
    // The size passed to cipher_unscramble counts the terminator, so a text of n bytes needs n +
    // 1; the last byte is left as NUL.
    cipher_unscramble(out.get(), key.get(), n + 1);
    EXPECT_EQ(std::string(out.get(), n), in) << "n=" << n;
    EXPECT_EQ(out[n], '\0');
  }
}

TEST(ScramblerTest, PrintableFormStaysPrintableAndRoundTrips) {
  std::mt19937 rng(95);
  for (size_t n = 0; n <= 300; n++) {
    std::string in = randombytes(rng, n, 32, 126);
    Buf out(cipher_scramble_text(in.c_str()));
    ASSERT_EQ(strlen(out.get()), n);
    for (size_t i = 0; i < n; i++) {
      EXPECT_GE((unsigned char)out[i], 32u) << n << ":" << i;
      EXPECT_LE((unsigned char)out[i], 126u) << n << ":" << i;
    }
    // A null key must give the same bytes as cipher_scramble_text; comparing n + 1 bytes includes
    // the terminator.
    Buf same(cipher_scramble(slice(in), nullptr));
    EXPECT_EQ(memcmp(out.get(), same.get(), n + 1), 0);
    cipher_unscramble(out.get(), nullptr, n + 1);
    EXPECT_EQ(std::string(out.get()), in);
  }
}

TEST(ScramblerTest, PrintableFormToleratesOtherBytes) {
  // Control and high bytes have no inverse but must stay in bounds and yield
  // printable output.
  std::string in;
  for (int c = 1; c < 256; c++)
    in += (char)c;
  Buf out(cipher_scramble(slice(in), nullptr));
  for (size_t i = 0; i < in.size(); i++) {
    EXPECT_GE((unsigned char)out[i], 32u);
    EXPECT_LE((unsigned char)out[i], 126u);
  }
  // Bytes outside 32 to 126 do not come back, so after this call the terminator is the one thing
  // that can be checked.
  cipher_unscramble(out.get(), nullptr, in.size() + 1);
  EXPECT_EQ(out[in.size()], '\0');
}

TEST(ScramblerTest, KeyDependsOnPasswordAndSeed) {
  std::string pw = "secret";
  Buf a(cipher_make_stack_key(slice(pw), "seedseed"));
  Buf b(cipher_make_stack_key(slice(pw), "seedseed"));
  // This seed differs in its last letter alone, as does the password "secreu" below, so a change
  // in the last byte of either input must reach the key.
  Buf c(cipher_make_stack_key(slice(pw), "seedseex"));
  std::string other = "secreu";
  Buf d(cipher_make_stack_key(slice(other), "seedseed"));
  EXPECT_STREQ(a.get(), b.get());
  EXPECT_STRNE(a.get(), c.get());
  EXPECT_STRNE(a.get(), d.get());
  for (const Buf *k : {&a, &c, &d})
    EXPECT_TRUE(iskey(k->get()));

  // Only the first nine seed bytes count; a missing seed is an empty one.
  Buf long1(cipher_make_stack_key(slice(pw), "123456789abc"));
  Buf long2(cipher_make_stack_key(slice(pw), "123456789xyz"));
  EXPECT_STREQ(long1.get(), long2.get());
  Buf none(cipher_make_stack_key(slice(pw), nullptr));
  Buf empty(cipher_make_stack_key(slice(pw), ""));
  EXPECT_STREQ(none.get(), empty.get());

  // Passwords with NUL bytes and the empty password still give keys.
  std::string withnul("a\0b", 3);
  Buf e(cipher_make_stack_key(slice(withnul), DZ_CIPHER_DEFAULT_SEED));
  Buf f(cipher_make_stack_key(DzSlice(), DZ_CIPHER_DEFAULT_SEED));
  EXPECT_TRUE(iskey(e.get()));
  EXPECT_TRUE(iskey(f.get()));
}

TEST(ScramblerTest, FixedTextsHaveTheirFormat) {
  EXPECT_EQ(strlen(DZ_CIPHER_DEFAULT_SEED), 8u);
  EXPECT_TRUE(iskey(DZ_CIPHER_SEED_KEY));
  // A 9-character seed scrambled with the fixed seed key reads back.
  std::string seed = "abcdefghi";
  Buf s(cipher_scramble(slice(seed), DZ_CIPHER_SEED_KEY));
  cipher_unscramble(s.get(), DZ_CIPHER_SEED_KEY, seed.size() + 1);
  EXPECT_EQ(std::string(s.get()), seed);
}

TEST(ScramblerTest, DifferentKeysScrambleDifferently) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  // The temporary string lives until the end of the whole declaration, so its bytes are still
  // there while the key is made.
  Buf k1(
      cipher_make_stack_key(slice(std::string("one")), DZ_CIPHER_DEFAULT_SEED));
  Buf k2(
      cipher_make_stack_key(slice(std::string("two")), DZ_CIPHER_DEFAULT_SEED));
  Buf a(cipher_scramble(slice(text), k1.get()));
  Buf b(cipher_scramble(slice(text), k2.get()));
  EXPECT_NE(memcmp(a.get(), b.get(), text.size()), 0);
  // The wrong key does not give the text back.
  cipher_unscramble(a.get(), k2.get(), text.size() + 1);
  EXPECT_NE(std::string(a.get(), text.size()), text);
}

TEST(ScramblerTest, ShortOrOddKeysStayInBounds) {
  // A key read from a damaged file may be shorter than 8 letters.
  std::string text(40, 'x');
  // Even with an empty key the text comes back, as long as both calls are given the same key.
  for (const char *key : {"", "a", "abcdefg"}) {
    Buf out(cipher_scramble(slice(text), key));
    cipher_unscramble(out.get(), key, text.size() + 1);
    EXPECT_EQ(std::string(out.get(), text.size()), text) << key;
  }
  // A null buffer is accepted whatever the size. Size 0 touches nothing, and size 1 covers just
  // the terminator, which stays NUL.
  cipher_unscramble(nullptr, nullptr, 10);
  char one[1] = {0};
  cipher_unscramble(one, "abcdefgh", 0);
  cipher_unscramble(one, "abcdefgh", 1);
  EXPECT_EQ(one[0], '\0');
}
