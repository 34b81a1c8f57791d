// The platform's styled text: the byte layout of the style record written
// for a run of paragraphs, the record read back into runs, and the
// platform's plain text and styles read through the clipboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/softdisplay.h"
#include "interpreter/valueholder.h"
#include "objects/clipboard.h"
#include "testfield.h"
#include "text/block.h"
#include "text/fontids.h"
#include "text/paragraph.h"
#include "text/styledtext.h"

namespace {

DzParagraph *para(DzParagraphOwner *owner, const char *text) {
  DzParagraph *p = new DzParagraph(owner);
  size_t n = strlen(text);
  p->settext(text, (uint16_t)n);
  return p;
}

void freering(DzParagraph *ring) {
  while (ring != nullptr)
    delete ring->remove(ring);
}

uint32_t u32(const std::string &s, size_t at) {
  const uint8_t *b = (const uint8_t *)s.data() + at;
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 |
         b[3];
}
uint16_t u16(const std::string &s, size_t at) {
  const uint8_t *b = (const uint8_t *)s.data() + at;
  return (uint16_t)(b[0] << 8 | b[1]);
}

// "ab" plain, "cd" bold and underlined in red; then "ef" in Courier 18.
DzParagraph *sample(DzTestField &f) {
  DzParagraph *ring = nullptr;
  DzParagraph *p = para(&f, "abcd");
  p->setatts(2, 4, P_RUN_TEXTSTYLE, nullptr, 0, 0x1057, nullptr, nullptr, 0);
  DzColor red = DzTestField::rgb(255, 0, 0);
  p->setatts(2, 4, P_RUN_FORECOLOR, nullptr, 0, 0, &red, nullptr, 0);
  p->appendto(ring);
  DzParagraph *q = para(&f, "ef");
  q->setatts(0, 2, P_RUN_TEXTFONT, "Courier", 0, 0, nullptr, nullptr, 0);
  q->setatts(0, 2, P_RUN_TEXTSIZE, nullptr, 18, 0, nullptr, nullptr, 0);
  q->appendto(ring);
  return ring;
}

TEST(StylRecord, ElementsOfTheRuns) {
  DzTestField f("Helvetica", 12);
  DzParagraph *ring = sample(f);
  std::string r;
  styl_export(&f, ring, ring->prev(), false, r);
  ASSERT_EQ(r.size(), 2u + 3u * 20u);
  EXPECT_EQ(u16(r, 0), 3);
  // starts in the plain text "abcd\nef"
  EXPECT_EQ(u32(r, 2), 0u);
  EXPECT_EQ(u32(r, 22), 2u);
  EXPECT_EQ(u32(r, 42), 5u);
  // families, face bits (bold 1 + underline 4), pad, sizes
  EXPECT_EQ(u16(r, 2 + 8), 21);
  EXPECT_EQ((uint8_t)r[2 + 10], 0);
  EXPECT_EQ((uint8_t)r[22 + 10], 1 | 4);
  EXPECT_EQ((uint8_t)r[22 + 11], 0);
  EXPECT_EQ(u16(r, 42 + 8), 22);
  EXPECT_EQ(u16(r, 2 + 12), 12);
  EXPECT_EQ(u16(r, 42 + 12), 18);
  // colours: black where the run has none, red
  EXPECT_EQ(u16(r, 2 + 14), 0);
  EXPECT_EQ(u16(r, 22 + 14), 0xffff);
  EXPECT_EQ(u16(r, 22 + 16), 0);
  // the line height is ascent + descent of the run's font
  EXPECT_GT(u16(r, 42 + 6), 0);
  EXPECT_GT(u16(r, 42 + 4), u16(r, 42 + 6));
  // with two-byte text every offset doubles
  std::string w;
  styl_export(&f, ring, ring->prev(), true, w);
  EXPECT_EQ(u32(w, 22), 4u);
  EXPECT_EQ(u32(w, 42), 10u);
  // the paragraphs are closed again
  EXPECT_EQ(ring->opened, 0);
  freering(ring);
}

TEST(StylRecord, ReadBackIntoRuns) {
  DzTestField f("Helvetica", 12);
  DzParagraph *ring = sample(f);
  std::string r;
  styl_export(&f, ring, ring->prev(), false, r);
  freering(ring);
  const char plain[] = "abcd\nef";
  ring = styl_import(&f, DzSlice(plain, 7),
                     DzSlice(r.data(), (uint32_t)r.size()), false);
  ASSERT_NE(ring, nullptr);
  ASSERT_EQ(ring->next()->next(), ring);
  std::string again;
  styl_export(&f, ring, ring->prev(), false, again);
  EXPECT_EQ(again, r);
  const char *name;
  uint16_t size, style;
  DzBlock *b = ring->indextoblock(2);
  ASSERT_TRUE(b->getfontattrs(name, size, style));
  EXPECT_EQ(style, 0x1057);
  DzColor c;
  ASSERT_TRUE(b->getforecolor(c));
  EXPECT_EQ(c.red, 0xffff);
  EXPECT_FALSE(ring->indextoblock(0)->getforecolor(c));
  ASSERT_TRUE(ring->next()->indextoblock(0)->getfontattrs(name, size, style));
  EXPECT_STREQ(name, "Courier");
  EXPECT_EQ(size, 18);
  freering(ring);
}

// One element: start, family, face, size.
std::string element(uint32_t start, uint16_t family, uint8_t face,
                    uint16_t size) {
  std::string e(20, '\0');
  e[0] = (char)(start >> 24);
  e[1] = (char)(start >> 16);
  e[2] = (char)(start >> 8);
  e[3] = (char)start;
  e[8] = (char)(family >> 8);
  e[9] = (char)family;
  e[10] = (char)face;
  e[12] = (char)(size >> 8);
  e[13] = (char)size;
  return e;
}

TEST(StylRecord, FacesAndBadRecords) {
  DzTestField f("Helvetica", 12);
  // italic, condense, extend, outline and shadow (nothing), over "aa bb
  // cc dd ee"; a sixth element is announced but missing
  std::string r;
  r += '\0';
  r += '\6';
  r += element(0, 21, 2, 12) + element(3, 21, 32, 12) + element(6, 21, 64, 12) +
       element(9, 21, 8 | 16, 12) + element(12, 0xffff, 0, 12);
  const char plain[] = "aa bb cc dd ee";
  DzParagraph *ring = styl_import(&f, DzSlice(plain, 14),
                                  DzSlice(r.data(), (uint32_t)r.size()), false);
  const uint16_t want[] = {0x155, 0x35, 0x75, 0x55, 0x55};
  for (int i = 0; i < 5; i++) {
    const char *name = nullptr;
    uint16_t size = 0, style = 0x55;
    ring->indextoblock((uint16_t)(i * 3))->getfontattrs(name, size, style);
    EXPECT_EQ(style, want[i]) << "element " << i;
  }
  freering(ring);
  // a record cut inside its count, runs out of order, a start far past the
  // text: the text is read all the same
  for (const std::string &bad :
       {std::string("\1", 1), element(0, 21, 1, 12),
        std::string("\0\3", 2) + element(5, 21, 1, 12) + element(1, 21, 2, 12) +
            element(70000, 21, 4, 12)}) {
    ring = styl_import(&f, DzSlice(plain, 14),
                       DzSlice(bad.data(), (uint32_t)bad.size()), false);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->gettextsize(), 14);
    freering(ring);
  }
}

TEST(StylRecord, PlatformTextWithStylesThroughTheClipboard) {
  DzSoftDisplay display;
  display.open();
  DzDisplay *saved = Dzscreen;
  Dzscreen = &display;
  Dzclipboarddata.clearentries();
  std::string r;
  r += '\0';
  r += '\2';
  r += element(0, 21, 0, 12) + element(6, 21, 1, 12);
  display.writeclipboarddata(CB_TEXT, DzSlice("plain bold", 10), false);
  display.writeclipboarddata(CB_STYLED, DzSlice(r.data(), (uint32_t)r.size()),
                             false);
  DzValueHolder vh;
  ASSERT_TRUE(Dzclipboarddata.getdata(CB_HTML, vh));
  std::string html(vh.text.ptr, vh.text.len);
  EXPECT_NE(html.find("plain <b>bold</b>"), std::string::npos) << html;
  ASSERT_TRUE(Dzclipboarddata.getdata(CB_RTF, vh));
  std::string rtf(vh.text.ptr, vh.text.len);
  EXPECT_NE(rtf.find("\\b bold"), std::string::npos) << rtf;
  // the platform's own type is taken unchanged
  ASSERT_TRUE(Dzclipboarddata.getdata(CB_TEXT, vh));
  EXPECT_EQ(std::string(vh.text.ptr, vh.text.len), "plain bold");
  Dzscreen = saved;
  display.close(true);
}

}  // namespace
