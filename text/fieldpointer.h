// What the click and mouse functions read of fields: the field of the last
// click or under the pointer, the range of its text a function names (the
// character, word or line under the point) and the function's text.
#ifndef DZ_TEXT_FIELDPOINTER_H
#define DZ_TEXT_FIELDPOINTER_H

#include <cstdint>

class DzField;
class DzValueHolder;

// None for a code that is no click or mouse function.
DzField *fieldpointer_object(uint16_t code);
bool fieldpointer_range(uint16_t code, uint32_t &start, uint32_t &end);
// False for a code that is no click or mouse function.
bool fieldpointer_describe(uint16_t code, DzValueHolder &ep);

#endif
