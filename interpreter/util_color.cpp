/*
 * Writes a colour into a holder as its name or its three numbers, reads one back through the
 * display's parser, and splits a pixel mask into shift and length.
 */
#include "interpreter/util_color.h"

#include <cstdio>
#include <cstring>

#include "interpreter/errorlist.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

void util_color_to_text(DzValueHolder &ep, const char *colorname,
                        const DzColor &color) {
  if (colorname && *colorname) {
    ep.copystring(colorname, (uint32_t)strlen(colorname));
    return;
  }
  char text[32];
  // Each channel keeps its high 8 bits, so 65535 is written as 255 and 32768 as 128.
  snprintf(text, sizeof text, "%d,%d,%d", color.red >> 8, color.green >> 8,
           color.blue >> 8);
  ep.copystring(text, (uint32_t)strlen(text));
}

bool util_parse_color(DzColor &color, std::string &name, DzValueHolder &ep,
                      uint16_t line, uint16_t column) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice text = ep.state == VS_ARRAY ? DzSlice() : ep.text;
  DzColor parsed;
  std::string found;
  if (!DzDisplay::parsecolor(text, parsed, &found)) {
    Dzexecerrors.add(EE_GPROP_COLOR, line, column, text);
    return false;
  }
  // This comes after the parse, so a refused text leaves color and name as they were; color still
  // holds the old value when it is freed.
  Dzscreen->freecolor(color);
  Dzscreen->alloccolor(parsed, false);
  color = parsed;
  name = found;
  return true;
}

void util_mask_shift_length(uint32_t mask, uint16_t &shift, uint16_t &length) {
  shift = 0;
  while (shift < 32 && !(mask & (1u << shift)))
    shift++;
  length = 0;
  while (shift + length < 32 && (mask & (1u << (shift + length))))
    length++;
}
