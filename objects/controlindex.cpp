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

void DzControlIndex::add(DzControl *c) {
  order.push_back(c);
  auto t = bytype.find(c->gettype());
  if (t != bytype.end())
    t->second.push_back(c);
  if (idsbuilt) {
    addid(c->getid(), c);
    if (c->getaltid() != 0)
      addid(c->getaltid(), c);
  }
  if (namesbuilt && nameof(c)[0] != '\0') {
    const char *n = nameof(c);
    addname(foldname(n, strlen(n)), c);
  }
  if (c->gettype() != CT_GROUP)
    return;
  DzControl *ring = static_cast<DzGroup *>(c)->getcontrols();
  DzControl *child = ring;
  if (child != nullptr)
    do {
      add(child);
      child = static_cast<DzControl *>(child->getnext());
    } while (child != ring);
}

void DzControlIndex::build(DzControlRef *refs) {
  order.clear();
  bytype.clear();
  ids.clear();
  idclash.clear();
  names.clear();
  nameclash.clear();
  idsbuilt = namesbuilt = false;
  DzControlRef *r = refs;
  if (r != nullptr)
    do {
      if (DzControl *c = DzControl::ascontrol(r->getcontrol()))
        add(c);
      r = r->nextref();
    } while (r != refs);
  stamp = Dzcontrolsgeneration;
}

void DzControlIndex::appended(DzControl *c) { add(c); }

// Takes the control out of a list in order.
static void takeout(std::vector<DzControl *> &list, DzControl *c) {
  auto at = std::find(list.begin(), list.end(), c);
  if (at != list.end())
    list.erase(at);
}

void DzControlIndex::removed(DzControl *c) {
  takeout(order, c);
  auto t = bytype.find(c->gettype());
  if (t != bytype.end())
    takeout(t->second, c);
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

const std::vector<DzControl *> &DzControlIndex::oftype(uint16_t type) {
  auto t = bytype.find(type);
  if (t != bytype.end())
    return t->second;
  std::vector<DzControl *> &list = bytype[type];
  for (DzControl *c : order)
    if (c->gettype() == type)
      list.push_back(c);
  return list;
}

DzControl *DzControlIndex::bynumber(uint16_t type, uint32_t n) {
  if (type == CT_LAYER)
    return n < order.size() ? order[n] : nullptr;
  const std::vector<DzControl *> &list = oftype(type);
  return n < list.size() ? list[n] : nullptr;
}

uint32_t DzControlIndex::count(uint16_t type) {
  return (uint32_t)(type == CT_LAYER ? order.size() : oftype(type).size());
}

void DzControlIndex::addid(uint32_t key, DzControl *c) {
  if (!ids.emplace(key, c).second)
    idclash.insert(key);
}

void DzControlIndex::buildids() {
  idsbuilt = true;
  ids.reserve(order.size());
  for (DzControl *c : order) {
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
  if (idclash.count(id) == 0)
    return ::oftype(found->second, type) ? found->second : nullptr;
  for (DzControl *c : order)
    if (::oftype(c, type) && (c->getid() == id || c->getaltid() == id))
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
  for (DzControl *c : order) {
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
  for (DzControl *c : order)
    if (::oftype(c, type) && strlen(nameof(c)) == name.len &&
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
  if (held->second != c &&
      std::find(order.begin(), order.end(), c) == order.end())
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
  namesat = Dzcontrolnamegeneration;
  return true;
}
