/*
 * Keeps a card's controls in one ordered list and answers lookups from tables derived from it:
 * lists per type, slots and references, ids, names. build fills only the ordered list and empties
 * the rest; each table is made by the first query that needs it, and from then on add and removed
 * keep it in step. Lookups do not check stamp themselves, so current has to be asked first. When a
 * removal cannot be followed, stamp is zeroed rather than the tables mended.
 */
#include "objects/controlindex.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "interpreter/keywords.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/group.h"

// The key of a name: its letters folded as object names compare them.
static std::string foldname(const char *p, size_t n) {
  std::string key(p, n);
  for (char &ch : key)
    ch = (char)tolower((unsigned char)ch);
  return key;
}

// A control's name; empty when it has none.
static const char *nameof(const DzControl *c) {
  const char *n = c->getname();
  return n != nullptr ? n : "";
}

// Whether a control answers to a lookup of the type (CT_LAYER: any).
static bool oftype(const DzControl *c, uint16_t type) {
  return type == CT_LAYER || c->gettype() == type;
}

// ---- The order ---------------------------------------------------------------

void DzControlOrder::clear() {
  items.clear();
  tree.clear();
  live = 0;
}

void DzControlOrder::push(DzControl *c) {
  items.push_back(c);
  live++;
  if (tree.empty())
    return;
  // The new node sums its own slot and the nodes it covers below it.
  uint32_t i = (uint32_t)items.size(), low = i - (i & (0 - i)), sum = 1;
  // Node i covers positions low + 1 to i. For i = 8, low is 0 and the walk adds nodes 7, 6 and 4,
  // which cover position 7, positions 5 to 6 and positions 1 to 4.
  for (uint32_t j = i - 1; j > low; j -= j & (0 - j))
    sum += tree[j - 1];
  tree.push_back(sum);
}

DzControl *DzControlOrder::at(uint32_t n) const {
  // This bound also keeps the descent below inside the list: some slot is sure to hold control n.
  if (n >= live)
    return nullptr;
  if (tree.empty())
    return items[n];
  // The slot after which n + 1 controls are held.
  uint32_t pos = 0, left = n + 1, size = (uint32_t)tree.size();
  // Ends as the largest power of two not above size: 4 for a size of 6.
  uint32_t step = 1;
  while (step <= size / 2)
    step <<= 1;
  // A block is skipped only when it holds fewer than left controls, so pos stops just before the
  // wanted slot and never on a hole. With slots A, hole, B, C and n = 1, left is 2: step 4 holds 3
  // and stays, step 2 holds 1 and is skipped, step 1 stays, and items[2] is B.
  for (; step != 0; step >>= 1)
    if (pos + step <= size && tree[pos + step - 1] < left) {
      pos += step;
      left -= tree[pos - 1];
    }
  return items[pos];
}

void DzControlOrder::addcount(uint32_t slot, int32_t delta) {
  // Visits just the nodes that cover the slot: slot 2 of 8 touches nodes 3, 4 and 8. A delta of -1
  // wraps as unsigned, and the sum wraps back to one less.
  for (uint32_t i = slot + 1; i <= tree.size(); i += i & (0 - i))
    tree[i - 1] += (uint32_t)delta;
}

void DzControlOrder::erase(uint32_t slot) {
  // Ignoring a hole keeps live from being lowered twice for one control.
  if (slot >= items.size() || items[slot] == nullptr)
    return;
  items[slot] = nullptr;
  live--;
  if (slot + 1 == items.size()) {
    // Holes at the end go; the tree's nodes below stay as they were.
    while (!items.empty() && items.back() == nullptr)
      items.pop_back();
    // Without holes, number and slot are the same again, and an empty tree tells at to index
    // directly.
    if (live == items.size())
      tree.clear();
    else
      tree.resize(items.size());
    return;
  }
  if (!tree.empty()) {
    addcount(slot, -1);
    return;
  }
  // First hole in the middle: the tree is made in one pass. Each node is complete when reached,
  // since lower nodes have already passed their sums up, and the slot emptied above counts as 0.
  uint32_t n = (uint32_t)items.size();
  tree.assign(n, 0);
  for (uint32_t i = 1; i <= n; i++) {
    tree[i - 1] += items[i - 1] != nullptr;
    uint32_t up = i + (i & (0 - i));
    if (up <= n)
      tree[up - 1] += tree[i - 1];
  }
}

// Ten slots with four controls are sparse (6 > 4); with five they are not.
bool DzControlOrder::sparse() const { return items.size() - live > live; }

// Order is kept but slot numbers change, so whoever stored them must renumber, as takeout does.
void DzControlOrder::compact() {
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  tree.clear();
}

// ---- The index ---------------------------------------------------------------

void DzControlIndex::add(DzControl *c, DzControlRef *ref) {
  // Only tables already made are updated here; the others will read the control from order when
  // they are built.
  order.push(c);
  auto t = bytype.find(c->gettype());
  if (t != bytype.end())
    t->second.push(c);
  if (placesbuilt) {
    auto held = places.emplace(c, Place());
    // A second entry for the same control overwrites its slots, which does no harm: with
    // duplicates set, refof, refholds and removed do not use them.
    duplicates |= !held.second;
    Place &p = held.first->second;
    p.inorder = (uint32_t)order.slots().size() - 1;
    // The 0 only fills the field until oftype makes the list and writes the real slot.
    p.intype = t != bytype.end() ? (uint32_t)t->second.slots().size() - 1 : 0;
    p.ref = ref;
  }
  if (idsbuilt) {
    addid(c->getid(), c);
    // An altId of 0 counts as none; entered, it would make such controls clash with each other.
    if (c->getaltid() != 0)
      addid(c->getaltid(), c);
  }
  if (namesbuilt && nameof(c)[0] != '\0') {
    const char *n = nameof(c);
    addname(foldname(n, strlen(n)), c);
  }
  if (c->gettype() != CT_GROUP)
    return;
  // Children form a ring, null for an empty group. They get no reference, as the card refers only
  // to the group; nested groups recurse the same way.
  DzControl *ring = static_cast<DzGroup *>(c)->getcontrols();
  DzControl *child = ring;
  if (child != nullptr)
    do {
      add(child, nullptr);
      child = static_cast<DzControl *>(child->getnext());
    } while (child != ring);
}

void DzControlIndex::build(DzControlRef *refs) {
  order.clear();
  bytype.clear();
  places.clear();
  placesbuilt = duplicates = false;
  ids.clear();
  idclash.clear();
  names.clear();
  nameclash.clear();
  idsbuilt = namesbuilt = false;
  DzControlRef *r = refs;
  if (r != nullptr)
    do {
      if (DzControl *c = DzControl::ascontrol(r->getcontrol()))
        add(c, nullptr);
      r = r->nextref();
    } while (r != refs);
  stamp = Dzcontrolsgeneration;
}

void DzControlIndex::appended(DzControl *c, DzControlRef *ref) { add(c, ref); }

void DzControlIndex::buildplaces(DzControlRef *refs) {
  placesbuilt = true;
  duplicates = false;
  places.clear();
  places.reserve(order.size());
  const std::vector<DzControl *> &slots = order.slots();
  for (uint32_t i = 0; i < slots.size(); i++)
    if (slots[i] != nullptr)
      duplicates |= !places.emplace(slots[i], Place{i, 0, nullptr}).second;
  for (auto &t : bytype) {
    const std::vector<DzControl *> &typed = t.second.slots();
    for (uint32_t i = 0; i < typed.size(); i++)
      if (typed[i] != nullptr)
        places[typed[i]].intype = i;
  }
  DzControlRef *r = refs;
  if (r != nullptr)
    do {
      DzControl *c = DzControl::ascontrol(r->getcontrol());
      auto p = c != nullptr ? places.find(c) : places.end();
      // A reference to a control outside the index, or with a different id, makes the pairing
      // unreliable as a whole, so one mismatch turns off answers for the entire card.
      if (p == places.end() || r->getid() != c->getid())
        duplicates = true;
      else if (p->second.ref == nullptr)
        p->second.ref = r;
      r = r->nextref();
    } while (r != refs);
}

DzControlRef *DzControlIndex::refof(DzControl *c, DzControlRef *refs) {
  if (!placesbuilt)
    buildplaces(refs);
  if (duplicates)
    return nullptr;
  auto p = places.find(c);
  return p != places.end() ? p->second.ref : nullptr;
}

// Every reference finds a control of the index with the reference's id:
// an id no control of the index holds is held by no reference.
int DzControlIndex::refholds(uint32_t id) {
  if (!placesbuilt || duplicates)
    return -1;
  if (!idsbuilt)
    buildids();
  // A held id may be an altId or belong to a control inside a group, which proves no reference;
  // the answer is then -1, never 1.
  return ids.count(id) == 0 && idclash.count(id) == 0 ? 0 : -1;
}

// Takes a slot out of a list; a list closed up tells its controls their
// new slots.
void DzControlIndex::takeout(DzControlOrder &list, uint32_t slot, bool intype) {
  list.erase(slot);
  if (!list.sparse())
    return;
  // Compacting leaves no holes, so each slot below names a control that has a place.
  list.compact();
  const std::vector<DzControl *> &slots = list.slots();
  for (uint32_t i = 0; i < slots.size(); i++) {
    Place &p = places[slots[i]];
    (intype ? p.intype : p.inorder) = i;
  }
}

void DzControlIndex::removed(DzControl *c) {
  auto at = placesbuilt ? places.find(c) : places.end();
  // A control held twice (or not at all): the index is read again.
  if (duplicates || at == places.end()) {
    stamp = 0;
    return;
  }
  // Copied because erasing the entry ends the iterator's use.
  Place p = at->second;
  places.erase(at);
  takeout(order, p.inorder, false);
  auto t = bytype.find(c->gettype());
  if (t != bytype.end())
    takeout(t->second, p.intype, true);
  // A shared key must keep its entry, even one pointing at the leaving control. If A and B both
  // have id 7 and A leaves, byid still finds the key, sees the clash and walks order to B; without
  // the entry it would answer none.
  if (idsbuilt)
    for (uint32_t key : {(uint32_t)c->getid(), (uint32_t)c->getaltid()}) {
      auto found = ids.find(key);
      if (found != ids.end() && found->second == c && idclash.count(key) == 0)
        ids.erase(found);
    }
  if (namesbuilt && nameof(c)[0] != '\0') {
    std::string key = foldname(nameof(c), strlen(nameof(c)));
    auto found = names.find(key);
    if (found != names.end() && found->second == c && nameclash.count(key) == 0)
      names.erase(found);
  }
}

DzControlOrder &DzControlIndex::oftype(uint16_t type) {
  auto t = bytype.find(type);
  if (t != bytype.end())
    return t->second;
  // A type with no controls gets an empty list too, so asking again does not scan order.
  DzControlOrder &list = bytype[type];
  for (DzControl *c : order.slots())
    if (c != nullptr && c->gettype() == type) {
      list.push(c);
      if (placesbuilt)
        places[c].intype = (uint32_t)list.slots().size() - 1;
    }
  return list;
}

DzControl *DzControlIndex::bynumber(uint16_t type, uint32_t n) {
  return type == CT_LAYER ? order.at(n) : oftype(type).at(n);
}

uint32_t DzControlIndex::count(uint16_t type) {
  return type == CT_LAYER ? order.size() : oftype(type).size();
}

// The first control added keeps the entry. A clash mark lasts until the next build, even if one
// holder leaves; it only costs a scan.
void DzControlIndex::addid(uint32_t key, DzControl *c) {
  if (!ids.emplace(key, c).second)
    idclash.insert(key);
}

void DzControlIndex::buildids() {
  idsbuilt = true;
  ids.reserve(order.size());
  for (DzControl *c : order.slots()) {
    if (c == nullptr)
      continue;
    addid(c->getid(), c);
    if (c->getaltid() != 0)
      addid(c->getaltid(), c);
  }
}

DzControl *DzControlIndex::byid(uint16_t type, uint32_t id) {
  if (!idsbuilt)
    buildids();
  auto found = ids.find(id);
  if (found == ids.end())
    return nullptr;
  // A sole holder of the wrong type means none. With a clash the entry may have the wrong type
  // while a later holder fits, hence the walk. The :: picks the file's own function over the
  // member of the same name.
  if (idclash.count(id) == 0)
    return ::oftype(found->second, type) ? found->second : nullptr;
  for (DzControl *c : order.slots())
    if (c != nullptr && ::oftype(c, type) &&
        (c->getid() == id || c->getaltid() == id))
      return c;
  return nullptr;
}

void DzControlIndex::addname(const std::string &key, DzControl *c) {
  if (!names.emplace(key, c).second)
    nameclash.insert(key);
}

void DzControlIndex::buildnames() {
  names.clear();
  nameclash.clear();
  namesbuilt = true;
  namesat = Dzcontrolnamegeneration;
  names.reserve(order.size());
  for (DzControl *c : order.slots()) {
    if (c == nullptr)
      continue;
    const char *n = nameof(c);
    if (n[0] != '\0')
      addname(foldname(n, strlen(n)), c);
  }
}

DzControl *DzControlIndex::byname(uint16_t type, DzSlice name) {
  if (name.len == 0)
    return nullptr;
  if (!namesbuilt || namesat != Dzcontrolnamegeneration)
    buildnames();
  std::string key = foldname(name.ptr, name.len);
  auto found = names.find(key);
  if (found == names.end())
    return nullptr;
  if (nameclash.count(key) == 0)
    return ::oftype(found->second, type) ? found->second : nullptr;
  // Equal lengths are checked first, so folding name.len letters stays within the control's name.
  for (DzControl *c : order.slots())
    if (c != nullptr && ::oftype(c, type) && strlen(nameof(c)) == name.len &&
        foldname(nameof(c), name.len) == key)
      return c;
  return nullptr;
}

bool DzControlIndex::renamed(DzControl *c, const char *oldname,
                             uint32_t before) {
  if (!namesbuilt || namesat != before)
    return false;
  // Whether the index holds the control: through its id.
  if (!idsbuilt)
    buildids();
  auto held = ids.find(c->getid());
  if (held == ids.end() ||
      (held->second != c && idclash.count(c->getid()) == 0))
    return false;
  // Under a shared id the entry may name another holder, so the control itself is searched for.
  if (held->second != c && std::find(order.slots().begin(), order.slots().end(),
                                     c) == order.slots().end())
    return false;
  if (oldname != nullptr && oldname[0] != '\0') {
    std::string key = foldname(oldname, strlen(oldname));
    auto found = names.find(key);
    if (found != names.end() && found->second == c && nameclash.count(key) == 0)
      names.erase(found);
  }
  const char *n = nameof(c);
  if (n[0] != '\0')
    addname(foldname(n, strlen(n)), c);
  // Only this name changed since before, so the other entries hold for the new generation and
  // byname need not rebuild.
  namesat = Dzcontrolnamegeneration;
  return true;
}
