#include "functions/objectfunctions.h"

#include <cmath>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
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

}  // namespace

// The short names of the main stacks, one a line.
static bool evalmainstacks(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  if (Dzdispatcher != nullptr)
    Dzdispatcher->getmainstacks(ep);
  return true;
}

// The open stacks (not menus) front to back: openStacks (also windows)
// gives their short names, stacks their file names.
static bool evalopenstacks(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  if (Dzstacks != nullptr)
    Dzstacks->stackprops(ep, P_SHORTNAME);
  return true;
}

static bool evalstacks(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  if (Dzstacks != nullptr)
    Dzstacks->stackprops(ep, P_FILENAME);
  return true;
}

// topStack (also currentWindow, topWindow): the long name of the front
// stack, or of the n-th open stack; empty when there is none.
static bool evaltopstack(DzRowFunction &node, DzValueHolder &ep) {
  DzStack *stack = Dzfrontstack;
  if (node.params[0] != nullptr) {
    double d = 0.0;
    if (!node.params[0]->eval(ep) || ep.state == VS_ARRAY ||
        !ep.getreal(d, node.line, node.column, EE_TOPSTACK))
      return fn_execfail(node, EE_TOPSTACK);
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

// menuObject (also menuButton): the name of the button whose menu opened
// last; menus: always empty.
static bool evalmenuobject(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  if (Dzmenubutton != nullptr)
    Dzmenubutton->getnameprop(P_NAME, ep);
  return true;
}

static bool evalmenus(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  return true;
}

// The long ids of the controls being moved, one a line.
static bool evalmovingcontrols(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->listmoves(ep);
  return true;
}

// The formattedHeight of the object.
static bool evaltextheightsum(DzRowFunction &node, DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (node.object == nullptr || !node.object->getobj(ep, obj, parid, true) ||
      obj == nullptr)
    return fn_execfail(node, EE_TEXTHEIGHTSUM);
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
  DzObject *obj = chunk_object(object, ep);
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

// Every property keyword, one a line, in table order.
static bool evalpropertynames(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  scr_listkeywords(ep, TT_PROPERTY);
  return true;
}

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef topstackdef = {PE_TOPSTACK, 0,     1,
                                          FF_OPTIONAL, false, evaltopstack};
static const DzFunctionDef textheightsumdef = {
    0, 0, 1, FF_OBJECT, false, evaltextheightsum};
static const DzFunctionDef mainstacksdef = fn_noparams(evalmainstacks);
static const DzFunctionDef openstacksdef = fn_noparams(evalopenstacks);
static const DzFunctionDef stacksdef = fn_noparams(evalstacks);
static const DzFunctionDef menuobjectdef = fn_noparams(evalmenuobject);
static const DzFunctionDef menusdef = fn_noparams(evalmenus);
static const DzFunctionDef movingcontrolsdef = fn_noparams(evalmovingcontrols);
static const DzFunctionDef propertynamesdef = fn_noparams(evalpropertynames);

static const DzFunctionRow rows[] = {
    {F_MAINSTACKS, fn_makerow<mainstacksdef>},
    {F_OPENSTACKS, fn_makerow<openstacksdef>},
    {F_STACKS, fn_makerow<stacksdef>},
    {F_TOPSTACK, fn_makerow<topstackdef>},
    {F_MENUOBJECT, fn_makerow<menuobjectdef>},
    {F_MENUS, fn_makerow<menusdef>},
    {F_MOVINGCONTROLS, fn_makerow<movingcontrolsdef>},
    {F_TEXTHEIGHTSUM, fn_makerow<textheightsumdef>},
    {F_WITHIN, factory_makefunction<DzWithin>},
    {F_PROPERTYNAMES, fn_makerow<propertynamesdef>},
};
const DzFunctionTable Dzobjectfunctions = {rows, sizeof rows / sizeof rows[0]};
