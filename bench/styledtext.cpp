// The styled-text benchmark's engine side: builds paragraphs of styled text
// (a style run every three words: bold, italic, coloured, plain), lays
// them out into lines 600 pixels wide in DejaVu Sans 12 and draws them into
// a 1024 x 768 surface, then edits the middle paragraph again and again:
// each edit inserts or deletes a character, lays that paragraph out again
// and draws only its changed lines. Prints, on one line, the paragraphs,
// the bytes, the time to lay out and to draw everything (ms) and the time
// per edit (us); an edit's time must not grow with the text.
//   dz_textbench [paragraphs [edits]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "graphics/quickdrawcontext.h"
#include "objects/fonts.h"
#include "text/block.h"
#include "text/line.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"

namespace {

DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  DzColor c;
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

// The field of the benchmark: one font table over DejaVu.
class BenchField : public DzParagraphOwner {
public:
  struct Entry {
    std::string name;
    uint16_t size, style;
    DzFont *font;
  };
  DzFontList fonts;
  std::deque<Entry> table;
  BenchField() { addfont("DejaVu Sans", 12, 0x55); }
  void getfontattrs(const char *&name, uint16_t &size,
                    uint16_t &style) override {
    name = table[0].name.c_str();
    size = table[0].size;
    style = table[0].style;
  }
  DzFont *getfont() override { return table[0].font; }
  uint16_t addfont(const char *name, uint16_t size, uint16_t style) override {
    for (size_t i = 0; i < table.size(); i++)
      if (table[i].name == name && table[i].size == size &&
          table[i].style == style)
        return (uint16_t)i;
    uint16_t s = size;
    DzFont *f = fonts.getfont(DzSlice::fromcstr(name), s, style);
    table.push_back({name, size, style, f});
    return (uint16_t)(table.size() - 1);
  }
  void getfontentry(uint16_t index, const char *&name, uint16_t &size,
                    uint16_t &style, DzFont *&font) override {
    Entry &e = table[index < table.size() ? index : 0];
    name = e.name.c_str();
    size = e.size;
    style = e.style;
    font = e.font;
  }
  uint16_t textareawidth() override { return 600; }
};

double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char *const words[] = {
    "the",   "styled", "text",   "of",      "a",      "field", "wraps",
    "at",    "spaces", "and",    "runs",    "change", "their", "fonts",
    "every", "few",    "words,", "colours", "too;",   "lines", "break",
};

// One paragraph of about 100 bytes; its runs change every three words.
DzParagraph *makeparagraph(BenchField &f, unsigned seed) {
  std::string text;
  std::vector<uint16_t> starts;
  for (unsigned w = 0; text.size() < 95; w++) {
    if (w % 3 == 0)
      starts.push_back((uint16_t)text.size());
    text += words[(seed * 7 + w * 3) % (sizeof words / sizeof *words)];
    text += ' ';
  }
  DzParagraph *p = new DzParagraph(&f);
  p->insertstring(DzSlice(text.data(), (uint32_t)text.size()));
  static const DzColor red = rgb(190, 0, 0), blue = rgb(0, 60, 200);
  for (size_t i = 0; i < starts.size(); i++) {
    uint16_t a = starts[i];
    uint16_t b = i + 1 < starts.size() ? starts[i + 1] : (uint16_t)text.size();
    switch ((seed + i) % 4) {
    case 0:
      p->setatts(a, b, P_RUN_TEXTSTYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
      break;
    case 1:
      p->setatts(a, b, P_RUN_TEXTSTYLE, nullptr, 0, 0x155, nullptr, nullptr, 0);
      break;
    case 2:
      p->setatts(a, b, P_RUN_FORECOLOR, nullptr, 0, 0,
                 (seed & 1) ? &red : &blue, nullptr, 0);
      break;
    default:
      break;
    }
  }
  return p;
}

void drawparagraph(BenchField &f, DzDrawContext *c, DzParagraph *p, int32_t y) {
  const char *name;
  uint16_t size, style;
  f.getfontattrs(name, size, style);
  c->setfont(name, size, style, f.getfont());
  p->draw(c, 10, y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 600, name, size, style,
          f.getfont());
}

}  // namespace

int main(int argc, char **argv) {
  int count = argc > 1 ? atoi(argv[1]) : 10000;
  int edits = argc > 2 ? atoi(argv[2]) : 2000;
  if (count < 1)
    count = 1;
  BenchField field;
  std::unique_ptr<DzQuickDrawContext> context(
      gfx_newoffscreencontext(1024, 768, false));
  context->setforeground(rgb(0, 0, 0));
  std::vector<DzParagraph *> paragraphs;
  size_t bytes = 0;
  for (int i = 0; i < count; i++) {
    paragraphs.push_back(makeparagraph(field, (unsigned)i));
    bytes += paragraphs.back()->gettextsize() + 1;
  }
  double t0 = now();
  for (DzParagraph *p : paragraphs) {
    p->open();
    p->flow(field.getfont());
  }
  double t1 = now();
  // Everything is drawn, a screenful after another.
  int32_t y = 0;
  std::vector<int32_t> tops;
  for (DzParagraph *p : paragraphs) {
    int32_t h = p->getheight(0);
    if (y + h > 768)
      y = 0;
    tops.push_back(y);
    drawparagraph(field, context.get(), p, y);
    p->cleardirty();
    y += h;
  }
  double t2 = now();
  // Edits in the middle: insert a character, then delete it, in a word near
  // the paragraph's middle; lay out that paragraph and draw its changes.
  size_t m = paragraphs.size() / 2;
  DzParagraph *p = paragraphs[m];
  uint16_t at = (uint16_t)(p->gettextsize() / 2);
  for (int k = 0; k < edits; k++) {
    if (k % 2 == 0) {
      p->focusedindex = at;
      p->insertstring(DzSlice("x", 1));
    } else
      p->deletestring(at, (uint16_t)(at + 1));
    p->flow(field.getfont());
    DzRect dirty = p->getdirtyrect(0, 0);
    dirty.x = (int16_t)(dirty.x + 10);
    dirty.y = (int16_t)(dirty.y + tops[m]);
    context->setclip(dirty);
    context->setforeground(rgb(255, 255, 255));
    context->fillrect(dirty);
    context->setforeground(rgb(0, 0, 0));
    drawparagraph(field, context.get(), p, tops[m]);
    context->clearclip();
    p->cleardirty();
  }
  double t3 = now();
  printf("paragraphs %d bytes %zu layout_ms %.1f draw_ms %.1f edit_us %.2f\n",
         count, bytes, (t1 - t0) * 1e3, (t2 - t1) * 1e3,
         edits ? (t3 - t2) * 1e6 / edits : 0.0);
  for (DzParagraph *q : paragraphs)
    delete q;
  return 0;
}
