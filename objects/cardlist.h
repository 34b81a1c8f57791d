// The cards the user has visited (Dzrecentcards: recentCards, recentNames,
// go back, forth, start, finish and recent) and the cards saved by push
// and taken back by pop (Dzpushedcards): two lists of one small class.
#ifndef DZ_OBJECTS_CARDLIST_H
#define DZ_OBJECTS_CARDLIST_H

#include <cstdint>

#include "interpreter/dllist.h"
#include "platform/globaltable.h"

class DzCard;
class DzStack;
class DzValueHolder;

// One entry: a card the node refers to, never owns.
class DzCardnode : public DzDLList {
public:
  explicit DzCardnode(DzCard *c) : card(c) {}
  DzCardnode *nextnode() const { return static_cast<DzCardnode *>(getnext()); }
  DzCardnode *prevnode() const { return static_cast<DzCardnode *>(getprev()); }
  DzCard *card;
};

// Most entries the recent cards keep after a trim.
enum : uint32_t { CARDLIST_MAX = 32 };

// From the head, "next" leads to older entries and "previous" to newer
// ones (and from the newest on to the oldest).
class DzCardlist {
public:
  DzCardlist() = default;
  // Deletes the nodes (never the cards).
  ~DzCardlist();
  DzCardlist(const DzCardlist &) = delete;
  DzCardlist &operator=(const DzCardlist &) = delete;

  // Remembers the card as the most recent: nothing when it is the head's
  // card already or while lockRecent is set.
  void addcard(DzCard *card);
  // Drops the oldest entries until at most CARDLIST_MAX remain.
  void trim();
  // A property of every remembered card (of one stack when given), one a
  // line from the head on.
  void getprop(uint16_t which, DzStack *stack, DzValueHolder &vh);
  void getnames(DzStack *stack, DzValueHolder &vh);
  void getlongids(DzStack *stack, DzValueHolder &vh);
  // Forgets every entry of the card, or of every card of the stack.
  void deletecard(DzCard *card);
  void deletestack(DzStack *stack);
  // Moves n steps (1 or more: newer; 0 or less: -n older) and goes to the
  // card there, without recording it. False when a message of the change
  // failed; true also on an empty list.
  bool gorelative(int32_t n);
  // The card n steps away without moving; none on an empty list.
  DzCard *getrelative(int32_t n) const;
  // Goes to the anchor's card (first) or to the entry after it.
  bool gorecent(bool first);
  // Front entry handling of the pushed cards.
  void push(DzCard *card);
  // Takes the front entry off; none when the list is empty.
  DzCard *pop();
  bool isempty() const { return head == nullptr; }
  uint32_t getcount() const { return count; }

private:
  // Unlinks and deletes a node, moving the head and anchor off it.
  void drop(DzCardnode *node);
  template <class Test> void dropwhere(Test picks);
  // Goes to the head's card in its stack and opens that stack.
  bool gohead();

  DzCardnode *head = nullptr;
  DzCardnode *anchor = nullptr;
  uint32_t count = 0;
  // The last node trimmed, kept for the next addition: a full list
  // otherwise made and freed a node on every other card change.
  DzCardnode *spare = nullptr;
};

// Puts the card in front of the pushed cards (nothing for none).
void obj_pushcard(DzCardlist *list, DzCard *card);
// The recent and the pushed cards forget the cards of the stack and of its
// substacks (the stack is deleted).
void obj_forgetstack(DzStack *stack);
// Takes the front entry off; with none pushed, the current card of the
// first main stack (none when no stack is loaded).
DzCard *obj_popcard(DzCardlist *list);

// The recent cards and the pushed cards, made by start-up.
#define DZ_CARDLIST_GLOBALS(V, O, K)                                           \
  O(DzCardlist *, Dzrecentcards, nullptr, dz_delete)                           \
  O(DzCardlist *, Dzpushedcards, nullptr, dz_delete)
DZ_GLOBALS_DECLARE(cardlist, DZ_CARDLIST_GLOBALS)

#endif
