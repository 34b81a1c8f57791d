/*
 * Checks DzErrorList, which keeps errors as text, one "code,line,column,token" entry per line, and
 * remembers the position of the first error that has a nonzero line. Several tests use a local
 * list; others use the global Dzparseerrors and Dzexecerrors to cover the shared lock, the fixed
 * text and the notice sent when execution errors are cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/services.h"

namespace {

std::string text(const DzErrorList &l) {
  // The slice is copied by length, so a NUL inside a token survives into the string.
  DzSlice s = l.gettext();
  return std::string(s.ptr, s.len);
}

// The globals are reset on both sides of a test, so errors left by one do not show up in the next.
struct ErrorListTest : ::testing::Test {
  void SetUp() override { errorlist_reset_globals(); }
  void TearDown() override { errorlist_reset_globals(); }
};

TEST_F(ErrorListTest, LineFormat) {
  struct Row {
    uint16_t code, line, column;
    std::string token;
    const char *expected;
  };
  // A token is cut at its first newline, since newlines separate the errors, and an empty token
  // leaves out its comma too. 65535 is the largest value the uint16_t fields hold.
  const Row rows[] = {
      {166, 3, 5, "put x", "166,3,5,put x"},
      {166, 3, 5, "a\nb", "166,3,5,a"},
      {166, 3, 5, "", "166,3,5"},
      {620, 0, 0, "", "620,0,0"},
      {1, 65535, 65535, "x", "1,65535,65535,x"},
      {7, 1, 1, std::string("a\0b", 3), nullptr},  // NUL kept
  };
  for (const Row &r : rows) {
    DzErrorList l;
    l.add(r.code, r.line, r.column,
          DzSlice(r.token.data(), (uint32_t)r.token.size()));
    // A null expected marks the NUL row: a C string would end at the NUL, so the wanted text is
    // built from the token's three bytes.
    std::string want = r.expected ? r.expected : "7,1,1," + r.token;
    EXPECT_EQ(text(l), want) << r.token;
  }
}

TEST_F(ErrorListTest, LinesJoinedAndFirstPosition) {
  DzErrorList l;
  l.addexecerror(241, 0, 0);  // line 0 does not count as the first error
  l.add(166, 3, 5, DzSlice::fromcstr("put x"));
  l.addexecerror(241, 9, 2);
  EXPECT_EQ(text(l), "241,0,0\n166,3,5,put x\n241,9,2");
  uint16_t line, column;
  l.getfirstpos(line, column);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 5);
  l.clear();
  EXPECT_TRUE(l.isempty());
  l.getfirstpos(line, column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 0);
}

// Cutting drops the errors added since the text had that length; the
// first position is what remains gives.
TEST_F(ErrorListTest, CutDropsLaterErrorsAndTheirPosition) {
  DzErrorList l;
  l.addexecerror(241, 0, 0);
  size_t before = l.gettext().len;
  l.add(69, 3, 11, DzSlice::fromcstr("abc"));
  l.addexecerror(77, 3, 11);
  uint16_t line, column;
  l.getfirstpos(line, column);
  EXPECT_EQ(line, 3);
  // before is 7, the length of "241,0,0", so the cut also takes the newline that joined the next
  // entry.
  l.cut(before);
  EXPECT_EQ(text(l), "241,0,0");
  l.getfirstpos(line, column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 0);
  // The cut also freed the first position, so this error can claim it.
  l.add(701, 3, 7, DzSlice::fromcstr("lenght"));
  EXPECT_EQ(text(l), "241,0,0\n701,3,7,lenght");
  l.getfirstpos(line, column);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 7);
  // a later cut keeps an earlier first position; past the end, nothing
  l.addexecerror(465, 4, 3);
  // "465,4,3" is 7 bytes and its joining newline makes 8, so the cut ends right after "lenght".
  l.cut(l.gettext().len - 8);
  EXPECT_EQ(text(l), "241,0,0\n701,3,7,lenght");
  l.getfirstpos(line, column);
  EXPECT_EQ(column, 7);
  l.cut(1000);
  EXPECT_EQ(text(l), "241,0,0\n701,3,7,lenght");
  l.cut(0);
  EXPECT_TRUE(l.isempty());
}

TEST_F(ErrorListTest, LockAddsNothing) {
  // One lock covers both lists. It has to go back to 0, or later adds would be dropped as well.
  Dzerrorlock = 1;
  Dzparseerrors.add(118, 2, 3, DzSlice::fromcstr("x"));
  Dzexecerrors.addexecerror(241, 4, 1);
  Dzerrorlock = 0;
  EXPECT_TRUE(Dzparseerrors.isempty());
  EXPECT_TRUE(Dzexecerrors.isempty());
  uint16_t line, column;
  Dzparseerrors.getfirstpos(line, column);
  EXPECT_EQ(line, 0);
}

TEST_F(ErrorListTest, FixedTextDropsErrorsUntilClear) {
  Dzexecerrors.addexecerror(241, 1, 1);
  // settext replaces the entry already collected, and the true flag refuses new ones until clear()
  // lifts it.
  Dzexecerrors.settext(DzSlice::fromcstr("thrown"), true);
  Dzexecerrors.addexecerror(241, 2, 2);
  EXPECT_EQ(text(Dzexecerrors), "thrown");
  Dzexecerrors.clear();
  Dzexecerrors.addexecerror(241, 2, 2);
  EXPECT_EQ(text(Dzexecerrors), "241,2,2");
  // Without the flag the set text is extended.
  Dzexecerrors.settext(DzSlice::fromcstr("a"), false);
  Dzexecerrors.addexecerror(5, 1, 1);
  EXPECT_EQ(text(Dzexecerrors), "a\n5,1,1");
}

TEST_F(ErrorListTest, ClearingExecErrorsTellsTheMessagePath) {
  // A local struct's methods cannot use an automatic variable of the function around it, hence
  // static. It is zeroed below so that a repeated run starts fresh.
  static int calls;
  calls = 0;
  struct Counter : DzMessagePathService {
    void execerrorscleared() override { calls++; }
  } counter;
  Dzmessagepathservice.install(&counter);
  Dzparseerrors.clear();
  Dzexecerrors.clear();
  // counter is a local, so it must be uninstalled before it goes out of scope; TearDown resets the
  // lists after that.
  Dzmessagepathservice.reset();
  EXPECT_EQ(calls, 1);
}

TEST_F(ErrorListTest, ScannerColumnIsPreviousTokenStart) {
  const char script[] = "put x y";
  struct Row {
    uint16_t column;
    int prev, pos;
    uint16_t expected;
  };
  const Row rows[] = {
      {6, 2, 5, 3},  // column 6 less the 3 bytes since the previous start
      {2, 0, 5, 1},  // not positive: 1
      {4, 3, 3, 4},  // no distance
  };
  for (const Row &r : rows) {
    DzErrorList l;
    // The reported column is the given one less the distance from prev to pos, and at least 1: 6 -
    // (5 - 2) = 3, while 2 - (5 - 0) = -3 becomes 1.
    l.addatscan(166, 1, r.column, script + r.prev, script + r.pos,
                DzSlice(script + 4, 1));
    EXPECT_EQ(text(l), "166,1," + std::to_string(r.expected) + ",x");
  }
}

}  // namespace
