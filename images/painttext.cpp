// The text tool on an image: a press sets where the text starts (the top
// left of its first line) and gives the image the keyboard; the characters
// typed then are painted in the image's textFont, textSize and textStyle
// with the pen colour, opaque on the mask. Return starts a line under the
// first, Backspace takes back the last character. Each key paints the text
// again over a copy of the pixels taken at the press, so the text stays
// editable until a press elsewhere, another tool or the end of editing
// leaves it in the picture; undo then takes back the whole text.
#include <algorithm>
#include <string>
#include <vector>

#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/util_rect.h"
#include "objects/fonts.h"
#include "objects/stack.h"

namespace {

enum : uint32_t {
  KEY_BACKSPACE = 0xff08,
  KEY_RETURN = 0xff0d,
  KEY_ENTER = 0xff8d,
};

struct DzPaintText {
  DzImage *image = nullptr;
  DzPoint at;                      // top left of the first line (image)
  std::vector<std::string> lines;  // the text typed, by line
  DzRect drawn;                    // the area the text covers (image)
  DzDrawable *basemask = nullptr, *baseimage = nullptr;
};
}  // namespace

// The text being typed into an image: its lines, place and the pixels
// under it. Kept by resets, as the images it names are.
#define PAINTTEXT_PRIVATE(V, O, K) K(DzPaintText, Dzpainttext, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(painttext, DZ_GLOBALS_NONE, PAINTTEXT_PRIVATE,
                               nullptr)

namespace {

// The area the lines cover in the font: the widest line by the lines'
// height, with a pixel to spare for slanted and smoothed edges.
DzRect textarea(DzFont *font, uint16_t height) {
  int32_t width = 0;
  for (const std::string &line : Dzpainttext.lines)
    width = std::max(width,
                     font_textwidth(font, line.data(), (uint32_t)line.size()));
  DzRect r;
  r.x = (int16_t)(Dzpainttext.at.x - 1);
  r.y = Dzpainttext.at.y;
  r.width = (uint16_t)std::min<int32_t>(width + 3, 32767);
  r.height = (uint16_t)std::min<int32_t>(
      (int32_t)Dzpainttext.lines.size() * height + 1, 32767);
  return r;
}

// The pixels under the old text put back, the text painted again.
void paint(DzImage &image) {
  const char *name = nullptr;
  uint16_t height = 0, size = 0, style = 0;
  image.getfontattrs(name, height, size, style);
  DzFont *font = image.getfont();
  if (font == nullptr)
    return;
  if (height == 0)
    height = (uint16_t)(font->ascent + font->descent);
  DzRect area = textarea(font, height);
  DzRect redraw = util_intersect_rects(
      util_union_rects(Dzpainttext.drawn, area), DzImagePaint::bounds(image));
  DzImagePaint::putback(image, Dzpainttext.basemask, Dzpainttext.baseimage,
                        redraw);
  DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
    dc->setfont(name, size, style, font);
    dc->setforeground(mask ? DzDrawContext::Dzblackcolour : Dzpencolor.color);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    int32_t baseline = Dzpainttext.at.y + font->ascent;
    for (const std::string &line : Dzpainttext.lines) {
      if (!line.empty())
        dc->drawtext(Dzpainttext.at.x, (int16_t)baseline, line.data(),
                     (uint16_t)std::min<size_t>(line.size(), 65535), font,
                     false);
      baseline += height;
    }
  });
  Dzpainttext.drawn = area;
  DzImagePaint::readmask(image);
  image.freedata(false);
  DzImagePaint::redrawarea(image, redraw);
}

}  // namespace

void DzImagePaint::textdown(DzImage &image) {
  endtext();
  Dzpainttext.image = &image;
  Dzpainttext.at = toimage(image, Dzmousex, Dzmousey);
  Dzpainttext.lines.assign(1, std::string());
  Dzpainttext.drawn = DzRect();
  keepcopy(image, Dzpainttext.basemask, Dzpainttext.baseimage);
  if (DzStack *stack = image.getstack())
    stack->setfocus(&image);
}

bool DzImagePaint::typing(DzImage &image) {
  return Dzpainttext.image == &image;
}

bool DzImagePaint::typekey(DzImage &image, const char *string, uint32_t key) {
  if (Dzpainttext.image != &image || Dzpainttext.lines.empty())
    return false;
  if (key == KEY_RETURN || key == KEY_ENTER) {
    Dzpainttext.lines.emplace_back();
  } else if (key == KEY_BACKSPACE) {
    if (!Dzpainttext.lines.back().empty())
      Dzpainttext.lines.back().pop_back();
    else if (Dzpainttext.lines.size() > 1)
      Dzpainttext.lines.pop_back();
    else
      return true;
  } else {
    unsigned char c = (unsigned char)string[0];
    if (c < 32 || c == 127 || (Dzmodifierstate & (MS_COMMAND | MS_CONTROL)))
      return false;
    Dzpainttext.lines.back() += string;
  }
  paint(image);
  return true;
}

void DzImagePaint::endtext() {
  Dzscreen->freepixmap(Dzpainttext.basemask);
  Dzscreen->freepixmap(Dzpainttext.baseimage);
  Dzpainttext.image = nullptr;
  Dzpainttext.lines.clear();
}
