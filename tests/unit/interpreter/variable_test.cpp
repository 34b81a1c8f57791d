/*
 * Drives DzVariable, which holds either one plain value or a hash table of keyed elements, and
 * checks values, key order, table growth and errors. Values travel in a DzValueHolder: set stores
 * what the holder contains, and fetch takes the key from the holder and puts the value in its
 * place. Further tests cover array extents, the export of "$" variables to the environment, and
 * the array record in memory and over streams. The error list and the debugger service are shared
 * by the whole process, so they are reset after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "interpreter/errorlist.h"
#include "interpreter/services.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "platform/streams.h"

namespace {

// The slice only borrows the string's bytes, so the string has to live as long as the slice is in
// use.
DzSlice sl(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

std::string str(const DzValueHolder &h) {
  return h.text.ptr ? std::string(h.text.ptr, h.text.len) : std::string();
}

struct VariableTest : ::testing::Test {
  void SetUp() override { errorlist_reset_globals(); }
  void TearDown() override { errorlist_reset_globals(); }

  // Stores a text into the variable or one of its elements.
  static int put(DzVariable &v, const std::string &key,
                 const std::string &value, bool element = true,
                 bool append = false, bool cs = false) {
    DzValueHolder h;
    // Case sensitivity reaches the variable through the holder, as set has no argument for it.
    h.casesensitive = cs;
    // The holder borrows the caller's text, often a temporary. The variable must take its own
    // copy, or later reads would find freed memory.
    h.setstring(sl(value));
    return v.set(h, sl(key), element, false, append);
  }
  // The same holder carries the key in and the value out. A missing key gives "", just like an
  // empty value, and a value stored only as a number also reads as "" because no text is made
  // here.
  static std::string get(DzVariable &v, const std::string &key,
                         bool cs = false) {
    DzValueHolder h;
    h.casesensitive = cs;
    h.setstring(sl(key));
    v.fetch(h, true);
    return str(h);
  }
  static std::string keys(DzVariable &v) {
    DzValueHolder h;
    v.getkeys(h);
    return str(h);
  }
};

TEST_F(VariableTest, Hash) {
  // The hash starts at 0 and becomes hash * 9 + byte for each byte, with capitals folded to small
  // letters: "ab" and "AB" both give 97 * 9 + 98 = 971.
  struct Row {
    std::string key;
    uint32_t hash;
  };
  const Row rows[] = {
      {"", 0},
      {"a", 97},
      {"ab", 97 * 9 + 98},
      {"AB", 97 * 9 + 98},    // ASCII case folds
      {"\x80", 0xFFFFFF80u},  // bytes from 128 count as signed
      {"\x80"
       "a",
       (uint32_t)(-128 * 9 + 97)},
      {std::string(12, 'z'), 0},  // wraps at 32 bits (filled below)
  };
  for (const Row &r : rows) {
    uint32_t want = r.hash;
    // This row holds 0 as a starting value only; the loop works out the expected hash in unsigned
    // arithmetic, where wrapping is well defined.
    if (r.key.size() == 12) {
      for (int i = 0; i < 12; i++)
        want = want * 9u + 'z';
    }
    EXPECT_EQ(DzVariable::hash(sl(r.key)), want) << r.key;
  }
}

TEST_F(VariableTest, KeysComeInTableOrder) {
  // Buckets of 8: h -> 0, a and i -> 1 (latest first), b -> 2, c -> 3.
  DzVariable v(DzSlice::fromcstr("v"), true);
  // The bucket is the hash modulo the table size: h is 104 and 104 % 8 = 0, while a (97) and i
  // (105) both leave 1.
  for (const char *k : {"a", "b", "c", "h", "i"})
    put(v, k, "1");
  EXPECT_EQ(v.nbuckets, 8u);
  EXPECT_EQ(keys(v), "h\ni\na\nb\nc");
  const char *list[3];
  // Five keys, but room for three: the count returned is what was written, here h, i and a.
  ASSERT_EQ(v.listkeys(list, 3), 3u);
  EXPECT_STREQ(list[2], "a");
}

TEST_F(VariableTest, TableDoublesOnTheTenthElement) {
  // a and q share bucket 1 of 8 and of 16: growing re-links the chain
  // head first, so their order flips.
  DzVariable v;
  const char *ks[] = {"a", "q", "b", "c", "d", "e", "f", "g", "h", "i"};
  for (int i = 0; i < 9; i++)
    put(v, ks[i], "x");
  EXPECT_EQ(v.nbuckets, 8u);
  EXPECT_EQ(keys(v), "h\nq\na\nb\nc\nd\ne\nf\ng");
  put(v, ks[9], "x");
  EXPECT_EQ(v.nbuckets, 16u);
  EXPECT_EQ(v.nelements, 10u);
  // With 16 buckets h moves from bucket 0 to 104 % 16 = 8, and so from the front to near the end.
  // Code that relies on key order sees it change when the table grows.
  EXPECT_EQ(keys(v), "a\nq\nb\nc\nd\ne\nf\ng\nh\ni");
  // A key counts its length plus one, so ten keys of one character make 20.
  EXPECT_EQ(v.keybytes, 20u);
  // Many more stay reachable through repeated doubling.
  for (int i = 0; i < 5000; i++)
    put(v, "k" + std::to_string(i), std::to_string(i));
  // 5010 elements are too many for 4096 buckets, so the doubling has gone one step further.
  EXPECT_EQ(v.nbuckets, 8192u);
  EXPECT_EQ(get(v, "k4321"), "4321");
}

TEST_F(VariableTest, KeysIgnoreAsciiCaseUnlessCaseSensitive) {
  DzVariable v;
  put(v, "A", "upper");
  put(v, "a", "lower");
  EXPECT_EQ(v.nelements, 1u);
  EXPECT_EQ(get(v, "A"), "lower");
  // The hash folds case even here, so b and B fall into the same bucket and only the comparison of
  // the keys keeps them apart. With the first "A" that makes three elements.
  put(v, "b", "lower", true, false, true);
  put(v, "B", "upper", true, false, true);
  EXPECT_EQ(v.nelements, 3u);
  EXPECT_EQ(get(v, "B", true), "upper");
  EXPECT_EQ(get(v, "b", true), "lower");
  // Bytes above 127 never fold.
  put(v, "\x8e", "e-acute");
  EXPECT_EQ(get(v, "\xe9"), "");
}

TEST_F(VariableTest, FetchByState) {
  DzVariable v;
  DzValueHolder h;
  v.fetch(h, false);  // empty: empty text and 0
  EXPECT_EQ(h.state, VS_BOTH);
  EXPECT_EQ(str(h), "");
  EXPECT_EQ(h.number, 0.0);
  h.setnumber(2.5);
  v.set(h, DzSlice(), false, false, false);
  DzValueHolder g;
  v.fetch(g, false);
  // A number is handed back as a number; fetch makes no text for it.
  EXPECT_EQ(g.state, VS_NUMBER);
  EXPECT_EQ(g.number, 2.5);
  g.setstring(DzSlice::fromcstr("missing"));
  v.fetch(g, true);  // no table: empty, state both
  EXPECT_EQ(g.state, VS_BOTH);
  EXPECT_EQ(str(g), "");
  // Storing an element turns the plain 2.5 into an array. A fetch without a key then lends out the
  // variable itself, which must outlive the holder.
  put(v, "k", "val");
  DzValueHolder a;
  v.fetch(a, false);
  EXPECT_EQ(a.state, VS_ARRAY);
  EXPECT_EQ(a.array, &v);
  EXPECT_FALSE(a.ownsarray);
}

TEST_F(VariableTest, AppendFormatsANumberFirst) {
  struct Row {
    const char *format;  // numberFormat of the storing handler
    double number;
    const char *expected;
  };
  const Row rows[] = {
      {nullptr, 5, "5x"},
      {nullptr, 1.0 / 3, "0.333333x"},
      {"0.00", 5, "5.00x"},
  };
  for (const Row &r : rows) {
    DzVariable v;
    DzValueHolder h;
    if (r.format) {
      // The format belongs to the holder and not to the variable, so it has to be set before the
      // append that turns the stored number into text.
      h.setstring(DzSlice::fromcstr(r.format));
      h.setnumberformat();
    }
    h.setnumber(r.number);
    v.set(h, DzSlice::fromcstr("k"), true, false, false);
    h.setstring(DzSlice::fromcstr("x"));
    // The element has only a number so far. It must become text before "x" can follow: 5 gives
    // "5.00x" under "0.00" and "5x" by default.
    v.set(h, DzSlice::fromcstr("k"), true, false, true);
    EXPECT_EQ(get(v, "k"), r.expected);
  }
}

TEST_F(VariableTest, AppendGrowsAndMayReadItself) {
  DzVariable v(DzSlice::fromcstr("s"), true);
  std::string want;
  for (int i = 0; i < 2000; i++) {
    std::string piece = std::to_string(i) + ",";
    put(v, "", piece, false, true);
    want += piece;
  }
  DzValueHolder h;
  v.fetch(h, false);
  EXPECT_EQ(str(h), want);
  // Appending the variable's own text to itself (the holder borrows it).
  v.set(h, DzSlice(), false, false, true);
  // Reads through a new holder, since h may still point at memory which the append has given up.
  DzValueHolder g;
  v.fetch(g, false);
  EXPECT_EQ(str(g), want + want);
  // Storing its own text without append.
  v.set(g, DzSlice(), false, false, false);
  DzValueHolder f;
  v.fetch(f, false);
  EXPECT_EQ(str(f), want + want);
}

TEST_F(VariableTest, PlainValueDropsTheArray) {
  DzVariable v;
  put(v, "a", "1");
  put(v, "", "plain", false);
  EXPECT_FALSE(v.hastable());
  EXPECT_EQ(v.cell.state, VS_STRING);
  DzValueHolder h;
  v.fetch(h, false);
  EXPECT_EQ(str(h), "plain");
  // An element's value stored into its own variable.
  DzVariable w;
  put(w, "a", "element");
  DzValueHolder e;
  e.setstring(DzSlice::fromcstr("a"));
  // The holder now borrows text that lives inside w's table. The next call deletes that table, so
  // it has to secure the text first.
  w.fetch(e, true);
  w.set(e, DzSlice(), false, false, false);
  DzValueHolder g;
  w.fetch(g, false);
  EXPECT_EQ(str(g), "element");
  EXPECT_FALSE(w.hastable());
}

TEST_F(VariableTest, DeleteElementsAndVariable) {
  DzVariable v;
  put(v, "a", "1");
  put(v, "b", "2");
  DzValueHolder h;
  h.setstring(DzSlice::fromcstr("zz"));
  v.remove(h, true);  // missing key: nothing
  EXPECT_EQ(v.nelements, 2u);
  // Finds "a", because this holder isn't case sensitive.
  h.setstring(DzSlice::fromcstr("A"));
  v.remove(h, true);
  EXPECT_EQ(keys(v), "b");
  EXPECT_EQ(v.keybytes, 2u);
  h.setstring(DzSlice::fromcstr("b"));
  v.remove(h, true);  // the last one: no array left
  EXPECT_FALSE(v.hastable());
  // Losing the last element puts the variable back to VS_NONE, as if it had never been set.
  EXPECT_EQ(v.cell.state, VS_NONE);
  put(v, "", "x", false);
  // Without the element flag the key still in the holder is ignored and the whole variable is
  // cleared.
  v.remove(h, false);
  EXPECT_EQ(v.cell.state, VS_NONE);
}

TEST_F(VariableTest, ArrayIntoElementIsError620) {
  DzVariable src, dst;
  put(src, "a", "1");
  DzValueHolder h;
  src.fetch(h, false);
  EXPECT_EQ(dst.set(h, DzSlice::fromcstr("k"), true, false, false), 0);
  DzSlice e = Dzexecerrors.gettext();
  EXPECT_EQ(std::string(e.ptr, e.len), "620,0,0");
  // Into the variable itself: a deep copy.
  EXPECT_EQ(dst.set(h, DzSlice(), false, false, false), 1);
  // If dst shared the table with src, the next check would read "changed".
  put(src, "a", "changed");
  EXPECT_EQ(get(dst, "a"), "1");
  DzVariable copy(dst);
  EXPECT_EQ(get(copy, "a"), "1");
  EXPECT_TRUE(copy.isarray());
}

TEST_F(VariableTest, Extents) {
  // Extents are "lowest,highest", one line per dimension. A matrix has an element for every
  // position: 1 to 2 by 1 to 2 needs four, and 3 to 5 needs three, but 1 and 3 alone leave a gap.
  // Keys that aren't numeric or differ in dimensions give no extents. 70000 wraps to 70000 - 65536
  // = 4464.
  struct Row {
    std::vector<std::string> keys;
    const char *extents;
    bool matrix;
  };
  const Row rows[] = {
      {{"1,1", "1,2", "2,1", "2,2"}, "1,2\n1,2", true},
      {{"3", "5", "4"}, "3,5", true},
      {{"1", "3"}, "1,3", false},      // sparse
      {{"1,1", "2"}, "", false},       // dimensions differ
      {{"1", "x"}, "", false},         // not numeric
      {{"2.5"}, "2,2", true},          // a fraction is dropped
      {{"70000"}, "4464,4464", true},  // cut to 16 bits
  };
  for (const Row &r : rows) {
    DzVariable v;
    for (const std::string &k : r.keys)
      put(v, k, "v");
    DzValueHolder h;
    v.getextents(h);
    EXPECT_EQ(str(h), r.extents) << r.keys[0];
    EXPECT_EQ(v.ismatrix(), r.matrix) << r.keys[0];
  }
  // Deleting makes the extents stale; they are recomputed on demand.
  DzVariable v;
  for (const char *k : {"1", "2", "3"})
    put(v, k, "v");
  DzValueHolder h;
  h.setstring(DzSlice::fromcstr("3"));
  v.remove(h, true);
  EXPECT_EQ(v.dimensions, EXT_STALE);
  // h still holds the key "3"; the call overwrites it with the extents.
  v.getextents(h);
  EXPECT_EQ(str(h), "1,2");
  // Counts both ends: 2 - 1 + 1 = 2.
  EXPECT_EQ(v.extentsize(0), 2);
}

TEST_F(VariableTest, ElementToNumber) {
  DzVariable v;
  put(v, "n", " 12 ");
  put(v, "t", "abc");
  // Empty text is no number here, although stringtonumber of the holder accepts it as 0.
  put(v, "e", "");
  EXPECT_EQ(DzVariable::elementtonumber(
                v.lookupelement(DzSlice::fromcstr("n"), false, false)),
            1);
  // The converted number is kept in the element, where it can be read afterwards.
  EXPECT_EQ(v.lookupelement(DzSlice::fromcstr("n"), false, false)->value.number,
            12.0);
  EXPECT_EQ(DzVariable::elementtonumber(
                v.lookupelement(DzSlice::fromcstr("t"), false, false)),
            0);
  EXPECT_EQ(DzVariable::elementtonumber(
                v.lookupelement(DzSlice::fromcstr("e"), false, false)),
            0);
}

TEST_F(VariableTest, EnvironmentMirror) {
  const char *old = getenv("HOME");
  // A copy is needed, as the storage returned by getenv may change once the variable is set again.
  std::string saved = old ? old : "";
  DzVariable home(DzSlice::fromcstr("$HOME"), true);
  // Storing into the variable exports its value at once, under the name without the "$".
  put(home, "", "/tmp/dz-home", false);
  ASSERT_NE(getenv("HOME"), nullptr);
  EXPECT_STREQ(getenv("HOME"), "/tmp/dz-home");
  put(home, "ignored", "/x", true);  // a "$" variable holds no elements
  EXPECT_STREQ(getenv("HOME"), "/x");
  EXPECT_FALSE(home.hastable());
  if (old)
    setenv("HOME", saved.c_str(), 1);

  // Numbers are exported formatted.
  DzVariable num(DzSlice::fromcstr("$DZ_VARIABLE_TEST"), true);
  DzValueHolder h;
  h.setnumber(1.0 / 4);
  num.set(h, DzSlice(), false, false, false);
  EXPECT_STREQ(getenv("DZ_VARIABLE_TEST"), "0.25");
  put(num, "", "caf\x8e", false);  // Mac OS Roman text leaves as UTF-8
  EXPECT_STREQ(getenv("DZ_VARIABLE_TEST"), "caf\xc3\xa9");
  // Removing the variable takes its name out of the environment too, instead of leaving an empty
  // value.
  num.remove(h, false);
  EXPECT_EQ(getenv("DZ_VARIABLE_TEST"), nullptr);

  // "$1" is an argument, not the environment.
  size_t before = 0;
  // environ ends with a null pointer. Comparing the number of entries shows that nothing was added
  // under any name, which a single getenv can't prove.
  while (environ[before])
    before++;
  DzVariable arg(DzSlice::fromcstr("$1"), true);
  put(arg, "", "value", false);
  size_t after = 0;
  while (environ[after])
    after++;
  EXPECT_EQ(after, before);
  EXPECT_EQ(getenv("1"), nullptr);
}

TEST_F(VariableTest, MessageBoxSeesTheWholeValue) {
  // Static because a member function of a local struct can't use the enclosing function's
  // automatic variables. It is cleared for the case that the test runs more than once in a
  // process.
  static std::vector<std::string> shown;
  shown.clear();
  struct MessageBox : DzDebuggerService {
    void showmessage(DzValueHolder &h) override {
      // A value stored as a number arrives without text and would be recorded as "".
      if (h.state == VS_NUMBER)
        h.numbertostring();
      shown.push_back(str(h));
    }
  } box;
  Dzdebuggerservice.install(&box);
  DzVariable msg(DzSlice::fromcstr("MSG"), true);
  DzValueHolder h;
  h.setnumber(5);
  msg.set(h, DzSlice(), false, false, false);
  h.setnumber(6);
  // Appending 6 to 5 must show "56", the value after the append, and not just the added part.
  msg.set(h, DzSlice(), false, false, true);
  // Comes before the ASSERT, which leaves the function on failure: box is a local, and the service
  // would keep a pointer to it.
  Dzdebuggerservice.reset();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "5");
  EXPECT_EQ(shown[1], "56");
}

// ---- Array record ----

std::string save(DzVariable &v, const char *key = nullptr) {
  // Uses EXPECT because ASSERT works only in functions that return void. A null key writes the
  // record in plain form.
  std::string out;
  EXPECT_EQ(v.savearray(out, key), IO_NORMAL);
  return out;
}

// The record is a four-byte count, high byte first, then for each element a key length that
// includes the NUL, the key with its NUL, a two-byte value length and the value. "k" with "ab" is
// 02 'k' 00, 00 02, 'a' 'b'. The literals are split because a hex escape would swallow the letters
// a and b as digits.
TEST_F(VariableTest, RecordLayout) {
  DzVariable v;
  EXPECT_EQ(save(v), std::string("\0\0\0\0", 4));  // no array
  put(v, "k", "ab");
  DzValueHolder h;
  h.setnumber(0.5);
  v.set(h, DzSlice::fromcstr("n"), true, false, false);
  // Table order: k (107 -> bucket 3), then n (110 -> bucket 6).
  std::string want("\0\0\0\x02"
                   "\x02k\0\0\x02"
                   "ab"
                   "\x02n\0\0\x03"
                   "0.5",
                   4 + 3 + 2 + 2 + 3 + 2 + 3);
  EXPECT_EQ(save(v), want);
  // The number-only element became both.
  EXPECT_EQ(v.lookupelement(DzSlice::fromcstr("n"), false, false)->value.state,
            VS_BOTH);
}

TEST_F(VariableTest, RecordFlagsAndRoundTrip) {
  // The top bit of the count marks a record written with a key. The next bit marks four-byte value
  // lengths, needed once a value such as 70000 bytes exceeds the 65535 that two bytes can hold.
  // The other 30 bits are the count.
  struct Row {
    const char *key;
    size_t valuesize;
    uint32_t flags;
  };
  const Row rows[] = {
      {nullptr, 10, 0},
      {"abcdefgh", 10, 0x80000000u},
      {nullptr, 70000, 0x40000000u},
      {"abcdefgh", 70000, 0xC0000000u},
  };
  for (const Row &r : rows) {
    DzVariable v;
    std::string big(r.valuesize, 'v');
    big[0] = '\0';  // values may hold NUL bytes
    put(v, "big", big);
    put(v, "small", "s");
    put(v, "", "");  // the empty key
    std::string rec = save(v, r.key);
    // The casts matter where char is signed: a byte from 128 on would be extended with ones and
    // spoil the bits above it.
    uint32_t header = ((unsigned char)rec[0] << 24) |
                      ((unsigned char)rec[1] << 16) |
                      ((unsigned char)rec[2] << 8) | (unsigned char)rec[3];
    EXPECT_EQ(header, r.flags | 3u);
    if (r.key) {
      // With a key, no element name may appear readable in the record.
      EXPECT_EQ(rec.find("small"), std::string::npos);
    }
    DzVariable back;
    DzSlice data = sl(rec);
    ASSERT_EQ(back.loadarray(data, r.key, nullptr), IO_NORMAL);
    // loadarray moves the slice past what it has read, so length 0 means that the whole record was
    // used.
    EXPECT_EQ(data.len, 0u);
    EXPECT_TRUE(back.isarray());
    EXPECT_EQ(back.nelements, 3u);
    EXPECT_EQ(get(back, "big"), big);
    EXPECT_EQ(get(back, "SMALL"), "s");
    EXPECT_EQ(keys(back), keys(v));
  }
}

TEST_F(VariableTest, RecordRefusesLongKeysInsteadOfCutting) {
  DzVariable v;
  // 254 characters and the NUL make 255, the most a one-byte length can hold; one more character
  // doesn't fit.
  put(v, std::string(254, 'k'), "fits");
  std::string ok;
  EXPECT_EQ(v.savearray(ok, nullptr), IO_NORMAL);
  put(v, std::string(255, 'k'), "too long");
  std::string out = "prefix";
  EXPECT_EQ(v.savearray(out, nullptr), IO_ERROR);
  // A failed save must leave the output as it was, with no part of a record behind the earlier
  // text.
  EXPECT_EQ(out, "prefix");
}

TEST_F(VariableTest, RecordLoadRejectsBadData) {
  DzVariable v;
  put(v, "alpha", "one");
  put(v, "beta", "two");
  std::string rec = save(v);
  // Every truncation fails without reading past the data.
  for (size_t n = 1; n < rec.size(); n++) {
    std::string cut = rec.substr(0, n);
    DzVariable back;
    DzSlice data = sl(cut);
    EXPECT_NE(back.loadarray(data, nullptr, nullptr), IO_NORMAL) << n;
    // A failed load may keep elements read before the cut, but never more than the record had.
    EXPECT_LE(back.nelements, 2u);
  }
  struct Row {
    std::string bytes;
    DzIOStatus status;
  };
  // The lengths are explicit because the bytes contain NULs. In the first row the count is
  // 0x3FFFFFFF with no data behind it, so it must be checked against the data instead of being
  // believed.
  const Row rows[] = {
      {std::string("\x3F\xFF\xFF\xFF", 4), IO_ERROR},      // huge count
      {std::string("\x00\x00\x00\x01\x00", 5), IO_ERROR},  // key length 0
      {std::string("\x00\x00\x00\x01\x02k\0\xFF\xFF", 9),
       IO_ERROR},  // value past the end
      {std::string("\x40\x00\x00\x01\x02k\0\xFF\xFF\xFF\xFF", 11), IO_ERROR},
      {std::string("\x00\x00\x00\x00", 4), IO_NORMAL},  // nothing
  };
  for (const Row &r : rows) {
    DzVariable back;
    DzSlice data = sl(r.bytes);
    EXPECT_EQ(back.loadarray(data, nullptr, nullptr), r.status);
  }
}

TEST_F(VariableTest, RecordOverStreams) {
  DzVariable v;
  put(v, "k", "value");
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  DzStream *out = sys_openfile(f);
  ASSERT_EQ(v.savearray(out), IO_NORMAL);
  // Writing leaves the position behind the record, so the stream has to go back to the start
  // before it is read.
  ASSERT_EQ(sys_seekset(out, 0), IO_NORMAL);
  DzVariable back;
  EXPECT_EQ(back.loadarray(out), IO_NORMAL);
  EXPECT_EQ(get(back, "k"), "value");
  sys_close(&out);

  // A memory stream that ends inside a value.
  std::string rec = save(v);
  // The length field still says 5, but only "val" of "value" is left.
  rec.resize(rec.size() - 2);
  DzStream *in = sys_openmemory(sl(rec));
  DzVariable part;
  EXPECT_NE(part.loadarray(in), IO_NORMAL);
  sys_close(&in);
}

}  // namespace
