/*
 * Drives a DzValueHolder through its conversions between text and number, its typed getters, its
 * appends and range edits, and its borrowing or owning of texts and arrays. A test fills a holder,
 * calls the method under test, then compares the text, the state or the recorded errors. The error
 * list is global, so the fixture empties it around each test. Table-driven tests build a new
 * holder per row, because formats, states and buffers stay in the holder and would leak into the
 * next row.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

namespace {

// std::string may not be built from a null pointer, so "" stands in for an unset slice. Passing
// the length keeps NUL bytes inside the text.
std::string str(DzSlice s) { return std::string(s.ptr ? s.ptr : "", s.len); }
std::string str(const DzValueHolder &ep) { return str(ep.text); }
DzSlice sl(const char *s) { return DzSlice::fromcstr(s); }

class ValueHolderTest : public ::testing::Test {
protected:
  void SetUp() override { errorlist_reset_globals(); }
  void TearDown() override { errorlist_reset_globals(); }
  // Records are joined by newlines. A record is the error code, the two position numbers given by
  // the caller and, if not empty, the offending text: "622,3,7,abc".
  std::string errors() { return str(Dzexecerrors.gettext()); }
};

TEST_F(ValueHolderTest, FreshHolderHasTheDefaults) {
  DzValueHolder ep;
  EXPECT_EQ(ep.state, VS_NONE);
  EXPECT_EQ(ep.itemdelimiter, ',');
  EXPECT_EQ(ep.columndelimiter, '\t');
  EXPECT_EQ(ep.linedelimiter, '\n');
  EXPECT_EQ(ep.nfwidth, 8);
  EXPECT_EQ(ep.nfmaxdecimals, 6);
  EXPECT_EQ(ep.nfmindecimals, 0);
  EXPECT_EQ(ep.centurycutoff, 35);
  // Starts at -1 so that the 0.0 below proves getreal wrote it: a holder without a value reads as
  // 0 and counts as success.
  double d = -1;
  EXPECT_TRUE(ep.getreal(d, 1, 1, 100));
  EXPECT_EQ(d, 0.0);
}

// Number to text with the holder's numberFormat.
TEST_F(ValueHolderTest, NumberFormatPictures) {
  // A '0' after the point is a decimal that stays, a '#' one that goes when it would be a trailing
  // zero: 2.5 under "0.00##" gives 2.50, while 2.123456 uses all four places and rounds to 2.1235.
  // A negative value that rounds to zero loses its sign.
  struct Row {
    const char *picture;
    double value;
    const char *text;
  } rows[] = {
      {"0.######", 0.5, "0.5"},
      {"0.######", 10, "10"},
      {"0.######", 1.0 / 3, "0.333333"},
      {"0.######", 2.0 / 3, "0.666667"},
      {"0.######", -1e-16, "0"},
      {"0.######", -2.5, "-2.5"},
      {"00.0", 3.14159, "03.1"},
      {"0.00##", 2.5, "2.50"},
      {"0.00##", 2.123456, "2.1235"},
      {"0.00##", -0.000000000000001, "0.00"},
      {"0", 2.5, "2"},  // printf rounds half to even
      {"0.", 7.25, "7"},
  };
  for (const Row &r : rows) {
    DzValueHolder ep;
    // The picture goes in as the holder's own text; setnumberformat reads it from there, and
    // setnumber then replaces it.
    ep.setstring(sl(r.picture));
    ep.setnumberformat();
    ep.setnumber(r.value);
    EXPECT_TRUE(ep.numbertostring()) << r.picture;
    EXPECT_EQ(str(ep), r.text) << r.picture << " " << r.value;
    EXPECT_EQ(ep.state, VS_BOTH);
  }
}

TEST_F(ValueHolderTest, NoNumberMarkerIsNotFormatted) {
  DzValueHolder ep;
  // DBL_MAX marks "no number". The state has to stay VS_NUMBER, since VS_BOTH would promise a text
  // that was never made.
  ep.setnumber(DBL_MAX);
  EXPECT_FALSE(ep.numbertostring());
  EXPECT_EQ(ep.state, VS_NUMBER);
}

TEST_F(ValueHolderTest, WidePictureIsCutAt383Characters) {
  DzValueHolder ep;
  ep.setreal(1.0, 500, 0, 0);  // 499 zeros and the 1: only zeros remain
  EXPECT_EQ(str(ep), std::string(383, '0'));
  char full[512];
  snprintf(full, sizeof full, "%.400f", 1e-300);
  // Reaches the limit through decimals instead of width: "0." and 400 places make 402 characters.
  // The first nonzero digits stand near place 300, inside the part that is kept, so this row also
  // checks which end is cut.
  ep.setreal(1e-300, 1, 400, 0);
  EXPECT_EQ(str(ep), std::string(full, 383));
}

TEST_F(ValueHolderTest, TextToNumber) {
  // Empty text is a valid 0. A leading 0 means octal only with convertoctals set, so "010" is 10
  // or 8. Hexadecimal is read as a signed 32-bit value, which makes 0xFFFFFFFF -1.
  struct Row {
    const char *text;
    bool octals;
    bool ok;
    double value;
  } rows[] = {
      {"", false, true, 0},
      {" 12 ", false, true, 12},
      {"0x1F", false, true, 31},
      {"0x", false, false, 0},
      {"010", false, true, 10},
      {"010", true, true, 8},
      {"1e3", false, true, 1000},
      {".5", false, true, 0.5},
      {"5.", false, true, 5},
      {".", false, false, 0},
      {"+-5", false, false, 0},
      {"12abc", false, false, 0},
      {"12 34", false, false, 0},
      {"12.000", false, true, 12},
      {"0xFFFFFFFF", false, true, -1},
  };
  for (const Row &r : rows) {
    DzValueHolder ep;
    ep.convertoctals = r.octals;
    ep.setstring(sl(r.text));
    EXPECT_EQ(ep.stringtonumber(), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(ep.number, r.value) << r.text;
      EXPECT_EQ(ep.state, VS_BOTH);
    } else {
      EXPECT_EQ(ep.state, VS_STRING);
    }
  }
}

TEST_F(ValueHolderTest, TypedGettersRoundAndWrap) {
  // Halves round away from zero: -2.5 becomes -3, which wraps to 65533 in 16 bits. Signed results
  // are clamped, and the 16-bit ones match the low half of the clamped value: 3000000000 becomes
  // INT32_MAX, whose low half is 65535, while 70000 gives 70000 - 65536 = 4464.
  struct Row {
    const char *text;
    int32_t i;
    uint16_t u16;
    uint32_t u;
  } rows[] = {
      {"2.5", 3, 3, 3},
      {"-2.5", -3, 65533, 4294967293u},
      {"70000", 70000, 4464, 70000},
      {"-1", -1, 65535, 4294967295u},
      {"65536", 65536, 0, 65536},
      {"3000000000", INT32_MAX, 65535, 3000000000u},
      {"1e20", INT32_MAX, 65535, UINT32_MAX},
      {"-1e20", INT32_MIN, 0, 0x80000000u},
  };
  for (const Row &r : rows) {
    DzValueHolder ep;
    int32_t i;
    uint16_t u16;
    uint32_t u;
    ep.setstring(sl(r.text));
    ASSERT_TRUE(ep.getinteger(i, 1, 1, 100)) << r.text;
    // The text is set again so that this getter also starts from plain text and not from what the
    // previous one left in the holder.
    ep.setstring(sl(r.text));
    ASSERT_TRUE(ep.getuint16(u16, 1, 1, 100));
    ep.setstring(sl(r.text));
    ASSERT_TRUE(ep.getunsigned(u, 1, 1, 100));
    EXPECT_EQ(i, r.i) << r.text;
    EXPECT_EQ(u16, r.u16) << r.text;
    EXPECT_EQ(u, r.u) << r.text;
  }
  // Clamping and wrapping are silent; they record no error.
  EXPECT_EQ(errors(), "");
}

TEST_F(ValueHolderTest, NonNumberRecords622ThenCallersCode) {
  DzValueHolder ep;
  ep.setstring(sl("abc"));
  uint16_t v;
  EXPECT_FALSE(ep.getuint16(v, 3, 7, 457));
  EXPECT_EQ(errors(), "622,3,7,abc\n457,3,7,abc");
}

TEST_F(ValueHolderTest, BooleanGetter) {
  DzValueHolder ep;
  bool b = false;
  ep.setstring(sl("TRUE"));
  EXPECT_TRUE(ep.getboolean(b, 1, 1, 452));
  EXPECT_TRUE(b);
  ep.setstring(sl("False"));
  EXPECT_TRUE(ep.getboolean(b, 1, 1, 452));
  EXPECT_FALSE(b);
  // A number is no boolean, not even 1. The error record still shows it as text.
  ep.setnumber(1);
  EXPECT_FALSE(ep.getboolean(b, 2, 4, 452));
  EXPECT_EQ(errors(), "452,2,4,1");  // no 622 for booleans
}

TEST_F(ValueHolderTest, Delimiters) {
  DzValueHolder ep;
  ep.setstring(sl(";"));
  EXPECT_TRUE(ep.setitemdelimiter(1, 1));
  EXPECT_EQ(ep.itemdelimiter, ';');
  // A number is turned into text first, so 5 is a valid one-character delimiter.
  ep.setnumber(5);
  EXPECT_TRUE(ep.setlinedelimiter(1, 1));
  EXPECT_EQ(ep.linedelimiter, '5');
  // Neither an empty text nor one of two characters is accepted: both record 621 and leave the
  // earlier delimiter in place.
  ep.setstring(sl(""));
  EXPECT_FALSE(ep.setitemdelimiter(2, 3));
  ep.setstring(sl("ab"));
  EXPECT_FALSE(ep.setcolumndelimiter(2, 3));
  EXPECT_EQ(ep.itemdelimiter, ';');
  EXPECT_EQ(ep.columndelimiter, '\t');
  EXPECT_EQ(errors(), "621,2,3\n621,2,3,ab");
}

TEST_F(ValueHolderTest, AppendWithSeparators) {
  struct Row {
    int sep;
    const char *joined;
  } rows[] = {
      {SEP_NONE, "abc"},     {SEP_SPACE, "a b c"}, {SEP_COMMA, "a,b,c"},
      {SEP_LINE, "a\nb\nc"}, {SEP_NUL, nullptr},
  };
  for (const Row &r : rows) {
    DzValueHolder ep;
    // The last argument marks the first item, which gets no separator in front.
    ep.append(sl("a"), r.sep, true);
    ep.append(sl("b"), r.sep, false);
    ep.append(sl("c"), r.sep, false);
    EXPECT_EQ(ep.state, VS_STRING);
    // Compared with an explicit length, because a C string would end at the first NUL; hence the
    // null pointer in that row.
    if (r.sep == SEP_NUL)
      EXPECT_EQ(str(ep), std::string("a\0b\0c", 5));
    else
      EXPECT_EQ(str(ep), r.joined);
  }
  DzValueHolder ep;
  // The holder has only a number here, so the append must write it out as "1.5" before adding to
  // it.
  ep.setnumber(1.5);
  ep.appendinteger(-7, SEP_COMMA, false);
  EXPECT_EQ(str(ep), "1.5,-7");
}

// Appending the holder's own text to itself, also across a reallocation
// and after the text start moved within the buffer.
TEST_F(ValueHolderTest, AppendOwnText) {
  DzValueHolder ep;
  ep.copystring("abcd", 4);
  // Each pass doubles the text, 4 to 1024 bytes in eight passes. The source lies in the buffer
  // that may be moved, so it has to stay readable until it is copied.
  for (int i = 0; i < 8; i++)
    ep.append(ep.text);
  EXPECT_EQ(ep.text.len, 4u << 8);
  EXPECT_EQ(str(ep).substr(0, 8), "abcdabcd");
  ep.copystring("0123456789", 10);
  ep.dropprefix(4);
  // The slice covers "012", the dropped bytes in front of the text. Moving the text down to the
  // buffer start before reading them would overwrite them.
  ep.append(DzSlice(ep.buffer, 3), SEP_SPACE);
  EXPECT_EQ(str(ep), "456789 012");
}

TEST_F(ValueHolderTest, ManyAppendsStayLinear) {
  DzValueHolder ep;
  // Fewer than 40 moves for 100000 one-byte appends requires growth by a factor: doubling needs
  // about 17, a fixed step of 1000 bytes about 100. Growth in place isn't counted, as only the
  // pointer is compared.
  int reallocations = 0;
  char *last = ep.buffer;
  for (int i = 0; i < 100000; i++) {
    ep.append(sl("x"));
    if (ep.buffer != last)
      reallocations++, last = ep.buffer;
  }
  EXPECT_EQ(ep.text.len, 100000u);
  EXPECT_LT(reallocations, 40);
}

TEST_F(ValueHolderTest, RangesAndFills) {
  DzValueHolder ep;
  ep.setstring(sl("hello world"));  // borrowed
  // The end of the range is exclusive. The borrowed literal can't be edited, so the text has to
  // move into the holder's buffer.
  ep.replacerange(sl("there"), 6, 11);
  EXPECT_EQ(str(ep), "hello there");
  EXPECT_TRUE(ep.inbuffer());
  ep.replacerange(DzSlice(ep.text.ptr, 5), 0, 0);  // slice from the buffer
  EXPECT_EQ(str(ep), "hellohello there");
  // The end, 100, lies past the 16 characters and is cut to the text's length.
  ep.replacerange(sl(""), 2, 100);
  EXPECT_EQ(str(ep), "he");
  // The returned pointer addresses the first fill byte, to be overwritten in place before the
  // holder changes again.
  char *fill = ep.appendfill('-', 3);
  fill[1] = '+';
  EXPECT_EQ(str(ep), "he-+-");
  ep.insertfill(1, '*', 2);
  EXPECT_EQ(str(ep), "h**e-+-");
  ep.setsubrange(1, 4);
  EXPECT_EQ(str(ep), "**e");
  ep.dropprefix(2);
  EXPECT_EQ(str(ep), "e");
  EXPECT_TRUE(ep.inbuffer());
  ep.setstring(sl("elsewhere"));
  EXPECT_FALSE(ep.inbuffer());
}

TEST_F(ValueHolderTest, LineEndsAndCase) {
  DzValueHolder ep;
  std::string in("a\r\nb\rc\0d", 8);
  ep.setstring(DzSlice(in.data(), (uint32_t)in.size()));
  // A CR LF pair becomes one LF, a lone CR becomes LF and the NUL a space. The way back by lftocr
  // therefore doesn't restore the pair.
  ep.crtolf();
  EXPECT_EQ(str(ep), "a\nb\nc d");
  ep.lftocr();
  EXPECT_EQ(str(ep), "a\rb\rc d");
  ep.setstring(sl("MiXed\xC9"));
  ep.lowercase();
  EXPECT_EQ(str(ep), "mixed\xC9");  // bytes above 127 stay as they are
  ep.uppercase();
  EXPECT_EQ(str(ep), "MIXED\xC9");
}

// The integer texts are written by hand: they must read as printf's.
TEST_F(ValueHolderTest, IntegerTextsAgreeWithPrintf) {
  DzValueHolder ep;
  // The powers of ten change the number of digits, and INT32_MIN has no positive counterpart in 32
  // bits. UINT32_MAX fails the range check below and so tests setunsigned alone.
  std::vector<int64_t> values = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 -10,
                                 99,
                                 100,
                                 999999999,
                                 1000000000,
                                 INT32_MAX,
                                 INT32_MIN,
                                 INT32_MIN + 1,
                                 UINT32_MAX};
  srand(11);
  // rand() may never set the top bit; the 32-bit multiplication spreads its bits, so negative
  // values occur too. The fixed seed keeps the list repeatable.
  for (int i = 0; i < 2000; i++)
    values.push_back((int64_t)(int32_t)((uint32_t)rand() * 2654435761u));
  char want[32];
  for (int64_t v : values) {
    if (v >= INT32_MIN && v <= INT32_MAX) {
      snprintf(want, sizeof want, "%d", (int32_t)v);
      EXPECT_EQ(ep.setinteger((int32_t)v), strlen(want));
      EXPECT_EQ(str(ep), want);
      EXPECT_EQ(ep.number, (double)v);
    }
    uint32_t u = (uint32_t)v;
    snprintf(want, sizeof want, "%u", u);
    EXPECT_EQ(ep.setunsigned(u), strlen(want));
    EXPECT_EQ(str(ep), want);
    EXPECT_EQ(ep.number, (double)u);
  }
}

TEST_F(ValueHolderTest, IntegersAndOwnString) {
  DzValueHolder ep;
  EXPECT_EQ(ep.setinteger(-42), 3u);
  EXPECT_EQ(str(ep), "-42");
  EXPECT_EQ(ep.setunsigned(4294967295u), 10u);
  EXPECT_EQ(ep.state, VS_BOTH);
  std::string owner = "borrowed";
  ep.setstring(DzSlice(owner.data(), (uint32_t)owner.size()));
  ep.ownstring();
  // Without ownstring the holder would still point into owner and read "Xorrowed".
  owner[0] = 'X';
  EXPECT_EQ(str(ep), "borrowed");
  EXPECT_EQ(ep.text.ptr, ep.buffer);
}

TEST_F(ValueHolderTest, ChildCopiesContextOnly) {
  DzValueHolder parent;
  parent.itemdelimiter = ';';
  parent.casesensitive = true;
  parent.nfmaxdecimals = 2;
  parent.line = 12;
  parent.copystring("text", 4);
  DzValueHolder child;
  child.copycontext(parent);
  EXPECT_EQ(child.itemdelimiter, ';');
  EXPECT_TRUE(child.casesensitive);
  EXPECT_EQ(child.nfmaxdecimals, 2);
  EXPECT_EQ(child.line, 12);
  EXPECT_EQ(child.buffer, nullptr);
  EXPECT_EQ(child.state, VS_NONE);
  // Copying the value only borrows the parent's text, so the parent must keep it unchanged while
  // the child uses it.
  child.copyvalue(parent);
  EXPECT_EQ(str(child), "text");
  EXPECT_EQ(child.buffer, nullptr);  // borrowed, not owned
}

TEST_F(ValueHolderTest, OwnedAndBorrowedArrays) {
  DzVariable borrowed;
  DzValueHolder ep;
  ep.setarray(&borrowed, false);
  EXPECT_EQ(ep.state, VS_ARRAY);
  // Replaces the borrowed pointer by a copy the holder may delete; the variable on the stack must
  // never be deleted through it.
  ep.ownarray();
  EXPECT_TRUE(ep.ownsarray);
  EXPECT_NE(ep.array, &borrowed);
  ep.setarray(ep.array, true);  // the same array again stays alive
  EXPECT_NE(ep.array, nullptr);
  ep.setempty();  // deletes the owned copy
  EXPECT_EQ(ep.array, nullptr);
  EXPECT_EQ(ep.state, VS_STRING);
  ep.setarray(new DzVariable(), true);  // freed by the destructor
}

TEST_F(ValueHolderTest, NumberFormatReadBack) {
  DzValueHolder ep;
  ep.setstring(sl("0.00##"));
  ep.setnumberformat();
  // The width counts all six characters of the picture, the point included. The two '0' places are
  // the minimum, and the '#' places raise the maximum to four.
  EXPECT_EQ(ep.nfwidth, 6);
  EXPECT_EQ(ep.nfmaxdecimals, 4);
  EXPECT_EQ(ep.nfmindecimals, 2);
}

}  // namespace
