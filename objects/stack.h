// A stack: the object a window shows. It owns its cards (a ring, in order),
// its controls and clips and, for a main stack, its substacks; it keeps the
// current card, the id counter of its objects, its file name, its
// stackFiles table, its font table and the key of a protected stack.
//
// Here: construction and destruction, opening and closing without a
// window, card lookup with the template-card rule, lookups of substacks,
// controls and clips, the script of a plain script file, the file name
// and stackFiles services, the font defaults, the password, and the stack
// record (objects/stackrecord.cpp). Moving between cards is
// objects/navigation.cpp; the window comes with the rest of the stack.
#ifndef DZ_OBJECTS_STACK_H
#define DZ_OBJECTS_STACK_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/types.h"
#include "objects/cardindex.h"
#include "objects/display.h"
#include "objects/object.h"
#include "platform/globaltable.h"

class DzCard;
struct DzFont;
class DzChunk;
class DzControl;
class DzExpression;
class DzGroup;
class DzParameter;
class DzRecordReader;
enum DzRecordList : uint8_t;
struct DzStackExternals;
struct DzStream;

// Stack flag bits (the saved flags word).
enum : uint32_t {
  F_STACK_STYLE = 0x7,
  F_STACK_LINK_ATTS = 0x20,   // the record holds link attributes
  F_STACK_OLD_FORMAT = 0x40,  // read from (or saved in) a format before 2.7
  F_STACK_CANT_DELETE = 0x4000,
  F_STACK_ALWAYS_BUFFER = 0x8000,
  F_STACK_CANT_ABORT = 0x10000,
  F_STACK_HAS_MENUBAR = 0x20000,
  F_STACK_CANT_MODIFY = 0x40000,
  F_STACK_DYNAMIC_PATHS = 0x80000,
  F_STACK_WINDOW_MANAGER_PLACE = 0x100000,
  F_STACK_DECORATIONS = 0x200000,  // explicit decorations
  F_STACK_HC_ADDRESSING = 0x400000,
  F_STACK_HC_STACK = 0x800000,
  F_STACK_RESIZABLE = 0x1000000,  // the record holds the size limits
  F_STACK_HAS_LABEL = 0x2000000,
  F_STACK_START_UP_ICONIC = 0x4000000,
  F_STACK_FORMAT_FOR_PRINTING = 0x8000000,
  F_STACK_DESTROY_WINDOW = 0x10000000,
  F_STACK_DESTROY_STACK = 0x20000000,
  F_STACK_NEW_FORMAT_ONLY = 0x40000000,  // cleared by a save in an old format
  F_STACK_HAS_STACKFILES = 0x80000000,
};

// Stack state bits (the object's state word).
enum : uint32_t {
  CS_STACK_FOCUSED = 0x2,
  CS_STACK_OPENING = 0x4,
  CS_STACK_MARKED_ONLY = 0x1000,
  CS_STACK_ICONIC = 0x2000,
  CS_STACK_UNLOCKED = 0x4000,
  CS_STACK_CLOSING = 0x8000,
  CS_STACK_DELETING = 0x10000,
  CS_STACK_SUSPENDED = 0x20000,       // lost the focus ("suspendStack" sent)
  CS_STACK_CHARSET_ISO = 0x10000000,  // read with the Latin-1 translation
  CS_STACK_CHANGING = 0x40000,        // a card change is sending its messages
  CS_STACK_EDIT_MENUS = 0x80000,
  CS_STACK_TITLE_STALE = 0x100000,  // the window's title waits for a refresh
  CS_STACK_RECT_PENDING =
      0x200000,  // the rect changed while the screen was locked
};

// Window modes a stack opens in (the mode property); STACK_MODE_OWN asks
// for the stack's own: its mode while open, else its style's.
enum : uint16_t {
  STACK_MODE_TOPLEVEL = 1,
  STACK_MODE_TOPLEVEL_LOCKED = 2,  // toplevel with cantModify set
  STACK_MODE_MODELESS = 3,
  STACK_MODE_PALETTE = 4,
  STACK_MODE_MODAL = 5,
  STACK_MODE_SHEET = 6,
  STACK_MODE_PULLDOWN = 7,
  STACK_MODE_COMBO = 11,
  STACK_MODE_ICONIC = 12,  // what getmode answers for a collapsed stack
  STACK_MODE_TOOLTIP = 14,
  STACK_MODE_MODAL_PLACED = 15,  // placed as a modal window
  STACK_MODE_OWN = 16,
};

// Bits of the decorations field.
enum : uint16_t {
  WD_TITLE = 0x1,
  WD_MENU = 0x2,
  WD_MINIMIZE = 0x4,
  WD_MAXIMIZE = 0x8,
  WD_CLOSE = 0x10,
  WD_SHAPE = 0x20,  // a window shape id follows the decorations
  WD_METAL = 0x40,
  WD_NOSHADOW = 0x80,
  WD_SYSTEM = 0x100,
  WD_LIVERESIZING = 0x200,
  WD_NUMBER = 0x8000,  // the low bits are a number, not decoration bits
};

// Ordinal codes of the lookups (chunk types).
enum : uint16_t {
  ORD_THIS = 9,
  ORD_FIRST = 10,
  ORD_TENTH = 19,
  ORD_LAST = 20,
  ORD_NEXT = 21,
  ORD_PREV = 22,
  ORD_MIDDLE = 23,
  ORD_ANY = 24,
  ORD_ID = 26,
  ORD_EXPRESSION = 27,
};

// The default font of the font table.
enum : uint16_t { STACK_DEFAULT_SIZE = 14, STACK_DEFAULT_STYLE = 85 };
extern const char *const Dzdefaultfontname;  // "helvetica"

struct DzStackFileEntry {
  char *stackname = nullptr;  // new[]
  char *filename = nullptr;   // new[]
};

// Link colours of a stack's fields: link, hilited link, visited link.
struct DzLinkAtts {
  DzColor colors[3];
  char *colornames[3] = {nullptr, nullptr, nullptr};  // new[] or none
  uint8_t underline = 1;
  ~DzLinkAtts();
};

struct DzFontEntry {
  DzFont *font = nullptr;  // loaded on first use; the root object's
  char *name = nullptr;    // new[]
  uint16_t size = 0;
  uint16_t style = 0;
};

class DzStack : public DzObject {
public:
  // A new stack: id counter 1001, rect 0,0,256,256, visible, resizable.
  DzStack();
  // Closes it, deletes substacks and cards, and clears the engine's
  // references to it (top, default, message-box stack).
  ~DzStack() override;
  DzStack(const DzStack &) = delete;
  DzStack &operator=(const DzStack &) = delete;

  DzStack *nextstack() const { return static_cast<DzStack *>(getnext()); }

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // Opens in the stack's own mode: without a window it counts the
  // opening, joins the open stacks, opens the current card and sends
  // "preOpenStack", "preOpenCard", "openStack" and "openCard".
  void open() override;
  // Sends "closeCard" and "closeStack", closes the current card, leaves
  // the open stacks and counts one opening less. A close from inside a
  // close handler only ends the closing state.
  void close() override;
  DzStack *getstack() override;
  // The stack's handler; then, passing on, the stacks in use (last started
  // first) and the parent, skipping the first main stack's script for
  // other main stacks.
  DzExecStatus handle(uint8_t kind, DzSlice message, DzParameter *params,
                      bool passing, bool oncard) override;
  // The stack's own properties (objects/stackprops.cpp); the others go to
  // the object.
  const DzPropLink *propchain() const override;

  // ---- Cards ----
  DzCard *getcards() const { return cards; }
  // The current card, made from the template card when there is none.
  // Asked many times a message, so the common case is inline.
  DzCard *getcurcard() {
    return curcard != nullptr && cards != nullptr ? curcard : makecurcard();
  }
  // A card by ordinal code, number, id or name; only kind 43. A stack
  // without cards first gets one copied from the template card.
  DzCard *getcard(uint16_t code, DzSlice text, uint16_t kind);
  // The card of that number among the counted cards; none past the last.
  DzCard *getcardbynumber(uint32_t number);
  // Links the card (taken over) after the last card, without messages (the
  // stack reader's way); its parent becomes this stack. The first card
  // becomes the current card.
  void linkcard(DzCard *card);
  // Number of counted cards, up to and including the card when one is
  // given (1-based position); all when none.
  uint32_t countcards(DzCard *upto);
  // Moves one of the stack's cards to a place: 1 (or 0) first, past the
  // end last.
  void movecard(DzCard *card, uint32_t place);
  // One of the stack's cards was named anew (its name index reads the
  // names again).
  void cardrenamed() { cardindex.renamed(); }

  // ---- Moving between cards (objects/navigation.cpp) ----
  // Makes the card current with the close and open messages in their
  // order; with recent, a toplevel stack records it in the recent cards;
  // dynamic marks a change that may set the dynamic card. False when a
  // message of the change failed while the stack still shows the card
  // concerned.
  bool setcard(DzCard *card, bool recent, bool dynamic);
  // Inserts the new card (taken over) after the current card and goes to
  // it (the first card of an empty stack simply becomes current), then
  // sends it "newCard".
  void appendcard(DzCard *card);
  // Takes the card out of the stack (the caller owns it then): the stack
  // first goes to the next card when it is current, and a stack that
  // would lose its last card gets a copy of the template card. Both card
  // lists forget it.
  void removecard(DzCard *card);
  // Goes through count counted cards after the current one (0: shows the
  // current card). Stops after one pass that found no card to count.
  void showcards(uint32_t count);
  // Opens the stack in a window mode (STACK_MODE_OWN: its own) relative to
  // a rectangle; when it is open already it only comes to the front.
  // Sends "preOpenStack", "preOpenBackground", "preOpenCard", "openStack",
  // "openBackground" and "openCard". False when one of them failed while
  // the card was still the one opened.
  bool openrect(const DzRect &rect, uint16_t wmode);
  // Waits with events dispatched while the stack is open as a modal or
  // sheet window.
  void modalloop();
  // Places the stack for its mode relative to the rectangle it opens for.
  void place(const DzRect &where);
  // Makes the card current without a message: for walks that evaluate
  // something on each card and come back.
  void makecurrent(DzCard *card) { curcard = card; }
  // Relinks the cards in the order given (every card of the stack once).
  void reordercards(const std::vector<DzCard *> &order);
  // Sets (mark) or clears the mark of every card, or of each card for
  // which the condition gives "true" (errors in it are not reported).
  void mark(DzValueHolder &ep, DzExpression *condition, bool mark);
  // Searches the cards from the current one for the text and goes to the
  // first card where it is found; "not found" in the result otherwise.
  // mode: 1 normal, 2 whole, 3 word, 4 chars, 5 string.
  void find(DzValueHolder &ep, int mode, DzSlice text, DzChunk *field);
  // Sets or clears the mark of every card where the find succeeds.
  void markfind(DzValueHolder &ep, int mode, DzSlice text, DzChunk *field,
                bool mark);
  // Whether card changes send their messages: the stack is open. Without
  // a display that makes windows an open stack counts as shown.
  bool isshown() const { return opened != 0; }

  // ---- Backgrounds ----
  // A background (a group with backgroundBehavior) by ordinal code,
  // number or name (ORD_EXPRESSION) or id; kind is 42 or 45. Ordinals
  // count the backgrounds of the stack in control order.
  DzObject *getbackground(uint16_t code, DzSlice text, uint16_t kind);
  // Card lookups and counting see only cards that hold the group (none:
  // every card).
  void setbackgroundfilter(DzObject *group);
  void clearbackgroundfilter() { bgfilter = 0; }
  // Card lookups and counting see only marked cards while set.
  void setmarkedonly(bool on) { setstate(on, CS_STACK_MARKED_ONLY); }

  // ---- Ids, modes, tools ----
  // Counts the id counter up and returns it.
  uint32_t newid();
  // 0 closed, 12 iconic, else the window mode. Inline: every go and
  // every raising of a stack asks.
  uint16_t getmode() const {
    if (opened == 0)
      return 0;
    return (state & CS_STACK_ICONIC) ? (uint16_t)STACK_MODE_ICONIC
                                     : (uint16_t)mode;
  }
  // The tool for an object of this stack (browse outside toplevel mode).
  uint16_t gettool(DzObject *obj) const;
  // The pointer came over, or left, an editable text of this open stack:
  // while one is under it, the browse tool shows the I-beam (cursor 9).
  void entertextarea();
  void leavetextarea();
  // Shows the built-in cursor of that number over the window, unless a
  // script is changing the cursor (the busy cursor then) or set it;
  // nothing without a window.
  void setcursor(uint16_t number);
  // Shows over the window the cursor a script set, else the one of the
  // tool that applies to the stack; nothing without a window.
  void resetcursor();
  bool hassubstacks() const { return substacks != nullptr; }
  DzStack *getsubstacks() const { return substacks; }

  // ---- Script of a plain script file ----
  // Replaces the script and parses it at once. True when it has handlers;
  // otherwise prints "<program>: Script has no handlers" (empty) or
  // "<program>: Script parsing error at line L, column C" to standard
  // error and answers false.
  bool setscriptfromfile(const char *text);

  // ---- File name and stackFiles ----
  const char *getfilename() const { return filename; }
  // What the stack's long name and id quote: its file, else its name when
  // it is a main stack; none (or empty) for a substack, which names itself
  // within its main stack.
  const char *getlonglabel() const;
  // Keeps a normalised copy: "/../" steps remove the folder before them,
  // "/./" and "//" become "/". None clears it.
  void setfilename(const char *path);
  // The stackFiles text: "name,file" lines, each ended by LF.
  std::string stackfilestext() const;
  void getstackfiles(DzValueHolder &vh) const;
  // Replaces the table from "name,file" lines (lines without a comma and
  // empty lines are skipped).
  void setstackfiles(DzSlice text);
  // The file the table gives for a stack name (case-insensitive), made
  // relative to this stack's folder when it is relative; a new[] text the
  // caller frees, or none.
  char *getstackfile(DzSlice stackname) const;
  // Loads the file the table gives for the name and answers the stack of
  // that name in it (or its main stack); none when there is none.
  DzStack *findstackfile(DzSlice stackname);
  // This stack or one of its main stack's substacks with that name (or
  // file name) or, asked of a main stack, number; none when none has it.
  DzStack *findsubstackbyname(DzSlice stackname);
  // Whether the name expression names this stack or its file.
  bool matchname(DzSlice stackname) const;

  // ---- Fonts ----
  // The entry's name, size and style, or the default font beyond the table.
  void getfontattrs(uint16_t index, const char *&fname, uint16_t &size,
                    uint16_t &style) const;
  // Index of the entry with that name, size and style, appended when
  // missing.
  uint16_t addfont(const char *fname, uint16_t size, uint16_t style);
  // The entry's font (the default font beyond the table), loaded through
  // the root object on first use and valid as long as it lives; none
  // before the root object exists.
  DzFont *getfont(uint16_t index);
  using DzObject::getfont;  // the stack's own text font

  // ---- Substacks and lookups ----
  // Appends a substack (taken over) to this main stack; its parent becomes
  // this stack.
  void addsubstack(DzStack *sub);
  // The main stack of this stack's family (this one when it is main).
  DzStack *getmainstack();
  DzCard *findcardbyid(uint32_t cardid);
  // The first control of the control list with that id or name (the clip
  // kinds search their clips); none for id 0.
  DzObject *findcontrolbyid(uint16_t kind, uint32_t controlid);
  DzObject *findcontrolbyname(uint16_t kind, DzSlice controlname);
  DzObject *findclipbyid(uint16_t kind, uint32_t clipid);
  DzObject *findclipbyname(uint16_t kind, DzSlice clipname);
  // The clip of the kind a chunk part names: ordinal mode 10-20 (first
  // to tenth, last), id 26, number or name 27; none.
  DzObject *getclip(uint16_t kind, int32_t mode, DzSlice text);
  // The decoration bits set explicitly (WD_TITLE ...); 0 for the default.
  uint16_t getdecorations() const {
    return getflag(F_STACK_DECORATIONS) ? decorations : 0;
  }
  // True when the name of entry index of the font table fits its string
  // in the stack file; an index outside the table (the default font) does.
  bool fontfits(uint16_t index) const;
  // The number of the stack's clips of the kind.
  uint32_t countclips(uint16_t kind) const;
  // Appends a clip of the kind to the stack's clips of the kind,
  // with a new id and the stack as parent; the stack owns it.
  void addclip(uint16_t kind, DzObject *clip);
  // The same over the main stack of the family, then each substack.
  DzObject *findfamilyobjectbyid(uint16_t kind, uint32_t objid);
  DzObject *findfamilyobjectbyname(uint16_t kind, DzSlice objname);
  // This stack or a substack of the family by altId; none for 0.
  DzStack *findsubstackbyaltid(uint16_t alt);
  // This family by name, else the stacks the root object knows.
  DzStack *findstackbyname(DzSlice stackname);
  DzObject *getcontrols() const { return controls; }
  // Appends a control (taken over) to the control list / unlinks it.
  void appendcontrol(DzObject *control);
  void removecontrol(DzObject *control);

  // ---- Deleting and regrouping (objects/stackedit.cpp) ----
  // Leaves the main stacks or its main stack's substacks after
  // "deleteStack": false for the first main stack, a stack without a
  // parent or one running a handler. The caller frees it.
  bool del() override;
  // A copy of the stack (its cards, controls and clips, not its
  // substacks) made through its record, with the same ids; none when the
  // record cannot be made. The caller places it.
  DzStack *duplicate();
  // Dissolves a group on the current card: its children take its place
  // among the card's controls and the stack's control list (a child whose
  // id another control has gets a new one), and the group goes to the
  // front of Dzungroupedgroups. False when the card does not hold it.
  bool ungroup(DzGroup *group);
  // The clipboard (objects/objectclipboard.cpp): cut deletes the stack and
  // puts it there (never the first main stack); copy puts a copy there;
  // paste, run on the clipboard's stack, makes a copy a substack of the
  // default stack's family and opens it.
  bool cut(bool home) override;
  void copy(bool home) override;
  DzObject *paste() override;

  // ---- Password ----
  // Whether the stack is protected by a password.
  bool haspassword() const { return password != nullptr; }
  // Protects the stack with a key made from the password and the seed
  // (none: the default seed); an empty password removes the protection.
  // The stored key is never handed out: callers compare with matchpasskey.
  void setpassword(DzSlice newpassword, const char *seed);
  // Whether the passkey gives the stored key.
  bool matchpasskey(DzSlice passkey) const;
  bool isunlocked() const { return (state & CS_STACK_UNLOCKED) != 0; }

  // ---- Stack files (objects/stackrecord.cpp) ----
  // Reads the stack record (tag 3 or 22 already read) and every record
  // that belongs to the stack (cards, controls, clips): IO_NORMAL or the
  // failing read's status. A tag the stack does not own ends its records
  // and is left in the stream.
  DzIOStatus load(DzStream *stream, const char *version, uint8_t tag);
  // Reads the substacks that follow a main stack.
  DzIOStatus loadsubstacks(DzStream *stream, const char *version);
  // Writes the stack's tag, its record, its cards, controls, clips and
  // substacks in the format of Dzstackfileversion: IO_NORMAL or the first
  // failure.
  DzIOStatus save(DzStream *stream);
  // Sends "saveStackRequest" to the current card; when no handler takes
  // it (or one passes it) the main stack of the family is saved to the
  // path (empty: its own file), the result saying why when it fails.
  void requestsave(DzSlice path);
  // Run after a main stack was read: a main stack with substacks keeps its
  // scripts while any of them is in use.
  void loaded();

  // ---- Externals (objects/externals.cpp) ----
  // Loads the packages the externals list names, once (when the stack
  // opens, where its window would be made); unloaded when it closes.
  void loadexternals();
  void unloadexternals();
  // Offers a message the stack's script left (status: not handled, or
  // passed while passing on) to the handlers of the externals; the status
  // after them (objects/externals.cpp).
  DzExecStatus externalhandle(uint8_t kind, DzSlice message,
                              DzParameter *params, bool passing,
                              DzExecStatus status);
  // Calls the first entry of the loaded packages with the message's name
  // and kind (a function for HT_FUNCTION, else a command) with the
  // evaluated parameters; the result text becomes the result. ES_NOT_HANDLED
  // when no package has it, else ES_NORMAL, ES_PASS or ES_ERROR.
  DzExecStatus callexternal(uint8_t kind, DzSlice name, DzParameter *params);
  void setexternals(DzSlice list);
  std::string getexternals() const;
  // externalPackages, externalCommands or externalFunctions (by property
  // code): one name a line, in load order and table order.
  std::string externalnames(uint16_t which) const;
  // A package's idle function, run at every "idle" of the stack.
  void setidlefunc(void (*idle)(void));
  void timer(const char *message, DzParameter *params) override;
  // The stack of a script file: it never opens, and takes its externals
  // when it is given the list.
  bool isscriptstack() const;

  // ---- Window (objects/stackwindow.cpp) ----
  // The window while the stack is open, else none.
  DzDrawable *getwindow() const { return opened != 0 ? window : nullptr; }
  // The window whatever the stack's state (none before it was made).
  DzDrawable *getwindowrecord() const { return window; }
  // Makes the window of the stack's rectangle when the display makes
  // windows and the stack has none yet; none when the rectangle holds more
  // pixels than a window may (the stack then opens without one).
  void createwindow();
  bool windowtoolarge() const;
  // Moves and sizes the window to the stack's rectangle.
  void setwindowrect();
  // Marks the window's title for a refresh when the engine next waits:
  // counting cards for it on every card change made building a stack card
  // by card quadratic.
  void settitle();
  // Gives the window its title: the label, else the name, with the card's
  // number while there are several and " *" for an editable toplevel
  // stack without a label.
  void refreshtitle();
  // Shows or hides the window.
  void showwindow(bool shown);
  // Adds an area of the card to the part of the window that the next
  // redraw draws (when the engine next waits, never at once); nothing
  // unless the stack is open with a window and not iconic.
  void dirtyrect(const DzRect &area);
  // Draws the dirty area into the window unless the screen is locked.
  void redrawdirty();
  // Draws an area of the current card into the window.
  virtual void updatewindow(const DzRect &area);
  // Disposes the window.
  void destroywindow();
  // The window was moved or sized by the user or the system: the stack
  // takes its rectangle, sending "moveStack" (when asked) and
  // "resizeStack" for the changes.
  void updaterect(bool sendmove);
  // The card takes the stack's new size; "resizeStack" with the new and
  // old sizes when the card's size changed.
  void resize(uint16_t oldwidth, uint16_t oldheight);
  // The window was collapsed or expanded: "iconifyStack" or
  // "uniconifyStack".
  void iconify();
  void uniconify();
  // Events of the window go to the current card.
  // The window got or lost the keyboard focus: the stack becomes the
  // focused one and its card takes the focus; losing it sends
  // "suspendStack", getting it back "resumeStack".
  void focusin() override;
  // The topmost visible control of the current card at the point, or none.
  DzControl *controlunder(int16_t x, int16_t y);
  // Keyboard focus on an open stack: the control (none: no control) takes
  // the focus on the current card.
  void setfocus(DzControl *control);
  void focusout() override;
  // A key the card lets pass does the stack's own action
  // (objects/stackkeys.cpp): true when it had one.
  bool keydown(const char *string, uint32_t key) override;
  bool keyaction(uint32_t key);
  bool keyup(const char *string, uint32_t key) override;
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  void setrect(const DzRect &r) override;

private:
  // The counted card at index (from 0) walking the ring; none past the
  // last.
  DzCard *countedcard(uint32_t index, bool markedonly);
  // The property rows read and write the fields.
  friend struct DzStackProps;

  // getcurcard's slow case: a first card, or the first one made current.
  DzCard *makecurcard();
  // Whether the stack is open on that card still: a handler of a card
  // message may go elsewhere or close the stack.
  bool showing(const DzCard *card) const {
    return opened != 0 && curcard == card;
  }
  // The ring a list names: the controls or a kind of clips.
  DzObject *&ring(DzRecordList list);
  DzObject *ring(DzRecordList list) const {
    return const_cast<DzStack *>(this)->ring(list);
  }

  DzStack *substacks = nullptr;  // owned ring
  DzCard *cards = nullptr;       // owned ring
  DzCard *curcard = nullptr;
  DzCardIndex cardindex;         // told of every change to the ring of cards
  DzObject *controls = nullptr;  // owned ring, layer order
  // The control list by id, read again when Dzrefgeneration moved past
  // controlidsat (a control appended joins it in place); a list with an id
  // held twice is walked instead.
  std::unordered_map<uint32_t, DzObject *> controlids;
  uint32_t controlidsat = 0;
  bool controlidclash = false;
  DzObject *aclips = nullptr;    // owned ring
  DzObject *vclips = nullptr;    // owned ring
  char *filename = nullptr;      // new[]
  char *label = nullptr;         // new[]
  char *passwordseed = nullptr;  // new[]
  char *password = nullptr;      // new[]: the stack key
  char *externals = nullptr;     // new[]
  char *menubar = nullptr;       // new[]
  DzLinkAtts *linkatts = nullptr;
  DzStackFileEntry *stackfiles = nullptr;  // new[] of nstackfiles
  uint16_t nstackfiles = 0;
  DzFontEntry *fonts = nullptr;  // new[] of nfonts
  uint16_t nfonts = 0;
  int32_t mode = 0;
  uint32_t bgfilter = 0;
  uint32_t iconid = 0;
  uint32_t shapeid = 0;
  uint16_t decorations = 0;
  uint16_t minwidth = 32, minheight = 32;
  uint16_t maxwidth = 65535, maxheight = 65535;
  std::unique_ptr<DzStackExternals> extstate;  // none until loaded
  DzDrawable *window = nullptr;  // the display's record, none without one
  DzRect dirty;                  // the area the next redraw draws
  bool dirtymarked = false;      // dirty holds an area

  DzIOStatus loadfields(DzStream *stream, const char *version, uint8_t tag);
  DzIOStatus loadkey(DzStream *stream, const char *version, uint8_t tag);
  DzIOStatus loadseedandkey(DzStream *stream, uint32_t &seedlength);
  void loadwindowfields(DzRecordReader &r, const char *version);
  bool loadfonttable(DzRecordReader &r, DzStream *stream);
  void loadlinkatts(DzRecordReader &r);
  DzIOStatus loadchildren(DzStream *stream, const char *version);
  DzIOStatus savefields(DzStream *stream);
  void freefonts();
  void freestackfiles();
};

// The remembered cards into the holder, which the caller emptied: long
// ids (P_RECENTCARDS) or short names (P_RECENTNAMES).
void stack_recentcards(uint16_t which, DzValueHolder &ep);

// Engine globals of the stacks: Dztopstack, the stack windows open in
// front; Dztemplatestack, made at start-up; Dzniconicstacks, iconified stack
// windows.
#define DZ_STACK_GLOBALS(V, O, K)                                              \
  V(DzStack *, Dztopstack, nullptr)                                            \
  O(DzStack *, Dztemplatestack, nullptr, dz_delete)                            \
  V(uint16_t, Dzniconicstacks, 0)                                              \
  V(DzStack *, Dzfocusedstack, nullptr)                                        \
  V(uint16_t, Dztextareas, 0) /* editable texts under the pointer */
DZ_GLOBALS_DECLARE(stack, DZ_STACK_GLOBALS)

// Only when the process ends next, once messages are locked: the stacks
// freed from then on leave their cards unfreed (nothing of a card is seen
// after: it holds no file, window or external, and the stack's controls
// and lists still go as before).
void stack_leavecardsatend();
// Whether that time has come: a control's share of every card (a
// background field's text on each) is left with the cards.
bool stack_leavingcards();

// Replaces an owned text (new[]) with a copy of text; an empty one leaves
// none.
void stack_replacetext(char *&field, DzSlice text);

#endif
