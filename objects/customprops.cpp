#include "objects/customprops.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/property.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/controlkinds.h"
#include "objects/object.h"
#include "objects/objectprops.h"
#include "objects/propertyset.h"
#include "objects/services.h"
#include "objects/stack.h"

// ---- Property sets ------------------------------------------------------------

namespace {

bool samename(DzSlice a, DzSlice b) {
  return a.len == b.len &&
         (a.len == 0 || strncasecmp(a.ptr, b.ptr, a.len) == 0);
}

// The set of that name (empty: the default set), or none.
DzPropertySet *findset(DzObject &obj, DzSlice name) {
  for (DzPropertySet *v = obj.getpropertysets(); v != nullptr; v = v->next)
    if (samename(v->getname(), name))
      return v;
  return nullptr;
}

// The set named by a key argument: the current set when it is empty.
DzPropertySet *namedset(DzObject &obj, DzSlice key) {
  if (key.len == 0)
    return obj.getpropertysets();
  return findset(obj, key);
}

// A new empty set. The first set of an object is the default set; a named
// set joins right after the head, so the current set stays current.
DzPropertySet *makeset(DzObject &obj, DzSlice name) {
  DzPropertySet *head = obj.getpropertysets();
  if (head == nullptr) {
    head = new DzPropertySet(DzSlice());
    obj.setpropertysets(head);
    if (name.len == 0)
      return head;
  }
  DzPropertySet *set = new DzPropertySet(name);
  set->next = head->next;
  head->next = set;
  return set;
}

// The set named by a key argument, made when missing.
DzPropertySet *needset(DzObject &obj, DzSlice key) {
  DzPropertySet *set = namedset(obj, key);
  if (set == nullptr)
    set = key.len == 0 ? makeset(obj, DzSlice()) : makeset(obj, key);
  return set;
}

// Makes the set of that name current (moved to the head), made when
// missing.
void makecurrent(DzObject &obj, DzSlice name) {
  DzPropertySet *head = obj.getpropertysets();
  if (head != nullptr && samename(head->getname(), name))
    return;
  DzPropertySet *set = findset(obj, name);
  if (set == nullptr)
    set = makeset(obj, name);
  head = obj.getpropertysets();
  if (set == head)
    return;
  DzPropertySet *prev = head;
  while (prev->next != set)
    prev = prev->next;
  prev->next = set->next;
  set->next = head;
  obj.setpropertysets(set);
}

void deleteset(DzPropertySet *set) { delete set; }

// customPropertySets: keeps the sets named by the text's non-empty lines,
// in that order, after the default set, which becomes current.
void setsetnames(DzObject &obj, DzSlice text) {
  std::vector<std::string> names;
  const char *p = text.ptr != nullptr ? text.ptr : "";
  const char *end = p + text.len;
  while (p < end) {
    const char *eol = (const char *)memchr(p, '\n', (size_t)(end - p));
    if (eol == nullptr)
      eol = end;
    if (eol != p)
      names.emplace_back(p, (size_t)(eol - p));
    p = eol + 1;
  }
  DzPropertySet *def = nullptr;
  std::vector<DzPropertySet *> kept(names.size(), nullptr);
  DzPropertySet *v = obj.getpropertysets();
  obj.setpropertysets(nullptr);
  while (v != nullptr) {
    DzPropertySet *next = v->next;
    v->next = nullptr;
    bool keep = false;
    if (v->getname().len == 0 && def == nullptr) {
      def = v;
      keep = true;
    } else {
      for (size_t i = 0; i < names.size(); i++)
        if (kept[i] == nullptr &&
            samename(v->getname(),
                     DzSlice(names[i].data(), (uint32_t)names[i].size()))) {
          kept[i] = v;
          keep = true;
          break;
        }
    }
    if (!keep)
      deleteset(v);
    v = next;
  }
  if (def == nullptr && !names.empty())
    def = new DzPropertySet(DzSlice());
  DzPropertySet **tail = &def;
  if (def != nullptr)
    tail = &def->next;
  for (size_t i = 0; i < names.size(); i++) {
    if (kept[i] == nullptr) {
      bool dup = false;  // a name given twice keeps one set
      for (size_t j = 0; j < i; j++)
        dup = dup ||
              samename(DzSlice(names[j].data(), (uint32_t)names[j].size()),
                       DzSlice(names[i].data(), (uint32_t)names[i].size()));
      if (dup)
        continue;
      kept[i] = new DzPropertySet(
          DzSlice(names[i].data(), (uint32_t)names[i].size()));
    }
    *tail = kept[i];
    tail = &kept[i]->next;
  }
  *tail = nullptr;
  obj.setpropertysets(def);
}

// customKeys: the set keeps exactly the keys of the text's non-empty
// lines, each with its present value or empty.
void setkeys(DzObject &obj, DzSlice key, DzValueHolder &vh) {
  DzSlice text = objectprops_text(vh);
  if (text.len == 0) {
    if (DzPropertySet *set = namedset(obj, key))
      set->clear();
    return;
  }
  needset(obj, key)->setkeys(text);
}

// ---- Handlers of custom properties ----

// Whether the holder runs a handler of this object with that name: the
// handler's own property is then read and stored without asking it.
bool ownhandler(DzObject &obj, DzValueHolder &vh, DzSlice name) {
  return vh.object == &obj && vh.handler != nullptr &&
         samename(vh.handler->getname(), name);
}

// Asks the getProp or setProp handler: the front scripts, then the
// object's path. Dzdefaultstack and Dztarget are the object's while it
// runs.
DzExecStatus askhandler(DzObject &obj, uint8_t kind, DzSlice name,
                        DzParameter *params) {
  if (object_pathnohandler(&obj, kind, name))
    return ES_NOT_HANDLED;
  DzStack *olddefault = Dzdefaultstack;
  DzObject *oldtarget = Dztarget;
  DzStack *stack = obj.getstack();
  if (stack != nullptr)
    Dzdefaultstack = stack;
  Dztarget = &obj;
  DzExecStatus status = util_send_front_scripts(kind, name, params);
  if (status == ES_NOT_HANDLED || status == ES_PASS)
    status = obj.handle(kind, name, params, true, false);
  Dzdefaultstack = olddefault;
  Dztarget = oldtarget;
  return status;
}

void setparam(DzParameter &p, DzSlice s) {
  DzValueHolder vh;
  vh.copystring(s.ptr != nullptr ? s.ptr : "", s.len);
  p.setvalue(vh);
}

// The stored value of a custom property (empty when there is none).
bool getstored(DzObject &obj, DzValueHolder &vh, DzSlice name, DzSlice key) {
  DzPropertySet *set = key.len != 0 ? findset(obj, name)
                                    : obj.getpropertysets();
  DzSlice element = key.len != 0 ? key : name;
  if (set == nullptr || !set->isarray()) {
    vh.setempty();
    return true;
  }
  // The name may lie in the holder the value goes into: fetch is done
  // with the key before it sets the holder, and the holder's buffer is
  // overwritten only when it takes its own copy of the value.
  set->fetch(vh, element);
  vh.ownstring();
  return true;
}

// Reads a custom property: its handler, else the stored value. Where no
// getProp handler can answer, the stored value is read at once, without
// the copies and the parameter a handler would be given.
bool getcustom(DzObject &obj, DzValueHolder &vh, DzSlice name, DzSlice key) {
  DzPropertySet *current = obj.getpropertysets();
  bool byset = current != nullptr && current->getname().len != 0 &&
               key.len == 0;
  if (Dzlockmessages ||
      object_pathnohandler(&obj, HT_GETPROP, byset ? current->getname() : name))
    return getstored(obj, vh, name, key);
  std::string propname(name.ptr != nullptr ? name.ptr : "", name.len);
  DzSlice pname(propname.data(), (uint32_t)propname.size());
  std::string handlername = byset ? std::string(current->getname().ptr,
                                                current->getname().len)
                                  : propname;
  DzSlice hname(handlername.data(), (uint32_t)handlername.size());
  if (!ownhandler(obj, vh, hname)) {
    DzParameter param;
    setparam(param, byset ? pname : key);
    DzExecStatus status = askhandler(obj, HT_GETPROP, hname, &param);
    if (status == ES_NORMAL) {
      if (Dzresultvar != nullptr)
        Dzresultvar->fetch(vh, false);
      vh.ownstring();
      return true;
    }
    if (status != ES_PASS && status != ES_NOT_HANDLED)
      return false;
  }
  // The handler may have changed the sets: they are looked up again.
  return getstored(obj, vh, pname, key);
}

// Stores a custom property unless its setProp handler takes the value.
// Where no setProp handler can answer, the parameters a handler would be
// given are not made.
bool setcustom(DzObject &obj, DzValueHolder &vh, DzSlice name, DzSlice key) {
  if (!Dzlockmessages && !ownhandler(obj, vh, name)) {
    DzPropertySet *current = obj.getpropertysets();
    bool byset = current != nullptr && current->getname().len != 0 &&
                 key.len == 0;
    DzSlice asked = byset ? current->getname() : name;
    if (!object_pathnohandler(&obj, HT_SETPROP, asked)) {
      std::string handlername(asked.ptr != nullptr ? asked.ptr : "", asked.len);
      DzSlice hname(handlername.data(), (uint32_t)handlername.size());
      if (!ownhandler(obj, vh, hname)) {
        DzParameter params[2];
        setparam(params[0], byset ? name : key);
        params[1].setvalue(vh);
        params[0].next = &params[1];
        DzExecStatus status = askhandler(obj, HT_SETPROP, hname, &params[0]);
        params[0].next = nullptr;
        if (status == ES_ERROR)
          return false;
        if (status != ES_PASS && status != ES_NOT_HANDLED)
          return true;
      }
    }
  }
  DzPropertySet *set;
  DzSlice element;
  if (key.len != 0) {
    set = findset(obj, name);
    if (set == nullptr)
      set = makeset(obj, name);
    element = key;
  } else {
    set = needset(obj, DzSlice());
    element = name;
  }
  return set->set(vh, element) != 0;
}

// A property given as text (code 304): a built-in property word, else
// name[key] or a plain custom property name.
bool splitname(DzSlice text, uint16_t &code, std::string &name,
               std::string &key) {
  std::string word(text.ptr != nullptr ? text.ptr : "", text.len);
  std::string lower = word;
  for (char &ch : lower)
    ch = (char)tolower((unsigned char)ch);
  const DzKeywordEntry *e = scr_findkeyword(ST_FACTOR, lower.c_str());
  if (e != nullptr && e->type == TT_PROPERTY && e->code > P_WORKING) {
    code = e->code;
    return true;
  }
  code = P_CUSTOM;
  size_t bracket = word.find('[');
  if (bracket == std::string::npos) {
    name = word;
    key.clear();
    return false;
  }
  name = word.substr(0, bracket);
  key = word.substr(bracket + 1);
  if (!key.empty())
    key.pop_back();  // the closing "]"
  return false;
}

}  // namespace

// ---- The properties array -------------------------------------------------------

namespace {
// The keys of each names list a kind gives (by the list's address).
using DzPropertyNameLists =
    std::map<const char *, std::vector<DzObjectPropertyName>>;
}  // namespace

// The keys of the lists, made once per list at its first use and kept by
// resets, as the lists are.
#define CUSTOMPROPS_PRIVATE(V, O, K)                                           \
  K(DzPropertyNameLists, Dzpropertynamelists, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(customprops, DZ_GLOBALS_NONE,
                               CUSTOMPROPS_PRIVATE, nullptr)

namespace {

// The keys of a list of names, made once per list: each name's property
// code from the keyword table; "name" reads the short name except for the
// clips.
const std::vector<DzObjectPropertyName> &parsenames(const char *names,
                                                    uint16_t type) {
  auto found = Dzpropertynamelists.find(names);
  if (found != Dzpropertynamelists.end())
    return found->second;
  std::vector<DzObjectPropertyName> &rows = Dzpropertynamelists[names];
  const char *p = names;
  while (*p != '\0') {
    const char *comma = strchr(p, ',');
    size_t n = comma != nullptr ? (size_t)(comma - p) : strlen(p);
    std::string lower(p, n);
    for (char &ch : lower)
      ch = (char)tolower((unsigned char)ch);
    const DzKeywordEntry *e = scr_findkeyword(ST_FACTOR, lower.c_str());
    uint16_t code = e != nullptr && e->type == TT_PROPERTY ? e->code : 0;
    if (lower == "name")
      code = controlkinds_isclip(type) ? (uint16_t)P_NAME
                                       : (uint16_t)P_SHORTNAME;
    rows.push_back({std::string(p, n), code});
    p += n + (comma != nullptr ? 1 : 0);
  }
  return rows;
}

}  // namespace

const DzObjectPropertyName *customprops_list(const DzObject &obj,
                                             size_t &count) {
  uint16_t type = obj.gettype();
  const char *names = obj.propchain()->listed;
  count = 0;
  if (names == nullptr)
    return nullptr;
  const std::vector<DzObjectPropertyName> &rows = parsenames(names, type);
  count = rows.size();
  return rows.data();
}

void DzObject::getproperties(DzValueHolder &vh) {
  size_t count;
  const DzObjectPropertyName *rows = customprops_list(*this, count);
  if (rows == nullptr) {
    vh.setempty();
    return;
  }
  DzVariable *array = new DzVariable();
  array->createtable(64);
  array->cell.state = VS_ARRAY;
  DzErrorLock quiet;
  for (size_t i = 0; i < count; i++) {
    DzValueHolder one(this);
    one.copycontext(vh);
    if (rows[i].code == 0 ||
        getprop(0, rows[i].code, one, DzSlice(), false) != ES_NORMAL)
      one.setempty();
    array->set(one, DzSlice(rows[i].name.data(), (uint32_t)rows[i].name.size()),
               true, false, false);
  }
  vh.setarray(array, true);
}

bool customprops_setobjectprops(DzObject &obj, uint32_t parid,
                                DzVariable &array) {
  std::vector<const char *> keys(array.nelements);
  keys.resize(array.listkeys(keys.data(), keys.size()));
  // Keys are copied first: setting a property may run handlers that
  // change the array.
  std::vector<std::string> names(keys.begin(), keys.end());
  DzErrorLock quiet;  // a property that refuses its value is passed over
  for (const std::string &k : names) {
    std::string lower = k;
    for (char &ch : lower)
      ch = (char)tolower((unsigned char)ch);
    const DzKeywordEntry *e = scr_findkeyword(ST_FACTOR, lower.c_str());
    if (e == nullptr || e->type != TT_PROPERTY || e->code <= P_WORKING)
      continue;
    DzValueHolder value(&obj);
    value.setstring(DzSlice(k.data(), (uint32_t)k.size()));
    array.fetch(value, true);
    value.ownstring();
    obj.setprop(parid, e->code, value, DzSlice(), DzSlice(), false);
  }
  return true;
}

// ---- getprop and setprop of 303-309 ---------------------------------------------

bool customprops_get(DzObject &obj, uint32_t parid, uint16_t which,
                     DzValueHolder &vh, DzSlice key, bool effective) {
  switch (which) {
  case P_CUSTOM:
    // The name lies in the holder: getcustom reads it before it stores
    // into the holder, or copies it first.
    return getcustom(obj, vh, objectprops_text(vh), key);
  case P_VARIABLE: {
    uint16_t code;
    std::string name, k;
    if (splitname(objectprops_text(vh), code, name, k))
      return obj.getprop(parid, code, vh, DzSlice(), false) == ES_NORMAL;
    return getcustom(obj, vh, DzSlice(name.data(), (uint32_t)name.size()),
                     DzSlice(k.data(), (uint32_t)k.size()));
  }
  case P_CUSTOMKEYS: {
    DzPropertySet *set = namedset(obj, key);
    if (set == nullptr || !set->isarray())
      vh.setempty();
    else
      set->getkeys(vh);
    return true;
  }
  case P_CUSTOMPROPERTIES: {
    DzPropertySet *set = namedset(obj, key);
    if (set == nullptr || !set->isarray())
      vh.setempty();
    else
      vh.setarray(set->toarray(), true);
    return true;
  }
  case P_CUSTOMPROPERTYSET: {
    DzPropertySet *set = obj.getpropertysets();
    if (set == nullptr)
      vh.setempty();
    else
      vh.copystring(set->getname().ptr, set->getname().len);
    return true;
  }
  case P_CUSTOMPROPERTYSETS: {
    std::string text;
    for (DzPropertySet *v = obj.getpropertysets(); v != nullptr; v = v->next)
      if (v->getname().len != 0) {
        if (!text.empty())
          text += '\n';
        text.append(v->getname().ptr, v->getname().len);
      }
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  default:  // P_PROPERTIES
    obj.getproperties(vh);
    return true;
  }
}

bool customprops_set(DzObject &obj, uint32_t parid, uint16_t which,
                     DzValueHolder &vh, DzSlice name, DzSlice key,
                     bool effective) {
  switch (which) {
  case P_CUSTOM:
    return setcustom(obj, vh, name, key);
  case P_VARIABLE: {
    uint16_t code;
    std::string pname, k;
    if (splitname(name, code, pname, k))
      return obj.setprop(parid, code, vh, DzSlice(), DzSlice(), effective) ==
             ES_NORMAL;
    return setcustom(obj, vh, DzSlice(pname.data(), (uint32_t)pname.size()),
                     DzSlice(k.data(), (uint32_t)k.size()));
  }
  case P_CUSTOMKEYS:
    setkeys(obj, key, vh);
    return true;
  case P_CUSTOMPROPERTIES: {
    if (vh.state == VS_ARRAY && vh.array != nullptr) {
      needset(obj, key)->copyfrom(*vh.array);
    } else if (DzPropertySet *set = namedset(obj, key)) {
      set->clear();
    }
    return true;
  }
  case P_CUSTOMPROPERTYSET: {
    DzSlice text = objectprops_text(vh);
    std::string copy(text.ptr != nullptr ? text.ptr : "", text.len);
    makecurrent(obj, DzSlice(copy.data(), (uint32_t)copy.size()));
    return true;
  }
  case P_CUSTOMPROPERTYSETS: {
    DzSlice text = objectprops_text(vh);
    std::string copy(text.ptr != nullptr ? text.ptr : "", text.len);
    setsetnames(obj, DzSlice(copy.data(), (uint32_t)copy.size()));
    return true;
  }
  default: {  // P_PROPERTIES
    if (vh.state != VS_ARRAY || vh.array == nullptr)
      return true;
    return customprops_setobjectprops(obj, parid, *vh.array);
  }
  }
}
