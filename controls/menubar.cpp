// The accelerators of menu items and buttons: a button with an
// acceleratorKey registers it for its stack while it is open; the items of
// a pulldown menu built from menu text register their keys (with the
// command modifier) for the menu button; the buttons of a stack that a
// menuName names register theirs for the stack of the menu button. A key
// typed with a modifier in a stack that has the keyboard focus runs the
// first entry of that stack whose key and modifiers it is. The menu bar of
// a stack is the group of its pulldown buttons, so its menus' items
// answer to their keys this way.
#include <algorithm>
#include <cctype>
#include <vector>

#include "controls/buttonmenu.h"
#include "controls/menubuild.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/card.h"
#include "objects/object.h"
#include "objects/stack.h"

namespace {
enum AccelKind : uint8_t {
  ACCEL_OWN,    // the button's own acceleratorKey
  ACCEL_BUILT,  // an item of the button's built menu: the button chooses it
  ACCEL_NAMED,  // a button of the stack the owner's menuName names
};
struct Accelerator {
  uint16_t key;
  uint16_t mods;
  DzButton *button;  // the button the key activates
  DzStack *stack;    // the stack whose focus the key needs
  DzButton *owner;   // the menu button (built and named entries)
  AccelKind kind;
};
using AcceleratorTable = std::vector<Accelerator>;
void freetable(AcceleratorTable *&t) {
  delete t;
  t = nullptr;
}
}  // namespace

#define DZ_MENUBAR_PRIVATE(V, O, K)                                            \
  O(AcceleratorTable *, Dzmenuaccelerators, nullptr, freetable)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(menubar, DZ_GLOBALS_NONE, DZ_MENUBAR_PRIVATE,
                               nullptr)

namespace {
// The items of a menu and of its submenus.
void collect(DzStack *menu, std::vector<DzButton *> &out) {
  auto *built = dynamic_cast<DzMenuStack *>(menu);
  if (built == nullptr)
    return;
  for (DzButton *item : built->getitems()) {
    out.push_back(item);
    if (item->getmenumode() == DzButton::MM_CASCADE)
      collect(item->getmenu(), out);
  }
}

void add(const Accelerator &a) {
  if (Dzmenuaccelerators == nullptr)
    Dzmenuaccelerators = new AcceleratorTable;
  Dzmenuaccelerators->push_back(a);
}

template <class F> void removeif(F f) {
  if (Dzmenuaccelerators == nullptr)
    return;
  AcceleratorTable &t = *Dzmenuaccelerators;
  t.erase(std::remove_if(t.begin(), t.end(), f), t.end());
}
}  // namespace

void DzButtonMenu::addaccelerators(DzButton &b) {
  std::vector<DzButton *> items;
  collect(b.menu, items);
  for (DzButton *item : items)
    if (item->accelkey != 0)
      add(Accelerator{item->accelkey, item->accelmods, &b, b.getstack(), &b,
                      ACCEL_BUILT});
}

void DzButtonMenu::deleteaccelerators(DzButton &b) {
  removeif([&b](const Accelerator &a) {
    return a.kind == ACCEL_BUILT && a.owner == &b;
  });
}

void DzButtonMenu::addnamedaccelerators(DzButton &b, DzStack *menu) {
  DzStack *target = b.getstack();
  DzCard *card = menu != nullptr ? menu->getcurcard() : nullptr;
  DzControlRef *first = card != nullptr ? card->getrefs() : nullptr;
  if (target == nullptr || first == nullptr)
    return;
  deletenamedaccelerators(b);
  DzControlRef *ref = first;
  do {
    DzObject *c = ref->getcontrol();
    if (c != nullptr && c->gettype() == CT_BUTTON) {
      auto *q = static_cast<DzButton *>(c);
      if (q->accelkey != 0)
        add(Accelerator{q->accelkey, q->accelmods, q, target, &b, ACCEL_NAMED});
    }
    ref = ref->nextref();
  } while (ref != first);
}

void DzButtonMenu::deletenamedaccelerators(DzButton &b) {
  removeif([&b](const Accelerator &a) {
    return a.kind == ACCEL_NAMED && a.owner == &b;
  });
}

void DzButtonMenu::changeaccelerator(DzButton &b) {
  if (Dzmenuaccelerators != nullptr)
    for (Accelerator &a : *Dzmenuaccelerators)
      if (a.kind == ACCEL_OWN && a.button == &b) {
        a.key = b.accelkey;
        a.mods = b.accelmods;
        return;
      }
  if (b.accelkey != 0 && b.getopencount() != 0)
    add(Accelerator{b.accelkey, b.accelmods, &b, b.getstack(), nullptr,
                    ACCEL_OWN});
}

void DzButtonMenu::forget(DzButton &b) {
  removeif(
      [&b](const Accelerator &a) { return a.button == &b || a.owner == &b; });
}

void DzButton::addaccelerators(DzStack *stack) {
  if (accelkey != 0 && stack != nullptr)
    add(Accelerator{accelkey, accelmods, this, stack, nullptr, ACCEL_OWN});
}

void DzButton::deleteaccelerators(DzStack *stack) {
  bool first = true;
  removeif([&](const Accelerator &a) {
    bool match = first && a.kind == ACCEL_OWN && a.button == this &&
                 (stack == nullptr || a.stack == stack);
    if (match && stack != nullptr)
      first = false;
    return match;
  });
}

bool DzButtonMenu::doaccelerator(uint32_t key) {
  if (Dzmenuaccelerators == nullptr || Dzmenuaccelerators->empty())
    return false;
  if (key < 256)
    key = (uint32_t)tolower((int)key);
  const uint16_t ignored = MS_SHIFT | 0x80;
  // A copy: a handler of the pick may change the menus.
  AcceleratorTable entries = *Dzmenuaccelerators;
  for (const Accelerator &a : entries) {
    if (a.key != key || (a.mods & ~ignored) != (Dzmodifierstate & ~ignored))
      continue;
    if (a.stack == nullptr || !a.stack->getstate(CS_STACK_FOCUSED))
      continue;
    // A button of the stack itself works while it is open there.
    if (a.kind != ACCEL_NAMED &&
        (a.button->getstack() != a.stack || a.button->getopencount() == 0))
      continue;
    a.button->activate(true, key);
    return true;
  }
  return false;
}

void DzButtonMenu::accelpick(DzButton &b, uint32_t key) {
  if (key < 256)
    key = (uint32_t)tolower((int)key);
  std::vector<DzButton *> items;
  collect(b.menu, items);
  std::string text;
  for (DzButton *item : items)
    if (item->accelkey == key && !item->getflag(F_DISABLED)) {
      text = picktext(b, item);
      break;
    }
  DzExecStatus status = b.messagewithstring(
      "menuPick", DzSlice(text.data(), (uint32_t)text.size()));
  if (status == ES_PASS || status == ES_NOT_HANDLED)
    b.messagewithint("mouseUp", b.menubutton);
}

void menubar_register() { dz_register_globals(&menubar_globals); }
