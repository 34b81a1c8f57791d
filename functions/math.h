// The numeric functions of one or two numbers: abs, trunc, round and
// statRound, sqrt, the exponential and logarithm family, the trigonometric
// functions, annuity and compound, and random. Each keyword has its class;
// the classes of one shape share a base that reads a row of codes and the
// computation.
#ifndef DZ_FUNCTIONS_MATH_H
#define DZ_FUNCTIONS_MATH_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

// Codes and computation of a one-parameter function. A result check fails
// with resulterror when the C library sets errno or the result is not
// finite; without one (resulterror 0) a non-finite result fails with
// paramerror.
struct DzMathRow1 {
  uint16_t parseerror;
  uint16_t paramerror;
  uint16_t resulterror;
  double (*compute)(double x);
};

// The same for two parameters; a non-finite result without a result check
// fails with error1.
struct DzMathRow2 {
  uint16_t parseerror;
  uint16_t error1;
  uint16_t error2;
  uint16_t resulterror;
  double (*compute)(double a, double b);
};

// "f(x)" or "the f of x" (one factor). The result is a number only.
class DzMathFunction1 : public DzFunction {
public:
  explicit DzMathFunction1(const DzMathRow1 &r) : row(r) {}
  ~DzMathFunction1() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  const DzMathRow1 &row;
  DzExpression *param = nullptr;  // owned
};

// "f(a, b)" only; a is read before b is evaluated.
class DzMathFunction2 : public DzFunction {
public:
  explicit DzMathFunction2(const DzMathRow2 &r) : row(r) {}
  ~DzMathFunction2() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  const DzMathRow2 &row;
  DzExpression *first = nullptr;   // owned
  DzExpression *second = nullptr;  // owned
};

class DzAbs : public DzMathFunction1 {
public:
  DzAbs();
};
class DzAcos : public DzMathFunction1 {
public:
  DzAcos();
};
class DzAsin : public DzMathFunction1 {
public:
  DzAsin();
};
class DzAtan : public DzMathFunction1 {
public:
  DzAtan();
};
class DzCos : public DzMathFunction1 {
public:
  DzCos();
};
class DzExp : public DzMathFunction1 {
public:
  DzExp();
};
class DzExp1 : public DzMathFunction1 {
public:
  DzExp1();
};
class DzExp10 : public DzMathFunction1 {
public:
  DzExp10();
};
class DzExp2 : public DzMathFunction1 {
public:
  DzExp2();
};
class DzLn : public DzMathFunction1 {
public:
  DzLn();
};
class DzLn1 : public DzMathFunction1 {
public:
  DzLn1();
};
class DzLog10 : public DzMathFunction1 {
public:
  DzLog10();
};
class DzLog2 : public DzMathFunction1 {
public:
  DzLog2();
};
class DzSin : public DzMathFunction1 {
public:
  DzSin();
};
class DzSqrt : public DzMathFunction1 {
public:
  DzSqrt();
};
class DzTan : public DzMathFunction1 {
public:
  DzTan();
};
class DzTrunc : public DzMathFunction1 {
public:
  DzTrunc();
};

class DzAnnuity : public DzMathFunction2 {
public:
  DzAnnuity();
};
class DzAtan2 : public DzMathFunction2 {
public:
  DzAtan2();
};
class DzCompound : public DzMathFunction2 {
public:
  DzCompound();
};

// round(x [, precision]) and statRound: the precision is evaluated first
// and scales by the next double above 10 raised to it; round takes ties
// away from zero, statRound to even. Error 516 for either parameter and
// for a non-finite value.
class DzRoundBase : public DzFunction {
public:
  explicit DzRoundBase(bool toeven) : statistical(toeven) {}
  ~DzRoundBase() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  DzExpression *value = nullptr;      // owned
  DzExpression *precision = nullptr;  // owned; none when absent
  bool statistical;
};

class DzRound : public DzRoundBase {
public:
  DzRound() : DzRoundBase(false) {}
};
class DzStatRound : public DzRoundBase {
public:
  DzStatRound() : DzRoundBase(true) {}
};

// random(n): util_random(n) + 1 with n rounded to a 32-bit integer; 1 to n
// for n >= 1, 1 for 0, n + 2 to 1 for negative n. Error 469.
class DzRandom : public DzFunction {
public:
  ~DzRandom() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

  DzExpression *param = nullptr;  // owned
};

// Rounds x * m and divides by m again: ties away from zero, or to even. A
// scale of 0 gives 0 and a product beyond the double range gives x, so
// only a non-finite x gives a non-finite result.
double util_round_scaled(double x, double m, bool toeven);

// The factory rows of the classes above.
extern const DzFunctionTable Dzmathfunctions;

#endif
