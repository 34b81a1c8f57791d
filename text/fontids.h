// Font family numbers of styled text exchanged with other programs (the
// 'styl' records of the platform's styled-text data): the classic families
// keep their classic numbers; any other name gets a number made from its
// letters, the same in every run, which then finds the name again.
#ifndef DZ_TEXT_FONTIDS_H
#define DZ_TEXT_FONTIDS_H

#include <cstdint>

#include "platform/globaltable.h"

// The number of a family name (any letter case); 0 for none or empty.
uint16_t text_fontid(const char *name);
// The name of a number: a classic family, or a name numbered before in
// this run; none when the number is unknown.
const char *text_fontname(uint16_t id);

// The font numbers' table holds only file-private rows (the names
// numbered in this run).
DZ_GLOBALS_DECLARE(fontids, DZ_GLOBALS_NONE)

#endif
