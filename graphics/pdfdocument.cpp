#include "graphics/pdfdocument.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "graphics/truetype.h"
#include "objects/fonts.h"
#include "platform/libraries.h"

// zlib is opened with the first compressed stream, as the compression
// functions open it: a run that prints nothing never maps it.
#define DZ_PDFZLIB_ENTRIES(X) X(compress2) X(compressBound)
namespace pz {
DZ_PDFZLIB_ENTRIES(DZ_LIBRARY_POINTER)
bool loaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_PDFZLIB_ENTRIES, "libz.so.1");
  return ok;
}
}  // namespace pz

namespace {

// Four upper-case hex digits of the low 16 bits (a glyph's code).
void hex4(std::string &s, uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  char b[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15],
               digits[(v >> 4) & 15], digits[v & 15]};
  s.append(b, 4);
}

// A character as UTF-16 in hex: one unit, or a surrogate pair.
void hexutf16(std::string &s, uint32_t u) {
  if (u >= 0x10000) {
    u -= 0x10000;
    hex4(s, 0xd800 + (u >> 10));
    hex4(s, 0xdc00 + (u & 0x3ff));
  } else {
    hex4(s, u);
  }
}

}  // namespace

// A font of the document: one per face file; the glyphs used and the
// character each stands for.
struct DzPdfDocument::Font {
  std::string name;
  uint32_t object = 0;
  DzFontSource source;
  DzTrueTypeMetrics metrics;
  std::map<uint16_t, uint32_t> glyphs;  // glyph -> Unicode
};

DzPdfDocument::DzPdfDocument() {
  reserve();  // 1 the catalog
  reserve();  // 2 the page tree
  reserve();  // 3 the resources
}

DzPdfDocument::~DzPdfDocument() {}

// Written digit by digit: a page of text writes several numbers a glyph,
// and snprintf's parse of its format cost more than the rest of the line.
void DzPdfDocument::number(std::string &s, double v) {
  if (!std::isfinite(v))
    v = 0;
  long long scaled = std::llround(v * 1000);
  if (scaled == 0) {
    s += '0';
    return;
  }
  char b[32];
  char *end = b + sizeof b, *p = end;
  unsigned long long m = scaled < 0 ? 0ULL - (unsigned long long)scaled
                                    : (unsigned long long)scaled;
  unsigned frac = (unsigned)(m % 1000);
  m /= 1000;
  if (frac != 0) {
    // three decimals at most, without trailing zeros
    int places = 3;
    for (; frac % 10 == 0; places--)
      frac /= 10;
    for (; places > 0; places--, frac /= 10)
      *--p = (char)('0' + frac % 10);
    *--p = '.';
  }
  do {
    *--p = (char)('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (scaled < 0)
    *--p = '-';
  s.append(p, (size_t)(end - p));
}

uint32_t DzPdfDocument::reserve() {
  objects.emplace_back();
  return (uint32_t)objects.size();
}

void DzPdfDocument::setobject(uint32_t n, const std::string &body) {
  objects[n - 1] = body;
}

void DzPdfDocument::setstream(uint32_t n, const std::string &dictionary,
                              const std::string &data) {
  std::string packed;
  bool compressed = false;
  if (data.size() > 64 && pz::loaded()) {
    uLongf size = pz::compressBound((uLong)data.size());
    try {
      packed.resize(size);
      compressed = pz::compress2((Bytef *)&packed[0], &size,
                                 (const Bytef *)data.data(), (uLong)data.size(),
                                 Z_DEFAULT_COMPRESSION) == Z_OK;
      packed.resize(size);
    } catch (const std::bad_alloc &) {
      compressed = false;
    }
  }
  const std::string &body = compressed ? packed : data;
  std::string s = "<<" + dictionary;
  if (compressed)
    s += "/Filter/FlateDecode";
  s += "/Length " + std::to_string(body.size()) + ">>\nstream\n";
  s += body;
  s += "\nendstream";
  objects[n - 1] = std::move(s);
}

// ---- Text -------------------------------------------------------------------

DzPdfDocument::Font *DzPdfDocument::fontof(DzFont *font) {
  DzFontSource source;
  if (!font_source(font, source))
    return nullptr;
  auto key = std::make_pair(source.data, source.index);
  auto it = fonts.find(key);
  if (it != fonts.end())
    return it->second.get();
  std::unique_ptr<Font> f(new Font);
  if (!ttf_metrics(source.data, source.size, source.index, f->metrics))
    return nullptr;
  f->source = source;
  f->name = "/F" + std::to_string(fonts.size() + 1);
  f->object = reserve();
  Font *raw = f.get();
  fonts[key] = std::move(f);
  return raw;
}

bool DzPdfDocument::showtext(std::string &c, DzFont *font, double x, double y,
                             const char *text, uint32_t length) {
  Font *f = fontof(font);
  if (!f || font->size == 0)
    return false;
  double size = font->size;
  size_t start = c.size();
  std::u32string text32;  // the characters shown, for an ActualText
  bool shared = false;    // a glyph stands for two characters here
  c += "BT ";
  c += f->name;
  c += ' ';
  number(c, size);
  c += " Tf ";
  if (f->source.embolden) {
    // A synthetic bold: the outlines stroked as well, as wide as the
    // engine emboldens them.
    c += "2 Tr ";
    number(c, size / 24);
    c += " w ";
  }
  // Glyphs upright in the page's downward space; a synthetic italic
  // slants them.
  c += "1 0 ";
  c += f->source.slant ? "0.2" : "0";
  c += " -1 ";
  number(c, x);
  c += ' ';
  number(c, y);
  c += " Tm [<";
  double upem = f->metrics.unitsperem;
  for (uint32_t at = 0; at < length;) {
    uint32_t cp = font_nextchar(font, text, length, &at);
    uint32_t g = font_glyphindex(font, cp);
    if (g >= f->metrics.glyphcount)
      g = 0;
    if (!f->glyphs.count((uint16_t)g) || f->glyphs[(uint16_t)g] < 0x20)
      f->glyphs[(uint16_t)g] = cp;
    shared = shared || f->glyphs[(uint16_t)g] != cp;
    text32 += (char32_t)cp;
    hex4(c, g);
    // The PDF's pen moves by the glyph's width; the engine's by its
    // advance in whole pixels: the difference is given back.
    double width = f->metrics.advances[g] * 1000.0 / upem;
    double adjust = width - font_advance(font, cp) * 1000.0 / size;
    if (std::fabs(adjust) >= 0.5 && at < length) {
      c += "> ";
      number(c, adjust);
      c += " <";
    }
  }
  c += ">] TJ ET\n";
  // The font's map gives a glyph one character: where one glyph stands for
  // several (the missing glyph for every character the face lacks), the
  // run carries its own text, so that each character extracts as itself.
  if (shared) {
    std::string actual = "/Span<</ActualText<FEFF";
    for (char32_t u : text32)
      hexutf16(actual, u);
    actual += ">>>BDC\n";
    c.insert(start, actual);
    c += "EMC\n";
  }
  return true;
}

void DzPdfDocument::writefont(Font &f) {
  std::set<uint16_t> used;
  for (const auto &g : f.glyphs)
    used.insert(g.first);
  std::string file;
  if (!ttf_subset(f.source.data, f.source.size, f.source.index, used, file))
    file.clear();
  const DzTrueTypeMetrics &m = f.metrics;
  double k = 1000.0 / m.unitsperem;
  // A subset's name has six capitals of its own in front.
  std::string base = "DZ";
  uint32_t h = (uint32_t)f.object * 2654435761u;
  for (int i = 0; i < 4; i++, h /= 26)
    base += (char)('A' + h % 26);
  base += "+DzFont" + std::to_string(f.object);
  uint32_t descendant = reserve(), descriptor = reserve();
  uint32_t fontfile = file.empty() ? 0 : reserve(), tounicode = reserve();
  setobject(f.object, "<</Type/Font/Subtype/Type0/BaseFont/" + base +
                          "/Encoding/Identity-H/DescendantFonts[" +
                          std::to_string(descendant) + " 0 R]/ToUnicode " +
                          std::to_string(tounicode) + " 0 R>>");
  std::string widths = "[";
  for (const auto &g : f.glyphs) {
    widths += std::to_string(g.first) + "[";
    number(widths, m.advances[g.first] * k);
    widths += "]";
  }
  widths += "]";
  setobject(descendant, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + base +
                            "/CIDSystemInfo<</Registry(Adobe)/Ordering("
                            "Identity)/Supplement 0>>/FontDescriptor " +
                            std::to_string(descriptor) +
                            " 0 R/CIDToGIDMap/Identity/DW 1000/W " + widths +
                            ">>");
  std::string d = "<</Type/FontDescriptor/FontName/" + base +
                  "/Flags 32/FontBBox[";
  number(d, m.xmin * k);
  d += ' ';
  number(d, m.ymin * k);
  d += ' ';
  number(d, m.xmax * k);
  d += ' ';
  number(d, m.ymax * k);
  d += "]/ItalicAngle 0/Ascent ";
  number(d, m.ascent * k);
  d += "/Descent ";
  number(d, m.descent * k);
  d += "/CapHeight ";
  number(d, m.ascent * k);
  d += "/StemV 80";
  if (fontfile)
    d += "/FontFile2 " + std::to_string(fontfile) + " 0 R";
  d += ">>";
  setobject(descriptor, d);
  if (fontfile)
    setstream(fontfile, "/Length1 " + std::to_string(file.size()), file);
  // The map from glyphs back to characters, for copying and searching.
  std::string cmap =
      "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
      "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
  std::vector<std::pair<uint16_t, uint32_t>> map(f.glyphs.begin(),
                                                 f.glyphs.end());
  for (size_t i = 0; i < map.size(); i += 100) {
    size_t n = std::min<size_t>(100, map.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t j = i; j < i + n; j++) {
      cmap += '<';
      hex4(cmap, map[j].first);
      cmap += "><";
      hexutf16(cmap, map[j].second);
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
  setstream(tounicode, "", cmap);
}

// ---- Images and states ------------------------------------------------------

std::string DzPdfDocument::image(const uint32_t *pixels, int32_t width,
                                 int32_t height, int32_t stride,
                                 const uint8_t *coverage, bool blackandwhite) {
  if (!pixels || width <= 0 || height <= 0)
    return "";
  std::string colours, alphas;
  bool transparent = coverage != nullptr;
  try {
    if (blackandwhite)
      colours.assign((size_t)(width + 7) / 8 * height, '\0');
    else
      colours.resize((size_t)width * height * 3);
    alphas.resize((size_t)width * height);
  } catch (const std::bad_alloc &) {
    return "";
  }
  // An ordered dither turns the colours into black and white.
  static const uint8_t bayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  size_t rowbytes = (size_t)(width + 7) / 8;
  for (int32_t y = 0; y < height; y++) {
    const uint32_t *row = (const uint32_t *)((const char *)pixels +
                                             (intptr_t)y * stride);
    for (int32_t x = 0; x < width; x++) {
      uint32_t p = row[x], a = p >> 24;
      uint32_t r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
      if (a && a < 255) {  // the colour without its alpha
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      }
      size_t i = (size_t)y * width + x;
      alphas[i] = coverage ? (char)coverage[i] : (char)a;
      transparent |= a != 255;
      if (blackandwhite) {
        uint32_t grey = (r * 77 + g * 151 + b * 28) >> 8;
        if (grey * 16 / 256 > bayer[y & 3][x & 3])
          colours[(size_t)y * rowbytes + x / 8] |= (char)(0x80 >> (x & 7));
      } else {
        colours[i * 3] = (char)r;
        colours[i * 3 + 1] = (char)g;
        colours[i * 3 + 2] = (char)b;
      }
    }
  }
  std::string size = "/Width " + std::to_string(width) + "/Height " +
                     std::to_string(height);
  uint32_t object = reserve(), mask = transparent ? reserve() : 0;
  std::string dict = "/Type/XObject/Subtype/Image" + size;
  dict += blackandwhite ? "/ColorSpace/DeviceGray/BitsPerComponent 1"
                        : "/ColorSpace/DeviceRGB/BitsPerComponent 8";
  if (mask)
    dict += "/SMask " + std::to_string(mask) + " 0 R";
  setstream(object, dict, colours);
  if (mask)
    setstream(mask,
              "/Type/XObject/Subtype/Image" + size +
                  "/ColorSpace/DeviceGray/BitsPerComponent 8",
              alphas);
  std::string name = "/Im" + std::to_string(++imagecount);
  xobjects += name + ' ' + std::to_string(object) + " 0 R";
  return name;
}

std::string DzPdfDocument::opacity(uint8_t alpha) {
  auto it = states.find(alpha);
  if (it != states.end())
    return it->second;
  std::string name = "/Gs" + std::to_string(states.size() + 1);
  states[alpha] = name;
  return name;
}

// ---- Pages and the file ------------------------------------------------------

void DzPdfDocument::addpage(double width, double height,
                            const std::string &content) {
  pages.push_back({width, height, content});
}

bool DzPdfDocument::write(std::string &out) {
  if (pages.empty())
    return false;
  try {
    std::string kids;
    for (const Page &p : pages) {
      uint32_t page = reserve(), content = reserve();
      std::string box = "[0 0 ";
      number(box, p.width);
      box += ' ';
      number(box, p.height);
      box += ']';
      setobject(page, "<</Type/Page/Parent 2 0 R/MediaBox" + box +
                          "/Resources 3 0 R/Contents " +
                          std::to_string(content) + " 0 R>>");
      setstream(content, "", p.content);
      kids += std::to_string(page) + " 0 R ";
    }
    setobject(1, "<</Type/Catalog/Pages 2 0 R>>");
    setobject(2, "<</Type/Pages/Kids[" + kids + "]/Count " +
                     std::to_string(pages.size()) + ">>");
    std::string fontlist, statelist;
    for (auto &f : fonts) {
      writefont(*f.second);
      fontlist += f.second->name + ' ' + std::to_string(f.second->object) +
                  " 0 R";
    }
    for (const auto &s : states) {
      std::string a;
      number(a, s.first / 255.0);
      statelist += s.second + "<</ca " + a + "/CA " + a + ">>";
    }
    setobject(3, "<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<" + fontlist +
                     ">>/XObject<<" + xobjects + ">>/ExtGState<<" + statelist +
                     ">>>>");
    out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n";
      out += objects[i].empty() ? std::string("null") : objects[i];
      out += "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) +
           "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
      char b[24];
      snprintf(b, sizeof b, "%010zu 00000 n \n", o);
      out += b;
    }
    out += "trailer\n<</Size " + std::to_string(objects.size() + 1) +
           "/Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}
