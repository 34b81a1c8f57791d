/*
 * Feeds values one at a time to util_stat_step and checks the count, accumulator and median list
 * it keeps between calls.
 */
#include "interpreter/util_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/util.h"

TEST(UtilGeometryStats, StatStep) {
  const double values[] = {3, -1, 7, 2};
  struct Case {
    int function;
    size_t count;
    double accumulator;
  };
  // The mean of the values, 2.75, is passed in for the standard deviation: 0.0625 + 14.0625 +
  // 18.0625 + 0.5625 = 32.75. An unknown function such as 12345 changes nothing.
  const Case cases[] = {
      {STAT_AVERAGE, 4, 11}, {STAT_COUNT, 4, 0}, {STAT_MAX, 4, 7},
      {STAT_MIN, 4, -1},     {STAT_SUM, 0, 11},  {STAT_STDDEV, 4, 32.75},
      {STAT_MEDIAN, 4, 0},   {12345, 0, 0},
  };
  for (const Case &c : cases) {
    size_t count = 0;
    double acc = 0;
    std::vector<DzSortKey> median;
    for (double v : values)
      util_stat_step(c.function, count, acc, v, 2.75, median);
    EXPECT_EQ(count, c.count) << c.function;
    EXPECT_DOUBLE_EQ(acc, c.accumulator) << c.function;
    EXPECT_EQ(median.size(), c.function == STAT_MEDIAN ? 4u : 0u) << c.function;
  }
  // max and min take the first value even when it is below (above) 0.
  size_t count = 0;
  double acc = 0;
  std::vector<DzSortKey> median;
  util_stat_step(STAT_MAX, count, acc, -5, 0, median);
  EXPECT_EQ(acc, -5);
}
