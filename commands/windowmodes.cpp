/*
 * Parses and runs the commands that open a stack in a window of a given mode, or pop up a button's
 * menu. The mode is fixed when the statement is built; parse stores the target and the optional
 * clauses as unevaluated expressions, and exec evaluates them on each run. exec first tries the
 * target as an object, then as a stack name, and hands the stack to openwindow, which branches to
 * plain windows, sheets and drawers, or menus. Scripts may run while a window is open, so exec
 * saves the trace flag and default stack beforehand and checks that remembered stacks still exist
 * before using them again.
 */
#include "commands/windowmodes.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/services.h"
#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_cardcoords.h"
#include "interpreter/valueholder.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/sysservices.h"

namespace {

enum : uint16_t {
  PE_SUBWINDOW = 407,
  EE_SUBWINDOW = 582,  // the target, a parent or a popup point
  EE_SUBWINDOW_BUTTON = 583,
};

// These values must equal the template arguments of the matching classes in the header, since mode
// comes from there and is compared with these. Modes 1, 3, 4 and 5 have no name here and appear as
// plain numbers in openwindow.
enum : uint16_t {
  MODE_SHEET = 6,
  MODE_PULLDOWN = 7,
  MODE_POPUP = 8,
  MODE_OPTION = 9,
  MODE_DRAWER = 13,
};

// Whether the stack is one of the family ring or of its substacks.
bool inring(DzStack *ring, DzStack *stack) {
  // The list is circular, so the walk ends on coming back to its head; a null ring, as for a stack
  // without substacks, holds nothing. The sought stack is only compared by address and never
  // dereferenced, which lets callers pass a pointer whose stack may already be deleted.
  DzStack *s = ring;
  if (s == nullptr)
    return false;
  do {
    if (s == stack || inring(s->getsubstacks(), stack))
      return true;
    s = s->nextstack();
  } while (s != ring);
  return false;
}

// Whether a stack remembered before a window opened still exists: its
// scripts may have deleted it meanwhile.
bool stillexists(DzStack *stack) {
  return stack != nullptr && Dzdispatcher != nullptr &&
         inring(Dzdispatcher->getstacks(), stack);
}

// The stack of that name seen from the stack.
DzStack *stacknamed(DzStack *from, const std::string &name) {
  DzSlice s(name.data(), (uint32_t)name.size());
  if (from != nullptr)
    return from->findstackbyname(s);
  return Dzdispatcher != nullptr ? Dzdispatcher->findstackname(s) : nullptr;
}

// Whether the text begins with the word, compared over the word's length
// without regard to case.
bool startswith(const std::string &text, const char *word) {
  // A prefix is enough: "Rightmost" matches "right", but "rig" does not, and empty text matches
  // none of the words used here.
  return strncasecmp(text.c_str(), word, strlen(word)) == 0;
}

std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  // Text that is empty or all blanks must return here, because substr with npos as its start would
  // throw. Otherwise "  left " has its first kept character at 2 and its last at 5, giving
  // substr(2, 4), "left".
  if (a == std::string::npos)
    return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The drawer's side: right 4, left 5, top 6, bottom 7, else 0.
uint16_t drawerposition(const std::string &side) {
  if (startswith(side, "right"))
    return 4;
  if (startswith(side, "left"))
    return 5;
  if (startswith(side, "top"))
    return 6;
  if (startswith(side, "bottom"))
    return 7;
  return 0;
}

// The drawer's alignment: right 5, bottom 10, top 6, left 1, else centre 3.
uint16_t draweralignment(const std::string &align) {
  if (startswith(align, "right"))
    return 5;
  if (startswith(align, "bottom"))
    return 10;
  if (startswith(align, "top"))
    return 6;
  if (startswith(align, "left"))
    return 1;
  return 3;
}

// Puts a drawer against the side of its parent's rectangle, aligned along
// that side (no side given: the left one).
void placedrawer(DzStack *drawer, const DzRect &r, uint16_t position,
                 uint16_t alignment) {
  // Left and top both mean the start of the side, right and bottom both its end, so either pair
  // works for a horizontal or a vertical side. Alignment 10 on a right-hand drawer gives along 2
  // and so positionrel(r, 5, 9); centre would give 8.
  bool start = alignment == 1 || alignment == 6;
  bool end = alignment == 5 || alignment == 10;
  uint16_t along = start ? 0 : end ? 2 : 1;  // start, centre, end
  switch (position) {
  case 4:  // right
    drawer->positionrel(r, 5, (uint16_t)(7 + along));
    break;
  case 6:  // top
    drawer->positionrel(r, (uint16_t)(2 + along), 6);
    break;
  case 7:  // bottom
    drawer->positionrel(r, (uint16_t)(2 + along), 10);
    break;
  default:  // left
    drawer->positionrel(r, 1, (uint16_t)(7 + along));
    break;
  }
}

}  // namespace

DzRect subwindow_placement(DzStack *stack) {
  if (Dzdefaultstack != nullptr &&
      (Dzdefaultstack->getopencount() != 0 || Dzfrontstack == nullptr))
    return Dzdefaultstack->getrect();
  if (Dzfrontstack != nullptr)
    return Dzfrontstack->getrect();
  return stack->getrect();
}

// The statement owns its four expressions; clauses that were not given are still null, which
// delete accepts.
DzSubwindow::~DzSubwindow() {
  delete target;
  delete parentexp;
  delete at;
  delete aligned;
}

// Reads the clauses in a fixed order: target, "at", "in", "aligned". The mode is not consulted, so
// each command accepts the same clauses and exec decides which ones matter. The target is stored
// in the member before it is parsed, so the destructor frees it even when parsing fails.
DzParseStatus DzSubwindow::parse(DzScanner &sp) {
  initpoint(sp);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SUBWINDOW);
  if (cmd_skipword(sp, "at") && scr_parseexp(sp, false, false, at) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SUBWINDOW);
  if (cmd_skipword(sp, "in")) {
    if (cmd_skipword(sp, "this")) {
      if (!cmd_skipword(sp, "stack"))
        cmd_skipword(sp, "window");
      thisstack = true;
      return PS_NORMAL;
    }
    if (cmd_skipword(sp, "stack") || cmd_skipword(sp, "window")) {
      if (!cmd_skipword(sp, "of"))
        cmd_skipword(sp, "on");
      cmd_skipword(sp, "stack");
      if (scr_parseexp(sp, false, false, parentexp) != PS_NORMAL)
        return cmd_parsefail(sp, PE_SUBWINDOW);
    } else {
      DzCharClass cl;
      sp.next(cl);  // anything else after "in" is passed over
    }
  }
  if (cmd_skipword(sp, "aligned")) {
    cmd_skipword(sp, "to");
    if (scr_parseexp(sp, false, false, aligned) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SUBWINDOW);
  }
  return PS_NORMAL;
}

// A parent given by name must be found and open, else error 582 is recorded. "in this" takes the
// default stack without checking that it is open, so opensheet tests that itself. A stack named as
// its own parent counts as having none.
bool DzSubwindow::getparent(DzValueHolder &ep, DzStack *from, DzStack *stack,
                            DzStack *&parent) {
  parent = nullptr;
  if (parentexp != nullptr) {
    {
      // The lock lasts only for this block, so it is gone by the time cmd_execfail records the
      // error below.
      DzErrorLock quiet;
      DzValueHolder vh;
      vh.copycontext(ep);
      if (parentexp->eval(vh))
        parent = stacknamed(from, util_holder_text(vh));
    }
    if (parent == nullptr || parent->getopencount() == 0) {
      cmd_execfail(EE_SUBWINDOW, line, column);
      return false;
    }
  } else if (thisstack) {
    parent = Dzdefaultstack;
  }
  if (parent == stack)
    parent = nullptr;
  return true;
}

// Needs a non-null at, which callers check first. The pointer globals are written only after the
// value has been evaluated and read as a point, so a failure leaves both unchanged.
bool DzSubwindow::setpoint(DzValueHolder &ep) {
  DzValueHolder vh;
  vh.copycontext(ep);
  int16_t x = 0, y = 0;
  if (!at->eval(vh) || vh.state == VS_ARRAY) {
    cmd_execfail(EE_SUBWINDOW, line, column);
    return false;
  }
  std::string text = util_holder_text(vh);
  if (!util_text_to_point(DzSlice(text.data(), (uint32_t)text.size()), x, y)) {
    cmd_execfail(EE_SUBWINDOW, line, column);
    return false;
  }
  Dzmousex = x;
  Dzmousey = y;
  return true;
}

// A button is accepted only by popup, and only while there is a stack under the pointer. The point
// has to be set before the menu is popped up, and a bad one stops the command.
DzExecStatus DzSubwindow::execbutton(DzValueHolder &ep, DzObject *button) {
  if (mode != MODE_POPUP || Dzmousestack == nullptr)
    return cmd_execfail(EE_SUBWINDOW_BUTTON, line, column);
  if (at != nullptr && !setpoint(ep))
    return ES_ERROR;
  Dzpopupservice->popupmenu(button);
  return ES_NORMAL;
}

DzExecStatus DzSubwindow::exec(DzValueHolder &ep) {
  sys_setresult("");
  DzObject *obj = nullptr;
  {
    // Failing to resolve the target as an object is not yet an error: findstack then evaluates the
    // same chunk as a stack name.
    DzErrorLock quiet;
    uint32_t parid = 0;
    if (!target->getobj(ep, obj, parid, true))
      obj = nullptr;
  }
  if (obj != nullptr && obj->gettype() == CT_BUTTON)
    return execbutton(ep, obj);
  DzStack *from = ep.object != nullptr ? ep.object->getstack() : nullptr;
  if (from == nullptr)
    from = Dzdefaultstack;
  DzStack *stack = nullptr;
  if (!findstack(ep, obj, from, stack))
    return cmd_execfail(EE_SUBWINDOW, line, column);
  // An unknown stack does not stop the handler: it is reported through the result, and a message
  // already placed there is kept.
  if (stack == nullptr) {
    if (cmd_resultisempty())
      sys_setresult("can't find stack");
    return ES_NORMAL;
  }
  bool menu = mode == MODE_PULLDOWN || mode == MODE_POPUP ||
              mode == MODE_OPTION;
  if (!menu && from != nullptr)
    util_update_cursor(from, false);
  // Tracing is off while the window is open; both ways out after openwindow must put the old value
  // back.
  bool oldtrace = Dztrace;
  Dztrace = false;
  DzStack *olddefault = Dzdefaultstack;
  // Toplevel, mode 1, keeps a screen lock; the other modes clear it before opening, and it is not
  // set again afterwards.
  if (mode > 2)
    Dzlockscreen = 0;
  OpenOutcome outcome = openwindow(ep, from, stack);
  if (outcome == OPEN_INTERRUPTED) {
    Dztrace = oldtrace;
    return ES_ERROR;
  }
  if (outcome == OPEN_DONE)
    resetcursors(stack);
  Dztrace = oldtrace;
  // Toplevel leaves the default stack as opening made it. The other modes restore the earlier one,
  // unless it was deleted meanwhile, in which case the current one stays.
  if (mode > 1)
    Dzdefaultstack = stillexists(olddefault) ? olddefault : Dzdefaultstack;
  return outcome == OPEN_FAILED ? ES_ERROR : ES_NORMAL;
}

// An object that is not a stack is not refused; the target's text is then looked up as a name.
// True with a null stack means the name evaluated but matched nothing.
bool DzSubwindow::findstack(DzValueHolder &ep, DzObject *obj, DzStack *from,
                            DzStack *&stack) {
  if (obj != nullptr && obj->gettype() == CT_STACK) {
    stack = static_cast<DzStack *>(obj);
    return true;
  }
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!target->eval(vh))
    return false;
  stack = stacknamed(from, util_holder_text(vh));
  return true;
}

DzSubwindow::OpenOutcome
DzSubwindow::openwindow(DzValueHolder &ep, DzStack *from, DzStack *stack) {
  DzRect where = subwindow_placement(stack);
  switch (mode) {
  case 1:
  case 3:
  case 4:
  case 5:
    stack->openrect(where, mode);
    return OPEN_DONE;
  case MODE_SHEET:
  case MODE_DRAWER:
    return opensheet(ep, from, stack, where) ? OPEN_DONE : OPEN_FAILED;
  case MODE_PULLDOWN:
  case MODE_POPUP:
  case MODE_OPTION:
    return openmenu(ep, stack);
  default:
    fprintf(stderr, "Subwindow: ERROR bad mode\n");
    return OPEN_DONE;
  }
}

// The parent is settled first, so a bad one opens nothing. An open parent's rectangle replaces the
// general placement. A drawer with a parent is positioned before openrect; without an "at" clause,
// position 0 and alignment 3 put it centred on the left side.
bool DzSubwindow::opensheet(DzValueHolder &ep, DzStack *from, DzStack *stack,
                            DzRect where) {
  DzStack *parent = nullptr;
  if (!getparent(ep, from, stack, parent))
    return false;
  uint16_t position = 0, alignment = 3;
  if (mode == MODE_DRAWER && at != nullptr)
    drawerplace(ep, position, alignment);
  if (parent != nullptr && parent->getopencount() != 0)
    where = parent->getrect();
  if (mode == MODE_DRAWER && parent != nullptr)
    placedrawer(stack, where, position, alignment);
  stack->openrect(where, mode);
  return true;
}

// The "at" value may hold side and alignment together: "right, top" splits at the comma into
// position 4 and alignment 6. An "aligned" clause that evaluates replaces the second part. Values
// that fail are passed over, leaving position 0 and alignment 3.
void DzSubwindow::drawerplace(DzValueHolder &ep, uint16_t &position,
                              uint16_t &alignment) {
  DzValueHolder vh;
  vh.copycontext(ep);
  std::string side, align;
  if (at->eval(vh)) {
    side = util_holder_text(vh);
    size_t comma = side.find(',');
    if (comma != std::string::npos) {
      align = side.substr(comma + 1);
      side.erase(comma);
    }
  }
  if (aligned != nullptr) {
    DzValueHolder av;
    av.copycontext(ep);
    if (aligned->eval(av))
      align = util_holder_text(av);
  }
  position = drawerposition(trimmed(side));
  alignment = align.empty() ? 3 : draweralignment(trimmed(align));
}

// The target object must agree to open the menu, otherwise nothing happens and no error is
// recorded. Its rectangle is converted from card to global coordinates, except when the target is
// itself a stack. The interrupt flag is read after openrect returns, to catch a signal that came
// while the menu was open.
DzSubwindow::OpenOutcome DzSubwindow::openmenu(DzValueHolder &ep,
                                               DzStack *stack) {
  DzObject *by = Dztarget;
  if (by == nullptr || !by->openmenu(stack))
    return OPEN_NOTHING;
  DzStack *bystack = by->getstack();
  DzRect r = by->getrect();
  if (bystack != nullptr && by != bystack)
    r = util_card_rect_to_global(bystack, r);
  if (mode == MODE_POPUP && at != nullptr && !setpoint(ep))
    return OPEN_FAILED;
  stack->openrect(r, mode);
  return Dzsignalinterrupt ? OPEN_INTERRUPTED : OPEN_DONE;
}

// Clears the flag before resetting, so one change is handled once. The opened stack may have been
// deleted by now, so it is looked up before use; the stack under the pointer is skipped when it is
// the same one.
void DzSubwindow::resetcursors(DzStack *stack) {
  if (!Dzcursorchanged)
    return;
  Dzcursorchanged = false;
  if (stillexists(stack))
    stack->resetcursor();
  if (Dzmousestack != nullptr && Dzmousestack != stack)
    Dzmousestack->resetcursor();
}

static const DzStatementRow rows[] = {
    {C_TOPLEVEL, factory_makestatement<DzTopLevel>},
    {C_MODELESS, factory_makestatement<DzModeless>},
    {C_PALETTE, factory_makestatement<DzPalette>},
    {C_MODAL, factory_makestatement<DzModal>},
    {C_SHEET, factory_makestatement<DzSheet>},
    {C_PULLDOWN, factory_makestatement<DzPulldown>},
    {C_POPUP, factory_makestatement<DzPopup>},
    {C_OPTION, factory_makestatement<DzOption>},
    {C_DRAWER, factory_makestatement<DzDrawer>},
};

// The count is taken from the array, so a new row needs no other change here.
const DzStatementTable Dzwindowmodestatements = {rows,
                                                 sizeof rows / sizeof rows[0]};
