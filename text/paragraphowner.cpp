#include "text/paragraphowner.h"

#include "objects/drawcontext.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"

void DzParagraphOwner::getfontattrs(const char *&name, uint16_t &size,
                                    uint16_t &style) {
  name = "helvetica";
  size = 14;
  style = FS_PLAIN;
}

void DzParagraphOwner::getfontentry(uint16_t index, const char *&name,
                                    uint16_t &size, uint16_t &style,
                                    DzFont *&font) {
  getfontattrs(name, size, style);
  font = getfont();
}

int32_t DzParagraphOwner::textwidth(DzFont *font, const char *text,
                                    uint16_t length) {
  return font_textwidth(font, text, length);
}

namespace {
DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  DzColor c;
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}
}  // namespace

void DzParagraphOwner::getcolor(uint16_t slot, DzColor &colour) {
  switch (slot) {
  case DZ_SLOT_BACK:
    colour = rgb(255, 255, 255);
    break;
  case DZ_SLOT_HILITE:
    colour = rgb(200, 200, 200);
    break;
  default:
    colour = rgb(0, 0, 0);
  }
}

void DzParagraphOwner::getlinkatts(DzColor &link, DzColor &hilite,
                                   DzColor &visited, bool &underline) {
  link = rgb(0, 0, 255);
  hilite = rgb(255, 0, 0);
  visited = rgb(81, 24, 128);
  underline = true;
}

void DzParagraphOwner::draw3dborder(DzDrawContext *context,
                                    const DzRect &rect) {
  DzColor c;
  getcolor(DZ_SLOT_BORDER, c);
  context->setforeground(c);
  context->drawrect(rect);
}

DzParagraphOwner *text_defaultowner() {
  static DzParagraphOwner owner;
  return &owner;
}
