// The root object's window entry points: the display turns what happens to
// a window into these calls, and each goes to the stack that owns the
// window, which passes it to its current card.
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/services.h"
#include "objects/stack.h"

// The stack or one of its substacks whose window it is.
static DzStack *findinfamily(DzStack *stack, DzDrawable *window) {
  // The main stack is tested before its substacks, so the answer may be the family's head as well
  // as a member.
  if (stack->getwindowrecord() == window)
    return stack;
  DzStack *sub = stack->getsubstacks();
  if (sub != nullptr) {
    // The substacks form a ring, so the walk ends on coming back to its first member, not on a
    // null link.
    DzStack *s = sub;
    do {
      if (s->getwindowrecord() == window)
        return s;
      s = s->nextstack();
    } while (s != sub);
  }
  return nullptr;
}

// Searches the menus first, then the ring of main stacks with each one's substacks. A null window
// is turned away at once, since it would compare equal to the record of a stack that has none.
DzStack *DzDispatch::findstackwindow(DzDrawable *window) {
  if (window == nullptr)
    return nullptr;
  // The open menus are stacks of their own.
  if (DzStack *menu = Dzmenuservice->findmenuwindow(window))
    return menu;
  // The loop below uses its stack before testing the end of the ring, so an empty ring has to be
  // left here.
  if (stacks == nullptr)
    return nullptr;
  DzStack *s = stacks;
  do {
    if (DzStack *found = findinfamily(s, window))
      return found;
    s = s->nextstack();
  } while (s != stacks);
  return nullptr;
}

void DzDispatch::wclose(DzDrawable *window) {
  DzStack *stack = findstackwindow(window);
  if (stack == nullptr)
    return;
  // The current card hears of the request before anything is closed. Only a message that no
  // handler took, or that was passed on, lets the close go ahead; any other status leaves the
  // stack open.
  DzExecStatus status = stack->getcurcard()->message(
      nt_message(MN_CLOSE_STACK_REQUEST));
  if (status == ES_NOT_HANDLED || status == ES_PASS) {
    // The focus is taken away while the stack is still open, then the stack is closed.
    stack->focusout();
    stack->close();
  }
}

void DzDispatch::wkfocus(DzDrawable *window) {
  if (DzStack *stack = findstackwindow(window))
    stack->focusin();
}

void DzDispatch::wkunfocus(DzDrawable *window) {
  if (DzStack *stack = findstackwindow(window))
    stack->focusout();
}

bool DzDispatch::wkdown(DzDrawable *window, const char *string, uint32_t key) {
  // Keys are offered in a fixed order: the menu service, the stack, then the menu mnemonics. The
  // first that takes the key ends the search, and the answer tells the caller whether one did.
  if (Dzmenuservice->windowkey(window, true, string, key))
    return true;
  DzStack *stack = findstackwindow(window);
  if (stack == nullptr)
    return false;
  if (stack->keydown(string, key))
    return true;
  // A mnemonic is tried only with the option modifier down and after the stack has refused the
  // key, so a stack that uses the key wins over the menu.
  return (Dzmodifierstate & MS_OPTION) &&
         Dzmenuservice->mnemonic(stack, string, key);
}

void DzDispatch::wkup(DzDrawable *window, const char *string, uint32_t key) {
  if (Dzmenuservice->windowkey(window, false, string, key))
    return;
  if (DzStack *stack = findstackwindow(window))
    stack->keyup(string, key);
}

bool DzDispatch::wmfocus(DzDrawable *window, int16_t x, int16_t y) {
  // The second argument of windowmouse tells the kind of event: 0 motion, 1 button down, 2 button
  // up, 3 double down, 4 double up. Motion passes the position; the button events pass the button
  // in the place of x, and 0 for y.
  if (Dzmenuservice->windowmouse(window, 0, x, y))
    return true;
  DzStack *stack = findstackwindow(window);
  return stack != nullptr && stack->mousemove(x, y);
}

void DzDispatch::wmunfocus(DzDrawable *window) {
  if (DzStack *stack = findstackwindow(window))
    stack->mouseleave();
}

void DzDispatch::wmdown(DzDrawable *window, uint16_t which) {
  if (Dzmenuservice->windowmouse(window, 1, which, 0))
    return;
  if (DzStack *stack = findstackwindow(window))
    stack->mousedown(which);
}

void DzDispatch::wmup(DzDrawable *window, uint16_t which) {
  if (Dzmenuservice->windowmouse(window, 2, which, 0))
    return;
  if (DzStack *stack = findstackwindow(window))
    stack->mouseup(which);
}

void DzDispatch::wdoubledown(DzDrawable *window, uint16_t which) {
  if (Dzmenuservice->windowmouse(window, 3, which, 0))
    return;
  if (DzStack *stack = findstackwindow(window))
    stack->doubledown(which);
}

void DzDispatch::wdoubleup(DzDrawable *window, uint16_t which) {
  if (Dzmenuservice->windowmouse(window, 4, which, 0))
    return;
  if (DzStack *stack = findstackwindow(window))
    stack->doubleup(which);
}

void DzDispatch::wreshape(DzDrawable *window) {
  if (DzStack *stack = findstackwindow(window))
    stack->updaterect(true);
}

void DzDispatch::wmenter(DzDrawable *window) {
  if (DzStack *stack = findstackwindow(window)) {
    // The cursor is reset before the card gets the message, so the handler runs after the reset.
    // The status of the message is not looked at.
    stack->resetcursor();
    stack->getcurcard()->message(nt_message(MN_MOUSE_ENTER));
  }
}

void DzDispatch::wiconify(DzDrawable *window, bool iconic) {
  DzStack *stack = findstackwindow(window);
  if (stack == nullptr)
    return;
  if (iconic)
    stack->iconify();
  else
    stack->uniconify();
}
