/*
 * Scrambles bytes reversibly and derives the eight-letter keys that the scrambling can take. Text
 * passes through two stages, each a table substitution that depends on position, followed by six
 * passes of swaps. With a key, the tables span all 256 byte values and the key is XORed in between
 * the stages; with nullptr, they span the 95 printable characters and nothing is XORed.
 * Unscrambling undoes the same steps in reverse order, so a change in one direction needs its
 * mirror in the other. The inverse tables are built at compile time, and calls share no mutable
 * state.
 */
#include "interpreter/scrambler.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Fixed parameters of the scheme. Changing any of them makes protected
// stacks written before unreadable.
constexpr unsigned KEY_FACTOR = 29;  // key byte k starts as k * 29 + 83
// The sum is cut to a byte: key byte 6 starts as 6 * 29 + 83 = 257, stored as 1.
constexpr unsigned KEY_ADDEND = 83;
constexpr unsigned SEED_ROUNDS = 73;     // rounds folding the seed in
constexpr size_t SEED_BYTES = 9;         // the seed is read as nine bytes
constexpr unsigned PASSWORD_FACTOR = 7;  // password bytes are multiplied by it
constexpr unsigned LOWER_STEP = 11;      // odd, so every byte reaches a-z

// Swap distances and the order each stage uses them in.
constexpr size_t SWAP_DISTANCES[6] = {1, 3, 7, 2, 13, 5};
constexpr size_t FIRST_ORDER[6] = {0, 1, 2, 3, 4, 5};
// Entries are indexes into SWAP_DISTANCES, not distances: this order swaps at 13, 7, 5, 1, 2, 3.
constexpr size_t SECOND_ORDER[6] = {4, 2, 5, 0, 3, 1};

// Substitution tables: permutations of 0..94 (printable form) and 0..255
// (keyed form), one for each stage.
constexpr uint8_t printablefirst[95] = {
    24, 75, 78, 60, 19, 87, 43, 79, 52, 54, 10, 90, 5,  69, 83, 84, 12, 58, 59,
    13, 14, 53, 21, 94, 61, 91, 63, 3,  37, 9,  50, 39, 15, 25, 81, 40, 92, 56,
    73, 6,  72, 68, 45, 64, 77, 89, 28, 32, 82, 55, 74, 88, 41, 70, 26, 66, 57,
    17, 46, 27, 49, 29, 23, 93, 18, 76, 80, 47, 2,  51, 62, 20, 85, 36, 44, 65,
    1,  33, 38, 8,  67, 31, 0,  86, 34, 16, 7,  22, 48, 71, 4,  42, 35, 11, 30,
};

constexpr uint8_t printablesecond[95] = {
    94, 39, 34, 33, 56, 65, 68, 84, 80, 87, 73, 51, 6,  45, 81, 25, 44, 9,  38,
    4,  20, 22, 12, 92, 77, 72, 7,  61, 10, 40, 52, 27, 69, 54, 29, 75, 55, 67,
    53, 35, 43, 23, 50, 18, 82, 60, 64, 8,  37, 41, 58, 85, 14, 5,  91, 28, 89,
    83, 90, 13, 15, 66, 17, 71, 2,  63, 0,  30, 88, 16, 57, 19, 79, 32, 31, 24,
    36, 93, 46, 42, 1,  48, 47, 21, 76, 62, 11, 86, 3,  59, 74, 78, 49, 26, 70,
};

constexpr uint8_t keyedfirst[256] = {
    43,  168, 57,  166, 151, 107, 70,  38,  80,  150, 109, 112, 165, 122, 181,
    129, 149, 93,  31,  174, 141, 67,  92,  45,  144, 162, 30,  245, 251, 176,
    177, 160, 104, 198, 101, 106, 179, 68,  117, 139, 185, 118, 194, 200, 13,
    119, 50,  249, 4,   0,   97,  137, 233, 73,  69,  84,  35,  255, 15,  138,
    51,  74,  156, 161, 76,  242, 113, 227, 125, 53,  83,  250, 17,  14,  201,
    187, 24,  19,  33,  52,  82,  75,  220, 5,   157, 1,   131, 207, 223, 36,
    124, 164, 9,   18,  72,  29,  85,  95,  115, 88,  154, 56,  202, 213, 218,
    243, 46,  224, 89,  105, 20,  54,  228, 28,  203, 127, 135, 153, 178, 252,
    190, 205, 47,  3,   64,  241, 217, 221, 159, 90,  206, 158, 248, 225, 235,
    22,  41,  169, 145, 208, 175, 103, 111, 100, 91,  40,  133, 121, 120, 163,
    247, 254, 192, 59,  128, 231, 58,  8,   170, 81,  244, 180, 98,  27,  132,
    77,  212, 2,   79,  86,  7,   126, 108, 16,  123, 222, 226, 189, 238, 229,
    234, 34,  167, 116, 11,  240, 63,  32,  60,  10,  186, 61,  211, 130, 26,
    199, 42,  99,  102, 23,  171, 216, 236, 173, 152, 143, 188, 25,  148, 96,
    210, 146, 237, 12,  6,   62,  232, 65,  182, 196, 204, 147, 253, 66,  21,
    219, 172, 184, 71,  136, 191, 214, 142, 215, 193, 39,  197, 239, 114, 49,
    140, 94,  195, 44,  87,  48,  209, 230, 183, 55,  37,  155, 134, 246, 78,
    110,
};

constexpr uint8_t keyedsecond[256] = {
    165, 149, 138, 127, 23,  175, 79,  92,  54,  77,  185, 44,  109, 58,  30,
    63,  24,  71,  83,  53,  121, 222, 139, 157, 234, 198, 244, 215, 131, 75,
    113, 153, 144, 147, 67,  143, 203, 94,  166, 210, 125, 108, 3,   12,  46,
    187, 148, 231, 34,  115, 4,   211, 7,   8,   21,  250, 36,  235, 247, 142,
    205, 255, 22,  254, 145, 80,  227, 207, 78,  132, 140, 52,  74,  237, 49,
    90,  243, 82,  101, 31,  169, 208, 194, 159, 110, 19,  179, 232, 158, 223,
    217, 114, 0,   229, 150, 117, 81,  84,  249, 226, 202, 60,  64,  99,  130,
    238, 123, 137, 89,  39,  128, 230, 33,  201, 228, 50,  251, 116, 184, 225,
    41,  111, 55,  104, 173, 32,  40,  66,  96,  245, 11,  126, 48,  42,  174,
    154, 27,  181, 87,  45,  61,  233, 167, 219, 135, 136, 168, 100, 20,  182,
    218, 186, 38,  86,  155, 161, 146, 18,  93,  242, 102, 95,  224, 246, 91,
    17,  124, 214, 240, 160, 10,  65,  141, 176, 180, 193, 16,  70,  56,  120,
    9,   25,  221, 57,  6,   195, 164, 239, 236, 73,  163, 76,  14,  200, 188,
    177, 1,   68,  134, 197, 97,  253, 107, 170, 183, 196, 105, 190, 156, 106,
    62,  189, 26,  172, 47,  192, 69,  133, 191, 51,  122, 35,  37,  209, 252,
    199, 220, 213, 59,  248, 29,  171, 118, 13,  15,  112, 43,  216, 98,  103,
    152, 85,  5,   151, 72,  212, 241, 178, 2,   119, 129, 88,  204, 206, 162,
    28,
};

// Swaps index and value: printablefirst[0] is 24, so its inverse holds 0 at 24. The result is
// complete only for a permutation, since a repeated value would overwrite one slot and leave
// another at 0.
template <size_t N>
constexpr std::array<uint8_t, N> invert(const uint8_t (&table)[N]) {
  std::array<uint8_t, N> inv{};
  for (size_t j = 0; j < N; j++)
    inv[table[j]] = (uint8_t)j;
  return inv;
}

// Every table must be a permutation, or scrambling would lose bytes.
template <size_t N> constexpr bool ispermutation(const uint8_t (&table)[N]) {
  // N entries that are all below N and never repeat must cover every value, so no second pass has
  // to look for gaps.
  bool seen[N] = {};
  for (size_t j = 0; j < N; j++) {
    if (table[j] >= N || seen[table[j]])
      return false;
    seen[table[j]] = true;
  }
  return true;
}
static_assert(ispermutation(printablefirst) && ispermutation(printablesecond) &&
              ispermutation(keyedfirst) && ispermutation(keyedsecond));

constexpr std::array<uint8_t, 95> printablefirstinv = invert(printablefirst);
constexpr std::array<uint8_t, 95> printablesecondinv = invert(printablesecond);
constexpr std::array<uint8_t, 256> keyedfirstinv = invert(keyedfirst);
constexpr std::array<uint8_t, 256> keyedsecondinv = invert(keyedsecond);

// One form of the scheme: its two tables, their inverses and their size.
struct Form {
  const uint8_t *first;
  const uint8_t *second;
  const uint8_t *firstinv;
  const uint8_t *secondinv;
  // Modulus for both positions and byte values; it must equal the length of all four tables.
  unsigned size;
};

const Form PRINTABLE = {printablefirst, printablesecond,
                        printablefirstinv.data(), printablesecondinv.data(),
                        95};
const Form KEYED = {keyedfirst, keyedsecond, keyedfirstinv.data(),
                    keyedsecondinv.data(), 256};

// Copies a key into 8 bytes, padding a short (or missing) key with NULs so a
// malformed key read from a file never makes us read past it.
void loadkey(const char *key, uint8_t out[DZ_CIPHER_KEY_LENGTH]) {
  // Clearing first supplies the padding, because the copy stops at the key's NUL or after 8 bytes;
  // a longer key counts only by its first 8.
  memset(out, 0, DZ_CIPHER_KEY_LENGTH);
  if (key)
    memcpy(out, key, strnlen(key, DZ_CIPHER_KEY_LENGTH));
}

// Adding the position makes equal bytes come out differently: in the first printable table, value
// 0 gives 24 at position 0 and 75 at position 1.
void substitute(uint8_t *b, size_t n, const uint8_t *table, unsigned size) {
  for (size_t i = 0; i < n; i++)
    b[i] = table[(i % size + b[i] % size) % size];
}

// Inverse of substitute: byte i becomes (j - i) mod size, j the position of
// the byte in the table. A byte outside the table's range is folded into it.
void unsubstitute(uint8_t *b, size_t n, const uint8_t *inverse, unsigned size) {
  for (size_t i = 0; i < n; i++) {
    unsigned j = inverse[b[i] % size];
    // Adding size before subtracting keeps the unsigned value from wrapping, which would spoil the
    // remainder for 95. With j = 0 and i = 2 this gives 93, and substitute takes 93 at position 2
    // back to table entry 0.
    b[i] = (uint8_t)((j + size - i % size) % size);
  }
}

// The swaps of a pass overlap, so their direction matters: at distance 1, "abcd" becomes "bcda",
// the first byte being carried to the end. A distance of n or more swaps nothing.
void swappasses(uint8_t *b, size_t n, const size_t (&order)[6]) {
  for (size_t o : order) {
    size_t d = SWAP_DISTANCES[o];
    for (size_t i = 0; i + d < n; i++)
      std::swap(b[i], b[i + d]);
  }
}

// Undoes swappasses: the passes in reverse order, each from the end back.
void unswappasses(uint8_t *b, size_t n, const size_t (&order)[6]) {
  for (size_t k = 6; k-- > 0;) {
    // Without this test, n - d would wrap for a short text and the loop would run far outside the
    // buffer.
    size_t d = SWAP_DISTANCES[order[k]];
    if (d >= n)
      continue;
    for (size_t i = n - d; i-- > 0;)
      std::swap(b[i], b[i + d]);
  }
}

// XOR is its own inverse, so both directions call this. The key byte is picked by the position
// after the first stage's swaps, so it must run at that same point when undoing.
void xorkey(uint8_t *b, size_t n, const uint8_t key[DZ_CIPHER_KEY_LENGTH]) {
  for (size_t i = 0; i < n; i++)
    b[i] ^= key[i % DZ_CIPHER_KEY_LENGTH];
}

void scramblebytes(uint8_t *b, size_t n, const char *key) {
  if (key) {
    uint8_t k[DZ_CIPHER_KEY_LENGTH];
    loadkey(key, k);
    substitute(b, n, KEYED.first, KEYED.size);
    swappasses(b, n, FIRST_ORDER);
    xorkey(b, n, k);
    substitute(b, n, KEYED.second, KEYED.size);
    swappasses(b, n, SECOND_ORDER);
    return;
  }
  // Moves characters 32 to 126 onto table indexes 0 to 94. Only these survive a round trip: 127
  // becomes 95, which the modulus folds to 0, the value of a space.
  for (size_t i = n; i-- > 0;)
    b[i] = (uint8_t)(b[i] - 32);
  substitute(b, n, PRINTABLE.first, PRINTABLE.size);
  swappasses(b, n, FIRST_ORDER);
  substitute(b, n, PRINTABLE.second, PRINTABLE.size);
  swappasses(b, n, SECOND_ORDER);
  for (size_t i = 0; i < n; i++)
    b[i] = (uint8_t)(b[i] + 32);
}

}  // namespace

// Mixes seed and password into eight bytes by XOR, then turns each into a lower-case letter. The
// result is NUL-terminated and allocated with new[]. A nullptr seed counts as nine zero bytes.
char *cipher_make_stack_key(DzSlice password, const char *seed) {
  uint8_t key[DZ_CIPHER_KEY_LENGTH];
  for (size_t k = 0; k < DZ_CIPHER_KEY_LENGTH; k++)
    key[k] = (uint8_t)(k * KEY_FACTOR + KEY_ADDEND);

  uint8_t seedbytes[SEED_BYTES] = {0};
  if (seed)
    memcpy(seedbytes, seed, strnlen(seed, SEED_BYTES));
  // Since 8 and 9 share no factor, rounds 0 to 71 pair each key byte with each seed byte once.
  // Round 72 pairs key byte 0 with seed byte 0 again, which cancels that pair, so a different
  // round count gives different keys.
  for (unsigned round = SEED_ROUNDS; round-- > 0;)
    key[round % DZ_CIPHER_KEY_LENGTH] ^= seedbytes[round % SEED_BYTES];

  // The password with its NUL; an even length takes the NUL in as well.
  size_t len = password.len;
  uint8_t *pw = new uint8_t[len + 1];
  if (len)
    memcpy(pw, password.ptr, len);
  pw[len] = 0;
  // An odd count shares no factor with 8, so the 8 * b steps below pair each key byte with each
  // password byte once. Length 4 gives b = 5 and 40 steps; an empty password gives b = 1, so the
  // modulus is never 0.
  size_t b = (len % 2 == 0) ? len + 1 : len;
  for (size_t p = 8 * b; p-- > 0;)
    key[p % DZ_CIPHER_KEY_LENGTH] ^= (uint8_t)(pw[p % b] * PASSWORD_FACTOR);
  delete[] pw;

  char *out = new char[DZ_CIPHER_KEY_LENGTH + 1];
  for (size_t k = 0; k < DZ_CIPHER_KEY_LENGTH; k++) {
    // Subtraction wraps below 0, and the 26 letters are wider than the step, so a descending value
    // cannot jump over them: 130 becomes 119, "w", while 6 wraps to 251 and goes down from there.
    uint8_t c = key[k];
    while (c < 'a' || c > 'z')
      c = (uint8_t)(c - LOWER_STEP);
    out[k] = (char)c;
  }
  out[DZ_CIPHER_KEY_LENGTH] = '\0';
  return out;
}

// Returns a new[] copy of the same length plus a NUL; the source is untouched. Keyed output may
// hold NULs of its own, so the caller has to keep the length rather than measure the result.
char *cipher_scramble(DzSlice text, const char *key) {
  size_t n = text.len;
  char *out = new char[n + 1];
  if (n)
    memcpy(out, text.ptr, n);
  out[n] = '\0';
  scramblebytes(reinterpret_cast<uint8_t *>(out), n, key);
  return out;
}

// Works in place. The length counts the trailing NUL, which is left as it stands; a count without
// it would shift the swap ranges and garble the text, not just lose the last byte.
void cipher_unscramble(char *buf, const char *key, size_t length) {
  if (!buf || length < 2)
    return;
  uint8_t *b = reinterpret_cast<uint8_t *>(buf);
  size_t n = length - 1;
  if (key) {
    uint8_t k[DZ_CIPHER_KEY_LENGTH];
    loadkey(key, k);
    // The second stage was applied last, so it is undone first, and within each stage the swaps go
    // before the table because substitution depended on the position before swapping.
    unswappasses(b, n, SECOND_ORDER);
    unsubstitute(b, n, KEYED.secondinv, KEYED.size);
    xorkey(b, n, k);
    unswappasses(b, n, FIRST_ORDER);
    unsubstitute(b, n, KEYED.firstinv, KEYED.size);
    return;
  }
  for (size_t i = 0; i < n; i++)
    b[i] = (uint8_t)(b[i] - 32);
  unswappasses(b, n, SECOND_ORDER);
  unsubstitute(b, n, PRINTABLE.secondinv, PRINTABLE.size);
  unswappasses(b, n, FIRST_ORDER);
  unsubstitute(b, n, PRINTABLE.firstinv, PRINTABLE.size);
  for (size_t i = 0; i < n; i++)
    b[i] = (uint8_t)(b[i] + 32);
}

// Uses the printable form, whose output stays within 32 to 126, so the result is still a plain C
// string. "A" becomes 33, then 25, then 72 through the two tables, and comes out as "h"; one
// character has nothing to swap with.
char *cipher_scramble_text(const char *text) {
  return cipher_scramble(DzSlice::fromcstr(text), nullptr);
}
