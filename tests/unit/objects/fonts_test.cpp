// Fonts: families and their substitutes, the classic metrics, the width
// table, and text widths that agree with FreeType's own advances. The
// tests run with the project's fontconfig file, which offers only DejaVu.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/globals.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/dispatch.h"
#include "objects/fonts.h"
#include "objects/stack.h"

namespace {

const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";

DzSlice slice(const char *s) { return DzSlice::fromcstr(s); }

// FreeType's advance of each character added, hinted as the engine hints
// and rounded to whole pixels; no kerning.
int32_t freetypewidth(const std::string &file, int size,
                      const std::u32string &text) {
  FT_Library lib;
  FT_Face face;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, (dejavu + file).c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, size);
  int32_t sum = 0;
  for (char32_t c : text) {
    FT_Fixed advance = 0;
    FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_LIGHT,
                   &advance);
    sum += (int32_t)((advance + 0x8000) >> 16);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return sum;
}

TEST(Fonts, MissingFamiliesTakeTheirSubstitutes) {
  struct Case {
    const char *name, *family;
  } cases[] = {
      {"DejaVu Serif", "DejaVu Serif"},
      {"dejavu sans mono", "dejavu sans mono"},
      {"Helvetica", "sans-serif"},  // through Geneva
      {"helvetica", "sans-serif"},
      {"New Century Schoolbook", "serif"},  // through Times
      {"Times", "serif"},
      {"Courier", "monospace"},
      {"terminal", "monospace"},  // through Courier
      {"System", "sans-serif"},   // through Charcoal
      {"NoSuchFont", ""},         // the default face
  };
  for (const Case &c : cases)
    EXPECT_EQ(font_family(c.name), c.family) << c.name;
}

TEST(Fonts, EachNameSizeAndStyleLoadsOnce) {
  DzFontList fonts;
  uint16_t size = 12;
  DzFont *a = fonts.getfont(slice("Helvetica"), size, 0x55);
  DzFont *b = fonts.getfont(slice("HELVETICA"), size, 0x55);
  EXPECT_EQ(a, b);
  uint16_t bold = 12;
  DzFont *c = fonts.getfont(slice("helvetica"), bold, 0x57);
  EXPECT_NE(a, c);
  EXPECT_EQ(c->style, FONT_BOLD);
  EXPECT_EQ(a->fontid, c->fontid);  // one family
  uint16_t any = 0;
  EXPECT_EQ(fonts.getfont(slice("helvetica"), any, 0), a);
  EXPECT_EQ(any, 12);
  uint16_t s = 12;
  EXPECT_NE(fonts.getfont(slice("Times"), s, 0x55)->fontid, a->fontid);
  // Style words: italic or oblique, weight above 5, width off 0x50.
  struct Style {
    uint16_t word, face;
  } styles[] = {{0x155, FONT_ITALIC},
                {0x255, FONT_ITALIC},
                {0x159, FONT_ITALIC | FONT_BOLD},
                {0x35, FONT_CONDENSE},
                {0x75, FONT_EXTEND}};
  for (const Style &st : styles) {
    uint16_t z = 10;
    EXPECT_EQ(fonts.getfont(slice("Times"), z, st.word)->style, st.face)
        << st.word;
  }
}

TEST(Fonts, MetricsOfTheClassicPen) {
  DzFontList fonts;
  // Ascent one short of the size, plus one because DejaVu's own lines
  // need more than the size; descent size * 2 / 14 + 1.
  struct Case {
    uint16_t size;
    int32_t ascent, descent;
  } cases[] = {{9, 9, 2}, {12, 12, 2}, {14, 14, 3}, {24, 24, 4}};
  for (const Case &c : cases) {
    uint16_t size = c.size;
    DzFont *f = fonts.getfont(slice("Geneva"), size, 0x55);
    EXPECT_EQ(f->size, c.size);
    EXPECT_EQ(f->ascent, c.ascent) << c.size;
    EXPECT_EQ(f->descent, c.descent) << c.size;
    EXPECT_FALSE(f->unicode);
  }
}

TEST(Fonts, TextWidthIsFreeTypesAdvanceSum) {
  DzFontList fonts;
  struct Case {
    const char *name;
    uint16_t size, style;
    const char *file;
  } cases[] = {{"Helvetica", 9, 0x55, "DejaVuSans.ttf"},
               {"Helvetica", 12, 0x55, "DejaVuSans.ttf"},
               {"Times", 18, 0x58, "DejaVuSerif-Bold.ttf"},
               {"Courier", 24, 0x55, "DejaVuSansMono.ttf"}};
  const char *texts[] = {"Hello, world", "AVAWAY To. Wa", "iiii mmmm 0123",
                         "The quick brown fox jumps over the lazy dog"};
  for (const Case &c : cases)
    for (const char *t : texts) {
      uint16_t size = c.size;
      DzFont *f = fonts.getfont(slice(c.name), size, c.style);
      std::u32string u(t, t + strlen(t));
      EXPECT_EQ(font_textwidth(f, t, (uint32_t)strlen(t)),
                freetypewidth(c.file, c.size, u))
          << c.name << " " << c.size << " " << t;
    }
  // No kerning: a pair is as wide as its two characters.
  uint16_t size = 24;
  DzFont *f = fonts.getfont(slice("Helvetica"), size, 0x55);
  EXPECT_EQ(font_textwidth(f, "AV", 2),
            font_textwidth(f, "A", 1) + font_textwidth(f, "V", 1));
  // Mac OS Roman 0xA5 is the bullet, U+2022.
  EXPECT_EQ(f->widths[0xa5], freetypewidth("DejaVuSans.ttf", 24, U"\u2022"));
  EXPECT_EQ(font_textwidth(f, "\xa5\xa5", 2), 2 * f->widths[0xa5]);
  EXPECT_EQ(f->widths['\t'], 0);
  EXPECT_EQ(font_textwidth(f, "", 0), 0);
}

TEST(Fonts, HugeSizesMeasureWithoutHugeGlyphs) {
  DzFontList fonts;
  uint16_t size = 3000;
  DzFont *f = fonts.getfont(slice("Helvetica"), size, 0x55);
  EXPECT_TRUE(f->wide);  // widths above 255: measured by the advances
  EXPECT_EQ(font_textwidth(f, "AB", 2),
            freetypewidth("DejaVuSans.ttf", 3000, U"AB"));
  const DzGlyph *a = font_glyph(f, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->coverage.empty());
  EXPECT_GT(a->advance, 255);
  EXPECT_FALSE(font_glyph(f, '.')->coverage.empty());  // small enough
}

TEST(Fonts, LanguageMakesAUnicodeFontMeasuredByItsGlyphs) {
  DzFontList fonts;
  uint16_t size = 16;
  DzFont *f = fonts.getfont(slice("Helvetica,Russian"), size, 0x55);
  EXPECT_TRUE(f->unicode);
  EXPECT_EQ(f->language, 7);
  EXPECT_EQ(f->widths['A'], 0);  // no width table
  // UTF-16 in host order, with a surrogate pair (a character DejaVu
  // lacks: its .notdef box) and an odd byte at the end.
  std::u16string text = u"Привет, Ωμέγα \U0001F600";
  std::string bytes((const char *)text.data(), text.size() * 2);
  std::u32string cps = U"Привет, Ωμέγα \U0001F600";
  EXPECT_EQ(font_textwidth(f, bytes.data(), (uint32_t)bytes.size()),
            freetypewidth("DejaVuSans.ttf", 16, cps));
  EXPECT_EQ(font_textwidth(f, bytes.data(), (uint32_t)bytes.size() + 1),
            font_textwidth(f, bytes.data(), (uint32_t)bytes.size()));
  uint32_t at = (uint32_t)bytes.size() - 4;
  EXPECT_EQ(font_nextchar(f, bytes.data(), (uint32_t)bytes.size(), &at),
            0x1F600u);
  EXPECT_EQ(at, bytes.size());
}

TEST(Fonts, FontListsOfTheFunctions) {
  DzFontList fonts;
  DzValueHolder vh;
  fonts.getfontnames(vh);
  EXPECT_EQ(util_holder_text(vh),
            "DejaVu Sans\nDejaVu Sans Mono\nDejaVu Serif");
  fonts.getfontsizes("NoSuchFont", vh);
  EXPECT_EQ(util_holder_text(vh), "");
  fonts.getfontsizes("Helvetica", vh);
  std::string sizes = util_holder_text(vh);
  EXPECT_EQ(sizes.substr(0, 5), "6\n7\n8");
  EXPECT_EQ(sizes.substr(sizes.size() - 3), "\n72");
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), '\n'), 66);
}

// A stack's font table loads its fonts through the root object once; an
// object with text attributes of its own takes its entry's font, others
// the default font (helvetica 14 plain).
TEST(Fonts, ObjectsTakeTheirFontsFromTheStackTable) {
  dz_reset_globals();
  DzStack stack;
  EXPECT_EQ(stack.getfont(0), nullptr);  // no root object yet
  Dzdispatcher = new DzDispatch;
  uint16_t index = stack.addfont("Times", 18, 0x58);
  DzFont *times = stack.getfont(index);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->size, 18);
  EXPECT_EQ(times->style, FONT_BOLD);
  EXPECT_EQ(stack.getfont(index), times);
  uint16_t size = 18;
  EXPECT_EQ(Dzdispatcher->loadfont(DzSlice::fromcstr("times"), size, 0x58),
            times);
  DzFont *standard = stack.getfont(7);
  EXPECT_EQ(standard->size, 14);
  EXPECT_EQ(standard->style, 0);
  EXPECT_EQ(stack.getfont(), standard);
  ASSERT_EQ(index, 0);  // the index a new object's font starts at
  stack.setflag(true, F_FONT);
  EXPECT_EQ(stack.getfont(), times);
  dz_reset_globals();
}

}  // namespace
