// Statistics over lists of numbers: average, max, median, min,
// standardDeviation and sum. The numbers come as several parameters, as one
// comma-separated text, or as the elements of one array parameter.
#ifndef DZ_FUNCTIONS_STATISTICS_H
#define DZ_FUNCTIONS_STATISTICS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzParameter;

// Execution errors of util_stat_list.
enum : uint16_t {
  EE_STAT_PARAMETER = 220,  // a parameter fails or is no number
  EE_STAT_ITEM = 222,       // an item of a comma list is no number
};

// Folds every number of the parameters into the statistic of the function
// code and leaves the result in ep as a number. False after recording 220
// (at the node's place) or 222 (the item as token, at 0,0); also false,
// with nothing recorded, when the result is not finite (standardDeviation
// of one number, sums that overflow). Parameters are evaluated twice for
// standardDeviation (once for the mean).
bool util_stat_list(DzExpression &node, int function, DzParameter *params,
                    DzValueHolder &ep);

// The factory rows of the statistics functions.
extern const DzFunctionTable Dzstatisticsfunctions;

#endif
