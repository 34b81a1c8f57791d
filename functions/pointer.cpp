/*
 * Evaluates script functions about the pointer, modifier keys, last click, drag and drop and
 * keyboard focus, and converts points between screen and card. Each evaluator leaves its answer in
 * the value holder and returns true, or returns false on failure. Pointer positions come from the
 * display in screen coordinates and are made card-relative by subtracting the default stack's
 * window corner, while click and drag answers are read from globals kept elsewhere. The
 * definitions near the end tie evaluators to their parameter counts, and the row table maps
 * function codes to them for the factory.
 */
#include "functions/pointer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "functions/rowfunctions.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/stack.h"

namespace {
// The PE_ codes are reported while a script is parsed, the EE_ codes while it is evaluated; the
// two kinds go to separate error lists.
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

// The buffer cannot overflow: two 32-bit numbers take at most 11 characters each, which with the
// comma and the final NUL makes 24 of the 32 bytes.
void putpoint(DzValueHolder &ep, int32_t x, int32_t y) {
  char buf[32];
  snprintf(buf, sizeof buf, "%d,%d", x, y);
  ep.copystring(buf, (uint32_t)strlen(buf));
}

// The default stack's window corner on the screen: card points are
// measured from it. Menus live in the window, so no card scroll is added.
void cardorigin(int32_t &left, int32_t &top) {
  // Both results are set before the test, so callers may pass uninitialised variables. Without a
  // default stack the origin is 0,0 and card points equal screen points.
  left = top = 0;
  if (Dzdefaultstack != nullptr) {
    left = Dzdefaultstack->getrect().x;
    top = Dzdefaultstack->getrect().y;
  }
}

// The pointer on the screen; 0,0 without a display.
void pointer(int32_t &x, int32_t &y) {
  // The display fills 16-bit values; they are widened here so that callers subtract the origin in
  // 32 bits.
  int16_t px = 0, py = 0;
  Dzscreen->querymouse(px, py);
  x = px;
  y = py;
}

// While the drag command runs, the modifiers it plays.
uint16_t modifiers() {
  return Dzscreen->dragmoved ? Dzmodifierstate : Dzscreen->querymodifiers();
}

// Callers pass a masked modifier word directly as the flag: a nonzero bit converts to true,
// whatever its position.
void updown(DzValueHolder &ep, bool down) {
  ep.setstring(DzSlice::fromcstr(util_updown_name(down)));
}

// A name or id of a stack through its properties, as a script asks for it;
// empty for none.
bool stackname(DzValueHolder &ep, DzStack *stack, uint16_t which) {
  // Emptied first, so a missing stack yields empty text and success; only a failing property makes
  // this false.
  ep.setempty();
  return stack == nullptr ||
         stack->getprop(0, which, ep, DzSlice(), false) == ES_NORMAL;
}
}  // namespace

// ---- mouse ------------------------------------------------------------------

// the mouse, mouse(n): "down" or "up" of a button (none: any button).
static bool evalmouse(DzRowFunction &node, DzValueHolder &ep) {
  // Button 0 stands for any button and stays in force when no parameter was given.
  uint16_t button = 0;
  if (node.params[0] != nullptr) {
    double n = 0.0;
    if (!node.params[0]->eval(ep))
      return fn_execfail(node, EE_MOUSE);
    // getreal receives the position and error code itself, so a failure returns at once instead of
    // going through fn_execfail.
    if (!ep.getreal(n, node.line, node.column, EE_MOUSE))
      return false;
    // Rounds to the nearest whole number, halves upwards: 1.5 asks for button 2 and 2.4 also for
    // button 2.
    n = floor(n + 0.5);
    // The cap comes before the cast because converting a double beyond the integer's range is
    // undefined in C++. Zero and negative numbers become 0, any button.
    button = n <= 0.0 ? 0 : (uint16_t)(uint32_t)fmin(n, 4294967295.0);
  }
  updown(ep, Dzscreen->getmousebutton(button));
  return true;
}

// ---- localLoc and globalLoc -------------------------------------------------

// The point parameter moved by the card's origin on the screen, times sign
// (-1: from the screen into the card, 1: back); error code when the
// parameter is no point.
static bool movebyorigin(DzRowFunction &node, DzValueHolder &ep, int sign,
                         uint16_t code) {
  // A failed evaluation and a text that is no point end in the same error, with the holder's text
  // as its token. The parameter is used untested because both definitions demand exactly one.
  int16_t x = 0, y = 0;
  if (!node.params[0]->eval(ep) ||
      !util_text_to_point(fn_holdertext(ep), x, y)) {
    Dzexecerrors.add(code, node.line, node.column, fn_holdertext(ep));
    return false;
  }
  int32_t left, top;
  cardorigin(left, top);
  // With the window corner at 100,50, localLoc of 130,70 gives 130 - 100, 70 - 50 = 30,20, and
  // globalLoc of 30,20 gives 130,70 again.
  putpoint(ep, x + sign * left, y + sign * top);
  return true;
}

// localLoc(point): a screen point in the default stack's card.
static bool evallocalloc(DzRowFunction &node, DzValueHolder &ep) {
  return movebyorigin(node, ep, -1, EE_LOCALLOC);
}

// globalLoc(point): a point of the default stack's card on the screen.
static bool evalgloballoc(DzRowFunction &node, DzValueHolder &ep) {
  return movebyorigin(node, ep, 1, EE_GLOBALLOC);
}

// ---- Objects' places ---------------------------------------------------------

DzIntersectFunction::~DzIntersectFunction() {
  // Either pointer is still null if parsing stopped before reaching it, and deleting null does
  // nothing, so a half-parsed node can be destroyed.
  delete first;
  delete second;
}

// Reads "(", an object, a comma, an object and ")". Each chunk is stored in its member before it
// is parsed, so on an error return the destructor still frees it. A missing comma is reported with
// the same code as a bad object.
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

// The holder serves as working space while both objects are looked up, and receives the answer
// only once both are found. If the first lookup fails, the second is not tried.
bool DzIntersectFunction::eval(DzValueHolder &ep) {
  DzObject *a = nullptr, *b = nullptr;
  uint32_t parid = 0;
  if (!first->getobj(ep, a, parid, true) || a == nullptr ||
      !second->getobj(ep, b, parid, true) || b == nullptr)
    return fn_execfail(*this, EE_INTERSECT_OBJECT);
  // Both sides must be positive: an object spanning x 0 to 10 and one starting at x 10 share an
  // overlap of width 0, which gives "false".
  DzRect r = util_intersect_rects(a->getrect(), b->getrect());
  ep.setstring(
      DzSlice::fromcstr(r.width > 0 && r.height > 0 ? "true" : "false"));
  return true;
}

// ---- The pointer --------------------------------------------------------------

// A click waiting is taken by the display, which moves the click location.
static bool evalmouseclick(DzRowFunction &, DzValueHolder &ep) {
  bool click = Dzscreen->getmouseclick(0);
  ep.setstring(DzSlice::fromcstr(click ? "true" : "false"));
  return true;
}

// The result is negative when the pointer is left of the window: pointer 80 with the window's left
// at 100 gives -20.
static bool evalmouseh(DzRowFunction &, DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  ep.setinteger(x - left);
  return true;
}

static bool evalmousev(DzRowFunction &, DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  ep.setinteger(y - top);
  return true;
}

// One query supplies both coordinates, so they belong to the same moment; asking mouseH and then
// mouseV queries twice, and the pointer may move between.
static bool evalmouseloc(DzRowFunction &, DzValueHolder &ep) {
  int32_t x, y, left, top;
  pointer(x, y);
  cardorigin(left, top);
  putpoint(ep, x - left, y - top);
  return true;
}

// The colour of the screen under the pointer.
static bool evalmousecolor(DzRowFunction &, DzValueHolder &ep) {
  int32_t x, y;
  pointer(x, y);
  DzColor c;
  // The casts lose nothing, since pointer() widened these values from 16 bits.
  Dzscreen->dropper(nullptr, (int16_t)x, (int16_t)y, &c);
  char buf[48];
  // The shift drops the low byte of each channel, so 65535 is written as 255.
  snprintf(buf, sizeof buf, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
  ep.copystring(buf, (uint32_t)strlen(buf));
  return true;
}

static bool evalmousestack(DzRowFunction &, DzValueHolder &ep) {
  return stackname(ep, Dzmousestack, P_SHORTNAME);
}

// "control" and the layer of the control under the pointer on the mouse
// stack's current card (inside groups), as the card tracks it; empty over
// none.
static bool evalmousecontrol(DzRowFunction &, DzValueHolder &ep) {
  // Emptied first, so each early return below answers with empty text and not with an error,
  // including when the layer cannot be read.
  ep.setempty();
  if (Dzmousestack == nullptr || Dzmousestack->getcurcard() == nullptr)
    return true;
  DzControl *found = Dzmousestack->getcurcard()->getpointercontrol();
  if (found == nullptr)
    return true;
  // The layer gets a holder of its own, which keeps ep empty if the property fails.
  DzValueHolder layer;
  if (found->getprop(0, P_LAYER, layer, DzSlice(), false) != ES_NORMAL)
    return true;
  // A numeric layer has to be turned into text before its characters are appended: layer 3 gives
  // "control 3".
  if (layer.state == VS_NUMBER)
    layer.numbertostring();
  std::string text = "control ";
  text.append(layer.text.ptr != nullptr ? layer.text.ptr : "", layer.text.len);
  ep.copystring(text.data(), (uint32_t)text.size());
  return true;
}

// ---- The keyboard ---------------------------------------------------------------

static bool evaloptionkey(DzRowFunction &, DzValueHolder &ep) {
  updown(ep, modifiers() & MS_OPTION);
  return true;
}

static bool evalshiftkey(DzRowFunction &, DzValueHolder &ep) {
  updown(ep, modifiers() & MS_SHIFT);
  return true;
}

static bool evalcommandkey(DzRowFunction &, DzValueHolder &ep) {
  updown(ep, modifiers() & MS_COMMAND);
  return true;
}

static bool evalcontrolkey(DzRowFunction &, DzValueHolder &ep) {
  updown(ep, modifiers() & MS_CONTROL);
  return true;
}

static bool evalcapslockkey(DzRowFunction &, DzValueHolder &ep) {
  updown(ep, modifiers() & MS_CAPSLOCK);
  return true;
}

// Asks the display directly and does not go through modifiers(), so the drag command's
// Dzmodifierstate is not consulted here.
static bool evalkeysdown(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->getkeysdown(ep);
  return true;
}

// ---- The last click ---------------------------------------------------------------

static bool evalclickh(DzRowFunction &, DzValueHolder &ep) {
  // The stored click is returned as it stands, with no origin subtracted, unlike mouseH.
  ep.setinteger(Dzclickx);
  return true;
}

static bool evalclickv(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(Dzclicky);
  return true;
}

// Reads the same globals as clickH and clickV; evaluating mouseClick in between can change them.
static bool evalclickloc(DzRowFunction &, DzValueHolder &ep) {
  putpoint(ep, Dzclickx, Dzclicky);
  return true;
}

// Gives the long name, where mouseStack gives the short one.
static bool evalclickstack(DzRowFunction &, DzValueHolder &ep) {
  return stackname(ep, Dzclickstack, P_LONGNAME);
}

// ---- Drag and drop ------------------------------------------------------------

static bool evaldragsource(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  return Dzdragsource == nullptr ||
         Dzdragsource->getprop(0, P_LONGID, ep, DzSlice(), false) == ES_NORMAL;
}

// As with the drag source, no destination is a valid state: empty text and success.
static bool evaldragdestination(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  return Dzdragdest == nullptr ||
         Dzdragdest->getprop(0, P_LONGID, ep, DzSlice(), false) == ES_NORMAL;
}

// The control with the keyboard focus on the focused stack's card, else
// that card; empty while no stack has the focus.
static bool evalfocusedobject(DzRowFunction &, DzValueHolder &ep) {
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

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef mousedef = {PE_MOUSE,    0,    1,
                                       FF_OPTIONAL, true, evalmouse};
// The fewest and the most are both 1, which movebyorigin relies on when it uses its parameter
// without a null test.
static const DzFunctionDef locallocdef = {PE_LOCALLOC, 1,    1,
                                          FF_FACTOR,   true, evallocalloc};
static const DzFunctionDef globallocdef = {PE_GLOBALLOC, 1,    1,
                                           FF_FACTOR,    true, evalgloballoc};
static const DzFunctionDef mouseclickdef = fn_noparams(evalmouseclick);
static const DzFunctionDef mousehdef = fn_noparams(evalmouseh);
static const DzFunctionDef mousevdef = fn_noparams(evalmousev);
static const DzFunctionDef mouselocdef = fn_noparams(evalmouseloc);
static const DzFunctionDef mousecolordef = fn_noparams(evalmousecolor);
static const DzFunctionDef mousestackdef = fn_noparams(evalmousestack);
static const DzFunctionDef mousecontroldef = fn_noparams(evalmousecontrol);
static const DzFunctionDef optionkeydef = fn_noparams(evaloptionkey);
static const DzFunctionDef shiftkeydef = fn_noparams(evalshiftkey);
static const DzFunctionDef commandkeydef = fn_noparams(evalcommandkey);
static const DzFunctionDef controlkeydef = fn_noparams(evalcontrolkey);
static const DzFunctionDef capslockkeydef = fn_noparams(evalcapslockkey);
static const DzFunctionDef keysdowndef = fn_noparams(evalkeysdown);
static const DzFunctionDef clickhdef = fn_noparams(evalclickh);
static const DzFunctionDef clickvdef = fn_noparams(evalclickv);
static const DzFunctionDef clicklocdef = fn_noparams(evalclickloc);
static const DzFunctionDef clickstackdef = fn_noparams(evalclickstack);
static const DzFunctionDef dragsourcedef = fn_noparams(evaldragsource);
static const DzFunctionDef dragdestinationdef = fn_noparams(
    evaldragdestination);
static const DzFunctionDef focusedobjectdef = fn_noparams(evalfocusedobject);

// The definitions are template arguments, so each must be a named static object. Intersect parses
// its own operands and is therefore created from its class. A function without a row here is not
// offered through this table.
static const DzFunctionRow rows[] = {
    {F_MOUSE, fn_makerow<mousedef>},
    {F_LOCALLOC, fn_makerow<locallocdef>},
    {F_GLOBALLOC, fn_makerow<globallocdef>},
    {F_MOUSECLICK, fn_makerow<mouseclickdef>},
    {F_MOUSEH, fn_makerow<mousehdef>},
    {F_MOUSEV, fn_makerow<mousevdef>},
    {F_MOUSELOC, fn_makerow<mouselocdef>},
    {F_MOUSECOLOR, fn_makerow<mousecolordef>},
    {F_MOUSESTACK, fn_makerow<mousestackdef>},
    {F_MOUSECONTROL, fn_makerow<mousecontroldef>},
    {F_OPTIONKEY, fn_makerow<optionkeydef>},
    {F_SHIFTKEY, fn_makerow<shiftkeydef>},
    {F_COMMANDKEY, fn_makerow<commandkeydef>},
    {F_CONTROLKEY, fn_makerow<controlkeydef>},
    {F_CAPSLOCKKEY, fn_makerow<capslockkeydef>},
    {F_KEYSDOWN, fn_makerow<keysdowndef>},
    {F_CLICKH, fn_makerow<clickhdef>},
    {F_CLICKV, fn_makerow<clickvdef>},
    {F_CLICKLOC, fn_makerow<clicklocdef>},
    {F_CLICKSTACK, fn_makerow<clickstackdef>},
    {F_DRAGSOURCE, fn_makerow<dragsourcedef>},
    {F_INTERSECT, factory_makefunction<DzIntersectFunction>},
    {F_DRAGDESTINATION, fn_makerow<dragdestinationdef>},
    {F_FOCUSEDOBJECT, fn_makerow<focusedobjectdef>},
};
const DzFunctionTable Dzpointerfunctions = {rows, sizeof rows / sizeof rows[0]};
