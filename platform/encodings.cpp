/*
 * Maps character sets to script codes and back through one small table, and uses the script to
 * tell which bytes open a two-byte character. Several sets can share a script, so the way back is
 * not exact: set 9 gives script 7, but script 7 gives set 7.
 */
#include "platform/encodings.h"

namespace {

struct DzLanguageRow {
  uint16_t charset;
  uint16_t script;
};

// Searched in this order; the first matching row answers.
const DzLanguageRow languages[] = {
    {0, 0},   {1, 0},   {2, 1},   {3, 2},   {7, 7},   {8, 7},
    {9, 7},   {10, 7},  {5, 4},   {6, 5},   {12, 6},  {4, 3},
    {11, 29}, {15, 30}, {16, 29}, {14, 21}, {13, 25}, {17, 126},
};

enum : uint16_t {
  SCRIPT_JAPANESE = 1,
  SCRIPT_TRADCHINESE = 2,
  SCRIPT_KOREAN = 3,
  SCRIPT_SIMPCHINESE = 25,
};

}  // namespace

uint16_t sys_languagetoscript(uint16_t charset) {
  for (const DzLanguageRow &row : languages)
    if (row.charset == charset)
      return row.script;
  return 0;
}

uint16_t sys_scripttolanguage(uint16_t script) {
  for (const DzLanguageRow &row : languages)
    if (row.script == script)
      return row.charset;
  return 0;
}

bool sys_isleadbyte(uint16_t charset, uint8_t byte) {
  if (charset == 0)
    return false;
  switch (sys_languagetoscript(charset)) {
  case SCRIPT_JAPANESE:  // Shift-JIS
    // The gap between the ranges holds the one-byte half-width katakana, 0xA1 to 0xDF.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  case SCRIPT_TRADCHINESE:  // Big5
  case SCRIPT_KOREAN:       // the Korean code page
  case SCRIPT_SIMPCHINESE:  // GBK
    return byte >= 0x81 && byte <= 0xFE;
  default:
    return false;
  }
}
