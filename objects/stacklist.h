// A list of stacks: Dzstacks holds the open stacks front to back and
// decides the front stack by window mode; Dzpendingstacks holds the stacks
// whose destruction waits for the run loop. The menu accelerator and
// mnemonic tables of the open stacks come with the buttons.
#ifndef DZ_OBJECTS_STACKLIST_H
#define DZ_OBJECTS_STACKLIST_H

#include <cstdint>
#include <vector>

#include "interpreter/dllist.h"
#include "platform/globaltable.h"

struct DzDrawable;
class DzStack;
class DzValueHolder;

// One node of a list; it refers to a stack it does not own.
class DzStacknode : public DzDLList {
public:
  explicit DzStacknode(DzStack *s) : stack(s) {}
  DzStacknode *nextnode() const {
    return static_cast<DzStacknode *>(getnext());
  }
  DzStack *stack;
};

class DzStacklist {
public:
  DzStacklist() = default;
  // Deletes the nodes (never the stacks).
  ~DzStacklist();
  DzStacklist(const DzStacklist &) = delete;
  DzStacklist &operator=(const DzStacklist &) = delete;

  // Appends the stack at the back; on Dzstacks it then comes to the front.
  void add(DzStack *stack);
  // Removes the stack's node (nothing when it has none) and recomputes the
  // front stack.
  void remove(DzStack *stack);
  // With messages locked, takes every stack off and destroys it through
  // the dispatcher (the run loop does this for Dzpendingstacks).
  void destroyall();
  bool isempty() const { return nodes == nullptr; }
  bool contains(const DzStack *stack) const;
  // Moves the stack (when given) to the front, then makes Dzfrontstack the
  // first stack of the lowest window mode 1..15 (none when none is open).
  void top(DzStack *stack);
  // Closes the first stack until the list is empty.
  void closeall();
  // The n-th stack from 1; none past the end or for the tooltip stack.
  DzStack *getstackat(uint16_t n) const;
  // One line per stack in list order with the stack's property (a name
  // form or the file name), leaving out the tooltip and stacks that serve
  // as a button's menu; no empty line for a stack left out.
  void stackprops(DzValueHolder &vh, uint16_t which) const;
  // Refreshes the window titles that card or name changes made stale.
  void refreshtitles();
  // Draws the dirty area of every open stack (nothing while the screen is
  // locked); the display calls it when the engine waits. With force, the
  // whole card of every open stack is drawn again (a look, a shared colour
  // or the thumbs' kind changed under all of them).
  void redrawall(bool force = false);
  // Marks the whole card of every open stack for the next redraw.
  void dirtyall();
  // Raises the window of every stack but the collapsed ones from the back
  // of the list to its front, so that the windows stand in the list's
  // order; answers the window raised first (the back-most), none when none.
  DzDrawable *restack();
  // With raisePalettes, a stack raised (none: a toplevel one) that is no
  // palette, dialog or menu itself leaves the visible palettes, dialogs and
  // menus in front of it: they move to the front of the list and the
  // answer is the window the display raises next (none: nothing floats).
  DzDrawable *toppalette(DzStack *stack);
  // The application lost (suspended) or regained the user's attention:
  // with hidePalettes, palette windows hide meanwhile.
  void hidepalettes(bool suspended);
  // Queues the idle message of every open stack and its card anew after
  // idleRate changed.
  void restartidle();
  // The stacks front to back.
  std::vector<DzStack *> stacks() const;
  // False between a suspend and the next resume.
  bool isactive() const { return active; }

private:
  DzStacknode *nodes = nullptr;
  bool restacking = false;
  bool changed = false;
  bool active = true;
};

// The open stacks, the stacks waiting for destruction (both made by
// start-up), the front stack.
#define DZ_STACKLIST_GLOBALS(V, O, K)                                          \
  O(DzStacklist *, Dzstacks, nullptr, dz_delete)                               \
  O(DzStacklist *, Dzpendingstacks, nullptr, dz_delete)                        \
  V(DzStack *, Dzfrontstack, nullptr)                                          \
  V(bool, Dzstaletitles, false)                                                \
  V(bool, Dzdirtywindows, false) /* a stack has a dirty area */
DZ_GLOBALS_DECLARE(stacklist, DZ_STACKLIST_GLOBALS)

#endif
