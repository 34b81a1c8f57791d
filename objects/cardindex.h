// The cards of a stack in their order, so that a card is found by number,
// id or name without a walk over the stack's ring of cards. The stack
// tells the index of every change it makes to its ring; a change it does
// not describe (a sort, a move) makes the index read the ring again on its
// next use. Positions and ids follow cards linked and unlinked one at a
// time; names are read again after any change of the order or of a card's
// name. Lookups see every card: marked-only and background-filtered
// counting walk the ring.
#ifndef DZ_OBJECTS_CARDINDEX_H
#define DZ_OBJECTS_CARDINDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/types.h"

class DzCard;

class DzCardIndex {
public:
  // The ring changed in a way not described: it is read again when next
  // needed.
  void invalidate();
  // The card was linked last / right after another card of the ring.
  void appended(DzCard *ring, DzCard *card);
  void inserted(DzCard *ring, DzCard *after, DzCard *card);
  // The card was unlinked from the ring.
  void removed(DzCard *card);
  // A card of the ring was named anew.
  void renamed() { namesvalid = false; }

  // Each lookup takes the stack's ring as it is now (none: no cards).
  size_t count(DzCard *ring);
  // The card at a 0-based position; none past the end.
  DzCard *at(DzCard *ring, size_t i);
  // The 0-based position of a card of the ring.
  size_t position(DzCard *ring, DzCard *card);
  // The first card with that id; none when no card has it.
  DzCard *byid(DzCard *ring, uint32_t id);
  // The first card whose name is the text (letters compared without case);
  // none when no card has it.
  DzCard *byname(DzCard *ring, DzSlice name);

private:
  void build(DzCard *ring);
  void buildids();
  void buildnames();

  // Numbers every card by its place in order.
  void renumber();
  // Where the card is in order; order.size() when it is not there.
  size_t find(const DzCard *card) const;

  std::vector<DzCard *> order;
  bool valid = false;  // order holds the ring
  // Each card keeps its place in order; right when order[place] is the
  // card (a card linked in the middle moves those after it without
  // renumbering them).
  std::unordered_map<uint32_t, DzCard *> ids;
  bool idsvalid = false;
  std::unordered_map<std::string, DzCard *> names;  // lower-case names
  bool namesvalid = false;
};

#endif
