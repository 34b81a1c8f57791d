#include "objects/undo.h"

#include "interpreter/util.h"
#include "objects/clipboard.h"
#include "objects/nametable.h"
#include "objects/object.h"

DZ_GLOBALS_DEFINE(undo, DZ_UNDO_GLOBALS, nullptr)

void undo_release(DzUndolist &list) {
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  list.freestate();
  Dzlockmessages = oldlock;
}

DzUndonode::~DzUndonode() {
  if (object != nullptr)
    object->freeundo(state);
  if (state != nullptr) {
    if (state->kind == UK_DELETE)
      delete object;
    if (state->kind >= UK_TEXT_FIRST && state->kind <= UK_TEXT_LAST)
      // paragraphs are not deleted through their links: the text layer
      // frees them, as it frees the clipboard's
      if (state->paragraphs != nullptr)
        Dzclipboardtextservice->freering(state->paragraphs);
  }
  delete state;
}

void DzUndolist::savestate(DzObject *object, DzUndostate *state) {
  DzUndonode *node = new DzUndonode(object, state);
  node->appendto(nodes);
  object->message(nt_message(MN_UNDO_CHANGED));
}

void DzUndolist::freestate() {
  // A node's object may reach the list while it goes: unlink it first.
  while (nodes != nullptr) {
    DzUndonode *node = nodes->remove(nodes);
    delete node;
  }
}

void DzUndolist::freeobject(DzObject *object) {
  if (nodes == nullptr)
    return;
  DzUndonode *node = nodes;
  do {
    if (node->object == object) {
      node->remove(nodes);
      delete node;
      return;
    }
    node = node->nextnode();
  } while (node != nodes);
}

DzObject *DzUndolist::getobject() const {
  return nodes != nullptr ? nodes->object : nullptr;
}

DzUndostate *DzUndolist::getstate() const {
  return nodes != nullptr ? nodes->state : nullptr;
}

bool DzUndolist::undo() {
  if (nodes == nullptr)
    return false;
  DzUndonode *node = nodes;
  do {
    node->object->undo(node->state);
    if (nodes == nullptr)
      break;  // an undo cleared the list
    node = node->nextnode();
  } while (node != nodes);
  return true;
}
