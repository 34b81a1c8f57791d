#include "interpreter/property.h"

DzParseStatus DzProperty::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  return PS_ERROR;
}
