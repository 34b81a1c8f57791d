/*
 * Turns a holder's value into a real or a bounded 32-bit integer, reporting failure through the
 * return value alone.
 */
#include "interpreter/functionbase.h"

#include <cmath>

#include "interpreter/expression.h"
#include "interpreter/valueholder.h"

bool util_holder_real(DzValueHolder &ep, double &d) {
  switch (ep.state) {
  case VS_NUMBER:
  case VS_BOTH:
    d = ep.number;
    return true;
  case VS_ARRAY:
    return false;
  case VS_NONE:
    d = 0.0;
    return true;
  default:
    if (!ep.stringtonumber())
      return false;
    d = ep.number;
    return true;
  }
}

bool util_eval_real(DzExpression *e, DzValueHolder &ep, double &d) {
  if (e == nullptr || !e->eval(ep))
    return false;
  return util_holder_real(ep, d);
}

int32_t util_round_to_int32(double d) {
  if (std::isnan(d))
    return 0;
  // Half is added away from zero, then cut: 2.5 gives floor(3.0) = 3, and -2.5 gives ceil(-3.0) =
  // -3.
  d = d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5);
  if (d >= 2147483647.0)
    return INT32_MAX;
  if (d <= -2147483648.0)
    return INT32_MIN;
  return (int32_t)d;
}
