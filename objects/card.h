// A card: one page of a stack. It holds references, by id, to the controls
// of its stack that appear on it (in layer order, first = bottom), sends
// the messages of its page and passes what it does not handle to its
// backgrounds and its stack.
//
// This is the card's core: construction, the copy made from the template
// card, opening and closing, the message path, the idle timer and its
// stack-file record (objects/cardrecord.cpp). Control lookups, events and
// drawing come with the cards themselves.
#ifndef DZ_OBJECTS_CARD_H
#define DZ_OBJECTS_CARD_H

#include <cstdint>
#include <memory>

#include "interpreter/dllist.h"
#include "objects/object.h"
#include "platform/cellpool.h"
#include "platform/globaltable.h"

enum class DzFocusDir;  // objects/focuswalk.h

class DzCard;
class DzControl;
class DzControlIndex;  // objects/controlindex.h
class DzDrawContext;

// A card's reference to a control of its stack. It never owns the control.
class DzControlRef : public DzDLList {
public:
  // Every card holds one for each of its backgrounds: from the cell pool.
  DZ_CELL_POOLED
  DzControlRef() = default;
  DzControlRef *nextref() const {
    return static_cast<DzControlRef *>(getnext());
  }
  // The cached control, else the control of the card's stack with that id
  // (cached from then on); none when no control has the id.
  DzObject *getcontrol();
  void setcontrol(DzObject *c);
  uint32_t getid() const { return id; }
  void setid(uint32_t newid) {
    id = newid;
    control = nullptr;
  }
  void setcard(DzCard *c) { card = c; }
  void clearcache() { control = nullptr; }
  // The cached control as it stands, nothing looked up.
  DzObject *cached() const { return control; }

private:
  uint32_t id = 0;
  DzObject *control = nullptr;
  DzCard *card = nullptr;
};

// Card state bits (the object's state word).
enum : uint32_t {
  CS_CARD_SELRECT = 0x0f00,  // a pointer-tool selection rectangle is drawn
  // Off its stack (deleted, cut or copied): the references of its own
  // controls hold them by pointer, those of backgrounds by id alone.
  CS_CARD_DETACHED = 0x4000,
  CS_CARD_INSIDE = 0x8000,   // the pointer is within the card
  CS_CARD_LISTED = 0x10000,  // was put on the recent or the pushed cards
};

class DzCard : public DzObject {
public:
  // Cards come from the cell pool: a stack of many cards takes each from a
  // free list or a slab rather than from the heap's top.
  DZ_CELL_POOLED
  // An empty card: no references, no default button, no border.
  DzCard();
  // Closes the card and deletes its references (never their controls).
  ~DzCard() override;
  // The object part of the source (name, flags, rect, colours, script,
  // property sets) and references with the same ids; nothing else.
  DzCard(const DzCard &src) : DzCard(src, true) {}
  DzCard &operator=(const DzCard &) = delete;

  // A card's id is no control's, so setting it moves no reference; a
  // card that joins a stack purges its references at the next find.
  void setid(uint32_t newid) { id = newid; }
  void setparent(DzObject *p) {
    DzObject::setparent(p);
    refstamp = 0;
    object_controlsmoved();
  }

  DzCard *nextcard() const { return static_cast<DzCard *>(getnext()); }
  DzCard *prevcard() const { return static_cast<DzCard *>(getprev()); }

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // Purges the references, counts the opening, opens the controls and
  // clears the focus, pointer and press state.
  void open() override;
  // Counts one opening less and forgets the control pointers.
  void close() override;
  // "idle" runs the card's idle handler under the browse tool and queues
  // the next one; any other message is the object's timer.
  void timer(const char *message, DzParameter *params) override;
  // Events the stack passes on (objects/cardevents.cpp). The card hands
  // each to the control concerned: the focused control the keys, the
  // control under the pointer (or the one a press is held on) the mouse.
  // Without one the card sends the message to itself; under tools other
  // than browse it also starts a selection rectangle or a new control.
  // Keyboard focus walks the controls in layer order (groups take part
  // as one stop with their children inside).
  void focusin() override;
  void focusout() override;
  // With start, from the first (last) control; else from the focused one.
  bool focusnext(bool start) override;
  bool focusprev(bool start) override;
  // The control (or the group holding it) takes the focus; none only
  // takes it away.
  void setfocus(DzControl *control);
  // The focused control, and the control under the pointer; none.
  DzControl *getfocused();
  DzControl *getmousecontrol();
  // The control under the pointer as the mouse functions see it: the one
  // the card tracks, inside a group the group's child under the pointer
  // (the group itself over none of its children).
  DzControl *getpointercontrol();
  bool keydown(const char *string, uint32_t key) override;
  bool keyup(const char *string, uint32_t key) override;
  // The control becomes the one under the pointer and gets a move to the
  // last pointer position.
  void setmousefocus(DzControl *control);
  using DzObject::setmousefocus;
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  // A drag took the press held on the card: the card and the pressed
  // control let it go without a release, so the next press is a new one.
  void droppress();
  // The card's handler, then its backgrounds, then its stack.
  DzExecStatus handle(uint8_t kind, DzSlice message, DzParameter *params,
                      bool passing, bool oncard) override;
  // The card's own properties (objects/cardprops.cpp); the others go to
  // the object.
  const DzPropLink *propchain() const override;

  // A new card copied from this one (name, flags, rect, colours, script,
  // property sets and the control references with the same ids) whose
  // parent is the default stack. attach and copycontrols are honoured
  // once controls exist; the caller gives the copy its id and stack.
  DzCard *clone(bool attach, bool copycontrols);

  // Drops references whose control no longer exists (not while detached).
  void purgerefs() {
    if (controls != nullptr && !(state & CS_CARD_DETACHED))
      purgeheldrefs();
  }
  // purgerefs unless nothing could have changed what the references find
  // since the card's last purge (see object_refsmoved).
  void purgerefsifmoved() {
    if (refstamp != Dzrefgeneration)
      purgerefs();
  }
  // Whether the references were purged since the last change that could
  // alter what they find; and that they stand as purged after a change
  // known to leave them alone.
  bool refspurged() const { return refstamp == Dzrefgeneration; }
  void keeppurged() { refstamp = Dzrefgeneration; }
  // Every reference forgets its cached control (not while detached).
  void clearrefcache();
  // Runs f on each control the references find, bottom layer first; a
  // closed card purges its references before and forgets what they found
  // after.
  template <class F> void eachcontrol(F f) {
    if (opened == 0)
      purgerefs();
    DzControlRef *r = controls;
    if (r != nullptr)
      do {
        if (DzObject *o = r->getcontrol())
          f(o);
        r = r->nextref();
      } while (r != controls);
    if (opened == 0)
      clearrefcache();
  }
  // Whether the card counts: marked when only marked cards count, and
  // holding the background id when one is given.
  bool iscounted(uint32_t bgid, bool markedonly);
  bool hascontrolid(uint32_t controlid);
  // The card when kind is 43 and the name matches, else none.
  DzCard *findname(uint16_t kind, DzSlice name);
  // The card when kind is 43 and the id is the card's (or its altId).
  DzCard *findid(uint16_t kind, uint32_t findid, bool alt);
  // Sets the card's rect to the size and marks it for a redraw as redraw
  // does.
  void setsize(uint16_t width, uint16_t height);
  // redraw of an open card: the area marked in its stack's window when
  // the stack shows this card.
  void markopen(const DzRect &area);
  void setmark(bool on);
  // Sends the message, with the group's id, for each background of this
  // card (bottom first) that the other card (when given) lacks. False as
  // soon as one send ends in an error.
  bool groupmessage(const char *message, DzCard *other) {
    return controls == nullptr || sendgroups(message, other);
  }
  // Appends a reference to the control on top of the card; an open card
  // becomes the control's parent and opens it.
  DzControlRef *newcontrol(DzObject *control, bool redraw = false);
  // Takes the card's reference to the control away (false when it has
  // none); an open card closes the control and its stack becomes its
  // owner. clearfocus forgets it as the focused or pointed-at control.
  bool removecontrol(DzObject *control, bool redraw, bool clearfocus);
  // Counts the controls of the type in layer order (groups count their
  // children; layer 0 all, 43 the card's own, 42 the backgrounds') up to
  // stop; true when stop was met, its 1-based number then in counter. With
  // hc, layer 0 counts as a number addresses under HyperCard addressing.
  bool count(uint16_t type, uint16_t layer, DzControl *stop, uint32_t &counter,
             bool hc = false);
  // The layer a control number of the type addresses when none is given:
  // under the stack's HyperCard addressing a field's is the background's,
  // any other control's the card's own; otherwise the layer as it is.
  uint16_t addressinglayer(uint16_t type, uint16_t layer);
  // The control of the type a chunk part names on the card (descending
  // into groups): ordinal mode 10-24, id 26, number or name 27; none.
  DzControl *getchild(int32_t mode, DzSlice text, uint16_t type,
                      uint16_t layer);
  // The first button of the radio family hilited on this card, among the
  // card's own buttons or (background) those of its backgrounds, as
  // "card button n" or "bkgnd button n" with its number in that layer;
  // empty when none is.
  void selectedbutton(uint16_t family, bool background, DzValueHolder &ep);
  // Moves the control to a layer (1 the bottom; past the last the top).
  // False when the card is not open, or the control lies in a group and
  // relayerGroupedControls is false.
  bool relayer(DzControl *control, uint16_t newlayer);
  // A control of the card (or of a group on it) was named anew: the
  // card's control index follows.
  // True when the index held it and follows; before is the names'
  // generation before the change.
  bool controlrenamed(DzControl *control, const char *oldname, uint32_t before);
  // The card leaves its stack: error 347 when it cannot be deleted;
  // "closeCard" and "deleteCard" go to it first. It then owns its plain
  // controls and card groups (the caller keeps or frees it).
  bool del() override;
  // The clipboard (objects/objectclipboard.cpp): cut deletes the card and
  // puts it on the clipboard; copy puts a detached copy there; paste, run
  // on the clipboard's card, places a copy after the default stack's
  // current card (none when that stack cannot be modified).
  bool cut(bool home) override;
  void copy(bool home) override;
  DzObject *paste() override;
  // Whether a background of this card (by id) is on the other card too.
  bool hasbackground(uint32_t bgid);
  DzControlRef *getrefs() const { return controls; }
  // The button that Return activates on the open card, or none; a button
  // opened with default set, or focused, makes itself the one.
  DzObject *getdefaultbutton() const;
  void setdefaultbutton(DzObject *button);
  // The button stops being the card's default button.
  void cleardefaultbutton(DzObject *button);

  // Drawing (objects/carddraw.cpp): the stack's background under a card
  // that is not a plain opaque copy, the card's own background, each
  // control bottom first, and the card's border; controlsonly leaves out
  // the backgrounds and the layer. The context is clipped to dirty.
  void draw(DzDrawContext *dc, const DzRect &dirty, bool controlsonly);
  // 0 without showBorder, else the borderWidth.
  uint16_t getborderwidth() const;

  // The card's record (objects/cardrecord.cpp): read after its tag 4,
  // written with it.
  DzIOStatus load(DzStream *stream, const char *version);
  DzIOStatus save(DzStream *stream);
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

private:
  friend struct DzCardProps;
  friend class DzCardIndex;

  // The copy, with or without references of the source's ids: a new card
  // in the style of the current one takes only its backgrounds.
  DzCard(const DzCard &src, bool withrefs);
  void copycontrolsto(DzCard *copy, bool attach);
  bool sendgroups(const char *message, DzCard *other);
  // purgerefs of an attached card with references.
  void purgeheldrefs();
  void takecarddata(uint32_t fromcard, bool samestack);
  // The pointer-tool selection rectangle (objects/cardevents.cpp).
  void selectinrect(DzControl *control, const DzRect &oldrect,
                    const DzRect &newrect, DzRect &dirty, bool &changed);
  void trackselection(int16_t x, int16_t y);
  // The control of a reference, or none (no reference or a vanished id).
  static DzControl *controlof(DzControlRef *ref);
  // focusnext and focusprev: the focus walks the controls one way.
  bool focusstep(DzFocusDir dir, bool start);
  // After the focus moved: the standing default button shows as the
  // default when no control took the role.
  void updatedefault();

  // What an open card keeps of the keyboard focus, the pointer and its
  // default button. Made on first need and dropped on closing: most cards
  // of a stack are never open, and a stack may have thousands.
  struct DzCardFocus {
    DzControlRef *focusref = nullptr;
    DzControlRef *prevfocusref = nullptr;
    DzControlRef *mouseref = nullptr;
    DzObject *defaultbutton = nullptr;
    DzObject *olddefaultbutton = nullptr;
    bool grabbed = false;    // a press is held on the card
    bool cardpress = false;  // the control under it declined the press
  };
  DzCardFocus &needfocus() {
    if (focus == nullptr)
      focus.reset(new DzCardFocus);
    return *focus;
  }
  bool isgrabbed() const { return focus != nullptr && focus->grabbed; }

  DzControlRef *controls = nullptr;  // owned ring, head = bottom layer
  // The controls by number, id and name, for a card with many of them;
  // none until a lookup asks (objects/controlindex.h).
  std::unique_ptr<DzControlIndex> ctlindex;
  // The index of a card with many controls, current; none for few.
  DzControlIndex *controlindex();
  std::unique_ptr<DzCardFocus> focus;
  // The card's place in its stack's index (objects/cardindex.h): right
  // when the index holds this card there.
  uint32_t indexplace = 0;
  // Dzrefgeneration at the last purge; 0 when a reference came since.
  uint32_t refstamp = 0;
  // While detached: the card id its controls keep its per-card data under
  // (its own before it left its stack, or that of the card it copies).
  uint32_t datacard = 0;
};

// Card flag bits (the saved flags word).
enum : uint32_t {
  F_CARD_CANT_DELETE = 0x4000,
  F_CARD_MARKED = 0x8000,
  F_CARD_DONT_SEARCH = 0x10000,
};

// The template every new card is copied from; made at start-up.
#define DZ_CARD_GLOBALS(V, O, K) O(DzCard *, Dztemplatecard, nullptr, dz_delete)
DZ_GLOBALS_DECLARE(card, DZ_CARD_GLOBALS)
// The card events' table holds only file-private rows (the pointer tool's
// selection rectangle).
DZ_GLOBALS_DECLARE(cardevents, DZ_GLOBALS_NONE)

#endif
