// Styled text in and out of a field as HTML and RTF. The readers share one
// builder: the text attributes in force (a state), a stack of the open
// tags or groups with what each added, and the paragraphs being made, whose
// ranges take the attributes in force when the next tag arrives. The
// writers walk a run of paragraphs and their style runs.
#ifndef DZ_TEXT_STYLEDTEXT_H
#define DZ_TEXT_STYLEDTEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "objects/display.h"

class DzBlock;
struct DzFont;
class DzParagraph;
struct DzAttsOrder;
class DzParagraphOwner;

// The text attributes in force while styled text is read. Zero (or empty)
// means "not given"; charset -1 likewise.
struct DzTextState {
  std::string fontname;  // up to its first comma
  uint16_t size = 0;
  uint16_t style = 0;  // packed text style
  int16_t shift = 0;
  DzColor forecolor;
  DzColor backcolor;
  bool foreset = false;
  bool backset = false;
  int16_t charset = -1;

  bool operator==(const DzTextState &o) const;
  bool operator!=(const DzTextState &o) const { return !(*this == o); }
};

// Adds a delta to a state; with clear the delta's style bits are removed
// instead of added.
void styled_mergestate(const DzTextState &delta, DzTextState &state,
                       bool clear);

// One row of a sorted name table.
struct DzStyledName {
  const char *name;
  uint16_t code;
};
// Binary search by unsigned byte order; false when the name is not there.
bool styled_lookup(const DzStyledName *table, uint16_t count, DzSlice name,
                   uint16_t &code);

enum : uint16_t { STYLED_MAXDEPTH = 10 };

// Collects text and its attributes into a new ring of paragraphs.
class DzStyledBuilder {
public:
  // fieldcharset: the character set of the field's font (0 when none).
  DzStyledBuilder(DzParagraphOwner *owner, uint16_t fieldcharset);
  ~DzStyledBuilder();
  DzStyledBuilder(const DzStyledBuilder &) = delete;
  DzStyledBuilder &operator=(const DzStyledBuilder &) = delete;

  // ---- The tag stack ----
  const DzTextState &state() const { return stack[depth].state; }
  DzTextState &basestate() { return stack[0].state; }
  uint16_t getdepth() const { return depth; }
  // A push at the deepest level is ignored; a pop of a code not open is.
  void push(uint16_t code, const DzTextState &delta);
  void pop(uint16_t code);
  // The delta merged into the state in force (the top entry).
  void merge(const DzTextState &delta, bool clear);

  // ---- Text ----
  // One character of the input: a byte, or (state two-byte) a unit of its
  // value.
  void addbyte(uint8_t c);
  // A character code (ISO 8859-1 / Unicode): one byte of Mac OS Roman in
  // one-byte state, a unit in two-byte state; a code above 255 in one-byte
  // state becomes a two-byte character of its own.
  void addcode(uint16_t code);
  // A Unicode character from outside (a paste, an RTF \u): one byte when
  // it is a Latin-1 character that Mac OS Roman has, else a two-byte
  // character of its own (in two-byte state a unit either way).
  void addunicode(uint16_t code);
  // A unit of two-byte text whatever the state's character set (given).
  void addunit(uint16_t unit, uint16_t charset);
  // Bytes of the current paragraph collected so far.
  const std::string &collected() const { return buffer; }
  // Drops the collected text of the paragraph (title text).
  void dropcollected();
  // Drops a last space of the collected text when it has no attributes
  // applied yet.
  void droptrailingspace();

  // The text collected since the last flush takes the state in force (and
  // the pending link and image).
  void flush();
  // The paragraph ends; a new one starts.
  void endparagraph();
  // The ring of paragraphs made (the caller's); the builder is spent.
  DzParagraph *finish();

  std::string pendinglink;
  bool haslink = false;
  std::string pendingimage;
  bool hasimage = false;

private:
  struct Entry {
    DzTextState state;
    DzTextState delta;
    uint16_t code = 0;
  };
  struct Segment {
    uint32_t start, end;
    DzTextState state;
    std::string link;
    std::string image;
    bool haslink, hasimage;
  };
  void flushwith(const DzTextState &st);
  void room(size_t n);
  void applysegment(DzParagraph *p, const Segment &s, DzAttsOrder &order);

  DzParagraphOwner *owner;
  uint16_t fieldcharset;
  Entry stack[STYLED_MAXDEPTH + 1];
  uint16_t depth = 0;
  std::string buffer;
  uint32_t pending = 0;
  std::vector<Segment> segments;
  DzParagraph *ring = nullptr;
};

// The owner of paragraphs converted between exchange formats outside any
// field: it keeps the runs' fonts in a table of its own.
DzParagraphOwner *styled_convertowner();

// The character set of a paragraph owner's font (0 when none).
uint16_t styled_fieldcharset(DzParagraphOwner *owner);

// The face of a font name: up to its first comma.
std::string styled_faceof(const char *name);

// What the writers know of a field's own font, which a paragraph's runs
// start from.
struct DzWriterFont {
  const char *name = nullptr;
  uint16_t size = 0, style = 0, charset = 0;
  std::string face;
  DzFont *font = nullptr;
};
DzWriterFont styled_writerfont(DzParagraphOwner *owner);

// The font, stored style, colours and shift a writer writes a run with:
// what the run sets, else the field's.
struct DzRunAtts {
  std::string face;
  uint16_t size = 0, style = 0, charset = 0;
  DzColor fore, back;
  bool hasfore = false, hasback = false;
  int16_t shift = 0;
};
DzRunAtts styled_runatts(DzBlock *run, const DzWriterFont &f);

// ---- HTML ----
// The HTML of the paragraphs from first to last (along the ring).
void html_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                 std::string &out);
// A new ring of paragraphs (owner as parent) from HTML text; the text of a
// title element goes to title (when given and one was read).
DzParagraph *html_import(DzParagraphOwner *owner, DzSlice text,
                         std::string *title, bool *hastitle);

// ---- RTF ----
void rtf_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                std::string &out);
DzParagraph *rtf_import(DzParagraphOwner *owner, DzSlice text);

// ---- Two-byte text ----
// The paragraphs from first to last joined by the unit 10, big-endian
// UTF-16; and a new ring (owner as parent) from such text, stopping at a
// unit 0: Latin-1 units become one-byte text, the others two-byte runs in
// the owner's font.
void unicode_export(DzParagraph *first, DzParagraph *last, std::string &out);
DzParagraph *unicode_import(DzParagraphOwner *owner, DzSlice text);

// ---- The platform's styled text ----
// The style record ('styl') of the paragraphs from first to last: one
// element a run (at most 65535) with its start in their plain text (one
// byte a character, or with unicode two), font metrics, family number,
// face bits, size and colour. And a new ring (owner as parent) from plain
// text (one-byte, or big-endian UTF-16 with unicode) and such a record;
// elements the record holds only in part, and starts out of order, are
// skipped.
void styl_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                 bool unicode, std::string &out);
DzParagraph *styl_import(DzParagraphOwner *owner, DzSlice text, DzSlice styles,
                         bool unicode);

#endif
