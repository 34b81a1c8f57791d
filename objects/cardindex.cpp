/*
 * Keeps an array of a stack's cards in ring order, with one map from id and one from lower-case
 * name beside it. A lookup first rebuilds what is stale: the array from the ring, then the map it
 * needs from the array. Changes to the ring either patch the array and drop the names, or clear
 * everything. The place stored in a card is only a hint, checked against the array before it is
 * used.
 */
#include "objects/cardindex.h"

#include <cctype>
#include <cstring>

#include "objects/card.h"

namespace {

std::string lowered(const char *p, size_t n) {
  std::string s(p, n);
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

}  // namespace

void DzCardIndex::invalidate() {
  valid = false;
  idsvalid = false;
  namesvalid = false;
  order.clear();
  ids.clear();
  names.clear();
}

void DzCardIndex::build(DzCard *ring) {
  invalidate();
  // Set before the test for an empty ring, so a stack without cards counts as read and is not
  // built again at each lookup.
  valid = true;
  if (ring == nullptr)
    return;
  DzCard *card = ring;
  do {
    card->indexplace = (uint32_t)order.size();
    order.push_back(card);
    card = card->nextcard();
  } while (card != ring);
}

void DzCardIndex::buildids() {
  ids.clear();
  ids.reserve(order.size());
  for (DzCard *card : order)
    ids.emplace(card->getid(), card);  // the first card with an id keeps it
  idsvalid = true;
}

void DzCardIndex::buildnames() {
  names.clear();
  for (DzCard *card : order)
    if (const char *n = card->getname())
      names.emplace(lowered(n, strlen(n)), card);
  namesvalid = true;
}

void DzCardIndex::appended(DzCard *ring, DzCard *card) {
  // The card is already linked, so building reads it too; adding it afterwards would list it
  // twice.
  if (!valid) {
    build(ring);
    return;
  }
  namesvalid = false;
  card->indexplace = (uint32_t)order.size();
  order.push_back(card);
  if (idsvalid)
    ids.emplace(card->getid(), card);
}

void DzCardIndex::inserted(DzCard *ring, DzCard *after, DzCard *card) {
  if (!valid) {
    build(ring);
    return;
  }
  size_t at = position(ring, after) + 1;
  namesvalid = false;
  order.insert(order.begin() + (ptrdiff_t)at, card);
  card->indexplace = (uint32_t)at;
  // a card before others with its id takes the id from them
  if (idsvalid && !ids.emplace(card->getid(), card).second)
    idsvalid = false;
}

void DzCardIndex::removed(DzCard *card) {
  if (!valid)
    return;
  size_t at = find(card);
  if (at == order.size()) {  // not ours after all: read the ring again
    invalidate();
    return;
  }
  // The cards behind keep their old places: with A, B, C at 0, 1, 2, removing A leaves B at 0 but
  // marked 1, where C now stands, so position() sees the mismatch and renumbers.
  order.erase(order.begin() + (ptrdiff_t)at);
  namesvalid = false;
  if (idsvalid) {
    auto i = ids.find(card->getid());
    // another card with the same id may follow: read the ids again
    if (i != ids.end() && i->second == card)
      idsvalid = false;
  }
}

size_t DzCardIndex::count(DzCard *ring) {
  if (!valid)
    build(ring);
  return order.size();
}

DzCard *DzCardIndex::at(DzCard *ring, size_t i) {
  if (!valid)
    build(ring);
  return i < order.size() ? order[i] : nullptr;
}

size_t DzCardIndex::find(const DzCard *card) const {
  size_t at = card->indexplace;
  if (at < order.size() && order[at] == card)
    return at;
  for (at = 0; at < order.size() && order[at] != card; at++)
    ;
  return at;
}

void DzCardIndex::renumber() {
  for (size_t i = 0; i < order.size(); i++)
    order[i]->indexplace = (uint32_t)i;
}

size_t DzCardIndex::position(DzCard *ring, DzCard *card) {
  if (!valid)
    build(ring);
  size_t at = card->indexplace;
  if (at < order.size() && order[at] == card)
    return at;
  // cards linked in the middle moved the rest: number them again
  renumber();
  // Renumbering does not touch a card that is not in the array, so the check is made again and
  // such a card yields order.size().
  at = card->indexplace;
  return at < order.size() && order[at] == card ? at : order.size();
}

DzCard *DzCardIndex::byid(DzCard *ring, uint32_t id) {
  if (!valid)
    build(ring);
  if (!idsvalid)
    buildids();
  auto i = ids.find(id);
  return i != ids.end() ? i->second : nullptr;
}

DzCard *DzCardIndex::byname(DzCard *ring, DzSlice name) {
  if (!valid)
    build(ring);
  if (!namesvalid)
    buildnames();
  auto i = names.find(lowered(name.ptr, name.len));
  return i != names.end() ? i->second : nullptr;
}
