// A paragraph: one line of a field's text as scripts see it, without its
// line break. It owns the text bytes, the ring of style runs that cover
// them, the ring of laid-out lines while it is shown, and its share of the
// field's caret and selection. Every position is a byte offset into the
// text; a two-byte run holds UTF-16 in host order, two bytes a character.
#ifndef DZ_TEXT_PARAGRAPH_H
#define DZ_TEXT_PARAGRAPH_H

#include <cstdint>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "objects/display.h"
#include "platform/cellpool.h"

struct DzBlockAtts;
struct DzFont;
struct DzStream;
class DzBlock;
class DzDrawContext;
class DzLine;
class DzParagraphOwner;
struct DzRunShare;

// Where DzParagraph::setattsinorder stands: the range of the call before.
struct DzAttsOrder {
  bool started = false;
  uint16_t start = 0;
  uint16_t end = 0;
};

// Bits of DzParagraph::state: the selection runs on from the paragraph
// before (it covers the start) or into the one after (it covers the end).
enum : uint16_t { PS_FRONT = 1, PS_BACK = 2 };

// Bits of DzParagraph::keptrun.
enum : uint8_t { PR_KEPT = 1, PR_UNICODE = 2, PR_HASTAB = 4, PR_FONT = 8 };

// The most bytes a paragraph holds; inserted text keeps it at or below
// DZ_PARAGRAPH_INSERTMAX, setting a field's text cuts lines at
// DZ_PARAGRAPH_SETMAX.
enum : uint32_t {
  DZ_PARAGRAPH_MAX = 65535,
  DZ_PARAGRAPH_SETMAX = 65533,
  DZ_PARAGRAPH_INSERTMAX = 65501,
};

// Key actions of caret movement and deletion (the field's key bindings).
enum : uint16_t {
  KA_DELETE_CHAR_BACK = 1,
  KA_DELETE_WORD_BACK = 2,
  KA_DELETE_CHAR_FORWARD = 3,
  KA_DELETE_WORD_FORWARD = 4,
  KA_LEFT_CHAR = 17,
  KA_LEFT_WORD = 18,
  KA_RIGHT_CHAR = 19,
  KA_RIGHT_WORD = 20,
  KA_SENTENCE_BACK = 28,
  KA_PARAGRAPH_START = 29,
  KA_SENTENCE_FORWARD = 32,
  KA_PARAGRAPH_END = 33,
};

class DzParagraph : public DzRing {
public:
  DZ_CELL_POOLED

  DzParagraphOwner *parent = nullptr;  // not owned; never none once used
  char *text = nullptr;                // from the text pool, buffersize bytes
  uint16_t buffersize = 0;
  uint16_t textsize = 0;
  uint32_t indexno = 0;  // its number in its field's index, when indexed

  // The ring of style runs, made first when the paragraph keeps its one
  // plain run as bits (keptrun).
  DzBlock *&blocks() {
    if (keptrun)
      makerun();
    return runring;
  }
  // Whether it has runs, as records or kept as bits.
  bool hasruns() const { return keptrun != 0 || runring != nullptr; }
  // Whether its text must be read run by run: several runs, or a run of
  // two-byte characters.
  bool mixedruns() const;

private:
  union {
    DzBlock *runring = nullptr;  // unless keptrun
    DzBlockAtts *keptatts;       // with PR_FONT: the kept run's font record
  };
  DzBlock *ring() const { return keptrun ? nullptr : runring; }
  // The laid-out lines. Most paragraphs of a long field lay out as one
  // line, which (single) keeps only its sizes here, with no line record:
  // it spans every run. getlines() makes the record when a caller needs
  // the line itself (drawing, the caret, hit tests); a paragraph laid out
  // for the first time goes back to its sizes.
  union {
    DzLine *lines = nullptr;  // unless single
    struct {
      uint16_t width, ascent, descent, dirtywidth;
    } one;  // when single
  };

public:
  uint16_t focusedindex = 0;
  uint16_t startindex = 0xffff;
  uint16_t endindex = 0xffff;
  uint16_t anchorindex = 0xffff;
  uint16_t opened = 0;
  uint16_t state = 0;
  // Its runs changed since it was laid out, and its field holds it among
  // the paragraphs to lay out when the layout is next read (flow and
  // noflow clear it).
  bool stale = false;
  bool single = false;  // laid out as one line, kept in `one`
  // A paragraph of one run that lays out as one line keeps the run as these
  // bits (PR_KEPT and the run's flags), not as a record, when the run is
  // plain or has a font alone (PR_FONT, its font record in keptatts): a
  // long field holds one for each of its lines. A closed paragraph whose
  // text is set, and one that one edit gives a shared font record whole
  // (DzRunShare), keep theirs so at once.
  uint8_t keptrun = 0;

  DzParagraph() {}
  explicit DzParagraph(DzParagraphOwner *owner) : parent(owner) {}
  // A closed copy: the text, every run, no lines, caret 0, no selection.
  DzParagraph(const DzParagraph &other);
  ~DzParagraph();

  DzParagraph *next() const { return static_cast<DzParagraph *>(getnext()); }
  DzParagraph *prev() const { return static_cast<DzParagraph *>(getprev()); }
  // Links the paragraphs into one ring in the order given and answers its
  // head. They must make up whole rings between them (a ring reordered):
  // a paragraph left out would still point into them.
  static DzParagraph *relink(DzParagraph *const *order, size_t count);
  void setparent(DzParagraphOwner *owner) { parent = owner; }
  DzParagraphOwner *owner() const;

  // ---- Record ----
  // Reads a paragraph record (tag 12 already read) and the run records
  // that follow it.
  int load(DzStream *stream, const char *version);
  int save(DzStream *stream);

  // ---- Open and close ----
  void open();
  void close();

  // ---- Text ----
  uint16_t gettextsize();
  const char *gettext();
  uint16_t gettextlength();
  uint16_t chartoindex(uint16_t position);
  uint16_t indextochar(uint16_t offset);
  // The whole text, each run copied or converted: to UTF-16 with unicode,
  // else to Mac OS Roman. Answers the bytes written (the destination holds
  // at least twice textsize bytes).
  uint32_t copytext(char *destination, bool unicode);
  bool hasatts();
  // A copy of length bytes becomes the whole text, in one plain run.
  void settext(const char *bytes, uint16_t length);
  void makedefault();

  // ---- Runs ----
  DzBlock *indextoblock(uint16_t i);
  bool removeemptyblocks();
  void mergeblocks();
  // indextoblock sought from the last run: quick when few runs follow i.
  DzBlock *indextoblockfromend(uint16_t i);
  // mergeblocks for the run boundaries from byte from to byte to only.
  void mergeblocksover(uint16_t from, uint16_t to);
  void deleteblocks();
  void deletelines();

  // ---- Editing ----
  // Inserts at the caret; a line feed starts a new paragraph after this
  // one, and so does a line that would take a paragraph beyond
  // DZ_PARAGRAPH_INSERTMAX (the paragraph breaks it adds so are counted in
  // *breaks). Answers whether a split happened.
  bool insertstring(DzSlice slice, uint32_t *breaks = nullptr);
  void deletestring(uint16_t start, uint16_t end);
  // Whether text inserted at a caret joins a run of two-byte characters.
  bool twobyteat(uint16_t caret);
  void split();
  // Appends the next paragraph of the ring; false (nothing changed) when
  // the two would not fit one paragraph.
  bool join();
  // A detached paragraph (the caller's) holding the range with its runs.
  DzParagraph *copystring(uint16_t start, uint16_t end);
  DzParagraph *copyselection() { return copystring(startindex, endindex); }
  DzParagraph *splitoff();
  void deleteselection();
  // share: the runs one edit of many paragraphs sets share their records
  // (DzRunShare).
  void setatts(uint16_t start, uint16_t end, uint16_t property,
               const char *text, uint16_t size, uint16_t style,
               const DzColor *colour, const char *colourname, int16_t shift,
               DzRunShare *share = nullptr);
  // setatts for a reader that styles a paragraph range by range from left
  // to right and changes nothing else between the calls (order starts
  // empty for each paragraph): each call merges only the runs about the
  // range of the call before, where setatts merges every run, with the
  // same result. A paragraph of many runs is styled in linear time.
  void setattsinorder(DzAttsOrder &order, uint16_t start, uint16_t end,
                      uint16_t property, const char *text, uint16_t size,
                      uint16_t style, const DzColor *colour,
                      const char *colourname, int16_t shift);

  // ---- Layout ----
  // Whether it is laid out (as lines, or as one line's sizes).
  bool haslines() const { return single || lines != nullptr; }
  // The ring of laid-out lines (none when not laid out); made for a
  // paragraph that keeps one line's sizes only.
  DzLine *getlines();
  void flow(DzFont *fieldfont);
  // flow for the ring of lines.
  void flowlines(DzFont *fieldfont);
  // flow for a paragraph of one run already laid out once, when the run
  // fits its first line; false, nothing done, when it does not.
  bool flowone(DzFont *fieldfont);
  uint16_t noflow(DzFont *fieldfont);
  DzLine *indextoline(uint16_t i);
  void marklines(uint16_t start, uint16_t end);
  void cleardirty();
  DzRect getdirtyrect(uint16_t alignment, uint16_t fixedheight);
  uint16_t getheight(uint16_t fixedheight);
  uint16_t getwidth();
  void getmaxsizes(uint16_t &width, uint16_t &ascent, uint16_t &descent);
  uint16_t countlines();
  uint16_t findline(uint16_t fixedheight, int32_t &offset, DzLine *&line);
  // The width lines lay out in, at least 1; first for the first line.
  int32_t linewidth(bool first);
  // x offset of a line under the alignment.
  int32_t linex(DzLine *line, uint16_t alignment);

  // ---- Selection and caret ----
  bool isselection() const {
    return startindex != endindex || (state & (PS_FRONT | PS_BACK)) != 0;
  }
  bool isselected() const { return (state & (PS_FRONT | PS_BACK)) != 0; }
  bool getselectionindex(uint16_t &start, uint16_t &end);
  void setselectionindex(uint16_t start, uint16_t end, bool front, bool back);
  void setselected(bool on);
  uint16_t movefocus(uint16_t action);
  int16_t deletefocus(uint16_t action, DzParagraph *&deleted);
  int16_t setfocus(int32_t x, int32_t y, uint16_t alignment,
                   uint16_t fixedheight, bool extend, bool words, bool lines,
                   int16_t direction, bool first, bool last, bool clear,
                   DzFont *fieldfont);
  uint16_t locate(int32_t x, int32_t y, uint16_t alignment,
                  uint16_t fixedheight, uint16_t &start, uint16_t &end,
                  DzFont *fieldfont, bool words, bool wholechar);
  bool getlinkstart(DzBlock *block, uint16_t &i);
  bool getlinkend(DzBlock *block, uint16_t &i);
  DzRect getcursorrect(int32_t i, uint16_t alignment, uint16_t fixedheight,
                       DzFont *fieldfont);
  int32_t indextoloc(uint16_t i, uint16_t alignment, uint16_t fixedheight,
                     int32_t &x, int32_t &y, DzFont *fieldfont);
  int32_t getx(uint16_t i, DzLine *line, uint16_t alignment, DzFont *fieldfont);
  int32_t getlinebottom(uint16_t i, uint16_t fixedheight);
  void getextents(int32_t &start, int32_t &end, int32_t &left, int32_t &right,
                  DzFont *fieldfont, uint16_t alignment);

  // ---- Drawing ----
  // Draws the lines from the top-left (x, y); empty ranges (start = end)
  // draw no found box and no composition underline.
  void draw(DzDrawContext *context, int32_t x, int32_t y, uint16_t alignment,
            uint16_t fixedascent, uint16_t fixeddescent, uint16_t foundstart,
            uint16_t foundend, uint16_t compstart, uint16_t compend,
            uint16_t clausestart, uint16_t clauseend, int32_t selleft,
            int32_t selwidth, const char *fieldname, uint16_t fieldsize,
            uint16_t fieldstyle, DzFont *fieldfont);

  // ---- Characters (each with the run that holds it) ----
  bool isspaceat(uint16_t i);
  bool ispunctat(uint16_t i);
  bool iswordat(uint16_t i) { return !isspaceat(i) && !ispunctat(i); }
  uint16_t nextchar(uint16_t i);  // index after the character at i
  uint16_t prevchar(uint16_t i);  // index of the character before i

private:
  // Keeps a fresh layout of one line that spans every run as its sizes,
  // and its one plain run as bits.
  void fold();
  void keeprun();
  void makerun();
  // The text as one plain run of a closed paragraph, kept as bits.
  void keepplain();
  // flow for a paragraph of one run, b, kept as sizes, when the run fits.
  bool flowsingle(DzBlock *b, DzFont *fieldfont);
  // flowsingle for a kept run, without making its record.
  bool flowkept(DzFont *fieldfont);
  void markone() { one.dirtywidth = one.width ? one.width : 1; }

  // setatts after its merge from r, the run at start: the runs of the range
  // split off and set.
  void applyatts(DzBlock *r, uint16_t start, uint16_t end, uint16_t property,
                 const char *text, uint16_t size, uint16_t style,
                 const DzColor *colour, const char *colourname, int16_t shift,
                 DzRunShare *share = nullptr);
  void fillselect(DzDrawContext *context, DzLine *line, int32_t lx, int32_t top,
                  int32_t height, bool firstline, bool lastline,
                  int32_t selleft, int32_t selwidth, DzFont *fieldfont);
  void drawfound(DzDrawContext *context, DzLine *line, int32_t lx, int32_t top,
                 int32_t height, uint16_t fs, uint16_t fe, DzFont *fieldfont);
  void drawcomposition(DzDrawContext *context, DzLine *line, int32_t lx,
                       int32_t bottom, uint16_t cs, uint16_t ce, uint16_t ks,
                       uint16_t ke, DzFont *fieldfont);
  bool insertdirect(DzSlice slice);
  // The run that text inserted at a caret joins.
  DzBlock *insertrun(uint16_t caret);
  // Whether the character at i is a line feed; its size in bytes.
  uint16_t linefeedat(uint16_t i);
  uint16_t wordstart(uint16_t i);
  uint16_t wordend(uint16_t i);
  // setfocus's cases (text/paragraphselect.cpp).
  void dropselection();
  int16_t focusabove(bool extend, bool words, bool wholelines, bool first,
                     bool clear);
  int16_t focusbelow(bool extend, bool words, bool wholelines, bool last,
                     bool clear);
  void focusat(uint16_t caret, bool words, bool wholelines);
  void extendfocus(uint16_t caret, bool words, bool wholelines,
                   int16_t direction, bool first, bool last);
  void extendback(uint16_t caret, bool words, bool wholelines,
                  int16_t direction, bool first);
  void extendforward(uint16_t caret, bool words, bool wholelines,
                     int16_t direction, bool last);
};

#endif
