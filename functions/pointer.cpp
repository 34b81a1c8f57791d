#include "functions/pointer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_geometry.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/group.h"
#include "objects/object.h"
#include "objects/stack.h"

namespace {
enum : uint16_t {
  PE_GLOBALLOC = 149,
  PE_LOCALLOC = 221,
  PE_MOUSE = 246,
  PE_INTERSECT_OBJECT = 202,
  EE_GLOBALLOC = 225,
  EE_LOCALLOC = 290,
  EE_MOUSE = 323,
  EE_INTERSECT_OBJECT = 267,
};

void putpoint(DzValueHolder &ep, int32_t x, int32_t y) {
  char buf[32];
  snprintf(buf, sizeof buf, "%d,%d", x, y);
  ep.copystring(buf, (uint32_t)strlen(buf));
}

// The default stack's window corner on the screen: card points are
// measured from it. Menus live in the window, so no card scroll is added.
void cardorigin(int32_t &left, int32_t &top) {
  left = top = 0;
  if (Dzdefaultstack != nullptr) {
    left = Dzdefaultstack->getrect().x;
    top = Dzdefaultstack->getrect().y;
  }
}

// The pointer on the screen; 0,0 without a display.
void pointer(int32_t &x, int32_t &y) {
  int16_t px = 0, py = 0;
  Dzscreen->querymouse(px, py);
  x = px;
  y = py;
}

// While the drag command runs, the modifiers it plays.
uint16_t modifiers() {
  return Dzscreen->dragmoved ? Dzmodifierstate : Dzscreen->querymodifiers();
}

void updown(DzValueHolder &ep, bool down) {
  ep.setstring(DzSlice::fromcstr(util_updown_name(down)));
}

// The holder's text, a number formatted first.
DzSlice holdertext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    return DzSlice();
  return ep.text;
}

// A name or id of a stack through its properties, as a script asks for it;
// empty for none.
bool stackname(DzValueHolder &ep, DzStack *stack, uint16_t which) {
  ep.setempty();
  return stack == nullptr ||
         stack->getprop(0, which, ep, DzSlice(), false) == ES_NORMAL;
}
}  // namespace

// ---- mouse ------------------------------------------------------------------

DzMouse::~DzMouse() { delete which; }

DzParseStatus DzMouse::parse(DzScanner &sp, bool the) {
  if (get0or1param(sp, which, the) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MOUSE, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzMouse::eval(DzValueHolder &ep) {
  uint16_t button = 0;
  if (which != nullptr) {
    double n = 0.0;
    if (!which->eval(ep)) {
      Dzexecerrors.addexecerror(EE_MOUSE, line, column);
      return false;
    }
    if (!ep.getreal(n, line, column, EE_MOUSE))
      return false;
    n = floor(n + 0.5);
    button = n <= 0.0 ? 0 : (uint16_t)(uint32_t)fmin(n, 4294967295.0);
  }
  updown(ep, Dzscreen->getmousebutton(button));
  return true;
}

// ---- localLoc and globalLoc -------------------------------------------------

DzLocalLoc::~DzLocalLoc() { delete point; }

DzParseStatus DzLocalLoc::parse(DzScanner &sp, bool the) {
  if (get1param(sp, point, the) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LOCALLOC, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzLocalLoc::eval(DzValueHolder &ep) {
  int16_t x = 0, y = 0;
  if (!point->eval(ep) || !util_text_to_point(holdertext(ep), x, y)) {
    Dzexecerrors.add(EE_LOCALLOC, line, column, holdertext(ep));
    return false;
  }
  int32_t left, top;
  cardorigin(left, top);
  putpoint(ep, x - left, y - top);
  return true;
}

DzGlobalLoc::~DzGlobalLoc() { delete point; }

DzParseStatus DzGlobalLoc::parse(DzScanner &sp, bool the) {
  if (get1param(sp, point, the) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_GLOBALLOC, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzGlobalLoc::eval(DzValueHolder &ep) {
  int16_t x = 0, y = 0;
  if (!point->eval(ep) || !util_text_to_point(holdertext(ep), x, y)) {
    Dzexecerrors.add(EE_GLOBALLOC, line, column, holdertext(ep));
    return false;
  }
  int32_t left, top;
  cardorigin(left, top);
  putpoint(ep, x + left, y + top);
  return true;
}

// ---- Objects' places ---------------------------------------------------------

DzIntersectFunction::~DzIntersectFunction() {
  delete first;
  delete second;
}

DzParseStatus DzIntersectFunction::parse(DzScanner &sp, bool) {
  initpoint(sp);
  if (sp.skip(ST_FACTOR, TT_LPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MISSING_LIST_OPEN, sp);
    return PS_ERROR;
  }
  first = new DzChunk(false);
  DzCharClass cl;
  if (first->parse(sp, false) != PS_NORMAL || sp.next(cl) != PS_NORMAL ||
      cl != CC_COMMA) {
    Dzparseerrors.adderror(PE_INTERSECT_OBJECT, sp);
    return PS_ERROR;
  }
  second = new DzChunk(false);
  if (second->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_INTERSECT_OBJECT, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_RPAREN, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzIntersectFunction::eval(DzValueHolder &ep) {
  DzObject *a = nullptr, *b = nullptr;
  uint32_t parid = 0;
  if (!first->getobj(ep, a, parid, true) || a == nullptr ||
      !second->getobj(ep, b, parid, true) || b == nullptr)
    return fn_execfail(*this, EE_INTERSECT_OBJECT);
  DzRect r = util_intersect_rects(a->getrect(), b->getrect());
  ep.setstring(
      DzSlice::fromcstr(r.width > 0 && r.height > 0 ? "true" : "false"));
  return true;
}

// ---- The pointer --------------------------------------------------------------

// A click waiting is taken by the display, which moves the click location.
bool DzMouseClick::eval(DzValueHolder &ep) {
  bool click = Dzscreen->getmouseclick(0);
  ep.setstring(DzSlice::fromcstr(click ? "true" : "false"));
  return true;
}

bool DzMouseH::eval(DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  ep.setinteger(x - left);
  return true;
}

bool DzMouseV::eval(DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  ep.setinteger(y - top);
  return true;
}

bool DzMouseLoc::eval(DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  putpoint(ep, x - left, y - top);
  return true;
}

// The colour of the screen under the pointer.
bool DzMouseColor::eval(DzValueHolder &ep) {
  int32_t x, y;
  pointer(x, y);
  DzColor c;
  Dzscreen->dropper(nullptr, (int16_t)x, (int16_t)y, &c);
  char buf[48];
  snprintf(buf, sizeof buf, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
  ep.copystring(buf, (uint32_t)strlen(buf));
  return true;
}

bool DzMouseStack::eval(DzValueHolder &ep) {
  return stackname(ep, Dzmousestack, P_SHORTNAME);
}

namespace {
// The control at a card point: the control itself when it is visible and
// its rectangle holds the point, or for a group its topmost child there.
DzControl *controlat(DzControl *c, int32_t x, int32_t y) {
  const DzRect &r = c->getrect();
  if (!(c->getflags() & F_VISIBLE) || x < r.x || y < r.y ||
      x >= r.x + r.width || y >= r.y + r.height)
    return nullptr;
  DzControl *first = c->gettype() == CT_GROUP
                         ? static_cast<DzGroup *>(c)->getcontrols()
                         : nullptr;
  if (first != nullptr) {
    DzControl *child = static_cast<DzControl *>(first->getprev());
    for (;;) {
      if (DzControl *inner = controlat(child, x, y))
        return inner;
      if (child == first)
        break;
      child = static_cast<DzControl *>(child->getprev());
    }
  }
  return c;
}
}  // namespace

// "control" and the layer of the control under the pointer on the mouse
// stack's current card (inside groups); empty over none.
bool DzMouseControl::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzmousestack == nullptr || Dzmousestack->getcurcard() == nullptr)
    return true;
  int32_t x, y;
  pointer(x, y);
  x -= Dzmousestack->getrect().x;
  y -= Dzmousestack->getrect().y;
  DzControl *found = nullptr;
  DzControlRef *refs = Dzmousestack->getcurcard()->getrefs();
  DzControlRef *ref = refs != nullptr
                          ? static_cast<DzControlRef *>(refs->getprev())
                          : nullptr;
  while (ref != nullptr && found == nullptr) {
    if (DzControl *c = DzControl::ascontrol(ref->getcontrol()))
      found = controlat(c, x, y);
    ref = ref == refs ? nullptr : static_cast<DzControlRef *>(ref->getprev());
  }
  if (found == nullptr)
    return true;
  DzValueHolder layer;
  if (found->getprop(0, P_LAYER, layer, DzSlice(), false) != ES_NORMAL)
    return true;
  if (layer.state == VS_NUMBER)
    layer.numbertostring();
  std::string text = "control ";
  text.append(layer.text.ptr != nullptr ? layer.text.ptr : "", layer.text.len);
  ep.copystring(text.data(), (uint32_t)text.size());
  return true;
}

// ---- The keyboard ---------------------------------------------------------------

bool DzOptionKey::eval(DzValueHolder &ep) {
  updown(ep, modifiers() & MS_OPTION);
  return true;
}

bool DzShiftKey::eval(DzValueHolder &ep) {
  updown(ep, modifiers() & MS_SHIFT);
  return true;
}

bool DzCommandKey::eval(DzValueHolder &ep) {
  updown(ep, modifiers() & MS_COMMAND);
  return true;
}

bool DzControlKey::eval(DzValueHolder &ep) {
  updown(ep, modifiers() & MS_CONTROL);
  return true;
}

bool DzCapsLockKey::eval(DzValueHolder &ep) {
  updown(ep, modifiers() & MS_CAPSLOCK);
  return true;
}

bool DzKeysDown::eval(DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->getkeysdown(ep);
  return true;
}

// ---- The last click ---------------------------------------------------------------

bool DzClickH::eval(DzValueHolder &ep) {
  ep.setinteger(Dzclickx);
  return true;
}

bool DzClickV::eval(DzValueHolder &ep) {
  ep.setnumber(Dzclicky);
  return true;
}

bool DzClickLoc::eval(DzValueHolder &ep) {
  putpoint(ep, Dzclickx, Dzclicky);
  return true;
}

bool DzClickStack::eval(DzValueHolder &ep) {
  return stackname(ep, Dzclickstack, P_LONGNAME);
}

// ---- Drag and drop ------------------------------------------------------------

bool DzDragSource::eval(DzValueHolder &ep) {
  ep.setempty();
  return Dzdragsource == nullptr ||
         Dzdragsource->getprop(0, P_LONGID, ep, DzSlice(), false) == ES_NORMAL;
}

bool DzDragDestination::eval(DzValueHolder &ep) {
  ep.setempty();
  return Dzdragdest == nullptr ||
         Dzdragdest->getprop(0, P_LONGID, ep, DzSlice(), false) == ES_NORMAL;
}

// The control with the keyboard focus on the focused stack's card, else
// that card; empty while no stack has the focus.
bool DzFocusedObject::eval(DzValueHolder &ep) {
  ep.setempty();
  if (Dzfocusedstack == nullptr)
    return true;
  DzCard *card = Dzfocusedstack->getcurcard();
  DzObject *focused = card->getfocused();
  if (focused == nullptr)
    focused = card;
  return focused->getprop(0, P_LONGID, ep, DzSlice(), false) == ES_NORMAL;
}

// ---- Factory rows -------------------------------------------------------------

static const DzFunctionRow rows[] = {
    {F_MOUSE, factory_makefunction<DzMouse>},
    {F_LOCALLOC, factory_makefunction<DzLocalLoc>},
    {F_GLOBALLOC, factory_makefunction<DzGlobalLoc>},
    {F_MOUSECLICK, factory_makefunction<DzMouseClick>},
    {F_MOUSEH, factory_makefunction<DzMouseH>},
    {F_MOUSEV, factory_makefunction<DzMouseV>},
    {F_MOUSELOC, factory_makefunction<DzMouseLoc>},
    {F_MOUSECOLOR, factory_makefunction<DzMouseColor>},
    {F_MOUSESTACK, factory_makefunction<DzMouseStack>},
    {F_MOUSECONTROL, factory_makefunction<DzMouseControl>},
    {F_OPTIONKEY, factory_makefunction<DzOptionKey>},
    {F_SHIFTKEY, factory_makefunction<DzShiftKey>},
    {F_COMMANDKEY, factory_makefunction<DzCommandKey>},
    {F_CONTROLKEY, factory_makefunction<DzControlKey>},
    {F_CAPSLOCKKEY, factory_makefunction<DzCapsLockKey>},
    {F_KEYSDOWN, factory_makefunction<DzKeysDown>},
    {F_CLICKH, factory_makefunction<DzClickH>},
    {F_CLICKV, factory_makefunction<DzClickV>},
    {F_CLICKLOC, factory_makefunction<DzClickLoc>},
    {F_CLICKSTACK, factory_makefunction<DzClickStack>},
    {F_DRAGSOURCE, factory_makefunction<DzDragSource>},
    {F_INTERSECT, factory_makefunction<DzIntersectFunction>},
    {F_DRAGDESTINATION, factory_makefunction<DzDragDestination>},
    {F_FOCUSEDOBJECT, factory_makefunction<DzFocusedObject>},
};
const DzFunctionTable Dzpointerfunctions = {rows, sizeof rows / sizeof rows[0]};
