#include "interpreter/chunk.h"

DzParseStatus DzChunk::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  return PS_ERROR;
}

bool DzChunk::getobj(DzValueHolder &ep, DzObject *&obj, uint32_t &parid,
                     bool recurse) {
  obj = nullptr;
  parid = 0;
  return false;
}
