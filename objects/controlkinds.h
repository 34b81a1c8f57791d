// The registry of control kinds: one row per kind of object that lives in
// a stack's control or clip lists (groups, buttons, fields, images,
// scrollbars, graphics, players, EPS objects, magnifiers, colour palettes,
// audio and video clips). A row says what the core needs to know of the
// kind without naming its class: its type code and words, its stack-file
// tag, how to make one, its template, its "new" and "delete" messages, its
// capabilities and its property rows.
//
// Each kind's own layer registers its row once at start-up (through
// engine_register, engine/registration.h); the group is the core's own
// kind (objects/registration.cpp). A kind not built yet has no row: create
// of it fails with the create command's error, a record of its tag ends
// the records that hold it as an unknown tag does, its template word
// names no object.
#ifndef DZ_OBJECTS_CONTROLKINDS_H
#define DZ_OBJECTS_CONTROLKINDS_H

#include <cstdint>
#include <deque>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzObject;
class DzPropLink;

// The stack list a kind's objects join when read: controls, or clips.
enum DzRecordList : uint8_t { RL_CONTROLS, RL_AUDIO_CLIPS, RL_VIDEO_CLIPS };

// Capabilities of a kind.
enum : uint32_t {
  KC_HAS_TEXT = 0x1,      // its "text" property is the text of chunks of it
  KC_VALUE_TEXT = 0x2,    // its value (as "me" or "the target") is its text
  KC_ME_TEXT = 0x4,       // as "me" only (buttons: the target is their name)
  KC_SELECTION = 0x8,     // it holds a text selection ("the selectedChunk of")
  KC_SORTS_LINES = 0x10,  // "sort" sorts its lines
  KC_CONTAINER = 0x20,    // it holds controls of its own
  KC_NOT_CREATED = 0x40,  // "create" refuses its word
  // A group's radio behaviour and its hilitedButton properties count it
  // among the choices (its style bits say whether it is a radio choice).
  KC_RADIO_CHOICE = 0x80,
  KC_ACCENT_HILITE = 0x100,  // its hilite is drawn in the accent colour
  // The inner edge of its sunken border takes its parent's back colour.
  KC_BORDER_ON_PARENT = 0x200,
  KC_GROUP_SCROLLBAR = 0x400,  // it can be a group's own scrollbar
  KC_PAINT_TEXT = 0x800,       // it takes the keys under the text tool
  // Its colours are a palette: more than the eight slots, each allocated
  // as a picture's.
  KC_COLOR_PALETTE = 0x1000,
  // Its internal timer shows its next frame: no message a script waits for.
  KC_FRAME_TIMER = 0x2000,
  // The stacks it owns are its menus: the stack lists leave them out.
  KC_OWNS_MENUS = 0x4000,
  // As a stack's first control it makes the stack show the tool in use
  // rather than the stack's own.
  KC_SHOWS_TOOL = 0x8000,
  // Found by id inside groups (as an icon is): a group looks among its
  // children even when the id asked for is not an alternate id.
  KC_ID_IN_GROUPS = 0x10000,
  // Under HyperCard addressing its plain numbers count in the background.
  KC_BACKGROUND_NUMBERS = 0x20000,
  // Its template holds the engine-wide sound settings (playLoudness and
  // playDestination).
  KC_SOUND_SETTINGS = 0x40000,
  // Its lines are menu items: enable, disable and hilite of a line edit
  // the item's markers.
  KC_MENU_ITEMS = 0x80000,
};

struct DzControlKind {
  uint16_t type = 0;  // the type code (CT_GROUP ...)
  // Its words in scripts: the chunk word and the plural ("group",
  // "groups"), their short forms ("grp", "grps"); none where the language
  // has no such word. The keyword tables take them from here when the kind
  // registers, with its template word ("templateGroup") and its tool's
  // name (the word).
  const char *word = nullptr;
  const char *plural = nullptr;
  const char *shortword = nullptr;
  const char *shortplural = nullptr;
  uint8_t tag = 0;  // its stack-file record tag; 0 for none
  DzRecordList list = RL_CONTROLS;
  // A new object of the kind with its defaults, owned by the caller; its
  // record is read by its loadrecord.
  DzObject *(*make)() = nullptr;
  uint16_t templateword = 0;  // the function naming its template; 0: none
  uint16_t tool = 0;  // the tool that draws a new one on a card; 0: none
  const char *newmessage = nullptr;     // "newGroup"; none sends nothing
  const char *deletemessage = nullptr;  // "deleteGroup"
  uint32_t caps = 0;
  // A command's keyword table its words also join, and the code they stand
  // for there (export's format "audioClip", start's "player"); 0: none.
  int32_t commandtable = 0;
  uint16_t commandcode = 0;
  // Its property rows, chained to the control's and the object's; none:
  // the control's rows alone.
  const DzPropLink *props = nullptr;
};

// One registry of kinds (the engine's is Dzcontrolkinds). Rows are copied
// in; the pointers lookups answer stay valid while the registry lives.
class DzControlKinds {
public:
  // Adds a row. False (and nothing added) when its type or its tag is taken
  // by another row, the type or tag is out of range, or it has no maker;
  // registering an equal row again is true and changes nothing.
  bool add(const DzControlKind &row);
  // The row of a type code, a stack-file tag, or a word (singular or
  // plural, any case); none when no kind has it.
  const DzControlKind *bytype(uint16_t type) const;
  const DzControlKind *bytag(uint8_t tag) const;
  const DzControlKind *byword(DzSlice word) const;
  const DzControlKind *bytemplateword(uint16_t code) const;
  // The kind a tool makes (the button tool ...), or none for a tool that
  // makes no control.
  const DzControlKind *bytool(uint16_t tool) const;
  // The first kind with the capability, or none.
  const DzControlKind *bycap(uint32_t cap) const;
  size_t size() const { return rows.size(); }
  const DzControlKind &at(size_t i) const { return rows[i]; }

  enum : uint16_t { MAX_TYPE = 63 };

private:
  std::deque<DzControlKind> rows;
  uint8_t bytypes[MAX_TYPE + 1] = {};  // row number + 1; 0 for none
  uint8_t bytags[256] = {};
};

// The engine's registry, filled at start-up and kept by resets.
extern DzControlKinds Dzcontrolkinds;

// Registers a kind in the engine's registry and adds its words to the
// keyword tables; a refused row (a type or tag taken twice) is a fault of
// the program: it is reported on standard error and false is answered.
bool controlkinds_register(const DzControlKind &row);

// A kind's word as scripts read it (its type word); "" for a type without
// a row.
const char *controlkinds_word(uint16_t type);
// The name of a tool that draws a kind (the kind's word), or none.
const char *controlkinds_toolname(uint16_t tool);

// The kind of an object, or none for stacks, cards and kinds not built.
const DzControlKind *controlkinds_of(const DzObject *obj);
// Whether the kind has the capability; false for an unregistered type.
bool controlkinds_has(uint16_t type, uint32_t cap);
// Whether an object's kind has the capability; false for none, stacks,
// cards and kinds not built.
bool controlkinds_can(const DzObject *obj, uint32_t cap);
// The stack list a type's objects join; RL_CONTROLS for a type without a
// row.
DzRecordList controlkinds_list(uint16_t type);
// Whether a type's objects are clips of their stack (its list is not the
// controls), reached through the stack rather than a card.
bool controlkinds_isclip(int32_t type);

// The template object of a registered kind, made from the kind's maker on
// first use and owned by the registry's globals (a reset frees them); none
// for a type without a row.
DzObject *controlkinds_template(uint16_t type);
// The template a template function names (templateGroup ...), or none.
DzObject *controlkinds_template_byword(uint16_t code);
// The template of the first kind with the capability, or none.
DzObject *controlkinds_template_bycap(uint32_t cap);

// Frees the templates (the release rule of the table below).
struct DzKindTemplates {
  DzObject *objects[DzControlKinds::MAX_TYPE + 1] = {};
  bool operator==(const DzKindTemplates &o) const;
};
void controlkinds_freetemplates(DzKindTemplates &t);

#define DZ_CONTROLKINDS_GLOBALS(V, O, K)                                       \
  O(DzKindTemplates, Dzkindtemplates, DzKindTemplates(),                       \
    controlkinds_freetemplates)
DZ_GLOBALS_DECLARE(controlkinds, DZ_CONTROLKINDS_GLOBALS)

#endif
