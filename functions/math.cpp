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

// parse error, parameter error, result error (0: none), computation.
const DzMathRow1 absrow = {3, 3, 0, absolute};
const DzMathRow1 acosrow = {5, 6, 7, [](double x) { return std::acos(x); }};
const DzMathRow1 asinrow = {18, 26, 27, [](double x) { return std::asin(x); }};
const DzMathRow1 atanrow = {23, 34, 35, [](double x) { return std::atan(x); }};
const DzMathRow1 cosrow = {64, 129, 130, [](double x) { return std::cos(x); }};
const DzMathRow1 exprow = {120, 195, 196, [](double x) { return std::exp(x); }};
const DzMathRow1 exp1row = {100, 184, 185,
                            [](double x) { return std::expm1(x); }};
const DzMathRow1 exp10row = {99, 182, 183, exp10of};
const DzMathRow1 exp2row = {101, 186, 187, exp2of};
const DzMathRow1 lnrow = {215, 286, 287, [](double x) { return std::log(x); }};
const DzMathRow1 ln1row = {214, 284, 285,
                           [](double x) { return std::log1p(x); }};
const DzMathRow1 log10row = {224, 291, 292, log10of};
const DzMathRow1 log2row = {225, 293, 294, log2of};
const DzMathRow1 sinrow = {382, 548, 549, [](double x) { return std::sin(x); }};
const DzMathRow1 sqrtrow = {387, 554, 555,
                            [](double x) { return std::sqrt(x); }};
const DzMathRow1 tanrow = {415, 588, 589, [](double x) { return std::tan(x); }};
const DzMathRow1 truncrow = {424, 602, 0, truncate};

// parse error, first and second parameter errors, result error.
const DzMathRow2 annuityrow = {10, 19, 18, 0, annuity};
const DzMathRow2 atan2row = {22, 31, 32, 33, arctan2};
const DzMathRow2 compoundrow = {55, 113, 112, 0, compound};

enum : uint16_t {
  PE_ROUND = 354,
  EE_ROUND = 516,
  PE_RANDOM = 304,
  EE_RANDOM = 469,
};

// Runs the computation with errno cleared; false when the result fails its
// check (errno set, or a result that is not finite).
bool checked(double &r, bool witherrno, double (*f)(double), double x) {
  errno = 0;
  r = f(x);
  bool bad = (witherrno && errno != 0) || !std::isfinite(r);
  errno = 0;
  return !bad;
}

}  // namespace

DzAbs::DzAbs() : DzMathFunction1(absrow) {}
DzAcos::DzAcos() : DzMathFunction1(acosrow) {}
DzAsin::DzAsin() : DzMathFunction1(asinrow) {}
DzAtan::DzAtan() : DzMathFunction1(atanrow) {}
DzCos::DzCos() : DzMathFunction1(cosrow) {}
DzExp::DzExp() : DzMathFunction1(exprow) {}
DzExp1::DzExp1() : DzMathFunction1(exp1row) {}
DzExp10::DzExp10() : DzMathFunction1(exp10row) {}
DzExp2::DzExp2() : DzMathFunction1(exp2row) {}
DzLn::DzLn() : DzMathFunction1(lnrow) {}
DzLn1::DzLn1() : DzMathFunction1(ln1row) {}
DzLog10::DzLog10() : DzMathFunction1(log10row) {}
DzLog2::DzLog2() : DzMathFunction1(log2row) {}
DzSin::DzSin() : DzMathFunction1(sinrow) {}
DzSqrt::DzSqrt() : DzMathFunction1(sqrtrow) {}
DzTan::DzTan() : DzMathFunction1(tanrow) {}
DzTrunc::DzTrunc() : DzMathFunction1(truncrow) {}
DzAnnuity::DzAnnuity() : DzMathFunction2(annuityrow) {}
DzAtan2::DzAtan2() : DzMathFunction2(atan2row) {}
DzCompound::DzCompound() : DzMathFunction2(compoundrow) {}

// ---- One parameter ----------------------------------------------------------

DzMathFunction1::~DzMathFunction1() { delete param; }

DzParseStatus DzMathFunction1::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, row.parseerror);
  return PS_NORMAL;
}

bool DzMathFunction1::eval(DzValueHolder &ep) {
  double x;
  if (!util_eval_real(param, ep, x))
    return fn_execfail(*this, row.paramerror);
  double r;
  if (!checked(r, row.resulterror != 0, row.compute, x))
    return fn_execfail(*this,
                       row.resulterror != 0 ? row.resulterror : row.paramerror);
  ep.setnumber(r);
  return true;
}

// ---- Two parameters ---------------------------------------------------------

DzMathFunction2::~DzMathFunction2() {
  delete first;
  delete second;
}

DzParseStatus DzMathFunction2::parse(DzScanner &sp, bool) {
  initpoint(sp);
  if (get2params(sp, first, second) != PS_NORMAL)
    return fn_parsefail(*this, row.parseerror);
  return PS_NORMAL;
}

bool DzMathFunction2::eval(DzValueHolder &ep) {
  double a, b;
  if (!util_eval_real(first, ep, a))
    return fn_execfail(*this, row.error1);
  if (!util_eval_real(second, ep, b))
    return fn_execfail(*this, row.error2);
  errno = 0;
  double r = row.compute(a, b);
  bool bad = (row.resulterror != 0 && errno != 0) || !std::isfinite(r);
  errno = 0;
  if (bad)
    return fn_execfail(*this,
                       row.resulterror != 0 ? row.resulterror : row.error1);
  ep.setnumber(r);
  return true;
}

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

DzRoundBase::~DzRoundBase() {
  delete value;
  delete precision;
}

DzParseStatus DzRoundBase::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1or2params(sp, value, precision, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_ROUND);
  return PS_NORMAL;
}

bool DzRoundBase::eval(DzValueHolder &ep) {
  double m = 1.0;
  if (precision != nullptr) {
    double p;
    if (!util_eval_real(precision, ep, p))
      return fn_execfail(*this, EE_ROUND);
    // The base is the next double above 10, so that decimal ties written
    // as slightly low binary values still round up.
    m = std::pow(std::nextafter(10.0, 20.0), p);
  }
  double x;
  if (!util_eval_real(value, ep, x))
    return fn_execfail(*this, EE_ROUND);
  double r = util_round_scaled(x, m, statistical);
  if (!std::isfinite(r))
    return fn_execfail(*this, EE_ROUND);
  ep.setnumber(r);
  return true;
}

// ---- random -------------------------------------------------------------------

DzRandom::~DzRandom() { delete param; }

DzParseStatus DzRandom::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_RANDOM);
  return PS_NORMAL;
}

bool DzRandom::eval(DzValueHolder &ep) {
  double x;
  if (!util_eval_real(param, ep, x))
    return fn_execfail(*this, EE_RANDOM);
  int32_t n = util_round_to_int32(x);
  ep.setnumber((double)util_random(n) + 1.0);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

namespace {

const DzFunctionRow rows[] = {
    {F_ABS, factory_makefunction<DzAbs>},
    {F_ACOS, factory_makefunction<DzAcos>},
    {F_ANNUITY, factory_makefunction<DzAnnuity>},
    {F_ASIN, factory_makefunction<DzAsin>},
    {F_ATAN, factory_makefunction<DzAtan>},
    {F_ATAN2, factory_makefunction<DzAtan2>},
    {F_COMPOUND, factory_makefunction<DzCompound>},
    {F_COS, factory_makefunction<DzCos>},
    {F_EXP, factory_makefunction<DzExp>},
    {F_EXP1, factory_makefunction<DzExp1>},
    {F_EXP10, factory_makefunction<DzExp10>},
    {F_EXP2, factory_makefunction<DzExp2>},
    {F_LN, factory_makefunction<DzLn>},
    {F_LN1, factory_makefunction<DzLn1>},
    {F_LOG10, factory_makefunction<DzLog10>},
    {F_LOG2, factory_makefunction<DzLog2>},
    {F_RANDOM, factory_makefunction<DzRandom>},
    {F_ROUND, factory_makefunction<DzRound>},
    {F_SIN, factory_makefunction<DzSin>},
    {F_SQRT, factory_makefunction<DzSqrt>},
    {F_STATROUND, factory_makefunction<DzStatRound>},
    {F_TAN, factory_makefunction<DzTan>},
    {F_TRUNC, factory_makefunction<DzTrunc>},
};

}  // namespace

const DzFunctionTable Dzmathfunctions = {rows, sizeof rows / sizeof rows[0]};
