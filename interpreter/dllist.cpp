#include "interpreter/dllist.h"

#include <cassert>

DzDLList::~DzDLList() {
  prev->next = next;
  next->prev = prev;
}

void DzDLList::appendto(DzDLList *&list) {
  if (list == nullptr) {
    list = this;
    return;
  }
  // Splice this ring in between the tail and the head.
  DzDLList *tail = list->prev;
  DzDLList *mytail = prev;
  tail->next = this;
  prev = tail;
  mytail->next = list;
  list->prev = mytail;
}

void DzDLList::prependto(DzDLList *&list) {
  appendto(list);
  list = this;
}

void DzDLList::insertafter(DzDLList *node) {
  assert(node != nullptr);
  DzDLList *after = next;
  DzDLList *nodetail = node->prev;
  next = node;
  node->prev = this;
  nodetail->next = after;
  after->prev = nodetail;
}

// The same exchange of prev links cuts one ring in two or joins two rings.
void DzDLList::splitat(DzDLList *node) {
  assert(node != nullptr);
  DzDLList *myprev = prev;
  DzDLList *nodeprev = node->prev;
  myprev->next = node;
  node->prev = myprev;
  nodeprev->next = this;
  prev = nodeprev;
}

DzDLList *DzDLList::remove(DzDLList *&list) {
  if (list == this)
    list = next == this ? nullptr : next;
  prev->next = next;
  next->prev = prev;
  next = prev = this;
  return this;
}

void DzDLList::movetofront(DzDLList *&list) {
  if (list == this)
    return;
  remove(list);
  prependto(list);
}
