// Custom properties: named values that scripts store on any object,
// grouped into property sets, which the object's getProp and setProp
// handlers may intercept; and the properties array that reads or sets many
// built-in properties at once by name.
//
// An object's sets are a list of arrays (DzVariable, linked through next)
// owned by the object; the first is the current set. While the list is not
// empty exactly one set has the empty name: the default set.
#ifndef DZ_OBJECTS_CUSTOMPROPS_H
#define DZ_OBJECTS_CUSTOMPROPS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzObject;
class DzValueHolder;
class DzVariable;

// The codes 303-309 of getprop and setprop. Reading 303 takes the
// property's name from the holder's text and the key from key; setting
// takes the name from name. False after recording an error.
bool customprops_get(DzObject &obj, uint32_t parid, uint16_t which,
                     DzValueHolder &vh, DzSlice key, bool effective);
bool customprops_set(DzObject &obj, uint32_t parid, uint16_t which,
                     DzValueHolder &vh, DzSlice name, DzSlice key,
                     bool effective);

// Sets, for each element of the array whose key names a built-in
// property, that property to the element's value. A property that refuses
// its value is passed over without an error; always true.
bool customprops_setobjectprops(DzObject &obj, uint32_t parid,
                                DzVariable &array);

// One key of the properties array: its name and the property it reads.
struct DzObjectPropertyName {
  std::string name;
  uint16_t code;
};

// The keys of the properties array of an object: those its property
// chain's first link lists (objects/objectprops.h), else, for a kind whose
// rows list none, the keys kept here for the kinds not built yet; none
// (count 0) for an object without a list.
const DzObjectPropertyName *customprops_list(const DzObject &obj,
                                             size_t &count);

// The module's table: the keys of the properties arrays (file-private
// rows, kept by resets).
DZ_GLOBALS_DECLARE(customprops, DZ_GLOBALS_NONE)

#endif
