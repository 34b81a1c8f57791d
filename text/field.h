// The field: the control that holds styled text on a card, as an editable
// text box, a read-only label or a list of lines. Its text on each card is
// a ring of paragraphs kept in per-card nodes (text/carddata.h); while the
// field is open it lays out the paragraphs of the card shown and draws
// them. It may own a vertical and a horizontal scrollbar of its own.
//
// Here: the members and flag bits, construction and copying, opening and
// closing on a card (with the hand-over of text during a card change),
// layout and the stack-file record. The text as scripts see it is
// text/fieldtext.cpp, the properties text/fieldprops.cpp, drawing, the
// text area and scrolling text/fielddraw.cpp.
#ifndef DZ_TEXT_FIELD_H
#define DZ_TEXT_FIELD_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/control.h"
#include "objects/textowner.h"
#include "platform/globaltable.h"
#include "text/carddata.h"
#include "text/paragraphindex.h"
#include "text/paragraphowner.h"

class DzExpression;
class DzParagraph;
class DzValueHolder;

// Field bits of the saved flags word (the low bits are the object's).
enum : uint32_t {
  F_VGRID = 0x1,
  F_HGRID = 0x2,
  F_ALIGNMENT = 0x600,
  F_AUTO_TAB = 0x4000,
  F_DONT_SEARCH = 0x8000,
  F_DONT_WRAP = 0x10000,
  F_FIXED_HEIGHT = 0x20000,
  F_LOCK_TEXT = 0x40000,
  F_SHOW_LINES = 0x80000,
  F_SHARED_TEXT = 0x100000,
  F_LIST_BEHAVIOR = 0x200000,
  F_HSCROLLBAR = 0x400000,
  F_VSCROLLBAR = 0x800000,
  F_MULTIPLE_HILITES = 0x1000000,
  F_NONCONTIGUOUS_HILITES = 0x2000000,
  F_TABSTOPS = 0x4000000,  // the record holds tab stops
  F_NO_AUTO_HILITE = 0x10000000,
  F_TOGGLE_HILITES = 0x20000000,
  F_3D_HILITE = 0x40000000,
  F_AUTO_ARM = 0x80000000,
};

// Field bits of the run-time state word.
enum : uint32_t {
  FS_SETTING_GEOMETRY = 0x20000000,  // no redraw while a geometry set runs
  FS_CHANGED = 0x20000,              // text changed since the focus came
};

enum : int16_t {
  FIELD_MARGIN = 8,       // the margins of a new field
  FIELD_WIDE_MARGIN = 14  // wideMargins
};
enum : uint16_t {
  FIELD_SCROLLBAR_WIDTH = 20,
  FIELD_FOCUS_WIDTH = 2,  // the focus border round a focused field
};

class DzField : public DzControl, public DzParagraphOwner, public DzTextOwner {
public:
  // A new field: traversalOn and fixedLineHeight, margins 8, no text.
  DzField();
  // A closed copy with the text of every card; scroll offsets start at 0.
  DzField(const DzField &src);
  ~DzField() override;
  DzField &operator=(const DzField &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // Opening on a card takes that card's paragraphs and lays them out; a
  // second open during a card change parks the text of the card left.
  void open() override;
  void close() override;
  // Lays every paragraph out again and resets the scrollbars.
  void recompute() override;
  // Lays the text out now if its layout was put off (layoutlater). Every
  // reader of the layout calls it first: drawing, events, scrolling,
  // points of the text and the properties that show the layout (the
  // formatted sizes and text, the scroll, pageHeights).
  // Paragraphs restyled since (see restylelater) are laid out then too.
  void ensurelayout() {
    if (layoutpending)
      recompute();
    else if (!stale.empty())
      relayoutstale();
  }
  void setrect(const DzRect &r) override;
  using DzControl::redrawrect;
  void redrawrect(const DzRect &r, bool force) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  void changestack(DzStack *oldstack) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;

  // The record after its tag 10 (object part, margins, indent, tab stops,
  // property sets, per-card records, own scrollbars), and with its tag.
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // ---- What the paragraphs ask (text/paragraphowner.h) ----
  void getfontattrs(const char *&name, uint16_t &size,
                    uint16_t &style) override;
  using DzObject::getfontattrs;
  DzFont *getfont() override { return DzObject::getfont(); }
  uint16_t addfont(const char *name, uint16_t size, uint16_t style) override;
  bool fontfits(uint16_t index) override;
  void getfontentry(uint16_t index, const char *&name, uint16_t &size,
                    uint16_t &style, DzFont *&font) override;
  void getcolor(uint16_t slot, DzColor &colour) override;
  bool autoarm() override { return (flags & F_AUTO_ARM) != 0; }
  void draw3dhilite(DzDrawContext *context, const DzRect &rect) override;
  using DzObject::draw3dborder;
  void draw3dborder(DzDrawContext *context, const DzRect &rect) override;
  uint16_t textareawidth() override;
  uint16_t getmarginwidth() override;
  uint16_t getleftmargin() override { return (uint16_t)margins[0]; }
  int16_t getfirstindent() override;
  void gettabs(const uint16_t *&stops, uint16_t &count, bool &columns) override;
  void redrawrect(const DzRect &r) override { redrawrect(r, false); }

  // ---- Per-card text (text/fieldtext.cpp) ----
  // The node of a card id (0 with sharedText) in the ring, appended when
  // missing and create is set; none otherwise.
  DzCardData *findcarddata(DzCardData *&ring, uint32_t cardid, bool create);
  // The text as scripts see it: the paragraphs joined by line feeds. With
  // cardid 0 the text shown (or the current card's when closed). The text
  // shown, or a closed field's text read last, is kept joined until it
  // changes, so that reading a chunk of a long field again and again does
  // not join it each time.
  void gettext(uint32_t cardid, DzValueHolder &vh);
  // Forgets the joined text, the paragraph index and the sizes of the
  // layout kept for a partial one: every change to the shown paragraphs
  // calls it, or joinedchanged where it tells the index what changed and
  // lays out what it changed itself.
  void textchanged() {
    joinedchanged();
    index.clear();
    tallied = false;
    dropstale();
  }
  // Only the text of shown paragraph p changed, and `added` new ones follow
  // it: the index follows (a key typed into a long text costs the
  // paragraph, not the text).
  void paragraphresized(DzParagraph *p, uint32_t added = 0) {
    uint32_t k;
    if (!index.holds(paragraphs) || !index.numberof(p, k)) {
      textchanged();
      return;
    }
    joinedchanged();
    index.replaced(k, 0, added);
    tallied = false;
    dropstale();
  }
  void joinedchanged() {
    // a reader still holding the joined text keeps it, marked as old
    if (joined != nullptr) {
      joined->stale = true;
      joined.reset();
    }
    linecount = 0;
    if (units != nullptr)
      units->drop();
  }
  // Each line as laid out, a line feed at every wrap; empty when closed.
  void getformattedtext(DzValueHolder &vh);
  // Replaces the card's text (0: the current card) by the text cut into
  // paragraphs at line feeds; formatted text breaks only at two line feeds
  // in a row, a single one becoming a space. Lines longer than a
  // paragraph holds go on in the next paragraph.
  void settext(uint32_t cardid, DzSlice text, bool formatted);
  // The text as two-byte units, big-endian, lines joined by the unit 10;
  // and the reverse: units of Latin-1 become the engine's own characters,
  // the others two-byte runs in the field's font.
  void getunicodetext(uint32_t cardid, DzValueHolder &vh);
  void setunicodetext(uint32_t cardid, DzSlice text);
  // The ring becomes the card's text (0: the current card); the old
  // paragraphs are deleted. Answers the card's node.
  DzCardData *setparagraphs(DzParagraph *ring, uint32_t cardid);
  // The node of another card taken out (the caller owns it), or a copy.
  DzCardData *getcarddata(uint32_t cardid, bool copy);
  // The first node of the ring replaces the card's text.
  void replacecarddata(DzCardData *&ring, uint32_t cardid);
  void copycarddata(uint32_t fromcard, uint32_t tocard, bool move) override;
  // Drops the nodes of cards that no longer hold the field.
  void purgecarddata();
  // Moves the shown text to the node of the card id sharedText now names.
  void rehometext();

  // ---- Geometry, scrolling and drawing (text/fielddraw.cpp) ----
  DzRect gettextrect();
  uint16_t textareaheight();
  int16_t alignx();
  uint16_t focusborder() override;
  // Scroll by delta pixels, clamped to what the text needs; answers the
  // "scrollbarDrag" status (none sent without tell), or 1 when the offset
  // did not change.
  int32_t hscroll(int32_t delta, bool redrawn);
  int32_t vscroll(int32_t delta, bool redrawn, bool tell = true);
  // The own scrollbars follow the text size and offsets.
  void resetscrollbars(bool thumbonly);
  void readscrollbars() override;
  void setsbrects();
  // Draws the text area: background, ruled lines, paragraphs, grid.
  void drawtext(DzDrawContext *dc, const DzRect &dirty);
  // The pieces of drawtext().
  void drawruledlines(DzDrawContext *dc, const DzRect &tr, const DzRect &clip);
  DzFont *drawparagraphs(DzDrawContext *dc, const DzRect &tr,
                         const DzRect &clip);
  void drawgrid(DzDrawContext *dc, const DzRect &tr, DzFont *font);
  // The y of a paragraph in text coordinates (topy for toppara).
  int32_t paragraphy(DzParagraph *p);

  // Creates or deletes an own scrollbar.
  void setscrollbar(bool vertical, bool on);

  // The text state is forgotten: caret and scroll back at the top, the
  // hilited lines of a list put back.
  void resettext();
  // The numbers of the hilited lines of an open list field, joined by
  // commas; empty otherwise.
  void hilitedlines(std::string &out);
  // Hilites exactly the lines listed (comma-separated numbers) of an open
  // list field; false after error 201 when a piece is not a number.
  bool sethilitedlines(DzSlice text);
  // Unhilites every line; answers how many were hilited.
  uint32_t clearhilites();

  // ---- Text offsets and the selection (text/fieldselect.cpp) ----
  // A text offset counts the bytes of the paragraphs before it and one
  // line break after each (a two-byte character two: scripts count it one,
  // see bytestoscript). The paragraph of the ring from first holding
  // start; both offsets become relative to it (end may lie beyond it).
  // Past the end: the last paragraph, both offsets its size.
  DzParagraph *indextoparagraph(DzParagraph *first, uint32_t &start,
                                uint32_t &end);
  // The text offset at which a paragraph of the ring from first begins.
  uint32_t paragraphoffset(DzParagraph *first, DzParagraph *p);
  // Selects [start, end) of the text shown and makes the field the active
  // field (start = end: the caret there); a list field hilites the lines
  // the range touches instead. Nothing when the field is closed. With
  // takefocus the field first takes the keyboard focus (nothing when it
  // refuses it), and the selection is shown and scrolled into view.
  void selectrange(uint32_t start, uint32_t end, bool takefocus = false);
  // The same for a script: offsets in the text as scripts read it.
  void selecttextrange(uint32_t start, uint32_t end, bool takefocus) override;
  // The copy and cut commands on a range of the text on a card: the range
  // is selected and copied or cut to the clipboard; nothing unless the
  // card's text is the one shown.
  void copytextrange(uint32_t cardid, uint32_t start, uint32_t end,
                     bool cut) override;
  // The offsets of the selection (the caret gives start = end; a list
  // field gives its first run of hilited lines); false without one. Only
  // the active field holds one, unless force.
  bool selectedrange(bool force, uint32_t &start, uint32_t &end);
  // Drops the selection; the caret stays at its active end. With
  // releasefocus the field is no longer the active field.
  void unselect(bool releasefocus);
  // The number scripts name the field by: its number property rounded, 0
  // when negative.
  uint32_t scriptnumber();
  // The descriptions scripts read ("char 3 to 5 of field 2", "line 2 of
  // field 1", "x,y" of an offset) of text offsets into the holder.
  void charchunk(DzValueHolder &vh, uint32_t start, uint32_t end);
  void linechunk(DzValueHolder &vh, uint32_t start, uint32_t end);
  void charloc(DzValueHolder &vh, uint32_t offset);
  // [start, end) of the text shown (the current card's when closed), as
  // scripts read it.
  void rangetext(DzValueHolder &vh, uint32_t start, uint32_t end);
  // Text offsets of the card's text become offsets in the text as scripts
  // read it (a two-byte character one); nothing to do without two-byte
  // runs.
  void bytestoscript(uint32_t cardid, uint32_t &start, uint32_t &end);
  // The paragraphs of the first and last line of a selection across
  // paragraphs (none when it lies in focusedpara or there is none), and
  // the y of the first. The caret paragraph, focusedpara, is its active end.
  DzParagraph *firstselpara = nullptr;
  DzParagraph *lastselpara = nullptr;
  int32_t firstsely = 0;

  // ---- Text by range (text/fieldchunks.cpp) ----
  // The paragraphs of a card's text (0: the text shown, or the current
  // card's when closed). A closed field's text of the current card read
  // or edited here is indexed as the text shown is (see ringindex).
  DzParagraph *cardparagraphs(uint32_t cardid);
  // Replaces [start, end) of the card's text by the text (line feeds make
  // new paragraphs); the runs of the text around are kept and the new text
  // takes the style of the character before it.
  void settextindex(uint32_t cardid, uint32_t start, uint32_t end,
                    DzSlice text) override;
  // Units by number and ranges of the text shown, or of a closed field's
  // text (text/fieldunits.cpp): see objects/textowner.h. The text must
  // hold no two-byte runs.
  bool countitems(uint32_t cardid, char d, uint64_t &n) override;
  // The index of the card's text (see ringindex) when its offsets are the
  // text's as scripts see it and it has paragraphs, with the ring; none
  // otherwise.
  DzParagraphIndex *plainindex(uint32_t cardid, DzParagraph *&ring);
  bool unitrange(uint32_t cardid, Unit unit, char d, uint64_t u, bool whole,
                 UnitPlace &at) override;
  void gettextrange(uint32_t cardid, uint32_t start, uint32_t end,
                    DzValueHolder &vh) override;
  // The last word and the last item found in the text indexed by unitrange
  // (each valid while the text before it stays as it was: an edit that
  // begins at or after it keeps it), with whether a paragraph holds a
  // double quote (which makes a word run over white space). Made on the
  // first use; joinedchanged forgets what it holds.
  struct UnitMemo {
    const DzParagraph *head = nullptr;  // the ring it holds for
    bool haveword = false, haveitem = false;
    uint64_t word = 0, item = 0;
    // where white space skipped reaches word `word`; where item `item`
    // begins, under delimiter `delimiter`
    uint32_t wordat = 0, itemat = 0;
    char delimiter = 0;
    const DzParagraph *quotepara = nullptr;  // none: not known
    bool quoted = false;
    // the number of items under countdelimiter, while havecount
    bool havecount = false;
    char countdelimiter = 0;
    uint64_t count = 0;
    // the word found last counted back from the last word (0: the last),
    // and where it begins and ends, while haveback
    bool haveback = false;
    uint64_t back = 0;
    uint32_t backat = 0, backend = 0;
    // the number of words where a quoted word runs to wordsdelimiter (a
    // line delimiter other than the line break), while havewords
    bool havewords = false;
    char wordsdelimiter = 0;
    uint64_t words = 0;
    // whether no paragraph holds a double quote, while quotesknown
    bool quotesknown = false, noquotes = false;
    void drop() {
      haveword = haveitem = havecount = haveback = havewords = false;
      quotesknown = false;
      quotepara = nullptr;
    }
  };
  // A text attribute (textFont, textSize, textStyle, textShift, the
  // colours ...) of [start, end) of the card's text: "mixed" where the
  // range holds more than one value; false after an error.
  bool gettextatt(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                  bool effective, uint32_t start, uint32_t end) override;
  bool settextatt(uint32_t cardid, uint16_t which, DzSlice value,
                  uint32_t start, uint32_t end) override;
  // gettextatt of an attribute that runs carry (not a styled text).
  bool getrunatt(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                 bool effective, uint32_t start, uint32_t end);
  // The htmlText, rtfText or unicodeText of [start, end) of the card's
  // text, one paragraph for each line the range touches; and the range
  // replaced by the paragraphs such text makes, the runs around it kept.
  void getstyledrange(uint32_t cardid, uint16_t which, DzValueHolder &vh,
                      uint32_t start, uint32_t end);
  void setstyledrange(uint32_t cardid, uint16_t which, DzSlice value,
                      uint32_t start, uint32_t end);
  // The text of lines first to last (from 1) of the card's text.
  void getlines(uint32_t cardid, uint32_t first, uint32_t last,
                DzValueHolder &vh) override;
  // The offsets of lines first to last (from 1) of the card's text, from
  // the start of the first to the end of the last (without its line
  // break); first 0: the whole text. False when there is no line first,
  // or when the text holds two-byte characters (which the text scripts
  // see counts as one).
  bool linerange(uint32_t cardid, uint32_t first, uint32_t last,
                 uint32_t &start, uint32_t &end) override;
  // The number of lines of the card's text as its joined text counts them
  // (a line break at the end starts no line), from its paragraphs.
  uint32_t countlines(uint32_t cardid) override;

  // ---- Find (text/fieldfind.cpp) ----
  // Whether the find text occurs in the card's text by the find mode (1
  // normal, 2 whole, 3 word, 4 chars, 5 string). With record the search
  // starts after the last found range and the match becomes the found
  // range (Dzfoundfield this field). A walk over the cards passes hint:
  // the lookup of the card's text starts at that node and leaves the
  // card's node there, so that the cards in turn cost a step or two each.
  bool find(uint32_t cardid, int mode, DzSlice text, bool casesensitive,
            bool record, DzCardData **hint = nullptr);
  // The found range; false when nothing is found in this field.
  bool foundrange(uint32_t &start, uint32_t &end);
  void clearfound();
  // Scrolls the found range into view. While the layout is put off and
  // nothing would take the "scrollbarDrag" a scroll sends, that waits for
  // the layout (and the scroll then sends nothing).
  void centerfound();
  // A found range waiting to be scrolled into view is scrolled now.
  void settlefound() {
    if (centerpending)
      recompute();
  }
  uint32_t foundoffset = 0;
  uint32_t foundlength = 0;  // 0: nothing found

  // ---- Sort (text/fieldsort.cpp) ----
  // Sorts the card's lines (unit lines, their styles kept) or items (the
  // text becomes plain) by the sort command's direction, kind and key.
  bool sort(uint32_t cardid, DzValueHolder &ep, int unit, int direction,
            int kind, DzExpression *key) override;
  // The field keeps its text by ranges for the interpreter.
  DzTextOwner *textowner() override { return this; }
  std::shared_ptr<DzSharedText> sharedtext(uint32_t cardid) override;
  // A selection description (text/selectionservice.cpp) and the text dragged
  // over and dropped (text/fielddrag.cpp): see objects/textowner.h.
  bool describeselection(uint16_t code, DzValueHolder &ep) override;
  bool dragenter() override;
  void dragleave() override;
  bool dragmovable() override;
  bool droppoint(uint32_t &offset) override;
  void deletedragged() override;
  void droptext(uint32_t offset) override;

  // ---- Keys, focus, the pointer and undo of typing (text/fieldevents.cpp)
  bool keydown(const char *string, uint32_t key) override;
  void focusin() override;
  void focusout() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool mousemove(int16_t x, int16_t y) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  void mouseleave() override;
  // "internal2": a selection or a drop follows the pointer out of the text.
  void timer(const char *message, DzParameter *params) override;
  void undo(DzUndostate *state) override;

  DzParagraph *getparagraphs() const { return paragraphs; }
  int32_t getscrollx() const { return scrollx; }
  int32_t getscrolly() const { return scrolly; }
  DzControl *getscrollbar(bool vertical) const {
    return vertical ? vscrollbar : hscrollbar;
  }

private:
  friend struct DzFieldProps;
  friend struct DzFieldEdit;  // typing and editing (text/fieldedit.h)
  // Replaces [start, end) of the card's text by the text, or by the ring
  // (taken over); the caret of a focused field goes after the new text.
  void replacerange(uint32_t cardid, uint32_t start, uint32_t end, DzSlice text,
                    DzParagraph *ring);
  // Offsets into the card's text as scripts read it (a two-byte character
  // one) become the paragraphs' byte offsets.
  void scripttobytes(uint32_t cardid, uint32_t &start, uint32_t &end);
  // Either way between the two (tobytes: from the script's offsets).
  void mapoffsets(uint32_t cardid, uint32_t &start, uint32_t &end,
                  bool tobytes);
  // Puts a ring (taken over) into p at start; answers the length of the
  // text it brought.
  uint32_t insertring(DzParagraph *p, uint32_t start, DzParagraph *ring);
  // The pieces of replacerange() (text/fieldchunks.cpp).
  void deleterange(DzParagraph *first, DzParagraph *p, uint32_t start,
                   uint32_t end, bool partial, uint32_t &gone,
                   DzParagraph *&kept);
  uint32_t insertrange(DzParagraph *first, DzParagraph *p, uint32_t start,
                       DzSlice text, DzParagraph *ring);
  void showedit(DzParagraph *p, uint32_t k, uint32_t added, bool partial,
                uint32_t caret);
  // After an edit of the indexed ring from offset `at` on that the index
  // followed: the units found before it in that ring (`found`) that lie at
  // or before `at` are known again, and whether a paragraph holds a double
  // quote when quotes is set (no paragraph came or went, none gained a
  // quote); noquote: the new text holds no double quote, so that a text
  // without any keeps none. The word found back last is known again when
  // the edit replaced it, [at, oldend), by the text `put`, one plain word.
  void keepunits(const UnitMemo &found, const DzParagraph *ring, uint32_t at,
                 bool quotes, bool noquote, uint32_t oldend, DzSlice put);

  // Sets the parents, opens and lays out the paragraphs shown.
  void openparagraphs();
  // settext of a text without line feeds into a card's text of one
  // paragraph: the paragraph takes the text in place of a new ring made
  // and the old one freed (a field on many cards gets a line on each).
  // False, nothing done, when either holds more.
  bool settextline(uint32_t cardid, DzSlice text);
  // The layout of new text shown is put off until something reads it: a
  // field on many cards gets text on each card that nobody may look at
  // before the card is left, and its font need not even be loaded. A
  // field with a caret, a selection or own scrollbars (which show the
  // layout at once) is laid out now.
  void layoutlater();
  bool layoutpending = false;
  // The found range waits to be scrolled into view until the layout that
  // was put off is made.
  bool centerpending = false;
  // The layout put off is not wanted (new text is shown, or none).
  void droplayout() {
    layoutpending = centerpending = false;
    dropstale();
  }
  // Paragraphs whose runs an edit changed while nothing read the layout:
  // out of the tally, each marked stale, laid out and tallied again when
  // the layout is next read, so that a loop of restyles lays each out
  // once. staleafter is the lowest number among them (for finishtally).
  // Any edit that removes or adds paragraphs lays them out first or drops
  // the whole layout (textchanged, recompute); either empties the list.
  std::vector<DzParagraph *> stale;
  uint32_t staleafter = UINT32_MAX;
  // The number of shown paragraphs when known (counted as they open), 0
  // otherwise: a line near the end is reached backwards from the last.
  uint32_t linecount = 0;
  // Whether a restyle of the shown text may leave its paragraphs stale:
  // the layout is whole and quiet.
  bool canrestylelater() { return canrelayout() && quietlayout(); }
  // Whether nothing but a later draw shows the layout: no caret, no
  // selection, no scroll that a change of the text's height could move,
  // no found range to scroll to.
  bool quietlayout();
  // The restyle of paragraph p (number k) is laid out later.
  void restylelater(DzParagraph *p, uint32_t k);
  // Lays out and tallies the stale paragraphs now.
  void relayoutstale();
  // Forgets them: their layout is made anew with the whole (their flag
  // is cleared as they are laid out).
  void dropstale() {
    stale.clear();
    staleafter = UINT32_MAX;
  }
  // centerfound's scroll; tell sends its "scrollbarDrag".
  void scrollfound(bool tell);
  void closeparagraphs(DzParagraph *ring);
  // toppara and topy for the vertical scroll, from the first paragraph.
  void placetop();
  // Hands the shown paragraphs back to the head node.
  void givebackparagraphs();
  // Remembers the vertical scroll of a card (fields with a vScrollbar).
  void rememberscroll(uint32_t cardid);
  uint32_t currentcardid();
  bool isshown(uint32_t cardid);
  // The scroll rect of hscroll and vscroll.
  DzRect scrollrect();
  // A new own scrollbar (none while no scrollbar kind is registered).
  DzControl *makescrollbar(bool vertical);
  // What the field's own scrollbars take of its looks (adoptscrollbar).
  static constexpr uint32_t SB_LOOKS = F_3D | F_OPAQUE | F_DISABLED;

  DzCardData *carddata = nullptr;  // owned ring; head = the card shown
  DzCardData *oldcarddata = nullptr;
  // The nodes of a long ring by card id, made on a lookup and dropped
  // (carddatachanged) wherever a node leaves the ring or changes its id; a
  // field on many cards finds each card's text without a walk.
  DzCardDataIndex cardindex;
  void carddatachanged() {
    cardindex.clear();
    if (opened == 0)
      textchanged();  // the ring indexed may be the one leaving
  }
  std::vector<std::pair<uint32_t, int32_t>> cardscrolls;
  DzParagraph *paragraphs = nullptr;  // the head node's, while open
  DzParagraph *oldparagraphs = nullptr;
  int32_t scrollx = 0;
  int32_t scrolly = 0;
  int32_t contentheight = 0;
  uint16_t contentwidth = 0;
  int16_t firstindent = 0;
  uint16_t maxascent = 0;
  uint16_t maxdescent = 0;
  uint16_t fixedheight = 0;
  uint16_t scrollbarwidth = FIELD_SCROLLBAR_WIDTH;
  std::vector<uint16_t> tabs;
  DzParagraph *toppara = nullptr;
  DzParagraph *focusedpara = nullptr;
  int32_t topy = 0;
  int32_t focusedy = 0;
  DzControl *vscrollbar = nullptr;  // owned
  DzControl *hscrollbar = nullptr;  // owned
  std::unique_ptr<std::string> label;
  // the text shown joined, or the closed field's ring indexed; or none
  std::shared_ptr<DzSharedText> joined;
  // The units unitrange found last (below).
  std::unique_ptr<UnitMemo> units;
  // The unit memo, made on first use, for the ring given.
  UnitMemo &ringunits(const DzParagraph *ring);
  // The shown paragraphs by number and text offset (text/paragraphindex.h)
  // or, while the field is closed, the paragraphs of the card text read or
  // edited last (cardparagraphs indexes them): one ring at a time. Every
  // change to the ring it holds tells it or empties it (textchanged), and
  // so does every ring leaving the field (carddatachanged).
  DzParagraphIndex index;
  // The index of the shown paragraphs, made when missing (they must be).
  DzParagraphIndex &shownindex() {
    if (!index.holds(paragraphs))
      index.build(paragraphs);
    return index;
  }
  // The index of a ring of the field's text: of the text shown (made when
  // missing), or of the closed field's ring it holds; none for any other
  // (another card's text while the field is open keeps the shown text's).
  DzParagraphIndex *ringindex(const DzParagraph *ring) {
    if (ring == nullptr)
      return nullptr;
    if (opened != 0)
      return ring == paragraphs ? &shownindex() : nullptr;
    return index.holds(ring) ? &index : nullptr;
  }
  // The sizes of the whole layout, kept so that an edit lays out only the
  // paragraphs it changed: the summed height, the largest ascent (before a
  // fixed line height replaces it) and how many paragraphs reach each of
  // the largest width, ascent and descent. Valid while tallied: recompute
  // sets it, textchanged drops it.
  int64_t layoutheight = 0;
  bool tallied = false;
  uint16_t rawascent = 0;
  uint32_t widecount = 0, ascentcount = 0, descentcount = 0;
  // Whether an edit of the shown text may lay out only what it changed.
  bool canrelayout() const {
    return tallied && !layoutpending && !centerpending && opened != 0 &&
           paragraphs != nullptr;
  }
  // A laid-out paragraph about to change or go: its sizes leave the tally.
  void untally(DzParagraph *p);
  // A changed or new paragraph is laid out in the field's font (getfont(),
  // asked once by the caller for all the paragraphs of one edit) and its
  // sizes join the tally.
  void tally(DzParagraph *p, DzFont *font);
  // After the paragraphs an edit changed from number k on were tallied
  // again: the field's sizes, the top paragraph and the scrollbars follow
  // as recompute would leave them.
  void finishtally(uint32_t k);
  // A laid-out paragraph's sizes join the tally; the field's sizes from it.
  void addsizes(DzParagraph *p);
  void takesizes();
  // The answers of the font questions runs ask (getfontattrs, addfont,
  // getfontentry), kept while one edit styles the runs of many paragraphs:
  // the field's font and the stack's font table do not change meanwhile
  // (the table only grows), so each question goes to the stack and the
  // objects above the field once instead of once a run. There while a
  // FontMemoScope stands.
  struct FontMemo {
    bool haveattrs = false;
    const char *name = nullptr;
    uint16_t size = 0, style = 0;
    bool haveentry = false;
    uint16_t entryindex = 0, entrysize = 0, entrystyle = 0;
    const char *entryname = nullptr;
    DzFont *entryfont = nullptr;
    bool haveadded = false;
    // the name as last asked for: the names runs ask with (the caller's,
    // the field's, the font table's) stand while the memo is there
    const char *addedfrom = nullptr;
    std::string addedname;
    uint16_t addedsize = 0, addedstyle = 0, addedindex = 0;
  };
  // Made by the scope and gone with it: a field holds a pointer between
  // edits (a field on each of many cards).
  std::unique_ptr<FontMemo> fontmemo;
  struct FontMemoScope {
    explicit FontMemoScope(DzField &f) : field(f) {
      field.fontmemo.reset(new FontMemo);
    }
    ~FontMemoScope() { field.fontmemo.reset(); }
    FontMemoScope(const FontMemoScope &) = delete;
    FontMemoScope &operator=(const FontMemoScope &) = delete;
    DzField &field;
  };
};

// The field whose selection is current (Dzactivefield) and the field that
// holds the found range (Dzfoundfield); none when there is none.
#define DZ_FIELDSELECT_GLOBALS(V, O, K)                                        \
  V(DzField *, Dzactivefield, nullptr)                                         \
  V(DzField *, Dzfoundfield, nullptr)                                          \
  V(uint32_t, Dzfoundcard, 0) /* the id of the card it was found on */
DZ_GLOBALS_DECLARE(fieldselect, DZ_FIELDSELECT_GLOBALS)
// The field module's and the pointer's tables hold only file-private rows
// (the card texts left to the process end; the last step of a selection
// following the pointer).
DZ_GLOBALS_DECLARE(field, DZ_GLOBALS_NONE)
DZ_GLOBALS_DECLARE(fieldpointer, DZ_GLOBALS_NONE)

// Appends a paragraph's text as scripts see it (two-byte runs as the
// engine's own text).
void field_appendparagraph(DzParagraph *p, std::string &out);

// The field's property rows (text/fieldprops.cpp), chained to the
// control's.
const DzPropLink *field_proplink();
// The template new fields are copied from.
DzField *field_template();

#endif
