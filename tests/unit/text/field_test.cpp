// The field's text area and scroll limits, worked out from its rect, border,
// shadow and own scrollbars, and the per-card node's record (a plain-text
// record without terminator, the button's hilite).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/scrollbar.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "platform/streams.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace {

void set(DzField &f, uint16_t which, const char *value) {
  EXPECT_EQ(f.setstringprop(which, DzSlice::fromcstr(value)), ES_NORMAL)
      << which << " " << value;
}

// A field of 10 by 10 with a border of 6: the width keeps 4 pixels more
// than the border takes, the height does not (and is out of range).
TEST(FieldGeometry, TextAreaOfASmallField) {
  struct Case {
    const char *rect;
    const char *border;
    bool shadow;
    uint16_t width, height;
  } cases[] = {
      {"0,0,10,10", "6", false, 2, 0},
      {"0,0,100,50", "2", false, 100, 46},
      {"0,0,100,50", "0", false, 100, 50},
      {"0,0,100,50", "2", true, 96, 42},
  };
  for (const Case &c : cases) {
    DzField f;
    set(f, P_RECTANGLE, c.rect);
    set(f, P_BORDERWIDTH, c.border);
    set(f, P_SHADOW, c.shadow ? "true" : "false");
    EXPECT_EQ(f.textareawidth(), c.width) << c.rect << " " << c.border;
    EXPECT_EQ(f.textareaheight(), c.height) << c.rect << " " << c.border;
  }
}

// The text rect leaves the border and the scrollbar's strip (less the one
// pixel they share) out.
TEST(FieldGeometry, TextRectLeavesTheScrollbarOut) {
  DzField f;
  set(f, P_RECTANGLE, "10,20,210,120");
  DzRect r = f.gettextrect();
  EXPECT_EQ(r.x, 12);
  EXPECT_EQ(r.y, 22);
  EXPECT_EQ(r.width, 196);
  EXPECT_EQ(r.height, 96);
  set(f, P_VSCROLLBAR, "true");
  r = f.gettextrect();
  EXPECT_EQ(r.width, 196 - 20 + 1);
  set(f, P_SCROLLBARWIDTH, "16");
  EXPECT_EQ(f.gettextrect().width, 196 - 16 + 1);
}

// The record a node writes.
std::string saved(DzCardData &node, uint8_t tag) {
  FILE *file = tmpfile();
  DzStream *out = sys_openfile(file);
  EXPECT_EQ(node.save(out, tag), IO_NORMAL);
  fflush(file);
  std::string written((size_t)ftell(file), '\0');
  rewind(file);
  EXPECT_EQ(fread(&written[0], 1, written.size(), file), written.size());
  sys_close(&out);
  return written;
}

// Reads a per-card record from bytes (after its tag) and writes it back
// (or a copy of the node read).
std::string roundtrip(const std::string &bytes, uint16_t ownertype, uint8_t tag,
                      std::string *text = nullptr, bool copy = false) {
  DzStream *in = sys_openmemory(DzSlice(bytes.data(), (uint32_t)bytes.size()));
  DzCardData node;
  EXPECT_EQ(node.load(in, nullptr, ownertype, "2.7"), IO_NORMAL);
  sys_close(&in);
  if (text != nullptr) {
    DzParagraph *ring = node.getparagraphs();
    text->clear();
    DzParagraph *p = ring;
    do {
      if (p != ring)
        *text += '|';
      text->append(p->gettext(), p->gettextsize());
      p = p->next();
    } while (p != ring);
    return std::string();
  }
  if (copy) {
    DzCardData twin(node);
    return saved(twin, tag);
  }
  return saved(node, tag);
}

TEST(CardData, RecordsGoBackAsTheyCame) {
  std::string full(1, '\x80');
  full += std::string("\0\0\x07", 3) + "\xff" + std::string(255, 'x');
  EXPECT_EQ(roundtrip(full, CT_FIELD, TAG_FIELD_CARDDATA),
            std::string(1, (char)TAG_FIELD_CARDDATA) + full);
  std::string text;
  roundtrip(full, CT_FIELD, TAG_FIELD_CARDDATA, &text);
  EXPECT_EQ(text, std::string(255, 'x'));

  // runs of line feeds are one break; empty lines are not kept
  std::string lines = std::string("\x80\0\0\x07\x09", 5) +
                      std::string("\n\na\n\nb\n\n\0", 9);
  roundtrip(lines, CT_FIELD, TAG_FIELD_CARDDATA, &text);
  EXPECT_EQ(text, "a|b");
  EXPECT_EQ(roundtrip(lines, CT_FIELD, TAG_FIELD_CARDDATA),
            std::string(1, (char)TAG_FIELD_CARDDATA) + lines);
  // a copy of a node not yet split writes the same record
  EXPECT_EQ(roundtrip(lines, CT_FIELD, TAG_FIELD_CARDDATA, nullptr, true),
            std::string(1, (char)TAG_FIELD_CARDDATA) + lines);
  EXPECT_EQ(roundtrip(full, CT_FIELD, TAG_FIELD_CARDDATA, nullptr, true),
            std::string(1, (char)TAG_FIELD_CARDDATA) + full);

  std::string empty = std::string("\x80\0\0\x07\x00", 5);
  roundtrip(empty, CT_FIELD, TAG_FIELD_CARDDATA, &text);
  EXPECT_EQ(text, "");

  std::string hilite = std::string("\0\0\x03\xe9\x01", 5);
  EXPECT_EQ(roundtrip(hilite, CT_BUTTON, TAG_BUTTON_CARDDATA),
            std::string(1, (char)TAG_BUTTON_CARDDATA) + hilite);
}

}  // namespace

namespace {

// The own vertical scrollbar follows the text: its range is the text's
// height (less the margins' allowance), its thumb the view and the scroll.
TEST(FieldScrollbars, ThumbFollowsTheTextHeight) {
  DzField f;
  set(f, P_RECTANGLE, "0,0,200,100");
  set(f, P_VSCROLLBAR, "true");
  f.open();
  std::string text;
  for (int i = 1; i <= 40; i++)
    text += "line " + std::to_string(i) + (i < 40 ? "\n" : "");
  f.settext(0, DzSlice(text.data(), (uint32_t)text.size()), false);
  DzScrollbar *sb = static_cast<DzScrollbar *>(f.getscrollbar(true));
  ASSERT_NE(sb, nullptr);
  double pos = -1;
  sb->getthumb(pos);
  EXPECT_EQ(pos, 0);
  f.vscroll(100, false);
  f.resetscrollbars(true);
  sb->getthumb(pos);
  EXPECT_EQ(pos, 100);
  EXPECT_EQ(f.getscrolly(), 100);
  // scrolling past the end stops where the last line shows: 40 lines of
  // the fixed height 18 and the margins 8 and 8, less 12 and the view
  f.vscroll(100000, false);
  f.resetscrollbars(true);
  EXPECT_EQ(f.getscrolly(), 40 * 18 + 16 - 12 - f.gettextrect().height);
  sb->getthumb(pos);
  EXPECT_EQ(pos, f.getscrolly());
  // a short text cannot scroll: the thumb goes back to the top
  f.settext(0, DzSlice::fromcstr("short"), false);
  EXPECT_EQ(f.getscrolly(), 0);
  sb->getthumb(pos);
  EXPECT_EQ(pos, 0);
  f.close();
}

}  // namespace
