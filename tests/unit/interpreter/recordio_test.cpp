#include "interpreter/recordio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "../platform/platformtestutil.h"
#include "platform/streams.h"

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

// A byte block is its size (uint32, big-endian) and the bytes; the reader
// takes it back with readuint32 and readbytes.
TEST(RecordioTest, ByteBlocks) {
  PlatformTestDir dir;
  std::string path = dir.file("blocks");
  DzStream *s = sys_open(path.c_str(), "wb", false, false, 0);
  ASSERT_NE(s, nullptr);
  DzRecordWriter w(s);
  w.writebytes("abc", 3).writebytes(nullptr, 0).writebytes("xyz", 2);
  EXPECT_TRUE(w.ok());
  sys_close(&s);
  EXPECT_EQ(platformtest_run("xxd -p " + path),
            "0000000361626300000000000000027879\n");

  s = sys_open(path.c_str(), "rb", false, false, 0);
  ASSERT_NE(s, nullptr);
  DzRecordReader r(s);
  std::string first, second, third;
  uint32_t n = 0;
  r.readuint32(n).readbytes(first, n);
  r.readuint32(n).readbytes(second, n);
  r.readuint32(n).readbytes(third, n);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(second, "");
  EXPECT_EQ(third, "xy");
  sys_close(&s);
}
