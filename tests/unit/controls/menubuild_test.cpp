// The grammar of one line of menu text: depth, separators, disabling with
// its doubled parentheses, marks, mnemonics and accelerators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/menubuild.h"

namespace {

// Feeds single lines of menu text to menu_parseline and compares the parts it returns with a
// table. A row holds the line, the two switches that turn mnemonics and accelerators on, and then
// the expected parts. With a switch off, its marker stays in the text: "&File" and "Save/s" come
// back unchanged.
struct LineCase {
  const char *line;
  bool mnemonics, accelerators;
  const char *text;
  // Counts tabs wherever they stand, and they leave the text: "Mid\tdle" gives "Middle" at depth
  // 1.
  uint16_t depth;
  // A separator is expected to be disabled too, with empty text, whether written "-" or "(-".
  bool separator, disabled;
  // The letter after "!", except that x is reported as 'o'; 0 when the line has no mark.
  char mark;
  // Position in the finished text counted from 1, so "Sa&ve" gives 3 for the v of "Save"; 0 means
  // none.
  uint8_t mnemonic;
  // Keeps its case. Only the first single slash counts: "A//B/x/y" yields 'x' and the text
  // "A/B/y".
  char accelerator;
};

// Parentheses pair up into literal ones and a single one left over disables: "(((Note" is a
// disabled "(Note", "((Note" an enabled one.
TEST(MenuLine, TakesItsMarkersApart) {
  const LineCase cases[] = {
      {"Plain", true, true, "Plain", 0, false, false, 0, 0, 0},
      {"-", true, true, "", 0, true, true, 0, 0, 0},
      {"(-", true, true, "", 0, true, true, 0, 0, 0},
      {"((-", true, true, "(-", 0, false, false, 0, 0, 0},
      {"(Gone", true, true, "Gone", 0, false, true, 0, 0, 0},
      {"((Note", true, true, "(Note", 0, false, false, 0, 0, 0},
      {"(((Note", true, true, "(Note", 0, false, true, 0, 0, 0},
      {"a((b", true, true, "a(b", 0, false, false, 0, 0, 0},
      {"!c Bold", true, true, " Bold", 0, false, false, 'c', 0, 0},
      {"!nItalic", true, true, "Italic", 0, false, false, 'n', 0, 0},
      {"(!rOn", true, true, "On", 0, false, true, 'r', 0, 0},
      {"!xOff", true, true, "Off", 0, false, false, 'o', 0, 0},
      {"\t\tDeep", true, true, "Deep", 2, false, false, 0, 0, 0},
      {"Mid\tdle", true, true, "Middle", 1, false, false, 0, 0, 0},
      {"&File", true, true, "File", 0, false, false, 0, 1, 0},
      {"Sa&ve", true, true, "Save", 0, false, false, 0, 3, 0},
      {"R&&D", true, true, "R&D", 0, false, false, 0, 0, 0},
      {"&File", false, true, "&File", 0, false, false, 0, 0, 0},
      {"Save/s", true, true, "Save", 0, false, false, 0, 0, 's'},
      {"Save/S", true, true, "Save", 0, false, false, 0, 0, 'S'},
      {"Save/s", true, false, "Save/s", 0, false, false, 0, 0, 0},
      {"A//B/x/y", true, true, "A/B/y", 0, false, false, 0, 0, 'x'},
      {"(&Quit/q", true, true, "Quit", 0, false, true, 0, 1, 'q'},
      {"", true, true, "", 0, false, false, 0, 0, 0},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.line);
    DzMenuLine m = menu_parseline(DzSlice(c.line, (uint32_t)strlen(c.line)),
                                  c.mnemonics, c.accelerators);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.depth, c.depth);
    EXPECT_EQ(m.separator, c.separator);
    EXPECT_EQ(m.disabled, c.disabled);
    EXPECT_EQ(m.mark, c.mark);
    EXPECT_EQ(m.mnemonic, c.mnemonic);
    EXPECT_EQ(m.accelerator, c.accelerator);
  }
}

}  // namespace
