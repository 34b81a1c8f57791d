// A group: the control that holds other controls (its children, in layer
// order) and, shared by several cards of its stack, serves them as their
// background. Cards refer to it by id; the stack owns it in its control
// list, and the group owns its children.
//
// Here: the children and the lookups that descend into them, the group's
// properties, its stack-file record with the children's records, making a
// group from controls and dissolving one. Drawing and scrolling are in
// objects/groupdraw.cpp.
#ifndef DZ_OBJECTS_GROUP_H
#define DZ_OBJECTS_GROUP_H

#include <cstdint>
#include <string>

#include "objects/control.h"
#include "platform/globaltable.h"

enum class DzFocusDir;  // objects/focuswalk.h

// Group flag bits (the saved flags word).
enum : uint32_t {
  F_GROUP_RADIO_BEHAVIOR = 0x4000,
  F_GROUP_TAB_BEHAVIOR = 0x8000,
  F_GROUP_CANT_DELETE = 0x10000,
  F_GROUP_DONT_SEARCH = 0x20000,
  F_GROUP_SHOW_NAME = 0x40000,
  F_GROUP_MARGINS = 0x80000,  // the record holds the four margins
  F_GROUP_LABEL = 0x200000,   // the record holds the label
  F_GROUP_HSCROLLBAR = 0x400000,
  F_GROUP_VSCROLLBAR = 0x800000,
  F_GROUP_NOT_BACKGROUND = 0x1000000,  // backgroundBehavior is false
  F_GROUP_MINRECT = 0x2000000,         // the record holds the bounding rect
};

// Groups nest at most this deep: a deeper group record is a damaged file,
// and the commands refuse to nest deeper, so that no walk over a group's
// children can exhaust the machine stack.
enum : uint32_t { GROUP_MAX_DEPTH = 1000 };

class DzGroup : public DzControl {
public:
  // A new group: traversalOn and radioBehavior, not a background, no
  // border, not opaque.
  DzGroup();
  // A copy with copies of the children (no ids yet); the source's parent.
  DzGroup(const DzGroup &src);
  // Deletes the children.
  ~DzGroup() override;
  DzGroup &operator=(const DzGroup &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  DzStack *getstack() override;
  // The group and its children open and close together.
  void open() override;
  void close() override;
  // A group moved to another place takes its children along; one whose
  // bottom-right corner stays keeps them where they are.
  void setrect(const DzRect &r) override;
  // cantDelete, or a child running a handler: error 347. Otherwise the
  // control's delete.
  bool del() override;
  void recompute() override;

  // ---- Focus, keys and the pointer (objects/groupevents.cpp) ----
  // The group is one stop of the card's focus walk; inside, the focus
  // goes from child to child (with tabGroupBehavior by the arrow keys).
  void focusin() override;
  bool focusnext(bool start) override;
  bool focusprev(bool start) override;
  void focusout() override;
  bool keydown(const char *string, uint32_t key) override;
  bool keyup(const char *string, uint32_t key) override;
  // The pointer goes on to the child under it (mfocused); with the
  // pointer tool the group itself is edited unless selectGroupedControls
  // lets the press reach the child.
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  void droppress() override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  // Whether a child (at any depth) is the object; it then becomes the
  // child to give the focus back to.
  bool findfocus(DzObject *obj) override;
  // The child holding the control (or the control) takes the focus.
  void setfocus(DzControl *control);
  // A child leaves: the focus references to it are dropped.
  void clearfocus(DzControl *control);
  DzControl *getkfocused() const { return kfocused; }
  DzControl *getmfocused() const { return mfocused; }
  // The child under the pointer as the mouse functions see it: the one
  // hearing the move that may enter it, else mfocused.
  DzControl *getmousechild() const {
    return hearing != nullptr ? hearing : mfocused;
  }

  DzControl *clone(bool attach, uint16_t placement) override;
  // The group counts before its children (depth first).
  DzControl *findnum(uint16_t type, uint32_t &counter) override;
  DzControl *findname(uint16_t type, DzSlice findname) override;
  // Children are searched by alternate id, or for images.
  DzControl *findid(uint16_t type, uint32_t findid, bool alt) override;
  bool count(uint16_t type, DzControl *stop, uint32_t &counter) override;
  void changestack(DzStack *oldstack) override;
  // "newGroup", then "newBackground".
  void newmessage() override;
  void giveids(DzStack *stack) override;
  void copycarddata(uint32_t fromcard, uint32_t tocard, bool move) override;

  bool isbackground() const { return !(flags & F_GROUP_NOT_BACKGROUND); }
  void setbackground(bool on) {
    setflag(!on, F_GROUP_NOT_BACKGROUND);
    object_pathchanged();  // a card's path holds its background groups
  }

  // ---- Children ----
  // The first child (bottom layer), or none.
  DzControl *getcontrols() const { return controls; }
  // The ring becomes the children; the group becomes their owner.
  void setcontrols(DzControl *ring);
  // Gives up the children (the caller owns the ring) and answers them.
  DzControl *takecontrols();
  // Appends a child on top; an open group opens it.
  void appendcontrol(DzControl *control);
  // Inserts a child right after another (none: at the bottom).
  void insertcontrol(DzControl *control, DzControl *after);
  // Takes a child out; an open group closes it; its stack becomes its
  // owner.
  void removecontrol(DzControl *control, bool clearfocus);
  // Levels of groups from this one down to its deepest child group (1 for
  // a group without groups in it).
  uint32_t nesting() const;
  // The number of groups that hold the control, one inside the other.
  static uint32_t depth(const DzControl *control);
  // Whether the control is a child (at any depth).
  bool haschild(const DzControl *control) const;
  // The child a chunk part names: ordinal mode (10-24), id (26) or number
  // or name (27) over the children of the type; none when absent.
  DzControl *getchild(int32_t mode, DzSlice text, uint16_t type);
  void setlayer(uint16_t l) { layer = l; }
  // The group's rect becomes the union of its children's (unless fixed).
  void computeminrect();
  // minrect alone: the union of the visible children's rects with the
  // margins and border (unless fixed), the rect left as it is.
  void fitminrect();
  // Radio behaviour: when the group has it and the child is a radio button
  // hilited on the card (0: the current card), or pressed with the pointer
  // over it, every other child button is unhilited there.
  void radiohilite(uint32_t cardid, DzControl *button);

  // ---- Drawing and scrolling (objects/groupdraw.cpp) ----
  // The background when opaque, the children clipped to the content area,
  // then the border and the label.
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  // The rect less the label's height, the own scrollbars and the border:
  // where the children show.
  DzRect getcontentrect();
  // Scrolls the children by delta (horizontally, else vertically), kept
  // within what they need beyond the view; an open group is redrawn when
  // asked and sent "scrollbarDrag". The message's status, else normal.
  DzExecStatus scroll(bool horizontal, int32_t delta, bool redrawn);

  // ---- Own scrollbars (objects/groupscroll.cpp) ----
  // Gives the group its own horizontal or vertical scrollbar (a copy of
  // the scrollbar template) or takes it away; an open group lays out.
  void setscrollbar(bool vertical, bool on);
  DzControl *getscrollbar(bool vertical) const {
    return vertical ? vscrollbar : hscrollbar;
  }
  // Places the scrollbars along the bottom and right edges inside the
  // border, then resets their values.
  void setsbrects();
  // The scroll offsets from where the children lie in the view, and the
  // scrollbars' ranges from what the children need (only the thumbs when
  // thumbonly).
  void resetscrollbars(bool thumbonly);
  // Scrolls the children to the scrollbars' thumbs.
  void readscrollbars() override;
  // The scroll offsets from where the children lie in the view, the
  // scrollbars left as they are.
  void offsetsfromchildren();
  // A new scrollbarWidth: stored and laid out when it differs.
  void setscrollbarwidth(uint16_t width);

  // Makes this group from a ring of controls under a new owner (a card or
  // a group): a new id in the owner's stack, the children, the bounds,
  // placed on the owner with its new-object messages; on a card it goes
  // to the layer it had (the top for a new group).
  void makegroup(DzControl *ring, DzObject *owner);

  // The record after its tag 5: the object part, the label, margins and
  // bounding rect its flags announce, the property sets, and the child
  // records up to the end tag 6. A tag that no child class reads ends the
  // group: the stream steps back to it.
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  // Tag 5, the fields above, each child's record and the end tag.
  DzIOStatus saverecord(DzStream *stream) override;

private:
  friend struct DzGroupProps;

  void shiftchildren(int16_t dx, int16_t dy);
  DzRect scrollview();
  // focusnext and focusprev: the focus walks the children one way.
  bool focusstep(DzFocusDir dir, bool start);
  // What the group's own scrollbars take of its looks (adoptscrollbar).
  static constexpr uint32_t SB_LOOKS = F_3D | F_DISABLED;
  // The label shown (the label, else the name) when showName is set.
  const char *shownlabel(size_t &length) const;
  // The border and the label set into its top edge.
  void drawframe(DzDrawContext *dc);

  DzControl *controls = nullptr;     // owned ring, layer order
  DzControl *kfocused = nullptr;     // the child with keyboard focus
  DzControl *oldkfocused = nullptr;  // gets the focus back next time
  DzControl *newkfocused = nullptr;  // takes it while a key is passed on
  DzControl *mfocused = nullptr;     // the child under the pointer
  DzControl *hearing = nullptr;      // the child running mousemove
  bool mousedownchild = false;       // the button is down in mfocused
  // Read from a file, not yet opened: the file keeps where the children
  // lie, not the offsets, which the first opening finds again.
  bool offsetsunknown = false;
  std::string label;
  DzRect minrect;
  uint16_t layer = 0xffff;  // its layer on the card, kept by ungroup
  int32_t hscroll = 0;
  int32_t vscroll = 0;
  uint16_t scrollbarwidth = 20;
  DzControl *hscrollbar = nullptr;  // owned, kept out of the children
  DzControl *vscrollbar = nullptr;  // owned, kept out of the children
};

// Whether the control, or any control inside it when it is a group, is
// running a handler (such a control must not be deleted).
bool group_controlrunning(DzControl *c);

// Registers the group's kind row (objects/controlkinds.h): the core's own
// control kind. Called by objects_register.
void group_register();
// The group's property rows (objects/groupprops.cpp), chained to the
// control's; its kind row hands them to the dispatcher.
const DzPropLink *group_proplink();
// The template every new group and background is copied from (the
// registry's template of the group kind); none before group_register.
DzGroup *group_template();

// The groups that ungroup dissolved, newest first (group takes them back).
void group_freelist(DzGroup *&list);
#define DZ_GROUP_GLOBALS(V, O, K)                                              \
  O(DzGroup *, Dzungroupedgroups, nullptr, group_freelist)
DZ_GLOBALS_DECLARE(group, DZ_GROUP_GLOBALS)

#endif
