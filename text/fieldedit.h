// Typing and editing in a field: the key maps and the editing actions they
// run, the field's key, focus and pointer events, the text caret, field
// text on the clipboard, undo of typing and the composition of characters
// by an input method. The operations live in DzFieldEdit, which the field
// lets at its members; the field's own event overrides call them.
#ifndef DZ_TEXT_FIELDEDIT_H
#define DZ_TEXT_FIELDEDIT_H

#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzDrawContext;
class DzField;
class DzParagraph;
struct DzUndostate;

// Key actions beyond the caret moves and deletions of the paragraph
// (text/paragraph.h); the numbers are shared with them.
enum : uint16_t {
  KA_TYPE = 0,
  KA_HELP = 5,
  KA_UNDO = 6,
  KA_CUT = 7,
  KA_CUT_TO_END = 8,
  KA_COPY = 9,
  KA_PASTE = 10,
  KA_TAB = 11,
  KA_FOCUS_FIRST = 12,
  KA_FOCUS_LAST = 13,
  KA_FOCUS_NEXT = 14,
  KA_FOCUS_PREVIOUS = 15,
  KA_RETURN = 16,
  KA_UP = 21,
  KA_DOWN = 22,
  KA_PAGE_UP = 23,
  KA_PAGE_DOWN = 24,
  KA_LINE_END_SELECT = 26,
  KA_LINE_START = 27,
  KA_TEXT_START = 30,
  KA_LINE_END = 31,
  KA_TEXT_END = 34,
  KA_CENTER = 35,
  KA_SCROLL_UP = 36,
  KA_SCROLL_DOWN = 37,
};

// Field state bits of an editing sequence: a cut-to-end sequence runs, and
// its last cut removed only a line break; a shift-key extension runs.
enum : uint32_t {
  FS_KILLING = 0x40000,
  FS_KILLED_EOL = 0x80000,
  FS_EXTENDING = 0x100000,
  FS_DRAG_OVER = 0x200000,    // dragged text is over the field: drop caret
  FS_DRAG_SOURCE = 0x400000,  // the field's selected text is being dragged
  FS_IN_TEXT = 0x10000,       // the pointer is over its editable text
};

// Kinds of the field's undo records: text deleted, put back by an undo,
// typed or pasted (over what the edit deleted first).
enum : int32_t {
  UK_TEXT_DELETED = 4,
  UK_TEXT_REINSERTED = 5,
  UK_TEXT_TYPED = 6,
};

struct DzFieldEdit {
  // ---- Keys (text/fieldkeys.cpp) ----
  // The action of a key under the modifiers held.
  static uint16_t lookupkey(uint32_t key, uint16_t modifiers);
  // The editing step of a key no script took: false when the key is not
  // used (no caret, or an unbound key with command held).
  static bool editkey(DzField &f, const char *string, uint32_t key);
  // Types text at the caret (over the selection). twobyte: the text is
  // UTF-16 in host order, shown in the field's font as two-byte text.
  static void typetext(DzField &f, DzSlice text, bool twobyte);
  static void deletekey(DzField &f, uint16_t action);
  static void returnkey(DzField &f);
  static void tabkey(DzField &f, const char *string);
  static void focuskey(DzField &f, uint16_t action);
  static void movekey(DzField &f, uint16_t action);
  // The pieces of movekey().
  static void listmovekey(DzField &f, uint16_t action, int32_t page);
  static DzParagraph *startmove(DzField &f, DzParagraph *p, uint16_t &action);
  static void movewithin(DzField &f, DzParagraph *p, uint16_t action,
                         const DzRect &r, DzFont *font, int32_t &px,
                         int32_t &py);
  static void killline(DzField &f);
  static void wheelkey(DzField &f, uint16_t action);
  static void centerline(DzField &f);
  static void joinparagraph(DzField &f);
  // A copy of the text between two offsets (a ring), and its deletion.
  static DzParagraph *copyrange(DzField &f, uint32_t start, uint32_t end);
  static void deleterange(DzField &f, uint32_t start, uint32_t end);
  // Reverses a typing, deleting or pasting record.
  static void undo(DzField &f, DzUndostate *state);

  // ---- The caret (text/fieldcaret.cpp) ----
  // Lays the caret paragraph out again (relayout) and redraws it, or the
  // whole field when its height changed or all is set. inplace: only the
  // caret paragraph's text changed (no paragraph came or went), which the
  // paragraph index is told instead of being made again at the next use.
  static void updateparagraph(DzField &f, bool relayout, bool all,
                              bool inplace = false);
  // Lays out every paragraph, keeping the caret paragraph.
  static void recompute(DzField &f);
  static void removecursor(DzField &f);
  // Places the caret of the caret paragraph, scrolling it into view with
  // scroll; goal remembers its x for up and down moves.
  static void showcursor(DzField &f, bool scroll, bool goal);
  static void drawcursor(DzField &f, DzDrawContext *dc);
  // Places the caret (or extends the selection) at a point in field
  // coordinates.
  static void setcaretat(DzField &f, int32_t x, int32_t y);
  // The paragraph that holds a text offset (the offset made relative to
  // it).
  static DzParagraph *offsetparagraph(DzField &f, uint32_t &offset);
  // Whether the field holds a selection; deletes it (with record, an undo
  // record of the deleted text): true when it did.
  static bool hasselection(DzField &f);
  static bool deleteselection(DzField &f, bool record);

  // ---- Clipboard (text/fieldclipboard.cpp) ----
  // A copy of the selected paragraphs (a ring, the caller's), none without
  // a selection.
  static DzParagraph *copyselectedparagraphs(DzField &f);
  static void copytext(DzField &f);
  static bool cuttext(DzField &f);
  // The selection leaves the text (with an undo record) as a cut leaves
  // it, the clipboard untouched: true when there was one.
  static bool cleartext(DzField &f);
  static void pastekey(DzField &f);
  // Pastes a ring of paragraphs at the caret with an undo record; with
  // owned the ring is freed.
  static void pasteparagraphs(DzField &f, DzParagraph *ring, bool owned);
  static void insertparagraphs(DzField &f, DzParagraph *ring);
  // Plain text (the engine's characters, LF between paragraphs) as a ring
  // of the field's paragraphs, the caller's.
  static DzParagraph *plainparagraphs(DzField &f, const std::string &text);

  // ---- Input-method composition (text/fieldcompose.cpp) ----
  static void startcomposition(DzField &f);
  static void stopcomposition(DzField &f, bool removetext, bool tellplatform);
  static void deletecomposition(DzField &f);
  // Text from the input method, UTF-8: composed characters typed as one
  // character each.
  static void typecomposed(DzField &f, DzSlice utf8);
  // One character (a code point) typed as the input method's are.
  static void typecharacter(DzField &f, uint32_t c);
  // The text being composed (UTF-8) in place of the composition shown,
  // the caret before its character `caret`; empty text ends the
  // composition, taking it away.
  static void showcomposition(DzField &f, DzSlice utf8, uint32_t caret);

  // ---- The pointer (text/fieldpointer.cpp) ----
  // A press of button 1 in the text under the browse tool starts a mouse
  // selection at the point (field coordinates): by words after a double
  // click, by lines after a triple click; a press in the selected text
  // starts a drag of it instead (true then).
  static bool startselection(DzField &f, int32_t x, int32_t y, bool words);
  static void extendselection(DzField &f, int32_t x, int32_t y);
  static void endselection(DzField &f);
  // The selection gesture's modes go back to a plain click.
  static void resetmodes();
  // The pointer over the text: the arrow over the active field's selected
  // text (it can be dragged), else the I-beam.
  static void setpointershape(DzField &f);
  // The pointer is no longer over the field's editable text: its stack
  // counts one text area less.
  static void leavetext(DzField &f);
  // The paragraph under a point of the card, the point in its own
  // coordinates and its text offset; none when the field shows no text.
  static DzParagraph *paragraphat(DzField &f, int32_t x, int32_t y, int32_t &px,
                                  int32_t &py, uint32_t &start);
  // The caret offset nearest a point of the card.
  static uint32_t offsetat(DzField &f, int32_t x, int32_t y);
  // The text offsets under a point of the card (the last click with
  // click, else the pointer): a character, a word (a link as a whole) or
  // a whole line; false when the point is not over text.
  static bool locrange(DzField &f, bool wholeline, bool word, bool click,
                       uint32_t &start, uint32_t &end);
  // The link at a range: its first and last run and its rect in the card;
  // false when the first character is not in the link style.
  static bool linkatrange(DzField &f, uint32_t start, uint32_t end,
                          DzRect &rect);
  // Presses and releases of a link of a locked field.
  static bool presslink(DzField &f);
  static void showlinkpress(DzField &f, bool on);
  static bool releaselink(DzField &f);
  // The middle button's release pastes the primary selection at the point.
  static void pasteprimary(DzField &f);
  // Types text the way keys would: a short text sends "keyDown" and
  // "keyUp" for each character (one whose "keyDown" a handler took is
  // left out); no undo record.
  static void typetextstring(DzField &f, std::string text);

  // ---- Drag and drop of text (text/fielddrag.cpp) ----
  // The drop caret at the character under the pointer, and its removal.
  static void setdropcaret(DzField &f);
  static void removedropcaret(DzField &f);
  // A drop of the field's own dragged text in the field: moved (copied
  // with the copy key) to the drop point, or only the caret placed when
  // the point lies in the selection.
  static void dropinside(DzField &f);

  // ---- The caret's blink (text/fieldcaret.cpp) ----
  // The caret shows at once and its blink starts afresh.
  static void restartblink();
  // Turns the caret of a focused field on or off when due, while the
  // engine shows real windows; answers when it is due next, negative when
  // no caret blinks.
  static double blink(double now);
};

// Installs the clipboard's converter of field text.
void fieldclipboard_register();
// A field closes or goes: the caret, the last click, the pressed link and
// the drop caret no longer name it.
void fieldedit_forget(DzField *f);

// The caret (one in the engine): its rect in the window, whether it shows
// and the field it belongs to; the x up and down moves aim at; the
// composition under way (its start offset, length, and caret in it); the
// blink (off now, and when it turns next); the modes of a selection
// gesture (words, lines, and whether a list line reached is hilited or
// toggled); the field of the last click and where it was (card
// coordinates); the link being pressed (its field, range, whether it
// shows the press); the drop caret (its field and offset).
#define DZ_FIELDEDIT_GLOBALS(V, O, K)                                          \
  V(DzField *, Dzcaretfield, nullptr)                                          \
  V(bool, Dzcaretshown, false)                                                 \
  V(int16_t, Dzcaretx, 0)                                                      \
  V(int16_t, Dzcarety, 0)                                                      \
  V(uint16_t, Dzcaretheight, 0)                                                \
  V(int32_t, Dzgoalx, 0)                                                       \
  V(bool, Dzcomposing, false)                                                  \
  V(uint32_t, Dzcompstart, 0)                                                  \
  V(uint16_t, Dzcomplength, 0)                                                 \
  V(uint16_t, Dzcompcursor, 0)                                                 \
  V(bool, Dzcaretoff, false) /* blinked off */                                 \
  V(double, Dzcaretblinkat, 0.0)                                               \
  V(bool, Dzselwords, false)                                                   \
  V(bool, Dzsellines, false)                                                   \
  V(bool, Dzselhilite, true)                                                   \
  V(DzField *, Dzclickfield, nullptr)                                          \
  V(int16_t, Dzfieldclickx, 0)                                                 \
  V(int16_t, Dzfieldclicky, 0)                                                 \
  V(DzField *, Dzlinkfield, nullptr)                                           \
  V(uint32_t, Dzlinkstart, 0)                                                  \
  V(uint32_t, Dzlinkend, 0)                                                    \
  V(bool, Dzlinkshown, false)                                                  \
  V(DzField *, Dzdropcaretfield, nullptr)                                      \
  V(uint32_t, Dzdropcaretoffset, 0)
DZ_GLOBALS_DECLARE(fieldedit, DZ_FIELDEDIT_GLOBALS)

#endif
