// The field a paragraph asks in the text tests: a font table over the
// fonts of the tests' fontconfig file (DejaVu only), a layout width, tab
// stops, margins, an indent and colours that each test sets.
#ifndef DZ_TESTS_UNIT_TEXT_TESTFIELD_H
#define DZ_TESTS_UNIT_TEXT_TESTFIELD_H

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "objects/fonts.h"
#include "text/paragraphowner.h"

// Answers a paragraph's questions about fonts, colours, tabs and widths from public members, so a
// test sets a member and the next call sees it. Entry 0 of the font table is the field's own font,
// made by the constructor; addfont appends further entries, and runs refer to them by index.
// getfontentry turns such an index back into a name, size, style and loaded font through fontof.
class DzTestField : public DzParagraphOwner {
public:
  struct Entry {
    std::string name;
    uint16_t size;
    uint16_t style;
  };
  DzFontList fonts;
  // Runs keep the name pointers that getfontentry hands out, and push_back on a deque leaves
  // existing elements where they are.
  std::deque<Entry> table;  // the stack's font table (names never move)
  uint16_t width = 200;
  uint16_t margins = 0;
  uint16_t leftmargin = 0;
  int16_t indent = 0;
  std::vector<uint16_t> tabs;
  bool columns = false;
  DzColor colours[4];

  explicit DzTestField(const char *name = "DejaVu Sans", uint16_t size = 12,
                       uint16_t style = 0x55) {
    table.push_back({name, size, style});
    colours[0] = rgb(0, 0, 0);
    colours[1] = rgb(255, 255, 255);
    colours[2] = rgb(255, 214, 120);
    colours[3] = rgb(0, 0, 0);
  }

  // The factor 257 spreads a byte over 16 bits with exact ends: 0 stays 0 and 255 becomes 65535.
  static DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
    DzColor c;
    c.red = (uint16_t)(r * 257);
    c.green = (uint16_t)(g * 257);
    c.blue = (uint16_t)(b * 257);
    c.flags = DZ_COLOR_RGB;
    return c;
  }

  // The loaded font of an entry.
  DzFont *fontof(uint16_t index) {
    // An index past the table falls back to the field's own entry.
    Entry &e = table[index < table.size() ? index : 0];
    uint16_t s = e.size;
    return fonts.getfont(DzSlice(e.name.data(), (uint32_t)e.name.size()), s,
                         e.style);
  }

  void getfontattrs(const char *&name, uint16_t &size,
                    uint16_t &style) override {
    name = table[0].name.c_str();
    size = table[0].size;
    style = table[0].style;
  }
  DzFont *getfont() override { return fontof(0); }
  uint16_t addfont(const char *name, uint16_t size, uint16_t style) override {
    // Names match without regard to case, so "courier" finds an existing "Courier" of the same
    // size and style.
    for (size_t i = 0; i < table.size(); i++)
      if (strcasecmp(table[i].name.c_str(), name) == 0 &&
          table[i].size == size && table[i].style == style)
        return (uint16_t)i;
    table.push_back({name, size, style});
    return (uint16_t)(table.size() - 1);
  }
  void getfontentry(uint16_t index, const char *&name, uint16_t &size,
                    uint16_t &style, DzFont *&font) override {
    Entry &e = table[index < table.size() ? index : 0];
    name = e.name.c_str();
    size = e.size;
    style = e.style;
    font = fontof(index);
  }
  void getcolor(uint16_t slot, DzColor &c) override {
    c = colours[slot < 4 ? slot : 0];
  }
  uint16_t textareawidth() override { return width; }
  uint16_t getmarginwidth() override { return margins; }
  uint16_t getleftmargin() override { return leftmargin; }
  int16_t getfirstindent() override { return indent; }
  void gettabs(const uint16_t *&t, uint16_t &count, bool &cols) override {
    // With no stops set, the null pointer and zero count make a run use its default stops.
    t = tabs.empty() ? nullptr : tabs.data();
    count = (uint16_t)tabs.size();
    cols = columns;
  }
};

#endif
