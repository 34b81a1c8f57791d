// The base class of every object of the stack and card model (stacks,
// cards, groups, controls, clips, the root object): identity, owner, name,
// flag words, rectangle, colours and patterns, text attributes, script and
// its parsed form, custom property sets; the virtual operations through
// which the engine treats any object alike; and the message path.
#ifndef DZ_OBJECTS_OBJECT_H
#define DZ_OBJECTS_OBJECT_H

#include <cstdint>
#include <memory>
#include <string>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzCard;
class DzControl;
class DzHandlerList;
class DzImageOwner;
class DzParameter;
class DzPropLink;
class DzPropertySet;
class DzRecordReader;
class DzScriptnode;
class DzStack;
class DzTextOwner;
struct DzFont;
class DzValueHolder;
class DzVariable;
struct DzUndostate;
struct DzColor;
struct DzDrawable;
struct DzStream;
class DzDrawContext;

// The button parameter of the mouse messages of the first button.
inline const DzSlice Dzfirstbutton("1", 1);

// Saved flag bits that the object model defines.
enum : uint32_t {
  F_FONT = 0x8,     // own text attributes (font index, text height)
  F_SCRIPT = 0x10,  // has a script
  F_SHOW_BORDER = 0x20,
  F_OPAQUE = 0x40,  // also "filled"
  F_SHADOW = 0x80,
  F_3D = 0x100,
  F_ALIGN_CENTER = 0x200,  // neither: left; both: justify
  F_ALIGN_RIGHT = 0x400,
  F_VISIBLE = 0x800,
  F_DISABLED = 0x1000,
  F_TRAVERSAL_ON = 0x2000,
  F_LOCK_LOCATION = 0x8000000,
  F_OBJECT_DEFAULT = 0x960,
};

// Run-time state bits (never saved) that the object model uses.
enum : uint32_t {
  CS_NO_MESSAGES = 0x1,  // messages to the object are blocked
  CS_SELECTED = 0x8,
  CS_KFOCUSED = 0x10,    // has keyboard focus
  CS_MENU_PRESS = 0x20,  // the button went down inside the open menu
  CS_FOREGROUND = 0x40,
  CS_MOVE = 0x80,  // 0x80-0x800: moved or resized with the mouse
  CS_SIZE_LEFT = 0x100,
  CS_SIZE_RIGHT = 0x200,
  CS_SIZE_TOP = 0x400,
  CS_SIZE_BOTTOM = 0x800,
  CS_MENU_OPEN = 0x80000000,
};

// Handler flags: what the parsed script holds, set by parsescript.
enum : uint8_t {
  HH_IDLE = 0x1,
  HH_MOUSE_WITHIN = 0x2,
  HH_MOUSE_STILL_DOWN = 0x4,
  HH_BAD_SCRIPT = 0x8,  // the script failed to parse
};

// Extra flag bits.
enum : uint8_t {
  EF_CANT_SELECT = 0x1,
  EF_NO_FOCUS_BORDER = 0x4,
};

// Modifier bits of Dzmodifierstate.
enum : uint16_t {
  MS_SHIFT = 0x1,
  MS_COMMAND = 0x2,
  MS_OPTION = 0x4,
  MS_CONTROL = 0x8,
  MS_CAPSLOCK = 0x80,
};

// Tools, numbered as the tool names of the names table.
enum : uint16_t {
  T_UNDEFINED = 0,
  T_BROWSE = 1,
  T_HELP = 10,
  T_POINTER = 16,
};

class DzObject : public DzDLList {
public:
  // A new object with the defaults; it links to itself.
  DzObject();
  // A copy for "copy", "clone" and the templates: id 0, no parsed script,
  // not open, not selected; the parent is the source's (or the default
  // stack when the source has none).
  DzObject(const DzObject &src);
  // Closes the object as often as it is open, forgets every engine
  // reference to it and frees what it owns; it leaves its ring.
  ~DzObject() override;

  // ---- Virtual operations ----------------------------------------------
  // Object type code (39 stack ... 56 field); 0 for the base.
  virtual uint16_t gettype() const;
  // Type word ("stack", "button" ...); "control" for the base.
  virtual const char *gettypestring() const;
  virtual void open();
  virtual void close();
  virtual void focusin();
  // True when the object can take the keyboard focus.
  virtual bool focusnext(bool iselected);
  virtual bool focusprev(bool bottom);
  virtual void focusout();
  // Key messages; true when a handler used the key. The text is what the
  // key types (may be empty); key codes follow the X keysym numbering.
  virtual bool keydown(const char *string, uint32_t key);
  virtual bool keyup(const char *string, uint32_t key);
  virtual bool mousemove(int16_t x, int16_t y);
  // Passes to the parent.
  virtual void setmousefocus(int16_t x, int16_t y);
  virtual void mouseleave();
  virtual bool mousedown(uint16_t which);
  virtual bool mouseup(uint16_t which);
  virtual bool doubledown(uint16_t which);
  virtual bool doubleup(uint16_t which);
  // The parent's answer; true without a parent.
  virtual bool isuncovered(DzObject *target);
  virtual bool intersectsrect(const DzRect &r);
  virtual void redrawrect(const DzRect &r, bool force);
  // A pending message became due. Ownership of the parameters stays with
  // the caller (the pending queue).
  virtual void timer(const char *message, DzParameter *params);
  virtual uint16_t focusborder();
  virtual void setrect(const DzRect &r);
  // Properties (the common ones, custom properties, the properties array)
  // through the dispatcher over propchain (objects/objectprops.h).
  // ES_NORMAL, or ES_ERROR after recording an execution error.
  virtual DzExecStatus getprop(uint32_t parid, uint16_t which,
                               DzValueHolder &vh, DzSlice key, bool effective);
  virtual DzExecStatus setprop(uint32_t parid, uint16_t which,
                               DzValueHolder &vh, DzSlice name, DzSlice key,
                               bool effective);
  // The first link of the object's property rows: its kind's, chained to
  // the control's and the object's.
  virtual const DzPropLink *propchain() const;
  // Marks the object's rect, or an area of it, for a redraw when the
  // engine next waits (what a PF_REDRAW row calls; objects/objectdraw.cpp):
  // an open control's area, an open card's area while it is the current
  // card, a stack's whole card; nothing while the object is closed.
  void redraw();
  void redraw(const DzRect &area);
  // setprop of a text in a holder of the object: card 0, no name or key,
  // not effective.
  DzExecStatus setstringprop(uint16_t which, DzSlice text);
  // The properties array: a new array the holder owns, one element per
  // key of the object type's list (objects/customprops.cpp); empty for a
  // type without a list.
  void getproperties(DzValueHolder &vh);
  virtual void select();
  virtual void deselect();
  // Editing. cut and copy put the object (a copy for copy) on the
  // clipboard, first emptying it when home is set; cut and del take the
  // object out of its owner without freeing it (false, after recording
  // error 347, when it refuses). paste, run on an object the clipboard
  // holds, places a copy and answers it (none when nothing was pasted).
  // undo reverses the change a record of the undo list describes; freeundo
  // releases what the object keeps for such a record as it goes.
  virtual bool cut(bool home);
  virtual void copy(bool home);
  virtual bool del();
  virtual DzObject *paste();
  virtual void undo(DzUndostate *state);
  virtual void freeundo(DzUndostate *state);
  // The stack the object lives in; the default stack without a parent.
  virtual DzStack *getstack();
  // Runs the handler of the kind and name in this object's script and,
  // with pass set, hands an unhandled or passed message to the parent.
  virtual DzExecStatus handle(uint8_t kind, DzSlice message,
                              DzParameter *params, bool passing, bool oncard);
  // Runs h, a handler of holder's script, as handle would find it for a
  // message to this object (the path goes on when it passes): holder is
  // this object, or the first on its path whose script has the handler.
  // For call sites that remember h.
  DzExecStatus runhandler(DzObject *holder, DzHandler *h, uint8_t kind,
                          DzSlice message, DzParameter *params);
  virtual void closemenu(bool kfocus, bool disarm);
  virtual void recompute();
  // What the object offers as a keeper of text by ranges
  // (objects/textowner.h) or of a picture (objects/imageowner.h); none in
  // the base.
  virtual DzTextOwner *textowner() { return nullptr; }
  virtual DzImageOwner *imageowner() { return nullptr; }
  // The text of an object that keeps it whole (a button's), where it lies,
  // and the stamp it has: one of the variables' stamps, given when the
  // text is first asked for after it changed, so that the interpreter's
  // text indexes and word memo know it as a variable's text under its
  // stamp. The text stays where it is while the stamp does. False, in the
  // base, for an object that keeps no such text.
  virtual bool stampedtext(DzSlice &text, uint64_t &stamp) { return false; }

  // ---- Fields and flags ---------------------------------------------------
  uint32_t getid() const { return id; }
  // Counts as a change that may move what a card's references find.
  void setid(uint32_t newid);
  DzObject *getparent() const { return parent; }
  inline void setparent(DzObject *p);
  // The name, or none when unnamed.
  const char *getname() const { return name.get(); }
  uint16_t getaltid() const { return altid; }
  // A name or id form (P_NAME .. P_LONGID) into the holder.
  void getnameprop(uint16_t which, DzValueHolder &vh);
  // Copies the name; every LF becomes "_". None or empty makes it unnamed.
  void setname(const char *newname);
  uint32_t getflags() const { return flags; }
  bool getflag(uint32_t f) const { return (flags & f) != 0; }
  void setflag(bool on, uint32_t f) { flags = on ? flags | f : flags & ~f; }
  uint8_t getextraflags() const { return extraflags; }
  void setextraflag(bool on, uint8_t f);
  uint32_t getstate() const { return state; }
  // The toolTip text, or none.
  const char *gettooltip() const { return tooltip.get(); }
  bool getstate(uint32_t s) const { return (state & s) != 0; }
  void setstate(bool on, uint32_t s) { state = on ? state | s : state & ~s; }
  void allowmessages(bool allow) { setstate(!allow, CS_NO_MESSAGES); }
  const DzRect &getrect() const { return rect; }
  bool isdisabled() const { return (flags & F_DISABLED) != 0; }
  uint8_t getopencount() const { return opened; }
  uint8_t gethandlerflags() const { return hashandlers; }
  uint8_t getscriptdepth() const { return scriptdepth; }
  // The script text, or none.
  const char *getscript() const { return script.get(); }
  // Replaces the script by a copy (none or empty removes it) and drops the
  // parsed form and the parse-failure mark: the next message parses it.
  // The object must not be running one of its handlers.
  void setscript(const char *text);
  DzHandlerList *gethandlers() const { return hlist.get(); }
  DzPropertySet *getpropertysets() const { return props; }
  void setpropertysets(DzPropertySet *sets) { props = sets; }

  // ---- Colours, patterns and fonts (objects/objectprops.cpp) ----
  // Slots 0-7 (foreground, background, hilite, border, top, bottom,
  // shadow, focus). Whether the slot has a colour (pattern), and the index
  // of its entry: the number of set slots below it.
  bool getcolorindex(uint16_t slot, uint16_t &index) const;
  bool getpatternindex(uint16_t slot, uint16_t &index) const;
  // Inserts an entry for an unset slot (a colour allocated while open,
  // without a name; a pattern id 0) and returns its index.
  uint16_t createcolor(uint16_t slot);
  uint16_t createpattern(uint16_t slot);
  // Removes the slot's entry (a colour freed while open, its name too).
  void destroycolor(uint16_t slot, uint16_t index);
  void destroypattern(uint16_t slot, uint16_t index);
  // Sets a slot from a colour text or pattern number (empty unsets it); a
  // colour removes the slot's pattern and the reverse. False after
  // recording error 343 or 359 with the text.
  bool setcolor(uint16_t slot, DzSlice text);
  bool setpattern(uint16_t slot, DzSlice text);
  // All eight slots from one line each; error 344 (colours) or the first
  // pattern's error.
  bool setcolors(DzSlice text);
  bool setpatterns(DzSlice text);
  // Visible, and so is every group that holds it.
  bool isvisible() const;
  // Moves the object next to the rectangle: horizontal codes 1-5 put its
  // left edge left of, aligned with the left of, centred on, aligned with
  // the right of, or right of the rectangle; vertical codes 6-10 do the
  // same for the top (above ... below). Other codes keep the edge.
  void positionrel(const DzRect &r, uint16_t hcode, uint16_t vcode);
  // The card of that id in the object's stack (none when there is no
  // such card), or for 0 the stack's current card.
  DzCard *getcard(uint32_t cardid);
  // The effective text attributes: the object's own entry of its stack's
  // font table, else the parent's (the default stack's without a parent);
  // "helvetica", 14, plain at the root. The height is the object's own,
  // else size * 4 / 3.
  void getfontattrs(const char *&fontname, uint16_t &height, uint16_t &size,
                    uint16_t &style);
  // The font that draws the object's text, found as its attributes are;
  // none before the root object exists.
  DzFont *getfont();

  // ---- Drawing (objects/objectdraw.cpp) ----
  // The colour (1) or pattern (0, pixmap and origin; the pixmap may be
  // none) that slot draws with on the context: the object's own, else its
  // owners', else the look's default. invert swaps black and white of the
  // defaults; opaquewhite lets an opaque, enabled object answer the
  // context's white for its background. drawn is the object being drawn.
  bool geteffectivecolor(uint16_t slot, bool invert, bool opaquewhite,
                         DzColor &colour, DzDrawable *&pattern, int16_t &x,
                         int16_t &y, DzDrawContext *dc, DzObject *drawn);
  // Sets the context's foreground (or tiled fill) to the slot; hilite
  // draws the background slot as the hilite and swaps top and bottom.
  void setforeground(DzDrawContext *dc, uint16_t slot, bool hilite,
                     bool opaquewhite = false);
  // The shadow of slot 6 along the bottom and right edges (a negative
  // offset: along the top and left).
  void drawshadow(DzDrawContext *dc, const DzRect &r, int16_t offset);
  // count one-pixel outlines in the border colour, each inside the last.
  void drawborder(DzDrawContext *dc, const DzRect &r, uint16_t count);
  // A bevel of the width: kinds 0 and 1 raised, 2 and 3 sunken.
  void draw3dborder(DzDrawContext *dc, const DzRect &r, uint16_t kind,
                    uint16_t width);

  // ---- Message path -------------------------------------------------------
  // Sends a message along the path: front scripts, then this object's
  // handle. changedefault makes the target's stack the default stack and
  // the target Dztarget while it runs; send marks "send" and timers
  // (disabled objects still get it, errors are left to the caller).
  DzExecStatus message(const char *name, DzParameter *params = nullptr,
                       bool changedefault = true, bool send = false);
  // message beyond its fast answer for a message nobody takes.
  DzExecStatus sendmessage(const char *name, DzParameter *params,
                           bool changedefault, bool send);
  // The part of message that walks the path, once the name is not known
  // to have no handler.
  DzExecStatus deliver(const char *name, DzParameter *params,
                       bool changedefault, bool send);
  DzExecStatus messagewithstring(const char *name, DzSlice s);
  DzExecStatus messagewithstrings(const char *name, DzSlice s1, DzSlice s2);
  DzExecStatus messagewithint(const char *name, int32_t n);
  DzExecStatus messagewithints(const char *name, int32_t n1, int32_t n2);
  DzExecStatus messagewithfourints(const char *name, int32_t n1, int32_t n2,
                                   int32_t n3, int32_t n4);
  // Parses the script when needed; false on a parse failure (reported
  // with "scriptParsingError" when report is set).
  bool parsescript(bool report, bool force);
  // Counts the object among those whose script waits to be parsed (a
  // script, no parsed form, no failed parse) when it is one now, or
  // counts it out; after every change of the script or its parsed form.
  void notepending();
  // Whether it counts among them now.
  bool waitsparse() const { return pendingparse; }
  // Reports the gathered errors ("errorDialog", or standard error when
  // there is no user interface) and clears them.
  void senderrors();
  // Runs statements as the body of a handler of this object, with params
  // (not taken over) as its actual parameters; true when they ran to a
  // normal end; status, when asked for, receives how they ended.
  bool doscript(const char *statements, DzParameter *params = nullptr,
                DzExecStatus *status = nullptr);
  // Runs a message that no handler took as a command line of this object:
  // the name, then the message's pieces joined by commas, where a piece
  // the sender wrote (aswritten) stands as written and any other is passed
  // as a value and named by "param(n)", never spliced into the text. Only
  // a one-word name and a line that is one statement run. True when it ran
  // to a normal end.
  bool runcommand(const char *name, DzParameter *params);
  // Evaluates an expression in this object's context: true with the
  // value in vh, else false with "Error parsing expression\n" in it.
  bool eval(const char *expression, DzValueHolder &vh);
  // The messageMessages trace of one handled or unhandled message.
  void reportmessage(uint8_t kind, DzSlice message, bool handled);
  // Runs h of this object's own script: the body of handle once the
  // handler is found (traces, depths, the object's id after an error).
  DzExecStatus runfound(DzHandler *h, uint8_t kind, DzSlice message,
                        DzParameter *params);
  DzExecStatus runpathhandler(DzHandler *h, uint8_t kind, DzSlice message,
                              DzParameter *params);
  void editscript();
  void help();
  // Marks the first node of a front or back script list that refers to
  // this object as removed.
  void removefromscriptlist(DzScriptnode *list);

  // The object's long id ("button id 3 of card id 1002 of stack ..."), as
  // its class's getprop answers it.
  void getlongid(DzValueHolder &vh);
  // The long id by the common rule: type word, id and the parent's long id.
  void getplainlongid(DzValueHolder &vh);

  // ---- Stack-file record (objects/objectrecord.cpp) ----
  // The part of the record every object shares, read after the tag, in
  // the file's version ("2.7"); what was read before a failure stays.
  DzIOStatus load(DzStream *stream, const char *version);
  DzIOStatus save(DzStream *stream);
  // The records of the named custom property sets (tag 24 each); reading
  // stops at the first other tag, which is left in the stream.
  DzIOStatus loadpropsets(DzStream *stream);
  DzIOStatus savepropsets(DzStream *stream);
  // The whole record of the object's class: read after its tag, written
  // with it. The base reads the object part and the property sets, and
  // writes nothing: it fails with the reason in the result.
  virtual DzIOStatus loadrecord(DzStream *stream, const char *version);
  virtual DzIOStatus saverecord(DzStream *stream);

  // ---- Popup menus --------------------------------------------------------
  // Opens a stack as this object's popup menu; false when one is open.
  bool openmenu(DzStack *menustack);

protected:
  // load's parts, in the record's order (objects/objectrecord.cpp).
  void loadfont(DzRecordReader &r, const char *version);
  DzIOStatus loadcolors(DzRecordReader &r);
  DzIOStatus loadpatterns(DzRecordReader &r, const char *version);
  void loadcurrentset(DzRecordReader &r);
  DzIOStatus loadannounced(DzRecordReader &r, uint16_t word,
                           const char *version);

  // The property rows read and write the fields.
  friend struct DzObjectProps;

  // Sends a key message with an optional text parameter; true when a
  // handler ran and did not pass it.
  bool sendkey(const char *message, const char *param);
  // Replaces the name of a colour entry (empty: none).
  void setcolorname(uint16_t index, const std::string &name);

  uint32_t id = 0;
  DzObject *parent = nullptr;
  std::unique_ptr<char[]> name;
  uint32_t flags = F_OBJECT_DEFAULT;
  DzRect rect;
  std::unique_ptr<DzColor[]> colors;                      // ncolors of them
  std::unique_ptr<std::unique_ptr<char[]>[]> colornames;  // ncolors
  std::unique_ptr<uint32_t[]> patternids;                 // npatterns of them
  std::unique_ptr<void *[]>
      patternpixmaps;  // from the pattern cache while open
  std::unique_ptr<char[]> script;
  std::unique_ptr<DzHandlerList> hlist;
  DzPropertySet *props = nullptr;  // custom property sets; first is current
  uint32_t state = 0;
  uint16_t fontindex = 0;
  uint16_t textheight = 0;
  uint16_t colormask = 0;
  uint16_t ncolors = 0;
  uint16_t npatterns = 0;
  uint16_t altid = 0;
  uint8_t hashandlers = 0;
  uint8_t opened = 0;
  uint8_t scriptdepth = 0;
  uint8_t borderwidth = 2;
  int8_t shadowoffset = 4;
  uint8_t ink = 3;  // srcCopy
  uint8_t extraflags = 0;
  uint8_t blendlevel = 100;   // 100 minus blendLevel
  bool pendingparse = false;  // counted among the scripts to parse
  std::unique_ptr<char[]> tooltip;
};

// A node of the front and back script lists.
class DzScriptnode : public DzDLList {
public:
  explicit DzScriptnode(DzObject *obj) : object(obj) {}
  DzObject *object;
  bool removed = false;
};

// Engine globals of the object base and the message path. The front and
// back script lists own their nodes. A reset also installs the message
// path's script services.
#define DZ_OBJECT_GLOBALS(V, O, K)                                             \
  V(DzObject *, Dztarget, nullptr)                                             \
  V(DzStack *, Dzdefaultstack, nullptr)                                        \
  V(bool, Dzdynamicpath, false)                                                \
  V(bool, Dzmessagemessages, false)                                            \
  V(bool, Dzcheckstackdepth, true)                                             \
  K(const char *, Dzstackbase, nullptr)  /* bottom of the machine stack */     \
  V(uint32_t, Dzrecursionlimit, 400000)  /* machine-stack bytes allowed */     \
  V(uint32_t, Dzmaxrecursiondepth, 4000) /* cap on nested handle calls */      \
  V(bool, Dznoui, false)                                                       \
  /* a stack file run without -u found no screen: no user interface, but */    \
  /* errors go to "errorDialog" first, as in a window */                       \
  V(bool, Dznoscreen, false)                                                   \
  V(const char *, Dzcommandname, "dz")                                         \
  V(uint32_t, Dzidlerate, 200) /* milliseconds */                              \
  O(DzScriptnode *, Dzfrontscripts, nullptr, object_freescriptlist)            \
  O(DzScriptnode *, Dzbackscripts, nullptr, object_freescriptlist)             \
  V(DzStack *, Dzmenustack, nullptr)                                           \
  V(uint8_t, Dzmenudepth, 0)                                                   \
  V(DzObject *, Dzmenubutton, nullptr)                                         \
  V(int16_t, Dzlastclickx, 0)                                                  \
  V(int16_t, Dzlastclicky, 0)                                                  \
  V(bool, Dzunloadscripts, true)                                               \
  V(uint16_t, Dzmodifierstate, 0)                                              \
  V(bool, Dzemacskeybindings, false)                                           \
  V(bool, Dzshowinvisibles, false)                                             \
  V(uint16_t, Dztool, T_BROWSE)                                                \
  V(uint16_t, Dzoldtool, T_BROWSE)                                             \
  K(uint32_t, Dzrefgeneration, 1)         /* see object_refsmoved */           \
  K(uint32_t, Dzcontrolsgeneration, 1)    /* see object_controlsmoved */       \
  K(uint32_t, Dzcontrolnamegeneration, 1) /* see object_controlrenamed */      \
  K(uint64_t, Dzpathchanges, 1)           /* see object_pathchanged */
DZ_GLOBALS_DECLARE(object, DZ_OBJECT_GLOBALS)

// Counts a change that may alter the objects a message passes through on
// its way along a path, or which of them has a script to parse: an owner
// set, a control list changed, a group's backgroundBehavior set, a
// script set, an object gone. A call site that found its handler further
// along the path finds it there again while no such change is counted.
inline void object_pathchanged() { Dzpathchanges++; }
// The walk of a message reaches the root (the back scripts, the engine's
// externals): a call site keeps nothing it finds from there on.
void object_pathreachesroot(DzSlice message, DzParameter *params);
inline void DzObject::setparent(DzObject *p) {
  parent = p;
  object_pathchanged();
}

// Counts a change that may alter which control a card's reference finds
// by its id: a control joining or leaving a stack's list, or an id set.
// A card whose references were purged since the last one need not purge
// them again (never 0, the stamp of a card never purged).
// Counts a change of which controls a card holds or of their order, ids
// or groups: every card's control index (objects/controlindex.h) is read
// again on its next use. A control leaving its stack needs none: each card
// purges a reference to it (a change counted) before its next lookup.
inline void object_controlsmoved() {
  if (++Dzcontrolsgeneration == 0)
    Dzcontrolsgeneration = 1;
  object_pathchanged();
}
// A control was named anew (its old name given): the index of the card it
// lies on follows; every other card's index reads names again.
void object_controlrenamed(DzControl *control, const char *oldname);
inline void object_refsmoved() {
  if (++Dzrefgeneration == 0)
    Dzrefgeneration = 1;
  object_pathchanged();
}
inline void DzObject::setid(uint32_t newid) {
  id = newid;
  object_refsmoved();
  object_controlsmoved();
}
extern const char *const Dzhandlerkinds[5];

// Without a user interface: the report of errors nobody caught, on
// standard error. The first line (after the program's name) is the
// caller's kind of error ("Script parsing error") with the line and column
// of the mark below; then the script file and the long name of obj (the
// object whose handler failed), the handler's name and every entry of the
// execution-error and parse-error lists with its code, position and token
// (the word or value that failed); last the line of the script where the
// error is, with a mark under the word at fault (the word that did not
// parse, or the start of what failed to run). The lists are left as they
// are.
void object_reporterrors(const char *kind, DzObject *obj);

// Whether a message or call of that kind and name certainly finds no
// handler anywhere: no parsed script defines the name, no script waits to
// be parsed, no external answers it, the path is not too deep and nobody
// watches the messages. Its path may then be passed by without walking it.
bool object_nohandler(uint8_t kind, DzSlice name);
// The same for one sent along obj's path: also true while only other
// cards' scripts wait to be parsed when obj is a card, as no card lies on
// another card's path.
bool object_pathnohandler(const DzObject *obj, uint8_t kind, DzSlice name);

// Deletes every node of a front or back script list.
void object_freescriptlist(DzScriptnode *&list);

// Offers a message or call to the front scripts in list order (nodes
// marked removed are skipped); the first status other than not handled
// and pass ends the walk. ES_NOT_HANDLED for an empty list.
DzExecStatus util_send_front_scripts(uint8_t kind, DzSlice name,
                                     DzParameter *params);

// Records the bottom of the machine stack for the recursion check; the
// caller's frame (or one above it) is taken as the base.
void object_set_stack_base(const void *base);

// Whether the machine stack in use since the base is beyond recursionLimit
// or half the stack the process has, so that no further handler, parse or
// nested evaluation may start (execution error 2, parse error 2). Always
// false while no base is recorded or the check is off.
bool object_stack_exhausted();

// Half the machine stack the process has, in bytes: the most that nested
// handlers and parses may use, whatever recursionLimit says.
size_t object_stack_ceiling();

#endif
