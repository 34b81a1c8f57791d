// What an object that keeps text by lines and ranges (a field) offers the
// interpreter and the object base: its text read, replaced, styled,
// selected and sorted by range, and the text dragged over and dropped on
// it. The core reaches it through DzObject::textowner() (none for objects
// without such text), so that no caller names the kind that keeps it.
#ifndef DZ_OBJECTS_TEXTOWNER_H
#define DZ_OBJECTS_TEXTOWNER_H

#include <cstdint>
#include <memory>
#include <string>

#include "interpreter/types.h"

class DzExpression;
class DzValueHolder;

// The text shown by a text owner, joined by line feeds, shared with
// readers that must keep it as it was while script runs. stale: the
// owner's text changed (or the owner went) since it was joined; the owner
// then lets go of it, and a reader holding it still has the old text.
struct DzSharedText {
  std::string text;
  bool stale = false;
};

class DzTextOwner {
public:
  // The text shown (parid 0 or the card shown) joined, kept until the
  // text changes; none for a text the owner does not keep so.
  virtual std::shared_ptr<DzSharedText> sharedtext(uint32_t parid) = 0;
  // ---- Text by range (parid: the card whose text; 0 the text shown) ----
  // Offsets count the text as scripts read it: a two-byte character is one.
  // Replaces [start, end) of the text by the text, the styles of the text
  // around kept.
  virtual void settextindex(uint32_t parid, uint32_t start, uint32_t end,
                            DzSlice text) = 0;
  // The text of lines first to last (from 1) into the holder, the lines
  // that do not exist empty.
  virtual void getlines(uint32_t parid, uint32_t first, uint32_t last,
                        DzValueHolder &ep) = 0;
  // The offsets of lines first to last (from 1), from the start of the
  // first to the end of the last without its line break (first 0: the
  // whole text), found without joining the text; false when there is no
  // line first or the offsets cannot be told without joining the text.
  virtual bool linerange(uint32_t parid, uint32_t first, uint32_t last,
                         uint32_t &start, uint32_t &end) = 0;
  // The number of lines, as counting the lines of the whole text would
  // give, found without joining the text.
  virtual uint32_t countlines(uint32_t parid) = 0;
  // The place of a unit: [start, end) in a text of len bytes; past the
  // last unit start and end are the length, and pad is how many
  // delimiters a put pads the text with before an item past the last.
  struct UnitPlace {
    uint32_t start = 0, end = 0, len = 0;
    uint64_t pad = 0;
  };
  // The place of unit u + 1 of the text (a char, a word as a word part
  // marks it, or an item under delimiter d; for a word counted back, d is
  // the line delimiter, up to which a quoted word counts), found without
  // joining the text next to the unit of that kind found last. whole: the
  // range that deleting the unit takes (an item with the delimiter after
  // it, or else before it; a word with the white space after it, or at the
  // end the white space before it). The _BACK units count u back from the
  // last one (u 0: the last); they are false when there are fewer. False,
  // nothing found, when the owner cannot tell the offsets that way.
  enum Unit : int {
    UNIT_CHAR,
    UNIT_WORD,
    UNIT_ITEM,
    UNIT_CHAR_BACK,
    UNIT_WORD_BACK
  };
  virtual bool unitrange(uint32_t parid, Unit unit, char d, uint64_t u,
                         bool whole, UnitPlace &at) = 0;
  // The number of items of the text under delimiter d, as counting the
  // items of the whole text would give, found without joining it and kept
  // until the text changes. False when the owner cannot tell it that way.
  virtual bool countitems(uint32_t parid, char d, uint64_t &n) = 0;
  // The text of [start, end), a range unitrange found, into the holder.
  virtual void gettextrange(uint32_t parid, uint32_t start, uint32_t end,
                            DzValueHolder &ep) = 0;
  // Text attribute `which` of [start, end); false failed with the error
  // recorded.
  virtual bool gettextatt(uint32_t parid, uint16_t which, DzValueHolder &ep,
                          bool effective, uint32_t start, uint32_t end) = 0;
  virtual bool settextatt(uint32_t parid, uint16_t which, DzSlice value,
                          uint32_t start, uint32_t end) = 0;
  // Selects [start, end) (start = end: the caret), with takefocus taking
  // the keyboard focus first.
  virtual void selecttextrange(uint32_t start, uint32_t end,
                               bool takefocus) = 0;
  // The copy or cut command on [start, end): the range goes to the
  // clipboard (and out of the text).
  virtual void copytextrange(uint32_t parid, uint32_t start, uint32_t end,
                             bool cut) = 0;
  // A selection description (F_SELECTEDCHUNK, F_SELECTEDLINE,
  // F_SELECTEDLOC, F_SELECTEDTEXT) into the holder, empty without a
  // selection; false (the holder left alone) for any other code.
  virtual bool describeselection(uint16_t code, DzValueHolder &ep) = 0;
  // Sorts the lines (or items) by the sort command's unit, direction, kind
  // and key; false when the text does not sort itself that way.
  virtual bool sort(uint32_t parid, DzValueHolder &ep, int unit, int direction,
                    int kind, DzExpression *key) = 0;

  // ---- Text dragged over and dropped ----
  // Data is dragged in and no handler took "dragEnter": true when the text
  // takes the dragged data (not locked, the data text), which then shows
  // where it would go.
  virtual bool dragenter() = 0;
  // The drag left: a text that took it hides its drop caret.
  virtual void dragleave() = 0;
  // At the drop, no handler having taken "dragEnd": whether this is the
  // source and its selected text is being dragged, so that it may move.
  virtual bool dragmovable() = 0;
  // The drop point: false unless this took the drag, else the text offset
  // under the pointer.
  virtual bool droppoint(uint32_t &offset) = 0;
  // Deletes the selected text that was dragged from here.
  virtual void deletedragged() = 0;
  // Drops the dragged text at the offset: pasted there with its styles,
  // and selected.
  virtual void droptext(uint32_t offset) = 0;

protected:
  ~DzTextOwner() = default;
};

#endif
