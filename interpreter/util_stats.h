// The running statistics of the math functions (average, max, median ...).
#ifndef DZ_INTERPRETER_UTIL_STATS_H
#define DZ_INTERPRETER_UTIL_STATS_H

#include <cstddef>
#include <vector>

#include "interpreter/util.h"

// Function codes that util_stat_step folds.
enum : int {
  STAT_COUNT = 0,
  STAT_AVERAGE = 9,
  STAT_MAX = 110,
  STAT_MEDIAN = 114,
  STAT_MIN = 119,
  STAT_STDDEV = 191,
  STAT_SUM = 193,
};

// Folds one value into the statistic of the function code: average adds and
// counts, max and min keep the extreme, median appends the value as the
// number key of a new record of median, standardDeviation adds
// (value - mean)^2, sum adds without counting, 0 only counts; other codes
// do nothing.
void util_stat_step(int function, size_t &count, double &accumulator,
                    double value, double mean, std::vector<DzSortKey> &median);

#endif
