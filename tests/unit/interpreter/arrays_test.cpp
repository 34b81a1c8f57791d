/*
 * Exercises the operations that treat a variable as a table: splitting and combining, set
 * operations, arithmetic, matrices, iteration, statistics, and changes made through a variable
 * reference. A typical test fills a DzVariable with put or array_split, runs one operation, and
 * reads the result back through element or textof, which format numbers so that results compare as
 * strings. Operations report failure by returning false and some also leave codes in the global
 * Dzexecerrors, which has to be cleared before the text of the next failure is compared. The tests
 * that need named variables or parsed expressions create an ExprTestEnv first.
 */
#include "interpreter/arrays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "interpreter/keywords.h"
#include "tests/unit/interpreter/exprtestenv.h"

namespace {

// Slices over literals live as long as the program; over strings as long
// as the string.
DzSlice sl(const char *s) { return DzSlice::fromcstr(s); }
// A literal picks the const char * overload, so no temporary string is made for it; this one takes
// keys built at run time.
DzSlice sl(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

// The value of element key as text ("<none>" when absent).
std::string element(DzVariable &v, const std::string &key) {
  // The last argument false only looks the key up; the combine test passes true to have a missing
  // key added.
  DzArrayElement *e = v.lookupelement(sl(key), false, false);
  if (e == nullptr)
    return "<none>";
  // An element can hold a number without its text, so it goes through a holder to be formatted.
  if (e->value.state == VS_NUMBER) {
    DzValueHolder h;
    h.setnumber(e->value.number);
    return ExprTestEnv::astext(h);
  }
  // An empty element may have a null pointer, from which a std::string must not be built.
  return std::string(e->value.text.ptr ? e->value.text.ptr : "",
                     e->value.text.len);
}

std::string textof(DzVariable &v) {
  DzValueHolder h;
  v.fetch(h, false);
  return ExprTestEnv::astext(h);
}

// The first true makes the key count; the last false replaces the value, where true would append
// to it.
void put(DzVariable &v, const std::string &key, double n) {
  DzValueHolder h;
  h.setnumber(n);
  v.set(h, sl(key), true, false, false);
}

TEST(ArraysSplitCombine, Roundtrip) {
  DzVariable v;
  v.setstring(sl("b=2,a=1"));
  // The first delimiter separates elements, the second a key from its value: "b=2" becomes key b
  // with value 2.
  array_split(v, ',', '=');
  ASSERT_TRUE(v.isarray());
  EXPECT_EQ(v.nelements, 2u);
  EXPECT_EQ(element(v, "a"), "1");
  EXPECT_EQ(element(v, "b"), "2");
  DzValueHolder ep;
  // The joined text replaces the table inside v itself.
  array_combine(v, ',', '=', ep);
  EXPECT_FALSE(v.isarray());
  EXPECT_EQ(textof(v), "a=1,b=2");  // sorted by key
}

TEST(ArraysSplitCombine, Pieces) {
  // A delimiter at the end closes the last piece and starts no new one, so "a,b," has two pieces;
  // one at the start leaves an empty first piece, as in ",a".
  const struct {
    const char *text;
    size_t count;
    const char *one;
    const char *two;
  } cases[] = {
      {"a,b,", 2, "a", "b"},
      {",a", 2, "", "a"},
      {"a,,b", 3, "a", ""},
      {"x", 1, "x", "<none>"},
  };
  for (const auto &c : cases) {
    DzVariable v;
    v.setstring(DzSlice::fromcstr(c.text));
    // With 0 as the second delimiter the pieces have no keys of their own and are numbered from 1.
    array_split(v, ',', 0);
    EXPECT_EQ(v.nelements, c.count) << c.text;
    EXPECT_EQ(element(v, "1"), c.one) << c.text;
    EXPECT_EQ(element(v, "2"), c.two) << c.text;
  }
  // an empty variable stays as it is; a table is emptied
  DzVariable empty;
  array_split(empty, ',', 0);
  EXPECT_FALSE(empty.hastable());
  DzVariable t;
  put(t, "k", 1);
  array_split(t, ',', 0);
  EXPECT_FALSE(t.hastable());
  // keys without the secondary delimiter get empty values; a repeated
  // key keeps the last value
  DzVariable k;
  k.setstring(sl("a,b=1,b=2"));
  array_split(k, ',', '=');
  EXPECT_EQ(element(k, "a"), "");
  EXPECT_EQ(element(k, "b"), "2");
}

TEST(ArraysSplitCombine, CombineFormatsNumbersAndSkipsEmpty) {
  DzVariable v;
  // Key 2 goes in before key 1, so the output order shows sorting and not insertion.
  put(v, "2", 0.5);
  put(v, "1", 10);
  DzArrayElement *e = v.lookupelement(sl("3"), false, true);
  ASSERT_NE(e, nullptr);  // an empty element is left out
  DzValueHolder ep;
  array_combine(v, '\n', 0, ep);
  EXPECT_EQ(textof(v), "10\n0.5");
}

TEST(ArraysSetOps, UnionAndIntersect) {
  DzVariable a, b;
  put(a, "x", 1);
  put(a, "y", 2);
  // Keys match without regard to case: Y meets y, which makes the union three elements and not
  // four.
  put(b, "Y", 20);
  put(b, "z", 30);
  DzVariable u(a);
  array_unite(u, b);
  EXPECT_EQ(u.nelements, 3u);
  EXPECT_EQ(element(u, "y"), "2");  // present keys stay
  EXPECT_EQ(element(u, "z"), "30");
  DzVariable i(a);
  array_intersect(i, b);
  EXPECT_EQ(i.nelements, 1u);
  EXPECT_EQ(element(i, "y"), "2");
  DzVariable none;
  // A right side without a table shares no key, and the left loses its table altogether rather
  // than keeping an empty one.
  array_intersect(i, none);
  EXPECT_FALSE(i.hastable());
  DzVariable fresh;
  array_unite(fresh, b);
  EXPECT_TRUE(fresh.isarray());
  EXPECT_EQ(fresh.nelements, 2u);
}

TEST(ArraysArithmetic, NumbersAndArrays) {
  DzVariable a;
  put(a, "1", 10);
  put(a, "2", 20);
  DzValueHolder n;
  n.setnumber(1);
  ASSERT_TRUE(array_arithmetic(a, n, O_PLUS));
  EXPECT_EQ(element(a, "1"), "11");
  EXPECT_EQ(element(a, "2"), "21");
  DzVariable b;
  put(b, "2", 3);
  DzValueHolder hb;
  // The holder refers to b and does not copy it, so the element 9 put into b below is seen by the
  // next call.
  hb.setarray(&b, false);
  ASSERT_TRUE(array_arithmetic(a, hb, O_TIMES));
  EXPECT_EQ(element(a, "1"), "11");  // no partner: unchanged
  // 21 from the addition above, times 3.
  EXPECT_EQ(element(a, "2"), "63");
  put(b, "9", 1);  // an element of the right with no partner fails
  EXPECT_FALSE(array_arithmetic(a, hb, O_PLUS));
  DzVariable c;
  DzValueHolder hx;
  hx.setstring(sl("abc"));
  c.set(hx, sl("1"), true, false, false);
  EXPECT_FALSE(array_arithmetic(c, n, O_PLUS));  // not a number
  // Drops whatever the failures above recorded, so that the next text holds the division's error
  // alone.
  Dzexecerrors.clear();
  DzValueHolder zero;
  zero.setnumber(0);
  EXPECT_FALSE(array_arithmetic(a, zero, O_DIV));
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "153,0,0");
  Dzexecerrors.clear();
  DzValueHolder big;
  big.setnumber(1e308);
  // 11 times 1e308 is 1.1e309, past the largest double of about 1.8e308; the overflow is an error
  // and not an infinite element.
  EXPECT_FALSE(array_arithmetic(a, big, O_TIMES));
  EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "303,0,0");
  Dzexecerrors.clear();
  hb.setempty();
}

TEST(ArraysMatrix, TransposeAndMultiply) {
  DzVariable m;  // 2 rows, 3 columns: m[i,j] = 10*i + j
  for (int i = 1; i <= 2; i++)
    for (int j = 1; j <= 3; j++)
      put(m, std::to_string(i) + "," + std::to_string(j), 10 * i + j);
  DzVariable t;
  ASSERT_TRUE(array_transpose(t, m));
  EXPECT_EQ(t.nelements, 6u);
  // Row and column change places: t[3,1] is m[1,3], 10 + 3.
  EXPECT_EQ(element(t, "3,1"), "13");
  EXPECT_EQ(element(t, "1,2"), "21");
  EXPECT_EQ(element(t, "2,3"), "<none>");
  // m (2x3) times t (3x2) is 2x2
  DzVariable p;
  ASSERT_TRUE(array_matrixmultiply(p, m, t));
  EXPECT_EQ(p.nelements, 4u);
  // Row 1 of m times column 1 of t, which is row 1 of m again: 121 + 144 + 169 = 434.
  EXPECT_EQ(element(p, "1,1"), std::to_string(11 * 11 + 12 * 12 + 13 * 13));
  EXPECT_EQ(element(p, "1,2"), std::to_string(11 * 21 + 12 * 22 + 13 * 23));
  // sizes that do not fit, and sparse arrays, fail
  DzVariable q;
  // The left has 3 columns but the right only 2 rows.
  EXPECT_FALSE(array_matrixmultiply(q, m, m));
  DzVariable sparse;
  put(sparse, "1,1", 1);
  put(sparse, "2,2", 1);
  // Indexes up to 2,2 need four elements and only two are there.
  EXPECT_FALSE(array_transpose(q, sparse));
  DzVariable words;
  put(words, "a", 1);
  EXPECT_FALSE(array_transpose(q, words));
  // transposing into itself
  ASSERT_TRUE(array_transpose(m, m));
  // The destination is the source here, so the old elements must be read before they are replaced;
  // the 2x3 matrix had no element 3,2 at all.
  EXPECT_EQ(element(m, "3,2"), "23");
}

TEST(ArraysIteration, OrderedAndTableOrder) {
  DzVariable v;
  for (int i = 3; i >= 1; i--)
    put(v, std::to_string(i), i * 1.5);
  ASSERT_TRUE(v.ismatrix());
  DzValueHolder ep;
  uint32_t index = 0;
  std::string seen;
  DzArrayElement *e = nullptr;
  // Passed by reference along with index: the walk keeps its place in index and may turn ordered
  // off. A new walk needs index 0 and a null element.
  bool ordered = true;
  while ((e = array_nextelement(v, index, e, ordered, ep)) != nullptr)
    seen += std::string(e->value.text.ptr, e->value.text.len) + ";";
  // The numbers were put in as 4.5, 3, 1.5; they come back in key order, and each element's text
  // can be read directly although a number was stored.
  EXPECT_EQ(seen, "1.5;3;4.5;");
  EXPECT_TRUE(ordered);
  index = 0;
  size_t count = 0;
  e = nullptr;
  ordered = false;
  while ((e = array_nextelement(v, index, e, ordered, ep)) != nullptr)
    count++;
  EXPECT_EQ(count, 3u);
}

// Keys that read as indexes without being written as "%u" ("01", "2.5")
// still make a dense matrix: the walk goes in table order instead, and
// meets every element once.
TEST(ArraysIteration, IndexesThatAreNotKeysWalkInTableOrder) {
  const std::vector<std::vector<const char *>> cases = {
      {"1", "2.5", "3"}, {"01", "2", "3"}, {"1", "02", "3"}};
  for (const auto &keys : cases) {
    DzVariable v;
    for (const char *k : keys)
      put(v, k, 1);
    ASSERT_TRUE(v.ismatrix()) << keys[0] << keys[1];
    DzValueHolder ep;
    uint32_t index = 0;
    bool ordered = true;
    std::set<std::string> seen;
    for (DzArrayElement *e = nullptr;
         (e = array_nextelement(v, index, e, ordered, ep)) != nullptr;)
      EXPECT_TRUE(seen.insert(e->key).second) << e->key;
    // The walk was started as ordered, and the call itself switched to table order.
    EXPECT_FALSE(ordered);
    EXPECT_EQ(seen.size(), keys.size()) << keys[0] << keys[1];
  }
}

TEST(ArraysAggregate, Statistics) {
  DzVariable v;
  put(v, "a", 2);
  put(v, "b", 4);
  DzStatState s;
  ASSERT_TRUE(array_aggregate(v, s));
  EXPECT_EQ(s.count, 2u);
  EXPECT_DOUBLE_EQ(s.sum, 6);
  EXPECT_DOUBLE_EQ(s.minimum, 2);
  EXPECT_DOUBLE_EQ(s.maximum, 4);
}

TEST(ArraysVariables, EnvironmentMirror) {
  ExprTestEnv env;
  // A value inherited from the process environment would otherwise be there before the test sets
  // its own.
  unsetenv("DZ_EXPR_TEST");
  DzVariable dollar(sl("$DZ_EXPR_TEST"), true);
  DzVariableRef ref(&dollar);
  DzValueHolder ep;
  ep.setstring(sl("x"));
  ASSERT_TRUE(ref.set(ep, false));
  ASSERT_NE(getenv("DZ_EXPR_TEST"), nullptr);
  EXPECT_STREQ(getenv("DZ_EXPR_TEST"), "x");
  ep.setnumber(2.5);
  // The second argument true appends, and the number is formatted first: "x" and 2.5 give "x2.5".
  ASSERT_TRUE(ref.set(ep, true));
  EXPECT_STREQ(getenv("DZ_EXPR_TEST"), "x2.5");
  ASSERT_TRUE(ref.remove(ep));
  EXPECT_EQ(getenv("DZ_EXPR_TEST"), nullptr);
  // "$1" mirrors nothing
  DzVariable one(sl("$1"), true);
  DzVariableRef oneref(&one);
  ep.setstring(sl("y"));
  ASSERT_TRUE(oneref.set(ep, false));
  EXPECT_EQ(getenv("1"), nullptr);
}

TEST(ArraysVariables, AppendingAndGrowing) {
  ExprTestEnv env;
  DzVariable &v = env.var("v");
  DzVariableRef ref(&v);
  DzValueHolder ep;
  ep.setstring(sl("ab"));
  size_t reallocations = 0;
  const char *last = nullptr;
  for (int i = 0; i < 100000; i++) {
    ASSERT_TRUE(ref.set(ep, true));
    // A changed address means the buffer moved. Doubling up to 200000 bytes takes about 18 moves
    // and a factor of 1.5 about 30, while growth by a fixed small step would go far past the limit
    // of 64.
    if (v.cell.buffer != last) {
      reallocations++;
      last = v.cell.buffer;
    }
  }
  EXPECT_EQ(v.cell.text.len, 200000u);
  EXPECT_LT(reallocations, 64u);  // geometric growth
  // an index appends to that element only
  DzVariableRef el(&v);
  ASSERT_EQ(env.parse("k"), PS_NORMAL);
  el.index = new DzLiteral(sl("k"));
  DzValueHolder a;
  a.setstring(sl("1"));
  // Appending works on text, so "1" twice gives "11" and not 2.
  ASSERT_TRUE(el.set(a, true));
  ASSERT_TRUE(el.set(a, true));
  EXPECT_EQ(element(v, "k"), "11");
  // a table grows by doubling
  DzVariable big;
  for (int i = 0; i < 10000; i++)
    put(big, std::to_string(i), i);
  EXPECT_EQ(big.nelements, 10000u);
  // 16384 is the first power of two that holds 10000 elements; 8192 would be too few.
  EXPECT_LE(big.nbuckets, 16384u);
  EXPECT_EQ(element(big, "9999"), "9999");
}

TEST(ArraysVariables, DeleteElementWithFailingIndex) {
  ExprTestEnv env;
  DzVariable &v = env.var("v");
  put(v, "1", 1);
  // The division by zero parses without complaint and fails only when the index is evaluated.
  ASSERT_EQ(env.parse("v[1/0]"), PS_NORMAL);
  DzVariableRef *ref = dynamic_cast<DzVariableRef *>(env.tree.get());
  ASSERT_NE(ref, nullptr);
  DzValueHolder ep;
  EXPECT_FALSE(ref->remove(ep));
  EXPECT_NE(ExprTestEnv::text(Dzexecerrors).find("620"), std::string::npos);
  // An index that cannot be evaluated must not end up deleting some other element.
  EXPECT_EQ(v.nelements, 1u);
}

}  // namespace
