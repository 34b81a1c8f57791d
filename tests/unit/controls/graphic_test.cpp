// The graphic's record in the older formats a script cannot write: files
// before 1.4 hold a dash block after the points of every pointed style,
// files up to 1.4 force the arrow size to 3, files before 2.7 have no
// anti-aliasing; and a damaged record fails instead of reading on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/graphic.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

namespace {

std::string getprop(DzGraphic &g, uint16_t which) {
  DzValueHolder vh;
  g.getprop(0, which, vh, DzSlice(), false);
  vh.ownstring();
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

// The record of a line with arrow size 9 written in the 2.4 format, without
// its tag.
std::string oldline() {
  DzGraphic g;
  g.setstringprop(P_STYLE, DzSlice::fromcstr("line"));
  g.setstringprop(P_POINTS, DzSlice::fromcstr("1,2\n30,40"));
  g.setstringprop(P_ARROWSIZE, DzSlice::fromcstr("9"));
  uint32_t kept = Dzstackfileversion;
  Dzstackfileversion = 2400;
  FILE *f = tmpfile();
  DzStream *out = sys_openfile(f);
  EXPECT_EQ(g.saverecord(out), IO_NORMAL);
  fflush(f);
  std::string bytes;
  rewind(f);
  for (int c; (c = fgetc(f)) != EOF;)
    bytes += (char)c;
  sys_close(&out);
  Dzstackfileversion = kept;
  EXPECT_EQ((uint8_t)bytes[0], TAG_GRAPHIC);
  return bytes.substr(1);
}

DzIOStatus load(DzGraphic &g, const std::string &bytes, const char *version) {
  DzStream *in = sys_openmemory(DzSlice(bytes.data(), (uint32_t)bytes.size()));
  DzIOStatus status = g.loadrecord(in, version);
  sys_close(&in);
  return status;
}

TEST(GraphicRecord, OldFormatsReadTheirOwnFields) {
  dz_reset_globals();
  // a record is always followed by another tag
  std::string line = oldline(), end(1, (char)TAG_END);
  struct Case {
    const char *version;
    std::string bytes;
    const char *arrowsize, *dashes;
  } cases[] = {
      {"2.4", line + end, "9", ""},
      {"1.5", line + end, "9", ""},
      {"1.4", line + end, "3", ""},
      // before 1.4 the dash block follows whatever the flags say
      {"1.3", line + std::string("\x00\x02\x05\x03", 4) + end, "3", "5,3"},
  };
  for (const Case &c : cases) {
    DzGraphic g;
    ASSERT_EQ(load(g, c.bytes, c.version), IO_NORMAL) << c.version;
    EXPECT_EQ(getprop(g, P_STYLE), "line") << c.version;
    EXPECT_EQ(getprop(g, P_POINTS), "1,2\n30,40") << c.version;
    EXPECT_EQ(getprop(g, P_ARROWSIZE), c.arrowsize) << c.version;
    EXPECT_EQ(getprop(g, P_DASHES), c.dashes) << c.version;
    EXPECT_EQ(getprop(g, P_ANTIALIASED), "false") << c.version;
    EXPECT_EQ((g.getflags() & DzGraphic::F_HAS_DASHES) != 0, *c.dashes != 0)
        << c.version;
  }
  // a 1.3 line without its dash block ends too soon
  DzGraphic g;
  EXPECT_NE(load(g, line + end, "1.3"), IO_NORMAL);
  // every cut of the record fails cleanly
  for (size_t n = 0; n < line.size(); n++) {
    DzGraphic cut;
    EXPECT_NE(load(cut, line.substr(0, n), "2.4"), IO_NORMAL) << n;
  }
  dz_reset_globals();
}

TEST(GraphicGeometry, ArrowAllowanceAndScalingBack) {
  dz_reset_globals();
  DzGraphic g;
  g.setstringprop(P_STYLE, DzSlice::fromcstr("line"));
  g.setstringprop(P_POINTS, DzSlice::fromcstr("100,100\n200,100"));
  g.setstringprop(P_ENDARROW, DzSlice::fromcstr("true"));
  // h = 3 + 1 + 2 = 6: the line adds 1, the arrow 3 + 4 on every side
  EXPECT_EQ(g.arrowlength(), 6);
  EXPECT_EQ(getprop(g, P_RECTANGLE), "92,92,208,108");
  // a polygon scaled smaller and back gets its points back exactly
  DzGraphic p;
  p.setstringprop(P_STYLE, DzSlice::fromcstr("polygon"));
  const char *pts = "13,17\n101,29\n\n57,93\n20,60";
  p.setstringprop(P_POINTS, DzSlice::fromcstr(pts));
  DzRect first = p.getrect(), small = first;
  small.width = 31;
  small.height = 23;
  p.setrect(small);
  EXPECT_NE(getprop(p, P_POINTS), pts);
  p.setrect(first);
  EXPECT_EQ(getprop(p, P_POINTS), pts);
  dz_reset_globals();
}

}  // namespace
