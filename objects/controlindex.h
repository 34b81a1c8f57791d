// The controls of a card in the order a lookup walks them (the card's
// references bottom first, each group before its children), so that a
// control is found by number, id or name without that walk. A card with
// many controls makes one on its first lookup; it is read again after any
// change it was not told of (object_controlsmoved), and a control put on
// top of the card joins it in place.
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

class DzControlIndex {
public:
  // Whether the index still holds the card's controls as they are.
  bool current() const { return stamp == Dzcontrolsgeneration; }
  // Reads the card's references (resolved) anew.
  void build(DzControlRef *refs);
  // A control (with its children) was put on top of a card whose index
  // was current.
  void appended(DzControl *c);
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
  // A control outside groups, no group itself, left the card.
  void removed(DzControl *c);
  // A control was named anew (its old name given) while the names were
  // those of generation before: true when the index held the control and
  // follows (its names then stand for the generation now).
  bool renamed(DzControl *c, const char *oldname, uint32_t before);

private:
  void add(DzControl *c);
  void addid(uint32_t key, DzControl *c);
  void addname(const std::string &key, DzControl *c);
  const std::vector<DzControl *> &oftype(uint16_t type);
  void buildids();
  void buildnames();

  std::vector<DzControl *> order;
  // The controls of one type in order, made when first asked for.
  std::unordered_map<uint16_t, std::vector<DzControl *>> bytype;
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
