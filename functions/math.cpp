#include "functions/math.h"

#include <cerrno>
#include <cmath>

#include "interpreter/errorlist.h"
#include "interpreter/functionbase.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"

namespace {

double absolute(double x) { return std::fabs(x); }
double truncate(double x) { return x < 0 ? std::ceil(x) : std::floor(x); }
double exp10of(double x) { return std::pow(10.0, x); }
double exp2of(double x) { return std::pow(2.0, x); }
double log10of(double x) { return std::log(x) / std::log(10.0); }
double log2of(double x) { return std::log(x) / std::log(2.0); }
double annuity(double rate, double periods) {
  return (1.0 - std::pow(1.0 + rate, -periods)) / rate;
}
double compound(double rate, double periods) {
  return std::pow(1.0 + rate, periods);
}
double arctan2(double y, double x) { return std::atan2(y, x); }

// Codes and computation of a one-parameter function: "f(x)" or "the f of
// x" (one factor), a number only. A result check fails with resulterror
// when the C library sets errno or the result is not finite; without one
// (resulterror 0) a non-finite result fails with paramerror.
struct MathRow1 {
  uint16_t parseerror;
  uint16_t paramerror;
  uint16_t resulterror;
  double (*compute)(double x);
};

// The same for two parameters, "f(a, b)" only; a is read before b is
// evaluated. A non-finite result without a result check fails with error1.
struct MathRow2 {
  uint16_t parseerror;
  uint16_t error1;
  uint16_t error2;
  uint16_t resulterror;
  double (*compute)(double a, double b);
};

// parse error, parameter error, result error (0: none), computation.
constexpr MathRow1 absrow = {3, 3, 0, absolute};
constexpr MathRow1 acosrow = {5, 6, 7, [](double x) { return std::acos(x); }};
constexpr MathRow1 asinrow = {18, 26, 27,
                              [](double x) { return std::asin(x); }};
constexpr MathRow1 atanrow = {23, 34, 35,
                              [](double x) { return std::atan(x); }};
constexpr MathRow1 cosrow = {64, 129, 130,
                             [](double x) { return std::cos(x); }};
constexpr MathRow1 exprow = {120, 195, 196,
                             [](double x) { return std::exp(x); }};
constexpr MathRow1 exp1row = {100, 184, 185,
                              [](double x) { return std::expm1(x); }};
constexpr MathRow1 exp10row = {99, 182, 183, exp10of};
constexpr MathRow1 exp2row = {101, 186, 187, exp2of};
constexpr MathRow1 lnrow = {215, 286, 287,
                            [](double x) { return std::log(x); }};
constexpr MathRow1 ln1row = {214, 284, 285,
                             [](double x) { return std::log1p(x); }};
constexpr MathRow1 log10row = {224, 291, 292, log10of};
constexpr MathRow1 log2row = {225, 293, 294, log2of};
constexpr MathRow1 sinrow = {382, 548, 549,
                             [](double x) { return std::sin(x); }};
constexpr MathRow1 sqrtrow = {387, 554, 555,
                              [](double x) { return std::sqrt(x); }};
constexpr MathRow1 tanrow = {415, 588, 589,
                             [](double x) { return std::tan(x); }};
constexpr MathRow1 truncrow = {424, 602, 0, truncate};

// parse error, first and second parameter errors, result error.
constexpr MathRow2 annuityrow = {10, 19, 18, 0, annuity};
constexpr MathRow2 atan2row = {22, 31, 32, 33, arctan2};
constexpr MathRow2 compoundrow = {55, 113, 112, 0, compound};

enum : uint16_t {
  PE_ROUND = 354,
  EE_ROUND = 516,
  PE_RANDOM = 304,
  EE_RANDOM = 469,
};

// Runs the computation with errno cleared; false when the result fails its
// check (errno set, or a result that is not finite).
template <typename Compute>
bool checked(double &r, bool witherrno, Compute compute) {
  errno = 0;
  r = compute();
  bool bad = (witherrno && errno != 0) || !std::isfinite(r);
  errno = 0;
  return !bad;
}

// ---- One parameter ----------------------------------------------------------

template <const MathRow1 &R>
bool evalmath1(DzRowFunction &node, DzValueHolder &ep) {
  double x;
  if (!util_eval_real(node.params[0], ep, x))
    return fn_execfail(node, R.paramerror);
  double r;
  if (!checked(r, R.resulterror != 0, [x] { return R.compute(x); }))
    return fn_execfail(node, R.resulterror != 0 ? R.resulterror : R.paramerror);
  ep.setnumber(r);
  return true;
}

template <const MathRow1 &R>
constexpr DzFunctionDef math1def = {R.parseerror, 1,   1, FF_FACTOR, false,
                                    evalmath1<R>, true};

// ---- Two parameters ---------------------------------------------------------

template <const MathRow2 &R>
bool evalmath2(DzRowFunction &node, DzValueHolder &ep) {
  double a, b;
  if (!util_eval_real(node.params[0], ep, a))
    return fn_execfail(node, R.error1);
  if (!util_eval_real(node.params[1], ep, b))
    return fn_execfail(node, R.error2);
  double r;
  if (!checked(r, R.resulterror != 0, [a, b] { return R.compute(a, b); }))
    return fn_execfail(node, R.resulterror != 0 ? R.resulterror : R.error1);
  ep.setnumber(r);
  return true;
}

template <const MathRow2 &R>
constexpr DzFunctionDef math2def = {R.parseerror, 2,   2, FF_LIST, false,
                                    evalmath2<R>, true};

}  // namespace

// ---- round and statRound ----------------------------------------------------

double util_round_scaled(double x, double m, bool toeven) {
  // Scales beyond the double range: a scale that underflowed to 0 rounds
  // every finite value to 0; a product that overflowed has no digits left
  // to round at that scale.
  if (m == 0.0 && std::isfinite(x))
    return 0.0;
  double r = x * m;
  if (!std::isfinite(r) && std::isfinite(x))
    return x;
  if (!toeven) {
    r = r < 0 ? std::ceil(r - 0.5) : std::floor(r + 0.5);
  } else if (r >= 0) {
    double t = r + 0.5;
    r = std::fmod(t, 2.0) == 1.0 ? t - 1.0 : std::floor(t);
  } else {
    double t = r - 0.5;
    r = std::fmod(t, 2.0) == -1.0 ? t + 1.0 : std::ceil(t);
  }
  return r / m;
}

namespace {

// round(x [, precision]) and statRound: the precision is evaluated first
// and scales by the next double above 10 raised to it; round takes ties
// away from zero, statRound to even. Error 516 for either parameter and
// for a non-finite value.
template <bool toeven> bool evalround(DzRowFunction &node, DzValueHolder &ep) {
  double m = 1.0;
  if (node.params[1] != nullptr) {
    double p;
    if (!util_eval_real(node.params[1], ep, p))
      return fn_execfail(node, EE_ROUND);
    // The base is the next double above 10, so that decimal ties written
    // as slightly low binary values still round up.
    m = std::pow(std::nextafter(10.0, 20.0), p);
  }
  double x;
  if (!util_eval_real(node.params[0], ep, x))
    return fn_execfail(node, EE_ROUND);
  double r = util_round_scaled(x, m, toeven);
  if (!std::isfinite(r))
    return fn_execfail(node, EE_ROUND);
  ep.setnumber(r);
  return true;
}

// ---- random -------------------------------------------------------------------

// random(n): util_random(n) + 1 with n rounded to a 32-bit integer; 1 to n
// for n >= 1, 1 for 0, n + 2 to 1 for negative n. Error 469.
bool evalrandom(DzRowFunction &node, DzValueHolder &ep) {
  double x;
  if (!util_eval_real(node.params[0], ep, x))
    return fn_execfail(node, EE_RANDOM);
  int32_t n = util_round_to_int32(x);
  ep.setnumber((double)util_random(n) + 1.0);
  return true;
}

// {parse error, fewest, most, "the" form, error at the token, evaluator,
// pure}
constexpr DzFunctionDef rounddef = {PE_ROUND,         1,   2, FF_FACTOR, false,
                                    evalround<false>, true};
constexpr DzFunctionDef statrounddef = {
    PE_ROUND, 1, 2, FF_FACTOR, false, evalround<true>, true};
constexpr DzFunctionDef randomdef = {PE_RANDOM, 1,          1,   FF_FACTOR,
                                     false,     evalrandom, true};

// ---- Factory rows -------------------------------------------------------------

const DzFunctionRow rows[] = {
    {F_ABS, fn_makerow<math1def<absrow>>},
    {F_ACOS, fn_makerow<math1def<acosrow>>},
    {F_ANNUITY, fn_makerow<math2def<annuityrow>>},
    {F_ASIN, fn_makerow<math1def<asinrow>>},
    {F_ATAN, fn_makerow<math1def<atanrow>>},
    {F_ATAN2, fn_makerow<math2def<atan2row>>},
    {F_COMPOUND, fn_makerow<math2def<compoundrow>>},
    {F_COS, fn_makerow<math1def<cosrow>>},
    {F_EXP, fn_makerow<math1def<exprow>>},
    {F_EXP1, fn_makerow<math1def<exp1row>>},
    {F_EXP10, fn_makerow<math1def<exp10row>>},
    {F_EXP2, fn_makerow<math1def<exp2row>>},
    {F_LN, fn_makerow<math1def<lnrow>>},
    {F_LN1, fn_makerow<math1def<ln1row>>},
    {F_LOG10, fn_makerow<math1def<log10row>>},
    {F_LOG2, fn_makerow<math1def<log2row>>},
    {F_RANDOM, fn_makerow<randomdef>},
    {F_ROUND, fn_makerow<rounddef>},
    {F_SIN, fn_makerow<math1def<sinrow>>},
    {F_SQRT, fn_makerow<math1def<sqrtrow>>},
    {F_STATROUND, fn_makerow<statrounddef>},
    {F_TAN, fn_makerow<math1def<tanrow>>},
    {F_TRUNC, fn_makerow<math1def<truncrow>>},
};

}  // namespace

const DzFunctionTable Dzmathfunctions = {rows, sizeof rows / sizeof rows[0]};
