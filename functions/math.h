// The numeric functions of one or two numbers: abs, trunc, round and
// statRound, sqrt, the exponential and logarithm family, the trigonometric
// functions, annuity and compound, and random. Each is a row of the row
// function node; the functions of one shape share an evaluator that reads
// a row of codes and the computation.
#ifndef DZ_FUNCTIONS_MATH_H
#define DZ_FUNCTIONS_MATH_H

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

// Rounds x * m and divides by m again: ties away from zero, or to even. A
// scale of 0 gives 0 and a product beyond the double range gives x, so
// only a non-finite x gives a non-finite result.
double util_round_scaled(double x, double m, bool toeven);

// The factory rows of these functions.
extern const DzFunctionTable Dzmathfunctions;

#endif
