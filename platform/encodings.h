// The engine's character sets as scripts of the system: which script a set
// is written in (the language table of the text services) and which bytes
// of a set's encoding begin a two-byte character.
#ifndef DZ_PLATFORM_ENCODINGS_H
#define DZ_PLATFORM_ENCODINGS_H

#include <cstdint>

// The script code of an engine character set (0 Roman for sets the table
// lacks), and the first set written in a script (0 when none is).
uint16_t sys_languagetoscript(uint16_t charset);
uint16_t sys_scripttolanguage(uint16_t script);

// Whether the byte begins a two-byte character in the set's encoding
// (Japanese, both Chinese and Korean); never for set 0 or one-byte sets.
bool sys_isleadbyte(uint16_t charset, uint8_t byte);

#endif
