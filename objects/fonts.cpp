#include "objects/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "interpreter/charsets.h"
#include "interpreter/valueholder.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/macroman.h"

// FreeType and fontconfig are opened on the first font request, not linked:
// a run that measures and draws no text never maps them, nor the PNG,
// brotli, expat and zlib pages they bring, and starts that much sooner.
// Their entry points are called through these pointers, bound all at once;
// without either library there are no fonts (text measures nothing).
// clang-format off
#define DZ_FONTCONFIG_ENTRIES(X) \
  X(FcInit) \
  X(FcFini) X(FcConfigGetCurrent) X(FcConfigSetRescanInterval) X(FcConfigSubstitute) X(FcDefaultSubstitute) \
      X(FcFontList) X(FcFontMatch) X(FcFontSetDestroy) X(FcObjectSetBuild) \
          X(FcObjectSetDestroy) X(FcPatternAddInteger) X(FcPatternAddString) \
              X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) \
                  X(FcPatternGetString)
// clang-format on
// clang-format off
#define DZ_FREETYPE_ENTRIES(X) \
  X(FT_Init_FreeType) \
  X(FT_Done_FreeType) X(FT_New_Memory_Face) X(FT_Done_Face) \
      X(FT_Set_Pixel_Sizes) X(FT_Get_Char_Index) X(FT_Load_Glyph) \
          X(FT_GlyphSlot_Oblique) X(FT_GlyphSlot_Embolden) \
              X(FT_Outline_Get_CBox) X(FT_Render_Glyph)
// clang-format on

namespace fl {
DZ_FONTCONFIG_ENTRIES(DZ_LIBRARY_POINTER)
DZ_FREETYPE_ENTRIES(DZ_LIBRARY_POINTER)

// Opens both libraries once; true when fonts can be had.
bool loaded() {
  static const bool ok = [] {
    void *const ftslots[] = {DZ_FREETYPE_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const ftnames[] = {DZ_FREETYPE_ENTRIES(DZ_LIBRARY_NAME)};
    void *const fcslots[] = {DZ_FONTCONFIG_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const fcnames[] = {DZ_FONTCONFIG_ENTRIES(DZ_LIBRARY_NAME)};
    return sys_bindlibrary("libfreetype.so.6", ftslots, ftnames,
                           sizeof ftnames / sizeof *ftnames) &&
           sys_bindlibrary("libfontconfig.so.1", fcslots, fcnames,
                           sizeof fcnames / sizeof *fcnames);
  }();
  return ok;
}
}  // namespace fl

// A font file's bytes, read whole into the engine's own memory: FreeType
// and the documents that embed it read them there. A mapped file would
// cost fewer pages, but a file rewritten or truncated in place under the
// engine would then kill it at the next glyph (SIGBUS); read, the font
// keeps the faces it had.
struct DzFontFile {
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
  const uint8_t *data() const { return bytes.get(); }
  size_t size() const { return length; }
};

// The FreeType library of a font list and every font file its faces read
// (they live as long as the list).
struct DzFontLibrary {
  FT_Library ft = nullptr;
  std::map<std::string, DzFontFile> files;
  std::vector<std::string> families;  // family numbers 1, 2 ... in order
  ~DzFontLibrary() {
    if (ft)
      fl::FT_Done_FreeType(ft);
  }
};

// A font's FreeType face, the synthetic styles its file lacks and the
// glyphs rendered so far.
struct DzFontFace {
  FT_Face face = nullptr;
  const DzFontFile *file = nullptr;  // the bytes FreeType reads
  int index = 0;
  bool embolden = false;
  bool slant = false;
  std::unordered_map<uint32_t, std::unique_ptr<DzGlyph>> glyphs;
  const DzGlyph *roman[256] = {};
  ~DzFontFace() {
    if (face)
      fl::FT_Done_Face(face);
  }
};

// The process's fontconfig set-up, read once at the first use and kept by
// resets: whether it was tried, and what it gave (none when fontconfig
// cannot start).
#define FONTS_PRIVATE(V, O, K)                                                 \
  K(bool, Dzfontconfigtried, false)                                            \
  K(FcConfig *, Dzfontconfig, nullptr)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(fonts, DZ_GLOBALS_NONE, FONTS_PRIVATE, nullptr)

DzFont::DzFont() {}
DzFont::~DzFont() {}

namespace {

// What is known of well-known families, their whole names compared
// ignoring case: what the classic systems drew in for one they lacked, and
// the kind of face (fontconfig's generic name) for a system that has none
// of them.
struct FamilyRow {
  const char *name, *substitute, *generic;
};
const FamilyRow families[] = {
    {"Andale Mono", nullptr, "monospace"},
    {"Arial", nullptr, "sans-serif"},
    {"Athens", nullptr, "serif"},
    {"Bookman", nullptr, "serif"},
    {"Charcoal", nullptr, "sans-serif"},
    {"Charter", "Courier", nullptr},
    {"Chicago", nullptr, "sans-serif"},
    {"Clean", "Courier", nullptr},
    {"Courier", nullptr, "monospace"},
    {"Courier New", nullptr, "monospace"},
    {"fixed", "Chicago", nullptr},
    {"Garamond", nullptr, "serif"},
    {"Geneva", nullptr, "sans-serif"},
    {"Georgia", nullptr, "serif"},
    {"Helvetica", "Geneva", "sans-serif"},
    {"Lucida", "Courier", nullptr},
    {"Lucida Grande", nullptr, "sans-serif"},
    {"LucidaBright", "Courier", nullptr},
    {"LucidaTypewriter", "Courier", nullptr},
    {"Monaco", nullptr, "monospace"},
    {"MS Sans Serif", "Geneva", nullptr},
    {"New Century Schoolbook", "Times", nullptr},
    {"New York", nullptr, "serif"},
    {"Palatino", nullptr, "serif"},
    {"System", "Charcoal", nullptr},
    {"Tahoma", nullptr, "sans-serif"},
    {"terminal", "Courier", nullptr},
    {"Times", nullptr, "serif"},
    {"Times New Roman", nullptr, "serif"},
    {"Verdana", nullptr, "sans-serif"},
};

const FamilyRow *familyrow(const char *name) {
  for (const FamilyRow &row : families)
    if (strcasecmp(row.name, name) == 0)
      return &row;
  return nullptr;
}

// fontconfig's language codes of the engine's character sets (by number).
const char *const fclanguages[] = {
    nullptr, nullptr, "ja", "zh-tw", "ko",    "ar", "he", "ru", "tr",
    "bg",    "uk",    "pl", "el",    "zh-cn", "th", "vi", "lt",
};

// The process's fontconfig set-up, read once (FONTCONFIG_FILE chooses the
// file); none when fontconfig cannot start.
FcConfig *fontconfig() {
  if (!Dzfontconfigtried) {
    Dzfontconfigtried = true;
    // In secure mode the caches fontconfig writes for folders it had none
    // for go to a private folder, removed once the fonts are known, and it
    // never looks again: it writes no file in the user's folders.
    std::string privatecache, usercache;
    const char *cache = getenv("XDG_CACHE_HOME");
    bool hadcache = cache != nullptr;
    if (hadcache)
      usercache = cache;
    if (Dzsecuremode && fl::loaded()) {
      privatecache = sys_libraryfolder();
      if (!privatecache.empty())
        setenv("XDG_CACHE_HOME", privatecache.c_str(), 1);
    }
    if (fl::loaded() && fl::FcInit()) {
      Dzfontconfig = fl::FcConfigGetCurrent();
      if (Dzsecuremode)
        fl::FcConfigSetRescanInterval(Dzfontconfig, 0);
      // Gives fontconfig's caches back at exit, so leak checks stay quiet.
      std::atexit(fl::FcFini);
    }
    if (!privatecache.empty()) {
      if (hadcache)
        setenv("XDG_CACHE_HOME", usercache.c_str(), 1);
      else
        unsetenv("XDG_CACHE_HOME");
      sys_removelibraryfolder(privatecache);
    }
  }
  return Dzfontconfig;
}

// Whether the system has a family of that name.
bool hasfamily(const char *name) {
  FcConfig *config = fontconfig();
  if (!config || !*name)
    return false;
  FcPattern *pattern = fl::FcPatternCreate();
  FcObjectSet *objects = fl::FcObjectSetBuild(FC_FAMILY, (char *)nullptr);
  bool found = false;
  if (pattern && objects &&
      fl::FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)name)) {
    FcFontSet *set = fl::FcFontList(config, pattern, objects);
    found = set && set->nfont > 0;
    if (set)
      fl::FcFontSetDestroy(set);
  }
  if (objects)
    fl::FcObjectSetDestroy(objects);
  if (pattern)
    fl::FcPatternDestroy(pattern);
  return found;
}

// The file, face index, weight and slant that fontconfig chooses.
struct Match {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

bool matchface(const std::string &family, uint16_t face, uint16_t language,
               Match &out) {
  FcConfig *config = fontconfig();
  FcPattern *pattern = config ? fl::FcPatternCreate() : nullptr;
  if (!pattern)
    return false;
  fl::FcPatternAddString(
      pattern, FC_FAMILY,
      (const FcChar8 *)(family.empty() ? "sans-serif" : family.c_str()));
  fl::FcPatternAddInteger(pattern, FC_WEIGHT,
                          face & FONT_BOLD ? FC_WEIGHT_BOLD
                                           : FC_WEIGHT_REGULAR);
  fl::FcPatternAddInteger(
      pattern, FC_SLANT, face & FONT_ITALIC ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fl::FcPatternAddInteger(pattern, FC_WIDTH,
                          face & FONT_CONDENSE ? FC_WIDTH_CONDENSED
                          : face & FONT_EXTEND ? FC_WIDTH_EXPANDED
                                               : FC_WIDTH_NORMAL);
  if (language < sizeof fclanguages / sizeof *fclanguages &&
      fclanguages[language])
    fl::FcPatternAddString(pattern, FC_LANG,
                           (const FcChar8 *)fclanguages[language]);
  fl::FcConfigSubstitute(config, pattern, FcMatchPattern);
  fl::FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern *found = fl::FcFontMatch(config, pattern, &result);
  fl::FcPatternDestroy(pattern);
  if (!found)
    return false;
  FcChar8 *file = nullptr;
  bool ok = fl::FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    out.file = (const char *)file;
    fl::FcPatternGetInteger(found, FC_INDEX, 0, &out.index);
    fl::FcPatternGetInteger(found, FC_WEIGHT, 0, &out.weight);
    fl::FcPatternGetInteger(found, FC_SLANT, 0, &out.slant);
  }
  fl::FcPatternDestroy(found);
  return ok;
}

// Font files larger than this are refused by their size before a byte is
// read (the largest collections of faces are a few tens of megabytes).
constexpr off_t MAXFONTFILE = off_t(1) << 27;

// A font file, read once per list; none when it cannot be. Only a plain
// file is read: the name is opened without waiting (a FIFO or a device put
// in a font's place loses that font, never holds the run) and what opened
// is checked after. A file that shrinks while it is read keeps what was
// read; one that grows, its size at the start.
const DzFontFile *filebytes(DzFontLibrary &lib, const std::string &path) {
  auto it = lib.files.find(path);
  if (it != lib.files.end())
    return &it->second;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat st;
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      st.st_size <= MAXFONTFILE)
    bytes.reset(new (std::nothrow) uint8_t[(size_t)st.st_size]);
  while (bytes && length < (size_t)st.st_size) {
    ssize_t n = read(fd, bytes.get() + length, (size_t)st.st_size - length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    length += (size_t)n;
  }
  close(fd);
  if (!bytes || length == 0)
    return nullptr;
  DzFontFile &file = lib.files[path];
  file.bytes = std::move(bytes);
  file.length = length;
  return &file;
}

// The face bits of the engine's style word.
uint16_t facebits(uint16_t style) {
  uint16_t face = 0;
  if (style & 0x300)
    face |= FONT_ITALIC;
  if ((style & 0xf) > 5)
    face |= FONT_BOLD;
  uint16_t width = style & 0xf0;
  if (width > 0x50)
    face |= FONT_EXTEND;
  else if (width < 0x50)
    face |= FONT_CONDENSE;
  return face;
}

// Glyph bitmaps larger than this many pixels are not made: text that big
// measures but draws nothing, rather than take memory without bound.
constexpr int64_t MAXGLYPHPIXELS = (int64_t)1 << 22;

// Loads the glyph of a character into the record: its advance, and with
// draw its coverage too. Control characters and failures leave an empty
// glyph.
void loadglyph(DzFontFace &f, uint32_t codepoint, DzGlyph &g, bool draw) {
  g.drawn = draw;
  if (codepoint < 0x20 || codepoint == 0x7f)
    return;
  FT_UInt index = fl::FT_Get_Char_Index(f.face, codepoint);
  if (fl::FT_Load_Glyph(f.face, index,
                        FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP))
    return;
  FT_GlyphSlot slot = f.face->glyph;
  // Light hinting leaves the widths alone: the advance is the design
  // width at this size rounded, plus what a synthetic bold adds.
  FT_Pos hinted = slot->advance.x;
  if (f.slant)
    fl::FT_GlyphSlot_Oblique(slot);
  if (f.embolden)
    fl::FT_GlyphSlot_Embolden(slot);
  g.advance = (int32_t)((slot->linearHoriAdvance + 0x8000) >> 16) +
              (int32_t)((slot->advance.x - hinted + 32) >> 6);
  if (!draw || slot->format != FT_GLYPH_FORMAT_OUTLINE)
    return;
  FT_BBox box;
  fl::FT_Outline_Get_CBox(&slot->outline, &box);
  if ((int64_t)((box.xMax - box.xMin) / 64 + 2) *
              ((box.yMax - box.yMin) / 64 + 2) >
          MAXGLYPHPIXELS ||
      fl::FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
    return;
  const FT_Bitmap &b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0)
    return;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = (int32_t)b.width;
  g.rows = (int32_t)b.rows;
  g.coverage.resize((size_t)b.width * b.rows);
  for (unsigned y = 0; y < b.rows; y++)
    memcpy(&g.coverage[(size_t)y * b.width], b.buffer + (ptrdiff_t)y * b.pitch,
           b.width);
}

// The glyph record of a character, made on first use (measured only).
DzGlyph &glyphrecord(DzFontFace &f, uint32_t codepoint) {
  std::unique_ptr<DzGlyph> &g = f.glyphs[codepoint];
  if (!g) {
    g.reset(new DzGlyph);
    loadglyph(f, codepoint, *g, false);
  }
  return *g;
}

}  // namespace

// ---- Families ---------------------------------------------------------------

std::string font_family(const char *name) {
  if (hasfamily(name))
    return name;
  const FamilyRow *row = familyrow(name);
  if (row != nullptr && row->substitute != nullptr) {
    if (hasfamily(row->substitute))
      return row->substitute;
    row = familyrow(row->substitute);
  }
  return row != nullptr && row->generic != nullptr ? row->generic : "";
}

// ---- The list -----------------------------------------------------------------

DzFontList::DzFontList() : library(new DzFontLibrary) {
  if (!fl::loaded() || fl::FT_Init_FreeType(&library->ft))
    library->ft = nullptr;
}

DzFontList::~DzFontList() {
  nodes.clear();  // the faces go before the library and files they use
  library.reset();
}

DzFont *DzFontList::getfont(DzSlice name, uint16_t &size, uint16_t style) {
  for (const std::unique_ptr<DzFontNode> &n : nodes)
    if (n->name.size() == name.len &&
        strncasecmp(n->name.data(), name.ptr, name.len) == 0 &&
        (size == 0 || (n->size == size && n->style == style))) {
      size = n->size;
      return &n->font;
    }
  std::unique_ptr<DzFontNode> node(new DzFontNode);
  node->name.assign(name.ptr, name.len);
  node->size = size ? size : 12;
  node->style = style;
  size = node->size;
  load(*node);
  nodes.push_back(std::move(node));
  return &nodes.back()->font;
}

void DzFontList::load(DzFontNode &node) {
  DzFont &font = node.font;
  std::string family = node.name;
  size_t comma = family.find(',');
  if (comma != std::string::npos) {
    std::string language = family.substr(comma + 1);
    family.resize(comma);
    font.language = (uint8_t)util_charset_from_language(language.c_str());
    font.unicode = font.language != 0;
  }
  std::string chosen = font_family(family.c_str());
  font.size = node.size;
  font.style = facebits(node.style);
  if (!chosen.empty()) {
    auto &all = library->families;
    auto at = std::find(all.begin(), all.end(), chosen);
    if (at == all.end())
      at = all.insert(all.end(), chosen);
    font.fontid = (int16_t)std::min<size_t>(at - all.begin() + 1, 32767);
  }
  // Metrics of the classic pen: the ascent one short of the size, grown by
  // one when the face's own lines need more than the size.
  font.ascent = font.size - 1;
  font.descent = font.size * 2 / 14 + 1;
  Match m;
  const DzFontFile *bytes = nullptr;
  if (library->ft && matchface(chosen, font.style, font.language, m))
    bytes = filebytes(*library, m.file);
  std::unique_ptr<DzFontFace> f(new DzFontFace);
  if (bytes &&
      !fl::FT_New_Memory_Face(library->ft, bytes->data(),
                              (FT_Long)bytes->size(), m.index, &f->face) &&
      !fl::FT_Set_Pixel_Sizes(f->face, 0, font.size)) {
    f->file = bytes;
    f->index = m.index;
    f->slant = font.style & FONT_ITALIC && m.slant == FC_SLANT_ROMAN;
    f->embolden = font.style & FONT_BOLD && m.weight < FC_WEIGHT_DEMIBOLD;
    const FT_Size_Metrics &sm = f->face->size->metrics;
    int32_t ascent = (int32_t)((sm.ascender + 63) >> 6);
    int32_t descent = (int32_t)((-sm.descender + 63) >> 6);
    if (font.size < ascent + descent)
      font.ascent++;
    font.face = std::move(f);
  }
  if (font.unicode)
    return;
  for (int c = 0; c < 256; c++) {
    int32_t w = font_advance(&font, sys_macromantounicode((uint8_t)c));
    if (w > 255)
      font.wide = 1;
    font.widths[c] = (uint8_t)std::min(w, 255);
  }
}

void DzFontList::getfontnames(DzValueHolder &vh) {
  std::vector<std::string> names;
  FcConfig *config = fontconfig();
  FcPattern *pattern = config ? fl::FcPatternCreate() : nullptr;
  FcObjectSet *objects = config
                             ? fl::FcObjectSetBuild(FC_FAMILY, (char *)nullptr)
                             : nullptr;
  FcFontSet *set = pattern && objects ? fl::FcFontList(config, pattern, objects)
                                      : nullptr;
  for (int i = 0; set && i < set->nfont; i++) {
    FcChar8 *family = nullptr;
    if (fl::FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) !=
            FcResultMatch ||
        family[0] == '.' || family[0] == '%')
      continue;
    // The system's names are UTF-8; the engine's text is Mac OS Roman.
    names.push_back(sys_utf8tomacroman((const char *)family));
  }
  if (set)
    fl::FcFontSetDestroy(set);
  if (objects)
    fl::FcObjectSetDestroy(objects);
  if (pattern)
    fl::FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text;
  for (const std::string &n : names)
    text += (text.empty() ? "" : "\n") + n;
  vh.copystring(text.data(), (uint32_t)text.size());
}

void DzFontList::getfontsizes(const char *name, DzValueHolder &vh) {
  // A family the system lacks and that has no substitute has no sizes;
  // scalable faces have every size.
  std::string family = font_family(name);
  std::string text;
  if (!family.empty())
    for (int s = 6; s <= 72; s++)
      text += (s > 6 ? "\n" : "") + std::to_string(s);
  vh.copystring(text.data(), (uint32_t)text.size());
}

void DzFontList::getfontstyles(DzValueHolder &vh) {
  static const char styles[] = "plain\nbold\nitalic\nbold-italic";
  vh.copystring(styles, sizeof styles - 1);
}

// ---- Glyphs and widths ----------------------------------------------------------

const DzGlyph *font_glyph(DzFont *font, uint32_t codepoint) {
  DzFontFace *f = font ? font->face.get() : nullptr;
  if (!f)
    return nullptr;
  DzGlyph &g = glyphrecord(*f, codepoint);
  if (!g.drawn)
    loadglyph(*f, codepoint, g, true);
  return &g;
}

const DzGlyph *font_romanglyph(DzFont *font, uint8_t c) {
  DzFontFace *f = font ? font->face.get() : nullptr;
  if (!f)
    return nullptr;
  if (!f->roman[c])
    f->roman[c] = font_glyph(font, sys_macromantounicode(c));
  return f->roman[c];
}

bool font_source(const DzFont *font, DzFontSource &out) {
  const DzFontFace *f = font ? font->face.get() : nullptr;
  if (!f || !f->file)
    return false;
  out.data = f->file->data();
  out.size = f->file->size();
  out.index = f->index;
  out.embolden = f->embolden;
  out.slant = f->slant;
  return true;
}

uint32_t font_glyphindex(DzFont *font, uint32_t codepoint) {
  DzFontFace *f = font ? font->face.get() : nullptr;
  return f ? (uint32_t)fl::FT_Get_Char_Index(f->face, codepoint) : 0;
}

int32_t font_advance(DzFont *font, uint32_t codepoint) {
  DzFontFace *f = font ? font->face.get() : nullptr;
  return f ? glyphrecord(*f, codepoint).advance : 0;
}

uint32_t font_nextchar(const DzFont *font, const char *text, uint32_t length,
                       uint32_t *at) {
  uint32_t i = *at;
  if (!font->unicode) {
    *at = i + 1;
    return sys_macromantounicode((uint8_t)text[i]);
  }
  if (i + 2 > length) {
    *at = length;
    return 0;  // an odd last byte: nothing
  }
  uint16_t u;
  memcpy(&u, text + i, 2);
  *at = i + 2;
  if (u >= 0xd800 && u < 0xdc00 && i + 4 <= length) {
    uint16_t low;
    memcpy(&low, text + i + 2, 2);
    if (low >= 0xdc00 && low < 0xe000) {
      *at = i + 4;
      return 0x10000 + ((uint32_t)(u - 0xd800) << 10) + (low - 0xdc00);
    }
  }
  return u >= 0xd800 && u < 0xe000 ? 0xfffd : u;
}

int32_t font_textwidth(DzFont *font, const char *text, uint32_t length) {
  if (!font || !text || length == 0)
    return 0;
  int32_t width = 0;
  if (!font->unicode && !font->wide) {
    for (uint32_t i = 0; i < length; i++)
      width += font->widths[(uint8_t)text[i]];
    return width;
  }
  for (uint32_t at = 0; at < length;)
    width += font_advance(font, font_nextchar(font, text, length, &at));
  return width;
}
