// A laid-out line of a paragraph: a stretch of whole runs (runs are cut
// where lines break), its width and the largest ascent and descent of its
// runs, and the width that must be drawn again since the last redraw.
#ifndef DZ_TEXT_LINE_H
#define DZ_TEXT_LINE_H

#include <cstdint>

#include "interpreter/dllist.h"
#include "platform/cellpool.h"

struct DzFont;
class DzBlock;
class DzDrawContext;
class DzParagraph;

class DzLine : public DzRing {
public:
  DZ_CELL_POOLED

  // No pointer back to the paragraph, whose ring holds the line, and no
  // virtual table (DzRing): a line takes a 40-byte cell, not 56 (a long
  // field has one or more a paragraph).
  DzBlock *firstblock = nullptr;
  DzBlock *lastblock = nullptr;
  uint16_t width = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  uint16_t dirtywidth = 0;  // 0 = unchanged since the last redraw

  DzLine() {}

  DzLine *next() const { return static_cast<DzLine *>(getnext()); }
  DzLine *prev() const { return static_cast<DzLine *>(getprev()); }

  // Takes the runs and sizes of a newly laid-out scratch line and empties
  // it; marks the line when its runs or width changed.
  void takefrom(DzLine *scratch);
  // Offers one run to the line: 1 when it was added, 0 when the line is
  // complete (block then names the run to lay out next).
  uint16_t fitblock(DzBlock *&block, int32_t maxwidth, DzFont *fieldfont,
                    bool &split);
  // Puts every run from the first onwards on this line; answers the width.
  uint16_t appendall(DzBlock *first, DzFont *fieldfont);
  void growheight(DzBlock *block, DzFont *fieldfont);
  // Draws the runs with the baseline at y; answers x after the line.
  int32_t draw(DzDrawContext *context, int32_t x, int32_t y, uint16_t selstart,
               uint16_t selend, const char *text, const char *fieldname,
               uint16_t fieldsize, uint16_t fieldstyle, DzFont *fieldfont);
  void getindex(uint16_t &i, uint16_t &s) const;
  int32_t getcursorx(uint16_t i, DzFont *fieldfont);
  uint16_t getcursorindex(int32_t x, bool wholechar, DzFont *fieldfont);
  void makedirty() { dirtywidth = width ? width : 1; }
  void cleardirty() { dirtywidth = 0; }
  uint16_t getdirtywidth() const { return dirtywidth; }
  uint16_t getwidth() const { return width; }
  uint16_t getascent() const { return ascent; }
  uint16_t getdescent() const { return descent; }
  uint16_t getheight() const { return (uint16_t)(ascent + descent); }

private:
  void addblock(DzBlock *block, DzFont *fieldfont);
};

#endif
