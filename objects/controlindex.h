// The controls of a card in the order a lookup walks them (the card's
// references bottom first, each group before its children), so that a
// control is found by number, id or name without that walk. A card with
// many controls makes one on its first lookup; it is read again after any
// change it was not told of (object_controlsmoved); a control put on top
// of the card joins it in place, and one taken off the card leaves it in
// time that does not grow with the controls after it.
#ifndef DZ_OBJECTS_CONTROLINDEX_H
#define DZ_OBJECTS_CONTROLINDEX_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interpreter/types.h"
#include "objects/object.h"

class DzControl;
class DzControlRef;

// Controls in order, taken out anywhere without moving those after them:
// a control taken out leaves a hole, counted in a tree of sums over the
// positions (made with the first hole), so the control at a number is still
// found in log time. Holes at the end are dropped; the list is closed up
// when they outnumber the controls.
class DzControlOrder {
public:
  uint32_t size() const { return live; }
  // The slots in order, holes (none) among them.
  const std::vector<DzControl *> &slots() const { return items; }
  void clear();
  void push(DzControl *c);
  // The control at a 0-based number among those held.
  DzControl *at(uint32_t n) const;
  // Takes out the control in the slot.
  void erase(uint32_t slot);
  // Whether enough holes are there to close the list up (compact).
  bool sparse() const;
  void compact();

private:
  void addcount(uint32_t slot, int32_t delta);
  std::vector<DzControl *> items;
  // Fenwick tree of the controls held per slot (1-based); empty without
  // holes.
  std::vector<uint32_t> tree;
  uint32_t live = 0;
};

class DzControlIndex {
public:
  // Whether the index still holds the card's controls as they are.
  bool current() const { return stamp == Dzcontrolsgeneration; }
  // Reads the card's references (resolved) anew.
  void build(DzControlRef *refs);
  // A control (with its children) was put on top of a card whose index
  // was current, through the reference.
  void appended(DzControl *c, DzControlRef *ref);
  // The control of the type at a 0-based position among those of the
  // type; none past the end. Any control for CT_LAYER.
  DzControl *bynumber(uint16_t type, uint32_t n);
  // The first control of the type whose id or altId is the id; none.
  DzControl *byid(uint16_t type, uint32_t id);
  // The first control of the type whose name is the text (letters
  // compared without case); none.
  DzControl *byname(uint16_t type, DzSlice name);
  // The number of controls of the type (CT_LAYER: all).
  uint32_t count(uint16_t type);
  // The card's reference (refs its ring) to a control outside groups;
  // none when it holds none.
  DzControlRef *refof(DzControl *c, DzControlRef *refs);
  // Whether a reference of the card holds the id: 1 or 0, -1 when the
  // index cannot tell (as before a control left the card through it).
  int refholds(uint32_t id);
  // A control outside groups, no group itself, left the card.
  void removed(DzControl *c);
  // A control was named anew (its old name given) while the names were
  // those of generation before: true when the index held the control and
  // follows (its names then stand for the generation now).
  bool renamed(DzControl *c, const char *oldname, uint32_t before);

private:
  // Where a control stands: its slot in order and in the list of its type
  // (when made), and the card's reference to it (none inside a group).
  struct Place {
    uint32_t inorder = 0, intype = 0;
    DzControlRef *ref = nullptr;
  };

  void add(DzControl *c, DzControlRef *ref);
  void buildplaces(DzControlRef *refs);
  void takeout(DzControlOrder &list, uint32_t slot, bool intype);
  void addid(uint32_t key, DzControl *c);
  void addname(const std::string &key, DzControl *c);
  DzControlOrder &oftype(uint16_t type);
  void buildids();
  void buildnames();

  DzControlOrder order;
  // The controls of one type in order, made when first asked for.
  std::unordered_map<uint16_t, DzControlOrder> bytype;
  // Every control's place, made when a control first leaves or its
  // reference is first asked for.
  std::unordered_map<DzControl *, Place> places;
  bool placesbuilt = false;
  // A control held twice, or a reference holding another id than its
  // control's: places cannot tell.
  bool duplicates = false;
  // id and altId -> the control holding it; keys held by more than one
  // control are in idclash and looked for along order.
  std::unordered_map<uint32_t, DzControl *> ids;
  std::unordered_set<uint32_t> idclash;
  bool idsbuilt = false;
  // Folded name -> the control; names held twice in nameclash.
  std::unordered_map<std::string, DzControl *> names;
  std::unordered_set<std::string> nameclash;
  bool namesbuilt = false;
  uint32_t namesat = 0;  // Dzcontrolnamegeneration the names were read at
  uint32_t stamp = 0;
};

// The lookups use an index from this many controls on.
enum : uint32_t { CONTROLINDEX_MIN = 16 };

#endif
