#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "objects/controlindex.h"

namespace {

// The list never reads its controls: numbers stand for them.
DzControl *fake(uintptr_t n) { return reinterpret_cast<DzControl *>(n * 16); }

// Where a control stands among the slots; -1 when it is not there.
int slotof(const DzControlOrder &list, DzControl *c) {
  const std::vector<DzControl *> &slots = list.slots();
  for (size_t i = 0; i < slots.size(); i++)
    if (slots[i] == c)
      return (int)i;
  return -1;
}

void expectsame(const DzControlOrder &list,
                const std::vector<DzControl *> &model) {
  ASSERT_EQ(list.size(), model.size());
  for (uint32_t n = 0; n < model.size(); n++)
    ASSERT_EQ(list.at(n), model[n]) << "at " << n;
  EXPECT_EQ(list.at((uint32_t)model.size()), nullptr);
}

// Pushes and removals at the bottom, the top and in between, closed up as
// the index does when holes outnumber the controls, against a plain vector.
TEST(ControlOrder, NumbersStayRightThroughRemovalsAndPushes) {
  std::mt19937 random(88);
  DzControlOrder list;
  std::vector<DzControl *> model;
  uintptr_t next = 1;
  for (int round = 0; round < 4000; round++) {
    uint32_t pick = random() % 10;
    if (model.empty() || pick < 3) {
      list.push(fake(next));
      model.push_back(fake(next++));
    } else {
      size_t n = pick < 5   ? 0
                 : pick < 7 ? model.size() - 1
                            : random() % model.size();
      int slot = slotof(list, model[n]);
      ASSERT_GE(slot, 0);
      list.erase((uint32_t)slot);
      model.erase(model.begin() + (long)n);
      if (list.sparse())
        list.compact();
    }
    expectsame(list, model);
  }
}

// Emptied from the top, the list holds no slot at all; emptied from the
// bottom it is closed up once holes outnumber the controls.
TEST(ControlOrder, EmptiedFromEitherEnd) {
  DzControlOrder list;
  for (uintptr_t i = 1; i <= 100; i++)
    list.push(fake(i));
  for (int i = 99; i >= 50; i--)
    list.erase((uint32_t)i);
  EXPECT_EQ(list.slots().size(), 50u);
  for (uint32_t i = 0; i < 26; i++)
    list.erase(i);
  EXPECT_TRUE(list.sparse());
  list.compact();
  EXPECT_EQ(list.slots().size(), 24u);
  EXPECT_EQ(list.at(0), fake(27));
  EXPECT_EQ(list.at(23), fake(50));
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.at(0), nullptr);
}

}  // namespace
