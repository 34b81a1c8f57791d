/*
 * Holds cards in a circular doubly linked list. A new entry goes in right before the head and
 * becomes the head, so next leads to older entries. addcard bounds the list, while push and pop
 * use the same ring last in, first out. Moving through the history only shifts the head and then
 * shows its card; the ring stays as it is. Nodes hold plain card pointers, so a card must be
 * forgotten here before it is deleted.
 */
#include "objects/cardlist.h"

#include <string>

#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/stack.h"

DZ_GLOBALS_DEFINE(cardlist, DZ_CARDLIST_GLOBALS, nullptr)

DzCardlist::~DzCardlist() {
  while (head != nullptr)
    delete head->remove(head);
  delete spare;
  anchor = nullptr;
  count = 0;
}

// Splices the node in right before the head and makes it the head.
void DzCardlist::addcard(DzCard *card) {
  if (card == nullptr || Dzlockrecent ||
      (head != nullptr && head->card == card))
    return;
  card->setstate(true, CS_CARD_LISTED);
  if (count > CARDLIST_MAX && head != nullptr && head->prevnode() != head) {
    // The oldest entry would be trimmed: its node, right before the head
    // in the ring, takes the card and becomes the head.
    DzCardnode *oldest = head->prevnode();
    oldest->card = card;
    head = oldest;
    // Reusing the node kept the count at 33, so this takes off the next oldest entry and leaves
    // 32.
    trim();
    return;
  }
  DzCardnode *node = spare;
  if (node != nullptr) {
    spare = nullptr;
    node->card = card;
  } else {
    node = new DzCardnode(card);
  }
  if (head == nullptr)
    anchor = node;
  else
    head->getprev()->insertafter(node);
  head = node;
  // The count before the increment is compared, so a list of 32 grows to 33 here and is cut on the
  // next addition or by getprop.
  if (count++ > CARDLIST_MAX)
    trim();
}

void DzCardlist::trim() {
  while (count > CARDLIST_MAX && head != nullptr) {
    DzCardnode *oldest = head->prevnode();
    if (oldest == head)
      break;
    DzCardnode *list = head;
    oldest->remove(list);
    if (oldest == anchor)
      anchor = head;
    if (spare == nullptr)
      spare = oldest;
    else
      delete oldest;
    count--;
  }
}

void DzCardlist::drop(DzCardnode *node) {
  // A node alone in the ring is its own neighbour; null then empties head and anchor instead of
  // leaving them on the freed node.
  DzCardnode *after = node->nextnode() != node ? node->nextnode() : nullptr;
  if (anchor == node)
    anchor = after;
  if (head == node)
    head = after;
  DzCardnode *list = node;
  node->remove(list);
  delete node;
  if (count != 0)
    count--;
}

// Drops every node whose card the test picks. Each node is walked once
// from a fixed start, the next one remembered before a node goes.
template <class Test> void DzCardlist::dropwhere(Test picks) {
  if (head == nullptr)
    return;
  DzCardnode *node = head;
  uint32_t n = count == 0 ? 1 : count;
  // With entries A, B, A and A picked, n stays 3: the first A goes and B becomes the head, B
  // stays, the last A goes. The test of head ends the walk once the ring is empty, when next would
  // be the freed node.
  for (uint32_t i = 0; i < n && head != nullptr; i++) {
    DzCardnode *next = node->nextnode();
    if (picks(node->card))
      drop(node);
    node = next;
  }
}

void DzCardlist::deletecard(DzCard *card) {
  dropwhere([card](DzCard *c) { return c == card; });
}

void DzCardlist::deletestack(DzStack *stack) {
  dropwhere([stack](DzCard *c) { return c->getparent() == stack; });
}

void DzCardlist::getprop(uint16_t which, DzStack *stack, DzValueHolder &vh) {
  trim();
  std::string text;
  if (head != nullptr) {
    DzCardnode *node = head;
    bool first = true;
    do {
      if (stack == nullptr || node->card->getparent() == stack) {
        DzValueHolder scratch(node->card);
        node->card->getprop(0, which, scratch, DzSlice(), false);
        if (scratch.state == VS_NUMBER)
          scratch.numbertostring();
        // The flag, not the text, tells whether a line came before, so an empty first value still
        // keeps its line.
        if (!first)
          text += '\n';
        first = false;
        text.append(scratch.text.ptr != nullptr ? scratch.text.ptr : "",
                    scratch.text.len);
      }
      node = node->nextnode();
    } while (node != head);
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}

void DzCardlist::getnames(DzStack *stack, DzValueHolder &vh) {
  getprop(P_SHORTNAME, stack, vh);
}

void DzCardlist::getlongids(DzStack *stack, DzValueHolder &vh) {
  getprop(P_LONGID, stack, vh);
}

DzCard *DzCardlist::getrelative(int32_t n) const {
  DzCardnode *node = head;
  if (node == nullptr)
    return nullptr;
  if (n >= 1)
    for (int32_t i = 0; i < n; i++)
      node = node->prevnode();
  else
    for (int64_t i = 0; i < -(int64_t)n; i++)
      node = node->nextnode();
  return node->card;
}

// Steps 2 and 3 of a move in the history: the head's card, shown in its
// stack, which becomes the default stack.
bool DzCardlist::gohead() {
  DzCard *card = head->card;
  DzStack *stack = card->getstack();
  if (stack == nullptr)
    return true;
  if (stack != Dzdefaultstack && Dzdefaultstack != nullptr &&
      Dzdefaultstack->getflag(F_STACK_HC_STACK))
    Dzdefaultstack->close();
  bool ok = stack->setcard(card, false, false);
  if (!stack->openrect(stack->getrect(), STACK_MODE_OWN))
    ok = false;
  Dzdefaultstack = stack;
  return ok;
}

bool DzCardlist::gorelative(int32_t n) {
  if (head == nullptr)
    return true;
  // A walk longer than the ring goes round it: only the remainder moves.
  int64_t steps = n >= 1 ? n : -(int64_t)n;
  // With 5 entries, -7 becomes 7 steps and then 2, which lands two entries older.
  if (count != 0)
    steps %= count;
  for (int64_t i = 0; i < steps; i++)
    head = n >= 1 ? head->prevnode() : head->nextnode();
  return gohead();
}

bool DzCardlist::gorecent(bool first) {
  if (head == nullptr || anchor == nullptr)
    return true;
  // With A, B and C added in that order to an empty list, the ring runs C, B, A from the head and
  // the anchor is A. So first goes to A, and otherwise the next node wraps round to C, the newest.
  head = first ? anchor : anchor->nextnode();
  return gohead();
}

// Unlike addcard, this neither skips a card already at the head nor limits the count, so each push
// has its own pop.
void DzCardlist::push(DzCard *card) {
  card->setstate(true, CS_CARD_LISTED);
  DzCardnode *node = new DzCardnode(card);
  if (head != nullptr)
    head->getprev()->insertafter(node);
  else
    anchor = node;
  head = node;
  count++;
}

DzCard *DzCardlist::pop() {
  if (head == nullptr)
    return nullptr;
  DzCard *card = head->card;
  drop(head);
  return card;
}

void obj_pushcard(DzCardlist *list, DzCard *card) {
  if (list != nullptr && card != nullptr)
    list->push(card);
}

// Forgets the cards of one stack in both lists.
static void forgetcards(DzStack *stack) {
  if (Dzrecentcards != nullptr)
    Dzrecentcards->deletestack(stack);
  if (Dzpushedcards != nullptr)
    Dzpushedcards->deletestack(stack);
}

// Must run while the cards still exist and the substacks are still linked: entries are matched by
// reading each card's parent, and the substacks are found through their ring.
void obj_forgetstack(DzStack *stack) {
  forgetcards(stack);
  DzStack *first = stack->getsubstacks(), *sub = first;
  if (sub == nullptr)
    return;
  do {
    forgetcards(sub);
    sub = sub->nextstack();
  } while (sub != first);
}

DzCard *obj_popcard(DzCardlist *list) {
  DzCard *card = list != nullptr ? list->pop() : nullptr;
  if (card != nullptr)
    return card;
  DzStack *home = Dzdispatcher != nullptr ? Dzdispatcher->getstacks() : nullptr;
  return home != nullptr ? home->getcurcard() : nullptr;
}
