/*
 * Keeps rings of stacks and picks the front stack by window mode. The head of the ring is the
 * front; a walk starts there and ends on coming round to it, which is why an empty list is turned
 * away first. Adding to or removing from the list of open stacks runs top(), which can reorder the
 * ring and works out Dzfrontstack anew; other lists leave that global alone. restack() raises the
 * windows in ring order, and meanwhile a flag keeps top() from changing that order beneath it.
 */
#include "objects/stacklist.h"

#include <string>

#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/tooltip.h"

DZ_GLOBALS_DEFINE(stacklist, DZ_STACKLIST_GLOBALS, nullptr)

DzStacklist::~DzStacklist() {
  while (nodes != nullptr)
    delete nodes->remove(nodes);
}

void DzStacklist::add(DzStack *stack) {
  DzStacknode *node = new DzStacknode(stack);
  node->appendto(nodes);
  if (this == Dzstacks)
    top(stack);
}

void DzStacklist::remove(DzStack *stack) {
  DzStacknode *node = nodes;
  if (node == nullptr)
    return;
  do {
    if (node->stack == stack) {
      delete node->remove(nodes);
      changed = true;
      top(nullptr);
      // top() returns at once on an empty list and would leave Dzfrontstack at the stack just
      // removed, so the last removal clears it here.
      if (this == Dzstacks && nodes == nullptr)
        Dzfrontstack = nullptr;
      return;
    }
    node = node->nextnode();
  } while (node != nodes);
}

bool DzStacklist::contains(const DzStack *stack) const {
  DzStacknode *node = nodes;
  if (node == nullptr)
    return false;
  do {
    if (node->stack == stack)
      return true;
    node = node->nextnode();
  } while (node != nodes);
  return false;
}

void DzStacklist::destroyall() {
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  while (nodes != nullptr) {
    // The node comes off before the stack is destroyed, so a remove() called during the
    // destruction finds nothing. The head is read afresh each round.
    DzStacknode *node = nodes->remove(nodes);
    DzStack *stack = node->stack;
    delete node;
    if (Dzdispatcher != nullptr)
      Dzdispatcher->destroystack(stack, true);
    else
      delete stack;
  }
  Dzlockmessages = oldlock;
}

// The scan takes modes from 1 upwards and, within a mode, the stack nearest the front. With modes
// 4, 1, 1 from the front, the second stack becomes Dzfrontstack although a palette heads the ring.
// Null keeps the order and only repeats the scan.
void DzStacklist::top(DzStack *stack) {
  if (nodes == nullptr || restacking || this != Dzstacks)
    return;
  // Most often the stack is in front already and the first of its mode.
  if (stack != nullptr && nodes->stack == stack && stack->getmode() == 1) {
    Dzfrontstack = stack;
    return;
  }
  if (stack != nullptr) {
    DzStacknode *node = nodes;
    do {
      if (node->stack == stack) {
        node->movetofront(nodes);
        break;
      }
      node = node->nextnode();
    } while (node != nodes);
  }
  Dzfrontstack = nullptr;
  for (uint16_t mode = 1; mode <= 15; mode++) {
    DzStacknode *node = nodes;
    do {
      if (node->stack->getmode() == mode) {
        Dzfrontstack = node->stack;
        return;
      }
      node = node->nextnode();
    } while (node != nodes);
  }
}

// A close that fails to take the stack off the list would loop for ever:
// such a stack is taken off here.
void DzStacklist::closeall() {
  while (nodes != nullptr) {
    DzStack *stack = nodes->stack;
    DzStacknode *before = nodes;
    stack->close();
    // The old node may be deleted by now, so it is only compared, not followed. On an emptied list
    // the first test fails and the head is not read.
    if (nodes == before && nodes->stack == stack)
      remove(stack);
  }
}

DzStack *DzStacklist::getstackat(uint16_t n) const {
  DzStacknode *node = nodes;
  if (node == nullptr || n == 0)
    return nullptr;
  while (--n != 0) {
    node = node->nextnode();
    if (node == nodes)
      return nullptr;
  }
  // A menu's stack keeps its number but answers none, so a null does not prove that the list has
  // ended.
  DzObject *owner = node->stack->getparent();
  if (controlkinds_can(owner, KC_OWNS_MENUS))
    return nullptr;
  if (Dztooltip != nullptr && node->stack == Dztooltip)
    return nullptr;
  return node->stack;
}

void DzStacklist::refreshtitles() {
  // Cleared before the walk, so that a title made stale meanwhile can raise it again.
  Dzstaletitles = false;
  DzStacknode *node = nodes;
  if (node != nullptr)
    do {
      if (node->stack->getstate() & CS_STACK_TITLE_STALE)
        node->stack->refreshtitle();
      node = node->nextnode();
    } while (node != nodes);
}

void DzStacklist::dirtyall() {
  DzStacknode *node = nodes;
  if (node != nullptr)
    do {
      node->stack->dirtyrect(node->stack->getcurcard()->getrect());
      node = node->nextnode();
    } while (node != nodes);
}

void DzStacklist::redrawall(bool force) {
  // Marking comes before the lock test: under a locked screen the areas stay dirty for a later
  // redraw.
  if (force)
    dirtyall();
  if (Dzlockscreen != 0)
    return;
  Dzdirtywindows = false;
  DzStacknode *node = nodes;
  if (node != nullptr)
    do {
      DzStack *stack = node->stack;
      // Steps on before drawing, so this node is not read again after redrawdirty().
      node = node->nextnode();
      stack->redrawdirty();
    } while (node != nodes);
}

std::vector<DzStack *> DzStacklist::stacks() const {
  std::vector<DzStack *> all;
  DzStacknode *node = nodes;
  if (node != nullptr)
    do {
      all.push_back(node->stack);
      node = node->nextnode();
    } while (node != nodes);
  return all;
}

DzDrawable *DzStacklist::restack() {
  if (nodes == nullptr)
    return nullptr;
  restacking = true;
  DzDrawable *first = nullptr;
  // The node before the head is the back. With A, B, C the windows rise as C, B, A, which leaves A
  // on top and answers C.
  DzStacknode *node = static_cast<DzStacknode *>(nodes->getprev());
  for (;;) {
    DzDrawable *window = node->stack->getwindow();
    if (window != nullptr && node->stack->getmode() != STACK_MODE_ICONIC) {
      Dzscreen->raisewindow(window);
      if (first == nullptr)
        first = window;
    }
    if (node == nodes)
      break;
    node = static_cast<DzStacknode *>(node->getprev());
  }
  restacking = false;
  return first;
}

// A stack floats when it is visible and in a mode above modeless.
static bool floatsabove(DzStack *stack) {
  return stack->getflag(F_VISIBLE) && stack->getmode() > STACK_MODE_MODELESS;
}

DzDrawable *DzStacklist::toppalette(DzStack *stack) {
  uint16_t mode = stack != nullptr ? stack->getmode()
                                   : (uint16_t)STACK_MODE_TOPLEVEL;
  if (nodes == nullptr || !Dzraisepalettes || mode > STACK_MODE_MODELESS)
    return nullptr;
  DzStacknode *head = nodes;
  DzStack *first = nullptr;
  // From the back towards the head, each floating stack moves to the
  // front in the order met; the head itself is looked at last.
  DzStacknode *node = static_cast<DzStacknode *>(head->getprev());
  while (node != head) {
    // Read before the move, which changes the node's links. With A, P, B, Q and floating P and Q,
    // Q moves first and then P, giving P, Q, A, B: the floating stacks keep their order, and Q's
    // window is the answer.
    DzStacknode *before = static_cast<DzStacknode *>(node->getprev());
    if (floatsabove(node->stack)) {
      node->movetofront(nodes);
      if (first == nullptr)
        first = node->stack;
    }
    node = before;
  }
  bool headfloats = head->stack->getflag(F_VISIBLE) &&
                    head->stack->getmode() == STACK_MODE_PALETTE;
  if (headfloats) {
    head->movetofront(nodes);
    if (first == nullptr)
      first = head->stack;
  }
  return first != nullptr ? first->getwindow() : nullptr;
}

void DzStacklist::hidepalettes(bool suspended) {
  active = !suspended;
  if (nodes == nullptr)
    return;
  changed = false;
  if (!Dzhidepalettes)
    return;
  DzStacknode *node = nodes;
  do {
    DzStack *stack = node->stack;
    DzDrawable *window = stack->getwindow();
    // A palette with the system decoration floats over every application
    // (a utility window): it stays shown while the application is away.
    bool system = (stack->getdecorations() & WD_SYSTEM) != 0;
    if (window != nullptr && stack->getflag(F_VISIBLE) &&
        stack->getmode() == STACK_MODE_PALETTE && !system) {
      // F_VISIBLE is not written here; the resume tests it to find the windows to show again.
      if (suspended)
        Dzscreen->closewindow(window);
      else
        Dzscreen->openwindow(window, true);
    }
    node = node->nextnode();
  } while (node != nodes);
}

void DzStacklist::restartidle() {
  DzStacknode *node = nodes;
  if (node == nullptr)
    return;
  do {
    DzObject *targets[2] = {node->stack, node->stack->getcurcard()};
    for (DzObject *target : targets) {
      if (target == nullptr)
        continue;
      // The queued message goes first, or the target would get idle at both the old and the new
      // pace.
      Dzscreen->cancelmessageobject(target, nt_message(MN_IDLE));
      Dzscreen->delaymessage(target, nt_message(MN_IDLE), (int32_t)Dzidlerate);
    }
    node = node->nextnode();
  } while (node != nodes);
}

void DzStacklist::stackprops(DzValueHolder &vh, uint16_t which) const {
  std::string text;
  bool first = true;
  DzStacknode *node = nodes;
  if (node != nullptr) {
    do {
      DzStack *stack = node->stack;
      DzObject *owner = stack->getparent();
      // Steps on before the tests below, because continue jumps to the loop's condition, which
      // must already see the next node.
      node = node->nextnode();
      if (controlkinds_can(owner, KC_OWNS_MENUS))
        continue;  // a control's menu
      if (Dztooltip != nullptr && stack == Dztooltip)
        continue;
      DzValueHolder one;
      if (stack->getprop(0, which, one, DzSlice(), false) != ES_NORMAL)
        continue;
      if (one.state == VS_NUMBER)
        one.numbertostring();
      // A flag and not text.empty() decides on the newline, so a stack with an empty value still
      // gets its line.
      if (!first)
        text += '\n';
      first = false;
      if (one.state != VS_ARRAY && one.text.len != 0)
        text.append(one.text.ptr, one.text.len);
    } while (node != nodes);
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}
