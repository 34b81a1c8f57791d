/*
 * Keeps the ring of objects selected for editing and copies, cuts, deletes, drags and groups them
 * as a whole. A node selects its object when made and deselects it when deleted, so changing the
 * selection comes down to linking and deleting nodes. A drag runs startmove, then continuemove for
 * each step, then endmove; the later calls rely on the offsets and start corner saved by the
 * first. Deleting and moving leave records in Dzundolist, emptied just before, while copying and
 * cutting fill Dzclipboarddata.
 */
#include "objects/selection.h"

#include <algorithm>
#include <vector>

#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/control.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "objects/undo.h"

DZ_GLOBALS_DEFINE(selection, DZ_SELECTION_GLOBALS, nullptr)

void selection_release(DzSellist &selection) {
  // The former setting is put back afterwards, so a caller that had already locked messages keeps
  // its lock.
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  selection.release();
  Dzlockmessages = oldlock;
}

namespace {

const char lockedstack[] = "can't cut object (stack is password protected)";

// Password-protected and its passkey not given.
bool islocked(DzObject *object) {
  DzStack *stack = object->getstack();
  return stack != nullptr && stack->haspassword() && !stack->isunlocked();
}

// Relies on the order of the CT_ constants: every type numbered above CT_CARD counts as a control.
bool iscontrol(const DzObject *object) { return object->gettype() > CT_CARD; }

// The card a control lies on: its nearest card owner, else its stack's
// current card.
DzCard *cardof(DzObject *object) {
  // The walk starts at the object itself, so a card yields itself.
  for (DzObject *p = object; p != nullptr; p = p->getparent())
    if (p->gettype() == CT_CARD)
      return static_cast<DzCard *>(p);
  DzStack *stack = object->getstack();
  return stack != nullptr ? stack->getcurcard() : nullptr;
}

void changed(DzObject *object) {
  object->message(nt_message(MN_SELECTED_OBJECT_CHANGED));
}

}  // namespace

// ---- Nodes ---------------------------------------------------------------

DzSelnode::DzSelnode(DzObject *o) : object(o) { object->select(); }

DzSelnode::~DzSelnode() {
  // del sets the object to none once an undo record has taken it over; such a node must not touch
  // it.
  if (object != nullptr)
    object->deselect();
}

// ---- Queries -------------------------------------------------------------

DzObject *DzSellist::getfirst() {
  cursor = nodes;
  return nodes != nullptr ? nodes->object : nullptr;
}

DzObject *DzSellist::getnext() {
  if (cursor == nullptr)
    return nullptr;
  cursor = cursor->nextnode();
  // The list is a ring, so coming back to the head means the end. The cursor is then dropped, and
  // further calls give none until getfirst sets it again.
  if (cursor == nodes) {
    cursor = nullptr;
    return nullptr;
  }
  return cursor->object;
}

void DzSellist::getids(DzValueHolder &vh) {
  std::string out;
  if (nodes != nullptr) {
    DzSelnode *node = nodes;
    do {
      DzValueHolder id;
      id.copycontext(vh);
      node->object->getlongid(id);
      // The separator goes before every id but the first, so the text has no trailing newline.
      if (node != nodes)
        out += '\n';
      if (id.state == VS_NUMBER)
        id.numbertostring();
      if (id.text.ptr != nullptr)
        out.append(id.text.ptr, id.text.len);
      node = node->nextnode();
    } while (node != nodes);
  }
  vh.copystring(out.data(), (uint32_t)out.size());
}

bool DzSellist::isselected(const DzObject *object) const {
  if (nodes == nullptr)
    return false;
  const DzSelnode *node = nodes;
  do {
    if (node->object == object)
      return true;
    node = node->nextnode();
  } while (node != nodes);
  return false;
}

// The card's count gives the position. An object that is no control gives 0, and a position above
// 65535 is held at 65535 so that it cannot wrap round to a low layer.
uint16_t DzSellist::layerof(DzCard *card, DzObject *control) {
  DzControl *c = DzControl::ascontrol(control);
  uint32_t n = 0;
  if (card == nullptr || c == nullptr || !card->count(CT_LAYER, 0, c, n))
    return 0;
  return (uint16_t)(n > 0xffff ? 0xffff : n);
}

// ---- Changes -------------------------------------------------------------

void DzSellist::clear(bool send) {
  if (locked)
    return;
  // Nodes leave from the head, so this ends up as the object at the tail. It gets its message only
  // after the ring and the undo list are empty.
  DzObject *last = nullptr;
  while (nodes != nullptr) {
    DzSelnode *node = nodes->remove(nodes);
    last = node->object;
    delete node;
  }
  cursor = nullptr;
  Dzundolist.freestate();
  if (send && last != nullptr)
    changed(last);
}

void DzSellist::release() {
  while (nodes != nullptr)
    delete nodes->remove(nodes);
  cursor = nullptr;
  locked = false;
  duplicate = false;
  startx = starty = 0;
}

void DzSellist::top(DzObject *object) {
  if (nodes == nullptr)
    return;
  DzSelnode *node = nodes;
  do {
    if (node->object == object) {
      node->movetofront(nodes);
      return;
    }
    node = node->nextnode();
  } while (node != nodes);
}

// While the list is locked clear does nothing, so the object then joins the present selection
// instead of replacing it.
void DzSellist::replace(DzObject *object) {
  clear(false);
  add(object);
}

void DzSellist::add(DzObject *object) {
  if (object == nullptr || isselected(object))
    return;  // a second node would delete the object twice
  if (nodes != nullptr) {
    // Only the head is checked: it stands for the stack and the kind of the whole selection.
    DzObject *first = nodes->object;
    if (first->getstack() != object->getstack() || !iscontrol(first))
      clear(false);
  }
  DzSelnode *node = new DzSelnode(object);
  node->appendto(nodes);
  changed(object);
}

// The object's node taken out of the ring (the cursor leaves it), not
// yet deleted; none when the object is not selected.
static DzSelnode *unlinknode(DzSelnode *&nodes, DzSelnode *&cursor,
                             DzObject *object) {
  if (nodes == nullptr)
    return nullptr;
  DzSelnode *node = nodes;
  do {
    if (node->object == object) {
      if (cursor == node)
        cursor = nullptr;
      node->remove(nodes);
      return node;
    }
    node = node->nextnode();
  } while (node != nodes);
  return nullptr;
}

// The message goes while the object is still marked selected: deleting the
// node deselects it.
void DzSellist::remove(DzObject *object) {
  // The node is out of the ring before the message goes, so isselected already answers false while
  // the object handles it.
  if (DzSelnode *node = unlinknode(nodes, cursor, object)) {
    changed(object);
    delete node;
  }
}

void DzSellist::forget(DzObject *object) {
  // Deleting the node still calls deselect on the object, so this must run while the object can
  // take that call. When it was not selected, deleting none does nothing.
  delete unlinknode(nodes, cursor, object);
}

void DzSellist::sort() {
  if (nodes == nullptr || nodes->getnext() == nodes)
    return;
  // The card is found before the ring is taken apart, since it depends on the first selected
  // object.
  DzCard *card = cardof(nodes->object);
  std::vector<std::pair<uint16_t, DzSelnode *>> keyed;
  while (nodes != nullptr) {
    DzSelnode *node = nodes->remove(nodes);
    keyed.emplace_back(layerof(card, node->object), node);
  }
  // A stable sort keeps the order of selection among equal layers. Objects not on the card have
  // layer 0 and come first: layers 5, 0, 2 become 0, 2, 5.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<uint16_t, DzSelnode *> &a,
                      const std::pair<uint16_t, DzSelnode *> &b) {
                     return a.first < b.first;
                   });
  for (auto &k : keyed)
    k.second->appendto(nodes);
  cursor = nullptr;
}

// ---- Editing -------------------------------------------------------------

bool DzSellist::copy() {
  Dzclipboarddata.clear();
  if (nodes == nullptr)
    return true;
  // The ring may change while objects copy themselves: walk a snapshot.
  std::vector<DzObject *> objects;
  DzSelnode *node = nodes;
  do {
    objects.push_back(node->object);
    node = node->nextnode();
  } while (node != nodes);
  for (DzObject *object : objects) {
    if (islocked(object)) {
      handlerlist_setresult(lockedstack);
      return false;
    }
    object->copy(false);
  }
  return true;
}

bool DzSellist::cut() {
  Dzclipboarddata.clear();
  if (nodes == nullptr)
    return true;
  // Fetched up front because the ring is empty by the time the message to the stack is due.
  DzStack *stack = nodes->object->getstack();
  bool ok = true;
  while (nodes != nullptr) {
    DzSelnode *node = nodes->remove(nodes);
    DzObject *object = node->object;
    // The refused object has already left the ring and is deselected below. Those after it stay
    // selected, and those cut before it stay on the clipboard.
    if (islocked(object)) {
      handlerlist_setresult(lockedstack);
      delete node;
      ok = false;
      break;
    }
    delete node;  // deselects before the object moves to the clipboard
    object->cut(false);
  }
  cursor = nullptr;
  if (stack != nullptr)
    changed(stack);
  return ok;
}

bool DzSellist::del() {
  // The old undo records go even when nothing is selected, so that afterwards the list holds
  // records of this deletion alone.
  Dzundolist.freestate();
  if (nodes == nullptr)
    return false;
  DzStack *stack = nodes->object->getstack();
  // Every layer is taken before the first control goes, so that undo puts
  // each back where it was, whatever the order of the records.
  std::vector<uint16_t> layers;
  DzSelnode *n = nodes;
  do {
    // With controls on layers 3 and 4, deleting the first would make the second count as 3; taken
    // here, it keeps 4.
    layers.push_back(
        iscontrol(n->object) ? layerof(cardof(n->object), n->object) : 0);
    n = n->nextnode();
  } while (n != nodes);
  size_t i = 0;
  while (nodes != nullptr) {
    DzSelnode *node = nodes->remove(nodes);
    DzObject *object = node->object;
    // Nodes leave from the head in the order the layers were gathered, so i picks the layer of
    // this node.
    uint16_t layer = i < layers.size() ? layers[i] : 0;
    i++;
    if (iscontrol(object)) {
      DzObject *owner = object->getparent();
      // Only a group is noted as owner; 0 stands for a control that lay directly on a card.
      uint32_t ownerid = owner != nullptr && owner->gettype() == CT_GROUP
                             ? owner->getid()
                             : 0;
      // A control that refuses deletion gets no record; deleting its node below just deselects it.
      if (object->del()) {
        DzUndostate *state = new DzUndostate;
        state->kind = UK_DELETE;
        state->layer = layer;
        state->ownerid = ownerid;
        object->deselect();
        node->object = nullptr;  // the record owns the control now
        Dzundolist.savestate(object, state);
      }
    }
    delete node;
  }
  cursor = nullptr;
  if (stack != nullptr)
    changed(stack);
  return true;
}

// ---- Dragging ------------------------------------------------------------

void DzSellist::startmove(int16_t x, int16_t y, bool dup) {
  duplicate = dup;
  if (nodes == nullptr)
    return;
  // The first object's corner is the reference from which endmove measures the whole drag.
  startx = nodes->object->getrect().x;
  starty = nodes->object->getrect().y;
  DzSelnode *node = nodes;
  do {
    node->dx = (int16_t)(x - node->object->getrect().x);
    node->dy = (int16_t)(y - node->object->getrect().y);
    node = node->nextnode();
  } while (node != nodes);
}

void DzSellist::continuemove(int16_t x, int16_t y) {
  if (nodes == nullptr)
    return;
  DzRect area = nodes->object->getrect();
  // Say the first corner was at 100 and the second at 150 when the pointer went down at 110,
  // giving offsets 10 and -40. With the pointer at 123 the first wants 113; if that snaps to 112,
  // x becomes 122 and the second goes to 162, so both moved by 12.
  int16_t firstx = (int16_t)util_snap_to_grid(x - nodes->dx);
  int16_t firsty = (int16_t)util_snap_to_grid(y - nodes->dy);
  // The others move by the amount the first one moves.
  x = (int16_t)(firstx + nodes->dx);
  y = (int16_t)(firsty + nodes->dy);
  DzStack *stack = nullptr;
  DzSelnode *node = nodes;
  do {
    DzObject *o = node->object;
    DzControl *c = DzControl::ascontrol(o);
    if (c != nullptr && c->ismovable()) {
      DzRect r = o->getrect();
      // The area gathers the old and the new rect of each moved object, so the redraw also covers
      // the places they left. The new one is read back from the object, in case setrect did not
      // take it as given.
      area = util_union_rects(area, r);
      r.x = (int16_t)(x - node->dx);
      r.y = (int16_t)(y - node->dy);
      o->setrect(r);
      area = util_union_rects(area, o->getrect());
    }
    stack = o->getstack();
    node = node->nextnode();
  } while (node != nodes);
  if (stack != nullptr)
    stack->dirtyrect(area);
}

bool DzSellist::endmove() {
  if (nodes == nullptr)
    return false;
  // One distance serves all the records. A first corner gone from 100, 50 to 112, 50 gives dx 12
  // and dy 0; back at its start, the drag leaves the undo list untouched.
  const DzRect &r = nodes->object->getrect();
  if (r.x == startx && r.y == starty)
    return false;
  int16_t dx = (int16_t)(r.x - startx), dy = (int16_t)(r.y - starty);
  Dzundolist.freestate();
  DzSelnode *node = nodes;
  do {
    DzUndostate *state = new DzUndostate;
    state->kind = UK_MOVE;
    state->dx = dx;
    state->dy = dy;
    Dzundolist.savestate(node->object, state);
    node = node->nextnode();
  } while (node != nodes);
  return true;
}

void DzSellist::redraw() {
  if (nodes == nullptr)
    return;
  DzStack *stack = nodes->object->getstack();
  if (stack != nullptr)
    stack->getcurcard()->redrawrect(stack->getcurcard()->getrect(), false);
}

// ---- Grouping --------------------------------------------------------------

void DzSellist::group() {
  // Clears an earlier result, so that text found there afterwards comes from this call.
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  if (nodes == nullptr || !iscontrol(nodes->object))
    return;
  DzObject *owner = nodes->object->getparent();
  DzSelnode *node = nodes;
  // All owners are checked before anything is changed, so a refused grouping leaves selection and
  // controls as they were.
  do {
    if (node->object->getparent() != owner || !iscontrol(node->object)) {
      handlerlist_setresult("controls don't have the same owner");
      return;
    }
    node = node->nextnode();
  } while (node != nodes);
  if (owner == nullptr ||
      (owner->gettype() != CT_CARD && owner->gettype() != CT_GROUP))
    return;
  DzStack *stack = owner->getstack();
  // Sorting first makes the ring built below run from the bottom layer up, so the controls keep
  // their stacking order inside the group.
  sort();
  DzControl *ring = nullptr;
  while (nodes != nullptr) {
    DzSelnode *n = nodes->remove(nodes);
    DzControl *c = DzControl::ascontrol(n->object);
    delete n;  // deselects
    // The control must leave its owner's list before it can be linked into the new ring. One that
    // lay on a card is taken out of the stack as well.
    if (owner->gettype() == CT_CARD) {
      static_cast<DzCard *>(owner)->removecontrol(c, false, true);
      stack->removecontrol(c);
    } else {
      static_cast<DzGroup *>(owner)->removecontrol(c, true);
    }
    c->appendto(ring);
  }
  cursor = nullptr;
  // A group this stack dissolved is made again; its parent is compared,
  // never followed.
  DzGroup *made = Dzungroupedgroups;
  while (made != nullptr && made->getparent() != stack) {
    // The dissolved groups form a ring too; reaching its head again means that none belongs to
    // this stack.
    made = static_cast<DzGroup *>(made->getnext());
    if (made == Dzungroupedgroups)
      made = nullptr;
  }
  if (made != nullptr) {
    made->remove(Dzungroupedgroups);
  } else {
    // A new group copies the template when there is one. It starts with id 0 and the stack as
    // parent until makegroup gives it its controls and owner.
    made = group_template() != nullptr ? new DzGroup(*group_template())
                                       : new DzGroup;
    made->setid(0);
    made->setparent(stack);
  }
  made->makegroup(ring, owner);
  // The ring is empty here, so the group is linked directly, without the checks of add.
  DzSelnode *selected = new DzSelnode(made);
  selected->appendto(nodes);
  changed(made);
}
