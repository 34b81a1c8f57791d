#include "interpreter/recordio.h"

#include <cmath>

int32_t scaletorecord(double scale) {
  double v = std::trunc(scale * 65535.0);
  if (!(v > -2147483648.0))
    return v != v ? 0 : INT32_MIN;
  return v > 2147483647.0 ? INT32_MAX : (int32_t)v;
}

double scalefromrecord(uint32_t field) { return (int32_t)field / 65535.0; }
