// The text attributes of objects, field text and the printer: textAlign,
// textFont, textHeight, textSize and textStyle read from words into their
// packed form (alignment bits of the flags word, a 16-bit style) and back.
#ifndef DZ_OBJECTS_TEXTATTRS_H
#define DZ_OBJECTS_TEXTATTRS_H

#include <cstdint>
#include <string>

#include "interpreter/types.h"

class DzValueHolder;

// Packed style bits beside the weight (bits 0-3) and width (bits 4-7).
enum : uint16_t {
  FS_PLAIN = 0x55,
  FS_ITALIC = 0x100,
  FS_OBLIQUE = 0x200,
  FS_BOX = 0x400,
  FS_THREEDBOX = 0x800,
  FS_UNDERLINE = 0x1000,
  FS_STRIKEOUT = 0x2000,
  FS_LINK = 0x4000,
};

// Reads the value of the property (246 textAlign .. 250 textStyle) and
// writes only its own output: the alignment bits of flags, the font name,
// the height, the size or the style. False after recording error 342,
// 346, 362 or 363 with the value as token; other codes give true.
bool text_parseattribute(uint16_t which, DzSlice value, uint32_t &flags,
                         std::string &fontname, int16_t &height, uint16_t &size,
                         uint16_t &style);

// The property's words into the holder; other codes leave it unchanged.
void text_formatattribute(uint16_t which, DzValueHolder &vh, uint32_t flags,
                          const char *fontname, uint16_t height, uint16_t size,
                          uint16_t style);

// The parts of a style word: the weight (bits 0-3) and width (bits 4-7)
// with their names ("undefined" for 0 and for 10 to 15), the slant name
// ("italic", else "oblique", else empty) and its letter ("i", "o", "r").
uint16_t text_getweight(uint16_t style);
const char *text_weightname(uint16_t style);
uint16_t text_getwidth(uint16_t style);
const char *text_widthname(uint16_t style);
const char *text_slantname(uint16_t style);
const char *text_slantletter(uint16_t style);
// A weight, width or slant word (any case) onto the style; false, the
// style unchanged, for a word that is not one.
bool text_parseweight(uint16_t &style, DzSlice word);
bool text_parsewidth(uint16_t &style, DzSlice word);
bool text_parseslant(uint16_t &style, DzSlice word);

#endif
