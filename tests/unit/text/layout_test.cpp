// Line layout with the pinned DejaVu fonts: where lines break (spaces,
// hyphens, words longer than the line, runs of several styles), tabs and
// tab stops, alignment, the first-line indent, fixed line heights and text
// shift. Breaks and widths are checked against FreeType's own advances.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstring>
#include <string>
#include <vector>

#include "interpreter/globals.h"
#include "objects/object.h"
#include "testfield.h"
#include "text/block.h"
#include "text/line.h"
#include "text/paragraph.h"

namespace {

// Advances of DejaVu Sans (or its bold face) at a pixel size straight from
// FreeType, rounded per character as the engine does; no kerning.
struct Advances {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  Advances(const char *file, int size) {
    FT_Init_FreeType(&lib);
    std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
    EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
  }
  ~Advances() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  int32_t of(const std::string &s) const {
    int32_t sum = 0;
    for (unsigned char c : s) {
      FT_Fixed a = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_LIGHT,
                     &a);
      sum += (int32_t)((a + 0x8000) >> 16);
    }
    return sum;
  }
};

// The lines the break rule makes of plain text, from FreeType's widths: a
// word (with the spaces after it, or up to a hyphen inside it) goes on the
// line when its characters up to the spaces fit; the first word of a line
// always does.
std::vector<std::string> referencelines(const Advances &ft,
                                        const std::string &text, int32_t max) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != ' ') {
      j++;
      if (text[j - 1] == '-' && j - 1 > i && text[j - 2] != '-')
        break;
    }
    bool hyphen = j > i && text[j - 1] == '-' && j < text.size() &&
                  text[j] != ' ';
    if (!hyphen)
      while (j < text.size() && text[j] == ' ')
        j++;
    pieces.push_back(text.substr(i, j - i));
    i = j;
  }
  std::vector<std::string> lines;
  std::string line;
  for (const std::string &p : pieces) {
    std::string word = p.substr(0, p.find_last_not_of(' ') + 1);
    if (!line.empty() && ft.of(line) + ft.of(word) > max) {
      lines.push_back(line);
      line.clear();
    }
    line += p;
  }
  lines.push_back(line);
  return lines;
}

std::vector<std::string> linetexts(DzParagraph &p) {
  std::vector<std::string> out;
  DzLine *l = p.getlines();
  do {
    uint16_t i, s;
    l->getindex(i, s);
    out.push_back(std::string(p.gettext() + i, s));
    l = l->next();
  } while (l != p.getlines());
  return out;
}

DzParagraph *laidout(DzTestField &f, const std::string &text) {
  DzParagraph *p = new DzParagraph(&f);
  p->insertstring(DzSlice(text.data(), (uint32_t)text.size()));
  p->open();
  p->flow(f.getfont());
  return p;
}

TEST(LineLayout, BreaksAtSpacesAndHyphensAsFreeTypeWidthsSay) {
  Advances ft("DejaVuSans.ttf", 12);
  struct Case {
    const char *text;
    const char *fits;  // the width of this text is the line width
    int extra;
  } cases[] = {
      {"aaa bbb ccc", "aaa bbb", 0},   // a word that ends at the edge
      {"aaa bbb ccc", "aaa bbb", -1},  // one pixel less
      {"aaa   bbb", "aaa b", 0},       // the spaces stay on the line
      {"the quick brown fox jumps over the lazy dog", "the quick brown", 3},
      {"well-known facts and state-of-the-art work", "well-known f", 0},
      {"abcdefghijklmnopqrstuvwxyz and more", "abcdefgh", 0},  // too long
      {"short abcdefghijklmnopqrstuvwxyz end", "short abcdefgh", 0},
      {"x-ray - a dash", "x-ray -", 0},  // a dash alone is no break
      {"one  two", "o", 0},              // a line narrower than a word
  };
  for (const Case &c : cases) {
    DzTestField f;
    f.width = (uint16_t)(ft.of(c.fits) + c.extra);
    DzParagraph *p = laidout(f, c.text);
    std::vector<std::string> want = referencelines(ft, c.text, f.width);
    EXPECT_EQ(linetexts(*p), want) << c.text << " in " << f.width;
    // Each line is as wide as FreeType's advances of its characters.
    DzLine *l = p->getlines();
    for (const std::string &s : want) {
      EXPECT_EQ(l->width, ft.of(s)) << s;
      l = l->next();
    }
    delete p;
  }
}

TEST(LineLayout, ABreakMovesBackIntoAnEarlierRun) {
  Advances bold("DejaVuSans-Bold.ttf", 12), plain("DejaVuSans.ttf", 12);
  DzTestField f;
  DzParagraph *p = new DzParagraph(&f);
  p->insertstring(DzSlice::fromcstr("hello world"));
  p->setatts(0, 9, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  p->open();
  // "ld" overflows: the bold run is cut before "wor", which starts line 2.
  f.width = (uint16_t)(bold.of("hello wor") + plain.of("l"));
  p->flow(f.getfont());
  EXPECT_EQ(linetexts(*p), (std::vector<std::string>{"hello ", "world"}));
  EXPECT_EQ(p->getlines()->width, bold.of("hello "));
  EXPECT_EQ(p->getlines()->next()->width, bold.of("wor") + plain.of("ld"));
  EXPECT_EQ(p->indextoblock(6)->index, 6);  // the run was split
  // Runs without white space at all overflow the line.
  DzParagraph *q = laidout(f, "abcdefghijklmnopqrstuvwxyz");
  q->setatts(5, 9, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  q->flow(f.getfont());
  EXPECT_EQ(q->countlines(), 1);
  delete q;
  delete p;
}

TEST(LineLayout, TabStops) {
  Advances ft("DejaVuSans.ttf", 12);
  DzTestField f;
  f.width = 1000;
  DzParagraph *p = new DzParagraph(&f);
  p->open();
  DzBlock *b = p->indextoblock(0);
  // Stops 40 and 100: a tab at 10 is 30 wide; at 130 it ends at 160.
  f.tabs = {40, 100};
  EXPECT_EQ(b->gettabwidth(10, p->gettext(), 0), 30);
  EXPECT_EQ(b->gettabwidth(100, p->gettext(), 0), 60);
  EXPECT_EQ(b->gettabwidth(130, p->gettext(), 0), 30);
  // Without stops every 8 spaces.
  f.tabs.clear();
  EXPECT_EQ(b->gettabwidth(0, p->gettext(), 0), 8 * ft.of(" "));
  EXPECT_EQ(b->gettabwidth(1, p->gettext(), 0), 8 * ft.of(" ") - 1);
  delete p;
  // In a paragraph: each tab ends at its stop.
  f.tabs = {60, 150};
  p = laidout(f, "ab\tcd\tef\tg");
  EXPECT_EQ(p->getlines()->getcursorx(3, f.getfont()), 60);
  EXPECT_EQ(p->getlines()->getcursorx(6, f.getfont()), 150);
  EXPECT_EQ(p->getlines()->getcursorx(9, f.getfont()), 240);
  EXPECT_EQ(p->getlines()->width, 240 + ft.of("g"));
  delete p;
  // Columns (vGrid): the first tab ends at the first stop even when the
  // text before it passes it.
  f.tabs = {20, 100};
  f.columns = true;
  p = laidout(f, "wide text here\tx\ty");
  int32_t before = ft.of("wide text here");
  ASSERT_GT(before, 20);
  EXPECT_EQ(p->indextoblock(0)->gettabwidth(before, p->gettext(), 14),
            20 - before);
  EXPECT_EQ(p->indextoblock(0)->gettabwidth(20 + ft.of("x"), p->gettext(), 16),
            100 - 20 - ft.of("x"));
  delete p;
}

TEST(LineLayout, AlignmentIndentAndFixedHeight) {
  Advances ft("DejaVuSans.ttf", 12);
  DzTestField f;
  f.width = 120;
  DzParagraph *p = laidout(f, "centre me please now");
  std::vector<std::string> lines = linetexts(*p);
  ASSERT_GE(lines.size(), 2u);
  int32_t w0 = ft.of(lines[0]);
  EXPECT_EQ(p->getcursorrect(0, DZ_ALIGN_LEFT, 0, f.getfont()).x, 0);
  EXPECT_EQ(p->getcursorrect(0, DZ_ALIGN_CENTER, 0, f.getfont()).x,
            (120 - w0) / 2);
  EXPECT_EQ(p->getcursorrect(0, DZ_ALIGN_RIGHT, 0, f.getfont()).x, 120 - w0);
  // A line's own height: the largest run ascent and descent.
  DzFont *font = f.getfont();
  uint16_t ascent = (uint16_t)(4 * font->ascent / 3 - font->descent);
  EXPECT_EQ(p->getlines()->ascent, ascent);
  EXPECT_EQ(p->getlines()->descent, font->descent);
  EXPECT_EQ(p->getheight(0), lines.size() * (ascent + font->descent));
  // A fixed line height counts instead.
  EXPECT_EQ(p->getheight(20), lines.size() * 20);
  DzRect caret = p->getcursorrect(0, DZ_ALIGN_LEFT, 20, font);
  EXPECT_EQ(caret.y, 1);
  EXPECT_EQ(caret.height, 18);
  uint16_t li, ls;
  p->getlines()->getindex(li, ls);
  caret = p->getcursorrect(ls, DZ_ALIGN_LEFT, 20, font);
  EXPECT_EQ(caret.y, 21);
  int32_t offset = 20;
  DzLine *line = nullptr;
  EXPECT_EQ(p->findline(20, offset, line), 0);
  EXPECT_EQ(line, p->getlines()->next());  // exactly a line's height: the next
  EXPECT_EQ(offset, 0);
  offset = 20 * (int32_t)lines.size();
  line = nullptr;
  EXPECT_EQ(p->findline(20, offset, line), 1);  // below the paragraph
  delete p;
  // A first-line indent of 20 in a 100 pixel line: the first line breaks
  // at 80 pixels of text, the others at 100.
  f.width = 100;
  f.indent = 20;
  std::string text = "aa bb cc dd ee ff gg hh ii jj kk ll";
  p = laidout(f, text);
  std::vector<std::string> got = linetexts(*p);
  std::vector<std::string> first = referencelines(ft, text, 80);
  EXPECT_EQ(got[0], first[0]);
  std::string rest = text.substr(first[0].size());
  std::vector<std::string> others = referencelines(ft, rest, 100);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), others);
  EXPECT_EQ(p->getcursorrect(0, DZ_ALIGN_LEFT, 0, font).x, 20);
  EXPECT_EQ(
      p->getcursorrect((int32_t)first[0].size(), DZ_ALIGN_LEFT, 0, font).x, 0);
  delete p;
  // A text area narrower than its margins lays out in one pixel: every
  // word goes on a line of its own.
  f.indent = 0;
  f.width = 10;
  f.margins = 16;
  p = laidout(f, "one two three");
  EXPECT_EQ(p->countlines(), 3);
  delete p;
}

TEST(LineLayout, TextShiftMovesAscentAndDescent) {
  DzTestField f;
  DzParagraph *p = laidout(f, "shift");
  DzBlock *b = p->blocks();
  DzFont *font = f.getfont();
  int32_t a = 4 * font->ascent / 3 - font->descent, d = font->descent;
  EXPECT_EQ(b->getascent(font), a);
  p->setatts(0, 5, P_RUN_TEXTSHIFT, nullptr, 0, 0, nullptr, nullptr, 3);
  EXPECT_EQ(b->getascent(font), a - 3);
  EXPECT_EQ(b->getdescent(font), d + 3);
  p->setatts(0, 5, P_RUN_TEXTSHIFT, nullptr, 0, 0, nullptr, nullptr, -20);
  EXPECT_EQ(b->getascent(font), a + 20);
  EXPECT_EQ(b->getdescent(font), 0);
  p->flow(font);
  EXPECT_EQ(p->getlines()->ascent, a + 20);
  EXPECT_EQ(p->getlines()->descent, 0);
  delete p;
}

// Two-byte text of a language without spaces breaks right after the
// character that passes the line.
TEST(LineLayout, JapaneseTextBreaksAnywhere) {
  DzTestField f("DejaVu Sans,Japanese", 12, 0x55);
  std::vector<uint16_t> units(12, 0x3042);  // hiragana a
  DzParagraph p(&f);
  p.settext((const char *)units.data(), (uint16_t)(units.size() * 2));
  p.open();
  DzFont *font = f.getfont();
  ASSERT_TRUE(font->unicode);
  int32_t one = font_textwidth(font, p.text, 2);
  ASSERT_GT(one, 0);
  f.width = (uint16_t)(5 * one - 1);
  p.flow(font);
  uint16_t i, s;
  p.getlines()->getindex(i, s);
  EXPECT_EQ(s, 10);  // five characters: the fifth passes and stays
  EXPECT_EQ(p.countlines(), 3);
}

TEST(LineLayout, NoflowAndRelayoutMarks) {
  DzTestField f;
  DzParagraph *p = new DzParagraph(&f);
  p->insertstring(DzSlice::fromcstr("abcd"));
  p->setatts(0, 2, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
  p->setatts(0, 2, P_RUN_TEXTFONT, "", 0, 0, nullptr, nullptr, 0);
  DzBlock *empty = new DzBlock(p);
  empty->prependto(p->blocks());
  p->open();
  p->noflow(f.getfont());
  EXPECT_EQ(p->blocks()->next(), p->blocks());  // one run abcd
  EXPECT_EQ(p->blocks()->size, 4);
  delete p;
  // Typing in the middle of a long paragraph lays out again and marks only
  // the lines whose runs or widths changed.
  f.width = 150;
  std::string text;
  for (int i = 0; i < 30; i++)
    text += "word" + std::to_string(i) + " ";
  p = laidout(f, text);
  int lines = p->countlines();
  ASSERT_GT(lines, 6);
  p->cleardirty();
  DzLine *third = p->getlines()->next()->next();
  uint16_t li, ls;
  third->getindex(li, ls);
  p->focusedindex = (uint16_t)(li + 1);
  p->insertstring(DzSlice::fromcstr("x"));
  p->flow(f.getfont());
  int dirty = 0;
  DzLine *l = p->getlines();
  do {
    dirty += l->dirtywidth != 0;
    l = l->next();
  } while (l != p->getlines());
  EXPECT_LT(dirty, lines - 2);
  EXPECT_EQ(p->getlines()->dirtywidth, 0);  // the lines above stay clean
  EXPECT_NE(third->dirtywidth, 0);
  DzRect r = p->getdirtyrect(DZ_ALIGN_LEFT, 0);
  EXPECT_EQ(r.y, 2 * p->getlines()->getheight());
  delete p;
}

// A paragraph laid out as one line keeps the line's sizes alone; the line
// record is made when asked for and then kept.
TEST(LineLayout, OneLineKeepsItsSizesUntilTheLineIsAskedFor) {
  DzTestField f;
  DzParagraph *p = laidout(f, "one line");
  EXPECT_TRUE(p->single);
  EXPECT_EQ(p->countlines(), 1);
  uint16_t w, a, d;
  p->getmaxsizes(w, a, d);
  EXPECT_GT(w, 0);
  EXPECT_EQ(p->getheight(0), a + d);
  EXPECT_EQ(p->getheight(20), 20);
  EXPECT_EQ(p->getlinebottom(3, 0), 1 + a + d);
  EXPECT_EQ(p->getdirtyrect(DZ_ALIGN_LEFT, 0).height, a + d);  // new
  p->cleardirty();
  EXPECT_EQ(p->getdirtyrect(DZ_ALIGN_LEFT, 0).height, 0);
  // laid out again, it is drawn again: which runs it held is not known
  p->flow(f.getfont());
  EXPECT_TRUE(p->single);
  EXPECT_EQ(p->getdirtyrect(DZ_ALIGN_LEFT, 0).width, w);
  p->cleardirty();
  DzLine *l = p->getlines();
  EXPECT_FALSE(p->single);
  EXPECT_EQ(l->next(), l);
  EXPECT_EQ(l->firstblock, p->blocks());
  EXPECT_EQ(l->lastblock, p->blocks()->prev());
  EXPECT_EQ(l->width, w);
  EXPECT_EQ(l->ascent, a);
  EXPECT_EQ(l->descent, d);
  EXPECT_EQ(l->dirtywidth, 0);
  // a line asked for stays, marked only when it changes
  p->flow(f.getfont());
  EXPECT_EQ(p->getlines(), l);
  EXPECT_EQ(l->dirtywidth, 0);
  p->focusedindex = 3;
  p->insertstring(DzSlice::fromcstr("x"));
  p->flow(f.getfont());
  EXPECT_EQ(p->getlines(), l);
  EXPECT_NE(l->dirtywidth, 0);
  delete p;
  // runs of several styles on one line keep sizes alone too
  p = laidout(f, "plain and bold");
  p->setatts(10, 14, P_RUN_TEXTSTYLE, nullptr, 0, 1, nullptr, nullptr, 0);
  p->flow(f.getfont());
  EXPECT_NE(p->blocks()->next(), p->blocks());
  EXPECT_TRUE(p->single);
  EXPECT_EQ(p->getlines()->lastblock, p->blocks()->prev());
  delete p;
  // lines that wrap keep their records
  f.width = 60;
  p = laidout(f, "several words that wrap");
  EXPECT_FALSE(p->single);
  EXPECT_GT(p->countlines(), 1);
  delete p;
}

// ---- Caret, words and selection ---------------------------------------------

TEST(ParagraphSelection, KeysMoveAndDeleteByCharactersAndWords) {
  DzTestField f;
  DzParagraph *p = laidout(f, "one two   three");
  p->focusedindex = 0;
  EXPECT_EQ(p->movefocus(KA_LEFT_WORD), KA_LEFT_CHAR);
  EXPECT_EQ(p->movefocus(KA_LEFT_CHAR), KA_LEFT_CHAR);
  p->focusedindex = 5;  // inside "two"
  EXPECT_EQ(p->movefocus(KA_RIGHT_WORD), 0);
  EXPECT_EQ(p->focusedindex, 7);  // its end
  EXPECT_EQ(p->movefocus(KA_RIGHT_WORD), 0);
  EXPECT_EQ(p->focusedindex, 15);  // the end of the next word
  EXPECT_EQ(p->movefocus(KA_RIGHT_CHAR), KA_RIGHT_CHAR);
  EXPECT_EQ(p->movefocus(KA_LEFT_WORD), 0);
  EXPECT_EQ(p->focusedindex, 10);
  EXPECT_EQ(p->movefocus(KA_PARAGRAPH_START), 0);
  EXPECT_EQ(p->movefocus(KA_PARAGRAPH_START), KA_PARAGRAPH_START);
  // Deleting the word before a caret that follows "two" and three spaces.
  p->focusedindex = 10;
  DzParagraph *gone = nullptr;
  EXPECT_EQ(p->deletefocus(KA_DELETE_WORD_BACK, gone), 0);
  EXPECT_EQ(std::string(gone->gettext(), gone->gettextsize()), "two   ");
  delete gone;
  EXPECT_EQ(std::string(p->gettext(), p->gettextsize()), "one three");
  p->focusedindex = 0;
  EXPECT_EQ(p->deletefocus(KA_DELETE_CHAR_BACK, gone), -1);
  p->focusedindex = 9;
  EXPECT_EQ(p->deletefocus(KA_DELETE_CHAR_FORWARD, gone), 1);
  delete p;
  // Sentences: back to the start of this one, forward past the next mark.
  p = laidout(f, "One. Two three. Four");
  p->focusedindex = 10;
  EXPECT_EQ(p->movefocus(KA_SENTENCE_BACK), 0);
  EXPECT_EQ(p->focusedindex, 5);
  EXPECT_EQ(p->movefocus(KA_SENTENCE_FORWARD), 0);
  EXPECT_EQ(p->focusedindex, 16);
  p->focusedindex = 0;
  EXPECT_EQ(p->movefocus(KA_SENTENCE_BACK), KA_SENTENCE_BACK);
  delete p;
}

TEST(ParagraphSelection, ClicksWordsAndLinks) {
  Advances ft("DejaVuSans.ttf", 12);
  DzTestField f;
  f.width = 400;
  DzParagraph *p = laidout(f, "a, don't stop");
  DzFont *font = f.getfont();
  // A double-click on the comma selects the comma; on "don't" the word.
  int32_t comma = ft.of("a") + 1;
  p->setfocus(comma, 2, 0, 0, false, true, false, 0, true, true, false, font);
  EXPECT_EQ(p->startindex, 1);
  EXPECT_EQ(p->endindex, 2);
  p->setfocus(ft.of("a, do"), 2, 0, 0, false, true, false, 0, true, true, false,
              font);
  EXPECT_EQ(p->startindex, 3);
  EXPECT_EQ(p->endindex, 8);
  // A double-click whose caret falls just before a space: the word before.
  p->setfocus(ft.of("a, don't") + 1, 2, 0, 0, false, true, false, 0, true, true,
              false, font);
  EXPECT_EQ(p->startindex, 3);
  EXPECT_EQ(p->endindex, 8);
  // locate with words: a space gives an empty range, a comma the comma.
  uint16_t s, e;
  p->locate(ft.of("a, don't") + 1, 2, 0, 0, s, e, font, true, true);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(e, 8);
  p->locate(comma, 2, 0, 0, s, e, font, true, true);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 2);
  // Right of the text: with whole characters nothing, else up to the end.
  p->locate(390, 2, 0, 0, s, e, font, false, true);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  p->locate(390, 2, 0, 0, s, e, font, false, false);
  EXPECT_EQ(e, 13);
  // A link of three runs is one range whichever run is clicked.
  p->setatts(3, 5, P_RUN_TEXTSTYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
  p->setatts(5, 6, P_RUN_TEXTSTYLE, nullptr, 0, 0x4057, nullptr, nullptr, 0);
  p->setatts(6, 8, P_RUN_TEXTSTYLE, nullptr, 0, 0x4155, nullptr, nullptr, 0);
  p->flow(font);
  for (const char *at : {"a, d", "a, don", "a, don'"}) {
    EXPECT_EQ(p->locate(ft.of(at) + 1, 2, 0, 0, s, e, font, true, true), 1)
        << at;
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 8);
  }
  delete p;
  // A click right of a wrapped line puts the caret before the space at
  // which it wrapped.
  f.width = (uint16_t)ft.of("word wo");
  p = laidout(f, "word word");
  ASSERT_EQ(p->countlines(), 2);
  p->setfocus(f.width - 1, 2, 0, 0, false, false, false, 0, true, true, false,
              font);
  EXPECT_EQ(p->focusedindex, 4);
  // The caret of an empty paragraph.
  delete p;
  p = laidout(f, "");
  DzRect caret = p->getcursorrect(-1, DZ_ALIGN_LEFT, 0, font);
  EXPECT_EQ(caret.x, 0);
  EXPECT_EQ(caret.y, 1);
  EXPECT_EQ(caret.width, 1);
  EXPECT_EQ(caret.height, p->getlines()->getheight() - 2);
  delete p;
}

TEST(ParagraphSelection, DragsAndShiftClicks) {
  Advances ft("DejaVuSans.ttf", 12);
  DzTestField f;
  f.width = 400;
  DzFont *font = f.getfont();
  DzParagraph *p = laidout(f, "alpha beta gamma");
  p->setfocus(ft.of("alpha b"), 2, 0, 0, false, false, false, 0, true, true,
              false, font);
  EXPECT_EQ(p->anchorindex, 7);
  // Shift held: a click before the anchor keeps an end beyond it.
  p->setfocus(ft.of("alpha beta ga"), 2, 0, 0, true, false, false, 0, true,
              true, false, font);
  EXPECT_EQ(p->startindex, 7);
  EXPECT_EQ(p->endindex, 13);
  Dzmodifierstate = 1;
  p->setfocus(ft.of("a"), 2, 0, 0, true, false, false, 0, true, true, false,
              font);
  EXPECT_EQ(p->startindex, 1);
  EXPECT_EQ(p->endindex, 13);
  // Without shift (a drag) the end goes back to the anchor.
  Dzmodifierstate = 0;
  p->setfocus(ft.of("a"), 2, 0, 0, true, false, false, 0, true, true, false,
              font);
  EXPECT_EQ(p->startindex, 1);
  EXPECT_EQ(p->endindex, 7);
  // Dragging above the first paragraph selects from its start to the
  // anchor; below the last, from the anchor to its end.
  p->setfocus(5, -3, 0, 0, true, false, false, 0, true, true, false, font);
  EXPECT_EQ(p->startindex, 0);
  EXPECT_EQ(p->endindex, 7);
  EXPECT_TRUE(p->state & PS_FRONT);
  p->state = 0;
  p->setfocus(5, 500, 0, 0, true, false, false, 0, true, true, false, font);
  EXPECT_EQ(p->startindex, 7);
  EXPECT_EQ(p->endindex, 16);
  delete p;
}

}  // namespace
