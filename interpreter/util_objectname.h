// Object names: the type words of objects and the match of an object
// against a name expression (button "OK").
#ifndef DZ_INTERPRETER_UTIL_OBJECTNAME_H
#define DZ_INTERPRETER_UTIL_OBJECTNAME_H

#include <cstdint>

#include "interpreter/types.h"

// The type word of an object type ("stack", "card", a control kind's word);
// the empty word for the types without one.
const char *util_object_type_word(uint16_t type);

// True when name names an object of that type called objname: equal to the
// name (ASCII case ignored), or a type-word prefix, a double quote, the name
// and a closing quote (as in: button "OK"). An empty slice or an unnamed
// object never matches.
bool util_match_object_name(DzSlice name, uint16_t type, DzSlice objname);

#endif
