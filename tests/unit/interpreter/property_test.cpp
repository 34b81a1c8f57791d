// The property node: parse forms, and reading and setting the engine-wide
// properties through the node as a script does ("the idleRate").
#include <gtest/gtest.h>

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/property.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"

namespace {

// The pointer is checked because std::string must not be built from a null pointer; such a slice
// becomes the empty string.
std::string errs(const DzErrorList &l) {
  DzSlice t = l.gettext();
  return std::string(t.ptr ? t.ptr : "", t.len);
}

// Engine-wide properties are process-wide state, so the fixture resets them both before and after
// a test: a test starts from the initial values and leaves none of its settings to tests outside
// the fixture. The helpers go the way a script does, from words to a parsed node to eval or set.
class PropertyTest : public ::testing::Test {
protected:
  void SetUp() override {
    dz_reset_globals();
    globalprops_reset_globals();
  }
  void TearDown() override {
    dz_reset_globals();
    globalprops_reset_globals();
  }

  // Parses the words after "the"; the node or none.
  static DzProperty *parse(const char *text, bool the = true) {
    DzScanner sp(nullptr, nullptr, text);
    DzProperty *p = new DzProperty;
    if (p->parse(sp, the) != PS_NORMAL) {
      delete p;
      return nullptr;
    }
    return p;
  }

  // Converts a number in the holder itself, using the number format that this holder carries, so
  // the same number can read differently from two holders.
  static std::string text(DzValueHolder &ep) {
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    return std::string(ep.text.ptr ? ep.text.ptr : "", ep.text.len);
  }

  // Reads "the <words>" into a fresh holder.
  std::string read(const char *words) {
    // A failed parse and a failed eval return different markers, "<parse>" and "<error>", so a
    // failing row shows which stage went wrong.
    DzProperty *p = parse(words);
    EXPECT_NE(p, nullptr) << words;
    if (p == nullptr)
      return "<parse>";
    DzValueHolder ep;
    bool ok = p->eval(ep);
    delete p;
    return ok ? text(ep) : "<error>";
  }

  // Sets "the <words>" to the value; the first error code, 0 when none.
  int set(const char *words, const char *value) {
    // Cleared first so that the code returned belongs to this setting and not to an earlier one.
    Dzexecerrors.clear();
    DzProperty *p = parse(words);
    EXPECT_NE(p, nullptr) << words;
    if (p == nullptr)
      return -1;
    // The value sits in a holder that ends with this call, so a property kept in the holder would
    // be lost; such properties need a test that keeps its own holder.
    DzValueHolder ep;
    ep.copystring(value, (uint32_t)strlen(value));
    bool ok = p->set(ep);
    delete p;
    std::string errors = errs(Dzexecerrors);
    // Success must also leave the error list empty; a setting that works but records an error
    // fails the test.
    if (ok) {
      EXPECT_TRUE(errors.empty()) << words;
      return 0;
    }
    // atoi stops at the first comma, so a list that begins with "622," gives 622, the first code.
    // A setting that fails without recording anything gives -2, which no row expects.
    return errors.empty() ? -2 : atoi(errors.c_str());
  }
};

// Initial values of the engine-wide properties.
TEST_F(PropertyTest, InitialValues) {
  // Values are compared as text, so these rows also fix how a value reads: 22.05 without extra
  // zeros, booleans as words, colors as three numbers. itemDelimiter and numberFormat come from
  // the fresh holder that read makes, so their rows check the holder's defaults.
  struct Row {
    const char *words;
    const char *value;
  } rows[] = {
      {"idleRate", "200"},
      {"idleTicks", "12"},
      {"lockScreen", "false"},
      {"lockMessages", "false"},
      {"moveSpeed", "200"},
      {"dragSpeed", "0"},
      {"blinkRate", "600"},
      {"repeatRate", "50"},
      {"repeatDelay", "250"},
      {"typingRate", "100"},
      {"syncRate", "9"},
      {"effectRate", "2000"},
      {"doubleClickInterval", "250"},
      {"doubleClickDelta", "4"},
      {"toolTipDelay", "500"},
      {"extendKey", "5"},
      {"twelveHourTime", "true"},
      {"blindTyping", "true"},
      {"emacsKeyBindings", "false"},
      {"allowInterrupts", "true"},
      {"explicitVariables", "false"},
      {"recursionLimit", "400000"},
      {"recordRate", "22.05"},
      {"recordChannels", "1"},
      {"recordSampleSize", "8"},
      {"recordCompression", "raw "},
      {"recordFormat", "aiff"},
      {"recordInput", "dflt"},
      {"stackFileVersion", "2.7"},
      {"secureMode", "false"},
      {"fileType", "ttxtTEXT"},
      {"httpProxy", ""},
      {"socketTimeoutInterval", "10000"},
      {"pointerFocus", "false"},
      {"lookAndFeel", "Macintosh"},
      {"screenGamma", "1.7"},
      {"backdrop", "none"},
      {"multiEffect", "false"},
      {"remapColor", "true"},
      {"linkColor", "0,0,239"},
      {"linkHiliteColor", "255,0,0"},
      {"linkVisitedColor", "81,24,128"},
      {"accentColor", "0,0,128"},
      {"underlineLinks", "true"},
      {"scriptTextSize", ""},
      {"tool", "browse tool"},
      {"editMenus", "true"},
      {"selectionMode", "intersect"},
      {"userLevel", "8"},
      {"userModify", "true"},
      {"lineSize", "1"},
      {"penWidth", "1"},
      {"brushColor", "255,255,255"},
      {"penColor", "0,0,0"},
      {"penPattern", "136"},
      {"brushPattern", "136"},
      {"brush", "8"},
      {"eraser", "2"},
      {"spray", "34"},
      {"grid", "true"},
      {"gridSize", "4"},
      {"polySides", "4"},
      {"slices", "16"},
      {"startAngle", "0"},
      {"arcAngle", "360"},
      {"roundRadius", "15"},
      {"dashes", ""},
      {"jpegQuality", "100"},
      {"paintCompression", "rle"},
      {"traceDelay", "500"},
      {"debugContext", ""},
      {"breakpoints", ""},
      {"textFont", ""},
      {"cursor", ""},
      {"itemDelimiter", ","},
      {"numberFormat", "0.######"},
      {"centuryCutoff", "35"},
      {"caseSensitive", "false"},
      {"windowBoundingRect", "0,0,0,0"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(read(r.words), r.value) << r.words;
}

// Range rules and error codes of settings.
TEST_F(PropertyTest, SettingRanges) {
  // The rows run in order and build on each other: a refused value must leave what the row before
  // had set, as "abc" does when recordRate still reads 48. Out-of-range values are mostly adjusted
  // and not refused: recordRate 100 reads 48, startAngle 400 reads 400 - 360 = 40, and a right
  // edge of 5 left of 10 becomes 11. Setting secureMode to "false" still turns it on, and it stays
  // on for the rows after it.
  struct Row {
    const char *words;
    const char *value;
    int error;
    const char *reads;  // what the property reads afterwards
  } rows[] = {
      {"recordRate", "30", 0, "32"},
      {"recordRate", "9.5125", 0, "8"},
      {"recordRate", "100", 0, "48"},
      {"recordRate", "abc", 622, "48"},
      {"startAngle", "400", 0, "40"},
      {"arcAngle", "361", 0, "0"},
      {"lineSize", "1", 0, "1"},
      {"polySides", "1", 0, "3"},
      {"dashes", "3,,5", 0, "3,5"},
      {"dashes", "3,x", 233, "3,5"},
      {"stackFileVersion", "2.4.1", 0, "2.4.1"},
      {"stackFileVersion", "2.8", 632, "2.4.1"},
      {"stackFileVersion", "2", 632, "2.4.1"},
      {"stackFileVersion", "3.0", 632, "2.4.1"},
      {"stackFileVersion", "2.7", 0, "2.7"},
      {"httpProxy", "http://example.org:8080", 0, "example.org:8080"},
      {"httpProxy", "example.org", 0, "example.org:80"},
      {"httpProxy", "", 0, ""},
      {"secureMode", "false", 0, "true"},
      {"lookAndFeel", "motif", 0, "Motif"},
      {"lookAndFeel", "WINDOWS 95", 0, "Windows 95"},
      {"lookAndFeel", "MACINTOSH", 0, "Macintosh"},
      {"cursor", "30", 451, ""},
      {"idleTicks", "3", 0, "3"},
      {"idleRate", "0", 0, "1"},
      {"idleRate", "x", 622, "1"},
      {"blinkRate", "0", 0, "1"},
      {"slices", "1", 0, "2"},
      {"jpegQuality", "150", 0, "100"},
      {"recordChannels", "5", 0, "2"},
      {"recordSampleSize", "9", 0, "16"},
      {"recordCompression", "abc", 481, "raw "},
      {"recordCompression", "ima4", 0, "ima4"},
      {"recordInput", "x", 482, "dflt"},
      {"recordFormat", "WAVE", 0, "wave"},
      {"recordFormat", "other", 0, "movie"},
      {"paintCompression", "PNG", 0, "png"},
      {"selectionMode", "anything", 0, "surround"},
      {"lockMessages", "maybe", 452, "false"},
      {"lockMessages", "TRUE", 0, "true"},
      {"socketTimeoutInterval", "0.5", 0, "1"},
      {"socketTimeoutInterval", "2500", 0, "2500"},
      {"windowBoundingRect", "10,20,5,100", 0, "10,20,11,100"},
      {"windowBoundingRect", "1,2,3", 356, "10,20,11,100"},
      {"linkColor", "#ff8000", 0, "#ff8000"},
      {"linkColor", "1,2", 415, "#ff8000"},
      {"backdrop", "none", 0, "none"},
      {"backdrop", "0,0,0", 0, "0,0,0"},
      {"backdrop", "0", 0, "none"},
      {"tool", "pointer", 0, "pointer tool"},
      {"tool", "xy", 61, "pointer tool"},
      {"address", "x", 448, nullptr},
      {"executionContexts", "x", 448, nullptr},
      {"multiEffect", "anything", 0, "false"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(set(r.words, r.value), r.error) << r.words << " " << r.value;
    // A null here means that the value is not read back; these rows check the error code alone.
    if (r.reads != nullptr) {
      EXPECT_EQ(read(r.words), r.reads) << r.words << " " << r.value;
    }
  }
}

// A boolean error carries the value as its token.
TEST_F(PropertyTest, ErrorCarriesValue) {
  EXPECT_EQ(set("lockScreen", "sometimes"), 452);
  EXPECT_NE(errs(Dzexecerrors).find("sometimes"), std::string::npos);
  EXPECT_EQ(set("recordRate", "abc"), 622);
  // A bad number records two entries. The search starts with LF, so 453 must begin a later line,
  // after the 622 that set returned.
  EXPECT_NE(errs(Dzexecerrors).find("\n453,"), std::string::npos);
}

// lockScreen nests: two true and one false still lock.
TEST_F(PropertyTest, LockScreenNests) {
  // The lock behaves as a count: two settings to true make 2, and one false leaves 1, which still
  // reads true.
  EXPECT_EQ(set("lockScreen", "true"), 0);
  EXPECT_EQ(set("lockScreen", "true"), 0);
  EXPECT_EQ(set("lockScreen", "false"), 0);
  EXPECT_EQ(read("lockScreen"), "true");
  EXPECT_EQ(set("lockScreen", "false"), 0);
  // One false more than there were trues; the surplus must not leave the screen locked or make the
  // property read true.
  EXPECT_EQ(set("lockScreen", "false"), 0);
  EXPECT_EQ(read("lockScreen"), "false");
}

// The busy cursor steps through its eight frames.
TEST_F(PropertyTest, BusyCursorFrames) {
  // Setting the same value 6 again moves on by one frame, and the property reads the frame shown,
  // not the 6 that was set.
  for (const char *want : {"16", "17", "18"}) {
    EXPECT_EQ(set("cursor", "6"), 0);
    EXPECT_EQ(read("cursor"), want);
  }
  // defaultCursor keeps the number as given and does not step through frames.
  EXPECT_EQ(set("defaultCursor", "6"), 0);
  EXPECT_EQ(read("defaultCursor"), "6");
  // 29 is accepted, while the ranges test has 30 refused with 451.
  EXPECT_EQ(set("cursor", "29"), 0);
  EXPECT_EQ(read("cursor"), "29");
}

// Handler-local properties live in the holder the statement runs in.
TEST_F(PropertyTest, LocalPropertiesStayInHolder) {
  // One holder plays two parts here: its text is the value to set, and its fields keep the local
  // properties. Setting the delimiter to ";" therefore reads the text and stores the character in
  // the same object.
  DzValueHolder handler;
  DzProperty *p = parse("itemDelimiter");
  ASSERT_NE(p, nullptr);
  handler.copystring(";", 1);
  EXPECT_TRUE(p->set(handler));
  EXPECT_EQ(handler.itemdelimiter, ';');
  DzValueHolder other;  // a called handler's holder
  EXPECT_EQ(other.itemdelimiter, ',');

  Dzexecerrors.clear();
  // A delimiter must be one character; two are refused with 621, and the earlier ";" stays in
  // force.
  handler.copystring(";;", 2);
  EXPECT_FALSE(p->set(handler));
  EXPECT_EQ(atoi(errs(Dzexecerrors).c_str()), 621);
  EXPECT_EQ(handler.itemdelimiter, ';');
  delete p;

  p = parse("numberFormat");
  ASSERT_NE(p, nullptr);
  handler.copystring("0.00", 4);
  EXPECT_TRUE(p->set(handler));
  // eval puts the format over the holder's text but leaves the format itself in place, which the
  // next number shows: 1/3 reads 0.33, where the default format would give 0.333333.
  EXPECT_TRUE(p->eval(handler));
  EXPECT_EQ(text(handler), "0.00");
  handler.setnumber(1.0 / 3);
  EXPECT_EQ(text(handler), "0.33");
  delete p;
}

// The adjective forms and the codes they parse to.
TEST_F(PropertyTest, AdjectiveForms) {
  // For a function, the adjectives are folded into one number: "long seconds" gives 3 and "long
  // english date" 1003, so english adds 1000, while "short system time" gives 2001, so system adds
  // 2000. For a plain property, function is 0 and the number is the property code. The plural
  // screenRects parses to the same function as the singular, with a different number.
  struct Row {
    const char *words;
    int32_t which;
    int32_t function;
  } rows[] = {
      {"long english date", 1003, F_DATE},
      {"english date", 1006, F_DATE},
      {"working screenRects", 1003, F_SCREENRECT},
      {"working screenRect", 1008, F_SCREENRECT},
      {"long internet date", 4, F_DATE},
      {"system date", 2007, F_DATE},
      {"short system time", 2001, F_TIME},
      {"long seconds", 3, F_SECONDS},
      {"abbreviated time", 2, F_TIME},
      {"lockScreen", P_LOCKSCREEN, 0},
  };
  for (const Row &r : rows) {
    DzProperty *p = parse(r.words);
    ASSERT_NE(p, nullptr) << r.words;
    EXPECT_EQ(p->which, r.which) << r.words;
    EXPECT_EQ(p->function, r.function) << r.words;
    delete p;
  }
}

// Parse errors and the silent failures that let the parser try again.
TEST_F(PropertyTest, ParseErrors) {
  // The codes separate the ways an adjective can go wrong: "long" with nothing after it gives 146,
  // before an unknown word 145, and before a function that takes no adjective 144. An unknown name
  // such as "myValue" fails with no entry, but an unclosed bracket after it is reported.
  struct Row {
    const char *words;
    int error;  // 0: fails without an error
  } rows[] = {
      {"", 295},
      {"effective", 295},
      {"long", 146},
      {"long xyzzy", 145},
      {"long abs", 144},
      {"internet time", 122},
      {"screenRect", 296},
      {"short screenRect", 122},
      {"long width", 292},
      {"number of lines", 293},
      {"number of lines 3", 298},
      {"abs", 296},
      {"tool(", 125},
      {"myValue", 0},
      {"myValue[1", 291},
  };
  for (const Row &r : rows) {
    // Parse errors pile up in a global list, so it is emptied for each row; an entry left over
    // would hide a silent failure.
    Dzparseerrors.clear();
    EXPECT_EQ(parse(r.words), nullptr) << r.words;
    int got = errs(Dzparseerrors).empty() ? 0
                                          : atoi(errs(Dzparseerrors).c_str());
    EXPECT_EQ(got, r.error) << r.words;
  }
}

// Conditional properties are engine-wide unless "of" follows.
TEST_F(PropertyTest, ConditionalNeedsOf) {
  // Brackets after the name do not make it an object property: without "of" the node stays
  // engine-wide. Empty brackets after "tool" are accepted, while the unclosed "tool(" is error 125
  // in the test above.
  DzProperty *p = parse("textFont (field 1)");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isengine());
  delete p;
  p = parse("tool()");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isengine());
  delete p;
  EXPECT_EQ(property_class(P_TEXTFONT), PC_CONDITIONAL);
  EXPECT_EQ(property_class(P_IDLERATE), PC_GLOBAL);
  EXPECT_EQ(property_class(P_NAME), PC_OBJECT);
  EXPECT_EQ(property_class(P_CLIPBOARDDATA), PC_KEYED);
  EXPECT_EQ(property_class(P_TOOL), PC_TOOL);
}

// The adjective file listings are refused in secure mode.
TEST_F(PropertyTest, ListingsInSecureMode) {
  // Must come before the setting below, because secure mode stays on once it is set, whatever the
  // value.
  EXPECT_NE(read("long files"), "<error>");
  EXPECT_EQ(set("secureMode", "x"), 0);
  Dzexecerrors.clear();
  EXPECT_EQ(read("long files"), "<error>");
  EXPECT_EQ(atoi(errs(Dzexecerrors).c_str()), 205);
}

// "the long seconds" keeps its fraction, the plain form does not.
TEST_F(PropertyTest, TimeForms) {
  // The clock moves between the readings, so their form and size are checked and not an exact
  // value. The bound also catches a wrong unit: a count of seconds since the Unix epoch is about a
  // thousand times smaller than one of milliseconds.
  std::string s = read("long milliseconds");
  std::string t = read("short milliseconds");
  EXPECT_EQ(t.find('.'), std::string::npos);
  EXPECT_GT(atof(s.c_str()), 1e12);
}

}  // namespace

// Every code that is read engine-wide has a row, and every row is such a
// code: a property that the parser sends to the engine never falls
// through to "reads empty" unnoticed.
TEST(GlobalPropertyRows, MatchTheEngineWideCodes) {
  // Checks both directions at once: a code with an engine-wide class but no row fails, and so does
  // a row whose code is classed as an object property. Codes from 1000 up are not covered, so a
  // property numbered there would need a higher bound.
  for (int32_t code = 0; code < 1000; code++) {
    bool engine = property_class(code) != PC_OBJECT;
    EXPECT_EQ(globalprops_row(code) != nullptr, engine) << "code " << code;
  }
}

// Read-only properties refuse any setting with 448 and the value, and
// keep what they read.
TEST_F(PropertyTest, ReadOnlyRowsRefuseSettings) {
  const char *readonly[] = {"address", "executionContexts", "stacksInUse",
                            "recentCards", "recentNames"};
  for (const char *words : readonly) {
    // Parsed only to get the property code from the words; the row found with it does not belong
    // to the node and is still used after the node is deleted.
    DzProperty *p = parse(words);
    ASSERT_NE(p, nullptr) << words;
    const DzPropRow<DzProperty> *row = globalprops_row(p->which);
    delete p;
    ASSERT_NE(row, nullptr) << words;
    EXPECT_TRUE(row->flags & PF_READONLY) << words;
    // The value is compared with its own earlier reading and not with a fixed text, so the test
    // holds whatever the property reads at the start.
    std::string before = read(words);
    EXPECT_EQ(set(words, "12"), 448) << words;
    EXPECT_NE(errs(Dzexecerrors).find("12"), std::string::npos) << words;
    EXPECT_EQ(read(words), before) << words;
  }
}
