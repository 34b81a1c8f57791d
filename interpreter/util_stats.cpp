/*
 * Folds one value per call into totals the caller keeps between calls; no division, root or sort
 * happens here.
 */
#include "interpreter/util_stats.h"

void util_stat_step(int function, size_t &count, double &accumulator,
                    double value, double mean, std::vector<DzSortKey> &median) {
  switch (function) {
  case STAT_AVERAGE:
    accumulator += value;
    count++;
    break;
  case STAT_COUNT:
    count++;
    break;
  case STAT_MAX:
    // The first value replaces whatever accumulator held, so -5 then -3 gives -3 even from a
    // starting 0.
    if (count == 0 || value > accumulator)
      accumulator = value;
    count++;
    break;
  case STAT_MIN:
    if (count == 0 || value < accumulator)
      accumulator = value;
    count++;
    break;
  case STAT_MEDIAN: {
    DzSortKey key;
    key.number = value;
    median.push_back(key);
    count++;
    break;
  }
  case STAT_STDDEV:
    // mean must already be final, since earlier terms are not corrected.
    accumulator += (value - mean) * (value - mean);
    count++;
    break;
  case STAT_SUM:
    accumulator += value;
    break;
  default:
    break;
  }
}
