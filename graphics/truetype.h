// TrueType fonts for printed documents: reads the metrics of a font file
// and writes a copy that holds only the outlines of the glyphs a document
// uses (glyph numbers unchanged, the others empty), ready to embed. The
// file is outside data: every offset and count is checked against it.
#ifndef DZ_GRAPHICS_TRUETYPE_H
#define DZ_GRAPHICS_TRUETYPE_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct DzTrueTypeMetrics {
  uint16_t unitsperem = 1000;
  int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int16_t ascent = 0, descent = 0;
  uint16_t glyphcount = 0;
  std::vector<uint16_t> advances;  // of every glyph, in font units
};

// Reads the metrics of the font file (a plain TrueType file, or the face
// of a collection at index); false when it is malformed or no TrueType.
bool ttf_metrics(const uint8_t *data, size_t size, int index,
                 DzTrueTypeMetrics &out);

// A TrueType file of the face keeping the outlines of the glyphs listed
// (and of the glyphs they are made of, and glyph 0) and every other glyph
// empty; false when the font is malformed.
bool ttf_subset(const uint8_t *data, size_t size, int index,
                const std::set<uint16_t> &glyphs, std::string &out);

#endif
