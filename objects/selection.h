// The selection: the objects selected for editing with the pointer tool,
// in the order they were selected. Membership and each object's selected
// state go together; the objects hear "selectedObjectChanged" as they
// join or leave. The selection is copied, cut and deleted as a whole.
#ifndef DZ_OBJECTS_SELECTION_H
#define DZ_OBJECTS_SELECTION_H

#include <cstdint>

#include "interpreter/dllist.h"
#include "platform/globaltable.h"

class DzCard;
class DzObject;
class DzValueHolder;

// A selected object (not owned) and the pointer's offset from its
// top-left corner when a drag began. Making a node selects the object;
// deleting it deselects the object unless the object was set to none.
class DzSelnode : public DzDLList {
public:
  explicit DzSelnode(DzObject *o);
  ~DzSelnode() override;
  DzSelnode *nextnode() const { return static_cast<DzSelnode *>(getnext()); }

  DzObject *object;
  int16_t dx = 0, dy = 0;
};

class DzSellist {
public:
  // The first selected object (none when empty); sets the cursor.
  DzObject *getfirst();
  // The next object after the cursor, moving it; none at the end.
  DzObject *getnext();
  // The long id of every selected object, one per line in list order.
  void getids(DzValueHolder &vh);
  // Unless locked: deselects everything and empties the undo list; with
  // send, "selectedObjectChanged" goes to the last object removed.
  void clear(bool send);
  // Moves the object's node to the head (nothing when not selected).
  void top(DzObject *object);
  // clear without a message, then add.
  void replace(DzObject *object);
  // Selects the object: a selection of another stack, or one that begins
  // with a stack, clip or card, is replaced; otherwise the object joins.
  void add(DzObject *object);
  // Deselects the object with "selectedObjectChanged" to it.
  void remove(DzObject *object);
  // Takes the object out without a message (it is being destroyed).
  void forget(DzObject *object);
  bool isselected(const DzObject *object) const;
  bool isempty() const { return nodes == nullptr; }
  // Orders the nodes by the layer of their objects on the card of the
  // first selected object.
  void sort();
  // Clears the clipboard and puts a copy of every selected object on it.
  // False (with the reason in the result) at the first object of a
  // password-protected stack; what was copied stays.
  bool copy();
  // Clears the clipboard and moves the selected objects to it; a
  // password-protected stack's object stops the cut with the reason in
  // the result (false). "selectedObjectChanged" goes to the stack.
  bool cut();
  // Groups the selected controls, which must share their owner (else the
  // result says so): a group that ungroup dissolved in their stack, or a
  // new one, holds them and becomes the selection.
  void group();
  // Deletes the selected controls, each kept in an undo record with its
  // layer; other objects are only deselected. False when empty.
  bool del();
  // The drag of the selection with the pointer: the start point and every
  // node's offset; endmove leaves undo records of the move and answers
  // whether the objects moved.
  void startmove(int16_t x, int16_t y, bool duplicate);
  // One step of the drag: every movable object goes to the pointer less
  // its offset, the first one's corner snapped to the grid and the others
  // moved by the same amount.
  void continuemove(int16_t x, int16_t y);
  bool endmove();
  // Redraws the current card of the first object's stack.
  void redraw();
  // While locked (during a paste) clear does nothing.
  void setlocked(bool on) { locked = on; }
  // Lets every object go without a message and unlocks: the reset of the
  // engine's selection (the undo list is reset on its own).
  void release();
  bool operator==(const DzSellist &o) const {
    return nodes == o.nodes && cursor == o.cursor && startx == o.startx &&
           starty == o.starty && locked == o.locked && duplicate == o.duplicate;
  }

  // The position of the control among all controls of the card (1 =
  // bottom), or 0 when the card does not hold it.
  static uint16_t layerof(DzCard *card, DzObject *control);

private:
  DzSelnode *nodes = nullptr;
  DzSelnode *cursor = nullptr;
  int16_t startx = 0, starty = 0;
  bool locked = false;
  bool duplicate = false;
};

// The release rule of the engine's selection: release() with messages
// locked.
void selection_release(DzSellist &selection);

// The engine's one selection. It lives for the whole process; a reset
// empties it before any object is freed.
#define DZ_SELECTION_GLOBALS(V, O, K)                                          \
  O(DzSellist, Dzselected, DzSellist(), selection_release)
DZ_GLOBALS_DECLARE(selection, DZ_SELECTION_GLOBALS)

#endif
