/*
 * Checks the parts of the dialog code that can run without a window. A filter text is split into a
 * label, extensions and file types, and the parsed filter then decides which paths are shown. The
 * service's base class and the colour reader are called directly.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// With quotes on, a separator inside double quotes does not cut and the quotes are removed. With
// quotes off they are ordinary letters, so the same text gives three pieces instead of two.
TEST(DialogFilters, SplitString) {
  struct Case {
    const char *text;
    char sep;
    bool quotes;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,b,c", ',', false, {"a", "b", "c"}},
      {"a,b,", ',', false, {"a", "b"}},  // no empty last piece
      {"", ',', false, {""}},            // no cut: the whole text
      {"a,,b", ',', false, {"a", "", "b"}},
      {"\"x,y\",z", ',', true, {"x,y", "z"}},
      {"\"x,y\",z", ',', false, {"\"x", "y\"", "z"}},
      {"Text|txt,text|TEXT", '|', true, {"Text", "txt,text", "TEXT"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(dlg_splitstring(c.text, c.sep, c.quotes), c.pieces) << c.text;
}

TEST(DialogFilters, ParseAndShow) {
  // A label alone carries no restriction, so files without an extension are shown as well.
  DzFileFilter label = dlg_parsefilter("Everything");
  EXPECT_EQ(label.label, "Everything");
  EXPECT_TRUE(dlg_filtershows(label, "/a/b.anything"));
  EXPECT_TRUE(dlg_filtershows(label, "/a/noextension"));

  DzFileFilter text = dlg_parsefilter("Text|txt,text|TEXT");
  EXPECT_EQ(text.label, "Text");
  EXPECT_EQ(text.extensions, (std::vector<std::string>{"txt", "text"}));
  EXPECT_EQ(text.types, std::vector<std::string>{"TEXT"});
  // Case is ignored, and only as many letters are compared as the file's extension has: "te" fits
  // the start of "text", while "texts" is longer than either entry. A dot in a folder name does
  // not begin an extension.
  struct Case {
    const char *path;
    bool shown;
  } cases[] = {
      {"/x/notes.txt", true},    {"/x/NOTES.TXT", true},
      {"/x/notes.te", true},  // compared over the file's own extension
      {"/x/notes.texts", false}, {"/x/notes.png", false},
      {"/x/notes", false},  // no extension and no file type here
      {"/dir.txt/notes", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(dlg_filtershows(text, c.path), c.shown) << c.path;

  DzFileFilter star = dlg_parsefilter("All|*|");
  EXPECT_TRUE(dlg_filtershows(star, "/x/y.z"));
}

// The base class can be used as it is: each request returns false, the same as a dialog that was
// cancelled.
TEST(DialogService, InertBaseCancelsAtOnce) {
  DzDialogService inert;
  std::string reply = "unchanged";
  EXPECT_FALSE(inert.answer("plain", "", "Hello", {"OK"}, reply));
  EXPECT_FALSE(inert.ask("plain", "", "Name?", "Joe", false, reply));
  size_t filter = 0;
  EXPECT_FALSE(inert.choosefile(DzFileRequest(), reply, filter));
  int r = 0, g = 0, b = 0;
  EXPECT_FALSE(inert.choosecolor("", "red", DzColorReader(), r, g, b));
  EXPECT_FALSE(inert.pagesetup());
}

TEST(DialogService, ColorReaderTakesThreeNumbers) {
  DzColorReader reader;
  int r = 0, g = 0, b = 0;
  EXPECT_TRUE(reader.read("255, 0,128", r, g, b));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 128);
  // The refused texts cover a value above 255, too few and too many numbers, a colour name, a
  // negative value and no text.
  for (const char *bad : {"256,0,0", "1,2", "1,2,3,4", "red", "-1,0,0", ""})
    EXPECT_FALSE(reader.read(bad, r, g, b)) << bad;
}
