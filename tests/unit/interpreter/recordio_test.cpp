#include "interpreter/recordio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Scale factors as records keep them: 16.16 fixed point in an int32 that
// saturates, so that a huge or negative factor never wraps around.
TEST(RecordioTest, ScaleFields) {
  struct Case {
    double scale;
    int32_t field;
  } cases[] = {
      {1.0, 65535},
      {0.5, 32767},
      {-1.0, -65535},
      {2.25, 147453},
      {1e10, INT32_MAX},
      {-1e10, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
      {std::nan(""), 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scaletorecord(c.scale), c.field) << c.scale;
  // The field is read back as a signed value.
  EXPECT_DOUBLE_EQ(scalefromrecord(65535u), 1.0);
  EXPECT_DOUBLE_EQ(scalefromrecord((uint32_t)-65535), -1.0);
  EXPECT_DOUBLE_EQ(scalefromrecord((uint32_t)scaletorecord(2.25)),
                   147453 / 65535.0);
}
