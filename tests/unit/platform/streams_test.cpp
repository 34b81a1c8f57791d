/*
 * Drives the stream layer over real files and over borrowed memory blocks and checks results,
 * positions and end conditions. Files are written through a stream, closed, and then looked at
 * with shell tools, so the check does not depend on the code under test. Memory streams run
 * through the same calls, and the tests pin down where the two kinds differ. Reads take the item
 * count by pointer and give back the number of whole items.
 */
#include "platform/streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/sysservices.h"
#include "platformtestutil.h"

TEST(Streams, BinaryFileWrittenMatchesXxd) {
  PlatformTestDir dir;
  std::string path = dir.file("bin");
  DzStream *s = sys_open(path.c_str(), "wb", false, false, 0);
  ASSERT_NE(s, nullptr);
  // Zero, 0xFF, CR and LF are the bytes that text handling would be likely to change or stop at.
  const char data[] = {0x00, 0x01, (char)0xFF, 0x0D, 0x0A, 0x7F};
  // Three items of two bytes: the position afterwards counts bytes, so it is 6.
  EXPECT_EQ(sys_write(data, 2, 3, s), IO_NORMAL);
  EXPECT_EQ(sys_tell(s), 6);
  // Closing brings buffered bytes to the file before the tools read it, and sets the caller's
  // pointer to null.
  sys_close(&s);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(platformtest_run("xxd -p " + path), "0001ff0d0a7f\n");
  platformtest_write(dir.file("ref"), std::string(data, 6));
  EXPECT_EQ(
      platformtest_run("cmp " + path + " " + dir.file("ref") + " && echo same"),
      "same\n");
}

TEST(Streams, OpenModesCreateAndKeep) {
  PlatformTestDir dir;
  std::string missing = dir.file("missing");
  EXPECT_EQ(sys_open(missing.c_str(), "rb", false, false, 0), nullptr);
  // A plain fopen on Linux would open a directory for reading, so the refusal has to come from
  // sys_open.
  EXPECT_EQ(sys_open(dir.path.c_str(), "rb", false, false, 0), nullptr);

  // r+b creates a missing file and keeps an existing one whole.
  DzStream *s = sys_open(missing.c_str(), "r+b", false, false, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(sys_write("hello", 1, 5, s), IO_NORMAL);
  sys_close(&s);
  s = sys_open(missing.c_str(), "r+b", false, false, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(sys_fsize(s), 5u);
  sys_close(&s);

  s = sys_open(missing.c_str(), "ab", false, false, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->flags & SF_APPEND);
  sys_write("!", 1, 1, s);
  sys_close(&s);
  EXPECT_EQ(platformtest_run("cat " + missing), "hello!");

  // A start offset positions the stream.
  s = sys_open(missing.c_str(), "rb", false, false, 2);
  char buf[8];
  size_t count = 8;
  // From offset 2 the six bytes of "hello!" leave four. IO_EOF still comes with valid data, and
  // the count says how much.
  EXPECT_EQ(sys_read(buf, 1, &count, s), IO_EOF);
  EXPECT_EQ(std::string(buf, count), "llo!");
  EXPECT_TRUE(s->flags & SF_EOF);
  EXPECT_TRUE(sys_eof(s));
  sys_close(&s);
}

TEST(Streams, ReadCountsWholeItemsAtTheEnd) {
  PlatformTestDir dir;
  platformtest_write(dir.file("nine"), "123456789");
  DzStream *f = sys_open(dir.file("nine").c_str(), "rb", false, false, 0);
  const char nine[] = "123456789";
  DzStream *m = sys_openmemory(DzSlice(nine, 9));
  for (DzStream *s : {f, m}) {
    char buf[40] = {0};
    // Ten items of four bytes fill the buffer exactly. Nine bytes hold two whole items, so the
    // count becomes 2 and eight bytes are compared.
    size_t count = 10;
    EXPECT_EQ(sys_read(buf, 4, &count, s), IO_EOF);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(buf, count * 4), "12345678");
  }
  // The memory stream still has its ninth byte, the file read past it.
  EXPECT_FALSE(sys_eof(m));
  char c;
  size_t one = 1;
  EXPECT_EQ(sys_read(&c, 1, &one, m), IO_NORMAL);
  EXPECT_EQ(c, '9');
  // A memory stream is at its end as soon as the last byte is taken; no failed read is needed
  // first.
  EXPECT_TRUE(sys_eof(m));
  one = 1;
  EXPECT_EQ(sys_read(&c, 1, &one, m), IO_EOF);
  sys_close(&f);
  sys_close(&m);
  EXPECT_STREQ(nine, "123456789");  // the borrowed block is untouched
}

TEST(Streams, MemorySeeksClampAndWritesFail) {
  const char data[] = "abcdef";
  DzStream *m = sys_openmemory(DzSlice(data, 6));
  EXPECT_EQ(m->flags, SF_BORROWED);
  EXPECT_EQ(sys_seekset(m, -5), IO_NORMAL);
  EXPECT_EQ(sys_tell(m), 0);
  // Positions stay within 0 and the size: -5 became 0, and 0 + 100 becomes 6.
  EXPECT_EQ(sys_seekcur(m, 100), IO_NORMAL);
  EXPECT_EQ(sys_tell(m), 6);
  EXPECT_EQ(sys_seekend(m, -2), IO_NORMAL);
  EXPECT_EQ(sys_tell(m), 4);
  EXPECT_EQ(sys_write("x", 1, 1, m), IO_ERROR);
  EXPECT_EQ(sys_fsize(m), 6u);
  uint64_t left = 0;
  EXPECT_TRUE(sys_remaining(m, &left));
  // The seek left the position at 6 - 2 = 4 and the failed write did not move it, so two of six
  // bytes remain.
  EXPECT_EQ(left, 2u);
  sys_close(&m);
  size_t count = 1;
  char c;
  // A null stream is reported as an error and not followed.
  EXPECT_EQ(sys_read(&c, 1, &count, nullptr), IO_ERROR);
}

TEST(Streams, InterruptFailsReadsAndTruncCuts) {
  PlatformTestDir dir;
  std::string path = dir.file("t");
  platformtest_write(path, "0123456789");
  DzStream *s = sys_open(path.c_str(), "r+b", false, false, 0);
  ASSERT_NE(s, nullptr);
  char buf[4];
  size_t count = 4;
  // The flag is global and has to be cleared again by hand, or the next read would fail as well.
  Dzsignalinterrupt = 1;
  EXPECT_EQ(sys_read(buf, 1, &count, s), IO_ERROR);
  Dzsignalinterrupt = 0;
  // The failed read took nothing and left the count at 4, so this one gets the first four bytes.
  EXPECT_EQ(sys_read(buf, 1, &count, s), IO_NORMAL);
  EXPECT_EQ(sys_sync(s), IO_NORMAL);
  // The file is cut at the current position, after the four bytes read: ten bytes become four.
  EXPECT_EQ(sys_trunc(s), IO_NORMAL);
  sys_close(&s);
  EXPECT_EQ(platformtest_run("stat -c %s " + path), "4\n");
}
