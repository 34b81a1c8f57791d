// What the row functions of this folder share: the text of a parameter as
// they read it, and a class of its own for the node of a row.
#ifndef DZ_FUNCTIONS_ROWFUNCTIONS_H
#define DZ_FUNCTIONS_ROWFUNCTIONS_H

#include "interpreter/function.h"
#include "interpreter/valueholder.h"

// The holder's text, a number formatted first; an array or nothing gives
// the empty slice. The slice borrows the holder's text.
inline DzSlice fn_holdertext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    return DzSlice();
  return ep.text;
}

// The node of the row D under a class name, for code that makes a
// function's node by its class.
template <const DzFunctionDef &D> class DzRowNode : public DzRowFunction {
public:
  DzRowNode() : DzRowFunction(D) {}
};

#endif
