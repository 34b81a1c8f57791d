/*
 * Runs the script commands that imitate the user or animate objects. Parsing stores a command's
 * operands as owned expressions and chunks; running evaluates them in a new value holder with the
 * caller's context, then acts through the display, the dispatcher or a stack. click, drag and type
 * change the global pointer, button or modifier records before calling the event entry points, so
 * that handlers see the simulated state, and put saved values back afterwards. A true result from
 * Dzscreen->wait means the wait was cut short, which most of the timed commands report as an
 * aborted error.
 */
#include "commands/input.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/util_points.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/errorreport.h"
#include "objects/pending.h"
#include "objects/stack.h"
#include "platform/sysservices.h"

namespace {

// PE_ codes go to cmd_parsefail while a script is read; EE_ codes are recorded with a line and
// column while it runs. For click and drag points, one EE_ code means that the expression failed
// and a separate one that its value was not a point.
enum : uint16_t {
  PE_CLICK_BUTTON = 45,
  PE_CLICK_POINT = 46,
  PE_CLICK_AT = 47,
  PE_DRAG_BUTTON = 86,
  PE_DRAG_END = 87,
  PE_DRAG_START = 88,
  PE_DRAG_FROM = 89,
  PE_DRAG_TO = 90,
  PE_FOCUS_OBJECT = 136,
  PE_GRAB_OBJECT = 162,
  PE_MOVE_OBJECT = 247,
  PE_MOVE_DESTINATION = 248,
  PE_MOVE_START = 249,
  PE_MOVE_WITHOUT = 250,
  PE_MOVE_TO = 251,
  PE_TYPE_TEXT = 429,
  EE_BEEP_COUNT = 44,
  EE_CLICK_ABORTED = 98,
  EE_CLICK_BUTTON = 99,
  EE_CLICK_POINT = 100,
  EE_CLICK_NOT_POINT = 101,
  EE_CLICK_NO_WINDOW = 102,
  EE_DRAG_ABORTED = 171,
  EE_DRAG_BUTTON = 172,
  EE_DRAG_END = 173,
  EE_DRAG_END_NOT_POINT = 174,
  EE_DRAG_START = 175,
  EE_DRAG_START_NOT_POINT = 176,
  EE_FOCUS_BAD_OBJECT = 213,
  EE_GRAB_BAD_OBJECT = 232,
  EE_MOVE_ABORTED = 324,
  EE_MOVE_NO_OBJECT = 325,
  EE_MOVE_DESTINATION = 326,
  EE_MOVE_DURATION = 327,
  EE_MOVE_DURATION_NOT_NUMBER = 328,
  EE_MOVE_NOT_POINTS = 329,
  EE_MOVE_START = 330,
  EE_MOVE_START_NOT_POINT = 331,
  EE_TYPE_ABORTED = 604,
  EE_TYPE_TEXT = 605,
};

// The X11 keysym of the Return key, which type sends for a line feed.
enum : uint32_t { XK_RETURN_KEY = 0xff0d };

// Parses an expression (a comma joins a point's two numbers).
DzParseStatus parsepoint(DzScanner &sp, DzExpression *&exp, uint16_t code) {
  if (scr_parseexp(sp, false, true, exp) != PS_NORMAL)
    return cmd_parsefail(sp, code);
  return PS_NORMAL;
}

// Evaluates the expression into the holder as text; false when it fails.
bool evaltext(DzExpression *exp, DzValueHolder &vh) {
  if (!exp->eval(vh))
    return false;
  // A number is turned into its text and an array into empty text, so callers can go straight to
  // vh.text.
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  else if (vh.state == VS_ARRAY)
    vh.setempty();
  return true;
}

// The button number of an optional expression: rounded half up, 0 for a
// negative value; 1 without one.
bool evalbutton(DzExpression *exp, DzValueHolder &ep, uint16_t &button,
                uint16_t line, uint16_t column, uint16_t code) {
  button = 1;
  if (exp == nullptr)
    return true;
  DzValueHolder vh;
  vh.copycontext(ep);
  double d;
  // Both kinds of failure are recorded in this function, so the caller only has to return
  // ES_ERROR.
  if (!exp->eval(vh)) {
    Dzexecerrors.addexecerror(code, line, column);
    return false;
  }
  if (!vh.getreal(d, line, column, code))
    return false;
  // 2.5 gives 3 and 70000 is held at 65535. The range is tested before the cast because converting
  // a double that does not fit uint16_t is undefined.
  d = std::floor(d + 0.5);
  button = d < 0 ? 0 : d > 65535 ? 65535 : (uint16_t)d;
  return true;
}

// The bit of a mouse button in Dzbuttonstate (none for 0 or beyond 16).
uint16_t buttonbit(uint16_t button) {
  // Button 1 gives 1, button 3 gives 4 and button 16 gives 32768. The lower limit keeps button 0
  // from shifting by a negative count.
  return button >= 1 && button <= 16 ? (uint16_t)(1u << (button - 1)) : 0;
}

// Evaluates a point; 0 done, else the error code to record (with the text
// as its token for a value that is not a point).
uint16_t evalpoint(DzExpression *exp, DzValueHolder &ep, int16_t &x, int16_t &y,
                   uint16_t evalcode, uint16_t pointcode, DzValueHolder &vh) {
  // The two codes must differ: callers compare the result with evalcode to choose between
  // cmd_execfail and failtoken, and failtoken then needs the text left in vh. Use x and y only
  // when the result is 0.
  vh.copycontext(ep);
  if (!evaltext(exp, vh))
    return evalcode;
  if (!util_text_to_point(vh.text, x, y))
    return pointcode;
  return 0;
}

// For a command that cannot go on after a value was evaluated: that text goes into the error
// record beside the position. Returning ES_ERROR lets exec end with this call.
DzExecStatus failtoken(uint16_t code, uint16_t line, uint16_t column,
                       const DzValueHolder &vh) {
  Dzexecerrors.add(code, line, column, vh.text);
  return ES_ERROR;
}

// The optional "with keys" clause.
DzParseStatus parsekeys(DzScanner &sp, DzStatement *s, uint16_t &mods) {
  // Without the clause mods keeps its earlier value, which is 0 for the members passed in here.
  if (!cmd_skipword(sp, "with"))
    return PS_NORMAL;
  return s->getmods(sp, mods);
}

// Saves the pointer and keyboard record for a simulated event and puts it
// back when it goes.
struct DzInputState {
  // These initializers copy the globals when the object is declared, so it has to be declared
  // before the first of them is changed. The struct has no destructor: click and drag write the
  // fields back themselves, each by its own rules.
  int16_t mousex = Dzmousex, mousey = Dzmousey;
  uint16_t modifiers = Dzmodifierstate, buttons = Dzbuttonstate;
  DzStack *mousestack = Dzmousestack;
};

}  // namespace

// ---- click ------------------------------------------------------------------------

DzClick::~DzClick() {
  // A parse may stop halfway and leave either pointer null, which delete accepts, so this also
  // frees what a failed parse had read.
  delete button;
  delete where;
}

// Accepts click [with] [button n] at point [with keys]. The first "with" may be left out, so both
// "click button 2 at 10,20" and "click at 10,20" parse, while "at" is required.
DzParseStatus DzClick::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "with");
  if (cmd_skipword(sp, "button") &&
      scr_parseexp(sp, true, false, button) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLICK_BUTTON);
  if (sp.skip(ST_FACTOR, TT_PREP, PR_AT) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLICK_AT);
  if (parsepoint(sp, where, PE_CLICK_POINT) != PS_NORMAL)
    return PS_ERROR;
  return parsekeys(sp, this, modifiers);
}

// Plays a press and a release in the default stack's window through the dispatcher. The button and
// the point are evaluated before any global changes, so an error in them leaves nothing to undo.
DzExecStatus DzClick::exec(DzValueHolder &ep) {
  uint16_t which;
  if (!evalbutton(button, ep, which, line, column, EE_CLICK_BUTTON))
    return ES_ERROR;
  DzValueHolder vh;
  int16_t x, y;
  if (uint16_t err = evalpoint(where, ep, x, y, EE_CLICK_POINT,
                               EE_CLICK_NOT_POINT, vh))
    return err == EE_CLICK_POINT ? cmd_execfail(err, line, column)
                                 : failtoken(err, line, column, vh);
  DzStack *stack = Dzdefaultstack;
  DzDrawable *window = stack != nullptr ? stack->getwindow() : nullptr;
  if (window == nullptr) {
    failtoken(EE_CLICK_NO_WINDOW, line, column, vh);
    object_remarknowindow("click", stack);
    return ES_ERROR;
  }
  DzInputState saved;
  uint16_t bit = buttonbit(which);
  Dzmousex = x;
  Dzmousey = y;
  Dzmodifierstate = modifiers;
  Dzmousestack = stack;
  Dzbuttonstate |= bit;
  Dzdispatcher->wmfocus(window, x, y);
  // Handlers run by wmfocus may have changed both records, so they are set again for the press,
  // and the modifiers once more for the release.
  Dzmodifierstate = modifiers;
  Dzbuttonstate |= bit;
  Dzdispatcher->wmdown(window, which);
  // Dzmousestack is read again because handling the press may have changed it. The flush brings
  // out what the press drew before the pause of 0.2 seconds.
  if (Dzmousestack != nullptr && Dzmousestack->getwindow() != nullptr)
    Dzscreen->flushwindow(Dzmousestack->getwindow());
  // An abort is only remembered here. The release and the restoring below must still take place,
  // or the button would stay recorded as down.
  bool aborted = Dzscreen->wait(0.2, false, false);
  Dzclickx = x;
  Dzclicky = y;
  Dzmodifierstate = modifiers;
  Dzbuttonstate &= (uint16_t)~bit;
  // The window may have closed while the press was handled.
  if (stack->getwindow() == window)
    Dzdispatcher->wmup(window, which);
  Dzmodifierstate = saved.modifiers;
  Dzbuttonstate = saved.buttons;
  // The old pointer position comes back when there was no mouse stack before or its mode is not 0,
  // and wmfocus then tells that stack's window, if it has one, where the pointer is. With an
  // earlier stack in mode 0 the pointer record stays where the click left it.
  if (saved.mousestack == nullptr || saved.mousestack->getmode() != 0) {
    Dzmousestack = saved.mousestack;
    Dzmousex = saved.mousex;
    Dzmousey = saved.mousey;
    if (saved.mousestack != nullptr && saved.mousestack->getwindow() != nullptr)
      Dzdispatcher->wmfocus(saved.mousestack->getwindow(), saved.mousex,
                            saved.mousey);
  }
  if (aborted)
    return cmd_execfail(EE_CLICK_ABORTED, line, column);
  return ES_NORMAL;
}

// ---- drag -------------------------------------------------------------------------

DzDrag::~DzDrag() {
  delete button;
  delete from;
  delete to;
}

// Accepts drag [with] [button n] from point to point [with keys]. "from" and "to" can each come
// from the keyword table as a token type of their own or as a preposition, so both are tried.
DzParseStatus DzDrag::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "with");
  if (cmd_skipword(sp, "button") &&
      scr_parseexp(sp, true, false, button) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DRAG_BUTTON);
  if (sp.skip(ST_FACTOR, TT_FROM) != PS_NORMAL &&
      sp.skip(ST_FACTOR, TT_PREP, PR_FROM) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DRAG_FROM);
  if (parsepoint(sp, from, PE_DRAG_START) != PS_NORMAL)
    return PS_ERROR;
  if (sp.skip(ST_FACTOR, TT_TO) != PS_NORMAL &&
      sp.skip(ST_FACTOR, TT_PREP, PR_TO) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DRAG_TO);
  if (parsepoint(sp, to, PE_DRAG_END) != PS_NORMAL)
    return PS_ERROR;
  return parsekeys(sp, this, modifiers);
}

// Calls the stack's own mouse methods, not the dispatcher as click does, in the order move, down,
// further moves, up. Without a default stack it succeeds and does nothing, but only after the
// operands have been evaluated.
DzExecStatus DzDrag::exec(DzValueHolder &ep) {
  uint16_t which;
  if (!evalbutton(button, ep, which, line, column, EE_DRAG_BUTTON))
    return ES_ERROR;
  DzValueHolder vh;
  int16_t sx, sy, ex, ey;
  if (uint16_t err = evalpoint(from, ep, sx, sy, EE_DRAG_START,
                               EE_DRAG_START_NOT_POINT, vh))
    return err == EE_DRAG_START ? cmd_execfail(err, line, column)
                                : failtoken(err, line, column, vh);
  if (uint16_t err = evalpoint(to, ep, ex, ey, EE_DRAG_END,
                               EE_DRAG_END_NOT_POINT, vh))
    return err == EE_DRAG_END ? cmd_execfail(err, line, column)
                              : failtoken(err, line, column, vh);
  DzStack *stack = Dzdefaultstack;
  if (stack == nullptr)
    return ES_NORMAL;
  DzInputState saved;
  Dzmodifierstate = modifiers;
  Dzredrawselection = true;
  // This replaces the whole record, where click only adds its bit, so buttons recorded as down
  // before do not show during the drag.
  Dzbuttonstate = buttonbit(which);
  Dzmousex = sx;
  Dzmousey = sy;
  Dzscreen->dragmoved = 1;  // the display reports Dzmodifierstate meanwhile
  stack->mousemove(sx, sy);
  stack->mousedown(which);
  bool aborted = false;
  // Speed 0 jumps to the end with a single move. Any other value is a distance per second.
  if (Dzdragspeed == 0) {
    Dzmousex = ex;
    Dzmousey = ey;
    stack->mousemove(ex, ey);
  } else {
    if (DzDrawable *w = stack->getwindow())
      Dzscreen->flushwindow(w);
    int32_t dx = std::abs(ex - sx), dy = std::abs(ey - sy);
    int32_t signx = ex > sx ? 1 : ex < sx ? -1 : 0;
    int32_t signy = ey > sy ? 1 : ey < sy ? -1 : 0;
    // From 0,0 to 300,400 the distance is 500, so a speed of 250 takes 2 seconds.
    double duration = std::sqrt((double)dx * dx + (double)dy * dy) /
                      (double)Dzdragspeed;
    double start = sys_time();
    int16_t px = sx, py = sy;
    // Equal start and end points skip the loop, so the release follows the press without a wait.
    while (px != ex || py != ey) {
      if (Dzscreen->wait(Dzsyncrate / 1000.0, false, true)) {
        aborted = true;
        break;
      }
      // The position comes from the clock, not from counting steps, so a slow handler makes the
      // pointer skip ahead instead of lengthening the drag. In the example, 0.5 seconds after the
      // start it is at 75,100. Once the time is up nx and ny keep the exact end point, which ends
      // the loop.
      double elapsed = sys_time() - start;
      int16_t nx = ex, ny = ey;
      if (elapsed < duration) {
        nx = (int16_t)(sx + (int32_t)(signx * dx * elapsed / duration));
        ny = (int16_t)(sy + (int32_t)(signy * dy * elapsed / duration));
      }
      if (nx != px || ny != py) {
        px = nx;
        py = ny;
        Dzmousex = px;
        Dzmousey = py;
        stack->mousemove(px, py);
      }
    }
  }
  // An aborted drag comes through here too: the stack gets its mouseup and the globals are
  // restored before the error is recorded.
  Dzbuttonstate &= (uint16_t)~buttonbit(which);
  stack->mouseup(which);
  Dzmodifierstate = saved.modifiers;
  Dzbuttonstate = saved.buttons;
  Dzmousex = saved.mousex;
  Dzmousey = saved.mousey;
  Dzscreen->dragmoved = 0;
  if (aborted)
    return cmd_execfail(EE_DRAG_ABORTED, line, column);
  return ES_NORMAL;
}

// ---- type ---------------------------------------------------------------------------

DzTypeCommand::~DzTypeCommand() { delete text; }

DzParseStatus DzTypeCommand::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, text) != PS_NORMAL)
    return cmd_parsefail(sp, PE_TYPE_TEXT);
  return parsekeys(sp, this, modifiers);
}

// Sends the text byte by byte to the default stack as key presses and releases. The modifiers are
// put back on the aborted path as well as at the end.
DzExecStatus DzTypeCommand::exec(DzValueHolder &ep) {
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!evaltext(text, vh))
    return cmd_execfail(EE_TYPE_TEXT, line, column);
  // The text is typed from a copy: a handler of a key may change the
  // variable it came from.
  std::vector<char> chars(vh.text.ptr, vh.text.ptr + vh.text.len);
  DzStack *stack = Dzdefaultstack;
  if (stack == nullptr)
    return ES_NORMAL;
  uint16_t oldmods = Dzmodifierstate;
  Dzmodifierstate = modifiers;
  stack->focusin();
  uint16_t n = (uint16_t)chars.size();
  double start = sys_time();
  for (uint16_t i = 0; i < n; i++) {
    // Without the unsigned type, bytes above 127 could be negative and would pass the test for
    // control codes below.
    unsigned char c = (unsigned char)chars[i];
    char keytext[2] = {(char)c, '\0'};
    uint32_t key = c;
    // Control codes and 255 carry no text and go out as a keysym only: a tab, 9, becomes 0xff09,
    // 255 becomes 0xffff, and a line feed becomes Return.
    if (c < 32 || c == 255) {
      keytext[0] = '\0';
      key = c == '\n' ? XK_RETURN_KEY : 0xff00u + c;
    }
    // The default stack is looked up anew for the press and for the release, because a key's
    // handler may change or clear it.
    if (Dzdefaultstack != nullptr) {
      Dzdefaultstack->keydown(keytext, key);
      if (Dzdefaultstack != nullptr)
        Dzdefaultstack->keyup(keytext, key);
    }
    // Due times count from the start of typing, so time spent in handlers is taken off the pause.
    // At a typing rate of 50 the wait after the third key lasts until 0.15 seconds. No wait
    // follows the last key.
    double due = start + (i + 1) * (Dztypingrate / 1000.0);
    double now = sys_time();
    if (i + 1 < n && due > now && Dzscreen->wait(due - now, false, false)) {
      Dzmodifierstate = oldmods;
      return cmd_execfail(EE_TYPE_ABORTED, line, column);
    }
  }
  Dzmodifierstate = oldmods;
  return ES_NORMAL;
}

// ---- beep ---------------------------------------------------------------------------

DzBeep::~DzBeep() { delete count; }

DzParseStatus DzBeep::parse(DzScanner &sp) {
  initpoint(sp);
  // The count is optional. The result of the attempt is ignored, and exec takes a null count as
  // one beep.
  cmd_tryexp(sp, false, count);
  return PS_NORMAL;
}

DzExecStatus DzBeep::exec(DzValueHolder &ep) {
  uint32_t beeps = 1;
  if (count != nullptr) {
    DzValueHolder vh;
    vh.copycontext(ep);
    double d;
    if (!count->eval(vh))
      return cmd_execfail(EE_BEEP_COUNT, line, column);
    if (!vh.getreal(d, line, column, EE_BEEP_COUNT))
      return ES_ERROR;
    d = std::floor(d + 0.5);
    // A negative count gives no beep and 2.5 gives three. The cap of a million keeps the value
    // within the range of the cast.
    beeps = d < 0 ? 0 : d > 1e6 ? 1000000 : (uint32_t)d;
  }
  while (beeps > 0) {
    Dzscreen->beep();
    beeps--;
    if (beeps > 1 && Dzscreen->wait(0.5, false, false))
      break;
  }
  return ES_NORMAL;
}

// ---- focus ----------------------------------------------------------------------------

DzFocus::~DzFocus() { delete target; }

DzParseStatus DzFocus::parse(DzScanner &sp) {
  initpoint(sp);
  sp.skip(ST_FACTOR, TT_OF);
  // The chunk goes into the member before it is parsed, so the destructor frees it when the parse
  // fails.
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_FOCUS_OBJECT);
  return PS_NORMAL;
}

DzExecStatus DzFocus::exec(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  // The tests run from left to right, so obj is used only after getobj has succeeded. The
  // iscontroltype test must come before the cast to DzControl below.
  if (!target->getobj(ep, obj, parid, true) || obj->gettype() <= 46 ||
      !DzControl::iscontroltype(obj->gettype()) ||
      !(obj->getflags() & F_TRAVERSAL_ON))
    return cmd_execfail(EE_FOCUS_BAD_OBJECT, line, column);
  if (DzStack *stack = obj->getstack())
    stack->setfocus(static_cast<DzControl *>(obj));
  return ES_NORMAL;
}

// ---- grab -----------------------------------------------------------------------------

DzGrab::~DzGrab() { deletetargets(targets); }

DzParseStatus DzGrab::parse(DzScanner &sp) {
  initpoint(sp);
  // An empty target list counts as a parse failure, so exec can use targets without testing for
  // null.
  if (gettargets(sp, targets, false) != PS_NORMAL || targets == nullptr)
    return cmd_parsefail(sp, PE_GRAB_OBJECT);
  return PS_NORMAL;
}

DzExecStatus DzGrab::exec(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (!targets->getobj(ep, obj, parid, true) ||
      !DzControl::iscontroltype(obj->gettype()))
    return cmd_execfail(EE_GRAB_BAD_OBJECT, line, column);
  static_cast<DzControl *>(obj)->grab();
  return ES_NORMAL;
}

// ---- move -----------------------------------------------------------------------------

DzMove::~DzMove() {
  delete target;
  delete from;
  delete to;
  delete duration;
}

// Accepts move object [from point], then "to", "relative" or "rel" with the points, an optional
// duration, and at most one "without messages" or "without waiting".
DzParseStatus DzMove::parse(DzScanner &sp) {
  initpoint(sp);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MOVE_OBJECT);
  if (sp.skip(ST_FACTOR, TT_FROM) == PS_NORMAL ||
      sp.skip(ST_FACTOR, TT_PREP, PR_FROM) == PS_NORMAL) {
    if (scr_parseexp(sp, false, true, from) != PS_NORMAL)
      return cmd_parsefail(sp, PE_MOVE_START);
  }
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || cl != CC_ID)
    return cmd_parsefail(sp, PE_MOVE_TO);
  if (cmd_tokenis(sp, "relative") || cmd_tokenis(sp, "rel"))
    relative = true;
  else if (!cmd_tokenis(sp, "to"))
    return cmd_parsefail(sp, PE_MOVE_TO);
  if (scr_parseexp(sp, false, true, to) != PS_NORMAL)
    return cmd_parsefail(sp, PE_MOVE_DESTINATION);
  if (getdelay(sp, duration, units) != PS_NORMAL)
    return PS_ERROR;
  if (cmd_skipword(sp, "without")) {
    if (cmd_skipword(sp, "messages"))
      messages = false;
    else if (cmd_skipword(sp, "waiting"))
      waiting = false;
    else
      return cmd_parsefail(sp, PE_MOVE_WITHOUT);
  }
  return PS_NORMAL;
}

// Builds a path of points, hands it to the display and, unless told otherwise, waits for the
// length of the move.
DzExecStatus DzMove::exec(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (!target->getobj(ep, obj, parid, true))
    return cmd_execfail(EE_MOVE_NO_OBJECT, line, column);
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!evaltext(to, vh))
    return cmd_execfail(EE_MOVE_DESTINATION, line, column);
  std::vector<DzPoint> path;
  // With "from" the path is exactly two points, so the destination has to be a single point here.
  if (from != nullptr) {
    DzPoint end;
    if (!util_text_to_point(vh.text, end.x, end.y))
      return failtoken(EE_MOVE_NOT_POINTS, line, column, vh);
    DzValueHolder fv;
    DzPoint begin;
    if (uint16_t err = evalpoint(from, ep, begin.x, begin.y, EE_MOVE_START,
                                 EE_MOVE_START_NOT_POINT, fv))
      return err == EE_MOVE_START ? cmd_execfail(err, line, column)
                                  : failtoken(err, line, column, fv);
    path.push_back(begin);
    path.push_back(end);
  } else {
    if (!util_text_to_points(path, vh.text))
      return failtoken(EE_MOVE_NOT_POINTS, line, column, vh);
    if (path.empty())
      return ES_NORMAL;
    // A single point is a destination, and the centre of the object is put before it as the start.
    // An object at 10,20 that is 100 wide and 50 high has its centre at 60,45, so "relative 5,-5"
    // ends at 65,40. A longer path is used as given.
    if (path.size() == 1) {
      const DzRect &r = obj->getrect();
      DzPoint begin;
      begin.x = (int16_t)(r.x + r.width / 2);
      begin.y = (int16_t)(r.y + r.height / 2);
      if (relative) {
        path[0].x = (int16_t)(path[0].x + begin.x);
        path[0].y = (int16_t)(path[0].y + begin.y);
      }
      path.insert(path.begin(), begin);
    }
  }
  double seconds = 0.0;
  // Without a duration seconds stays 0. Otherwise 90 ticks become 1.5 seconds and 500 milliseconds
  // become 0.5.
  if (duration != nullptr) {
    DzValueHolder dv;
    dv.copycontext(ep);
    if (!duration->eval(dv))
      return cmd_execfail(EE_MOVE_DURATION, line, column);
    if (!dv.getreal(seconds, line, column, EE_MOVE_DURATION_NOT_NUMBER))
      return ES_ERROR;
    if (units == DU_MILLISECONDS)
      seconds /= 1000.0;
    else if (units == DU_TICKS)
      seconds /= 60.0;
  }
  // Longer paths are cut so that the count fits the 16 bits of npoints.
  if (path.size() > 65535)
    path.resize(65535);
  uint16_t npoints = (uint16_t)path.size();
  // The array is handed to addmove and is neither used nor freed here afterwards.
  DzPoint *points = new DzPoint[npoints];
  for (uint16_t i = 0; i < npoints; i++)
    points[i] = path[i];
  Dzscreen->addmove(obj, points, npoints, seconds, waiting);
  // The script goes on at once while the display still has the move to carry out.
  if (!waiting)
    return ES_NORMAL;
  if (Dzscreen->wait(seconds, messages, false))
    return cmd_execfail(EE_MOVE_ABORTED, line, column);
  Dzscreen->stopmove(obj, true);
  return ES_NORMAL;
}

// ---- breakpoint -----------------------------------------------------------------------

DzExecStatus DzBreakpointCommand::exec(DzValueHolder &ep) {
  // The command's own position is passed on, and whatever happens in the debugger, the command
  // itself reports success.
  dbg_break(ep, line, column);
  return ES_NORMAL;
}

// Pairs each command code with the function that makes its node. The table below takes its length
// from this array, so a new row needs no count changed.
static const DzStatementRow rows[] = {
    {C_CLICK, factory_makestatement<DzClick>},
    {C_DRAG, factory_makestatement<DzDrag>},
    {C_TYPE, factory_makestatement<DzTypeCommand>},
    {C_BEEP, factory_makestatement<DzBeep>},
    {C_FOCUS, factory_makestatement<DzFocus>},
    {C_GRAB, factory_makestatement<DzGrab>},
    {C_MOVE, factory_makestatement<DzMove>},
    {C_BREAKPOINT, factory_makestatement<DzBreakpointCommand>},
};
const DzStatementTable Dzinputstatements = {rows, sizeof rows / sizeof rows[0]};
