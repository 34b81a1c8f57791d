/*
 * Runs the path helpers on absolute, relative and odd paths and compares the edited text.
 */
#include "interpreter/util_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// util_clean_path edits the buffer in place, so it gets a copy. Returning c_str() ends the text at
// the new terminator, because the string still holds its old size.
std::string cleaned(const char *path) {
  std::string s = path;
  util_clean_path(s.data());
  return s.c_str();
}

}  // namespace

TEST(UtilGeometryPaths, CleanPath) {
  struct Case {
    const char *in, *out;
  };
  const Case cases[] = {
      {"/a/b/../c", "/a/c"},
      {"/a/./b", "/a/b"},
      {"/a//b", "/a/b"},
      {"/a///b", "/a/b"},
      {"/../a", "/a"},
      {"/a/../../b", "/b"},
      {"/a/b/c/../../d", "/a/d"},
      {"/a/..", "/a/.."},  // a trailing ".." is left
      {"/a/b/./../c", "/a/c"},
      {"a/../b", "b"},  // a relative path stays relative
      {"/a/..b/c", "/a/..b/c"},
      {"", ""},
      {"/", "/"},
      {"//", "/"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cleaned(c.in), c.out) << c.in;
  // A null path must be accepted.
  util_clean_path(nullptr);
}

TEST(UtilGeometryPaths, SlashesToColons) {
  std::string s = "/a:b/c";
  util_slashes_to_colons(s.data());
  EXPECT_EQ(s, ":a/b:c");
}
