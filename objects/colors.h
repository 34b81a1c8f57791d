// Colour texts: the table of colour names, the 256-colour palette, and the
// reading of a colour from its name, a "#" hexadecimal text, three
// comma-separated numbers or a palette number.
#ifndef DZ_OBJECTS_COLORS_H
#define DZ_OBJECTS_COLORS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/globaltable.h"

struct DzColor;
class DzValueHolder;

// The colour (and pattern) slots of an object, as its colors and patterns
// properties list them and as DzObject::setforeground takes them.
enum : uint16_t {
  DZ_SLOT_FORE = 0,
  DZ_SLOT_BACK = 1,
  DZ_SLOT_HILITE = 2,
  DZ_SLOT_BORDER = 3,
  DZ_SLOT_TOP = 4,
  DZ_SLOT_BOTTOM = 5,
  DZ_SLOT_SHADOW = 6,
  DZ_SLOT_FOCUS = 7,
};

// One named colour: 8-bit channels.
struct DzColorNameRow {
  const char *name;
  uint8_t red, green, blue;
};

// The names in order of a case-insensitive comparison (binary-searched).
extern const DzColorNameRow Dzcolornames[];
extern const size_t Dzncolornames;

// The channels of a palette number, 1 to 256 (the system's 256 colours:
// a 6x6x6 cube without its last colour, four ramps of ten, black).
void colors_palette(uint16_t number, uint8_t &red, uint8_t &green,
                    uint8_t &blue);

// The reading of colour texts and the colorNames list are operations of
// the display (DzDisplay::lookupcolor, parsecolor, parsecolors,
// getcolornames) that need no display: see objects/display.h.

// No rows: the reset installs the colour service of "is a color" and the
// engine-wide colour properties.
DZ_GLOBALS_DECLARE(colors, DZ_GLOBALS_NONE)

#endif
