/*
 * Exercises the interpreter's small helpers for object names, point lists, rectangles, paths, text
 * encodings, colours, running statistics and the grid. Many tests loop over a table and stream the
 * input into the failure message, so a broken row can be found. Rectangles are built by rect() and
 * compared as text through str(); base64 output is compared with that of the system tool. The grid
 * and colour tests work on globals (Dzgrid, Dzgridsize, Dzexecerrors), so they set or clear these
 * themselves.
 */
#include "interpreter/util_geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

namespace {

// The explicit size lets text with zero bytes through whole, which the base64 and URL cases need.
DzSlice slice(const std::string &s) {
  return DzSlice(s.data(), (uint32_t)s.size());
}

// Positions are signed and sizes unsigned 16-bit values, so a rectangle can start at -32768 and be
// up to 65535 wide. Several cases below sit on these limits.
DzRect rect(int16_t x, int16_t y, uint16_t w, uint16_t h) {
  DzRect r;
  util_set_rect(r, x, y, w, h);
  return r;
}

// Gives x, y, width, height in that order, the form in which the tables hold their expected
// rectangles.
std::string str(const DzRect &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," +
         std::to_string(r.width) + "," + std::to_string(r.height);
}

std::string cleaned(const char *path) {
  std::string s = path;
  util_clean_path(s.data());
  // The path is edited in place, which leaves the length of s as it was. Going through c_str()
  // measures the text again up to its new end; returning s itself would keep the stale tail and
  // fail the comparison.
  return s.c_str();
}

// Runs coreutils base64 over the bytes and returns what it printed.
std::string coreutilsbase64(const std::string &bytes) {
  char name[] = "/tmp/dz_base64_XXXXXX";
  int fd = mkstemp(name);
  // The error texts hold "<", which is not a base64 character, so they cannot pass for real
  // output.
  if (fd < 0)
    return "<mkstemp failed>";
  if (!bytes.empty() &&
      write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
    close(fd);
    unlink(name);
    return "<write failed>";
  }
  close(fd);
  std::string cmd = std::string("base64 -w 72 ") + name;
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    // fread adds no terminator, so exactly n bytes are appended.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      out.append(buf, n);
    pclose(f);
  }
  // Removed only after pclose has waited for the command that reads it.
  unlink(name);
  return out;
}

}  // namespace

// ---- Object names --------------------------------------------------------------

TEST(UtilGeometryNames, MatchObjectName) {
  struct Case {
    const char *expr;
    uint16_t type;
    const char *name;
    bool match;
  };
  // Two forms match: the bare name, whatever the type, or the type's word followed by the name in
  // quotes. Case is ignored in both. A wrong word, a quoted name without a word, or an empty
  // expression or name gives false.
  const Case cases[] = {
      {"button \"OK\"", 47, "OK", true},
      {"BUTTON \"ok\"", 47, "OK", true},
      {"field \"OK\"", 47, "OK", false},
      {"field \"OK\"", 56, "OK", true},
      {"OK", 47, "OK", true},
      {"ok", 56, "OK", true},
      {"button \"OKAY\"", 47, "OK",
       false},  // no closing quote right after the name
      {"button \"OK", 47, "OK", false},  // closing quote missing
      {"button \"", 47, "OK", false},
      {"btn \"OK\"", 47, "OK", false},
      {"anything \"OK\"", 44, "OK", true},  // the empty type word
      {"\"OK\"", 47, "OK", false},
      {"", 47, "OK", false},
      {"OK", 47, "", false},
      {"colorpalette \"p\"", 55, "p", true},
      {"eps \"e\" tail", 53, "e", true},  // nothing after the quote is checked
  };
  for (const Case &c : cases)
    EXPECT_EQ(util_match_object_name(DzSlice::fromcstr(c.expr), c.type,
                                     DzSlice::fromcstr(c.name)),
              c.match)
        << c.expr << " / " << c.name;
  // EXPECT_STREQ tells a null pointer from "", so a type without a word must yield an empty
  // string. 48 tests a gap between known types, 57 and 0 the numbers around them.
  EXPECT_STREQ(util_object_type_word(39), "stack");
  EXPECT_STREQ(util_object_type_word(56), "field");
  EXPECT_STREQ(util_object_type_word(48), "");
  EXPECT_STREQ(util_object_type_word(57), "");
  EXPECT_STREQ(util_object_type_word(0), "");
}

// ---- Points ----------------------------------------------------------------------

TEST(UtilGeometryPoints, TextRoundTripAndSeparators) {
  std::vector<DzPoint> pts;
  // Empty text counts as success with no points, unlike a blank line between points.
  EXPECT_TRUE(util_text_to_points(pts, slice("")));
  EXPECT_TRUE(pts.empty());

  EXPECT_TRUE(util_text_to_points(pts, slice("1,2\n-3,4\n32767,-32768")));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1].x, -3);
  EXPECT_EQ(pts[2].y, -32768);
  // Line feeds go between points, not after the last, so the text read above comes back exactly.
  EXPECT_EQ(util_points_to_text(pts.data(), pts.size()),
            "1,2\n-3,4\n32767,-32768");

  // A blank line between two groups gives a separator and false.
  EXPECT_FALSE(util_text_to_points(pts, slice("1,2\n\n3,4")));
  // The vector still held three points from the parse before; a size of 3 shows that the reader
  // replaces them and does not append.
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(util_is_separator(pts[1]));
  EXPECT_EQ(pts[2].x, 3);
  EXPECT_EQ(util_points_to_text(pts.data(), pts.size()), "1,2\n\n3,4");

  // Malformed pairs become separators; odd text never stalls the reader.
  for (const char *bad : {"a,b", "1", "--", "+", "1,2\n5", "1,x\n3,4"}) {
    EXPECT_FALSE(util_text_to_points(pts, slice(bad))) << bad;
    EXPECT_FALSE(pts.empty()) << bad;
  }

  DzValueHolder ep;
  DzPoint two[2] = {{5, 6}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}};
  util_points_to_text(two, 2, ep);
  // The final separator adds no text of its own, only the line feed that joins it to the point
  // before.
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "5,6\n");
}

TEST(UtilGeometryPoints, OffsetLeavesSeparators) {
  DzPoint pts[3] = {
      {1, 2}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}, {32767, 0}};
  // A separator is recognised by its coordinates, so shifting it would turn it into an ordinary
  // point and join two groups.
  util_offset_points(pts, 3, 1, -1);
  EXPECT_EQ(pts[0].x, 2);
  EXPECT_EQ(pts[0].y, 1);
  EXPECT_TRUE(util_is_separator(pts[1]));
  EXPECT_EQ(pts[2].x, -32768);  // 16-bit wrap-around
}

TEST(UtilGeometryPoints, NearPolyline) {
  // The last argument is the line width. A point hits when its squared distance to a segment is
  // below half the width squared plus 16: for width 4 the limit is 4 + 16 = 20, so a distance of 4
  // hits and 5 misses.
  DzPoint line[3] = {{0, 0}, {100, 0}, {100, 100}};
  EXPECT_TRUE(util_point_near_polyline(line, 3, 50, 2, 4));   // 4 < 4 + 16
  EXPECT_FALSE(util_point_near_polyline(line, 3, 50, 5, 4));  // 25 >= 20
  EXPECT_TRUE(util_point_near_polyline(line, 3, 103, 50, 4));
  EXPECT_FALSE(util_point_near_polyline(line, 3, 110, -10, 4));
  EXPECT_TRUE(util_point_near_polyline(line, 3, 50, 9, 20));  // 81 < 100 + 16
  DzPoint diag[2] = {{0, 0}, {100, 100}};
  // The nearest point on the diagonal is (50,50) for both of the next two: (52,48) has squared
  // distance 4 + 4 = 8, (60,40) has 200.
  EXPECT_TRUE(util_point_near_polyline(diag, 2, 52, 48, 4));
  EXPECT_FALSE(util_point_near_polyline(diag, 2, 60, 40, 4));
  EXPECT_FALSE(util_point_near_polyline(diag, 2, 150, 150, 4));  // past the end
  // One point makes no segment, so even a query exactly on it misses.
  EXPECT_FALSE(util_point_near_polyline(diag, 1, 0, 0, 4));
  // The segment into a separator is not part of the line.
  DzPoint split[3] = {
      {0, 0}, {DZ_POINT_SEPARATOR, DZ_POINT_SEPARATOR}, {10, 10}};
  // Neither real point is near (-100,-100), so a hit could come only from a segment that took the
  // marker values as coordinates.
  EXPECT_FALSE(util_point_near_polyline(split, 3, -100, -100, 4));
}

TEST(UtilGeometryPoints, InPolygon) {
  // The polygons here are closed by repeating the first point at the end.
  DzPoint square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(util_point_in_polygon(square, 5, 5, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, 15, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, -1, 5));
  EXPECT_FALSE(util_point_in_polygon(square, 5, 5, 11));
  EXPECT_FALSE(util_point_in_polygon(square, 1, 0, 0));
  DzPoint tri[4] = {{0, 0}, {20, 10}, {0, 20}, {0, 0}};
  EXPECT_TRUE(util_point_in_polygon(tri, 4, 5, 10));
  // (18,2) lies within the triangle's bounding box but outside its upper edge, which at y = 2 has
  // only reached x = 4.
  EXPECT_FALSE(util_point_in_polygon(tri, 4, 18, 2));
  // Extreme coordinates must not overflow.
  DzPoint big[4] = {
      {-32768, -32767}, {32767, -32767}, {0, 32767}, {-32768, -32767}};
  // Differences here reach 65535, and the product of two such numbers is about 4.29 billion,
  // beyond a signed 32-bit integer.
  EXPECT_TRUE(util_point_in_polygon(big, 4, 0, 0));
}

TEST(UtilGeometryPoints, RoundRectOutline) {
  util_init();
  std::vector<DzPoint> pts;
  // The last pixel column is 10 + 101 - 1 = 110 and the last row 20 + 51 - 1 = 70. The radius of
  // 20 is below half of either side, so it is used uncut.
  util_roundrect_points(pts, rect(10, 20, 101, 51), 20);
  ASSERT_EQ(pts.size(), DZ_ROUNDRECT_POINTS);
  EXPECT_EQ(pts[0].x, 110 - 20);  // top-right arc starts on the top edge
  EXPECT_EQ(pts[0].y, 20);
  // Four arcs of ten points fill 0 to 39; point 40 repeats point 0 to close the outline.
  EXPECT_EQ(pts[40].x, pts[0].x);
  EXPECT_EQ(pts[40].y, pts[0].y);
  for (const DzPoint &p : pts) {
    EXPECT_GE(p.x, 10);
    EXPECT_LE(p.x, 110);
    EXPECT_GE(p.y, 20);
    EXPECT_LE(p.y, 70);
  }
  // Points 10 and 19 of the bottom-right arc: near the right edge, then on the bottom.
  EXPECT_EQ(pts[19].y, 70);
  // Point 20 opens the bottom-left arc, one radius in from the left edge.
  EXPECT_EQ(pts[20].x, 10 + 20);
  // The radius is cut to half the size; an empty rectangle is harmless.
  util_roundrect_points(pts, rect(0, 0, 11, 5), 100);
  for (const DzPoint &p : pts) {
    EXPECT_LE(p.x, 10);
    EXPECT_LE(p.y, 4);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
  }
  util_roundrect_points(pts, rect(0, 0, 0, 0), 5);
  // The point count is the same for each size, even an empty one.
  EXPECT_EQ(pts.size(), DZ_ROUNDRECT_POINTS);
}

// ---- Rectangles ---------------------------------------------------------------

TEST(UtilGeometryRects, ContainmentAndCorners) {
  DzRect r = rect(10, 10, 5, 5);
  EXPECT_TRUE(util_point_in_rect(r, 10, 10));
  // A rectangle at 10 with width 5 covers 10 to 14; the far edge, 15, is already outside.
  EXPECT_TRUE(util_point_in_rect(r, 14, 14));
  EXPECT_FALSE(util_point_in_rect(r, 15, 14));
  EXPECT_FALSE(util_point_in_rect(rect(0, 0, 0, 5), 0, 0));
  // Here x + width is 32777, which does not fit in 16 signed bits, so the sum needs a wider type.
  EXPECT_TRUE(util_point_in_rect(rect(32767, 0, 10, 1), 32767, 0));

  EXPECT_TRUE(util_rect_in_rect(r, r));
  // 11 + 4 = 15 just meets the outer edge at 10 + 5; one pixel more, as in the next line, sticks
  // out.
  EXPECT_TRUE(util_rect_in_rect(rect(11, 11, 4, 4), r));
  EXPECT_FALSE(util_rect_in_rect(rect(11, 11, 5, 4), r));
  EXPECT_FALSE(util_rect_in_rect(rect(9, 11, 1, 1), r));

  // The corners may come in any order and both belong to the result: width 5 - 2 + 1 = 4, height 9
  // - 3 + 1 = 7.
  EXPECT_EQ(str(util_rect_from_corners(5, 9, 2, 3)), "2,3,4,7");
  EXPECT_EQ(str(util_rect_from_corners(1, 1, 1, 1)), "1,1,1,1");
  // The span holds 65536 pixels, one more than a width can store, so it is clamped to 65535.
  EXPECT_EQ(str(util_rect_from_corners(-32768, 0, 32767, 0)),
            "-32768,0,65535,1");
}

// Subtraction has to leave a single rectangle. In the rows that cut, the second one spans the full
// width or height and reaches an edge: rows 10 to 29 minus 5 to 14 leave 15 to 29. A piece taken
// from the middle ("subtract other") leaves the first rectangle unchanged.
TEST(UtilGeometryRects, Arithmetic) {
  struct Case {
    const char *what;
    DzRect got;
    const char *want;
  };
  // An empty rectangle, one side being 0, makes an intersection empty in either order but adds
  // nothing to a union: the result is then the other rectangle, not a box around both.
  DzRect a = rect(0, 0, 10, 10), b = rect(5, 5, 10, 10),
         empty = rect(3, 3, 0, 4);
  // Centring halves the difference and rounds down: (10 - 15) / 2 gives -3, not -2. Keeping inside
  // moves a rectangle without resizing it, and when it is too wide the left edge wins. Clipping
  // resizes, and outside the area the width drops to 0 while x stays 50.
  const Case cases[] = {
      {"center", util_center_rect(rect(0, 0, 100, 50), rect(7, 7, 20, 10)),
       "40,20,20,10"},
      {"center larger",
       util_center_rect(rect(0, 0, 10, 10), rect(0, 0, 15, 15)), "-3,-3,15,15"},
      {"keep right", util_keep_rect_inside(rect(95, 5, 10, 10), 0, 0, 100, 100),
       "90,5,10,10"},
      {"keep left", util_keep_rect_inside(rect(-5, -5, 10, 10), 0, 0, 100, 100),
       "0,0,10,10"},
      {"keep too big",
       util_keep_rect_inside(rect(50, 50, 200, 10), 0, 0, 100, 100),
       "0,50,200,10"},
      {"clip", util_clip_rect(rect(-5, 5, 20, 200), 0, 0, 10, 100),
       "0,5,10,95"},
      {"clip outside", util_clip_rect(rect(50, 0, 10, 10), 0, 0, 10, 10),
       "50,0,0,10"},
      {"intersect", util_intersect_rects(a, b), "5,5,5,5"},
      {"intersect none", util_intersect_rects(a, rect(20, 0, 5, 5)),
       "20,0,0,5"},
      {"intersect empty a", util_intersect_rects(empty, a), "3,3,0,4"},
      {"intersect empty b", util_intersect_rects(a, empty), "3,3,0,4"},
      {"union", util_union_rects(a, b), "0,0,15,15"},
      {"union empty", util_union_rects(empty, b), "5,5,10,10"},
      {"union far",
       util_union_rects(rect(-32768, 0, 1, 1), rect(32000, 0, 767, 1)),
       "-32768,0,65535,1"},
      {"subtract top",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 5, 10, 10)),
       "0,15,10,15"},
      {"subtract at top",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 10, 10, 5)),
       "0,15,10,15"},
      {"subtract bottom",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 25, 10, 10)),
       "0,10,10,15"},
      {"subtract whole",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 0, 10, 50)),
       "0,30,10,0"},
      {"subtract below",
       util_subtract_rect(rect(0, 10, 10, 20), rect(0, 100, 10, 5)),
       "0,10,10,20"},
      {"subtract left",
       util_subtract_rect(rect(10, 0, 20, 10), rect(0, 0, 15, 10)),
       "15,0,15,10"},
      {"subtract right",
       util_subtract_rect(rect(10, 0, 20, 10), rect(25, 0, 15, 10)),
       "10,0,15,10"},
      {"subtract other",
       util_subtract_rect(rect(10, 0, 20, 10), rect(11, 1, 5, 5)),
       "10,0,20,10"},
      {"inset 5 of 6", util_inset_rect(rect(0, 0, 6, 20), 5), "5,5,0,10"},
      {"inset grow", util_inset_rect(rect(0, 0, 6, 20), -2), "-2,-2,10,24"},
      {"inset grow clamp", util_inset_rect(rect(0, 0, 65530, 1), -10),
       "-10,-10,65535,21"},
      {"scale up", util_scale_rect(rect(1, -2, 3, 4), 2), "2,-4,6,8"},
      {"scale down", util_scale_rect(rect(10, -20, 30, 41), -2), "5,-10,15,20"},
      {"scale clamp", util_scale_rect(rect(30000, 0, 40000, 1), 2),
       "32767,0,65535,2"},
  };
  // In the last rows, an inset of 5 takes 10 off each side and stops at 0, so width 6 does not
  // wrap to a huge unsigned value. A negative scale divides: by -2, height 41 becomes 20. Results
  // past the 16-bit range are clamped, 60000 to 32767 for x and 80000 to 65535 for width.
  for (const Case &c : cases)
    EXPECT_EQ(str(c.got), c.want) << c.what;
}

TEST(UtilGeometryRects, MaskShiftLength) {
  struct Case {
    uint32_t mask;
    uint16_t shift, length;
  };
  // Shift is the position of the lowest set bit and length the run that starts there, so the upper
  // run of 0xF0F0 is ignored. An empty mask runs off the end: shift 32, length 0.
  const Case cases[] = {{0x00FF0000, 16, 8}, {0xFF, 0, 8},
                        {0x80000000, 31, 1}, {0, 32, 0},
                        {0xF0F0, 4, 4},      {0xFFFFFFFF, 0, 32}};
  for (const Case &c : cases) {
    uint16_t shift, length;
    util_mask_shift_length(c.mask, shift, length);
    EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
    EXPECT_EQ(length, c.length) << std::hex << c.mask;
  }
}

// ---- Paths -------------------------------------------------------------------------

TEST(UtilGeometryPaths, CleanPath) {
  struct Case {
    const char *in, *out;
  };
  // ".." removes the name before it, but never climbs above the root: "/../a" gives "/a". It
  // counts only as a whole part between slashes, so "..b" is a plain name.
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
  // Null has no result to compare; the call just has to return.
  util_clean_path(nullptr);
}

TEST(UtilGeometryPaths, SlashesToColons) {
  // The swap works both ways, so a colon inside a name turns into a slash. The length stays the
  // same, so s can be compared directly.
  std::string s = "/a:b/c";
  util_slashes_to_colons(s.data());
  EXPECT_EQ(s, ":a/b:c");
}

// ---- Encodings ---------------------------------------------------------------------

TEST(UtilGeometryEncodings, Base64MatchesCoreutils) {
  std::mt19937 rng(72);
  // The distribution draws int because the standard does not allow character types here.
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t n = 0; n <= 200; n++) {
    std::string in(n, '\0');
    for (auto &c : in)
      c = (char)byte(rng);
    std::string want = coreutilsbase64(in);
    // The tool ends every output with a line feed; ours only when the last
    // group, padded or not, completes a 72-character line (18 groups): so
    // 52, 53 and 54 bytes all end in one.
    size_t groups = (n + 2) / 3;
    if (n > 0 && groups % 18 != 0) {
      // Guards pop_back, which is undefined on an empty string, for the case that the tool gave no
      // output.
      ASSERT_FALSE(want.empty());
      want.pop_back();
    }
    std::string got = util_base64_encode(slice(in));
    EXPECT_EQ(got, want) << "n=" << n;
    EXPECT_EQ(util_base64_decode(slice(got)), in) << "n=" << n;
    EXPECT_EQ(util_base64_decode(slice(want)), in) << "n=" << n;
  }
}

TEST(UtilGeometryEncodings, Base64Edges) {
  EXPECT_EQ(util_base64_encode(slice(std::string(54, 'a'))).size(), 73u);
  // 53 bytes make 17 full groups and a padded one; character 68 starts that last group, and the
  // line feed follows because the line is full.
  EXPECT_EQ(util_base64_encode(slice(std::string(53, 'a'))).substr(68),
            "YWE=\n");
  std::string e55 = util_base64_encode(slice(std::string(55, 'a')));
  EXPECT_EQ(e55.size(), 77u);
  EXPECT_EQ(e55.substr(72), "\nYQ==");

  // Line breaks and junk inside change nothing; decoding stops at "=".
  EXPECT_EQ(util_base64_decode(slice("aGVs\nbG8s\r\nIHdv cmxk")),
            "hello, world");
  // Padding ends the data even if valid characters follow, and so does a zero byte in the next
  // line. Other foreign characters are skipped.
  EXPECT_EQ(util_base64_decode(slice("YQ==YWJj")), "a");
  EXPECT_EQ(util_base64_decode(slice(std::string("YWJj\0YWJj", 9))), "abc");
  EXPECT_EQ(util_base64_decode(slice("YWI")), "ab");
  // The fifth character carries 6 bits, too few for a byte, so it adds nothing.
  EXPECT_EQ(util_base64_decode(slice("YWJjZ")), "abc");
  EXPECT_EQ(util_base64_decode(slice("!!!")), "");
  EXPECT_EQ(util_base64_decode(slice("")), "");
}

TEST(UtilGeometryEncodings, UrlEncoding) {
  struct Case {
    std::string plain, encoded;
  };
  // A line feed is sent as the pair %0D%0A, a space as "+". Of the punctuation here only *, -, .
  // and _ pass unescaped; even ~ is encoded.
  const Case cases[] = {
      {"a b", "a+b"},
      {"\n", "%0D%0A"},
      {"~", "%7E"},
      {"\r", "%0D"},
      {"Az09*-._", "Az09*-._"},
      {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(util_url_encode(slice(c.plain)), c.encoded) << c.encoded;

  struct Decode {
    std::string in, out;
  };
  // Decoding turns CR LF, a lone CR and a lone LF alike into one line feed. A digit that is
  // missing or not hexadecimal counts as 0, so "%zz" and a final "%" each give a zero byte.
  const Decode decodes[] = {
      {"%0D%0A", "\n"},
      {"a+b", "a b"},
      {"%7e%7E", "~~"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"%zz", std::string("\0", 1)},
      {"%4", "@"},
      {"%", std::string("\0", 1)},
      {"100%", std::string("100\0", 4)},
      {"%41%42", "AB"},
  };
  for (const Decode &d : decodes)
    EXPECT_EQ(util_url_decode(slice(d.in)), d.out) << d.in;

  std::string all;
  // CR cannot survive the round trip, since it comes back as LF; the other 255 byte values must.
  for (int c = 0; c < 256; c++)
    if (c != '\r')
      all += (char)c;
  EXPECT_EQ(util_url_decode(slice(util_url_encode(slice(all)))), all);
}

TEST(UtilGeometryEncodings, HolderForms) {
  DzValueHolder ep;
  const std::string text = "hello world";  // the holder borrows it
  ep.setstring(slice(text));
  // Each call replaces the holder's text with its result, which is the input of the next call.
  util_url_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello+world");
  util_url_decode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello world");
  util_base64_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "aGVsbG8gd29ybGQ=");
  util_base64_decode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "hello world");
  EXPECT_EQ(ep.state, VS_STRING);
  // The number is turned into text first, so the bytes encoded are the digits "42".
  ep.setnumber(42);
  util_base64_encode(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "NDI=");
}

// ---- Colours and statistics ---------------------------------------------------------

TEST(UtilGeometryColors, ColorToText) {
  DzValueHolder ep;
  DzColor c;
  c.red = 255 * 257;
  c.green = 0x80FF;
  c.blue = 0;
  // Without a name, null or empty, the text is the three channels cut to 8 bits; 0x80FF gives 128.
  // A given name is used as it is.
  util_color_to_text(ep, nullptr, c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "255,128,0");
  util_color_to_text(ep, "", c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "255,128,0");
  util_color_to_text(ep, "red", c);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), "red");
}

TEST(UtilGeometryStats, StatStep) {
  const double values[] = {3, -1, 7, 2};
  struct Case {
    int function;
    size_t count;
    double accumulator;
  };
  // A step only accumulates: for the average it leaves the sum 11 and the count 4, undivided. The
  // deviation adds squared distances from the mean passed in: 0.0625 + 14.0625 + 18.0625 + 0.5625
  // = 32.75. The sum does not count, the median only collects its values, and an unknown function
  // changes nothing.
  const Case cases[] = {
      {STAT_AVERAGE, 4, 11}, {STAT_COUNT, 4, 0}, {STAT_MAX, 4, 7},
      {STAT_MIN, 4, -1},     {STAT_SUM, 0, 11},  {STAT_STDDEV, 4, 32.75},
      {STAT_MEDIAN, 4, 0},   {12345, 0, 0},
  };
  for (const Case &c : cases) {
    size_t count = 0;
    double acc = 0;
    std::vector<DzSortKey> median;
    // 2.75 is the mean of the four values, 11 / 4, which has to be known before the deviation
    // steps run.
    for (double v : values)
      util_stat_step(c.function, count, acc, v, 2.75, median);
    EXPECT_EQ(count, c.count) << c.function;
    EXPECT_DOUBLE_EQ(acc, c.accumulator) << c.function;
    EXPECT_EQ(median.size(), c.function == STAT_MEDIAN ? 4u : 0u) << c.function;
  }
  // max and min take the first value even when it is below (above) 0.
  size_t count = 0;
  double acc = 0;
  std::vector<DzSortKey> median;
  util_stat_step(STAT_MAX, count, acc, -5, 0, median);
  EXPECT_EQ(acc, -5);
}

TEST(UtilGrid, SnapsToTheNearestLineWhileOn) {
  Dzgrid = true;
  Dzgridsize = 4;
  const int32_t given[] = {0, 1, 2, 5, 6, 13, -1, -3};
  // With spacing 4, a value halfway between lines goes up: 2 gives 4 and 6 gives 8.
  const int32_t snapped[] = {0, 0, 4, 4, 8, 12, 0, 0};
  for (size_t i = 0; i < sizeof given / sizeof given[0]; i++)
    EXPECT_EQ(util_snap_to_grid(given[i]), snapped[i]) << given[i];
  Dzgrid = false;
  EXPECT_EQ(util_snap_to_grid(5), 5);
  // Dzgrid is global, so it is switched back on for whatever runs next.
  Dzgrid = true;
}

TEST(UtilColor, ParseKeepsTheNameOrFails) {
  DzColor c;
  std::string name = "old";
  DzValueHolder vh;
  vh.setstring(DzSlice::fromcstr("Navy"));
  ASSERT_TRUE(util_parse_color(c, name, vh, 3, 4));
  EXPECT_EQ(name, "Navy");
  // Navy's 8-bit blue of 128 is widened to 16 bits by 257, which maps 255 exactly to 65535.
  EXPECT_EQ(c.blue, 128 * 257);
  vh.setnumber(6);
  ASSERT_TRUE(util_parse_color(c, name, vh, 3, 4));
  // A colour given by number has no name, so the old one is emptied, not kept.
  EXPECT_EQ(name, "");
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.blue, 0);
  // Earlier entries would appear in the text compared below. The 3 and 4 passed to the call come
  // back as its second and third fields.
  Dzexecerrors.clear();
  vh.setstring(DzSlice::fromcstr("nocolor"));
  EXPECT_FALSE(util_parse_color(c, name, vh, 3, 4));
  EXPECT_EQ(std::string(Dzexecerrors.gettext().ptr, Dzexecerrors.gettext().len),
            "415,3,4,nocolor");
  Dzexecerrors.clear();
}
