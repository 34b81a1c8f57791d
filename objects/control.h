// The base class of everything that sits on a card or inside a group:
// groups, buttons, fields, images, graphics, scrollbars, players, EPS
// objects, colour palettes and magnifiers.
//
// It adds the last pointer position, the four text margins and the
// operations every control answers: lookups by number, name and id that
// descend into groups, counting in layer order, copying, placing a new
// control on its card or group, and leaving its owner when deleted.
// Each control class draws itself (draw); pointer editing belongs to the
// control classes.
#ifndef DZ_OBJECTS_CONTROL_H
#define DZ_OBJECTS_CONTROL_H

#include <cstdint>

#include "objects/object.h"
#include "platform/globaltable.h"

class DzCard;
class DzGroup;

// Placements of DzControl::attach.
enum : uint16_t {
  PLACE_AS_IS = 0,
  PLACE_CENTER = 3,  // centred on the card when not placed yet
  PLACE_DUPLICATE = 11,
};

enum : int16_t { CONTROL_DEFAULT_MARGIN = 4 };

// Execution error of refused deletions (controls, groups, cards).
enum : uint16_t { EE_OBJECT_CANT_DELETE = 347 };

// Control state bits (the object's state word; the object's own are in
// objects/object.h).
enum : uint32_t {
  CS_CREATE = 0x4,        // being drawn out with an object tool
  CS_MFOCUSED = 0x20,     // the mouse button went down in the control
  CS_SIZE = 0xf00,        // one of the resize edges is dragged
  CS_HSB_TRACK = 0x4000,  // its own horizontal scrollbar tracks the mouse
  CS_VSB_TRACK = 0x8000,  // its own vertical scrollbar tracks the mouse
  CS_GRAB = 0x40000000,   // follows the mouse (the grab command)
};

// The side of a selection handle, and the smallest size a resize leaves.
enum : int16_t { HANDLE_SIZE = 8, MIN_CONTROL_SIZE = 8 };

// Whether the tool draws out a new control (a kind's row names its tool).
bool control_isobjecttool(uint16_t tool);

class DzControl : public DzObject {
public:
  // A new control: not placed yet (x and y -1), 128 by 32, margins 4.
  DzControl();
  // The object part and the margins of the source; no id, the source's
  // parent, not open.
  DzControl(const DzControl &src);
  ~DzControl() override;
  DzControl &operator=(const DzControl &) = delete;

  DzControl *nextcontrol() const { return static_cast<DzControl *>(getnext()); }

  // Opening a closed control clears its transient state bits.
  void open() override;
  // Forgets being the control under the pointer.
  void close() override;

  // ---- Focus, keys and the pointer (objects/controlevents.cpp) ----
  // Keyboard focus (with traversalOn): the focus bit, the Motif focus
  // border and "focusIn"; focusout undoes it with "focusOut".
  void focusin() override;
  void focusout() override;
  // The object's key messages; Return, Enter and space then send
  // "mouseUp" 1.
  bool keydown(const char *string, uint32_t key) override;
  // The pointer moved: the grabbed control follows it, a pointer-tool drag
  // moves the selection or resizes, else "mouseMove" (or "dragMove") when
  // the pointer is over the control or the button went down in it. True
  // when the control has the mouse.
  bool mousemove(int16_t x, int16_t y) override;
  // For the control under the pointer: "mouseRelease" while the button
  // that went down in it is held, else "mouseLeave".
  void mouseleave() override;
  // The press every control kind shares unless it overrides them: with
  // the browse tool "mouseDown" and, at the release, "mouseUp" over the
  // control or "mouseRelease" off it; with the pointer or an object tool
  // the editing of editmousedown and editmouseup; with help, help at the
  // release. Other buttons send the messages with their number. False
  // when the button is already down in the control or the tool has no
  // use for it.
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  // A drag took the press: the control lets it go and hears no release.
  virtual void droppress();
  // "idle": "mouseWithin", "mouseStillDown" and "idle" for the handlers
  // the script has, queued again while a send succeeds.
  void timer(const char *message, DzParameter *params) override;
  // The width of the Motif focus border while focused, else 0.
  uint16_t focusborder() override;
  // The pointer entered the control: "mouseEnter" (or "dragEnter"), the
  // idle chain for "mouseWithin", its tooltip; it becomes Dzmousecontrol.
  void enter();
  // Run on Dzmousecontrol: "mouseLeave" (or "dragLeave"); then none is
  // under the pointer.
  void leave();
  // Whether the object is this control (a group also looks in its
  // children).
  virtual bool findfocus(DzObject *obj);
  // Whether the control shows (or invisibles show) and its rect overlaps
  // r with some area.
  virtual bool within(const DzRect &r);
  // The tool that applies to the control.
  uint16_t gettool();

  // ---- Hooks of the control kinds (the base does nothing) ----
  // A button's acceleratorKey joins or leaves its stack's table.
  virtual void addaccelerators(DzStack *stack);
  virtual void deleteaccelerators(DzStack *stack);
  // Mirrors the control when a resize drags an edge across the opposite
  // one (graphics mirror their points).
  virtual void fliphorizontal();
  virtual void flipvertical();
  // Pressed from the keyboard (the default button's Return, a mnemonic):
  // a button clicks; other kinds do nothing.
  virtual void activate(bool mnemonic, uint32_t key) {}

  // ---- Editing with the pointer tool (objects/controledit.cpp) ----
  // The eight selection handles, row by row without the centre.
  void sizerects(DzRect rects[8]);
  // Draws the handles of a selected control.
  void drawselected(DzDrawContext *dc);
  // The keyboard-focus border: width frames in the focus colour inside r
  // (none under the Windows 95 look or with showFocusBorder off).
  void drawfocus(DzDrawContext *dc, const DzRect &r, uint16_t width);
  // The resize bits of the handle under (mx, my), 0 for none; sets
  // Dzgraboffset.
  uint16_t sizehandle();
  // One step of a resize to the mouse position.
  void dragresize(int16_t x, int16_t y);
  // The pointer tool's press ("mouseDown", then select, start a move or
  // a resize) and release ("moveControl", the new-object messages or
  // "resizeControl", then "mouseUp"; its status is the result).
  void editmousedown(bool realpress);
  DzExecStatus editmouseup();
  // Starts drawing out a new control at the mouse position.
  void startcreate(int16_t x, int16_t y);
  bool ismovable() const { return !(flags & F_LOCK_LOCATION); }
  // The grab command (while the button is down in the control) and the
  // release after it.
  void grab();
  void ungrab(uint16_t which);
  // Adds the area to the dirty area of the control's stack when forced, or
  // when the control is open and visible (objects/controldraw.cpp).
  void redrawrect(const DzRect &r, bool force) override;
  // Takes the rect; the group that holds the control fits itself again.
  void setrect(const DzRect &r) override;
  // Its kind's property rows (objects/controlkinds.h), else the control's
  // (margins, layer, toolTip) and the object's.
  const DzPropLink *propchain() const override;
  // Leaves the owner after the delete message: false after error 347 when
  // it has no owner, runs a handler, or its stack cannot be modified. The
  // caller keeps or frees the control.
  bool del() override;
  // The clipboard and undo (objects/objectclipboard.cpp): cut deletes the
  // control and puts it on the clipboard; copy puts a copy there; paste,
  // run on the clipboard's control, places a copy on the default stack's
  // current card (the cut control's own id the first time, in its own
  // stack); undo reverses a move (UK_MOVE), resize (UK_SIZE), deletion
  // (UK_DELETE: back at its layer) or undeletion.
  bool cut(bool home) override;
  void copy(bool home) override;
  DzObject *paste() override;
  void undo(DzUndostate *state) override;

  // ---- Operations every control class answers ----
  // Draws the part of the control inside dirty, already the context's
  // clip; each class draws itself (the base prints an error).
  virtual void draw(DzDrawContext *dc, const DzRect &dirty);
  // Draws an open, visible control clipped to its part of dirty, with
  // full opacity and the copy ink.
  void drawinto(DzDrawContext *dc, const DzRect &dirty);
  // A copy of the control's own class (the base prints an error and
  // answers none); with attach it is placed by attach(placement).
  virtual DzControl *clone(bool attach, uint16_t placement);
  // Depth-first numbering: the control when the type matches (or is 46,
  // any control) and counter is 0, else counts counter down; none.
  virtual DzControl *findnum(uint16_t type, uint32_t &counter);
  virtual DzControl *findname(uint16_t type, DzSlice findname);
  virtual DzControl *findid(uint16_t type, uint32_t findid, bool alt);
  // Counts the controls of the type up to stop; true when stop was met.
  virtual bool count(uint16_t type, DzControl *stop, uint32_t &counter);
  // The control moved from another stack: its own font entry joins the
  // new stack's table.
  virtual void changestack(DzStack *oldstack);
  // The new-object message ("new" and the type word).
  virtual void newmessage();
  // Gives the control (and a group's children) a new id from the stack
  // where it has none.
  virtual void giveids(DzStack *stack);
  // A button's hilite on a card (0: the current card): 0 false, 1 true, 2
  // mixed; a control without a hilite answers 0 and ignores a setting.
  virtual uint8_t gethilite(uint32_t cardid) { return 0; }
  virtual void sethilite(uint32_t cardid, uint8_t value) {}
  // A button's radio family (0: none); 0 for every other control.
  virtual uint16_t getfamily() const { return 0; }
  // A copied card's share of the control: what the control keeps for one
  // card (a field's text) becomes another card's too, or only the other
  // card's with move. Nothing when it keeps nothing for the first card;
  // nothing in the base.
  virtual void copycarddata(uint32_t fromcard, uint32_t tocard, bool move) {}
  // Reads the thumbs of the control's own scrollbars back after one of
  // them stepped or was dragged (fields and groups scroll to them);
  // nothing in the base.
  virtual void readscrollbars() {}

  // ---- Own scrollbars (objects/controlscroll.cpp) ----
  // A scrollbar's thumb as the control that owns it sets and reads it, in
  // the owner's pixels: scroll offset, visible size, line step and the end
  // of the content. The scrollbar kind answers; other controls ignore them.
  virtual void setthumb(double pos, double size, double line, double end) {}
  virtual void movethumb(double pos) {}
  virtual double thumbposition() const { return 0; }
  // A scrollbar's border width as its owner lays it out: the scrollbar
  // keeps its outer extent along its thickness centred. Nothing in the base.
  virtual void setbarborder(uint8_t w) {}
  // The mouse over the control's own scrollbars (either may be none): a
  // scrollbar under the pointer, or the one tracking a press, takes the
  // move, press or release; true when one did. A press marks the
  // scrollbar with CS_HSB_TRACK or CS_VSB_TRACK until its release, and
  // the control reads the thumbs back after each.
  bool sbmousemove(int16_t x, int16_t y, DzControl *hbar, DzControl *vbar);
  bool sbmousedown(uint16_t which, DzControl *hbar, DzControl *vbar);
  bool sbmouseup(uint16_t which, DzControl *hbar, DzControl *vbar);
  bool sbdoubledown(uint16_t which, DzControl *hbar, DzControl *vbar);
  bool sbdoubleup(uint16_t which, DzControl *hbar, DzControl *vbar);

  // Places a new or copied control on its owner (a card, else the group
  // it belongs to): an id when it has none, the stack's control list and
  // the card, or the group's children; then newmessage.
  void attach(uint16_t placement);
  // Whether the type code is that of a control (45 group .. 56 field).
  static bool iscontroltype(uint16_t type) { return type >= 45 && type <= 56; }
  // The object as a control, or none when it is no control.
  static DzControl *ascontrol(DzObject *obj) {
    return obj != nullptr && iscontroltype(obj->gettype())
               ? static_cast<DzControl *>(obj)
               : nullptr;
  }
  // The group the control lies in, or none when its owner is no group.
  DzGroup *getgroup() const;
  // The card the control is on (through its groups): its owner card, else
  // the current card of its stack.
  DzCard *getownercard();

  int16_t getmargin(int i) const { return margins[i]; }

protected:
  friend struct DzControlProps;

  // Whether the margins differ from the default.
  bool hasmargins() const;
  // The control owns the scrollbar (none: nothing): the control is its
  // parent, its messages are blocked, it takes no focus, and it follows
  // the control's flags among looks (F_3D, F_OPAQUE, F_DISABLED).
  void adoptscrollbar(DzControl *bar, uint32_t looks);
  // The press (or double press) and release of the own scrollbars.
  bool sbpress(uint16_t which, DzControl *hbar, DzControl *vbar, bool twice);
  bool sbrelease(uint16_t which, DzControl *hbar, DzControl *vbar, bool twice);

  int16_t mx = 0;
  int16_t my = 0;
  int16_t margins[4] = {CONTROL_DEFAULT_MARGIN, CONTROL_DEFAULT_MARGIN,
                        CONTROL_DEFAULT_MARGIN,
                        CONTROL_DEFAULT_MARGIN};  // left, right, top, bottom
};

// The control under the pointer (it got "mouseEnter").
inline bool dz_global_equal(const DzPoint &a, const DzPoint &b) {
  return a.x == b.x && a.y == b.y;
}

// Dzgraboffset: the offset of the mouse from the dragged edge (resize) or
// from the control's corner (grab).
#define DZ_CONTROL_GLOBALS(V, O, K)                                            \
  V(DzControl *, Dzmousecontrol, nullptr)                                      \
  V(int16_t, Dzduplicateoffset, 32)                                            \
  V(DzPoint, Dzgraboffset, DzPoint())
DZ_GLOBALS_DECLARE(control, DZ_CONTROL_GLOBALS)

#endif
