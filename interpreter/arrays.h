// Operations on whole associative arrays: split and combine, union and
// intersection of key sets, element-wise arithmetic, statistics,
// transposition and multiplication of numeric matrices, and the iteration
// of "repeat for each element". They work on the fields of DzVariable.
#ifndef DZ_INTERPRETER_ARRAYS_H
#define DZ_INTERPRETER_ARRAYS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"

class DzVariable;
class DzValueHolder;
struct DzArrayElement;

// Errors of element-wise arithmetic (recorded at line 0, column 0).
enum : uint16_t {
  EE_ARRAY_ZERO = 153,      // a non-finite element result, other operand 0
  EE_ARRAY_OVERFLOW = 303,  // a non-finite element result otherwise
};

// The elements (not empty ones) sorted by key as text, each written as
// key, secondary, value, primary (or value, primary without a secondary
// delimiter), the last primary dropped; the variable becomes that text.
// Numbers are formatted by the holder's numberFormat. No table: nothing.
void array_combine(DzVariable &v, char primary, char secondary,
                   DzValueHolder &ep);

// The text cut at each primary delimiter into elements keyed 1, 2, 3 ...
// or, with a secondary delimiter, keyed by the text before it. A variable
// that holds a table is emptied; an empty one stays as it is.
void array_split(DzVariable &v, char primary, char secondary);

// Removes the elements whose key the other lacks (keys compared without
// regard to case); the other without a table empties this one.
void array_intersect(DzVariable &v, const DzVariable &other);
// Adds copies of the other's elements whose key is missing here.
void array_unite(DzVariable &v, const DzVariable &other);

// Every element op the holder's number, or op the element of the
// holder's array with the same key (opcode 6 *, 7 /, 8 div, 9 mod, 10 +,
// 11 -). False when an element is no number or has no partner, or after
// error 153/303 for a non-finite result.
bool array_arithmetic(DzVariable &v, DzValueHolder &other, int opcode);

// Running statistics fed by array_aggregate.
struct DzStatState {
  double sum = 0.0;
  double sumsquares = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  uint32_t count = 0;
};
// Feeds every element's number in table order; false when one is no
// number.
bool array_aggregate(DzVariable &v, DzStatState &state);

// This variable becomes the transpose of a non-sparse two-dimensional
// source (keys "i,j" swapped). False when the source does not qualify.
bool array_transpose(DzVariable &v, DzVariable &source);

// This variable becomes the matrix product a x b of two non-sparse
// two-dimensional arrays. False when they do not qualify.
bool array_matrixmultiply(DzVariable &v, DzVariable &a, DzVariable &b);

// "repeat for each element": the next element after prev (none: the
// first). Ordered one-dimensional arrays go by index from the minimum;
// otherwise in table order. A number-only element gets its text (state
// both). None at the end. index and ordered are the iteration state,
// 0 and the array's ismatrix at first; the first step clears ordered
// (table order for the whole walk) unless every index from the minimum
// to the maximum is a key as "%u" writes it, so no element is skipped.
DzArrayElement *array_nextelement(DzVariable &v, uint32_t &index,
                                  DzArrayElement *prev, bool &ordered,
                                  DzValueHolder &ep);

// The texts of the elements in the order of array_nextelement, without
// changing the array (a number-only element is formatted here by the
// holder's numberFormat): text i ends at ends[i] in texts. "repeat for
// each element" walks these instead of a deep copy of the array.
void array_elementtexts(DzVariable &v, const DzValueHolder &ep,
                        std::string &texts, std::vector<size_t> &ends);

#endif
