/*
 * Stores one row per control kind and finds it by type, tag, word, template word, tool or
 * capability. Registration puts the row in the registry first and, if accepted, hands its words to
 * the keyword tables. The free functions wrap these lookups with an answer for types that have no
 * row. Templates are made on demand from a row's maker and kept in a global table indexed by type,
 * which owns them.
 */
#include "objects/controlkinds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "interpreter/keywords.h"
#include "objects/object.h"
#include "objects/stacktags.h"

DZ_GLOBALS_DEFINE(controlkinds, DZ_CONTROLKINDS_GLOBALS, nullptr)

DzControlKinds Dzcontrolkinds;

// Two missing words are equal and a missing one differs from any text, so strcmp never gets a
// null.
static bool sameword(const char *a, const char *b) {
  return (a == nullptr) == (b == nullptr) &&
         (a == nullptr || strcmp(a, b) == 0);
}

static bool samerow(const DzControlKind &a, const DzControlKind &b) {
  return a.type == b.type && a.tag == b.tag && a.list == b.list &&
         a.make == b.make && a.templateword == b.templateword &&
         a.caps == b.caps && a.props == b.props &&
         a.commandtable == b.commandtable && a.commandcode == b.commandcode &&
         sameword(a.word, b.word) && sameword(a.plural, b.plural) &&
         sameword(a.shortword, b.shortword) &&
         sameword(a.shortplural, b.shortplural) &&
         sameword(a.newmessage, b.newmessage) &&
         sameword(a.deletemessage, b.deletemessage);
}

bool DzControlKinds::add(const DzControlKind &row) {
  // The range check comes before the type is used as an index; type 0 is refused as well.
  if (row.type == 0 || row.type > MAX_TYPE || row.make == nullptr ||
      row.word == nullptr || row.tag > TAG_LAST)
    return false;
  if (const DzControlKind *had = bytype(row.type))
    return samerow(*had, row);
  // Tag 0 means no tag, so many rows may have it.
  if (row.tag != 0 && bytags[row.tag] != 0)
    return false;
  // The size after the push is the row number plus one: the first row stores 1 and 0 stays free
  // for none. With types 1 to 63 the number fits a byte. A deque does not move its elements when
  // one is added at the end, so row pointers already handed out stay valid.
  rows.push_back(row);
  bytypes[row.type] = (uint8_t)rows.size();
  if (row.tag != 0)
    bytags[row.tag] = (uint8_t)rows.size();
  return true;
}

const DzControlKind *DzControlKinds::bytype(uint16_t type) const {
  if (type > MAX_TYPE || bytypes[type] == 0)
    return nullptr;
  return &rows[bytypes[type] - 1];
}

const DzControlKind *DzControlKinds::bytag(uint8_t tag) const {
  // Needs no range check, as the table has an entry for each of the 256 values of a byte.
  return bytags[tag] != 0 ? &rows[bytags[tag] - 1] : nullptr;
}

static bool isword(DzSlice word, const char *name) {
  // The slice is bounded by its length, not by a terminator. Without the length test "group" would
  // match "groups", whose first five letters are the same.
  return name != nullptr && strlen(name) == word.len &&
         strncasecmp(word.ptr, name, word.len) == 0;
}

const DzControlKind *DzControlKinds::byword(DzSlice word) const {
  // Short forms are not tried: "grp" finds no row here.
  for (const DzControlKind &row : rows)
    if (isword(word, row.word) || isword(word, row.plural))
      return &row;
  return nullptr;
}

const DzControlKind *DzControlKinds::bytemplateword(uint16_t code) const {
  // Rows without a template word hold 0, so a code of 0 would otherwise match the first of them.
  if (code == 0)
    return nullptr;
  for (const DzControlKind &row : rows)
    if (row.templateword == code)
      return &row;
  return nullptr;
}

const DzControlKind *DzControlKinds::bytool(uint16_t tool) const {
  if (tool == 0)
    return nullptr;
  for (const DzControlKind &row : rows)
    if (row.tool == tool)
      return &row;
  return nullptr;
}

const DzControlKind *DzControlKinds::bycap(uint32_t cap) const {
  for (const DzControlKind &row : rows)
    if ((row.caps & cap) != 0)
      return &row;
  return nullptr;
}

// The kind's words in the keyword tables: its chunk words and plurals, its
// template word (a function, and a word of reset), its tool's name and its
// command words.
static void addwords(const DzControlKind &k) {
  scr_addkeyword(ST_FACTOR, k.word, TT_CHUNK, k.type);
  scr_addkeyword(ST_FACTOR, k.plural, TT_CLASS, k.type);
  scr_addkeyword(ST_FACTOR, k.shortword, TT_CHUNK, k.type);
  scr_addkeyword(ST_FACTOR, k.shortplural, TT_CLASS, k.type);
  if (k.templateword != 0) {
    // The word "group" gives "templategroup", entered in two tables under the same code.
    std::string name = std::string("template") + k.word;
    scr_addkeyword(ST_FACTOR, name.c_str(), TT_FUNCTION, k.templateword);
    scr_addkeyword(ST_RESET, name.c_str(), TT_WORD, k.templateword);
  }
  if (k.tool != 0)
    scr_addkeyword(ST_TOOL, k.word, TT_TOOL, k.tool);
  if (k.commandcode != 0) {
    DzKeywordTable table = static_cast<DzKeywordTable>(k.commandtable);
    scr_addkeyword(table, k.shortword, TT_WORD, k.commandcode);
    scr_addkeyword(table, k.word, TT_WORD, k.commandcode);
  }
}

bool controlkinds_register(const DzControlKind &row) {
  if (Dzcontrolkinds.add(row)) {
    addwords(row);
    return true;
  }
  fprintf(stderr, "dz: control kind %u (%s, tag %u) refused: taken twice\n",
          row.type, row.word != nullptr ? row.word : "?", row.tag);
  return false;
}

const char *controlkinds_word(uint16_t type) {
  const DzControlKind *k = Dzcontrolkinds.bytype(type);
  return k != nullptr ? k->word : "";
}

const char *controlkinds_toolname(uint16_t tool) {
  const DzControlKind *k = Dzcontrolkinds.bytool(tool);
  return k != nullptr ? k->word : nullptr;
}

const DzControlKind *controlkinds_of(const DzObject *obj) {
  return obj != nullptr ? Dzcontrolkinds.bytype(obj->gettype()) : nullptr;
}

bool controlkinds_has(uint16_t type, uint32_t cap) {
  const DzControlKind *k = Dzcontrolkinds.bytype(type);
  return k != nullptr && (k->caps & cap) != 0;
}

bool controlkinds_can(const DzObject *obj, uint32_t cap) {
  return obj != nullptr && controlkinds_has(obj->gettype(), cap);
}

DzRecordList controlkinds_list(uint16_t type) {
  const DzControlKind *k = Dzcontrolkinds.bytype(type);
  // A type without a row falls to the controls, so controlkinds_isclip answers false for it.
  return k != nullptr ? k->list : RL_CONTROLS;
}

bool controlkinds_isclip(int32_t type) {
  // The range is tested before the cast, which would otherwise fold large values onto real types:
  // 65546 would become 10.
  return type >= 0 && type <= DzControlKinds::MAX_TYPE &&
         controlkinds_list((uint16_t)type) != RL_CONTROLS;
}

DzObject *controlkinds_template(uint16_t type) {
  const DzControlKind *k = Dzcontrolkinds.bytype(type);
  if (k == nullptr)
    return nullptr;
  // A row exists only for types up to MAX_TYPE, so the index is in range. The reference lets the
  // new object be stored in the table, and later calls return the same one; callers must not
  // delete it.
  DzObject *&slot = Dzkindtemplates.objects[type];
  if (slot == nullptr)
    slot = k->make();
  return slot;
}

DzObject *controlkinds_template_byword(uint16_t code) {
  const DzControlKind *k = Dzcontrolkinds.bytemplateword(code);
  return k != nullptr ? controlkinds_template(k->type) : nullptr;
}

DzObject *controlkinds_template_bycap(uint32_t cap) {
  const DzControlKind *k = Dzcontrolkinds.bycap(cap);
  return k != nullptr ? controlkinds_template(k->type) : nullptr;
}

bool DzKindTemplates::operator==(const DzKindTemplates &o) const {
  // Compares the pointers, not the objects: two tables are equal when they hold the same templates
  // in the same slots.
  return memcmp(objects, o.objects, sizeof objects) == 0;
}

void controlkinds_freetemplates(DzKindTemplates &t) {
  for (DzObject *&obj : t.objects) {
    // Deleting an empty slot does nothing. Setting it to null makes the next request build a fresh
    // template with the kind's defaults instead of returning a freed one.
    delete obj;
    obj = nullptr;
  }
}
