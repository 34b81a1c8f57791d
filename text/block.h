// Style runs: a stretch of a paragraph's text that shares one set of
// attributes (font, size and style, colours, text shift, link text, an
// image source). The runs of a paragraph cover its text without gaps; a
// run without attributes draws in its field's font and colours. A run
// measures and draws its bytes as Mac OS Roman, or as UTF-16 (host order,
// two bytes a character) when its font is a two-byte font.
#ifndef DZ_TEXT_BLOCK_H
#define DZ_TEXT_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "objects/display.h"
#include "platform/cellpool.h"

struct DzFont;
struct DzStream;
class DzDrawContext;
class DzParagraph;
class DzParagraphOwner;

// Bits of DzBlock::flags.
enum : uint32_t {
  BF_FONT = 0x8,
  BF_FORECOLOR = 0x4000,
  BF_SHIFT = 0x10000,
  BF_BACKCOLOR = 0x20000,
  BF_FORECOLORNAME = 0x40000,
  BF_HASTAB = 0x80000,
  BF_BACKCOLORNAME = 0x100000,
  BF_LINK = 0x200000,
  BF_IMAGE = 0x400000,
  BF_HILITE = 0x8000000,
  BF_VISITED = 0x10000000,
  BF_UNICODE = 0x20000000,
  BF_ATTS = 0x77c008,  // the bits that need an attribute record
};

// Property numbers of the attributes a run takes.
enum : uint16_t {
  P_RUN_FORECOLOR = 188,
  P_RUN_BACKCOLOR = 189,
  P_RUN_TEXTFONT = 247,
  P_RUN_TEXTSIZE = 249,
  P_RUN_TEXTSTYLE = 250,
  P_RUN_TEXTSHIFT = 251,
  P_RUN_LINKTEXT = 499,
  P_RUN_IMAGESOURCE = 500,
};

// A text of a run's attribute record (a colour name, the link text, the
// image source): a pointer's size while empty, as nearly all are, so that
// the record of a run that only has a font stays small (a long styled
// range gives every line one).
class DzRunText {
public:
  DzRunText() {}
  DzRunText(const DzRunText &o) { *this = o; }
  DzRunText &operator=(const DzRunText &o) {
    if (this != &o)
      assign(o.c_str());
    return *this;
  }
  DzRunText &operator=(const char *t) {
    assign(t);
    return *this;
  }
  DzRunText &operator=(const std::string &t) {
    assign(t.c_str());
    return *this;
  }
  bool empty() const { return !text || text->empty(); }
  void clear() { text.reset(); }
  const char *c_str() const { return text ? text->c_str() : ""; }
  bool operator==(const char *t) const { return strcmp(c_str(), t) == 0; }

private:
  void assign(const char *t) {
    if (t == nullptr || *t == '\0')
      text.reset();
    else if (text)
      *text = t;
    else
      text.reset(new std::string(t));
  }
  std::unique_ptr<std::string> text;
};

// The attribute record of a run; texts are empty when not set.
struct DzBlockAtts {
  DZ_CELL_POOLED

  std::unique_ptr<DzColor> forecolor;
  std::unique_ptr<DzColor> backcolor;
  DzRunText forecolorname;
  DzRunText backcolorname;
  DzRunText linktext;
  DzRunText imagesource;
  const char *fontname = nullptr;  // the font table's copy of the name
  uint16_t fontsize = 0;
  uint16_t fontindex = 0;  // entry of the stack's font table
  uint16_t fontstyle = 0;
  int16_t shift = 0;
  uint32_t refs = 1;  // the runs holding the record (DzAttsRef)

  DzBlockAtts() {}
  // A copy held by no run yet.
  DzBlockAtts(const DzBlockAtts &other);
  DzBlockAtts &operator=(const DzBlockAtts &) = delete;
};

// A run's hold on its attribute record. Runs that one edit gave the same
// font share one record (DzRunShare), so that styling 100,000 lines makes
// one record instead of 100,000: the record is read through the hold and
// changed only through own(), which first makes a run's own copy of a
// shared record. A record with colours is never shared (the colours are
// allocated run by run while the run is open).
class DzAttsRef {
public:
  DzAttsRef() {}
  ~DzAttsRef() { reset(); }
  DzAttsRef(const DzAttsRef &) = delete;
  DzAttsRef &operator=(const DzAttsRef &) = delete;

  explicit operator bool() const { return record != nullptr; }
  bool operator==(std::nullptr_t) const { return record == nullptr; }
  bool operator!=(std::nullptr_t) const { return record != nullptr; }
  const DzBlockAtts *operator->() const { return record; }
  const DzBlockAtts &operator*() const { return *record; }

  // The record to change: a new one when none, a copy when shared.
  DzBlockAtts &own();
  // Holds a copy of the record.
  void copy(const DzBlockAtts &from);
  // Holds the other's record too.
  void share(const DzAttsRef &other);
  void reset();
  // Hands the record (its hold with it) to the caller, or takes one over
  // that the caller held.
  DzBlockAtts *release() {
    DzBlockAtts *r = record;
    record = nullptr;
    return r;
  }
  void adopt(DzBlockAtts *r) {
    reset();
    record = r;
  }

private:
  DzBlockAtts *record = nullptr;
};

// What the first run without attributes became in one edit that sets a
// font property (textFont, textSize or textStyle) of many runs: every run
// after it that has no attributes either comes out the same, and takes
// its record, font and character size instead of asking the font table
// and holding a record of its own. For one edit in one field.
struct DzRunShare {
  DzAttsRef atts;
  DzFont *font = nullptr;
  uint32_t unicode = 0;  // BF_UNICODE of that run
  bool have = false;
  // Set when a run of the edit changed between one-byte and two-byte
  // characters (the caller clears it to ask about one paragraph).
  bool widthchanged = false;
};

class DzBlock : public DzRing {
public:
  DZ_CELL_POOLED

  DzParagraph *parent = nullptr;
  uint32_t flags = 0;
  // The font in use: the run's own with BF_FONT, else the field font the
  // last measuring or drawing call passed in.
  DzFont *font = nullptr;
  DzAttsRef atts;
  uint16_t index = 0;
  uint16_t size = 0;
  uint16_t width = 0;  // cached; 0 = not measured
  uint16_t opened = 0;

  DzBlock() {}
  explicit DzBlock(DzParagraph *p) : parent(p) {}
  // Same parent, flags, font and range and a deep copy of the attributes;
  // not measured and not open.
  DzBlock(const DzBlock &other);
  ~DzBlock();

  DzBlock *next() const { return static_cast<DzBlock *>(getnext()); }
  DzBlock *prev() const { return static_cast<DzBlock *>(getprev()); }

  // ---- Record ----
  // Reads the rest of a run record (the tag 13 already read) of a file of
  // that format version ("2.7" and the like). The parent must be set.
  int load(DzStream *stream, const char *version);
  int save(DzStream *stream);

  // ---- Resources ----
  // Counts opens; the first resolves the run's font entry and allocates
  // its colours.
  void open();
  void close();
  // open() for a closed run that setatts has just given a shared record:
  // its font is the one the run that made the record found, and a shared
  // record has no colours to allocate.
  void openshared() {
    opened++;
    width = 0;
  }
  // Finds the font of a run with a font record in its field's font table
  // (as the first open does).
  void resolvefont();

  // ---- Attributes ----
  bool hasatts() const { return (flags & BF_ATTS) != 0; }
  bool getfontattrs(const char *&name, uint16_t &size, uint16_t &style) const;
  // The run's own font, or (storing it) the given field font.
  DzFont *getfont(DzFont *fieldfont);
  // 0 while closed; 1 for a two-byte font, 2 for a font with a language
  // that is not two-byte, else 0. None: the run's own or the field's font.
  uint16_t getcharkind(DzFont *f);
  uint16_t getfontlanguage(DzFont *f);
  bool getshift(int16_t &out) const;
  void setshift(int16_t value);
  bool getforecolor(DzColor &out) const;
  bool getbackcolor(DzColor &out) const;
  // Sets the foreColor or backColor (P_RUN_FORECOLOR, P_RUN_BACKCOLOR).
  // None clears the colour and its name; a name is kept unless empty or
  // the run is an image run.
  void setcolor(uint16_t property, const DzColor *colour, const char *name);
  // textFont, textSize, textStyle, linkText or imageSource.
  // True when the run took the record of share (see openshared).
  bool setatts(uint16_t property, const char *text, uint16_t size,
               uint16_t style, DzRunShare *share = nullptr);
  const char *getlinktext() const;
  const char *getimagesource() const;
  void sethilite(bool on);
  // Whether two neighbouring runs may become one.
  bool sameatts(const DzBlock *other) const;
  void freeatts();
  void freerefs();

  // ---- Range ----
  void getindex(uint16_t &i, uint16_t &s) const {
    i = index;
    s = size;
  }
  void setindex(const char *text, uint16_t newindex, uint16_t newsize);
  void moveindex(const char *text, int32_t delta, int32_t growth);
  void clearwidth() { width = 0; }
  uint16_t end() const { return (uint16_t)(index + size); }

  // ---- Measuring ----
  int32_t getwidth(DzDrawContext *context, int32_t x, DzFont *fieldfont);
  int32_t getsubwidth(DzDrawContext *context, int32_t x, uint16_t from,
                      uint16_t count, DzFont *fieldfont);
  int32_t gettabwidth(int32_t x, const char *text, uint16_t tabindex);
  int32_t getcursorx(int32_t x, uint16_t i, DzFont *fieldfont);
  uint16_t getcursorindex(int32_t runx, int32_t dx, bool wholechar, bool last,
                          DzFont *fieldfont);
  uint16_t getascent(DzFont *fieldfont);
  uint16_t getdescent(DzFont *fieldfont);
  // Where a line must break in the run (line layout): 1 when the run or its
  // first part stays on the line (split set when the run was cut), 0 when
  // it goes to the next line whole.
  uint16_t fit(int32_t x, int32_t available, bool first, DzFont *fieldfont,
               bool &split);

  // ---- Drawing ----
  // y is the baseline; linex the x from the line's start (for tabs).
  void draw(DzDrawContext *context, int32_t x, int32_t linex, int32_t y,
            uint16_t selstart, uint16_t selend, const char *text,
            const char *fieldname, uint16_t fieldsize, uint16_t fieldstyle,
            DzFont *fieldfont);
  void drawstring(DzDrawContext *context, int32_t x, int32_t linex, int32_t y,
                  const char *text, uint16_t count, DzFont *f, bool opaque);

  // ---- Characters ----
  uint16_t getcharsize() const { return flags & BF_UNICODE ? 2 : 1; }
  uint16_t nextcharsize(uint16_t i, uint16_t n) const {
    return (uint16_t)(flags & BF_UNICODE ? 2 * n : n);
  }
  uint16_t prevcharsize(uint16_t i, uint16_t n, const char *text) const;
  uint16_t getcharcount() const { return flags & BF_UNICODE ? size / 2 : size; }
  uint16_t chartobyte(uint16_t n) const {
    return (uint16_t)(index + (flags & BF_UNICODE ? 2 * n : n));
  }
  uint16_t bytetochar(uint16_t offset) const {
    return flags & BF_UNICODE ? offset / 2 : offset;
  }
  uint16_t alignindex(uint16_t i) const;
  bool textcomparechar(uint16_t position, uint16_t c) const;
  // Position of the first c in count bytes from position; -1 when none.
  int32_t textfindchar(uint16_t position, uint16_t count, uint16_t c) const;
  bool textisspace(uint16_t position) const;
  bool textispunct(uint16_t position) const;
  // Whether a line may break after the character: a hyphen inside a word.
  bool breaksafter(uint16_t position) const;

  // The field that owns the run's paragraph (never none).
  DzParagraphOwner *owner() const;

private:
  const char *text() const;
  DzBlockAtts &makeatts();
  // Measures bytes of the run's text in its font.
  int32_t measure(DzDrawContext *context, const char *p, uint16_t n);
  void sethastab(const char *text);
  // The underline and strikeout of a drawn stretch.
  void decorate(DzDrawContext *context, int32_t x, int32_t y, int32_t w,
                uint16_t style, bool linkunderline);
  // The pieces of draw().
  uint16_t usefont(DzDrawContext *context, uint16_t fieldstyle,
                   DzFont *fieldfont);
  bool uselinkcolor(DzDrawContext *context);
  int32_t drawpart(DzDrawContext *context, int32_t x, int32_t linex, int32_t y,
                   uint16_t from, uint16_t n, const char *text,
                   DzFont *fieldfont, uint16_t style, bool linkunderline,
                   bool opaque);
  bool selectionswaps(DzColor fieldfore);
  void drawselected(DzDrawContext *context, int32_t x, int32_t linex, int32_t y,
                    uint16_t selstart, uint16_t selend, const char *text,
                    DzFont *fieldfont, uint16_t style, bool linkunderline,
                    bool ownfore, bool ownback, DzColor fieldfore);
  void drawbox(DzDrawContext *context, int32_t x, int32_t y, int32_t runwidth,
               uint16_t style, DzColor fieldfore);
};

#endif
