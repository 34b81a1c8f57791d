/*
 * Reports a refused property setting as an execution error.
 */
#include "interpreter/proptable.h"

#include "interpreter/errorlist.h"
#include "interpreter/property.h"
#include "interpreter/valueholder.h"

bool prop_refuse_set(DzValueHolder &ep, uint16_t line, uint16_t column) {
  // The error carries ep.text, so a number, array or unset value is converted first.
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  Dzexecerrors.add(EE_PROPERTY_CANT_SET, line, column, ep.text);
  return false;
}
