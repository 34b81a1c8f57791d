// The undo list: the records the last editing action left, one per object
// it changed. Undoing asks each recorded object to reverse its change; a
// new action, clearing the selection and clearing the clipboard empty it.
// What a record holds beyond its kind belongs to the object that wrote it.
#ifndef DZ_OBJECTS_UNDO_H
#define DZ_OBJECTS_UNDO_H

#include <cstdint>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzObject;

// Kinds of saved state that the object model writes.
enum : int32_t {
  UK_MOVE = 0,        // dx, dy: a move by the selection's drag
  UK_SIZE = 1,        // rect: the control's rect before a resize
  UK_DELETE = 2,      // layer: the record owns the deleted control
  UK_UNDELETE = 3,    // a deleted control that undo brought back
  UK_TEXT_FIRST = 4,  // 4-6: text editing in fields (saved paragraphs)
  UK_TEXT_LAST = 6,
};

// One saved state: the kind and the fields the kinds use.
struct DzUndostate {
  int32_t kind = 0;
  int16_t dx = 0, dy = 0;
  uint16_t layer = 0;
  uint32_t ownerid = 0;  // UK_DELETE: the group the control lay in, or 0
  DzRect rect;
  // Fields' own numbers and the ring of saved paragraphs (owned; kinds 4-6).
  uint32_t start = 0, end = 0, length = 0;
  DzRing *paragraphs = nullptr;
};

// A record: the object (owned only for UK_DELETE) and its saved state.
class DzUndonode : public DzDLList {
public:
  DzUndonode(DzObject *o, DzUndostate *s) : object(o), state(s) {}
  // The object frees what only it knows of first; then a deleted control
  // kept here, the saved paragraphs and the state go.
  ~DzUndonode() override;
  DzUndonode *nextnode() const { return static_cast<DzUndonode *>(getnext()); }

  DzObject *object;
  DzUndostate *state;
};

class DzUndolist {
public:
  // Appends a record (the state is taken over) and sends "undoChanged" to
  // the object.
  void savestate(DzObject *object, DzUndostate *state);
  // Deletes every record.
  void freestate();
  // Deletes the first record of the object (it is being destroyed).
  void freeobject(DzObject *object);
  // The object and the state of the first record, or none.
  DzObject *getobject() const;
  DzUndostate *getstate() const;
  // Every recorded object undoes its change, in list order; the records
  // stay. False when there is nothing to undo.
  bool undo();
  bool isempty() const { return nodes == nullptr; }
  bool operator==(const DzUndolist &o) const { return nodes == o.nodes; }

private:
  DzUndonode *nodes = nullptr;
};

// The release rule of the engine's undo list: freestate() with messages
// locked.
void undo_release(DzUndolist &list);

// The engine's one undo list. It lives for the whole process; a reset
// empties it before any object is freed.
#define DZ_UNDO_GLOBALS(V, O, K)                                               \
  O(DzUndolist, Dzundolist, DzUndolist(), undo_release)
DZ_GLOBALS_DECLARE(undo, DZ_UNDO_GLOBALS)

#endif
