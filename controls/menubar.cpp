// The accelerators of menu items: the items of a pulldown menu built from
// menu text register their keys (with the command modifier) for the menu
// button; a key typed with the command key in a stack that has the
// keyboard focus runs the item whose key it is, as if it had been chosen
// in the menu. The menu bar of a stack is the group of its pulldown
// buttons, so its menus' items answer to their keys this way.
#include <algorithm>
#include <cctype>
#include <vector>

#include "controls/buttonmenu.h"
#include "controls/menubuild.h"
#include "interpreter/globals.h"
#include "objects/object.h"
#include "objects/stack.h"

namespace {
struct Accelerator {
  uint16_t key;
  uint16_t mods;
  DzButton *button;
  DzStack *stack;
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
}  // namespace

void DzButtonMenu::addaccelerators(DzButton &b) {
  std::vector<DzButton *> items;
  collect(b.menu, items);
  for (DzButton *item : items) {
    if (item->accelkey == 0)
      continue;
    if (Dzmenuaccelerators == nullptr)
      Dzmenuaccelerators = new AcceleratorTable;
    Dzmenuaccelerators->push_back(
        Accelerator{item->accelkey, item->accelmods, &b, b.getstack()});
  }
}

void DzButtonMenu::deleteaccelerators(DzButton &b) {
  if (Dzmenuaccelerators == nullptr)
    return;
  AcceleratorTable &t = *Dzmenuaccelerators;
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&b](const Accelerator &a) { return a.button == &b; }),
          t.end());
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
    DzStack *stack = a.button->getstack();
    if (stack == nullptr || stack != a.stack || a.button->getopencount() == 0 ||
        !stack->getstate(CS_STACK_FOCUSED))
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
