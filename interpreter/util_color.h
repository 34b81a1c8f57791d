// Colours as text: a holder's text read as a colour, a colour written as
// its name or "r,g,b", and the channels of a pixel mask.
#ifndef DZ_INTERPRETER_UTIL_COLOR_H
#define DZ_INTERPRETER_UTIL_COLOR_H

#include <cstdint>
#include <string>

class DzValueHolder;
struct DzColor;

// Reads the holder's text (a number formatted first) as a colour
// (DzDisplay::parsecolor): the record's old colour is freed and the new
// one allocated through the display, and name becomes the name found
// (empty for numbers). False after recording error 415 with the text at
// line, column; the record is then unchanged.
bool util_parse_color(DzColor &color, std::string &name, DzValueHolder &ep,
                      uint16_t line, uint16_t column);

// The colour's name when it has one, else "r,g,b" of the high 8 bits of its
// channels, as the holder's text.
void util_color_to_text(DzValueHolder &ep, const char *colorname,
                        const DzColor &color);

// Position of the lowest set bit of mask (32 for 0) and the number of set
// bits in a row from there.
void util_mask_shift_length(uint32_t mask, uint16_t &shift, uint16_t &length);

#endif
