// The property table: rows found by code through the index.
#include <gtest/gtest.h>

#include "interpreter/proptable.h"
#include "interpreter/valueholder.h"

namespace {

struct Counter {
  int value = 0;
};

// Both accessors have the one signature a row stores, object first and holder second, and answer
// true for success.
bool getvalue(Counter &c, DzValueHolder &ep) {
  ep.setinteger(c.value);
  return true;
}
bool setvalue(Counter &c, DzValueHolder &ep) {
  c.value = (int)ep.number;
  return true;
}

// The codes stand unsorted and far apart, so a row's place in the array says nothing about its
// code. A row may leave one accessor null: code 2 has no setter and code 300 no getter.
const DzPropRow<Counter> rows[] = {
    {7, getvalue, setvalue, 0},
    {2, getvalue, nullptr, PF_READONLY},
    {300, nullptr, setvalue, PF_REDRAW},
};

TEST(PropTable, FindsEachRowByCode) {
  DzPropTable<Counter> table(rows);
  for (const DzPropRow<Counter> &r : rows)
    EXPECT_EQ(table.find(r.code), &r) << r.code;
}

TEST(PropTable, CodesWithoutRowsFindNone) {
  DzPropTable<Counter> table(rows);
  // Neighbours of the real codes, negative codes and codes far above 300 must give nullptr, not an
  // access outside the index.
  for (int32_t code : {-1, 0, 1, 3, 6, 8, 299, 301, 100000, INT32_MIN})
    EXPECT_EQ(table.find(code), nullptr) << code;
}

TEST(PropTable, RowsCarryTheirAccessorsAndFlags) {
  DzPropTable<Counter> table(rows);
  Counter c;
  DzValueHolder ep;
  ep.setnumber(5);
  // The setter of row 300 stores (int)5.0 = 5 in c, and the getter of row 7 reads the same field
  // back.
  ASSERT_TRUE(table.find(300)->set(c, ep));
  EXPECT_EQ(table.find(300)->flags, PF_REDRAW);
  EXPECT_EQ(table.find(2)->flags, PF_READONLY);
  ASSERT_TRUE(table.find(7)->get(c, ep));
  EXPECT_EQ(ep.number, 5.0);
}

}  // namespace
