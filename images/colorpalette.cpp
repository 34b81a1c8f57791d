// The colour-palette control (see the header) and its kind's row.
#include "images/colorpalette.h"

#include <cstdio>

#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/objectprops.h"
#include "objects/stacktags.h"

namespace {

// Set in state from an accepted press until its release. While it is set, mousedown refuses a
// second button and mouseup accepts a release.
enum : uint32_t { S_PRESSED = 0x20 };
enum : uint16_t { EE_PALETTE_BAD_COLOR = 109 };

}  // namespace

uint16_t DzColors::gettype() const { return CT_COLOR_PALETTE; }
const char *DzColors::gettypestring() const { return "colorPalette"; }

// The cell count is 2 to the power of the depth for the depths listed: depth 4 gives 4 x 4 = 16,
// depth 6 gives 8 x 8 = 64. Any other depth gets 256 cells. mousedown and draw both number cells
// from this grid, row by row, so they must keep sharing it.
void DzColors::gridsize(uint16_t &columns, uint16_t &rows) {
  switch (Dzscreen->getdepth()) {
  case 1:
    columns = 2;
    rows = 1;
    break;
  case 2:
    columns = rows = 2;
    break;
  case 4:
    columns = rows = 4;
    break;
  case 6:
    columns = rows = 8;
    break;
  default:
    columns = rows = 16;
    break;
  }
}

bool DzColors::mousemove(int16_t x, int16_t y) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  if (state & (CS_MOVE | CS_SIZE))
    return DzControl::mousemove(x, y);
  // mousedown is given no coordinates; it picks the cell from the position stored here.
  mx = x;
  my = y;
  if (util_point_in_rect(rect, x, y)) {
    uint16_t tool = gettool();
    return tool == T_BROWSE || tool == T_POINTER;
  }
  // Outside the rectangle the control still claims the pointer while a press is held.
  return (state & S_PRESSED) != 0;
}

// The browse tool picks the cell under the pointer.
bool DzColors::mousedown(uint16_t which) {
  if (state & S_PRESSED)
    return false;
  state |= S_PRESSED;
  if (which != 1) {
    messagewithint("mouseDown", which);
    return true;
  }
  uint16_t tool = gettool();
  if (tool == T_BROWSE) {
    uint16_t columns, rows;
    gridsize(columns, rows);
    // An empty rectangle has no cells, and the divisions below would be by zero.
    if (rect.width != 0 && rect.height != 0) {
      // Column plus columns times row, in integer division. With a 16 x 16 grid on a 160 x 160
      // rectangle, an offset of (25, 40) gives column 400 / 160 = 2 and row 640 / 160 = 4, so
      // index 2 + 16 * 4 = 66. The row is divided out before it is multiplied by columns, or a
      // fraction of a row would shift the column.
      int32_t index = columns * (mx - rect.x) / rect.width +
                      columns * ((my - rect.y) * rows / rect.height);
      if (index >= 0 && index < columns * rows) {
        Dzscreen->indextocolor((uint32_t)index, selected);
        picked = true;
      }
    }
    redraw();
    messagewithstring("mouseDown", Dzfirstbutton);
  } else if (tool == T_POINTER) {
    editmousedown(true);
  } else {
    // The press is not taken, so the flag set above is undone; otherwise the next mousedown would
    // be refused.
    state &= ~S_PRESSED;
    return false;
  }
  return true;
}

bool DzColors::mouseup(uint16_t which) {
  if (!(state & S_PRESSED))
    return false;
  // Cleared before the button and the tool are examined, so a release ends the press even when the
  // tool has changed since mousedown.
  state &= ~S_PRESSED;
  if (which != 1) {
    messagewithint("mouseUp", which);
    return true;
  }
  uint16_t tool = gettool();
  if (tool == T_BROWSE)
    messagewithstring("mouseUp", Dzfirstbutton);
  else if (tool == T_POINTER)
    editmouseup();
  else
    return false;
  return true;
}

void DzColors::draw(DzDrawContext *dc, const DzRect &dirty) {
  DzRect area = util_inset_rect(rect, (int16_t)borderwidth);
  uint16_t columns, rows;
  gridsize(columns, rows);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  for (int32_t i = 0; i < rows; i++)
    for (int32_t j = 0; j < columns; j++) {
      // Both edges of a cell are computed from the whole area and the size is their difference, so
      // rounding leaves no gaps. An area 100 wide with 16 columns has edges at 0, 6, 12, 18 and
      // 25: the fourth cell is 7 wide, the first three 6.
      int32_t l = area.width * j / columns, t = area.height * i / rows;
      DzRect cell;
      cell.x = (int16_t)(area.x + l);
      cell.y = (int16_t)(area.y + t);
      cell.width = (uint16_t)(area.width * (j + 1) / columns - l);
      cell.height = (uint16_t)(area.height * (i + 1) / rows - t);
      DzColor c;
      Dzscreen->indextocolor((uint32_t)(j + columns * i), c);
      dc->setforeground(c);
      dc->fillrect(cell);
      // The pick is remembered as a colour, not as an index, so every cell showing that colour is
      // marked.
      if (picked && c.red == selected.red && c.green == selected.green &&
          c.blue == selected.blue)
        draw3dborder(dc, cell, 0, 2);
    }
  if (flags & F_SHOW_BORDER) {
    if (flags & F_3D)
      draw3dborder(dc, rect, 0, borderwidth);
    else
      drawborder(dc, rect, borderwidth);
  }
}

DzControl *DzColors::clone(bool attach, uint16_t placement) {
  DzColors *copy = new DzColors(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// Property sets are read only when the control's own part loaded without error; their status is
// then the result.
DzIOStatus DzColors::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  if (!r.ok())
    return r.status();
  return loadpropsets(stream);
}

DzIOStatus DzColors::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  // The tag goes first, then the control's fields, then the property sets. loadrecord reads the
  // last two in the same order and does not read the tag.
  w.writeuint8(TAG_COLOR_PALETTE).write([this](DzStream *s) {
    return save(s);
  });
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}

// ---- Properties ------------------------------------------------------------

struct DzColorsProps {
  using Call = DzObjectPropCall<DzColors>;

  static bool getselected(Call &c, DzValueHolder &vh) {
    DzColors &p = c.object;
    if (!p.picked) {
      objectprops_empty(vh);
      return true;
    }
    char text[32];
    // Components are 16-bit and scripts see the high byte: 0xffff reads as 255, 0x8000 as 128.
    snprintf(text, sizeof text, "%d,%d,%d", p.selected.red >> 8,
             p.selected.green >> 8, p.selected.blue >> 8);
    objectprops_setcstring(vh, text);
    return true;
  }
  // A colour that does not parse is error 109 with the value; the pick
  // stays.
  static bool setselected(Call &c, DzValueHolder &vh) {
    DzColor colour;
    if (!DzDisplay::parsecolor(objectprops_text(vh), colour, nullptr))
      return objectprops_error(EE_PALETTE_BAD_COLOR, &vh);
    Dzscreen->alloccolor(colour, false);
    c.object.selected = colour;
    c.object.picked = true;
    Dzscreen->freecolor(colour);
    return true;
  }
};

namespace {

using Row = DzObjectPropRow<DzColors>;
const Row rows[] = {
    {P_SELECTEDCOLOR, DzColorsProps::getselected, DzColorsProps::setselected,
     PF_REDRAW},
};

const char listed[] =
    "altId,borderWidth,cantSelect,colors,disabled,id,layer,lockLoc,name,"
    "opaque,patterns,rect,showBorder,showFocusBorder,textFont,textSize,"
    "textStyle,threeD,toolTip,traversalOn,visible";

DzObject *makepalette() { return new DzColors; }

const DzPropLink *palette_proplink() {
  // Built on the first call and kept from then on, so the address handed to the registry stays
  // valid.
  static const DzObjectPropLink<DzColors> link(rows, control_proplink(),
                                               listed);
  return &link;
}

}  // namespace

void colorpalette_register() {
  DzControlKind row;
  row.type = CT_COLOR_PALETTE;
  row.word = "colorPalette";
  row.tag = TAG_COLOR_PALETTE;
  row.make = makepalette;
  row.props = palette_proplink();
  controlkinds_register(row);
}
