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
#include "interpreter/util_geometry.h"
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
DzPaintText T;

// The area the lines cover in the font: the widest line by the lines'
// height, with a pixel to spare for slanted and smoothed edges.
DzRect textarea(DzFont *font, uint16_t height) {
  int32_t width = 0;
  for (const std::string &line : T.lines)
    width = std::max(width,
                     font_textwidth(font, line.data(), (uint32_t)line.size()));
  DzRect r;
  r.x = (int16_t)(T.at.x - 1);
  r.y = T.at.y;
  r.width = (uint16_t)std::min<int32_t>(width + 3, 32767);
  r.height = (uint16_t)std::min<int32_t>((int32_t)T.lines.size() * height + 1,
                                         32767);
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
  DzRect redraw = util_intersect_rects(util_union_rects(T.drawn, area),
                                       DzImagePaint::bounds(image));
  DzImagePaint::putback(image, T.basemask, T.baseimage, redraw);
  DzImagePaint::eachlayer(image, [&](DzDrawContext *dc, bool mask) {
    dc->setfont(name, size, style, font);
    dc->setforeground(mask ? DzDrawContext::Dzblackcolour : Dzpencolor.color);
    dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
    int32_t baseline = T.at.y + font->ascent;
    for (const std::string &line : T.lines) {
      if (!line.empty())
        dc->drawtext(T.at.x, (int16_t)baseline, line.data(),
                     (uint16_t)std::min<size_t>(line.size(), 65535), font,
                     false);
      baseline += height;
    }
  });
  T.drawn = area;
  DzImagePaint::readmask(image);
  image.freedata(false);
  DzImagePaint::redrawarea(image, redraw);
}

}  // namespace

void DzImagePaint::textdown(DzImage &image) {
  endtext();
  T.image = &image;
  T.at = toimage(image, Dzmousex, Dzmousey);
  T.lines.assign(1, std::string());
  T.drawn = DzRect();
  keepcopy(image, T.basemask, T.baseimage);
  if (DzStack *stack = image.getstack())
    stack->setfocus(&image);
}

bool DzImagePaint::typing(DzImage &image) { return T.image == &image; }

bool DzImagePaint::typekey(DzImage &image, const char *string, uint32_t key) {
  if (T.image != &image || T.lines.empty())
    return false;
  if (key == KEY_RETURN || key == KEY_ENTER) {
    T.lines.emplace_back();
  } else if (key == KEY_BACKSPACE) {
    if (!T.lines.back().empty())
      T.lines.back().pop_back();
    else if (T.lines.size() > 1)
      T.lines.pop_back();
    else
      return true;
  } else {
    unsigned char c = (unsigned char)string[0];
    if (c < 32 || c == 127 || (Dzmodifierstate & (MS_COMMAND | MS_CONTROL)))
      return false;
    T.lines.back() += string;
  }
  paint(image);
  return true;
}

void DzImagePaint::endtext() {
  Dzscreen->freepixmap(T.basemask);
  Dzscreen->freepixmap(T.baseimage);
  T.image = nullptr;
  T.lines.clear();
}
