/*
 * Gives a paragraph its default answers: plain 14-point helvetica, fixed colours and a frame drawn
 * in a single colour. The calls build on one another through virtual dispatch, so an owner that
 * overrides getfontattrs, getfont or getcolor also changes what the base getfontentry and
 * draw3dborder deliver. One shared instance serves as the fallback owner.
 */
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
  // The index plays no part here.
  getfontattrs(name, size, style);
  font = getfont();
}

int32_t DzParagraphOwner::textwidth(DzFont *font, const char *text,
                                    uint16_t length) {
  return font_textwidth(font, text, length);
}

void DzParagraphOwner::getcolor(uint16_t slot, DzColor &colour) {
  switch (slot) {
  case DZ_SLOT_BACK:
    colour = DzColor::rgb8(255, 255, 255);
    break;
  case DZ_SLOT_HILITE:
    colour = DzColor::rgb8(200, 200, 200);
    break;
  // The border slot ends up here too, so draw3dborder draws in black.
  default:
    colour = DzColor::rgb8(0, 0, 0);
  }
}

void DzParagraphOwner::getlinkatts(DzColor &link, DzColor &hilite,
                                   DzColor &visited, bool &underline) {
  link = DzColor::rgb8(0, 0, 255);
  hilite = DzColor::rgb8(255, 0, 0);
  visited = DzColor::rgb8(81, 24, 128);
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
  // Built on the first call and then shared; callers must not delete it.
  static DzParagraphOwner owner;
  return &owner;
}
