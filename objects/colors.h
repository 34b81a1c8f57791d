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
