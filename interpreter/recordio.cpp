/*
 * Converts scale factors to and from fixed-point fields.
 */
#include "interpreter/recordio.h"

#include <cmath>

#include "interpreter/util.h"

int32_t scaletorecord(double scale) {
  return util_real_to_int32(scale * 65535.0);
}

// The signed cast keeps negative factors negative.
double scalefromrecord(uint32_t field) { return (int32_t)field / 65535.0; }
