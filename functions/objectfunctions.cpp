#include "functions/objectfunctions.h"

#include <cmath>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_geometry.h"
#include "interpreter/valueholder.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "objects/stacklist.h"

namespace {

enum : uint16_t {
  PE_WITHIN_LPAREN = 124,
  PE_WITHIN_RPAREN = 125,
  PE_TOPSTACK = 421,
  PE_WITHIN_OBJECT = 451,
  PE_WITHIN_POINT = 452,
  EE_TEXTHEIGHTSUM = 590,
  EE_TOPSTACK = 598,
  EE_WITHIN_OBJECT = 627,
  EE_WITHIN_POINT = 628,
};

// Controls have type codes above that of a card.
const uint16_t CT_FIRST_CONTROL = 45;

DzObject *resolve(DzChunk *chunk, DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (chunk == nullptr || !chunk->getobj(ep, obj, parid, true))
    return nullptr;
  return obj;
}

}  // namespace

bool DzMainStacks::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzdispatcher != nullptr)
    Dzdispatcher->getmainstacks(ep);
  return true;
}

bool DzOpenStacks::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzstacks != nullptr)
    Dzstacks->stackprops(ep, P_SHORTNAME);
  return true;
}

bool DzStacks::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzstacks != nullptr)
    Dzstacks->stackprops(ep, P_FILENAME);
  return true;
}

DzTopStack::~DzTopStack() { delete index; }

DzParseStatus DzTopStack::parse(DzScanner &sp, bool the) {
  if (get0or1param(sp, index, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_TOPSTACK);
  return PS_NORMAL;
}

bool DzTopStack::eval(DzValueHolder &ep) {
  DzStack *stack = Dzfrontstack;
  if (index != nullptr) {
    double d = 0.0;
    if (!index->eval(ep) || ep.state == VS_ARRAY ||
        !ep.getreal(d, line, column, EE_TOPSTACK))
      return fn_execfail(*this, EE_TOPSTACK);
    d = std::floor(d + 0.5);
    uint16_t n = d <= 0.0 ? 0 : d >= 65535.0 ? 65535 : (uint16_t)d;
    stack = Dzstacks != nullptr ? Dzstacks->getstackat(n == 0 ? 1 : n)
                                : nullptr;
  }
  ep.setempty();
  if (stack != nullptr)
    stack->getprop(0, P_LONGNAME, ep, DzSlice(), false);
  return true;
}

bool DzMenuObject::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzmenubutton != nullptr)
    Dzmenubutton->getnameprop(P_NAME, ep);
  return true;
}

bool DzMenus::eval(DzValueHolder &ep) {
  ep.setempty();
  return true;
}

bool DzMovingControls::eval(DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->listmoves(ep);
  return true;
}

DzTextHeightSum::~DzTextHeightSum() { delete object; }

DzParseStatus DzTextHeightSum::parse(DzScanner &sp, bool the) {
  return getobjparam(sp, the, true, object);
}

bool DzTextHeightSum::eval(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (object == nullptr || !object->getobj(ep, obj, parid, true) ||
      obj == nullptr)
    return fn_execfail(*this, EE_TEXTHEIGHTSUM);
  return obj->getprop(parid, P_FORMATTEDHEIGHT, ep, DzSlice(), false) ==
         ES_NORMAL;
}

DzWithin::~DzWithin() {
  delete object;
  delete point;
}

DzParseStatus DzWithin::parse(DzScanner &sp, bool) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_LPAREN)
    return fn_parsefail(*this, PE_WITHIN_LPAREN);
  object = new DzChunk(false);
  if (object->parse(sp, false) != PS_NORMAL)
    return fn_parsefail(*this, PE_WITHIN_OBJECT);
  if (sp.next(cl) != PS_NORMAL || cl != CC_COMMA ||
      scr_parseexp(sp, true, false, point) != PS_NORMAL)
    return fn_parsefail(*this, PE_WITHIN_POINT);
  if (sp.next(cl) != PS_NORMAL || cl != CC_RPAREN)
    return fn_parsefail(*this, PE_WITHIN_RPAREN);
  return PS_NORMAL;
}

// A control answers by its shape once the controls draw; until then by its
// rectangle. A hidden control is never within unless showInvisibles is on.
bool DzWithin::eval(DzValueHolder &ep) {
  DzObject *obj = resolve(object, ep);
  if (obj == nullptr)
    return fn_execfail(*this, EE_WITHIN_OBJECT);
  if (!point->eval(ep) || ep.state == VS_ARRAY)
    return fn_execfail(*this, EE_WITHIN_POINT);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  int16_t x = 0, y = 0;
  if (!util_text_to_point(ep.text, x, y)) {
    Dzexecerrors.add(EE_WITHIN_POINT, line, column, ep.text);
    return false;
  }
  bool in = util_point_in_rect(obj->getrect(), x, y);
  if (obj->gettype() >= CT_FIRST_CONTROL && !Dzshowinvisibles &&
      !obj->isvisible())
    in = false;
  ep.setstring(in ? Dztruestring : Dzfalsestring);
  return true;
}

bool DzPropertyNames::eval(DzValueHolder &ep) {
  ep.setempty();
  scr_listkeywords(ep, TT_PROPERTY);
  return true;
}

static const DzFunctionRow rows[] = {
    {F_MAINSTACKS, factory_makefunction<DzMainStacks>},
    {F_OPENSTACKS, factory_makefunction<DzOpenStacks>},
    {F_STACKS, factory_makefunction<DzStacks>},
    {F_TOPSTACK, factory_makefunction<DzTopStack>},
    {F_MENUOBJECT, factory_makefunction<DzMenuObject>},
    {F_MENUS, factory_makefunction<DzMenus>},
    {F_MOVINGCONTROLS, factory_makefunction<DzMovingControls>},
    {F_TEXTHEIGHTSUM, factory_makefunction<DzTextHeightSum>},
    {F_WITHIN, factory_makefunction<DzWithin>},
    {F_PROPERTYNAMES, factory_makefunction<DzPropertyNames>},
};
const DzFunctionTable Dzobjectfunctions = {rows, sizeof rows / sizeof rows[0]};
