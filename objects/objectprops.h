// Object properties. Each object kind lists the properties it answers as
// rows (code, getter, setter, flags) in a table of its own, a link of a
// chain: the kind's rows, then the control's (for controls), then the
// object's. One dispatcher (objectprops_getprop, objectprops_setprop) finds
// the first row of the code along the object's chain (DzObject::propchain)
// and applies its flags: a read-only row refuses with 361, a PF_REDRAW row
// that sets redraws the object (its old area too when it moved), so no
// setter redraws by hand. A code no link has ends with 348 or 361.
//
// The rows of the base class (every object: names, geometry, flags,
// colours and patterns, text attributes, ink, blend level, script) are in
// objects/objectprops.cpp, the stack's in objects/stackprops.cpp, the
// card's in objects/cardprops.cpp, the custom properties and the
// properties array in objects/customprops.cpp.
#ifndef DZ_OBJECTS_OBJECTPROPS_H
#define DZ_OBJECTS_OBJECTPROPS_H

#include <cstdint>
#include <string>

#include "interpreter/proptable.h"
#include "interpreter/types.h"

class DzObject;
class DzValueHolder;

// Execution errors of object properties. They are recorded at line 0,
// column 0, with the value's text as token where a value was converted.
enum : uint16_t {
  EE_OBJECT_BAD_ALIGN = 342,       // textAlign not left/center/right/justify
  EE_OBJECT_BAD_COLOR = 343,       // not a colour
  EE_OBJECT_BAD_COLORS = 344,      // not a list of colours
  EE_OBJECT_CANT_LAYER = 345,      // no parent, or the card refuses
  EE_OBJECT_BAD_STYLE = 346,       // an unknown textStyle word
  EE_OBJECT_NO_PROPERTY = 348,     // reading a property the object lacks
  EE_OBJECT_BAD_LAYER = 349,       // not "top", "bottom" or a number
  EE_OBJECT_NOT_BOOLEAN = 352,     // not "true" or "false"
  EE_OBJECT_NOT_NUMBER = 354,      // not a number
  EE_OBJECT_NOT_POINT = 355,       // not two comma-separated numbers
  EE_OBJECT_NOT_RECT = 356,        // not four comma-separated numbers
  EE_OBJECT_BAD_PIXEL = 358,       // not an unsigned number
  EE_OBJECT_BAD_PATTERN = 359,     // not an unsigned number
  EE_OBJECT_SCRIPT_RUNNING = 360,  // the object's handler is running
  EE_OBJECT_CANT_SET = 361,        // setting a property the object lacks
  EE_OBJECT_BAD_HEIGHT = 362,      // textHeight not a number
  EE_OBJECT_BAD_SIZE = 363,        // textSize not empty and not a number
  EE_OBJECT_PROTECTED = 564,       // script of a locked protected stack
};

// Execution errors of stack properties.
enum : uint16_t {
  EE_STACK_BAD_UNDERLINE = 452,   // underlineLinks not a boolean
  EE_STACK_BAD_DECORATION = 556,  // an unknown decoration word
  EE_STACK_BAD_ID = 557,          // not a number, or below the id counter
  EE_STACK_BAD_PASSKEY = 558,     // the passkey is wrong
  EE_STACK_NO_SUBSTACK = 559,     // a substacks line names no stack
  EE_STACK_CANT_MAIN = 560,       // the main stack cannot change
  EE_STACK_NOT_NUMBER = 561,      // icon or windowShape not a number
  EE_STACK_BAD_LIMIT = 563,       // a size limit not 0 to 65535
  EE_STACK_NO_STACK = 565,        // no stack of that name
  EE_STACK_NOT_MAIN = 566,        // not a main stack
};

// One reading or setting: the object (of the kind whose table holds the
// row) and what getprop or setprop was given. name is setprop's name
// argument (custom properties), key the custom property's key or set.
class DzPropLink;
template <class T> struct DzObjectPropCall {
  T &object;
  uint32_t parid;
  uint16_t which;
  DzSlice name;
  DzSlice key;
  bool effective;
  // The links after the row's own: where objectprops_passget and
  // objectprops_passset hand the code on.
  const DzPropLink *next = nullptr;
};
template <class T> using DzObjectPropRow = DzPropRow<DzObjectPropCall<T>>;
template <class T> using DzObjectPropTable = DzPropTable<DzObjectPropCall<T>>;

// Records an object property error (line 0, column 0); with a holder its
// text (a number formatted first) is the token. Always false.
bool objectprops_error(uint16_t code, DzValueHolder *vh = nullptr);

// ---- Conversions shared by the kinds' rows ------------------------------
// Each reads the holder's text (a number formatted first); a failure
// records the error code with the text as token and answers false.

void objectprops_empty(DzValueHolder &vh);
DzSlice objectprops_text(DzValueHolder &vh);
void objectprops_setboolean(DzValueHolder &vh, bool b);
// A copy of s, empty for none.
void objectprops_setcstring(DzValueHolder &vh, const char *s);
bool objectprops_boolean(DzValueHolder &vh, bool &b,
                         uint16_t code = EE_OBJECT_NOT_BOOLEAN);
bool objectprops_int16(DzValueHolder &vh, int16_t &v,
                       uint16_t code = EE_OBJECT_NOT_NUMBER);
bool objectprops_uint16(DzValueHolder &vh, uint16_t &v,
                        uint16_t code = EE_OBJECT_NOT_NUMBER);
bool objectprops_uint32(DzValueHolder &vh, uint32_t &v,
                        uint16_t code = EE_OBJECT_NOT_NUMBER);
// Sets (true) or clears (false) the mask bits; changed tells whether the
// word changed.
bool objectprops_flag(DzValueHolder &vh, uint32_t &word, uint32_t mask,
                      bool &changed, uint16_t code = EE_OBJECT_NOT_BOOLEAN);

// What getprop and setprop were given, for any kind.
struct DzPropArgs {
  uint32_t parid;
  uint16_t which;
  DzSlice name;
  DzSlice key;
  bool effective;
};

// One link of a property chain: the rows of one kind (built once from a
// static array), the link after it, and the keys that the properties
// array of an object whose chain starts here lists (comma-separated; none
// for none).
class DzPropLink {
public:
  DzPropLink(const DzPropLink *next, const char *listed)
      : next(next), listed(listed) {}
  virtual ~DzPropLink() = default;
  DzPropLink(const DzPropLink &) = delete;
  DzPropLink &operator=(const DzPropLink &) = delete;

  // The row of the code in this link (its flags too), or none.
  virtual const void *find(int32_t code, uint8_t &flags) const = 0;
  // Run the row find answered on the object (of the link's kind).
  virtual bool get(const void *row, DzObject &o, const DzPropArgs &a,
                   DzValueHolder &vh) const = 0;
  virtual bool set(const void *row, DzObject &o, const DzPropArgs &a,
                   DzValueHolder &vh) const = 0;

  const DzPropLink *const next;
  const char *const listed;
};

// The link of a kind whose object class is T: its rows, then next.
template <class T> class DzObjectPropLink : public DzPropLink {
public:
  template <size_t N>
  DzObjectPropLink(const DzObjectPropRow<T> (&rows)[N], const DzPropLink *next,
                   const char *listed = nullptr)
      : DzPropLink(next, listed), table(rows) {}

  const void *find(int32_t code, uint8_t &flags) const override {
    const DzObjectPropRow<T> *row = table.find(code);
    if (row != nullptr)
      flags = row->flags;
    return row;
  }
  bool get(const void *row, DzObject &o, const DzPropArgs &a,
           DzValueHolder &vh) const override {
    const DzObjectPropRow<T> &r = *static_cast<const DzObjectPropRow<T> *>(row);
    if (r.get == nullptr) {
      objectprops_empty(vh);
      return true;
    }
    DzObjectPropCall<T> c{static_cast<T &>(o), a.parid, a.which, a.name, a.key,
                          a.effective,         next};
    return r.get(c, vh);
  }
  bool set(const void *row, DzObject &o, const DzPropArgs &a,
           DzValueHolder &vh) const override {
    const DzObjectPropRow<T> &r = *static_cast<const DzObjectPropRow<T> *>(row);
    if (r.set == nullptr)
      return true;
    DzObjectPropCall<T> c{static_cast<T &>(o), a.parid, a.which, a.name, a.key,
                          a.effective,         next};
    return r.set(c, vh);
  }

private:
  DzObjectPropTable<T> table;
};

// The dispatcher: reads or sets the property along the chain from its
// first link, applying the row's flags (above). ES_NORMAL, or ES_ERROR
// after recording an execution error.
DzExecStatus objectprops_getprop(const DzPropLink *chain, DzObject &o,
                                 const DzPropArgs &a, DzValueHolder &vh);
DzExecStatus objectprops_setprop(const DzPropLink *chain, DzObject &o,
                                 const DzPropArgs &a, DzValueHolder &vh);

// For a row that adds to what the links after it do: hands the call on
// to them (their flags applied). True when they succeeded.
template <class T>
bool objectprops_passget(DzObjectPropCall<T> &c, DzValueHolder &vh) {
  DzPropArgs a{c.parid, c.which, c.name, c.key, c.effective};
  return objectprops_getprop(c.next, c.object, a, vh) == ES_NORMAL;
}
template <class T>
bool objectprops_passset(DzObjectPropCall<T> &c, DzValueHolder &vh) {
  DzPropArgs a{c.parid, c.which, c.name, c.key, c.effective};
  return objectprops_setprop(c.next, c.object, a, vh) == ES_NORMAL;
}

// Rows of a bit of the object's flags word that is stored and nothing
// else (the setter refuses a value that is not true or false).
template <class T, uint32_t F>
bool objectprops_getflag(DzObjectPropCall<T> &c, DzValueHolder &vh) {
  objectprops_setboolean(vh, c.object.getflag(F));
  return true;
}
template <class T, uint32_t F>
bool objectprops_setflag(DzObjectPropCall<T> &c, DzValueHolder &vh) {
  bool on;
  if (!objectprops_boolean(vh, on))
    return false;
  c.object.setflag(on, F);
  return true;
}
// The table row of such a bit of T's flags (rowflags: PF_REDRAW ...).
#define DZ_OBJECT_FLAG_ROW(T, code, bit, rowflags)                             \
  { code, objectprops_getflag<T, bit>, objectprops_setflag<T, bit>, rowflags }

// The links every control and every object ends with.
const DzPropLink *object_proplink();
const DzPropLink *control_proplink();

#endif
