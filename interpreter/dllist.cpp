#include "interpreter/dllist.h"

#include <cassert>

// The ring unlinks the node.
DzDLList::~DzDLList() {}

void DzRing::appendto(DzRing *&list) {
  if (list == nullptr) {
    list = this;
    return;
  }
  // Splice this ring in between the tail and the head.
  DzRing *tail = list->prev;
  DzRing *mytail = prev;
  tail->next = this;
  prev = tail;
  mytail->next = list;
  list->prev = mytail;
}

void DzRing::prependto(DzRing *&list) {
  appendto(list);
  list = this;
}

void DzRing::insertafter(DzRing *node) {
  assert(node != nullptr);
  DzRing *after = next;
  DzRing *nodetail = node->prev;
  next = node;
  node->prev = this;
  nodetail->next = after;
  after->prev = nodetail;
}

// The same exchange of prev links cuts one ring in two or joins two rings.
void DzRing::splitat(DzRing *node) {
  assert(node != nullptr);
  DzRing *myprev = prev;
  DzRing *nodeprev = node->prev;
  myprev->next = node;
  node->prev = myprev;
  nodeprev->next = this;
  prev = nodeprev;
}

DzRing *DzRing::remove(DzRing *&list) {
  if (list == this)
    list = next == this ? nullptr : next;
  prev->next = next;
  next->prev = prev;
  next = prev = this;
  return this;
}

void DzRing::movetofront(DzRing *&list) {
  if (list == this)
    return;
  remove(list);
  prependto(list);
}
