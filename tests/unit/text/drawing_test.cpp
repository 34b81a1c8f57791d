// Paragraphs drawn into the soft display's window: styles, colours, a
// link, a two-byte run, a tab, a selection over two lines, a found box and
// a caret, compared with reviewed pictures in tests/data/text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../graphics/pngdump.h"
#include "graphics/softdisplay.h"
#include "testfield.h"
#include "text/block.h"
#include "text/line.h"
#include "text/paragraph.h"

namespace {

// Builds a paragraph from pieces of one-byte text and pieces of UTF-16
// text (given as code points), the two-byte pieces in a Unicode font.
struct Piece {
  // Non-null marks a one-byte piece and wide is then ignored; null makes build() take wide
  // instead.
  const char *roman;
  std::vector<uint16_t> wide;
};

// Joins all pieces into one byte string and notes where the two-byte ones lie. The fonts follow
// after settext, because setatts addresses the text by byte range. The caller lays the paragraph
// out and deletes it.
DzParagraph *build(DzTestField &f, const std::vector<Piece> &pieces) {
  std::string bytes;
  std::vector<std::pair<uint16_t, uint16_t>> widebytes;
  for (const Piece &p : pieces) {
    if (p.roman)
      bytes += p.roman;
    else {
      // Offsets count bytes, not characters: four Greek letters starting at byte n give the range
      // n to n + 8.
      uint16_t at = (uint16_t)bytes.size();
      bytes.append((const char *)p.wide.data(), p.wide.size() * 2);
      widebytes.push_back({at, (uint16_t)bytes.size()});
    }
  }
  DzParagraph *p = new DzParagraph(&f);
  p->settext(bytes.data(), (uint16_t)bytes.size());
  for (auto [a, b] : widebytes)
    p->setatts(a, b, P_RUN_TEXTFONT, "DejaVu Sans,Unicode", 0, 0, nullptr,
               nullptr, 0);
  return p;
}

// The byte range of a piece of one-byte text in the paragraph.
std::pair<uint16_t, uint16_t> find(DzParagraph *p, const char *what) {
  // Built with the explicit size, since two-byte text may hold zero bytes that would end a C
  // string. The first match counts, so a word that is looked up should be unique in the text.
  std::string text(p->gettext(), p->gettextsize());
  size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return {(uint16_t)at, (uint16_t)(at + strlen(what))};
}

// Takes the complete style word, not a single flag: 0x155 is the field's 0x55 plus the italic bit
// 0x100, and 0x57 changes the weight digit from 5 (medium) to 7 (bold).
void style(DzParagraph *p, const char *what, uint16_t s) {
  auto [a, b] = find(p, what);
  p->setatts(a, b, P_RUN_TEXTSTYLE, nullptr, 0, s, nullptr, nullptr, 0);
}

void colour(DzParagraph *p, const char *what, uint16_t property,
            const DzColor &c) {
  auto [a, b] = find(p, what);
  p->setatts(a, b, property, nullptr, 0, 0, &c, nullptr, 0);
}

// A window of the soft display, white, with a context to draw into.
struct Canvas {
  DzSoftDisplay display;
  DzDrawable *window = nullptr;
  DzDrawContext *context = nullptr;
  Canvas(uint16_t w, uint16_t h) {
    display.open();
    window = display.createwindow(DzRect{0, 0, w, h}, 1, "text");
    display.openwindow(window, false);
    context = display.createcontext(window, false);
    context->setforeground(DzTestField::rgb(255, 255, 255));
    context->fillrect(DzRect{0, 0, w, h});
  }
  // Context and window go back while the display still exists; as a member it is destroyed only
  // after this body has run.
  ~Canvas() {
    display.freecontext(context);
    display.destroywindow(window);
  }
  // Compares the whole window, so a test calls it once, after its last drawing. A failed ASSERT_NE
  // leaves this method only, not the calling test.
  void compare(const char *name) {
    DzBitmap *shot = display.snapshot(DzRect{}, display.getdrawableid(window),
                                      "");
    ASSERT_NE(shot, nullptr);
    std::string golden = std::string(DZ_TEST_DATA) + "/text/" + name + ".png";
    int bad = testpng_compareargb(golden, name, (const uint32_t *)shot->data,
                                  shot->width, shot->height,
                                  (int)shot->bytesperrow);
    EXPECT_EQ(bad, 0) << "review " << testpng_folder() << "/" << name
                      << "-got.png against " << golden;
    display.destroyimage(shot);
  }
};

// Draws a paragraph with the field's font and colours at (x, y); answers
// its height.
int32_t drawparagraph(DzTestField &f, DzDrawContext *c, DzParagraph *p,
                      int32_t x, int32_t y, uint16_t alignment,
                      uint16_t found0 = 0, uint16_t found1 = 0) {
  const char *name;
  uint16_t size, st;
  f.getfontattrs(name, size, st);
  DzFont *font = f.getfont();
  c->setfont(name, size, st, font);
  c->setforeground(f.colours[DZ_SLOT_FORE]);
  // The paragraph must be open and flowed by now. Equal found0 and found1, as by default, give an
  // empty found range.
  p->draw(c, x, y, alignment, 0, 0, found0, found1, 0, 0, 0, 0, x, f.width,
          name, size, st, font);
  // Zero asks for the lines' own heights instead of a fixed line height.
  return p->getheight(0);
}

TEST(TextDrawing, StyledParagraphWithSelectionAndCaret) {
  DzTestField f("DejaVu Sans", 14, 0x55);
  f.width = 340;
  // With x at 10, a width of 340 leaves 10 pixels free on either side of the 360 pixel canvas.
  f.tabs = {250};
  Canvas canvas(360, 200);
  DzParagraph *p = build(
      f, {{"Plain, bold, italic, underlined and struck words; red on "
           "yellow, a link, boxed, up",
           {}},
          {"shifted", {}},
          {" and Greek ", {}},
          {nullptr, {0x3b1, 0x3bb, 0x3c6, 0x3b1}},
          {" or Cyrillic ", {}},
          {nullptr, {0x434, 0x430}},
          {"; a tab\tthen a column.", {}}});
  style(p, "bold", 0x57);
  style(p, "italic", 0x155);
  style(p, "underlined", 0x1055);
  style(p, "struck", 0x2055);
  colour(p, "red", P_RUN_FORECOLOR, DzTestField::rgb(200, 0, 0));
  // This range contains "red" from the line above, so that word has both a text colour and a
  // background.
  colour(p, "red on yellow", P_RUN_BACKCOLOR, DzTestField::rgb(255, 240, 60));
  style(p, "a link", 0x4055);
  style(p, "boxed", 0x455);
  auto [s0, s1] = find(p, "shifted");
  // A negative shift raises the run and adds to its ascent, so it can make its line taller.
  p->setatts(s0, s1, P_RUN_TEXTSHIFT, nullptr, 0, 0, nullptr, nullptr, -4);
  // Styles, fonts and shift are set before flow, since they change the widths and heights the
  // lines are made from.
  p->open();
  p->flow(f.getfont());
  // A selection from "italic" into the next line.
  auto [i0, i1] = find(p, "italic");
  auto [y0, y1] = find(p, "yellow");
  p->setselectionindex(i0, y1, false, false);
  // y becomes the bottom edge of the first paragraph; the second starts 6 pixels below it.
  int32_t y = 8 + drawparagraph(f, canvas.context, p, 10, 8, DZ_ALIGN_LEFT);
  // A second paragraph with the caret after "caret" and a found box.
  DzParagraph *q = build(
      f, {{"The caret stands here, a found word is boxed.", {}}});
  q->open();
  q->flow(f.getfont());
  auto [c0, c1] = find(q, "caret");
  q->focusedindex = c1;
  auto [w0, w1] = find(q, "found");
  drawparagraph(f, canvas.context, q, 10, y + 6, DZ_ALIGN_LEFT, w0, w1);
  DzRect caret = q->getcursorrect(-1, DZ_ALIGN_LEFT, 0, f.getfont());
  // The caret's rect is relative to the paragraph, so it is moved by the same 10 and y + 6 at
  // which q was drawn.
  caret.x = (int16_t)(caret.x + 10);
  caret.y = (int16_t)(caret.y + y + 6);
  canvas.context->setforeground(f.colours[DZ_SLOT_FORE]);
  canvas.context->fillrect(caret);
  canvas.compare("paragraph-styles");
  delete q;
  delete p;
}

TEST(TextDrawing, AlignmentIndentAndTabColumns) {
  DzTestField f("DejaVu Serif", 13, 0x55);
  f.width = 300;
  Canvas canvas(320, 230);
  const char *text = "A paragraph of a few words that wraps onto a second "
                     "line and a third.";
  int32_t y = 4;
  for (uint16_t alignment : {DZ_ALIGN_LEFT, DZ_ALIGN_CENTER, DZ_ALIGN_RIGHT}) {
    // The indent narrows the first line, so it has to be set before flow.
    f.indent = alignment == DZ_ALIGN_LEFT ? 24 : 0;
    DzParagraph *p = build(f, {{text, {}}});
    p->open();
    p->flow(f.getfont());
    y += drawparagraph(f, canvas.context, p, 10, y, alignment) + 6;
    delete p;
  }
  f.indent = 0;
  f.tabs = {70, 150};
  // In column mode the first tab ends at stop 70 even if the text before it is wider, so the
  // second cell of the long row still starts there.
  f.columns = true;
  for (const char *row : {"Name\tSize\tKind", "alpha\t12\tfile",
                          "a much longer name\t7\tfolder"}) {
    DzParagraph *p = build(f, {{row, {}}});
    p->open();
    p->flow(f.getfont());
    // Rows follow each other without the gap of 6 used above; the three aligned paragraphs and
    // three rows share one picture.
    y += drawparagraph(f, canvas.context, p, 10, y, DZ_ALIGN_LEFT);
    delete p;
  }
  canvas.compare("paragraph-alignment");
}

}  // namespace
