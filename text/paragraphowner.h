// What a paragraph asks of the field that owns it: the field's font and
// its stack's font table, colours, the width its lines may take, tab
// stops and the few flags that change layout and drawing. The field
// derives from this class; the base answers as a paragraph on its own
// would be treated (the default font, black on white, no tab stops, no
// width), so a paragraph is never without an owner to ask.
#ifndef DZ_TEXT_PARAGRAPHOWNER_H
#define DZ_TEXT_PARAGRAPHOWNER_H

#include <cstdint>

#include "interpreter/types.h"
#include "objects/colors.h"
#include "objects/display.h"

struct DzFont;
class DzDrawContext;

// Alignment values, the alignment bits of the field's flags.
enum : uint16_t {
  DZ_ALIGN_LEFT = 0,
  DZ_ALIGN_CENTER = 512,
  DZ_ALIGN_RIGHT = 1024,
  DZ_ALIGN_JUSTIFY = 1536,
};

class DzParagraphOwner {
public:
  virtual ~DzParagraphOwner() {}

  // ---- Fonts ----
  // The field's effective font attributes: "helvetica", 14, plain here.
  virtual void getfontattrs(const char *&name, uint16_t &size, uint16_t &style);
  // The field's font; none here (text then measures 0 wide).
  virtual DzFont *getfont() { return nullptr; }
  // The entry of the stack's font table for the name, size and style,
  // added when missing; 0 here.
  virtual uint16_t addfont(const char *name, uint16_t size, uint16_t style) {
    return 0;
  }
  // An entry of the stack's font table with its loaded font: the field's
  // font here. The name lives as long as the table.
  virtual void getfontentry(uint16_t index, const char *&name, uint16_t &size,
                            uint16_t &style, DzFont *&font);
  // Whether the stack file can write the entry's name; always here.
  virtual bool fontfits(uint16_t index) { return true; }
  // Width of text in the font on the screen (font_textwidth here).
  virtual int32_t textwidth(DzFont *font, const char *text, uint16_t length);

  // ---- Colours ----
  // The colour of a slot (DZ_SLOT_*): black text on white, a light grey
  // hilite, a black border here.
  virtual void getcolor(uint16_t slot, DzColor &colour);
  // Pixels of the run colours; nothing to allocate here.
  virtual void alloccolor(DzColor &colour) {}
  virtual void freecolor(DzColor &colour) {}
  // The stack's link colours and whether links are underlined.
  virtual void getlinkatts(DzColor &link, DzColor &hilite, DzColor &visited,
                           bool &underline);
  // Whether selected text is drawn in the background colour under the
  // native look (an autoArm field); false here.
  virtual bool autoarm() { return false; }
  // Draws the field's 3-D frame around a selection rectangle when the
  // field has one; nothing here.
  virtual void draw3dhilite(DzDrawContext *context, const DzRect &rect) {}
  // A raised 3-D border (threedbox text); a frame in the border colour
  // here.
  virtual void draw3dborder(DzDrawContext *context, const DzRect &rect);

  // ---- Layout ----
  // Width of the text area the lines lay out in; 0 here.
  virtual uint16_t textareawidth() { return 0; }
  // Left plus right margin; the left margin alone.
  virtual uint16_t getmarginwidth() { return 0; }
  virtual uint16_t getleftmargin() { return 0; }
  // Indent of each paragraph's first line (0 when the field does not wrap).
  virtual int16_t getfirstindent() { return 0; }
  // The tab stops in pixels (none: every 8 spaces) and whether the field
  // lays tabs out as columns (vGrid).
  virtual void gettabs(const uint16_t *&tabs, uint16_t &count, bool &columns) {
    tabs = nullptr;
    count = 0;
    columns = false;
  }
  // Asks for a part of the field to be drawn again.
  virtual void redrawrect(const DzRect &rect) {}
};

// The owner of paragraphs made without one.
DzParagraphOwner *text_defaultowner();

#endif
