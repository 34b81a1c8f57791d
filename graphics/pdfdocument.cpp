#include "graphics/pdfdocument.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

#include "graphics/truetype.h"
#include "objects/fonts.h"
#include "platform/libraries.h"

// zlib is opened with the first compressed stream, as the compression
// functions open it: a run that prints nothing never maps it.
#define DZ_PDFZLIB_ENTRIES(X)                                                  \
  X(deflateInit_) X(deflate) X(deflateReset) X(deflateEnd) X(compressBound)
namespace pz {
DZ_PDFZLIB_ENTRIES(DZ_LIBRARY_POINTER)
bool loaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_PDFZLIB_ENTRIES, "libz.so.1");
  return ok;
}
}  // namespace pz

namespace {

// Four upper-case hex digits of the low 16 bits (a glyph's code) at p.
char *hex4(char *p, uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  p[0] = digits[(v >> 12) & 15];
  p[1] = digits[(v >> 8) & 15];
  p[2] = digits[(v >> 4) & 15];
  p[3] = digits[v & 15];
  return p + 4;
}

void hex4(std::string &s, uint32_t v) {
  char b[4];
  s.append(b, (size_t)(hex4(b, v) - b));
}

// Two upper-case hex digits of the low 8 bits (a one-byte code).
void hex2(std::string &s, uint32_t v) {
  char b[4];
  hex4(b, v);
  s.append(b + 2, 2);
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

// A face file of the document: embedded once, as a subset holding the
// glyphs that all its fonts use, under one name and one descriptor.
struct DzPdfDocument::Face {
  DzFontSource source;
  DzTrueTypeMetrics metrics;
  std::string base;         // the subset's name, given when written
  uint32_t descriptor = 0;  // likewise
};

// A face at one of the engine's sizes, with or without a synthetic bold.
// Each character met gets a one-byte code of its own in a part of the font
// (up to 255 codes, a PDF font each), standing for its glyph, as wide as
// the engine's pen moves for it (whole pixels, where the face's widths are
// fractions of one) and extracting as itself (even where one glyph stands
// for several characters). So a line goes out as one plain string of a
// byte a character, as short as the text it shows.
struct DzPdfDocument::Font {
  Face *face = nullptr;
  uint16_t size = 0;
  bool embolden = false;
  struct Part {
    std::string name;  // of the resource
    uint32_t object = 0;
    uint32_t count = 0;   // codes given
    uint32_t cursor = 0;  // where the search for a free code goes on
    bool used[256] = {};  // by code (0 stays unused)
    uint16_t glyph[256] = {};
    uint32_t unicode[256] = {};
    int32_t width[256] = {};  // pixels
  };
  std::vector<std::unique_ptr<Part>> parts;
  // Where each character met went.
  struct Code {
    uint32_t part = 0;
    uint8_t code = 0;
  };
  Code latin[256];
  bool latinknown[256] = {};
  std::unordered_map<uint32_t, Code> others;
};

// The document's deflate state at zlib's default level (cairo's): made
// with the first compressed stream and reset for each next one, with one
// buffer for what it makes, rather than allocated and cleared anew for
// every page.
struct DzPdfDocument::Deflater {
  z_stream z = {};
  bool ready = false;
  std::unique_ptr<Bytef[]> packed;
  uLong room = 0;
  ~Deflater() {
    if (ready)
      pz::deflateEnd(&z);
  }
  // The data compressed into packed; its size, 0 when it cannot be.
  uLong compress(const std::string &data) {
    if (!ready) {
      if (!pz::loaded() || pz::deflateInit_(&z, Z_DEFAULT_COMPRESSION,
                                            ZLIB_VERSION, sizeof z) != Z_OK)
        return 0;
      ready = true;
    } else if (pz::deflateReset(&z) != Z_OK) {
      return 0;
    }
    uLong bound = pz::compressBound((uLong)data.size());
    if (bound > room) {
      packed.reset(new (std::nothrow) Bytef[bound]);
      room = packed ? bound : 0;
      if (!packed)
        return 0;
    }
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = packed.get();
    z.avail_out = (uInt)room;
    if (data.size() > UINT32_MAX / 2 ||
        pz::deflate(&z, Z_FINISH) != Z_STREAM_END)
      return 0;
    return z.total_out;
  }
};

DzPdfDocument::DzPdfDocument() : deflater(new Deflater) {
  reserve();  // 1 the catalog
  reserve();  // 2 the page tree
  reserve();  // 3 the resources
}

DzPdfDocument::~DzPdfDocument() {}

// Written digit by digit: a page of text writes several numbers a glyph,
// and snprintf's parse of its format cost more than the rest of the line.
char *DzPdfDocument::number(char *p, double v) {
  if (!std::isfinite(v))
    v = 0;
  long long scaled = std::llround(v * 1000);
  if (scaled == 0) {
    *p = '0';
    return p + 1;
  }
  char b[NUMBERROOM];
  char *end = b + sizeof b, *q = end;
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
      *--q = (char)('0' + frac % 10);
    *--q = '.';
  }
  do {
    *--q = (char)('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (scaled < 0)
    *--q = '-';
  memcpy(p, q, (size_t)(end - q));
  return p + (end - q);
}

void DzPdfDocument::number(std::string &s, double v) {
  char b[NUMBERROOM];
  s.append(b, (size_t)(number(b, v) - b));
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
  makestream(dictionary, data, objects[n - 1]);
}

void DzPdfDocument::makestream(const std::string &dictionary,
                               const std::string &data, std::string &s) {
  uLong packedsize = data.size() > 64 ? deflater->compress(data) : 0;
  const char *body = packedsize ? (const char *)deflater->packed.get()
                                : data.data();
  size_t bodysize = packedsize ? packedsize : data.size();
  s.clear();
  s.reserve(dictionary.size() + bodysize + 64);
  s += "<<";
  s += dictionary;
  if (packedsize)
    s += "/Filter/FlateDecode";
  s += "/Length ";
  s += std::to_string(bodysize);
  s += ">>\nstream\n";
  s.append(body, bodysize);
  s += "\nendstream";
}

// ---- Text -------------------------------------------------------------------

DzPdfDocument::Font *DzPdfDocument::fontof(DzFont *font) {
  DzFontSource source;
  if (!font_source(font, source))
    return nullptr;
  auto same = [&](const Font *f) {
    return f->face->source.data == source.data &&
           f->face->source.index == source.index && f->size == font->size &&
           f->embolden == source.embolden;
  };
  if (lastfont && same(lastfont))
    return lastfont;
  for (const std::unique_ptr<Font> &f : fonts)
    if (same(f.get()))
      return lastfont = f.get();
  Face *face = nullptr;
  for (const std::unique_ptr<Face> &e : faces)
    if (e->source.data == source.data && e->source.index == source.index)
      face = e.get();
  if (!face) {
    std::unique_ptr<Face> made(new Face);
    if (!ttf_metrics(source.data, source.size, source.index, made->metrics) ||
        made->metrics.glyphcount == 0)
      return nullptr;
    made->source = source;
    face = made.get();
    faces.push_back(std::move(made));
  }
  std::unique_ptr<Font> f(new Font);
  f->face = face;
  f->size = font->size;
  f->embolden = source.embolden;
  fonts.push_back(std::move(f));
  return lastfont = fonts.back().get();
}

uint8_t DzPdfDocument::codeof(Font &f, DzFont *font, uint32_t cp,
                              uint32_t &part) {
  Font::Code *known = nullptr;
  if (cp < 256) {
    if (f.latinknown[cp])
      known = &f.latin[cp];
  } else {
    auto it = f.others.find(cp);
    if (it != f.others.end())
      known = &it->second;
  }
  if (known) {
    part = known->part;
    return known->code;
  }
  if (f.parts.empty() || f.parts.back()->count == 255) {
    std::unique_ptr<Font::Part> made(new Font::Part);
    made->name = "/F" + std::to_string(++partcount);
    made->object = reserve();
    f.parts.push_back(std::move(made));
  }
  Font::Part &p = *f.parts.back();
  // Printable ASCII keeps its own code where it can (the content reads as
  // the text); other characters take the free codes from 128 on.
  uint32_t code = cp >= 0x20 && cp < 0x7f && !p.used[cp] ? cp : 0;
  while (code == 0) {
    uint32_t next = (0x7f + p.cursor++) % 255 + 1;
    if (!p.used[next])
      code = next;
  }
  uint32_t g = font_glyphindex(font, cp);
  p.used[code] = true;
  p.count++;
  p.glyph[code] = (uint16_t)(g < f.face->metrics.glyphcount ? g : 0);
  p.unicode[code] = cp;
  p.width[code] = font_advance(font, cp);
  Font::Code made;
  made.part = (uint32_t)f.parts.size() - 1;
  made.code = (uint8_t)code;
  if (cp < 256) {
    f.latinknown[cp] = true;
    f.latin[cp] = made;
  } else {
    f.others[cp] = made;
  }
  part = made.part;
  return made.code;
}

bool DzPdfDocument::showtext(std::string &c, DzFont *font, double x, double y,
                             const char *text, uint32_t length) {
  if (font->size == 0)
    return false;
  Font *f = fontof(font);
  if (!f)
    return false;
  c += "BT ";
  if (f->embolden) {
    // A synthetic bold: the outlines stroked as well, as wide as the
    // engine emboldens them.
    c += "2 Tr ";
    number(c, font->size / 24.0);
    c += " w ";
  }
  // Glyphs upright in the page's downward space; a synthetic italic
  // slants them.
  c += "1 0 ";
  c += f->face->source.slant ? "0.2" : "0";
  c += " -1 ";
  number(c, x);
  c += ' ';
  number(c, y);
  c += " Tm";
  // The string goes through a buffer; a character of another part of the
  // font ends it and starts one in that part.
  char buffer[512];
  char *p = buffer, *full = buffer + sizeof buffer - 64;
  uint32_t current = UINT32_MAX;
  for (uint32_t at = 0; at < length;) {
    uint32_t cp = font_nextchar(font, text, length, &at), part;
    uint8_t code;
    if (cp < 256 && f->latinknown[cp]) {
      part = f->latin[cp].part;
      code = f->latin[cp].code;
    } else {
      code = codeof(*f, font, cp, part);
    }
    if (part != current) {
      if (current != UINT32_MAX) {
        memcpy(p, ")Tj", 3);
        p += 3;
      }
      const std::string &name = f->parts[part]->name;
      *p++ = ' ';
      memcpy(p, name.data(), name.size());
      p += name.size();
      *p++ = ' ';
      p = number(p, font->size);
      memcpy(p, " Tf(", 4);
      p += 4;
      current = part;
    }
    if (code == '(' || code == ')' || code == '\\') {
      *p++ = '\\';
      *p++ = (char)code;
    } else if (code >= 0x20 && code < 0x7f) {
      *p++ = (char)code;
    } else {
      p[0] = '\\';
      p[1] = (char)('0' + (code >> 6));
      p[2] = (char)('0' + (code >> 3 & 7));
      p[3] = (char)('0' + (code & 7));
      p += 4;
    }
    if (p >= full) {
      c.append(buffer, (size_t)(p - buffer));
      p = buffer;
    }
  }
  c.append(buffer, (size_t)(p - buffer));
  c += current != UINT32_MAX ? ")Tj ET\n" : " ET\n";
  return true;
}

// The face's file as a subset of the glyphs its fonts use, and the
// descriptor they share.
void DzPdfDocument::writeface(Face &face) {
  std::set<uint16_t> used;
  for (const std::unique_ptr<Font> &f : fonts)
    if (f->face == &face)
      for (const std::unique_ptr<Font::Part> &p : f->parts)
        for (int code = 1; code < 256; code++)
          if (p->used[code])
            used.insert(p->glyph[code]);
  std::string file;
  if (!ttf_subset(face.source.data, face.source.size, face.source.index, used,
                  file))
    file.clear();
  const DzTrueTypeMetrics &m = face.metrics;
  double k = 1000.0 / m.unitsperem;
  face.descriptor = reserve();
  uint32_t fontfile = file.empty() ? 0 : reserve();
  // A subset's name has six capitals of its own in front.
  face.base = "DZ";
  uint32_t h = face.descriptor * 2654435761u;
  for (int i = 0; i < 4; i++, h /= 26)
    face.base += (char)('A' + h % 26);
  face.base += "+DzFont" + std::to_string(face.descriptor);
  std::string d = "<</Type/FontDescriptor/FontName/" + face.base;
  // Each measure in thousandths of the em, after the text before it.
  auto measure = [&d, k](const char *before, double units) {
    d += before;
    number(d, units * k);
  };
  measure("/Flags 32/FontBBox[", m.xmin);
  measure(" ", m.ymin);
  measure(" ", m.xmax);
  measure(" ", m.ymax);
  measure("]/ItalicAngle 0/Ascent ", m.ascent);
  measure("/Descent ", m.descent);
  measure("/CapHeight ", m.ascent);
  d += "/StemV 80";
  if (fontfile)
    d += "/FontFile2 " + std::to_string(fontfile) + " 0 R";
  d += ">>";
  setobject(face.descriptor, d);
  if (fontfile)
    setstream(fontfile, "/Length1 " + std::to_string(file.size()), file);
}

// The dictionaries of the font's parts: each a Type 0 font of one-byte
// codes (the encoding's object given) whose codes are its CIDs, mapped to
// glyphs, with their widths and their characters. Its face is written
// first.
void DzPdfDocument::writefont(Font &f, uint32_t encoding) {
  const std::string &base = f.face->base;
  for (const std::unique_ptr<Font::Part> &p : f.parts) {
    uint32_t descendant = reserve(), glyphs = reserve(), tounicode = reserve();
    setobject(p->object, "<</Type/Font/Subtype/Type0/BaseFont/" + base +
                             "/Encoding " + std::to_string(encoding) +
                             " 0 R/DescendantFonts[" +
                             std::to_string(descendant) + " 0 R]/ToUnicode " +
                             std::to_string(tounicode) + " 0 R>>");
    // Widths in runs of consecutive codes; the glyph of each code (two
    // bytes, high first); the character of each.
    std::string widths = "[", map(512, '\0');
    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
        "1 begincodespacerange <00><FF> endcodespacerange\n";
    cmap += std::to_string(p->count) + " beginbfchar\n";
    for (int code = 1; code < 256; code++) {
      if (!p->used[code]) {
        if (p->used[code - 1])
          widths += ']';
        continue;
      }
      widths += p->used[code - 1] ? " " : std::to_string(code) + '[';
      number(widths, p->width[code] * 1000.0 / f.size);
      map[code * 2] = (char)(p->glyph[code] >> 8);
      map[code * 2 + 1] = (char)(p->glyph[code] & 0xff);
      cmap += '<';
      hex2(cmap, (uint32_t)code);
      cmap += "><";
      hexutf16(cmap, p->unicode[code]);
      cmap += ">\n";
    }
    widths += p->used[255] ? "]]" : "]";
    cmap += "endbfchar\n";
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    setobject(descendant, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + base +
                              "/CIDSystemInfo<</Registry(Adobe)/Ordering("
                              "Identity)/Supplement 0>>/FontDescriptor " +
                              std::to_string(f.face->descriptor) +
                              " 0 R/CIDToGIDMap " + std::to_string(glyphs) +
                              " 0 R/DW 0/W " + widths + ">>");
    setstream(glyphs, "", map);
    setstream(tounicode, "", cmap);
  }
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

void DzPdfDocument::addpage(double width, double height, std::string &content) {
  // Compressed at once: the page's text is not kept, and content keeps its
  // room for the next page.
  pages.push_back({width, height, std::string()});
  makestream("", content, pages.back().stream);
  content.clear();
}

bool DzPdfDocument::write(std::string &out) {
  if (pages.empty())
    return false;
  try {
    std::string kids;
    for (Page &p : pages) {
      uint32_t page = reserve(), content = reserve();
      std::string box = "[0 0 ";
      number(box, p.width);
      box += ' ';
      number(box, p.height);
      box += ']';
      setobject(page, "<</Type/Page/Parent 2 0 R/MediaBox" + box +
                          "/Resources 3 0 R/Contents " +
                          std::to_string(content) + " 0 R>>");
      objects[content - 1] = std::move(p.stream);
      kids += std::to_string(page) + " 0 R ";
    }
    setobject(1, "<</Type/Catalog/Pages 2 0 R>>");
    setobject(2, "<</Type/Pages/Kids[" + kids + "]/Count " +
                     std::to_string(pages.size()) + ">>");
    std::string fontlist, statelist;
    for (const std::unique_ptr<Face> &f : faces)
      writeface(*f);
    // The encoding of all fonts: one byte a code, the code its CID.
    uint32_t encoding = 0;
    if (!fonts.empty()) {
      encoding = reserve();
      setstream(encoding,
                "/Type/CMap/CMapName/DzOneByte/CIDSystemInfo<</Registry"
                "(Adobe)/Ordering(Identity)/Supplement 0>>",
                "/CIDInit/ProcSet findresource begin 12 dict begin "
                "begincmap\n/CIDSystemInfo<</Registry(Adobe)/Ordering"
                "(Identity)/Supplement 0>>def\n/CMapName/DzOneByte def"
                "/CMapType 1 def\n1 begincodespacerange <00><FF> "
                "endcodespacerange\n1 begincidrange <00><FF> 0 "
                "endcidrange\nendcmap CMapName currentdict/CMap "
                "defineresource pop end end\n");
    }
    for (const std::unique_ptr<Font> &f : fonts) {
      writefont(*f, encoding);
      for (const std::unique_ptr<Font::Part> &p : f->parts)
        fontlist += p->name + ' ' + std::to_string(p->object) + " 0 R";
    }
    for (const auto &s : states) {
      std::string a;
      number(a, s.first / 255.0);
      statelist += s.second + "<</ca " + a + "/CA " + a + ">>";
    }
    setobject(3, "<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<" + fontlist +
                     ">>/XObject<<" + xobjects + ">>/ExtGState<<" + statelist +
                     ">>>>");
    size_t total = 64 + objects.size() * 40;
    for (const std::string &o : objects)
      total += o.size();
    out.clear();
    out.reserve(total);
    out += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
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
