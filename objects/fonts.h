// Fonts: the engine names a font by family, size and style; the font list
// loads each distinct (name, size, style) once through fontconfig and
// FreeType into a DzFont, the metrics record that drawing and text
// measuring share, and keeps the glyphs it renders. A family the system
// lacks is replaced through the classic substitution table and then by
// the kind of face it is (sans-serif, serif or monospaced), so that the
// names of old stacks draw in a close face on any machine. The fontconfig
// file named by FONTCONFIG_FILE decides which faces exist: the tests name
// one that holds only DejaVu, so text measures the same everywhere.
#ifndef DZ_OBJECTS_FONTS_H
#define DZ_OBJECTS_FONTS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzValueHolder;
struct DzFontFace;

// Face bits of a font's style.
enum : uint16_t {
  FONT_BOLD = 1,
  FONT_ITALIC = 2,
  FONT_CONDENSE = 32,
  FONT_EXTEND = 64,
};

// The metrics record of one loaded font.
struct DzFont {
  int16_t fontid = 0;  // the family's number in the font list, 0 the default
  uint16_t size = 0;   // pixels
  uint16_t style = 0;  // face bits
  int32_t ascent = 0;
  int32_t descent = 0;
  uint8_t wide = 0;          // a character is wider than 255: widths unusable
  uint8_t language = 0;      // character set of the name's language part
  uint8_t unicode = 0;       // text in this font is UTF-16 (host order)
  uint8_t widths[256] = {};  // of the 8-bit characters, without a language
  // The face and its rendered glyphs; none when no face could be loaded
  // (the font then measures its widths and draws nothing).
  std::unique_ptr<DzFontFace> face;

  DzFont();
  ~DzFont();
  DzFont(const DzFont &) = delete;
  DzFont &operator=(const DzFont &) = delete;
};

// One glyph: 8-bit coverage rows (width bytes each), placed with its left
// edge at the pen's x + left and its top row at the baseline's y - top; the
// pen then moves on by advance pixels. Glyphs too large to keep have no
// coverage.
struct DzGlyph {
  int32_t left = 0, top = 0;
  int32_t width = 0, rows = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;
  bool drawn = false;  // coverage made (the advance is always known)
};

// One font of the list: the name as asked (language part included), size,
// the engine's style word (low 4 bits the weight, 5 normal; bits 4-7 the
// width, 0x50 normal; 0x100 or 0x200 italic) and the font.
struct DzFontNode {
  std::string name;
  uint16_t size = 0;
  uint16_t style = 0;
  DzFont font;
};

struct DzFontLibrary;

class DzFontList {
public:
  DzFontList();
  ~DzFontList();
  DzFontList(const DzFontList &) = delete;
  DzFontList &operator=(const DzFontList &) = delete;

  // The font for the name, size and style, loaded on first use. Size 0
  // takes the first font of that name whatever its size, and gives its
  // size back; a name never asked before is then loaded at size 12. The
  // font lives as long as the list.
  DzFont *getfont(DzSlice name, uint16_t &size, uint16_t style);
  // The results of fontNames, fontSizes and fontStyles.
  void getfontnames(DzValueHolder &vh);
  void getfontsizes(const char *name, DzValueHolder &vh);
  void getfontstyles(DzValueHolder &vh);

private:
  std::vector<std::unique_ptr<DzFontNode>> nodes;  // in creation order
  std::unique_ptr<DzFontLibrary> library;
  void load(DzFontNode &node);
};

// The family that a requested family name draws in: the name itself when
// the system has it, else its substitute (the classic table, then the kind
// of face), else empty (the default face).
std::string font_family(const char *name);

// Width in pixels of length bytes of text in the font: 8-bit text (Mac OS
// Roman) by the width table unless a character is too wide for it, UTF-16
// text (host order, length in bytes) by the glyphs' advances. No kerning:
// text is as wide as its characters' widths added.
int32_t font_textwidth(DzFont *font, const char *text, uint32_t length);

// The glyph of a Unicode character, rendered on first use; none when the
// font has no face. Control characters have an empty glyph of no width.
const DzGlyph *font_glyph(DzFont *font, uint32_t codepoint);
// The glyph of a Mac OS Roman byte, likewise (a table look-up once made).
const DzGlyph *font_romanglyph(DzFont *font, uint8_t c);
// The advance of a character, without rendering its glyph; 0 without a
// face.
int32_t font_advance(DzFont *font, uint32_t codepoint);

// The font file a font's face was read from, for documents that embed
// it: its bytes (alive as long as the font list), the face's index in it
// and the styles the face draws synthetically. False without a face.
struct DzFontSource {
  const uint8_t *data = nullptr;
  size_t size = 0;
  int index = 0;
  bool embolden = false;
  bool slant = false;
};
bool font_source(const DzFont *font, DzFontSource &out);
// The face's glyph index of a character; 0 (the missing glyph) without a
// face or without that character.
uint32_t font_glyphindex(DzFont *font, uint32_t codepoint);

// Reads one character of text in the font's encoding at text[*at] (length
// bytes in all), moves *at past it and answers its Unicode code point:
// Mac OS Roman bytes, or UTF-16 units with surrogate pairs joined (a lone
// surrogate gives U+FFFD, an odd last byte is skipped).
uint32_t font_nextchar(const DzFont *font, const char *text, uint32_t length,
                       uint32_t *at);

// The fonts module's table: its fontconfig set-up (file-private rows, kept
// by resets).
DZ_GLOBALS_DECLARE(fonts, DZ_GLOBALS_NONE)

#endif
