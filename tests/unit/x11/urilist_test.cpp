#include "x11/urilist.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

// A NUL, LF or CR inside a path, sent escaped or as the byte itself,
// leaves that path out; the line's own end (CR LF, NULs, blanks) does not.
TEST(UriList, PathsHoldingALineEndOrANulAreLeftOut) {
  struct Case {
    std::string list, paths;
  } cases[] = {
      {"file:///tmp/a\r\nfile:///tmp/b\r\n", "/tmp/a\n/tmp/b"},
      {"file:///tmp/a%00b\r\nfile:///tmp/c\r\n", "/tmp/c"},
      {"file:///tmp/a\0b\r\nfile:///tmp/c\r\n"s, "/tmp/c"},
      {"file:///tmp/a%0Ab\r\nfile:///tmp/c\r\n", "/tmp/c"},
      {"file:///tmp/a%0Db\r\nfile:///tmp/c\r\n", "/tmp/c"},
      {"file:///tmp/a\rb\r\nfile:///tmp/c\r\n", "/tmp/c"},
      {"file:///tmp/a\r\0\0"s, "/tmp/a"},
      {"file://host/tmp/a%20b \r\n", "/tmp/a b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(xdnd_pathsfromurilist(c.list), c.paths) << c.list;
}
