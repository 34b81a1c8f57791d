// Object properties. Each object kind lists the properties it answers as
// rows (code, getter, setter, flags) in a table of its own; getprop and
// setprop find the code's row in their kind's table and hand every other
// code to the base class's table, which ends with errors 348 and 361.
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
  EE_STACK_CANT_MAIN = 560,       // the main stack cannot change
  EE_STACK_NOT_NUMBER = 561,      // icon or windowShape not a number
  EE_STACK_BAD_LIMIT = 563,       // a size limit not 0 to 65535
  EE_STACK_NO_STACK = 565,        // no stack of that name
  EE_STACK_NOT_MAIN = 566,        // not a main stack
};

// One reading or setting: the object (of the kind whose table holds the
// row) and what getprop or setprop was given. name is setprop's name
// argument (custom properties), key the custom property's key or set.
template <class T> struct DzObjectPropCall {
  T &object;
  uint32_t parid;
  uint16_t which;
  DzSlice name;
  DzSlice key;
  bool effective;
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

// Runs a row's getter: a row without one reads empty.
template <class T>
DzExecStatus objectprops_get(const DzObjectPropRow<T> &row,
                             DzObjectPropCall<T> &c, DzValueHolder &vh) {
  if (row.get == nullptr) {
    objectprops_empty(vh);
    return ES_NORMAL;
  }
  return row.get(c, vh) ? ES_NORMAL : ES_ERROR;
}

// Runs a row's setter: a read-only row refuses with 361; a row without a
// setter accepts any value without effect.
template <class T>
DzExecStatus objectprops_set(const DzObjectPropRow<T> &row,
                             DzObjectPropCall<T> &c, DzValueHolder &vh) {
  if (row.flags & PF_READONLY) {
    objectprops_error(EE_OBJECT_CANT_SET);
    return ES_ERROR;
  }
  if (row.set == nullptr)
    return ES_NORMAL;
  return row.set(c, vh) ? ES_NORMAL : ES_ERROR;
}

#endif
